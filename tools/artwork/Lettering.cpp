/*
 * Engraves the panel's lettering: logo, section titles, captions, and scale and detent marks. One
 * entry point runs a series of file-local helpers on the same Graphics, and none hands a result to
 * the next. Positions are taken from the layout tables and the plate list, so text tied to a
 * control follows it when its entry moves, while the offsets and the second row of titles are
 * fixed numbers. Plates are addressed by index, which ties this code to the order of the list in
 * plates(). Where findArtwork or findKnob gives null, the lettering for that control is left out.
 */
#include "tools/artwork/Lettering.h"

#include "model/ParamTable.h"
#include "tools/artwork/Knobs.h"
#include "tools/artwork/Plates.h"

#include <cmath>

namespace karun::artwork
{
using namespace karun::ui;

namespace
{

// Cuts the id at its first underscore, which stays in the suffix, and looks for an exact match:
// od_drive becomes _drive and gives DRIVE. The near-alike _low, _lowmid and _lowpass therefore
// can't be confused, whatever their order. An id with no underscore or an unlisted suffix gives an
// empty string, never null. The result points to a string literal, so it stays valid.
const char* knobCaption(const char* paramId)
{
    // Captions engraved under the plain knobs, by the part of the id after its section prefix.
    struct Caption
    {
        const char* suffix;
        const char* text;
    };
    static const Caption kCaptions[] = {
        { "_tune", "TUNE" },       { "_penv", "PITCH ENV" }, { "_decay", "DECAY" },      { "_drive", "DRIVE" },
        { "_phase", "PHASE" },     { "_vol", "VOLUME" },     { "_pan", "PAN" },          { "_color", "COLOR" },
        { "_tone", "TONE" },       { "_mix", "MIX" },        { "_lowpass", "LOW PASS" }, { "_duck", "DUCK" },
        { "_amount", "AMOUNT" },   { "_crush", "CRUSH" },    { "_rate", "RATE" },        { "_cutoff", "CUTOFF" },
        { "_reso", "RESO" },       { "_width", "WIDTH" },    { "_time", "TIME" },        { "_feedback", "FEEDBACK" },
        { "_wet", "WET" },         { "_low", "LOW" },        { "_lowmid", "LO MID" },    { "_highmid", "HI MID" },
        { "_high", "HIGH" },       { "_thresh", "THRESH" },  { "_ratio", "RATIO" },      { "_attack", "ATTACK" },
        { "_release", "RELEASE" }, { "_makeup", "MAKEUP" },  { "_ceiling", "CEILING" },  { "_level", "LEVEL" },
        { "_punch", "PUNCH" }
    };
    const juce::String id(paramId);
    const auto suffix = id.fromFirstOccurrenceOf("_", true, false);
    for (const auto& c : kCaptions)
        if (suffix == c.suffix)
            return c.text;
    return "";
}

// Splits the parameter's choices at the bars, so "A|B" gives two names. The list stays empty if
// od_mode isn't found or has no choices, which drawSelectorDetents copes with.
juce::StringArray odModeNames()
{
    juce::StringArray names;
    const int index = findParamIndex("od_mode");
    if (index >= 0 && paramSpecs()[static_cast<size_t>(index)].choices != nullptr)
        names.addTokens(paramSpecs()[static_cast<size_t>(index)].choices, "|", "");
    return names;
}

constexpr float kTitleInset = 12.0f;

// A section title across a plate, inset from both of its sides.
void plateTitle(juce::Graphics& g, const juce::String& text, const Plate& p, float top)
{
    sectionTitle(g, text, p.r.getX() + kTitleInset, top, p.r.getRight() - kTitleInset);
}

void drawLogo(juce::Graphics& g)
{
    const auto& p = plates()[0].r;
    const auto logoFont = boldFont(44.0f, 0.16f);
    engrave(g, "KARUN", { p.getX() + 28.0f, p.getY() + 16.0f, 200.0f, 52.0f }, logoFont,
            juce::Justification::centredLeft, kTitleColour);
    // Must be measured with the font that drew the logo. The logo's box starts 28 units in, so
    // starting the subtitle at 36 plus this width leaves a gap of 8 after the word.
    const float logoW = textWidth(logoFont, "KARUN");
    engrave(g, "KICK DRUM SYNTHESIZER", { p.getX() + 36.0f + logoW, p.getY() + 38.0f, 200.0f, kTitleHeight * 1.2f },
            boldFont(11.0f, 0.2f), juce::Justification::centredLeft, kAccent.withAlpha(0.9f));
    g.setColour(kAccent.withAlpha(0.45f));
    g.fillRect(juce::Rectangle<float>(p.getX() + 36.0f + logoW, p.getY() + 34.0f, 150.0f, 0.7f));
}

void drawFixedNoteLabels(juce::Graphics& g)
{
    const auto* lever = findArtwork("lever");
    if (lever == nullptr)
        return;
    const float x = lever->x + lever->w + 6.0f;
    engrave(g, "ON", { x, lever->y + 8.0f, 40.0f, 12.0f }, boldFont(kLabelHeight), juce::Justification::centredLeft,
            kLabelColour);
    // The box ends 8 units above the lever's bottom (20 less its height of 12), mirroring the 8
    // units between the lever's top and ON.
    engrave(g, "OFF", { x, lever->y + lever->h - 20.0f, 40.0f, 12.0f }, boldFont(kLabelHeight),
            juce::Justification::centredLeft, kLabelColour);
    engrave(g, "FIXED NOTE", { x + 26.0f, lever->y + lever->h * 0.5f - 8.0f, 120.0f, 16.0f },
            boldFont(kTitleHeight, 0.12f), juce::Justification::centredLeft, kTitleColour);
    g.setColour(kAccent.withAlpha(0.45f));
    g.fillRect(juce::Rectangle<float>(x + 26.0f, lever->y + lever->h * 0.5f + 9.0f, 70.0f, 0.6f));
}

// The title over the two velocity knobs beside the lever, set like FIXED NOTE.
void drawVelocityTitle(juce::Graphics& g)
{
    const auto* level = findKnob("vel_level");
    const auto* punch = findKnob("vel_punch");
    if (level == nullptr || punch == nullptr)
        return;
    // The title spans both knobs with 1.6 radii to spare at the outer sides. This relies on
    // vel_level standing left of vel_punch, and on both sharing a row, because the height follows
    // vel_level alone. With cy 100 and radius 10, top is 100 - 13.3 - 24 = 62.7 and the rule below
    // the title starts at 79.7.
    const float left = level->cx - level->radius * 1.6f;
    const float right = punch->cx + punch->radius * 1.6f;
    const float top = level->cy - level->radius * 1.33f - 24.0f;
    engrave(g, "VELOCITY", { left, top, right - left, 16.0f }, boldFont(kTitleHeight, 0.12f),
            juce::Justification::centred, kTitleColour);
    g.setColour(kAccent.withAlpha(0.45f));
    g.fillRect(juce::Rectangle<float>(left + 6.0f, top + 17.0f, right - left - 12.0f, 0.6f));
}

// The main display's hint and the captions around the meters.
void drawDisplayAndMeterCaptions(juce::Graphics& g)
{
    const auto& s = findScreen("main");
    engrave(g, "CLICK THE DISPLAY TO PLAY", { s.x, s.y + s.h + 10.0f, s.w, 13.0f }, boldFont(kSmallHeight, 0.14f),
            juce::Justification::centred, kLabelColour.withAlpha(0.7f));
    const auto lamp = centreOf("led_lamp");
    labelCentred(g, "LIMIT", lamp.x, lamp.y + 20.0f, kSmallHeight);
    engrave(g, readoutCaption, { readoutArea.x, readoutArea.y - 16.0f, 150.0f, 13.0f }, boldFont(kSmallHeight, 0.14f),
            juce::Justification::centredLeft, kLabelColour);
    const auto summed = centreOf("led_summed");
    engrave(g, "LAYERS SUMMED", { summed.x + 10.0f, summed.y - 7.0f, 150.0f, 14.0f }, boldFont(kSmallHeight, 0.14f),
            juce::Justification::centredLeft, kLabelColour);
    // Plate 2 holds the meters; its title hangs 16 units below the first needle display instead of
    // from the plate's top edge.
    plateTitle(g, "OUTPUT", plates()[2], vuNeedleTable[0].y + vuNeedleTable[0].h + 16.0f);
}

// Names of the gain-reduction bars on their left, and their common scale under the lower one.
void drawReductionMeterCaptions(juce::Graphics& g)
{
    // Indexed by the rows of reductionMeterTable, so it needs a name for each row, in the same
    // order.
    static const char* const kNames[] = { "COMP GR", "LIMIT GR" };
    constexpr float kCaptionWidth = 70.0f;
    constexpr float kCaptionGap = 7.0f;
    for (size_t i = 0; i < reductionMeterTable.size(); ++i)
    {
        const auto& row = reductionMeterTable[i];
        engrave(g, kNames[i], { row.x - kCaptionGap - kCaptionWidth, row.y - 1.0f, kCaptionWidth, row.h + 2.0f },
                boldFont(kSmallHeight, 0.14f), juce::Justification::centredRight, kLabelColour);
    }
    const auto& lower = reductionMeterTable.back();
    // The row's right end is kept for the value readout, so the scale must be laid over the
    // remaining width to agree with the bar. A share of 0.5 on a bar 100 wide puts the mark 50
    // units from its left end.
    const float barWidth = lower.w - kReductionValueWidth;
    const float top = lower.y + lower.h + 3.0f;
    for (const float mark : reductionScaleMarks)
    {
        const float x = lower.x + reductionShare(mark) * barWidth;
        g.setColour(kScaleColour.withAlpha(0.8f));
        // Shifted by half its width to centre the tick on the mark. It ends 3.5 units below the
        // bar, just where the box of the number starts.
        g.fillRect(juce::Rectangle<float>(x - 0.4f, top - 1.5f, 0.8f, 2.0f));
        // The cast drops any fraction, so only whole marks are labelled exactly.
        labelCentred(g, juce::String(static_cast<int>(mark)), x, top + 0.5f, kSmallHeight * 0.9f, kScaleColour);
    }
}

void drawLayerTitles(juce::Graphics& g)
{
    static const char* const kLayerTitles[] = { "BODY  L1", "PUNCH  L2", "CLICK  L3" };
    for (int i = 0; i < 3; ++i)
    {
        // The layers occupy plates 3 to 5, so i = 1 takes plate 4 and the lamp led_clip2.
        const auto& p = plates()[static_cast<size_t>(3 + i)];
        plateTitle(g, kLayerTitles[i], p, p.r.getY() + 8.0f);
        // The name is a temporary string, so the raw pointer is valid only until this statement
        // ends.
        const auto clip = centreOf(("led_clip" + juce::String(i + 1)).toRawUTF8());
        labelCentred(g, "CLIP", clip.x, clip.y + 9.0f, kSmallHeight);
    }
}

void drawLowerSectionTitles(juce::Graphics& g)
{
    // An absolute height, unlike the first-row titles, which hang 9 units below their plate's top.
    // If plate 6, 7 or 10 moves vertically, this has to be changed too.
    constexpr float kSecondRowTop = 604.0f; // titles of the lower halves of the plates
    const auto& P = plates();
    plateTitle(g, "OVERDRIVE", P[6], P[6].r.getY() + 9.0f);
    plateTitle(g, "DIRT", P[6], kSecondRowTop);
    plateTitle(g, "RUMBLE", P[7], P[7].r.getY() + 9.0f);
    plateTitle(g, "WIDENER  /  DELAY", P[7], kSecondRowTop);
    plateTitle(g, "EQUALIZER", P[8], P[8].r.getY() + 9.0f);
    plateTitle(g, "MASTER", P[9], P[9].r.getY() + 9.0f);
    plateTitle(g, "COMPRESSOR", P[10], P[10].r.getY() + 9.0f);
    plateTitle(g, "LIMITER", P[10], kSecondRowTop);
}

// The largest caption height at which this knob's caption fits between its neighbours in the row.
float fittedCaptionHeight(const KnobEntry& k)
{
    float room = 200.0f;
    // Finds the nearest plain knob in the same row, meaning centres less than 12 units apart in
    // height. The knob itself is skipped by address, so k must refer to an element of knobTable; a
    // copy would find its own entry at distance 0 and always end at the smallest size.
    for (const auto& other : knobTable)
        if (&other != &k && other.kind == KnobKind::Plain && std::abs(other.cy - k.cy) < 12.0f)
            room = juce::jmin(room, std::abs(other.cx - k.cx));
    const juce::String caption = knobCaption(k.paramId);
    float h = kLabelHeight;
    // Neighbours 48 and 60 units away leave a room of 48, so the text may be 43 wide. The search
    // stops once h is no longer above kSmallHeight, so a long caption can still be wider than its
    // room.
    while (h > kSmallHeight && textWidth(boldFont(h, 0.04f), caption) > room - 5.0f)
        h -= 0.25f;
    return h;
}

// Knob captions, as large as the space between neighbours allows, one size per row.
void drawKnobCaptions(juce::Graphics& g)
{
    for (const auto& k : knobTable)
        if (k.kind == KnobKind::Plain)
        {
            // Takes the smallest fitted size among the row's plain knobs less than 200 units away,
            // itself included, so close neighbours match. The reach is counted from each knob:
            // with knobs at x 0, 150 and 300, the first considers the second but not the third.
            float h = kLabelHeight;
            for (const auto& other : knobTable)
                if (other.kind == KnobKind::Plain && std::abs(other.cy - k.cy) < 12.0f &&
                    std::abs(other.cx - k.cx) < 200.0f)
                    h = juce::jmin(h, fittedCaptionHeight(other));
            labelCentred(g, knobCaption(k.paramId), k.cx, knobCaptionTop(k), h);
        }
}

void drawSwitchCaptions(juce::Graphics& g)
{
    static const struct
    {
        const char* artwork;
        const char* text;
    } kSwitchCaptions[] = { { "odclip", "CLIP" }, { "dirtclip", "SOFT CLIP" }, { "limclip", "SOFT CLIP" } };
    for (const auto& s : kSwitchCaptions)
        if (const auto* e = findArtwork(s.artwork))
            labelCentred(g, s.text, e->x + e->w * 0.5f, e->y + e->h + 1.0f, kLabelHeight);
}

// Ticks and names of the overdrive curve selector's detents.
void drawSelectorDetents(juce::Graphics& g)
{
    const auto* mode = findArtwork("mode");
    if (mode == nullptr)
        return;
    const auto c = rectOf(*mode).getCentre();
    const auto names = odModeNames();
    for (int i = 0; i < 4; ++i)
    {
        // The selector's film strip turns its pointer with the same function, so tick i lines up
        // with frame i.
        const float a = selectorAngle(i);
        g.setColour(kScaleColour);
        g.drawLine({ polar(c.x, c.y, 19.5f, a), polar(c.x, c.y, 23.5f, a) }, 1.0f);
        // Indexing a StringArray past its end gives an empty string, so a detent without a name
        // keeps its tick and gets no text.
        juce::String name = names[i];
        // Names of up to five characters stay whole; a longer one keeps four and a full stop, so
        // ABCDEF becomes "ABCD.".
        if (name.length() > 5)
            name = name.substring(0, 4) + ".";
        const auto t = polar(c.x, c.y, 29.0f, a);
        // On the left side the box ends at the anchor point and the text is right-aligned, so
        // names on both sides grow away from the dial. A sine of exactly zero counts as right.
        const bool left = std::sin(a) < 0.0f;
        const juce::Rectangle<float> box = left ? juce::Rectangle<float>(t.x - 40.0f, t.y - 6.0f, 40.0f, 12.0f)
                                                : juce::Rectangle<float>(t.x, t.y - 6.0f, 40.0f, 12.0f);
        engrave(g, name, box, boldFont(kSmallHeight, 0.04f),
                left ? juce::Justification::centredRight : juce::Justification::centredLeft, kLabelColour);
    }
}

void drawMasterRingEndMarks(juce::Graphics& g)
{
    const auto first = centreOf("led_ring00");
    const auto last = centreOf("led_ring20");
    // Fixed text beside the ring's outermost lamps, so a change to the ring's range has to be
    // repeated here.
    labelCentred(g, "-30", first.x - 4.0f, first.y + 7.0f, kSmallHeight);
    labelCentred(g, "0 dB", last.x + 6.0f, last.y + 7.0f, kSmallHeight);
}

} // namespace

// Each helper sets its colour right before its own fills and lines, so the order here matters only
// where drawings overlap.
void drawBackgroundLabels(juce::Graphics& g)
{
    drawLogo(g);
    drawFixedNoteLabels(g);
    drawDisplayAndMeterCaptions(g);
    drawReductionMeterCaptions(g);
    drawLayerTitles(g);
    drawLowerSectionTitles(g);
    drawKnobCaptions(g);
    drawVelocityTitle(g);
    drawSwitchCaptions(g);
    drawSelectorDetents(g);
    drawMasterRingEndMarks(g);
}

} // namespace karun::artwork
