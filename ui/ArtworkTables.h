#pragma once

#include <array>

// Where every picture, display, control and needle sits on the panel. Plain data without JUCE, read both by
// the editor and by the artwork generator, so a control and the picture drawn under it can never drift apart.
// All positions are design units of the fixed 1344 x 714 panel; artwork is made at twice that resolution.
namespace karun::ui
{

constexpr float kDesignWidth = 1344.0f;
constexpr float kDesignHeight = 714.0f;
constexpr int kArtworkScale = 2; // artwork pixels per design unit

// A plain knob's pointer sweeps this far either side of straight up, in radians.
constexpr float kKnobHalfSweepRadians = 2.36f;

struct ArtworkEntry
{
    const char* name; // resource base name without "_jpg" / "_png"
    float x;
    float y;
    float w;
    float h;
    int frameCount;
    int columns;
    bool isOverlay; // a glass overlay is created for it at panel construction
};

struct ScreenEntry
{
    const char* name;
    float x;
    float y;
    float w;
    float h;
    float curvature; // barrel-distortion amount of the display
};

enum class KnobKind : int
{
    Plain = 0,    // pointer only; the knob body is part of the background
    FilmStrip = 1 // frames of an artwork picture
};

struct KnobEntry
{
    const char* paramId;
    KnobKind kind;
    float cx; // centre of a plain knob (film-strip knobs take the artwork row's rectangle)
    float cy;
    float radius;        // a film-strip knob's radius is 0.42 * its artwork width
    const char* artwork; // empty for plain knobs
};

struct SwitchEntry
{
    const char* paramId;
    const char* artwork;
    bool inverted; // frame 1 shows while the parameter is off
};

struct VuNeedleEntry
{
    float x;
    float y;
    float w;
    float h;
    float pivotX; // component coordinates; the pivot lies below the bottom edge
    float pivotY;
    float length;
};

// A clickable area of the preset section, or any other plain rectangle of the panel.
struct AreaEntry
{
    const char* name;
    float x;
    float y;
    float w;
    float h;
};

constexpr int kNumArtworkRows = 49;
constexpr int kNumScreens = 5;
constexpr int kNumKnobs = 52;
constexpr int kNumSwitches = 10;
constexpr int kNumVuNeedles = 2;
constexpr int kNumRingLeds = 21;
constexpr int kNumHotSpots = 15;
constexpr int kNumReductionMeters = 2;
constexpr int kNumReductionMarks = 6;

extern const std::array<ArtworkEntry, kNumArtworkRows> artworkTable;
extern const std::array<ScreenEntry, kNumScreens> screenTable;
extern const std::array<KnobEntry, kNumKnobs> knobTable;             // in creation order
extern const std::array<SwitchEntry, kNumSwitches> switchTable;      // in creation order
extern const std::array<VuNeedleEntry, kNumVuNeedles> vuNeedleTable; // left, right
// Preset section hot spots in creation order: "preset", "previous", "next", "factory", "user", "save", "load",
// then the history's "undo" and "redo" beside the title, the A/B compare's "slot_a", "slot_b", "copy_ab" and
// "copy_ba" beside the velocity knobs, and the randomiser's "random" and "vary" between FIXED NOTE and VELOCITY.
extern const std::array<AreaEntry, kNumHotSpots> hotSpotTable;
// The read-out under the limit lamp: the limiter's input peak (after DRIVE, before SOFT CLIP) over its
// ceiling, so the most the limiter has to take off when SOFT CLIP is off. DRIVE is one of the levels it adds up.
extern const AreaEntry readoutArea;
extern const char* const readoutCaption; // engraved above it
// Gain-reduction meters of the output plate, "comp" then "limit": the bar with its value on the right.
extern const std::array<AreaEntry, kNumReductionMeters> reductionMeterTable;
constexpr float kReductionValueWidth = 42.0f; // right end of a meter row, where its value is written
constexpr float kReductionFullScaleDb = 20.0f;
constexpr int kReductionSegments = 40;                                  // lamps of a bar
extern const std::array<float, kNumReductionMarks> reductionScaleMarks; // dB, engraved under the bars
extern const AreaEntry dynamicsArea;                                    // the compressor and limiter block

// How much of a gain-reduction bar is lit for `db` of reduction, 0 to 1: a power law that spreads the
// first few dB, where a kick's compression mostly lives, over a third of the bar.
float reductionShare(float db);

// Where the caption under a plain knob starts (its top edge, design units); captions are centred on cx.
float knobCaptionTop(const KnobEntry& knob);

// The first artwork row whose name equals `name` exactly, or nullptr.
const ArtworkEntry* findArtwork(const char* name);

// The screen row whose name equals `name`; the first row ("main") when none does.
const ScreenEntry& findScreen(const char* name);

// The knob or switch row bound to `paramId`, or nullptr.
const KnobEntry* findKnob(const char* paramId);
const SwitchEntry* findSwitch(const char* paramId);
const AreaEntry* findHotSpot(const char* name);

// VU needle angle in radians from straight up, positive clockwise, for a level in dB: -20 dB sits at -48
// degrees, +5 dB at +52, with a power-law spread that widens the top of the scale.
float vuNeedleAngleRadians(float db);

} // namespace karun::ui
