// karun-snapshot: renders the editor off screen, exactly as the panel draws it, into a PNG file.
#include "processor/PluginProcessor.h"
#include "ui/ArtworkTables.h"
#include "ui/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int kExitBadInput = 2;
constexpr int kExitWriteFailed = 1;
constexpr int kDefaultWidth = 1344;
constexpr int kMinWidth = 672; // the editor's resize limits
constexpr int kMaxWidth = 2688;
constexpr int kTimerTicks = 4; // enough for every LED and read-out to settle

int badInput(const juce::String& message)
{
    std::cerr << "karun-snapshot: " << message << std::endl;
    return kExitBadInput;
}

void printUsage()
{
    std::cerr << "usage: karun-snapshot --out FILE.png [--width W] [--preset N] [--set ID=VALUE]..." << std::endl;
}

bool parseInt(const juce::String& text, int& result)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("-0123456789") || trimmed.lastIndexOfChar('-') > 0 ||
        trimmed.length() > 9)
        return false;
    result = trimmed.getIntValue();
    return true;
}

bool parseFloat(const juce::String& text, float& result)
{
    const auto trimmed = text.trim().toStdString();
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(value))
        return false;
    result = static_cast<float>(value);
    return true;
}

struct Options
{
    juce::File out;
    int width = kDefaultWidth;
    int preset = -1;
    std::vector<std::pair<juce::String, float>> sets;
};

// Returns 0 when the arguments are usable, else the exit code after reporting the bad argument.
int parseArguments(const juce::StringArray& args, Options& options)
{
    bool haveOut = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--out" || arg == "--width" || arg == "--preset" || arg == "--set")
        {
            if (!hasValue)
                return badInput(arg + " needs a value");
        }
        if (arg == "--out")
        {
            const auto path = args[++i];
            if (path.isEmpty())
                return badInput("--out needs a file name");
            options.out = juce::File::getCurrentWorkingDirectory().getChildFile(path);
            haveOut = true;
        }
        else if (arg == "--width")
        {
            const auto text = args[++i];
            if (!parseInt(text, options.width) || options.width < kMinWidth || options.width > kMaxWidth)
                return badInput("--width " + text + ": expected a whole number from " + juce::String(kMinWidth) +
                                " to " + juce::String(kMaxWidth));
        }
        else if (arg == "--preset")
        {
            const auto text = args[++i];
            if (!parseInt(text, options.preset) || options.preset < 0 || options.preset >= kNumPrograms)
                return badInput("--preset " + text + ": expected a preset number from 0 to " +
                                juce::String(kNumPrograms - 1));
        }
        else if (arg == "--set")
        {
            const auto text = args[++i];
            const auto id = text.upToFirstOccurrenceOf("=", false, false).trim();
            const auto valueText = text.fromFirstOccurrenceOf("=", false, false);
            float value = 0.0f;
            if (!text.containsChar('=') || id.isEmpty())
                return badInput("--set " + text + ": expected ID=VALUE");
            if (findParamIndex(id.toRawUTF8()) < 0)
                return badInput("--set " + text + ": unknown parameter id " + id);
            if (!parseFloat(valueText, value))
                return badInput("--set " + text + ": value is not a number");
            options.sets.emplace_back(id, value);
        }
        else if (arg == "--help" || arg == "-h")
        {
            printUsage();
            return kExitBadInput;
        }
        else
        {
            printUsage();
            return badInput("unknown argument " + arg);
        }
    }
    if (!haveOut)
    {
        printUsage();
        return badInput("--out FILE.png is required");
    }
    return 0;
}

int run(const Options& options)
{
    KarunAudioProcessor processor;

    if (options.preset >= 0)
    {
        const int slot = options.preset - kNumFactoryPresets;
        if (slot >= 0 && processor.presets.isSlotEmpty(slot))
            return badInput("--preset " + juce::String(options.preset) + ": user slot " + juce::String(slot + 1) +
                            " is empty");
        processor.presets.apply(options.preset);
    }
    for (const auto& [id, value] : options.sets)
    {
        // The parameter's own range snaps the value, so out-of-range values land on the nearest legal one.
        if (auto* parameter = processor.apvts.getParameter(id))
            parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    auto editor = std::make_unique<KarunAudioProcessorEditor>(processor);
    const int height =
        juce::roundToInt(static_cast<double>(options.width) * karun::ui::kDesignHeight / karun::ui::kDesignWidth);
    editor->setSize(options.width, height);
    editor->setVisible(true);
    auto& panel = editor->getPanel();
    for (int i = 0; i < kTimerTicks; ++i)
        panel.timerCallback();

    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);

    const auto temp = options.out.getSiblingFile("." + options.out.getFileName() + ".part");
    bool written = false;
    {
        juce::FileOutputStream stream(temp);
        if (stream.openedOk())
        {
            stream.setPosition(0);
            stream.truncate();
            juce::PNGImageFormat png;
            written = png.writeImageToStream(image, stream);
            stream.flush();
            written = written && !stream.getStatus().failed();
        }
    }
    if (!written || !temp.moveFileTo(options.out))
    {
        temp.deleteFile();
        std::cerr << "karun-snapshot: writing " << options.out.getFullPathName() << " failed" << std::endl;
        return kExitWriteFailed;
    }
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Options options;
    if (const int status = parseArguments(args, options); status != 0)
        return status;

    juce::ScopedJuceInitialiser_GUI gui;
    return run(options);
}
