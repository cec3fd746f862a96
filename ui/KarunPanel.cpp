/*
 * Builds the plug-in's panel from tables and keeps it in step with the processor. The constructor
 * creates the widgets and ties knobs and switches to parameters by id. From then on a timer
 * compares the parameters with those of the last preview, renders again when they differ, and
 * refreshes the caption, popup, buttons and meters. The panel listens to its controls' mouse
 * events, which decide which of them owns the single value popup. Menus and typed entry change
 * parameters through one gesture method, and the displays follow on a later tick.
 */
#include "ui/KarunPanel.h"

#include "model/NoteName.h"
#include "model/ParamFormat.h"
#include "model/ParamHints.h"
#include "model/ParamTable.h"
#include "presets/EditHistory.h"
#include "processor/PluginProcessor.h"
#include "ui/PresetFileDrop.h"

#include <cmath>

namespace karun
{
using namespace karun::ui;

namespace
{
// About 30 ticks a second.
constexpr int kTimerIntervalMs = 33;
// The preset display, under the glass of the preset section.
constexpr float kPresetMatrixX = 68.0f;
constexpr float kPresetMatrixY = 104.0f;
constexpr float kPresetMatrixW = 352.0f;
constexpr float kPresetMatrixH = 88.0f;
// The shortest pause between timed previews. With ticks 33 ms apart, a knob in motion gets a new
// preview on roughly every second tick.
constexpr double kPreviewMinIntervalMs = 50.0;

// A radius of 20 gives a box of 52, which leaves 6 units around the knob.
constexpr float kPlainKnobSideFactor = 2.6f;    // bounds side of a plain knob, in radii
constexpr float kImageKnobRadiusFactor = 0.42f; // radius of a film-strip knob, of its artwork width
constexpr float kMissingImageKnobRadius = 20.0f;

constexpr int kPopupWidth = 118;
constexpr int kPopupHeight = 36;
constexpr int kPopupMargin = 2;
constexpr int kPopupNameChars = 40;
constexpr int kHintPopupWidth = 224;
constexpr int kHintPopupHeight = 88;
constexpr int kHistoryHintHeight = 24; // one line: what the undo or redo button would do
constexpr int kEntryWidth = 150;
constexpr int kEntryHeight = 66;
constexpr int kMenuMinimumWidth = 200;

// Knobs and switches interleave in stacking order: each layer's seven knobs and then its mute and
// solo; the od, rb, bc and st knobs and then the two clip switches; EQ, compressor and limiter knobs
// and then the limiter's clip switch; the master knob and then the fixed-note lever; the two velocity
// knobs beside the lever.
struct CreationRun
{
    int knobs;
    int switches;
};
// The knob counts add up to 52 and the switch counts to 10. makeControls takes rows from knobTable
// and switchTable in this order, so moving a row in a table can also change its stacking and focus
// order.
constexpr CreationRun kCreationRuns[] = { { 7, 2 }, { 7, 2 }, { 7, 2 }, { 16, 2 }, { 12, 1 }, { 1, 1 }, { 2, 0 } };

// Takes a pointer to the member to add up, so one function checks both columns at compile time.
constexpr int sumRuns(int CreationRun::*field)
{
    int total = 0;
    for (const auto& run : kCreationRuns)
        total += run.*field;
    return total;
}
static_assert(sumRuns(&CreationRun::knobs) == kNumKnobs, "every knob row is created once");
static_assert(sumRuns(&CreationRun::switches) == kNumSwitches, "every switch row is created once");

// A box of w x h centred above `control` with its bottom 2 units above the control's top, kept 2 units
// inside the panel's left, right and top edges.
juce::Rectangle<int> aboveControl(juce::Rectangle<int> control, int w, int h)
{
    // The largest x at which the box still ends 2 units before the right edge. For a control at x
    // = 10, 50 wide, a box of 118 would start at -24 and is moved to 2.
    const int maxX = static_cast<int>(kDesignWidth) - (w + kPopupMargin);
    int x = control.getX() + control.getWidth() / 2 - w / 2;
    if (x < kPopupMargin)
        x = kPopupMargin;
    else if (x > maxX)
        x = maxX;
    // Near the top the box is pushed down over the control: with its top at 30 and a box 36 high,
    // 30 - 38 = -8 becomes 2.
    const int y = juce::jmax(control.getY() - (h + kPopupMargin), kPopupMargin);
    return { x, y, w, h };
}

const ParamSpec* rowOf(const juce::String& paramId)
{
    // The result points into the static parameter table, so callbacks may keep it. It is null for
    // an unknown id.
    const int index = findParamIndex(paramId.toRawUTF8());
    return index >= 0 ? &kParamTable[static_cast<size_t>(index)] : nullptr;
}

// The pitch time that belongs to a pitch-envelope row ("l1_penv" -> "l1_ptime"), or "".
juce::String pitchTimeOf(const juce::String& paramId)
{
    if (!paramId.endsWith("_penv"))
        return {};
    // Dropping 4 characters leaves the underscore, so "l1_penv" becomes "l1_" and then "l1_ptime".
    // The lookup makes sure that such a row exists.
    const auto time = paramId.dropLastCharacters(4) + "ptime";
    return rowOf(time) != nullptr ? time : juce::String();
}

juce::Rectangle<int> enclosing(float x, float y, float w, float h)
{
    // Rounds outwards so that fractional edges are not cut: x = 10.4 with width 20 covers 10 to
    // 31, a width of 21.
    return juce::Rectangle<float>(x, y, w, h).getSmallestIntegerContainer();
}

juce::Rectangle<int> artworkBounds(const char* name)
{
    // An unknown name gives an empty rectangle; the widget then exists but takes up no room on the
    // panel.
    if (const auto* row = findArtwork(name))
        return enclosing(row->x, row->y, row->w, row->h);
    return {};
}
} // namespace

KarunPanel::KarunPanel(KarunAudioProcessor& owner)
    : processor(owner), presetBrowser(owner.presets, *this), kickExporter(owner, *this), eqGestures(owner.apvts)
{
    setLookAndFeel(&lookAndFeel);
    setSize(static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
    setOpaque(true);
    setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    background = loadArtworkImage("background");

    // Creation order is stacking order, since each widget is added in front of the earlier ones:
    // displays first, then the overlays, then controls and lamps.
    makeDisplays();

    for (const auto& row : artworkTable)
    {
        if (!row.isOverlay)
            continue;
        auto& overlay = own<Overlay>(row.name);
        overlay.setComponentID(row.name);
        overlay.setBounds(enclosing(row.x, row.y, row.w, row.h));
    }

    makeControls();

    for (size_t i = 0; i < clipLeds.size(); ++i)
        clipLeds[i] = &makeLed("clip" + juce::String(static_cast<int>(i) + 1));
    lamp = &makeLed("lamp");
    odLed = &makeLed("odled");
    dirtLed = &makeLed("dirtled");
    limLed = &makeLed("limled");
    summedLed = &makeLed("summed");
    for (size_t i = 0; i < ringLeds.size(); ++i)
        ringLeds[i] = &makeLed(juce::String::formatted("ring%02d", static_cast<int>(i)));

    readout = &own<GlowText>();
    readout->setBounds(enclosing(readoutArea.x, readoutArea.y, readoutArea.w, readoutArea.h));
    readout->setComponentID(readoutArea.name);
    readout->setTitle(readoutCaption);
    readout->setDescription("The limiter's input peak, after its drive and before its soft clip, over its ceiling: "
                            "the most the limiter has to take off with the soft clip off");
    for (size_t i = 0; i < reductionMeters.size(); ++i)
        reductionMeters[i] = &own<GainReductionMeter>(reductionMeterTable[i]);

    // The hot spots come after the artwork widgets, so they lie in front and receive the clicks.
    makeHotSpots();
    presetBrowser.onExportKick = [this] { kickExporter.showExportDialog(); };
    presetBrowser.onBrowse = [this] { openBrowserPanel(); };
    presetBrowser.onPresetsChanged = [this]
    {
        renderPreview();
        refreshDisplays(true);
    };

    // Added after the other widgets, so both boxes open above the controls; they stay hidden until
    // needed.
    addChildComponent(valueEntry);
    addChildComponent(valuePopup);
    valueEntry.onCommit = [this](const juce::String& text) { commitValueEntry(text); };
    valueEntry.onClose = [this] { entryParamId.clear(); };

    // Filled in after the widgets exist, because it is given the pointers stored above. The
    // widgets live in ownedComponents as long as the panel does.
    meterWidgets.needles = needles;
    meterWidgets.reductionMeters = reductionMeters;
    meterWidgets.clipLeds = clipLeds;
    meterWidgets.summedLed = summedLed;
    meterWidgets.readout = readout;
    meterWidgets.lamp = lamp;
    meterWidgets.ringLeds = ringLeds;
    meterWidgets.odLed = odLed;
    meterWidgets.dirtLed = dirtLed;
    meterWidgets.limLed = limLed;
    meterWidgets.mainDisplay = mainDisplay;
    meterWidgets.scopes = scopes;

    // This first render also fills previewParams. With that list empty previewIsStale would find
    // no difference, and the timer would not start a preview by itself.
    renderPreview();
    refreshDisplays(true);
    startTimer(kTimerIntervalMs);
}

KarunPanel::~KarunPanel()
{
    // Ticks end first, so no refresh runs while the panel is being taken apart.
    stopTimer();
    // The maps hold plain pointers to widgets, which still exist at this point.
    for (const auto& [control, id] : paramIdByControl)
        control->removeMouseListener(this);
    for (const auto& [control, id] : paramIdBySwitch)
        control->removeMouseListener(this);
    // The look is a member of the panel, and JUCE expects that no component still uses it when it
    // is destroyed.
    setLookAndFeel(nullptr);
}

// Creates a widget, shows it and takes ownership. The returned reference stays valid when the
// vector grows, because the vector moves the unique pointers and not the widgets.
template <typename WidgetType, typename... Args>
WidgetType& KarunPanel::own(Args&&... args)
{
    auto widget = std::make_unique<WidgetType>(std::forward<Args>(args)...);
    auto& ref = *widget;
    addAndMakeVisible(ref);
    ownedComponents.push_back(std::move(widget));
    return ref;
}

void KarunPanel::makeDisplays()
{
    const auto placeOn = [](juce::Component& display, const ScreenEntry& row)
    { display.setBounds(enclosing(row.x, row.y, row.w, row.h)); };

    const auto& mainRow = findScreen("main");
    mainDisplay = &own<MainDisplay>(mainRow.curvature);
    placeOn(*mainDisplay, mainRow);
    // Just sets a flag in the processor and returns; the kick is not produced here.
    mainDisplay->onTrigger = [this] { processor.triggerPending.exchange(true); };
    kickExporter.attachTo(*mainDisplay);
    mainDisplay->setComponentID("main");
    mainDisplay->setTitle("Main display");
    mainDisplay->setDescription("Click, or press Space while it has the focus, to fire a kick");
    // The counter runs on through the controls, so Tab starts at this display and then follows
    // their creation order.
    mainDisplay->setExplicitFocusOrder(nextFocusOrder++);

    for (size_t i = 0; i < scopes.size(); ++i)
    {
        const auto& row = findScreen(("scope" + juce::String(static_cast<int>(i) + 1)).toRawUTF8());
        scopes[i] = &own<LayerScope>(row.curvature, i == 0); // the L1 body reads best as a single line
        placeOn(*scopes[i], row);
    }

    const auto& eqRow = findScreen("eq");
    eqDisplay = &own<EqDisplay>(eqRow.curvature);
    placeOn(*eqDisplay, eqRow);
    // Evaluated at each call, so the curve reflects the engine parameters of that moment.
    eqDisplay->curve = [this] { return EqCurve(processor.getEngineParams()); };
    eqGestures.attachTo(*eqDisplay);

    for (size_t i = 0; i < needles.size(); ++i)
        needles[i] = &own<VuNeedle>(vuNeedleTable[i]);

    presetMatrix = &own<PresetMatrix>();
    presetMatrix->setBounds(enclosing(kPresetMatrixX, kPresetMatrixY, kPresetMatrixW, kPresetMatrixH));
}

void KarunPanel::makeControls()
{
    // Both indexes run on across the runs instead of restarting, so each row is used once. The
    // static assertions above tie the totals to the table sizes.
    size_t knob = 0;
    size_t button = 0;
    for (const auto& run : kCreationRuns)
    {
        for (int i = 0; i < run.knobs; ++i)
        {
            const auto& row = knobTable[knob++];
            if (row.kind == KnobKind::FilmStrip)
                makeImageKnob(row.paramId, row.artwork);
            else
                makeKnob(row.paramId, row.cx, row.cy, row.radius);
        }
        for (int i = 0; i < run.switches; ++i)
        {
            const auto& row = switchTable[button++];
            makeButton(row.paramId, row.artwork, row.inverted);
        }
    }
}

Knob& KarunPanel::makeKnob(const char* id, float cx, float cy, float radius)
{
    auto& knob = own<Knob>(radius, juce::String());
    // Half the box side, so the knob's centre lands on (cx, cy).
    const float half = radius * kPlainKnobSideFactor * 0.5f;
    knob.setBounds(enclosing(cx - half, cy - half, 2.0f * half, 2.0f * half));
    bindKnob(knob, id);
    return knob;
}

Knob& KarunPanel::makeImageKnob(const char* id, const char* artworkName)
{
    const auto* row = findArtwork(artworkName);
    // The radius follows from the artwork: a picture 100 wide gives 42. Without an artwork row the
    // radius is 20 and the bounds are empty.
    const float radius = row != nullptr ? kImageKnobRadiusFactor * row->w : kMissingImageKnobRadius;
    auto& knob = own<Knob>(radius, juce::String(artworkName));
    knob.setBounds(artworkBounds(artworkName));
    bindKnob(knob, id);
    return knob;
}

void KarunPanel::bindKnob(Knob& knob, const char* id)
{
    knob.setComponentID(id);
    if (auto* parameter = processor.apvts.getParameter(id))
    {
        // The attachment comes first because its constructor sets the slider's range, text
        // functions and double-click value, which would overwrite what is set below.
        knobAttachments.push_back(
            std::make_unique<juce::SliderParameterAttachment>(*parameter, knob, processor.apvts.undoManager));
        const auto& range = parameter->getNormalisableRange();
        // The stored default is normalised. It is clamped to 0..1, converted to plain units and
        // snapped to a legal step, since the slider works in plain units.
        const float normalisedDefault = juce::jlimit(0.0f, 1.0f, parameter->getDefaultValue());
        const double defaultValue = range.snapToLegalValue(range.convertFrom0to1(normalisedDefault));
        knob.setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
        // Text a screen reader sets is read like typed entry; text that means nothing keeps the value.
        if (const auto* row = rowOf(id))
            knob.valueFromTextFunction = [row, &knob](const juce::String& text)
            {
                return static_cast<double>(
                    parseParamText(*row, text.toStdString()).value.value_or(static_cast<float>(knob.getValue())));
            };
    }
    else
    {
        // A null entry keeps the attachments at the same index as the knobs.
        knobAttachments.push_back(nullptr);
    }
    knob.onContextMenu = [this, &knob] { showControlMenu(knob); };
    bindAccessibility(knob, id);
    // The events arrive at the panel's own mouse methods with eventComponent naming the knob. With
    // false, events from children of the knob are not reported.
    knob.addMouseListener(this, false);
    // This map tells the mouse and menu code which parameter a component stands for, and also that
    // it is a knob.
    paramIdByControl[&knob] = id;
}

void KarunPanel::bindAccessibility(juce::Component& control, const char* id)
{
    control.setExplicitFocusOrder(nextFocusOrder++);
    if (auto* parameter = processor.apvts.getParameter(id))
        control.setTitle(parameter->getName(kPopupNameChars));
    // The text of the hover hint doubles as the description a screen reader gives.
    control.setDescription(controlHint(id));
}

StateButton& KarunPanel::makeButton(const char* id, const char* artworkName, bool inverted)
{
    auto& button = own<StateButton>(juce::String(artworkName), inverted);
    button.setComponentID(id);
    button.setBounds(artworkBounds(artworkName));
    if (auto* parameter = processor.apvts.getParameter(id))
        buttonAttachments.push_back(
            std::make_unique<juce::ButtonParameterAttachment>(*parameter, button, processor.apvts.undoManager));
    else
        buttonAttachments.push_back(nullptr);
    button.onContextMenu = [this, &button] { showControlMenu(button); };
    bindAccessibility(button, id);
    button.addMouseListener(this, false);
    // Switches have a map of their own because they are treated differently: they get no read-out
    // before their hint is due, and no typed entry.
    paramIdBySwitch[&button] = id;
    return button;
}

ImageLed& KarunPanel::makeLed(const juce::String& name)
{
    auto& led = own<ImageLed>(name);
    led.setComponentID("led_" + name);
    // The artwork row and the component id share one name: "clip1" uses "led_clip1".
    led.setBounds(artworkBounds(("led_" + name).toRawUTF8()));
    return led;
}

bool KarunPanel::isInterestedInFileDrag(const juce::StringArray& files)
{
    // While the browser or a prompt is open it covers the panel, so drops are turned down.
    const bool covered = (browserPanel != nullptr && browserPanel->isVisible()) || presetBrowser.getPrompt() != nullptr;
    return !covered && firstImportableDrop(files).isNotEmpty();
}

void KarunPanel::filesDropped(const juce::StringArray& files, int, int)
{
    // Asked again at the drop, because a prompt or the browser may have opened since the drag
    // began.
    if (!isInterestedInFileDrag(files))
        return;
    const auto path = firstImportableDrop(files);
    presetBrowser.fileChosen(dropImportCommand(path), juce::File(path));
}

void KarunPanel::openBrowserPanel()
{
    // A browser that is hidden but not yet deleted does not count as open; the assignment below
    // replaces it.
    if (browserPanel != nullptr && browserPanel->isVisible())
        return;
    browserPanel = std::make_unique<BrowserPanel>(processor.presets, favourites);
    browserPanel->onSoundChanged = [this]
    {
        renderPreview();
        refreshDisplays(true);
    };
    browserPanel->onProblem = [this](const juce::String& message)
    { showEditorMessage(*this, message, presetBrowser.messageBoxLauncher); };
    // Hidden at once, deleted once the key or click that closed it has been handled.
    browserPanel->onClosed = [this]
    {
        auto* closing = browserPanel.get();
        closing->setVisible(false);
        juce::MessageManager::callAsync(
            [safe = juce::Component::SafePointer<KarunPanel>(this), closing]
            {
                // By the time this runs the panel may be gone, or a newly opened browser may have
                // taken this one's place; in both cases nothing is reset.
                if (safe != nullptr && safe->browserPanel.get() == closing)
                    safe->browserPanel.reset();
            });
    };
    browserPanel->open(*this);
}

void KarunPanel::makeHotSpots()
{
    // The table gives names and areas, and the name alone decides what a spot does. A name without
    // a branch below yields a spot without an action.
    for (const auto& area : hotSpotTable)
    {
        auto& spot = own<HotSpot>();
        spot.setComponentID(area.name);
        spot.setBounds(enclosing(area.x, area.y, area.w, area.h));

        const juce::String name(area.name);
        if (name == "preset")
        {
            presetHotSpot = &spot;
            spot.onClick = [this]
            {
                // One spot covers both lines of the preset display: a click on the name line opens
                // the browser, a click above it the menu.
                if (presetHotSpot->lastClick.y >= kNameLineTop)
                    openBrowserPanel();
                else
                    presetBrowser.showPresetMenu(kPresetMenuMain, *presetHotSpot);
            };
            spot.onWheel = [this](int direction)
            {
                // The preview is rendered at once instead of waiting for the next tick to notice
                // the changed parameters.
                processor.presets.loadStep(direction);
                renderPreview();
            };
        }
        else if (name == "previous" || name == "next")
        {
            const int direction = name == "next" ? 1 : -1;
            spot.onClick = [this, direction]
            {
                processor.presets.loadStep(direction);
                renderPreview();
            };
        }
        else if (name == "factory")
        {
            factoryHotSpot = &spot;
            spot.onClick = [this] { presetBrowser.showPresetMenu(kPresetMenuFactory, *factoryHotSpot); };
        }
        else if (name == "user")
        {
            userHotSpot = &spot;
            spot.onClick = [this] { presetBrowser.showPresetMenu(kPresetMenuUser, *userHotSpot); };
        }
        else if (name == "save")
        {
            spot.onClick = [this] { presetBrowser.showSavePresetDialog(); };
        }
        else if (name == "load")
        {
            loadHotSpot = &spot;
            spot.onClick = [this] { presetBrowser.showPresetMenu(kPresetMenuLoad, *loadHotSpot); };
        }
        else if (name == "undo" || name == "redo")
        {
            const bool redo = name == "redo";
            (redo ? redoHotSpot : undoHotSpot) = &spot;
            spot.setTitle(redo ? "Redo" : "Undo");
            spot.onClick = [this, redo]
            {
                auto& history = processor.presets.history();
                if (redo)
                    history.redo();
                else
                    history.undo();
                // Caption and buttons change at once; the preview follows when the timer finds the
                // parameters changed.
                refreshCaption();
                refreshHistoryButtons();
            };
            // Stored as a function because the text depends on the history at the moment it is
            // shown.
            buttonHints[&spot] = [this, redo] { return historyHint(redo); };
        }
        else if (name == "slot_a" || name == "slot_b")
        {
            const int slot = name == "slot_b" ? SoundCompare::kSlotB : SoundCompare::kSlotA;
            slotHotSpots[static_cast<size_t>(slot)] = &spot;
            spot.setTitle("Sound " + SoundCompare::slotName(slot));
            spot.onClick = [this, slot]
            {
                processor.compare.switchTo(slot);
                refreshCaption();
                refreshHistoryButtons();
            };
            buttonHints[&spot] = [this, slot]
            {
                return processor.compare.activeSlot() == slot ? "Sound " + SoundCompare::slotName(slot) + " plays"
                                                              : "Switch to sound " + SoundCompare::slotName(slot);
            };
        }
        else if (name == "copy_ab" || name == "copy_ba")
        {
            const int from = name == "copy_ab" ? SoundCompare::kSlotA : SoundCompare::kSlotB;
            // 1 - from names the other slot, which relies on the two slot constants being 0 and 1.
            const auto text = "Copy " + SoundCompare::slotName(from) + " to " + SoundCompare::slotName(1 - from);
            spot.setTitle(text);
            spot.onClick = [this, from]
            {
                processor.compare.copy(from, 1 - from);
                refreshCaption();
                refreshHistoryButtons();
            };
            buttonHints[&spot] = [text] { return text; };
        }
        // Spots that registered a hint above get the hover handling; the chain then goes on with
        // names that have none.
        if (buttonHints.count(&spot) != 0)
            spot.onHover = [this, &spot](bool entering)
            {
                // Entering shows the hint straight away through refreshHistoryButtons. Leaving
                // hides the popup unless a knob or switch owns it by now.
                buttonHintOwner = entering ? &spot : nullptr;
                if (entering)
                    refreshHistoryButtons();
                else if (popupOwner == nullptr)
                    valuePopup.setVisible(false);
            };
        else if (name == "random")
        {
            spot.onClick = [this] { presetBrowser.randomKick(); };
        }
        else if (name == "vary")
        {
            spot.onClick = [this] { presetBrowser.varyKick(); };
        }
    }
    refreshHistoryButtons();
}

juce::String KarunPanel::historyHint(bool redo) const
{
    const auto& history = processor.presets.history();
    const auto step = redo ? history.redoName() : history.undoName();
    if (step.isEmpty())
        return redo ? "Nothing to redo" : "Nothing to undo";
    return (redo ? "Redo: " : "Undo: ") + step;
}

void KarunPanel::refreshHistoryButtons()
{
    // Both spots must exist before their state can be shown, and a table without one of them skips
    // the whole refresh.
    if (undoHotSpot == nullptr || redoHotSpot == nullptr)
        return;
    const auto& history = processor.presets.history();
    undoHotSpot->setDimmed(!history.canUndo());
    redoHotSpot->setDimmed(!history.canRedo());
    for (size_t slot = 0; slot < slotHotSpots.size(); ++slot)
        if (auto* spot = slotHotSpots[slot])
            spot->setLit(processor.compare.activeSlot() == static_cast<int>(slot));
    for (const auto& [spot, hint] : buttonHints)
        spot->setDescription(hint());
    // A control's read-out has the popup; a button's hint takes it only while no control does.
    if (buttonHintOwner == nullptr || popupOwner != nullptr)
        return;
    // The lookup finds an entry, since a spot becomes hint owner only if it registered a hint.
    const auto text = buttonHints[buttonHintOwner]();
    // Called on each tick, so an unchanged hint is left alone. After an undo the text differs and
    // the popup is renewed under the resting pointer.
    if (valuePopup.isVisible() && valuePopup.nameText == text)
        return;
    valuePopup.nameText = text;
    valuePopup.valueText.clear();
    valuePopup.hintText.clear();
    // Below the button: the undo and redo buttons have the panel's edge above them.
    const auto spot = buttonHintOwner->getBounds();
    // aboveControl supplies the x position kept inside the panel; its y is then replaced.
    valuePopup.setBounds(
        aboveControl(spot, kHintPopupWidth, kHistoryHintHeight).withY(spot.getBottom() + kPopupMargin));
    valuePopup.setVisible(true);
    valuePopup.repaint();
}

void KarunPanel::paint(juce::Graphics& g)
{
    if (!background.isValid())
        return;

    // Resampling the large picture on every paint is too slow; keep it resampled at the device scale
    // and draw that copy 1:1.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int width = juce::jmax(1, juce::roundToInt(kDesignWidth * scale));
    const int height = juce::jmax(1, juce::roundToInt(kDesignHeight * scale));
    // A picture that already has the right pixel size is shared. Otherwise the copy is renewed
    // just when the pixel size changes, so repaints at one scale cost a single resampling.
    if (background.getWidth() == width && background.getHeight() == height)
        scaledBackground = background;
    else if (scaledBackground.getWidth() != width || scaledBackground.getHeight() != height)
        scaledBackground = background.rescaled(width, height, juce::Graphics::highResamplingQuality);

    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    // Maps the copy's pixels back to design units, which cancels the device scale.
    g.drawImageTransformed(scaledBackground, juce::AffineTransform::scale(kDesignWidth / static_cast<float>(width),
                                                                          kDesignHeight / static_cast<float>(height)));
}

// Children get their bounds in design units when they are created, so there is nothing to lay out
// here.
void KarunPanel::resized()
{
}

juce::String KarunPanel::parameterIdOf(juce::Component* control) const
{
    // An empty result means that the component is neither a knob nor a switch, and callers stop
    // there.
    if (const auto knob = paramIdByControl.find(control); knob != paramIdByControl.end())
        return knob->second;
    if (const auto button = paramIdBySwitch.find(control); button != paramIdBySwitch.end())
        return button->second;
    return {};
}

// A window that opens under a resting pointer receives an enter and a move at the pointer's spot
// without the user doing anything; only a move away from that spot, or a press, is the user's.
bool KarunPanel::userIsPointing(const juce::MouseEvent& e)
{
    if (pointerMoved)
        return true;
    const auto position = e.getScreenPosition().toFloat();
    // The first event stores its position, say (300, 200). A second one there changes nothing; one
    // at (301, 200) sets pointerMoved, which then stays set.
    if (!restingPointer.has_value())
        restingPointer = position;
    else if (*restingPointer != position)
        pointerMoved = true;
    return pointerMoved;
}

// Switches show no read-out until their hint is due, so only knobs get one here.
void KarunPanel::pointAt(const juce::MouseEvent& e)
{
    if (!userIsPointing(e) || paramIdByControl.count(e.eventComponent) == 0)
        return;
    // The popup is already up for this knob, and the timer keeps its value current.
    if (popupOwner == e.eventComponent && valuePopup.isVisible())
        return;
    popupOwner = e.eventComponent;
    showValuePopup(popupOwner);
}

void KarunPanel::mouseEnter(const juce::MouseEvent& e)
{
    if (parameterIdOf(e.eventComponent).isEmpty())
        return;
    // The waiting time for the hint restarts only when another control is entered.
    if (hoverControl != e.eventComponent)
    {
        hoverControl = e.eventComponent;
        hoverSinceMs = juce::Time::getMillisecondCounterHiRes();
        // Arriving with a button held counts as handling the control, so no hint will appear.
        hoverDragged = e.mods.isAnyMouseButtonDown();
    }
    pointAt(e);
}

void KarunPanel::mouseMove(const juce::MouseEvent& e)
{
    pointAt(e);
}

void KarunPanel::mouseDown(const juce::MouseEvent& e)
{
    pointerMoved = true;
    if (e.eventComponent == hoverControl)
    {
        // Handling a control is not the moment to explain it: the read-out shrinks back to name and value.
        hoverDragged = true;
        // A switch has a popup only for its hint, so the popup goes away altogether. A knob's
        // popup is redrawn without the hint, because hoverDragged now rules it out.
        if (popupOwner == hoverControl && paramIdBySwitch.count(popupOwner) != 0)
        {
            hideValuePopup();
            return;
        }
        if (popupOwner != nullptr && valuePopup.isVisible())
        {
            showValuePopup(popupOwner);
            return;
        }
    }
    pointAt(e);
}

void KarunPanel::mouseDrag(const juce::MouseEvent& e)
{
    pointerMoved = true;
    if (paramIdByControl.count(e.eventComponent) == 0)
        return;
    // The dragged knob takes over the popup, even if the pointer has left it or another control
    // owned it.
    popupOwner = e.eventComponent;
    showValuePopup(popupOwner);
}

void KarunPanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // This method serves twice: as the panel's own handler and as the listener for its controls.
    // Only the panel's own events go to the base class.
    if (e.eventComponent == this)
    {
        juce::Component::mouseWheelMove(e, wheel); // the panel's own wheel: passed on as before
        return;
    }
    pointerMoved = true; // the wheel moves the knob under a resting pointer
    pointAt(e);
}

void KarunPanel::mouseExit(const juce::MouseEvent& e)
{
    if (e.eventComponent == hoverControl)
        hoverControl = nullptr;
    if (e.eventComponent != popupOwner || popupOwner == nullptr)
        return;
    // During a drag the pointer often leaves the knob; its popup then stays until mouseUp decides.
    // A switch's hint closes in either case.
    if (paramIdBySwitch.count(popupOwner) != 0 || !e.mouseWasDraggedSinceMouseDown())
        hideValuePopup();
}

void KarunPanel::mouseUp(const juce::MouseEvent& e)
{
    if (e.eventComponent != popupOwner || popupOwner == nullptr)
        return;
    // Over the knob means inside its round hit area, as for the mouse-enter that opened the popup.
    const auto p = e.getEventRelativeTo(popupOwner).getPosition();
    // Released outside the knob, the popup closes, since no further exit event would do it.
    if (!popupOwner->getLocalBounds().contains(p) || !popupOwner->hitTest(p.x, p.y))
        hideValuePopup();
}

void KarunPanel::hideValuePopup()
{
    valuePopup.setVisible(false);
    valuePopup.hintText.clear();
    // Without an owner the timer no longer refreshes the popup, and a button's hint may use it.
    popupOwner = nullptr;
}

juce::Rectangle<int> KarunPanel::valuePopupBounds(juce::Rectangle<int> control)
{
    return aboveControl(control, kPopupWidth, kPopupHeight);
}

juce::Rectangle<int> KarunPanel::hintPopupBounds(juce::Rectangle<int> control)
{
    return aboveControl(control, kHintPopupWidth, kHintPopupHeight);
}

juce::String KarunPanel::controlHint(const juce::String& paramId)
{
    const auto* row = rowOf(paramId);
    if (row == nullptr)
        return {};
    juce::String how;
    switch (row->kind)
    {
        case ParamKind::Bool:
            how = "Click, or Space: switch. Right-click: menu";
            break;
        case ParamKind::Choice:
            how = "Drag, wheel or arrow keys: next choice. Double-click: default. Right-click: pick or type one";
            break;
        case ParamKind::Float:
        default:
            how = "Drag, wheel or arrow keys; Shift: fine. Double-click or Ctrl-click: default. Right-click: type a "
                  "value";
            // Matches buildControlMenu, which adds a second section for the pitch time to such
            // knobs.
            if (pitchTimeOf(paramId).isNotEmpty())
                how += " or the pitch time";
            break;
    }
    // The first part says what the parameter does, the second how to operate the control.
    return juce::String(paramHint(findParamIndex(row->id))) + "\n" + how;
}

void KarunPanel::showValuePopup(juce::Component* control)
{
    // The pointer may still rest on the knob whose menu opened the field: nothing covers what is typed.
    if (valueEntry.isVisible())
    {
        hideValuePopup();
        return;
    }
    const auto id = parameterIdOf(control);
    if (id.isEmpty())
        return;
    auto* parameter = processor.apvts.getParameter(id);
    if (parameter == nullptr)
        return;

    // The hint is due when the pointer has rested on this control for kHintDelayMs without a
    // press. The timer calls this method again, so the box grows by itself once the time is over.
    const bool hintDue = control == hoverControl && !hoverDragged &&
                         juce::Time::getMillisecondCounterHiRes() - hoverSinceMs >= kHintDelayMs;
    // A switch gets no short read-out, so nothing is shown before its hint is due.
    if (!hintDue && paramIdBySwitch.count(control) != 0)
        return;

    valuePopup.nameText = parameter->getName(kPopupNameChars).toUpperCase();
    valuePopup.valueText = valueTextOf(id);
    valuePopup.hintText = hintDue ? controlHint(id) : juce::String();
    valuePopup.setBounds(hintDue ? hintPopupBounds(control->getBounds()) : valuePopupBounds(control->getBounds()));
    valuePopup.setVisible(true);
    valuePopup.repaint();
}

void KarunPanel::setParameterAsGesture(const juce::String& paramId, float plainValue)
{
    auto* parameter = processor.apvts.getParameter(paramId);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    // Plain units are clamped to the range, snapped to a legal step and then normalised, since the
    // host takes values from 0 to 1.
    const float normalised =
        range.convertTo0to1(range.snapToLegalValue(juce::jlimit(range.start, range.end, plainValue)));
    // A value that is already set starts no gesture, so the host is not told of an edit that
    // changes nothing.
    if (juce::exactlyEqual(normalised, parameter->getValue()))
        return;
    // The begin and end calls bracket the change so that the host can treat it as one complete
    // edit.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalised);
    parameter->endChangeGesture();
}

void KarunPanel::addParameterSection(juce::PopupMenu& menu, const juce::String& paramId, juce::Component& anchor,
                                     bool typedEntry)
{
    auto* parameter = processor.apvts.getParameter(paramId);
    const auto* row = rowOf(paramId);
    if (parameter == nullptr || row == nullptr)
        return;

    // The menu is shown asynchronously, so the panel or the control may be gone when an item is
    // picked. Safe pointers turn null then, and the item does nothing.
    const juce::Component::SafePointer<KarunPanel> self(this);
    const juce::Component::SafePointer<juce::Component> at(&anchor);
    const auto& range = parameter->getNormalisableRange();
    // The default is converted to plain units because setParameterAsGesture expects them.
    const float defaultPlain = range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, parameter->getDefaultValue()));

    menu.addSectionHeader(parameter->getName(kPopupNameChars).toUpperCase());
    // Disabled items serve as plain lines of text.
    menu.addItem("Value: " + valueTextOf(paramId), false, false, nullptr);
    // Switches and choices name their ends; numbers share one format.
    const auto rangeText = row->kind == ParamKind::Float
                               ? juce::String::fromUTF8(formatRangeText(*row).c_str())
                               : parameter->getText(0.0f, 0) + " to " + parameter->getText(1.0f, 0);
    menu.addItem("Range: " + rangeText, false, false, nullptr);
    menu.addItem("Default: " + parameter->getText(parameter->getDefaultValue(), 0), false, false, nullptr);
    menu.addItem("Reset to default", true, false,
                 [self, paramId, defaultPlain]
                 {
                     if (self != nullptr)
                         self->setParameterAsGesture(paramId, defaultPlain);
                 });
    if (row->kind == ParamKind::Choice)
    {
        // The normalised value becomes a choice index again. Rounding removes float error, so the
        // tick lands on the current choice.
        const int current = juce::roundToInt(range.convertFrom0to1(parameter->getValue()));
        for (int i = 0; i < choiceCount(*row); ++i)
            menu.addItem(juce::String(choiceName(*row, i)), true, i == current,
                         [self, paramId, i]
                         {
                             if (self != nullptr)
                                 self->setParameterAsGesture(paramId, static_cast<float>(i));
                         });
    }
    if (typedEntry)
        menu.addItem("Type a value...", true, false,
                     [self, paramId, at]
                     {
                         if (self != nullptr && at != nullptr)
                             self->openValueEntry(paramId, *at);
                     });
    if (typedEntry)
        addNoteItems(menu, paramId);
    addMidiLearnItems(menu, paramId);
}

void KarunPanel::addMidiLearnItems(juce::PopupMenu& menu, const juce::String& paramId)
{
    const int row = findParamIndex(paramId.toRawUTF8());
    if (row < 0)
        return;
    // The processor outlives every editor, so the items may hold on to it.
    auto& learn = processor.midiLearn;
    // While this row is being learned the item is ticked and cancels; otherwise it starts learning
    // for the row.
    if (learn.learningRow() == row)
        menu.addItem("Learning...", true, true, [&learn] { learn.cancelLearning(); });
    else
        menu.addItem("MIDI Learn", true, false, [&learn, row] { learn.learn(row); });
    // Offered only if a controller is assigned to this row.
    if (const int controller = learn.controllerOf(row); controller != kNoController)
        menu.addItem("Forget CC " + juce::String(controller), true, false, [&learn, row] { learn.forget(row); });
}

void KarunPanel::addHostItems(juce::PopupMenu& menu, const juce::String& paramId)
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    // There may be no editor above the panel, no host context, or no menu for this parameter; each
    // case leaves the menu as it is.
    auto* host = editor != nullptr ? editor->getHostContext() : nullptr;
    auto* parameter = processor.apvts.getParameter(paramId);
    if (host == nullptr || parameter == nullptr)
        return;
    const auto hostMenu = host->getContextMenuForParameter(parameter);
    if (hostMenu == nullptr)
        return;
    const auto items = hostMenu->getEquivalentPopupMenu();
    // Tested before the separator is added, so an empty host menu leaves no stray line at the end.
    if (items.getNumItems() == 0)
        return;
    menu.addSeparator();
    for (juce::PopupMenu::MenuItemIterator it(items); it.next();)
        menu.addItem(it.getItem());
}

juce::String KarunPanel::valueTextOf(const juce::String& paramId) const
{
    auto* parameter = processor.apvts.getParameter(paramId);
    if (parameter == nullptr)
        return {};
    auto text = parameter->getCurrentValueAsText();
    const auto* row = rowOf(paramId);
    if (row == nullptr || !tunesByNote(*row))
        return text;
    // The raw value is in plain units, unlike getValue(), which is normalised; the note name is
    // appended after two spaces.
    if (const auto note = nearestNote(static_cast<double>(processor.apvts.getRawParameterValue(paramId)->load())))
        text << "  " << juce::String(noteNameText(*note));
    return text;
}

void KarunPanel::addNoteItems(juce::PopupMenu& menu, const juce::String& paramId)
{
    const auto* row = rowOf(paramId);
    if (row == nullptr || !tunesByNote(*row))
        return;
    const float current = processor.apvts.getRawParameterValue(paramId)->load();
    // Worked out when the menu is built and kept within the row's range. Without a result the item
    // is disabled, so the 0.0 below is not sent.
    const auto target = nearestNoteFrequency(static_cast<double>(current), row->min, row->max);
    const juce::Component::SafePointer<KarunPanel> self(this);
    menu.addItem("Tune to nearest note", target.has_value(), false,
                 [self, paramId, hz = static_cast<float>(target.value_or(0.0))]
                 {
                     if (self != nullptr)
                         self->setParameterAsGesture(paramId, hz);
                 });
}

juce::PopupMenu KarunPanel::buildControlMenu(juce::Component& control)
{
    juce::PopupMenu menu;
    const auto id = parameterIdOf(&control);
    if (id.isEmpty())
        return menu;
    const bool isKnob = paramIdByControl.count(&control) != 0;
    addParameterSection(menu, id, control, isKnob);
    // A pitch-envelope knob carries a second section for its pitch time; typed entry for that
    // opens over the same knob.
    if (const auto time = pitchTimeOf(id); isKnob && time.isNotEmpty())
    {
        menu.addSeparator();
        addParameterSection(menu, time, control, true);
    }
    addLockItem(menu, id);
    addHostItems(menu, id);
    return menu;
}

void KarunPanel::addLockItem(juce::PopupMenu& menu, const juce::String& paramId)
{
    const int row = findParamIndex(paramId.toRawUTF8());
    if (row < 0)
        return;
    const auto section = randomSectionOf(row);
    // The processor outlives every editor, so the item may hold on to its library.
    auto& presets = processor.presets;
    menu.addSeparator();
    menu.addItem("Lock " + juce::String(randomSectionLabel(section)) + " for random", true,
                 presets.randomLocks().locked(section),
                 [&presets, section]
                 {
                     // The locks are read again at the click, so the item flips the state of that
                     // moment, and the whole set is written back.
                     auto locks = presets.randomLocks();
                     locks.set(section, !locks.locked(section));
                     presets.setRandomLocks(locks);
                 });
}

void KarunPanel::showControlMenu(juce::Component& control, juce::Component* parent)
{
    auto menu = buildControlMenu(control);
    // JUCE places a menu on a display; without one (a headless session) it would fail.
    if (menu.getNumItems() == 0 || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;
    // The popup is closed and the hover forgotten, so the timer does not bring a hint up over the
    // open menu.
    hideValuePopup();
    hoverControl = nullptr;
    menu.setLookAndFeel(&lookAndFeel); // also when shown inside a parent that has a look of its own
    auto options = juce::PopupMenu::Options().withTargetComponent(&control).withMinimumWidth(kMenuMinimumWidth);
    if (parent != nullptr)
        options = options.withParentComponent(parent);
    menu.showMenuAsync(options);
}

void KarunPanel::openValueEntry(const juce::String& paramId, juce::Component& anchor)
{
    auto* parameter = processor.apvts.getParameter(paramId);
    if (parameter == nullptr || rowOf(paramId) == nullptr)
        return;
    hideValuePopup();
    // Remembered for commitValueEntry, which receives just the typed text.
    entryParamId = paramId;
    valueEntry.setBounds(aboveControl(anchor.getBounds(), kEntryWidth, kEntryHeight));
    valueEntry.open(parameter->getName(kPopupNameChars).toUpperCase(), parameter->getCurrentValueAsText());
}

void KarunPanel::commitValueEntry(const juce::String& text)
{
    const auto* row = rowOf(entryParamId);
    if (row == nullptr)
    {
        valueEntry.close();
        return;
    }
    const auto parsed = parseParamText(*row, text.toStdString());
    // Text that cannot be read leaves the field open with the parser's message, so the user can
    // correct it.
    if (!parsed.value.has_value())
    {
        valueEntry.refuse(juce::String::fromUTF8(parsed.error.c_str()));
        return;
    }
    // The value is set before the field closes, because onClose clears the id it is addressed by.
    setParameterAsGesture(entryParamId, *parsed.value);
    valueEntry.close();
}

bool KarunPanel::previewIsStale() const
{
    const size_t n = juce::jmin(static_cast<size_t>(kNumParams), previewParams.size());
    // Compared exactly, so even the smallest parameter change counts. An empty list gives false.
    for (size_t i = 0; i < n; ++i)
        if (!juce::exactlyEqual(processor.parameterValue(static_cast<int>(i)), previewParams[i]))
            return true;
    return false;
}

void KarunPanel::renderPreview()
{
    const auto params = processor.getEngineParams();
    auto result = renderPreviewData(params, fft);
    previewFigures = result.figures;
    // The buffers are moved into the displays, so `result` must not be read for them afterwards.
    mainDisplay->waveform = std::move(result.waveform);
    mainDisplay->spectrum = std::move(result.spectrum);
    mainDisplay->waveformRate = kPreviewSampleRate;
    mainDisplay->bodyHz = params.layers[0].tune;
    mainDisplay->repaint();
    for (size_t i = 0; i < scopes.size(); ++i)
    {
        scopes[i]->samples = std::move(result.scopes[i]);
        scopes[i]->repaint();
    }
    eqDisplay->repaint();
    refreshCaption();

    // Keeps the value of each parameter row for previewIsStale to compare with.
    previewParams.clear();
    for (int row = 0; row < kNumParams; ++row)
        previewParams.push_back(processor.parameterValue(row));
    // Taken after the work is done, so the pause between previews does not shrink when a render is
    // slow.
    lastPreviewMs = juce::Time::getMillisecondCounterHiRes();
    ++previewCount;
}

void KarunPanel::refreshCaption()
{
    const auto [line1, line2] = presetCaption(processor.presets);
    // The timer calls this on each tick, so the lines are set only when their text has changed.
    if (line1 != presetMatrix->line1 || line2 != presetMatrix->line2)
        presetMatrix->setLines(line1, line2);
    presetMatrix->setEdited(processor.presets.soundIsEdited());
}

void KarunPanel::refreshDisplays(bool skipMeterIntake)
{
    // With a null meter source the frame is built without taking in new readings; this is used for
    // refreshes outside the timer, such as after loading a preset.
    const auto frame = refreshMeters(meterState, skipMeterIntake ? nullptr : &processor.meters, previewFigures,
                                     processor.getEngineParams(), juce::Time::getMillisecondCounterHiRes());
    applyMeterFrame(frame, meterWidgets);
}

void KarunPanel::timerCallback()
{
    // A change that comes too soon is not lost: the parameters still differ from the stored ones
    // on the next tick.
    if (previewIsStale() && juce::Time::getMillisecondCounterHiRes() - lastPreviewMs > kPreviewMinIntervalMs)
        renderPreview();
    else
        refreshCaption(); // a host's program change or an edit between renders

    // The hint of a control the mouse rests on: the read-out grows once the moment has passed.
    if (pointerMoved && hoverControl != nullptr && !hoverDragged && popupOwner != hoverControl &&
        juce::Time::getMillisecondCounterHiRes() - hoverSinceMs >= kHintDelayMs)
    {
        popupOwner = hoverControl;
        showValuePopup(popupOwner);
    }
    else if (popupOwner != nullptr && valuePopup.isVisible())
    {
        // Renews a visible popup on each tick, so its value follows changes that do not come from
        // the mouse, such as host automation.
        showValuePopup(popupOwner);
    }
    // Runs after the popup's owner is settled, because a button hint may appear only while no
    // control has the popup.
    refreshHistoryButtons();

    refreshDisplays(false);
}
} // namespace karun
