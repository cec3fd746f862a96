#pragma once

#include "presets/Favourites.h"
#include "ui/ArtworkTables.h"
#include "ui/BrowserPanel.h"
#include "ui/GainReductionMeter.h"
#include "ui/KarunLookAndFeel.h"
#include "ui/KickExport.h"
#include "ui/Meters.h"
#include "ui/PresetBrowser.h"
#include "ui/PresetMatrix.h"
#include "ui/PreviewRender.h"
#include "ui/Screens.h"
#include "ui/Widgets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace karun
{
class KarunAudioProcessor;

// The whole instrument face in fixed 1344 x 714 design units: background, every control bound to its
// parameter, LEDs, glass overlays and the preset section's hot spots. The editor scales it as one piece.
class KarunPanel : public juce::Component, public juce::Timer, public juce::FileDragAndDropTarget
{
public:
    explicit KarunPanel(KarunAudioProcessor& processor);
    ~KarunPanel() override;

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void resized() override;
    void timerCallback() override;

    // A preset or bank file dropped on the editor is imported as the menu's imports do, with their
    // questions and reports; not while the browser or a question is open over the panel.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Shows the name and value of the knob `control` above it; nothing for a control without parameter.
    void showValuePopup(juce::Component* control);
    void renderPreview();
    // True while some parameter differs from the values the displays were last rendered for.
    bool previewIsStale() const;
    int getPreviewCount() const { return previewCount; }
    void refreshDisplays(bool skipMeterIntake);
    // The caption of the current preset and the mark of an edited sound.
    void refreshCaption();
    const karun::ui::PresetMatrix& getPresetMatrix() const { return *presetMatrix; }
    karun::ui::KickExporter& getKickExporter() { return kickExporter; }

    // Where the value popup of a control with these bounds sits: centred above it, kept inside the panel.
    static juce::Rectangle<int> valuePopupBounds(juce::Rectangle<int> control);

    const karun::ui::ValuePopup& getValuePopup() const { return valuePopup; }
    karun::ui::PresetBrowser& getPresetBrowser() { return presetBrowser; }
    // The searchable browser over the panel; nothing happens while it is open already.
    void openBrowserPanel();
    // The open browser, or nullptr.
    karun::ui::BrowserPanel* getBrowserPanel() const { return browserPanel.get(); }
    // From the top of the preset display's hot spot down, a click lands on the name line from here on
    // and opens the browser; above it the menu opens as before.
    static constexpr int kNameLineTop = 27;
    juce::Component* getPopupOwner() const { return popupOwner; }

    // Where the read-out sits once it also shows the hint.
    static juce::Rectangle<int> hintPopupBounds(juce::Rectangle<int> control);
    // What hovering `paramId`'s control explains after a moment: what it does and which gestures it takes.
    static juce::String controlHint(const juce::String& paramId);
    static constexpr double kHintDelayMs = 600.0;

    // What the undo or redo button says it would do: "Undo: L1 Tune", "Nothing to redo".
    juce::String historyHint(bool redo) const;
    // Dims the undo and redo buttons that have nothing to do, lights the A/B slot in use and keeps a shown
    // button hint current.
    void refreshHistoryButtons();

    // The right-click menu of a knob or switch: name, value, range and default of its parameter, reset,
    // typed entry, a choice's names, MIDI learn; a pitch-envelope knob adds its layer's pitch time, which
    // has no knob of its own; then the host's own items. Empty for anything else.
    juce::PopupMenu buildControlMenu(juce::Component& control);
    // Shows that menu at the control; inside `parent` when given (off-screen pictures), else in a window.
    void showControlMenu(juce::Component& control, juce::Component* parent = nullptr);
    // Opens the typed-entry field for `paramId` above `anchor`.
    void openValueEntry(const juce::String& paramId, juce::Component& anchor);
    karun::ui::ValueEntry& getValueEntry() { return valueEntry; }
    const juce::String& getValueEntryParamId() const { return entryParamId; }
    // Parses typed text for the open entry: sets the value as one gesture and closes, or says why not.
    void commitValueEntry(const juce::String& text);

private:
    template <typename WidgetType, typename... Args>
    WidgetType& own(Args&&... args);

    karun::ui::Knob& makeKnob(const char* id, float cx, float cy, float radius);
    karun::ui::Knob& makeImageKnob(const char* id, const char* artworkName);
    karun::ui::StateButton& makeButton(const char* id, const char* artworkName, bool inverted);
    void bindKnob(karun::ui::Knob& knob, const char* id);
    karun::ui::ImageLed& makeLed(const juce::String& name);
    void makeDisplays();
    void makeControls();
    void makeHotSpots();
    void hideValuePopup();
    // True once the user has moved the pointer or pressed a button since the panel opened.
    bool userIsPointing(const juce::MouseEvent& e);
    void pointAt(const juce::MouseEvent& e);
    void bindAccessibility(juce::Component& control, const char* id);
    // Sets a parameter to `plainValue` as one host gesture; nothing when it already holds that value.
    void setParameterAsGesture(const juce::String& paramId, float plainValue);
    void addParameterSection(juce::PopupMenu& menu, const juce::String& paramId, juce::Component& anchor,
                             bool typedEntry);
    // "MIDI Learn" ("Learning..." while it listens, chosen again it stops) and "Forget CC n" once mapped.
    // "Lock SECTION for random", ticked while the control's section is locked.
    void addLockItem(juce::PopupMenu& menu, const juce::String& paramId);
    void addMidiLearnItems(juce::PopupMenu& menu, const juce::String& paramId);
    // What the host offers for the parameter (its automation, its own MIDI learn), when it offers anything.
    void addHostItems(juce::PopupMenu& menu, const juce::String& paramId);
    // "Tune to nearest note" on the rows a kick is tuned by; nothing on others.
    void addNoteItems(juce::PopupMenu& menu, const juce::String& paramId);
    // The parameter's value text, with the nearest note beside it on the rows a kick is tuned by.
    juce::String valueTextOf(const juce::String& paramId) const;
    juce::String parameterIdOf(juce::Component* control) const;

    KarunAudioProcessor& processor;
    karun::ui::KarunLookAndFeel lookAndFeel;
    // Destroyed before the look-and-feel: an open save dialog borrows it.
    karun::ui::PresetBrowser presetBrowser;
    karun::ui::KickExporter kickExporter; // its options box borrows the look-and-feel too
    karun::Favourites favourites;
    std::unique_ptr<karun::ui::BrowserPanel> browserPanel;
    // Outlives the EQ display, whose drags it carries out.
    karun::ui::EqBandGestures eqGestures;
    juce::Image background;
    juce::Image scaledBackground; // `background` resampled to the device pixels of the last paint

    std::vector<std::unique_ptr<juce::Component>> ownedComponents;
    std::vector<std::unique_ptr<juce::SliderParameterAttachment>> knobAttachments;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
    std::map<juce::Component*, juce::String> paramIdByControl;
    std::map<juce::Component*, juce::String> paramIdBySwitch;

    karun::ui::MainDisplay* mainDisplay = nullptr;
    std::array<karun::ui::LayerScope*, 3> scopes {};
    karun::ui::EqDisplay* eqDisplay = nullptr;
    std::array<karun::ui::VuNeedle*, karun::ui::kNumVuNeedles> needles {};
    karun::ui::PresetMatrix* presetMatrix = nullptr;
    karun::ui::GlowText* readout = nullptr;
    std::array<karun::ui::GainReductionMeter*, karun::ui::kNumReductionMeters> reductionMeters {};
    std::array<karun::ui::ImageLed*, 3> clipLeds {};
    karun::ui::ImageLed* lamp = nullptr;
    karun::ui::ImageLed* odLed = nullptr;
    karun::ui::ImageLed* dirtLed = nullptr;
    karun::ui::ImageLed* limLed = nullptr;
    karun::ui::ImageLed* summedLed = nullptr;
    std::array<karun::ui::ImageLed*, karun::ui::kNumRingLeds> ringLeds {};
    karun::ui::HotSpot* presetHotSpot = nullptr;
    karun::ui::HotSpot* factoryHotSpot = nullptr;
    karun::ui::HotSpot* userHotSpot = nullptr;
    karun::ui::HotSpot* loadHotSpot = nullptr;
    karun::ui::HotSpot* undoHotSpot = nullptr;
    karun::ui::HotSpot* redoHotSpot = nullptr;
    std::array<karun::ui::HotSpot*, 2> slotHotSpots {}; // A, B
    karun::ui::HotSpot* buttonHintOwner = nullptr;      // the button whose hint shows
    std::map<karun::ui::HotSpot*, std::function<juce::String()>> buttonHints;

    karun::ui::ValuePopup valuePopup;
    juce::Component* popupOwner = nullptr;
    std::optional<juce::Point<float>> restingPointer; // where the first pointer event of all arrived
    bool pointerMoved = false;
    int nextFocusOrder = 1;                  // Tab order: the main display, then every control in creation order
    juce::Component* hoverControl = nullptr; // knob or switch under the mouse, for the delayed hint
    double hoverSinceMs = 0.0;
    bool hoverDragged = false; // a press or drag since entering: no hint until the mouse enters again

    juce::String entryParamId; // declared first: the field's close callback clears it
    karun::ui::ValueEntry valueEntry;

    // Parameter values, in table order, that the displays were last computed for.
    std::vector<float> previewParams;
    double lastPreviewMs = 0.0;
    int previewCount = 0;
    karun::ui::PreviewFigures previewFigures;
    juce::dsp::FFT fft { karun::ui::kPreviewFftOrder };

    karun::ui::MeterState meterState;
    karun::ui::MeterWidgets meterWidgets; // every widget a refresh moves, gathered once built

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KarunPanel)
};
} // namespace karun
