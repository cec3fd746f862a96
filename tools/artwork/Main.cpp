// karun-artwork: draws every picture of the editor (background, switch and knob film strips, LEDs, glass)
// from the editor's own layout tables and writes them into a folder, normally resources/.
//
//   karun-artwork <output-folder> [--fonts <folder>] [--preview <file.png>]
//   karun-artwork --icon <base>
//
// --preview also writes a composite of the panel with some LEDs lit and the glass on top, for checking the
// look without building the plug-in. Everything is deterministic: the same sources give the same pictures.

#include "tools/artwork/Icon.h"
#include "tools/artwork/Pictures.h"
#include "tools/artwork/Preview.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace karun
{
namespace
{
using namespace karun::artwork;

constexpr float kJpegQuality = 0.9f;
constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/roboto/unhinted";

bool writeImage(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return false;
    if (file.hasFileExtension("jpg"))
    {
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality(kJpegQuality);
        return jpeg.writeImageToStream(image, out);
    }
    juce::PNGImageFormat png;
    return png.writeImageToStream(image, out);
}

// The preview at design size, at the smallest editor size, and four pixel-exact quarters of the full size.
bool writePreviews(const juce::Image& full, const juce::File& file)
{
    auto scaled = [&full](int w, int h)
    {
        juce::Image img(juce::Image::RGB, w, h, true);
        juce::Graphics g(img);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(full, 0, 0, w, h, 0, 0, full.getWidth(), full.getHeight());
        return img;
    };
    const int w = full.getWidth() / 2;
    const int h = full.getHeight() / 2;
    const auto base = file.getFileNameWithoutExtension();
    bool ok =
        writeImage(scaled(w, h), file) && writeImage(scaled(w / 2, h / 2), file.getSiblingFile(base + "-small.png"));
    const char* quarters[] = { "-tl", "-tr", "-bl", "-br" };
    for (int q = 0; q < 4; ++q)
        ok = ok && writeImage(full.getClippedImage({ (q % 2) * w, (q / 2) * h, w, h }).createCopy(),
                              file.getSiblingFile(base + quarters[q] + ".png"));
    return ok;
}

// Icons for the desktop: <base>-<size>.png for each size of the hicolor theme that is shipped.
int writeIcons(const juce::File& base)
{
    if (!base.getParentDirectory().createDirectory())
    {
        std::cerr << "karun-artwork: cannot create " << base.getParentDirectory().getFullPathName() << "\n";
        return 1;
    }
    for (const int size : { 48, 128, 256 })
    {
        const auto file = base.getSiblingFile(base.getFileName() + "-" + juce::String(size) + ".png");
        if (!writeImage(renderIcon(size), file))
        {
            std::cerr << "karun-artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}

// Every picture into `outDir`, and the preview beside `previewFile` unless that is empty.
int writePictures(const juce::File& outDir, const juce::File& fontDir, const juce::File& previewFile)
{
    if (!loadFonts(fontDir))
    {
        std::cerr << "karun-artwork: RobotoCondensed-Medium.ttf / RobotoCondensed-Bold.ttf not found in "
                  << fontDir.getFullPathName() << " (run scripts/bootstrap.sh)\n";
        return 1;
    }
    if (!outDir.createDirectory())
    {
        std::cerr << "karun-artwork: cannot create " << outDir.getFullPathName() << "\n";
        return 1;
    }

    const auto pictures = renderAll();
    for (const auto& p : pictures)
        if (!writeImage(p.image, outDir.getChildFile(p.fileName)))
        {
            std::cerr << "karun-artwork: cannot write " << p.fileName << "\n";
            return 1;
        }
    if (previewFile != juce::File() && !writePreviews(renderPreview(pictures), previewFile))
    {
        std::cerr << "karun-artwork: cannot write the preview\n";
        return 1;
    }
    std::cout << "karun-artwork: wrote " << pictures.size() << " pictures to " << outDir.getFullPathName() << "\n";
    return 0;
}

} // namespace

int artworkMain(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (args.size() == 2 && args[0] == "--icon")
        return writeIcons(cwd.getChildFile(args[1]));
    if (args.isEmpty() || args[0].startsWith("-"))
    {
        std::cerr << "usage: karun-artwork <output-folder> [--fonts <folder>] [--preview <file.png>]\n"
                     "       karun-artwork --icon <base>   (writes <base>-48.png, -128.png, -256.png)\n";
        return 2;
    }
    juce::File fontDir(kDefaultFontFolder);
    juce::File previewFile;
    for (int i = 1; i + 1 < args.size(); ++i)
    {
        if (args[i] == "--fonts")
            fontDir = cwd.getChildFile(args[i + 1]);
        else if (args[i] == "--preview")
            previewFile = cwd.getChildFile(args[i + 1]);
    }
    return writePictures(cwd.getChildFile(args[0]), fontDir, previewFile);
}
} // namespace karun

int main(int argc, char* argv[])
{
    return karun::artworkMain(argc, argv);
}
