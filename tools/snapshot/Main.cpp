// karun-snapshot: renders the editor off screen, exactly as the panel draws it, into a PNG file.
#include "processor/PluginProcessor.h"
#include "tools/common/ToolArgs.h"
#include "ui/EditorSize.h"
#include "ui/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

namespace karun
{
namespace
{
using tools::kExitBadInput;
using tools::kExitWriteFailed;
constexpr int kDefaultWidth = kDesignEditorWidth;
constexpr int kMinWidth = kMinEditorWidth; // the editor's resize limits
constexpr int kMaxWidth = kMaxEditorWidth;
constexpr int kTimerTicks = 4; // enough for every LED and read-out to settle

int badInput(const juce::String& message)
{
    std::cerr << "karun-snapshot: " << message << std::endl;
    return kExitBadInput;
}

void printUsage()
{
    std::cerr << "usage: karun-snapshot --out FILE.png [--width W] [--preset N] [--set ID=VALUE]... [--trigger]"
              << std::endl;
}

struct Options
{
    juce::File out;
    int width = kDefaultWidth;
    int preset = -1;
    std::vector<tools::Setting> sets;
    bool trigger = false;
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
            const auto width = tools::parseInteger(text);
            if (!width || *width < kMinWidth || *width > kMaxWidth)
                return badInput("--width " + text + ": expected a whole number from " + juce::String(kMinWidth) +
                                " to " + juce::String(kMaxWidth));
            options.width = static_cast<int>(*width);
        }
        else if (arg == "--preset")
        {
            juce::String error;
            const auto preset = tools::parsePreset(args[++i], error);
            if (!preset)
                return badInput(error);
            options.preset = *preset;
        }
        else if (arg == "--set")
        {
            juce::String error;
            const auto setting = tools::parseSetting(args[++i], error);
            if (!setting)
                return badInput(error);
            options.sets.push_back(*setting);
        }
        else if (arg == "--trigger")
        {
            options.trigger = true;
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

// Fires one kick as a click on the main display does and plays it, ticking the panel's timer at its
// own pace, so the picture shows the meters in the middle of the kick.
void playOneKick(KarunAudioProcessor& processor, KarunPanel& panel)
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 528; // 11 ms
    constexpr int kBlocksPerTick = 3;
    constexpr int kTicks = 4;
    processor.prepareToPlay(kRate, kBlock);
    processor.triggerPending = true;
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int tick = 0; tick < kTicks; ++tick)
    {
        for (int b = 0; b < kBlocksPerTick; ++b)
            processor.processBlock(buffer, midi);
        juce::Thread::sleep(kBlock * kBlocksPerTick * 1000 / static_cast<int>(kRate));
        panel.timerCallback();
    }
}

int run(const Options& options)
{
    KarunAudioProcessor processor;
    juce::String error;
    if (!tools::applyPresetAndSettings(processor, options.preset, options.sets, error))
        return badInput(error);

    // Opens at that width as a project saved at it does, so the user's default size is neither read nor changed.
    processor.editorWidth = options.width;
    auto editor = std::make_unique<KarunAudioProcessorEditor>(processor);
    editor->setVisible(true);
    auto& panel = editor->getPanel();
    for (int i = 0; i < kTimerTicks; ++i)
        panel.timerCallback();
    if (options.trigger)
        playOneKick(processor, panel);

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

int snapshotMain(int argc, char* argv[])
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
} // namespace karun

int main(int argc, char* argv[])
{
    return karun::snapshotMain(argc, argv);
}
