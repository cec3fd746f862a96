/*
 * Turns the current sound into a stereo WAV file, either for an external drag or through an
 * options box and a file chooser. Both routes take the name from the current sound, render one
 * kick from the engine parameters and encode it with writeKickWav. A drag runs in one go, from
 * startDrag through writeDragFile to the launch. The export is a chain of asynchronous steps,
 * showExportDialog, optionsDialogFinished, optionsChosen and fileChosen, which hand format and
 * rate along as arguments. Its callbacks hold weak references, so an answer that arrives after the
 * exporter is gone does nothing. Cancelling a step ends the chain silently, while a failed write
 * reaches reportFailure.
 */
#include "ui/KickExport.h"

#include "model/Preset.h"
#include "presets/WholeFile.h"
#include "processor/PluginProcessor.h"
#include "ui/PresetBrowser.h"
#include "ui/Screens.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace karun::ui
{
namespace
{
constexpr int kMaxNameChars = 100;
constexpr const char* kFallbackName = "KARUN KICK";
constexpr const char* kSampleExtension = ".wav";
constexpr const char* kDragFolderName = "KARUN drag";
constexpr const char* kDragPrefix = "drag";
constexpr int kBitsInt24 = 24;
constexpr int kBitsFloat32 = 32; // JUCE writes 32-bit WAV data as float
constexpr int kDragFolderMaxAgeHours = 24;

constexpr int kExportResult = 1;
// JUCE also ends a modal box with 0 when it is dismissed without a button, so closing the box
// counts as cancelling.
constexpr int kCancelResult = 0;
// These names are the keys under which the combo boxes are added and later looked up again.
const char* const kFormatField = "format";
const char* const kRateField = "rate";

// Device names some file systems refuse as file names, whatever the extension.
bool isReservedDeviceName(const juce::String& name)
{
    static const juce::StringArray reserved { "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                              "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                              "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    // Ignores case but compares the whole name: "con" matches, "CONGA" does not.
    return reserved.contains(name, true);
}
} // namespace

// The steps build on each other, so their order matters. "..Sub/Kick. " first becomes "..Sub_Kick.
// ", then loses its outer dots and spaces and ends as "Sub_Kick.wav".
juce::String kickFileName(const juce::String& presetName)
{
    juce::String clean;
    for (auto p = presetName.getCharPointer(); !p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            continue; // control characters
        if (juce::String("/\\:*?\"<>|").containsChar(c))
            clean << '_';
        else
            clean << juce::String::charToString(c);
    }
    // Cut before trimming, so that a space or dot left at the end by the cut is removed too.
    clean = clean.substring(0, kMaxNameChars);
    // No hidden files, no "." or "..", no name that ends in a dot or a space.
    clean = clean.trimCharactersAtStart(". ").trimCharactersAtEnd(". ");
    if (clean.isEmpty())
        clean = kFallbackName;
    // Tested after trimming, because trimming can uncover a reserved name: " con" becomes "con"
    // and then "KARUN con".
    if (isReservedDeviceName(clean))
        clean = "KARUN " + clean;
    return clean + kSampleExtension;
}

juce::String exportedMessage(const juce::File& file)
{
    return "The kick was exported to " + file.getFullPathName() + ".";
}

juce::String currentSoundName(const PresetLibrary& presets)
{
    if (const auto kept = presets.unstoredName(); kept.isNotEmpty())
        return kept;
    // The index is read once and clamped, so a value outside the program range still picks an
    // existing preset.
    const int p = juce::jlimit(0, kNumPrograms - 1, presets.current.load());
    return juce::String::fromUTF8(presets.get(p).name.c_str());
}

juce::Result writeKickWav(const juce::File& target, const OfflineAudio& sample, double rate, SampleFormat format)
{
    // The writer reads both channels with the length of the left one, so a shorter right channel
    // would be read past its end.
    if (sample.left.empty() || sample.left.size() != sample.right.size())
        return juce::Result::fail("the kick could not be rendered");
    // The whole file in memory first (a few MB at most), so that it reaches the disk in one piece.
    juce::MemoryBlock bytes;
    {
        juce::WavAudioFormat wav;
        // A plain pointer because ownership depends on the next call: a writer that was created
        // owns and deletes the stream, but when none is created it remains ours to delete.
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream, rate, 2, format == SampleFormat::Int24 ? kBitsInt24 : kBitsFloat32, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return juce::Result::fail("the sample could not be encoded");
        }
        const float* channels[] = { sample.left.data(), sample.right.data() };
        if (!writer->writeFromFloatArrays(channels, 2, static_cast<int>(sample.left.size())))
            return juce::Result::fail("the sample could not be encoded");
    } // the writer completes the header and releases the stream here
    // Only valid after the scope above has closed: until the stream is flushed or destroyed, the
    // block may be larger than the data, and the header does not yet hold the final lengths.
    return writeWholeFile(target, bytes.getData(), bytes.getSize());
}

double dragSampleRate(const KarunAudioProcessor& processor)
{
    // The negated comparison catches a rate of 0, which an unprepared processor reports, as well
    // as NaN. The standalone gets the fixed rate whatever its audio device runs at.
    const double hostRate = processor.getSampleRate();
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone || !(hostRate > 0.0))
        return kStandaloneExportRate;
    return hostRate;
}

juce::File dragRootFolder()
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(kDragFolderName);
}

void cleanDragFolders(juce::Time cutoff)
{
    // Looks only at direct subfolders that start with the drag prefix and judges each by the
    // folder's own modification time. A folder that cannot be deleted is skipped without a report
    // and tried again at the next cleaning.
    for (const auto& folder :
         dragRootFolder().findChildFiles(juce::File::findDirectories, false, juce::String(kDragPrefix) + "*"))
        if (folder.getLastModificationTime() < cutoff)
            folder.deleteRecursively();
}

KickExporter::KickExporter(KarunAudioProcessor& p, juce::Component& ownerComponent)
    : processor(p), owner(ownerComponent)
{
    cleanDragFolders(juce::Time::getCurrentTime() - juce::RelativeTime::hours(kDragFolderMaxAgeHours));
}

KickExporter::~KickExporter()
{
    // The box may have closed and deleted itself already; the safe pointer is then null and the
    // delete does nothing.
    delete optionsDialog.getComponent();
    fileChooser.reset();
}

void KickExporter::attachTo(MainDisplay& display)
{
    // The display keeps a plain pointer to this exporter, so the exporter must outlive every drag
    // the display can start.
    display.onExportDrag = [this, &display] { startDrag(display); };
}

juce::File KickExporter::writeDragFile()
{
    const auto root = dragRootFolder();
    const auto name = kickFileName(currentSoundName(processor.presets));
    // Takes "drag" if it is free, otherwise the same name with a number added. The file inside can
    // thus carry the plain preset name, which is what the drop target sees.
    const auto folder = root.getNonexistentChildFile(kDragPrefix, "", false);
    if (auto made = folder.createDirectory(); made.failed())
    {
        // Lower-cased to match the other failure reasons, which also start with a small letter.
        reportFailure(folder.getChildFile(name), juce::Result::fail(made.getErrorMessage().toLowerCase()));
        return {};
    }
    const double rate = dragSampleRate(processor);
    const auto file = folder.getChildFile(name);
    if (const auto written =
            writeKickWav(file, renderKickSample(processor.getEngineParams(), rate), rate, SampleFormat::Int24);
        written.failed())
    {
        // Removes the folder made for this drag, so that a failed one leaves nothing behind.
        folder.deleteRecursively();
        reportFailure(file, written);
        return {};
    }
    return file;
}

void KickExporter::startDrag(juce::Component& source)
{
    // The file is rendered and written completely before the drag begins, because the receiver may
    // open it as soon as it is dropped. On failure this is an empty File, already reported, and no
    // drag starts.
    lastDragFile = writeDragFile();
    if (lastDragFile == juce::File())
        return;
    const juce::StringArray files { lastDragFile.getFullPathName() };
    if (externalDragLauncher)
        externalDragLauncher(files, source);
    else
        juce::DragAndDropContainer::performExternalDragDropOfFiles(files, false, &source);
}

void KickExporter::showExportDialog()
{
    delete optionsDialog.getComponent(); // one box at a time
    auto* dialog = new juce::AlertWindow("EXPORT KICK AS WAV", "One kick, from the trigger to the end of its tail.",
                                         juce::MessageBoxIconType::NoIcon, &owner);
    dialog->setLookAndFeel(&owner.getLookAndFeel());
    dialog->addComboBox(kFormatField, { "24-BIT", "32-BIT FLOAT" }, "Format");
    juce::StringArray rates;
    // Index 1 is 48 kHz, kept as the preselection when the drag rate is not in the list, for
    // example with a host at 88.2 kHz.
    int rateIndex = 1;
    for (size_t i = 0; i < kExportRates.size(); ++i)
    {
        const double khz = kExportRates[i] / 1000.0;
        // Whole values get no decimals, others one: 48000 gives "48 kHz", 44100 gives "44.1 kHz".
        rates.add(juce::String(khz, juce::exactlyEqual(khz, std::floor(khz)) ? 0 : 1) + " kHz");
        if (juce::approximatelyEqual(kExportRates[i], dragSampleRate(processor)))
            rateIndex = static_cast<int>(i);
    }
    dialog->addComboBox(kRateField, rates, "Sample rate");
    dialog->getComboBoxComponent(kRateField)->setSelectedItemIndex(rateIndex, juce::dontSendNotification);
    dialog->addButton("EXPORT", kExportResult, juce::KeyPress(juce::KeyPress::returnKey));
    dialog->addButton("CANCEL", kCancelResult, juce::KeyPress(juce::KeyPress::escapeKey));

    optionsDialog = dialog;
    juce::Component::SafePointer<juce::AlertWindow> safeDialog(dialog);
    // The last argument makes JUCE delete the box once it is dismissed, which is why the exporter
    // holds only a safe pointer. The callback runs before that deletion and can still read the
    // combo boxes; if the box was deleted from outside, safeDialog is null and the answer is
    // dropped.
    dialog->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [self = juce::WeakReference<KickExporter>(this), safeDialog](int result)
                                {
                                    if (self != nullptr && safeDialog != nullptr)
                                        self->optionsDialogFinished(result, *safeDialog);
                                }),
                            true);
}

void KickExporter::optionsDialogFinished(int result, juce::AlertWindow& dialog)
{
    if (result != kExportResult)
        return;
    const auto* format = dialog.getComboBoxComponent(kFormatField);
    const auto* rate = dialog.getComboBoxComponent(kRateField);
    // A combo box without a selection returns -1, which the clamp turns into the first rate. If
    // the box itself is missing, index 1 (48 kHz) is used.
    const int rateIndex =
        rate != nullptr ? juce::jlimit(0, static_cast<int>(kExportRates.size()) - 1, rate->getSelectedItemIndex()) : 1;
    // Index 1 is the second entry of the format list in showExportDialog; reordering that list
    // means changing this test.
    optionsChosen(format != nullptr && format->getSelectedItemIndex() == 1 ? SampleFormat::Float32
                                                                           : SampleFormat::Int24,
                  kExportRates[static_cast<size_t>(rateIndex)]);
}

void KickExporter::optionsChosen(SampleFormat format, double rate)
{
    // Like the preset and bank choosers: the folder last used, at first the preset folder.
    const auto& last = PresetBrowser::lastUsedFolder();
    const auto folder = last.isDirectory() ? last : presetFolder();
    const auto initial = folder.getChildFile(kickFileName(currentSoundName(processor.presets)));
    if (chooserLauncher)
    {
        chooserLauncher(initial, format, rate);
        return;
    }
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    // canSelectFiles also in save mode: JUCE's own (non-native) browser requires one of the select flags.
    constexpr int flags = Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;
    // Kept as a member because the chooser must stay alive while it is open; assigning a new one
    // destroys its predecessor.
    fileChooser = std::make_unique<juce::FileChooser>("Export kick as WAV", initial, "*.wav");
    fileChooser->launchAsync(flags,
                             [self = juce::WeakReference<KickExporter>(this), format, rate](const juce::FileChooser& c)
                             {
                                 if (self != nullptr)
                                     self->fileChosen(c.getResult(), format, rate);
                             });
}

void KickExporter::fileChosen(const juce::File& file, SampleFormat format, double rate)
{
    if (file.getFullPathName().isEmpty())
        return;
    // The extension test ignores case, so "kick.WAV" stays as it is, while "kick.aif" becomes
    // "kick.wav".
    const auto target = file.hasFileExtension("wav") ? file : file.withFileExtension("wav");
    // The chooser asked before `file` was overwritten; a name it did not show gets no such consent.
    if (target != file && target.exists())
    {
        reportFailure(target, juce::Result::fail("a file of that name is there already"));
        return;
    }
    // Remembered before writing, so the next chooser opens here even if this write fails.
    if (const auto folder = target.getParentDirectory(); folder.isDirectory())
        PresetBrowser::lastUsedFolder() = folder;
    // The sound is rendered only now, so parameter changes made while the box or chooser was open
    // are part of the export.
    if (const auto written = writeKickWav(target, renderKickSample(processor.getEngineParams(), rate), rate, format);
        written.failed())
        reportFailure(target, written);
    else
        showEditorMessage(owner, exportedMessage(target), messageBoxLauncher);
}

void KickExporter::reportFailure(const juce::File& file, const juce::Result& result)
{
    showEditorMessage(owner, writeFailureMessage("The kick", file, result), messageBoxLauncher);
}
} // namespace karun::ui
