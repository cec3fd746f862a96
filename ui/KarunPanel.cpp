#include "ui/KarunPanel.h"

#include "model/ParamTable.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace karun
{
using namespace karun::ui;

namespace
{
constexpr int kTimerIntervalMs = 33;
// The preset display, under the glass of the preset section.
constexpr float kPresetMatrixX = 68.0f;
constexpr float kPresetMatrixY = 104.0f;
constexpr float kPresetMatrixW = 352.0f;
constexpr float kPresetMatrixH = 88.0f;
constexpr double kPreviewMinIntervalMs = 50.0;

constexpr float kPlainKnobSideFactor = 2.6f;    // bounds side of a plain knob, in radii
constexpr float kImageKnobRadiusFactor = 0.42f; // radius of a film-strip knob, of its artwork width
constexpr float kMissingImageKnobRadius = 20.0f;

constexpr int kPopupWidth = 118;
constexpr int kPopupHeight = 36;
constexpr int kPopupHalfWidth = 59;
constexpr int kPopupRise = 38; // popup top above the control's top
constexpr int kPopupMargin = 2;
constexpr int kPopupNameChars = 40;

// Knobs and switches interleave in stacking order: each layer's seven knobs and then its mute and
// solo; the od, rb, bc and st knobs and then the two clip switches; EQ, compressor and limiter knobs
// and then the limiter's clip switch; the master knob and then the fixed-note lever.
struct CreationRun
{
    int knobs;
    int switches;
};
constexpr CreationRun kCreationRuns[] = { { 7, 2 }, { 7, 2 }, { 7, 2 }, { 16, 2 }, { 12, 1 }, { 1, 1 } };

constexpr int sumRuns(int CreationRun::*field)
{
    int total = 0;
    for (const auto& run : kCreationRuns)
        total += run.*field;
    return total;
}
static_assert(sumRuns(&CreationRun::knobs) == kNumKnobs, "every knob row is created once");
static_assert(sumRuns(&CreationRun::switches) == kNumSwitches, "every switch row is created once");

juce::Rectangle<int> enclosing(float x, float y, float w, float h)
{
    return juce::Rectangle<float>(x, y, w, h).getSmallestIntegerContainer();
}

juce::Rectangle<int> artworkBounds(const char* name)
{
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
    background = loadArtworkImage("background");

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
    for (size_t i = 0; i < reductionMeters.size(); ++i)
        reductionMeters[i] = &own<GainReductionMeter>(reductionMeterTable[i]);

    makeHotSpots();
    presetBrowser.onExportKick = [this] { kickExporter.showExportDialog(); };
    presetBrowser.onPresetsChanged = [this]
    {
        renderPreview();
        refreshDisplays(true);
    };

    addChildComponent(valuePopup);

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

    renderPreview();
    refreshDisplays(true);
    startTimer(kTimerIntervalMs);
}

KarunPanel::~KarunPanel()
{
    stopTimer();
    for (const auto& [control, id] : paramIdByControl)
        control->removeMouseListener(this);
    setLookAndFeel(nullptr);
}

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
    mainDisplay->onTrigger = [this] { processor.triggerPending.exchange(true); };
    kickExporter.attachTo(*mainDisplay);

    for (size_t i = 0; i < scopes.size(); ++i)
    {
        const auto& row = findScreen(("scope" + juce::String(static_cast<int>(i) + 1)).toRawUTF8());
        scopes[i] = &own<LayerScope>(row.curvature, i == 0); // the L1 body reads best as a single line
        placeOn(*scopes[i], row);
    }

    const auto& eqRow = findScreen("eq");
    eqDisplay = &own<EqDisplay>(eqRow.curvature);
    placeOn(*eqDisplay, eqRow);
    eqDisplay->curve = [this] { return EqCurve(processor.getEngineParams()); };
    eqGestures.attachTo(*eqDisplay);

    for (size_t i = 0; i < needles.size(); ++i)
        needles[i] = &own<VuNeedle>(vuNeedleTable[i]);

    presetMatrix = &own<PresetMatrix>();
    presetMatrix->setBounds(enclosing(kPresetMatrixX, kPresetMatrixY, kPresetMatrixW, kPresetMatrixH));
}

void KarunPanel::makeControls()
{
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
    const float half = radius * kPlainKnobSideFactor * 0.5f;
    knob.setBounds(enclosing(cx - half, cy - half, 2.0f * half, 2.0f * half));
    bindKnob(knob, id);
    return knob;
}

Knob& KarunPanel::makeImageKnob(const char* id, const char* artworkName)
{
    const auto* row = findArtwork(artworkName);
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
        knobAttachments.push_back(
            std::make_unique<juce::SliderParameterAttachment>(*parameter, knob, processor.apvts.undoManager));
        const auto& range = parameter->getNormalisableRange();
        const float normalisedDefault = juce::jlimit(0.0f, 1.0f, parameter->getDefaultValue());
        const double defaultValue = range.snapToLegalValue(range.convertFrom0to1(normalisedDefault));
        knob.setDoubleClickReturnValue(true, defaultValue, juce::ModifierKeys::altModifier);
    }
    else
    {
        knobAttachments.push_back(nullptr);
    }
    knob.addMouseListener(this, false);
    paramIdByControl[&knob] = id;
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
    return button;
}

ImageLed& KarunPanel::makeLed(const juce::String& name)
{
    auto& led = own<ImageLed>(name);
    led.setComponentID("led_" + name);
    led.setBounds(artworkBounds(("led_" + name).toRawUTF8()));
    return led;
}

void KarunPanel::makeHotSpots()
{
    for (const auto& area : hotSpotTable)
    {
        auto& spot = own<HotSpot>();
        spot.setComponentID(area.name);
        spot.setBounds(enclosing(area.x, area.y, area.w, area.h));

        const juce::String name(area.name);
        if (name == "preset")
        {
            presetHotSpot = &spot;
            spot.onClick = [this] { presetBrowser.showPresetMenu(kPresetMenuMain, *presetHotSpot); };
            spot.onWheel = [this](int direction)
            {
                processor.presets.step(direction);
                renderPreview();
            };
        }
        else if (name == "previous" || name == "next")
        {
            const int direction = name == "next" ? 1 : -1;
            spot.onClick = [this, direction]
            {
                processor.presets.step(direction);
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
    }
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
    if (background.getWidth() == width && background.getHeight() == height)
        scaledBackground = background;
    else if (scaledBackground.getWidth() != width || scaledBackground.getHeight() != height)
        scaledBackground = background.rescaled(width, height, juce::Graphics::highResamplingQuality);

    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImageTransformed(scaledBackground, juce::AffineTransform::scale(kDesignWidth / static_cast<float>(width),
                                                                          kDesignHeight / static_cast<float>(height)));
}

void KarunPanel::resized()
{
}

// A window that opens under a resting pointer receives an enter and a move at the pointer's spot
// without the user doing anything; only a move away from that spot, or a press, is the user's.
bool KarunPanel::userIsPointing(const juce::MouseEvent& e)
{
    if (pointerMoved)
        return true;
    const auto position = e.getScreenPosition().toFloat();
    if (!restingPointer.has_value())
        restingPointer = position;
    else if (*restingPointer != position)
        pointerMoved = true;
    return pointerMoved;
}

void KarunPanel::pointAt(const juce::MouseEvent& e)
{
    if (!userIsPointing(e) || paramIdByControl.count(e.eventComponent) == 0)
        return;
    if (popupOwner == e.eventComponent && valuePopup.isVisible())
        return;
    popupOwner = e.eventComponent;
    showValuePopup(popupOwner);
}

void KarunPanel::mouseEnter(const juce::MouseEvent& e)
{
    pointAt(e);
}

void KarunPanel::mouseMove(const juce::MouseEvent& e)
{
    pointAt(e);
}

void KarunPanel::mouseDown(const juce::MouseEvent& e)
{
    pointerMoved = true;
    pointAt(e);
}

void KarunPanel::mouseDrag(const juce::MouseEvent& e)
{
    pointerMoved = true;
    pointAt(e);
}

void KarunPanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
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
    if (e.eventComponent == popupOwner && popupOwner != nullptr && !e.mouseWasDraggedSinceMouseDown())
        hideValuePopup();
}

void KarunPanel::mouseUp(const juce::MouseEvent& e)
{
    if (e.eventComponent != popupOwner || popupOwner == nullptr)
        return;
    // Over the knob means inside its round hit area, as for the mouse-enter that opened the popup.
    const auto p = e.getEventRelativeTo(popupOwner).getPosition();
    if (!popupOwner->getLocalBounds().contains(p) || !popupOwner->hitTest(p.x, p.y))
        hideValuePopup();
}

void KarunPanel::hideValuePopup()
{
    valuePopup.setVisible(false);
    popupOwner = nullptr;
}

juce::Rectangle<int> KarunPanel::valuePopupBounds(juce::Rectangle<int> control)
{
    const int maxX = static_cast<int>(kDesignWidth) - (kPopupWidth + kPopupMargin);
    int x = control.getX() + control.getWidth() / 2 - kPopupHalfWidth;
    if (x < kPopupMargin)
        x = kPopupMargin;
    else if (x > maxX)
        x = maxX;
    const int y = juce::jmax(control.getY() - kPopupRise, kPopupMargin);
    return { x, y, kPopupWidth, kPopupHeight };
}

void KarunPanel::showValuePopup(juce::Component* control)
{
    const auto found = paramIdByControl.find(control);
    if (found == paramIdByControl.end())
        return;
    auto* parameter = processor.apvts.getParameter(found->second);
    if (parameter == nullptr)
        return;

    valuePopup.nameText = parameter->getName(kPopupNameChars).toUpperCase();
    valuePopup.valueText = parameter->getCurrentValueAsText();
    valuePopup.setBounds(valuePopupBounds(control->getBounds()));
    valuePopup.setVisible(true);
    valuePopup.repaint();
}

bool KarunPanel::previewIsStale() const
{
    const size_t n = juce::jmin(static_cast<size_t>(kNumParams), previewParams.size());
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

    previewParams.clear();
    for (int row = 0; row < kNumParams; ++row)
        previewParams.push_back(processor.parameterValue(row));
    lastPreviewMs = juce::Time::getMillisecondCounterHiRes();
    ++previewCount;
}

void KarunPanel::refreshCaption()
{
    const auto [line1, line2] = presetCaption(processor.presets);
    if (line1 != presetMatrix->line1 || line2 != presetMatrix->line2)
        presetMatrix->setLines(line1, line2);
    presetMatrix->setEdited(processor.presets.soundIsEdited());
}

void KarunPanel::refreshDisplays(bool skipMeterIntake)
{
    const auto frame = refreshMeters(meterState, skipMeterIntake ? nullptr : &processor.meters, previewFigures,
                                     processor.getEngineParams(), juce::Time::getMillisecondCounterHiRes());
    applyMeterFrame(frame, meterWidgets);
}

void KarunPanel::timerCallback()
{
    if (previewIsStale() && juce::Time::getMillisecondCounterHiRes() - lastPreviewMs > kPreviewMinIntervalMs)
        renderPreview();
    else
        refreshCaption(); // a host's program change or an edit between renders

    if (popupOwner != nullptr && valuePopup.isVisible())
        showValuePopup(popupOwner);

    refreshDisplays(false);
}
} // namespace karun
