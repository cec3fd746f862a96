// karun-render: renders kicks to WAV files with the real processor and engine.
#include "RenderOptions.h"

#include "engine/OfflineRender.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <iostream>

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

bool writeWav(const juce::File& file, double rate, const std::vector<const std::vector<float>*>& channels)
{
    // Written beside the target and moved into place, so a failure leaves nothing behind.
    const auto temp = file.getSiblingFile("." + file.getFileName() + ".part");
    bool ok = false;
    {
        auto stream = temp.createOutputStream();
        if (stream == nullptr)
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels.size()), kWavBits, {}, 0));
        if (writer != nullptr)
        {
            stream.release(); // the writer owns it now
            std::vector<const float*> pointers;
            for (const auto* c : channels)
                pointers.push_back(c->data());
            ok = writer->writeFromFloatArrays(pointers.data(), static_cast<int>(pointers.size()),
                                              static_cast<int>(channels.front()->size()));
            ok = writer->flush() && ok;
        }
    }
    ok = ok && temp.moveFileTo(file);
    if (!ok)
        temp.deleteFile();
    return ok;
}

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

    juce::ScopedJuceInitialiser_GUI juce;
    KarunAudioProcessor processor;

    switch (o.mode)
    {
        case RenderOptions::Mode::ListParams:
        {
            const auto& specs = paramSpecs();
            for (size_t i = 0; i < specs.size(); ++i)
            {
                const auto& s = specs[i];
                std::cout << i << '\t' << s.id << '\t' << s.name << '\t' << kindName(s.kind) << '\t'
                          << juce::String(s.min) << '\t' << juce::String(s.max) << '\t' << juce::String(s.def) << '\n';
            }
            return 0;
        }
        case RenderOptions::Mode::ListPresets:
            for (int i = 0; i < processor.getNumPrograms(); ++i)
                std::cout << i << '\t' << processor.getProgramName(i) << '\n';
            return 0;
        case RenderOptions::Mode::Info:
            processor.prepareToPlay(o.rate, o.block);
            std::cout << "parameters " << processor.getParameters().size() << '\n'
                      << "programs " << processor.getNumPrograms() << '\n'
                      << "latency " << processor.getLatencySamples() << '\n';
            return 0;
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

    juce::String error;
    if (!tools::applyPresetAndSettings(processor, o.preset, o.settings, error))
        return badInput(error);

    OfflineSettings settings;
    settings.sampleRate = o.rate;
    settings.blockSize = o.block;
    settings.captureLayers = !layerFiles.empty();
    settings.triggers.clear();
    for (const auto& t : o.triggers)
        settings.triggers.push_back({ static_cast<int64_t>(t.position), static_cast<int32_t>(t.note) });
    const EngineParams params = processor.getEngineParams();
    const auto track = o.toTailEnd ? renderToTailEnd(params, settings)
                                   : renderOffline(params, settings, std::llround(o.lengthSeconds * o.rate));

    if (!writeWav(outFile, o.rate, { &track.left, &track.right }))
    {
        std::cerr << "karun-render: writing " << outFile.getFullPathName() << " failed" << std::endl;
        return kExitWriteFailed;
    }
    for (size_t k = 0; k < layerFiles.size(); ++k)
        if (!writeWav(layerFiles[k], o.rate, { &track.layers[k] }))
        {
            std::cerr << "karun-render: writing " << layerFiles[k].getFullPathName() << " failed" << std::endl;
            return kExitWriteFailed;
        }
    return 0;
}
} // namespace karun

int main(int argc, char* argv[])
{
    return karun::renderMain(argc, argv);
}
