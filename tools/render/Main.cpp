// karun-render: renders kicks to WAV files with the real processor and engine.
#include "Batch.h"
#include "RenderOptions.h"

#include "engine/KickEngine.h"
#include "engine/OfflineRender.h"
#include "model/FactoryBank.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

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

OfflineSettings offlineSettings(const RenderOptions& o)
{
    OfflineSettings settings;
    settings.sampleRate = o.rate;
    settings.blockSize = o.block;
    settings.triggers.clear();
    for (const auto& t : o.triggers)
        settings.triggers.push_back(
            { static_cast<int64_t>(t.position), static_cast<int32_t>(t.note), static_cast<int32_t>(t.velocity) });
    return settings;
}

// Renders into `outFile`, and the layers into `layerFiles` when there are any; returns the file that
// could not be written, if one failed.
std::optional<juce::File> renderToFiles(const EngineParams& params, const RenderOptions& o, OfflineSettings settings,
                                        const juce::File& outFile, const std::vector<juce::File>& layerFiles)
{
    settings.captureLayers = !layerFiles.empty();
    FileSink sink(outFile, layerFiles, o.rate);
    const int latency = o.toTailEnd ? renderToTailEndTo(params, settings, sink)
                                    : renderOfflineTo(params, settings, std::llround(o.lengthSeconds * o.rate), sink);
    if (latency < 0 || !sink.finish())
        return sink.failedFile;
    return std::nullopt;
}

int writeFailed(const juce::File& file)
{
    std::cerr << "karun-render: writing " << file.getFullPathName() << " failed" << std::endl;
    return kExitWriteFailed;
}

// The engine's record and the name of one program of a batch.
struct ProgramSound
{
    EngineParams params;
    juce::String name;
};

// A note of --notes transposes the kick, as a host's note does with Fixed Note off; a --set of the
// switch has the last word.
std::vector<tools::Setting> batchSettings(const RenderOptions& o)
{
    constexpr int kFixedNoteRow = paramIndex("fixed_note");
    static_assert(kFixedNoteRow >= 0);
    const juce::String fixedNote(kParamTable[kFixedNoteRow].id);
    auto settings = o.settings;
    const bool setByUser =
        std::any_of(settings.begin(), settings.end(), [&](const auto& s) { return s.id == fixedNote; });
    if (!o.notes.empty() && !setByUser)
        settings.push_back({ fixedNote, 0.0f });
    return settings;
}

// Every program of the batch into its own file in the out-dir, each as a single render of it would
// write it. All is checked before the first file is written; a file that fails is reported and the
// others are still written.
int renderBatch(const RenderOptions& o)
{
    const auto settings = batchSettings(o);
    std::map<int, ProgramSound> sounds;
    {
        // As for a single render, only a user slot needs a processor.
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
        std::unique_ptr<KarunAudioProcessor> processor;
        for (const int program : o.programs)
        {
            if (sounds.count(program) != 0)
                continue;
            if (program < kNumFactoryPresets)
            {
                sounds[program] = { tools::factorySoundParams(program, settings), buildFactoryPreset(program).name };
                continue;
            }
            if (processor == nullptr)
            {
                juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
                processor = std::make_unique<KarunAudioProcessor>();
            }
            juce::String error;
            if (!tools::applyPresetAndSettings(*processor, program, settings, error))
                return badInput(error);
            sounds[program] = { processor->getEngineParams(),
                                processor->presets.user[static_cast<size_t>(program - kNumFactoryPresets)].name };
        }
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(o.outDir);
    if (folder.existsAsFile())
        return badInput("--out-dir " + o.outDir + ": is a file, not a folder");
    if (const auto created = folder.createDirectory(); created.failed())
        return badInput("--out-dir " + o.outDir + ": cannot create the folder (" +
                        created.getErrorMessage().toLowerCase() + ")");
    // Permissions alone do not tell (root, read-only mounts, /proc): a file made and removed does.
    const auto probe = folder.getNonexistentChildFile(".karun-render", ".part", false);
    if (const auto made = probe.create(); made.failed())
        return badInput("--out-dir " + o.outDir + ": cannot write there (" + made.getErrorMessage().toLowerCase() +
                        ")");
    probe.deleteFile();

    const auto jobs = planBatch(o.programs, o.notes, [&](int program) { return sounds.at(program).name; });
    const auto base = offlineSettings(o);
    std::vector<std::optional<juce::File>> failures(jobs.size());
    const int threads = o.jobs > 0 ? o.jobs : static_cast<int>(std::thread::hardware_concurrency());
    runOnThreads(jobs.size(), threads,
                 [&](size_t i)
                 {
                     auto played = base;
                     if (jobs[i].note)
                         for (auto& t : played.triggers)
                             t.note = static_cast<int32_t>(*jobs[i].note);
                     failures[i] = renderToFiles(sounds.at(jobs[i].program).params, o, played,
                                                 folder.getChildFile(jobs[i].fileName), {});
                 });

    // In the order of the jobs, whichever thread finished first.
    int result = 0;
    for (size_t i = 0; i < jobs.size(); ++i)
        if (failures[i])
            result = writeFailed(*failures[i]);
        else
            std::cout << folder.getChildFile(jobs[i].fileName).getFullPathName() << '\n';
    std::cout << std::flush;
    return result;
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
    if (o.outDir.isNotEmpty())
        return renderBatch(o);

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

    if (const auto failed = renderToFiles(params, o, offlineSettings(o), outFile, layerFiles))
        return writeFailed(*failed);
    return 0;
}
} // namespace karun

int main(int argc, char* argv[])
{
    return karun::renderMain(argc, argv);
}
