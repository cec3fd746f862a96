#include "UiTestSupport.h"

#include "ui/Meters.h"
#include "ui/Screens.h"

#include <cmath>
#include <functional>
#include <string>

using namespace karun::ui;

namespace
{
// How far a cached paint may stray from painting the traces straight: the flash is blended between a
// picture without it and one at full flash, which a premultiplied channel follows to within this many
// steps of 255 (5 measured, on the main display at scale 2 and a flash of 0.2 or 0.5).
constexpr int kBlendTolerance = 6;

struct Difference
{
    int maxChannel = 0; // largest difference of one channel, 0..255
    double share = 0.0; // of the pixels, those that differ at all
};

// Compared as stored, premultiplied: what a pixel adds over whatever lies under it.
Difference differenceOf(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return { 255, 1.0 };
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    Difference d;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::uint8* p = pa.getPixelPointer(x, y);
            const juce::uint8* q = pb.getPixelPointer(x, y);
            int most = 0;
            for (int c = 0; c < pa.pixelStride; ++c)
                most = std::max(most, std::abs(p[c] - q[c]));
            d.maxChannel = std::max(d.maxChannel, most);
            differing += most > 0 ? 1 : 0;
        }
    d.share = static_cast<double>(differing) / (static_cast<double>(a.getWidth()) * a.getHeight());
    return d;
}

juce::Image blankFor(const juce::Component& c, float scale)
{
    return { juce::Image::ARGB, juce::roundToInt(static_cast<float>(c.getWidth()) * scale),
             juce::roundToInt(static_cast<float>(c.getHeight()) * scale), true, juce::SoftwareImageType() };
}

// The component's own paint at `scale`, as the window draws it.
juce::Image paintedAt(juce::Component& c, float scale)
{
    auto image = blankFor(c, scale);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paint(g);
    return image;
}

// The traces stroked straight into the picture at `scale`, no cache involved.
juce::Image directAt(const Screen& screen, float scale, float glowLevel)
{
    auto image = blankFor(screen, scale);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    screen.paintTracesUncached(g, glowLevel);
    return image;
}

// `picture` brought up to date as a window does after repaint requests: `areas`, taken to whole device
// pixels, cleared and painted.
void repaintAreas(juce::Component& c, float scale, juce::Image& picture, const juce::RectangleList<int>& areas)
{
    juce::RectangleList<int> pixels;
    for (const auto& area : areas)
        pixels.add(area.toFloat().transformedBy(juce::AffineTransform::scale(scale)).getSmallestIntegerContainer());
    for (const auto& area : pixels)
        picture.clear(area);
    juce::Graphics g(picture);
    g.reduceClipRegion(pixels);
    g.addTransform(juce::AffineTransform::scale(scale));
    c.paint(g);
}

// Records what a component asks to repaint, in its own coordinates.
struct RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder(juce::Component& c) : owner(c) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add(owner.getLocalBounds());
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.add(area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& owner;
    juce::RectangleList<int> areas;
};

std::vector<float> kickLike(int n, double cycles, double decay)
{
    std::vector<float> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] =
            static_cast<float>(std::exp(-decay * i / n) * std::sin(2.0 * 3.141592653589793 * cycles * i / n));
    return s;
}

std::vector<float> slopingSpectrum()
{
    std::vector<float> s(200);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = -0.3f * static_cast<float>(i) - 6.0f * std::sin(static_cast<float>(i) * 0.2f);
    return s;
}

// The panel's displays at their panel sizes, holding what a preview gives them.
struct Displays
{
    Displays()
    {
        const auto& mainRow = findScreen("main");
        main.setSize(juce::roundToInt(mainRow.w), juce::roundToInt(mainRow.h));
        main.waveform = kickLike(30000, 40.0, 4.0);
        main.spectrum = slopingSpectrum();
        main.bodyHz = 48.0f;
        body.setSize(105, 94);
        body.samples = kickLike(4320, 4.0, 1.0);
        click.setSize(105, 94);
        click.samples = kickLike(4320, 300.0, 6.0);
    }

    MainDisplay main { 0.1f };
    LayerScope body { 0.12f, true };
    LayerScope click { 0.12f, false };
};

struct CacheCase
{
    std::string name;
    std::function<Screen&(Displays&)> screen;
};

void PrintTo(const CacheCase& c, std::ostream* os)
{
    *os << c.name;
}

const CacheCase kScreens[] = {
    { "MainDisplay", [](Displays& d) -> Screen& { return d.main; } },
    { "BodyScope", [](Displays& d) -> Screen& { return d.body; } },
    { "ClickScope", [](Displays& d) -> Screen& { return d.click; } },
};

class TraceCache : public ::testing::TestWithParam<CacheCase>
{
protected:
    Screen& screen() { return GetParam().screen(displays); }

    // The cached paint against the traces stroked straight, at the screen's own glow.
    void expectCachedMatchesDirect(float scale, const std::string& when)
    {
        const auto cached = paintedAt(screen(), scale);
        const auto d = differenceOf(cached, directAt(screen(), scale, screen().glow));
        // Without flash the cache holds exactly what stroking gives; the blend is off by a step or two in
        // a fraction of the pixels.
        const bool blended = screen().getShownGlow() > 0.0f && screen().getShownGlow() < 1.0f;
        EXPECT_LE(d.maxChannel, blended ? kBlendTolerance : 0) << when;
        EXPECT_LT(d.share, blended ? 0.5 : 1e-9) << when;
    }

    Displays displays;
};
} // namespace

TEST_P(TraceCache, APaintFromTheCacheLooksLikeStrokingTheTraces)
{
    for (const float scale : { 1.0f, 2.0f })
        for (const float glow : { 0.0f, 0.2f, 0.5f, 0.85f, 1.0f })
        {
            screen().glow = glow;
            screen().showGlow();
            expectCachedMatchesDirect(scale, "scale " + std::to_string(scale) + ", glow " + std::to_string(glow));
        }
}

TEST_P(TraceCache, TheCacheFollowsTheTracesTheSizeTheScaleAndTheFlash)
{
    screen().glow = 0.6f;
    screen().showGlow();
    paintedAt(screen(), 1.0f); // fills the cache

    struct Change
    {
        const char* what;
        std::function<void(Screen&)> apply;
        float scale;
    };
    const Change changes[] = {
        { "new trace",
          [](Screen& s)
          {
              if (auto* main = dynamic_cast<MainDisplay*>(&s))
                  main->waveform = kickLike(20000, 25.0, 2.0);
              else if (auto* scope = dynamic_cast<LayerScope*>(&s))
                  scope->samples = kickLike(4320, 9.0, 3.0);
          },
          1.0f },
        { "new spectrum or style",
          [](Screen& s)
          {
              if (auto* main = dynamic_cast<MainDisplay*>(&s))
                  main->spectrum.assign(200, -20.0f);
              else if (auto* scope = dynamic_cast<LayerScope*>(&s))
                  scope->peakLine = !scope->peakLine;
          },
          1.0f },
        { "size", [](Screen& s) { s.setSize(s.getWidth() - 20, s.getHeight() - 10); }, 1.0f },
        { "scale", [](Screen&) {}, 2.0f },
        { "flash",
          [](Screen& s)
          {
              s.glow = 0.3f;
              s.showGlow();
          },
          2.0f },
        { "flash out",
          [](Screen& s)
          {
              s.glow = 0.0f;
              s.showGlow();
          },
          2.0f },
        { "curvature", [](Screen& s) { s.curvature = 0.0f; }, 2.0f },
    };
    for (const auto& change : changes)
    {
        change.apply(screen());
        expectCachedMatchesDirect(change.scale, change.what);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TraceCache, ::testing::ValuesIn(kScreens),
                         [](const auto& param) { return param.param.name; });

// A window repaints only what the displays ask for: after every refresh that picture must equal a
// fresh paint of the whole display, and the cursor's sweep must neither stroke the traces again nor
// repaint more than its own column.
TEST(TraceCacheRepaints, TheCursorAndTheFlashRepaintEverythingThatChangesAndTheCursorLittleElse)
{
    Displays displays;
    auto& main = displays.main;
    auto& scope = displays.click;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &main, &scope })
        c->setVisible(true); // hidden components never ask for repaints
    MeterWidgets widgets;
    widgets.mainDisplay = &main;
    widgets.scopes[0] = &scope;

    struct Step
    {
        float playhead;
        float glow;
        bool onlyTheCursor; // nothing but the cursor moves
    };
    const Step steps[] = {
        { 0.30f, 0.85f, false },  { 0.32f, 0.85f, true }, { 0.34f, 0.72f, false }, { 0.36f, 0.72f, true },
        { 0.3605f, 0.72f, true }, { 0.99f, 0.1f, false }, { -1.0f, 0.1f, true },   { 0.5f, 0.0f, false },
        { 0.55f, 0.0f, true },    { -1.0f, 0.0f, true },
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        main.playhead = -1.0f;
        main.glow = scope.glow = 0.0f;
        main.showGlow();
        scope.showGlow();
        auto mainPicture = paintedAt(main, scale);
        auto scopePicture = paintedAt(scope, scale);
        for (const auto& step : steps)
        {
            auto* mainRecorder = new RepaintRecorder(main);
            auto* scopeRecorder = new RepaintRecorder(scope);
            main.setCachedComponentImage(mainRecorder);
            scope.setCachedComponentImage(scopeRecorder);
            mainRecorder->areas.clear(); // installing one repaints
            scopeRecorder->areas.clear();
            const int rendersBefore = main.getTraceRenderCount();

            MeterFrame frame;
            frame.playhead = step.playhead;
            frame.glow = step.glow;
            applyMeterFrame(frame, widgets);

            const auto mainAreas = mainRecorder->areas;
            const auto scopeAreas = scopeRecorder->areas;
            main.setCachedComponentImage(nullptr);
            scope.setCachedComponentImage(nullptr);
            repaintAreas(main, scale, mainPicture, mainAreas);
            repaintAreas(scope, scale, scopePicture, scopeAreas);

            const auto at = "scale " + std::to_string(scale) + ", playhead " + std::to_string(step.playhead) +
                            ", glow " + std::to_string(step.glow);
            EXPECT_EQ(differenceOf(mainPicture, paintedAt(main, scale)).maxChannel, 0) << at;
            EXPECT_EQ(differenceOf(scopePicture, paintedAt(scope, scale)).maxChannel, 0) << at;
            if (step.onlyTheCursor)
            {
                int area = 0;
                for (const auto& r : mainAreas)
                    area += r.getWidth() * r.getHeight();
                EXPECT_LE(area, 2 * 8 * main.getHeight()) << at << ": two thin columns at most";
                EXPECT_EQ(main.getTraceRenderCount(), rendersBefore) << at;
            }
        }
    }
}

TEST(NeedleRepaints, ASwingRepaintsEverythingItChangesAndLittleElse)
{
    VuNeedle needle(vuNeedleTable[0]);
    needle.setVisible(true);
    MeterWidgets widgets;
    widgets.needles[0] = &needle;
    const int wholeArea = needle.getWidth() * needle.getHeight();
    // Across the scale, both ways, in small steps and large ones.
    const float steps[] = { -20.0f, -19.0f, -12.0f, -11.9f, -3.0f, 0.0f, 0.4f, 5.0f, 6.0f, -24.0f, -6.0f };
    for (const float scale : { 1.0f, 2.0f, 6.0f / 7.0f })
    {
        needle.value = -24.0f;
        auto picture = paintedAt(needle, scale);
        for (const float db : steps)
        {
            auto* recorder = new RepaintRecorder(needle);
            needle.setCachedComponentImage(recorder);
            recorder->areas.clear(); // installing one repaints
            MeterFrame frame;
            frame.intake = true;
            frame.needleDb = { db, 0.0f };
            applyMeterFrame(frame, widgets);
            const auto areas = recorder->areas;
            needle.setCachedComponentImage(nullptr);
            repaintAreas(needle, scale, picture, areas);

            const auto at = "scale " + std::to_string(scale) + ", " + std::to_string(db) + " dB";
            EXPECT_EQ(differenceOf(picture, paintedAt(needle, scale)).maxChannel, 0) << at;
            int area = 0;
            for (const auto& r : areas)
                area += r.getWidth() * r.getHeight();
            EXPECT_LT(area, wholeArea) << at;
        }
    }
}
