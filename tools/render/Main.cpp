// karun-render: renders kicks to WAV files with the real processor and engine.
#include "RenderOptions.h"

#include "engine/KickEngine.h"
#include "engine/OfflineRender.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>
#include <memory>

namespace karun
{
namespace
{
using tools::kExitBadInput;
using tools::kExitWriteFailed;
constexpr int kWavBits = 32; // JUCE writes 32-bit WAV data as float

const char* kindName(ParamKind kind)
{
    switch (kind)
    {
        case ParamKind::Float:
            return "Float";
        case ParamKind::Choice:
            return "Choice";
        case ParamKind::Bool:
            return "Bool";
    }
    return "?";
}

int badInput(const juce::String& message)
{
    std::cerr << "karun-render: " << message << std::endl;
    return kExitBadInput;
}

// One WAV file written as the render streams in: beside its target first, moved into place when
// complete, so a failure leaves nothing behind.
class WavTarget
{
public:
    WavTarget(const juce::File& target, double rate, int channels)
        : file(target), temp(target.getSiblingFile("." + target.getFileName() + ".part"))
    {
        auto stream = temp.createOutputStream();
        if (stream == nullptr)
            return;
        juce::WavAudioFormat wav;
        writer.reset(wav.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), kWavBits, {}, 0));
        if (writer != nullptr)
            stream.release(); // the writer owns it now
    }

    ~WavTarget()
    {
        writer.reset();
        if (!finished)
            temp.deleteFile();
    }

    WavTarget(const WavTarget&) = delete;
    WavTarget& operator=(const WavTarget&) = delete;

    bool write(const float* const* channels, int channelCount, int numSamples)
    {
        return writer != nullptr && writer->writeFromFloatArrays(channels, channelCount, numSamples);
    }

    bool finish()
    {
        if (writer == nullptr || !writer->flush())
            return false;
        writer.reset();
        finished = temp.moveFileTo(file);
        return finished;
    }

    const juce::File file;

private:
    const juce::File temp;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool finished = false;
};

// Streams the mix, and each layer when asked for, into its file; remembers which file failed.
class FileSink final : public OfflineSink
{
public:
    FileSink(const juce::File& mixFile, const std::vector<juce::File>& layerFiles, double rate)
    {
        targets.push_back(std::make_unique<WavTarget>(mixFile, rate, 2));
        for (const auto& f : layerFiles)
            targets.push_back(std::make_unique<WavTarget>(f, rate, 1));
    }

    bool write(const float* left, const float* right, const std::array<const float*, kNumLayers>& layers,
               int numSamples) override
    {
        const float* mix[] { left, right };
        if (!targets[0]->write(mix, 2, numSamples))
            return fail(0);
        for (size_t k = 1; k < targets.size(); ++k)
            if (!targets[k]->write(&layers[k - 1], 1, numSamples))
                return fail(k);
        return true;
    }

    // Moves every file into place; false names the one that failed in `failedFile`.
    bool finish()
    {
        for (size_t k = 0; k < targets.size(); ++k)
            if (!targets[k]->finish())
                return fail(k);
        return true;
    }

    juce::File failedFile;

private:
    bool fail(size_t k)
    {
        failedFile = targets[k]->file;
        return false;
    }

    std::vector<std::unique_ptr<WavTarget>> targets;
};

bool folderWritable(const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    return folder.isDirectory() && folder.hasWriteAccess() && !file.isDirectory();
}
} // namespace

int renderMain(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    if (args.isEmpty() || args.contains("--help") || args.contains("-h"))
    {
        std::cout << kRenderUsage << std::endl;
        return args.isEmpty() ? kExitBadInput : 0;
    }

    const auto parsed = parseRenderOptions(args);
    if (!parsed.options)
        return badInput(parsed.error);
    const auto& o = *parsed.options;

    switch (o.mode)
    {
        case RenderOptions::Mode::ListParams:
        {
            const auto& table = paramSpecs();
            for (size_t i = 0; i < table.size(); ++i)
            {
                const auto& s = table[i];
                std::cout << i << '\t' << s.id << '\t' << s.name << '\t' << kindName(s.kind) << '\t'
                          << juce::String(s.min) << '\t' << juce::String(s.max) << '\t' << juce::String(s.def) << '\n';
            }
            return 0;
        }
        case RenderOptions::Mode::ListPresets:
        {
            // The user slots' names come from the user bank, which only a processor reads.
            juce::ScopedJuceInitialiser_GUI juce;
            KarunAudioProcessor processor;
            for (int i = 0; i < processor.getNumPrograms(); ++i)
                std::cout << i << '\t' << processor.getProgramName(i) << '\n';
            return 0;
        }
        case RenderOptions::Mode::Info:
        {
            // The processor's figures: one parameter per table row, every program, and the latency
            // it reports once prepared, which is its engine's.
            const auto engine = std::make_unique<KickEngine>(); // large: kept off the stack
            engine->prepare(o.rate);
            std::cout << "parameters " << kNumParams << '\n'
                      << "programs " << kNumPrograms << '\n'
                      << "latency " << engine->latencySamples() << '\n';
            return 0;
        }
        case RenderOptions::Mode::Render:
            break;
    }

    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile(o.out);
    if (!folderWritable(outFile))
        return badInput("--out " + o.out + ": cannot write there");
    std::vector<juce::File> layerFiles;
    if (o.layersPrefix.isNotEmpty())
        for (int k = 1; k <= 3; ++k)
        {
            layerFiles.push_back(juce::File::getCurrentWorkingDirectory().getChildFile(o.layersPrefix + "_l" +
                                                                                       juce::String(k) + ".wav"));
            if (!folderWritable(layerFiles.back()))
                return badInput("--layers " + o.layersPrefix + ": cannot write " + layerFiles.back().getFullPathName());
        }

    // A factory program needs no processor: building one (message loop, parameter tree, user bank)
    // would cost a short render most of its time.
    EngineParams params;
    if (o.preset < kNumFactoryPresets)
        params = tools::factorySoundParams(o.preset, o.settings);
    else
    {
        juce::ScopedJuceInitialiser_GUI juce;
        KarunAudioProcessor processor;
        juce::String error;
        if (!tools::applyPresetAndSettings(processor, o.preset, o.settings, error))
            return badInput(error);
        params = processor.getEngineParams();
    }

    OfflineSettings settings;
    settings.sampleRate = o.rate;
    settings.blockSize = o.block;
    settings.captureLayers = !layerFiles.empty();
    settings.triggers.clear();
    for (const auto& t : o.triggers)
        settings.triggers.push_back(
            { static_cast<int64_t>(t.position), static_cast<int32_t>(t.note), static_cast<int32_t>(t.velocity) });
    FileSink sink(outFile, layerFiles, o.rate);
    const int latency = o.toTailEnd ? renderToTailEndTo(params, settings, sink)
                                    : renderOfflineTo(params, settings, std::llround(o.lengthSeconds * o.rate), sink);
    if (latency < 0 || !sink.finish())
    {
        std::cerr << "karun-render: writing " << sink.failedFile.getFullPathName() << " failed" << std::endl;
        return kExitWriteFailed;
    }
    return 0;
}
} // namespace karun

int main(int argc, char* argv[])
{
    return karun::renderMain(argc, argv);
}
