/*
 * Checks the images and fonts compiled into the binary, and the layout tables that refer to them.
 * The picture tests turn a name into a resource identifier, fetch its bytes and decode them, then
 * compare the result with a fixed list or with a row of the artwork table. Film strips are cut
 * into frames by the row's frame and column counts, so a wrong count shows up as a wrong cell
 * size. The table tests cover name lookups, the binding of parameters to controls, and the needle
 * angles. The last test is the one that touches the shared image cache, so it clears unused
 * entries before filling it.
 */
#include "BinaryData.h"
#include "model/ParamTable.h"
#include "ui/ArtworkTables.h"
#include "ui/FilmStrip.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

using namespace karun;

using namespace karun::ui;

namespace
{

enum class Format
{
    Jpeg,
    Png
};

struct Expected
{
    std::string file;
    int width;
    int height;
    Format format;
};

// Every picture the editor loads, with the pixel size it must have.
const Expected kPictures[] = {
    { "background.jpg", 2688, 1428, Format::Jpeg }, { "glass_main.png", 728, 442, Format::Png },
    { "glass_eq.png", 354, 184, Format::Png },      { "glass_scope1.png", 210, 188, Format::Png },
    { "glass_scope2.png", 210, 188, Format::Png },  { "glass_scope3.png", 210, 188, Format::Png },
    { "glass_preset.png", 704, 176, Format::Png },  { "glass_vu1.png", 322, 172, Format::Png },
    { "glass_vu2.png", 322, 172, Format::Png },     { "mute1.jpg", 160, 84, Format::Jpeg },
    { "mute2.jpg", 160, 84, Format::Jpeg },         { "mute3.jpg", 160, 84, Format::Jpeg },
    { "solo1.jpg", 160, 84, Format::Jpeg },         { "solo2.jpg", 160, 84, Format::Jpeg },
    { "solo3.jpg", 160, 84, Format::Jpeg },         { "odclip.jpg", 136, 100, Format::Jpeg },
    { "dirtclip.jpg", 136, 100, Format::Jpeg },     { "limclip.jpg", 136, 100, Format::Jpeg },
    { "lever.jpg", 224, 184, Format::Jpeg },        { "mode.jpg", 400, 100, Format::Jpeg },
    { "master.jpg", 3960, 880, Format::Jpeg },      { "led_lamp.png", 374, 374, Format::Png },
    { "led_clip1.png", 142, 142, Format::Png },     { "led_clip2.png", 142, 142, Format::Png },
    { "led_clip3.png", 142, 142, Format::Png },     { "led_odled.png", 128, 128, Format::Png },
    { "led_dirtled.png", 128, 128, Format::Png },   { "led_limled.png", 128, 128, Format::Png },
    { "led_summed.png", 144, 144, Format::Png },
};

constexpr int kRingSizePx = 128;

// Embedded resources are looked up by identifier, with the dots of the file name turned into
// underscores: "mute1.jpg" becomes "mute1_jpg". The argument is a copy, so the caller's string is
// untouched.
std::string resourceName(std::string file)
{
    std::replace(file.begin(), file.end(), '.', '_');
    return file;
}

struct Resource
{
    // Points into the program's static data and owns nothing. Stays null when the name is unknown,
    // so callers test it before reading.
    const char* data = nullptr;
    int size = 0;
};

Resource findResource(const std::string& name)
{
    Resource r;
    r.data = BinaryData::getNamedResource(name.c_str(), r.size);
    return r;
}

// Judges by the leading bytes, not by the name, so a PNG saved under a .jpg name is caught. The
// length is tested first in both conditions, which keeps short data from being read past its end.
// Data of neither kind fails the expectation here, while the return value is still Png.
Format sniff(const Resource& r)
{
    const auto* b = reinterpret_cast<const unsigned char*>(r.data);
    if (r.size > 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff)
        return Format::Jpeg;
    EXPECT_TRUE(r.size > 8 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) << "neither JPEG nor PNG";
    return Format::Png;
}

juce::Image decode(const Resource& r)
{
    return juce::ImageFileFormat::loadFrom(r.data, static_cast<size_t>(r.size));
}

// Appends the ring lamps to the fixed list. Their numbers have two digits, so 7 gives
// "led_ring07.png" and 10 gives "led_ring10.png".
std::vector<Expected> allPictures()
{
    std::vector<Expected> all(std::begin(kPictures), std::end(kPictures));
    for (int i = 0; i < kNumRingLeds; ++i)
        all.push_back({ "led_ring" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png", kRingSizePx,
                        kRingSizePx, Format::Png });
    return all;
}

const ArtworkEntry& row(const char* name)
{
    const auto* e = findArtwork(name);
    EXPECT_NE(e, nullptr) << name;
    return *e;
}

// Table rows carry no extension, so the JPEG identifier is tried first and the PNG one second.
// With neither present the result is an invalid image, which the tests assert on.
juce::Image loadArtwork(const ArtworkEntry& e)
{
    const std::string base(e.name);
    auto r = findResource(base + "_jpg");
    if (r.data == nullptr)
        r = findResource(base + "_png");
    return r.data != nullptr ? decode(r) : juce::Image();
}

juce::Image frameOf(const juce::Image& strip, const ArtworkEntry& e, int k)
{
    // Rounds up so that a partly filled last row still counts: 72 frames in 18 columns give (72 +
    // 17) / 18 = 4 rows.
    const int rows = (e.frameCount + e.columns - 1) / e.columns;
    const int cw = strip.getWidth() / e.columns;
    const int ch = strip.getHeight() / rows;
    // Frames run left to right, then down. In the 3960 x 880 master strip a cell is 220 x 220, so
    // frame 20 sits in column 2, row 1, at (440, 220). The clipped image refers to the strip's
    // pixels instead of copying them.
    return strip.getClippedImage({ cw * (k % e.columns), ch * (k / e.columns), cw, ch });
}

// Mean absolute difference of the brightness of two equally sized frames, 0..255.
float frameDifference(const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            sum += std::abs(a.getPixelAt(x, y).getPerceivedBrightness() - b.getPixelAt(x, y).getPerceivedBrightness());
    // Brightness runs from 0 to 1, so the mean is scaled to 255: a mean difference of 0.01 comes
    // out as 2.55.
    return static_cast<float>(sum / (a.getWidth() * a.getHeight()) * 255.0);
}

} // namespace

TEST(Resources, EveryPictureIsEmbeddedDecodesAndHasItsSizeAndFormat)
{
    for (const auto& p : allPictures())
    {
        SCOPED_TRACE(p.file);
        const auto r = findResource(resourceName(p.file));
        // Must be fatal, because the format check below reads through this pointer.
        ASSERT_NE(r.data, nullptr);
        EXPECT_EQ(sniff(r), p.format);
        const auto image = decode(r);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), p.width);
        EXPECT_EQ(image.getHeight(), p.height);
        // JPEG carries no transparency, while a PNG stored without an alpha channel fails here.
        EXPECT_EQ(image.hasAlphaChannel(), p.format == Format::Png);
    }
}

TEST(Resources, FontsAreEmbeddedAndLoad)
{
    for (const char* name : { "RobotoCondensedMedium_ttf", "RobotoCondensedBold_ttf" })
    {
        SCOPED_TRACE(name);
        const auto r = findResource(name);
        ASSERT_NE(r.data, nullptr);
        EXPECT_NE(juce::Typeface::createSystemTypefaceFor(r.data, static_cast<size_t>(r.size)), nullptr);
    }
}

TEST(Resources, EveryArtworkRowHasAPictureTwiceItsRectangleWithAnEvenFrameGrid)
{
    for (const auto& e : artworkTable)
    {
        SCOPED_TRACE(e.name);
        const auto image = loadArtwork(e);
        ASSERT_TRUE(image.isValid());
        // Guards the divisions and remainders below against a column count of zero.
        ASSERT_GE(e.columns, 1);
        const int rows = (e.frameCount + e.columns - 1) / e.columns;
        // The two remainder checks matter because the size checks use integer division, which
        // would hide leftover pixels.
        EXPECT_EQ(image.getWidth() % e.columns, 0);
        EXPECT_EQ(image.getHeight() % rows, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(image.getWidth() / e.columns), e.w * kArtworkScale);
        EXPECT_FLOAT_EQ(static_cast<float>(image.getHeight() / rows), e.h * kArtworkScale);
    }
    const auto& master = row("master");
    EXPECT_EQ(master.frameCount, 72);
    EXPECT_EQ(master.columns, 18);
}

TEST(Resources, LitPicturesAreTransparentAroundTheirLamp)
{
    for (const auto& e : artworkTable)
    {
        const std::string name(e.name);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("led_", 0) != 0)
            continue;
        SCOPED_TRACE(name);
        const auto image = loadArtwork(e);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(image.getWidth() - 1, image.getHeight() - 1).getAlpha(), 0);
        EXPECT_GT(image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 200);
    }
}

TEST(Resources, GlassLetsTheDisplayShowThrough)
{
    for (const auto& e : artworkTable)
    {
        if (!e.isOverlay)
            continue;
        SCOPED_TRACE(e.name);
        const auto image = loadArtwork(e);
        ASSERT_TRUE(image.isValid());
        EXPECT_LT(image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 64);
    }
}

TEST(Resources, EveryFrameOfASwitchOrSelectorLooksDifferent)
{
    constexpr float kMinDifference = 1.0f; // mean brightness difference, of 255
    for (const auto& e : artworkTable)
    {
        if (e.frameCount < 2)
            continue;
        SCOPED_TRACE(e.name);
        const auto image = loadArtwork(e);
        ASSERT_TRUE(image.isValid());
        // Short strips are compared pair by pair, six pairs for four frames. Longer ones compare
        // the first frame with the last and the middle one, for 72 frames 0 with 71 and 36, since
        // neighbouring frames may differ very little.
        if (e.frameCount <= 4)
        {
            for (int a = 0; a < e.frameCount; ++a)
                for (int b = a + 1; b < e.frameCount; ++b)
                    EXPECT_GT(frameDifference(frameOf(image, e, a), frameOf(image, e, b)), kMinDifference)
                        << a << " vs " << b;
        }
        else
        {
            EXPECT_GT(frameDifference(frameOf(image, e, 0), frameOf(image, e, e.frameCount - 1)), kMinDifference);
            EXPECT_GT(frameDifference(frameOf(image, e, 0), frameOf(image, e, e.frameCount / 2)), kMinDifference);
        }
    }
}

TEST(ArtworkTables, LookupsFindExactNamesAndFallBackAsDocumented)
{
    ASSERT_NE(findArtwork("master"), nullptr);
    // Pins the row's position in the table, so inserting or moving a row before it fails here.
    EXPECT_EQ(findArtwork("master") - artworkTable.data(), 19);
    // A mere prefix of existing names must not match, and neither must different case.
    EXPECT_EQ(findArtwork("glass"), nullptr);
    EXPECT_EQ(findArtwork("MASTER"), nullptr);
    EXPECT_STREQ(findScreen("eq").name, "eq");
    EXPECT_STREQ(findScreen("unknown").name, "main");
}

TEST(ArtworkTables, EveryParameterHasExactlyOneControlExceptThePitchTimes)
{
    // Shared by both tables, so a parameter bound to a knob and also to a switch is caught: the
    // second insert reports false.
    std::set<std::string> bound;
    for (const auto& k : knobTable)
    {
        EXPECT_GE(findParamIndex(k.paramId), 0) << k.paramId;
        EXPECT_TRUE(bound.insert(k.paramId).second) << k.paramId;
        if (k.kind == KnobKind::FilmStrip)
        {
            EXPECT_NE(findArtwork(k.artwork), nullptr) << k.paramId;
        }
    }
    for (const auto& s : switchTable)
    {
        EXPECT_GE(findParamIndex(s.paramId), 0) << s.paramId;
        EXPECT_TRUE(bound.insert(s.paramId).second) << s.paramId;
        EXPECT_NE(findArtwork(s.artwork), nullptr) << s.paramId;
    }
    // The reverse direction: a parameter that no control binds is found here, and the two
    // exceptions must really stay unbound.
    for (const auto& paramRow : paramSpecs())
    {
        const bool unbound = std::strcmp(paramRow.id, "l1_ptime") == 0 || std::strcmp(paramRow.id, "l2_ptime") == 0;
        EXPECT_EQ(bound.count(paramRow.id), unbound ? 0u : 1u) << paramRow.id;
    }
}

TEST(ArtworkTables, NeedleSweepsFromMinus48ToPlus52Degrees)
{
    constexpr float kRadiansPerDegree = 3.14159265f / 180.0f;
    EXPECT_NEAR(vuNeedleAngleRadians(-20.0f), -48.0f * kRadiansPerDegree, 1e-5f);
    // Below the scale the needle rests at the same stop as at -20.
    EXPECT_NEAR(vuNeedleAngleRadians(-30.0f), -48.0f * kRadiansPerDegree, 1e-5f);
    EXPECT_NEAR(vuNeedleAngleRadians(5.0f), 52.0f * kRadiansPerDegree, 1e-5f);
    EXPECT_NEAR(vuNeedleAngleRadians(0.0f), 22.8f * kRadiansPerDegree, 0.2f * kRadiansPerDegree);
}

// Decoding all pictures at once must leave in the cache exactly what a load one by one would
// decode, under the key a later load looks for, so the first editor draws the same pixels.
TEST(Resources, PicturesDecodedAllAtOnceAreTheOnesALoadFindsToTheByte)
{
    // Drops images nobody holds, so that leftovers from earlier tests do not satisfy the checks
    // below.
    juce::ImageCache::releaseUnusedImages();
    karun::ui::decodeArtworkInParallel();
    int pictures = 0;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name(BinaryData::namedResourceList[i]);
        if (!name.endsWith("_png") && !name.endsWith("_jpg"))
            continue;
        ++pictures;
        int size = 0;
        const char* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
        // The key is the address of the embedded bytes, which is the same on each lookup of the
        // same resource.
        const auto cached = juce::ImageCache::getFromHashCode(
            static_cast<juce::int64>(reinterpret_cast<juce::pointer_sized_int>(data)));
        ASSERT_TRUE(cached.isValid()) << name << " was not left in the cache";
        // Image equality compares the shared pixel object, not its contents, so this proves the
        // load returned the cached image and did not decode again. Dropping four characters
        // removes the "_png" or "_jpg" ending.
        EXPECT_EQ(karun::ui::loadArtworkImage(name.dropLastCharacters(4)), cached) << name;

        const auto alone = juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
        // Equal size and format come first, since the row comparison below relies on both images
        // having the same width and bytes per pixel.
        ASSERT_EQ(alone.getBounds(), cached.getBounds()) << name;
        ASSERT_EQ(alone.getFormat(), cached.getFormat()) << name;
        const juce::Image::BitmapData a(alone, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData c(cached, juce::Image::BitmapData::readOnly);
        // Compares row by row and only over the visible width, because rows may end in padding
        // whose bytes mean nothing.
        for (int y = 0; y < alone.getHeight(); ++y)
            ASSERT_EQ(std::memcmp(a.getLinePointer(y), c.getLinePointer(y),
                                  static_cast<size_t>(alone.getWidth() * a.pixelStride)),
                      0)
                << name << " row " << y;
    }
    // Also keeps the test from passing on an empty loop. Adding or removing an embedded picture
    // means changing this number.
    EXPECT_EQ(pictures, 50);
}
