/*
 * Drives the export of a rendered kick as a WAV file along its two routes, a mouse drag off the
 * main display and the menu's options dialog followed by a file chooser. The fixture builds an
 * editor, finds its display and swaps the external drag launcher for a lambda that records the
 * file list, so a gesture ends in a check rather than a system drag. The chooser is replaced in
 * the same way, and its answer is played by calling fileChosen directly. TMPDIR and the home are
 * redirected before the editor exists, because the drag folders and the preset folder are looked
 * up from them.
 */
#include "PresetBrowserTestSupport.h"
#include "UiTestSupport.h"

#include "common/FileFailures.h"
#include "common/TempHome.h"
#include "ui/KickExport.h"
#include "ui/Screens.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

using namespace karun::ui;

namespace
{
// A private temporary folder for the drag files, the system's own restored afterwards.
class ScopedTempDir
{
public:
    // An unset TMPDIR leaves `saved` empty, which is how the destructor knows to unset the
    // variable instead of restoring it.
    ScopedTempDir()
    {
        // The value is copied into a String now, since the pointer from getenv may not survive the
        // setenv below.
        if (const char* old = std::getenv("TMPDIR"))
            saved = old;
        // createTempFile only picks an unused name, so the directory has to be made separately.
        // The name is chosen while the old TMPDIR still holds, which puts the folder inside the
        // system's own temporary folder.
        folder = juce::File::createTempFile("karun-drag-test");
        folder.createDirectory();
        setenv("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedTempDir()
    {
        if (saved.isNotEmpty())
            setenv("TMPDIR", saved.toRawUTF8(), 1);
        else
            unsetenv("TMPDIR");
        folder.deleteRecursively();
    }
    juce::File folder;

private:
    juce::String saved;
};

// Looks at direct children only and returns the first match, or null when there is none. The panel
// keeps ownership.
MainDisplay* mainDisplayOf(juce::Component& panel)
{
    for (auto* c : panel.getChildren())
        if (auto* display = dynamic_cast<MainDisplay*>(c))
            return display;
    return nullptr;
}

class KickDragTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        // Comes before the base SetUp so that the processor and editor start out with the
        // temporary home.
        useTemporaryHome();
        EditorFixture::SetUp();
        display = mainDisplayOf(panel());
        // A fatal failure in SetUp keeps the test body from running, so the tests use `display`
        // without checking it.
        ASSERT_NE(display, nullptr);
        // The launcher belongs to this panel's exporter, so an editor created later does not have
        // it.
        panel().getKickExporter().externalDragLauncher = [this](const juce::StringArray& files, juce::Component& from)
        {
            dragged.push_back(files);
            dragSource = &from;
        };
    }

    // A press at `at` with `mods`, moved by `by`, released: JUCE's event sequence on the display.
    void gesture(juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> by)
    {
        display->mouseDown(mouseEventFor(*display, at, mods));
        // With a zero `by` no drag event is sent, and the press and release form a pure click.
        if (by != juce::Point<float>())
        {
            const auto now = juce::Time::getCurrentTime();
            // The event carries both the current position, `at + by`, and the press position,
            // `at`. The drag distance is therefore the length of `by`: { 12, 3 } gives about 12.4
            // pixels, { 2, 1 } about 2.2.
            display->mouseDrag(
                juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at + by, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, display, display, now, at, now, 1, true));
        }
        display->mouseUp(mouseEventFor(*display, at + by, mods));
    }

    // Reads and clears the flag in one step, so each check sees only a trigger raised since the
    // previous one.
    bool triggerTaken() { return processor->triggerPending.exchange(false); }

    // As a member it is constructed before SetUp runs, so TMPDIR already points at the private
    // folder when the editor opens.
    ScopedTempDir temp;
    // Not owned; it dangles once the editor is replaced.
    MainDisplay* display = nullptr;
    std::vector<juce::StringArray> dragged;
    juce::Component* dragSource = nullptr;
};
} // namespace

// The table pins the rules by example. Separators and reserved punctuation become underscores,
// while control characters vanish. Dots and spaces are trimmed at the ends only, so
// "../../etc/passwd" loses its leading dots but keeps the inner pair. A name with nothing left
// falls back to "KARUN KICK". Windows device names get a prefix when the whole name matches in
// either case, which is why "CONSOLE" passes unchanged.
TEST(KickExport, FileNamesAreSafe)
{
    const std::pair<const char*, const char*> cases[] = {
        { "WAREHOUSE HAMMER", "WAREHOUSE HAMMER.wav" },
        { "", "KARUN KICK.wav" },
        { ".", "KARUN KICK.wav" },
        { "..", "KARUN KICK.wav" },
        { "  . . ", "KARUN KICK.wav" },
        { "../../etc/passwd", "_.._etc_passwd.wav" },
        { "A/B\\C:D*E?F\"G<H>I|J", "A_B_C_D_E_F_G_H_I_J.wav" },
        { "TAB\tNEW\nLINE\x7f", "TABNEWLINE.wav" },
        { ".hidden", "hidden.wav" },
        { "TRAILING. ", "TRAILING.wav" },
        { "con", "KARUN con.wav" },
        { "LPT1", "KARUN LPT1.wav" },
        { "CONSOLE", "CONSOLE.wav" },
        { "K\xc3\x96LN BASS", "K\xc3\x96LN BASS.wav" },
    };
    // Used for path arithmetic only; the folder is never created.
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("names");
    for (const auto& [name, expected] : cases)
    {
        // The cases hold raw UTF-8 bytes, as in "K\xc3\x96LN", so they are decoded explicitly.
        const auto safe = kickFileName(juce::String::fromUTF8(name));
        EXPECT_EQ(safe, juce::String::fromUTF8(expected)) << name;
        // getChildFile resolves separators and "..", so the parent equals `folder` only when the
        // name is a single path component.
        EXPECT_EQ(folder.getChildFile(safe).getParentDirectory(), folder) << name;
    }
    // Long names are cut, before the extension.
    EXPECT_EQ(kickFileName(juce::String::repeatedString("X", 150)), juce::String::repeatedString("X", 100) + ".wav");
}

TEST_F(KickDragTest, APlainClickFiresAndAModifierDragExportsTheKick)
{
    const auto middle = centreOf(*display);
    const juce::Point<float> away { 12.0f, 3.0f };

    gesture(middle, {}, {}); // a plain click
    EXPECT_TRUE(triggerTaken());
    gesture(middle, {}, away); // a plain drag: a kick, no file
    EXPECT_TRUE(triggerTaken());
    EXPECT_TRUE(dragged.empty());

    for (const auto mods : { juce::ModifierKeys::altModifier, juce::ModifierKeys::ctrlModifier })
    {
        gesture(middle, juce::ModifierKeys(mods), { 2.0f, 1.0f }); // under the drag distance: a click
        EXPECT_TRUE(triggerTaken()) << mods;
        EXPECT_TRUE(dragged.empty()) << mods;
        gesture(middle, juce::ModifierKeys(mods), away);
        EXPECT_FALSE(triggerTaken()) << mods;
        ASSERT_EQ(dragged.size(), 1u) << mods;
        // Emptied so that the size check in the next round, and the one for the handle, again
        // expect exactly one entry.
        dragged.clear();
    }

    // The handle needs no modifier; over it the pointer says so.
    display->mouseMove(mouseEventFor(*display, display->dragHandleBounds().getCentre()));
    EXPECT_EQ(display->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    display->mouseMove(mouseEventFor(*display, middle));
    EXPECT_EQ(display->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));
    gesture(display->dragHandleBounds().getCentre(), {}, away);
    EXPECT_FALSE(triggerTaken());
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragSource, display);

    // One 24-bit stereo kick at 48 kHz (no host has prepared the processor), named after the preset,
    // in a drag folder of its own under the temporary folder.
    ASSERT_EQ(dragged[0].size(), 1);
    const juce::File file(dragged[0][0]);
    EXPECT_EQ(file.getFileName(), "WAREHOUSE HAMMER.wav");
    EXPECT_TRUE(file.isAChildOf(dragRootFolder()));
    EXPECT_TRUE(dragRootFolder().isAChildOf(temp.folder));
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; `true` has the stream deleted if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    EXPECT_FALSE(reader->usesFloatingPointData);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    EXPECT_EQ(reader->numChannels, 2u);
    // At 48 kHz this asks for more than half a second of sound, so a file with a valid header but
    // next to no audio fails.
    EXPECT_GT(reader->lengthInSamples, 48000 / 2);

    // A second drag of the same sound leaves the first file as it was.
    gesture(display->dragHandleBounds().getCentre(), {}, away);
    // The list was not cleared after the first handle drag, so entry 0 is still that file and
    // entry 1 the new one. The preset name is the same, so the paths must differ by folder.
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_NE(dragged[1][0], dragged[0][0]);
    EXPECT_TRUE(file.existsAsFile());
}

// A drag whose file cannot be written starts no drag and says where it tried and why.
TEST_F(KickDragTest, AFailedDragCarriesNothingAndSaysWhy)
{
    // The root has to exist before it can be made read-only; the export then fails when it tries
    // to create its own folder inside.
    ASSERT_TRUE(dragRootFolder().createDirectory());
    {
        // Lives in its own block so that the folder is writable again before the retry at the end.
        ScopedReadOnlyFolder readOnly(dragRootFolder().getFullPathName().toStdString());
        gesture(display->dragHandleBounds().getCentre(), {}, { 12.0f, 3.0f });
    }
    EXPECT_TRUE(dragged.empty());
    EXPECT_EQ(answerMessageBox(),
              "The kick could not be written to " +
                  dragRootFolder().getChildFile("drag").getChildFile("WAREHOUSE HAMMER.wav").getFullPathName() +
                  ": permission denied.");
    // A failed export must not leave an empty drag folder behind.
    EXPECT_EQ(dragRootFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    gesture(display->dragHandleBounds().getCentre(), {}, { 12.0f, 3.0f });
    EXPECT_EQ(dragged.size(), 1u) << "the next drag, with the folder writable again";
}

TEST_F(KickDragTest, OldDragFoldersAreRemovedWhenAnEditorOpens)
{
    // Removal needs both the "drag-" prefix and age. `old` has both, `fresh` only the prefix and
    // `other` only the age, so just the first may go.
    const auto root = dragRootFolder();
    const auto old = root.getChildFile("drag-old");
    const auto fresh = root.getChildFile("drag-fresh");
    const auto other = root.getChildFile("someone else's");
    for (const auto& f : { old, fresh, other })
        ASSERT_TRUE(f.createDirectory());
    // Written before the folder's time is set back, because adding a file updates the folder's
    // modification time.
    ASSERT_TRUE(old.getChildFile("K.wav").replaceWithText("x"));
    const auto twoDaysAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days(2);
    ASSERT_TRUE(old.setLastModificationTime(twoDaysAgo));
    ASSERT_TRUE(other.setLastModificationTime(twoDaysAgo));

    // The clean-up runs when an editor is constructed, so the fixture's editor is destroyed and a
    // new one built. `display` and the recording drag launcher went with the old one, so gesture()
    // cannot be used from here on.
    editor.reset();
    editor = std::make_unique<KarunAudioProcessorEditor>(*processor);
    EXPECT_FALSE(old.exists());
    EXPECT_TRUE(fresh.isDirectory());
    EXPECT_TRUE(other.isDirectory());
}

TEST_F(KickDragTest, TheMenuItemAsksFormatAndRateThenWritesWhereTheChooserSays)
{
    auto& exporter = panel().getKickExporter();
    struct Request
    {
        juce::File initial;
        SampleFormat format;
        double rate;
    };
    std::vector<Request> requests;
    exporter.chooserLauncher = [&](const juce::File& f, SampleFormat format, double rate) {
        requests.push_back({ f, format, rate });
    };

    // The browser routes its menu item to the panel's exporter.
    PresetBrowser browser(processor->presets, panel());
    browser.onExportKick = [&] { exporter.showExportDialog(); };
    browser.handlePresetMenuResult(presetMenuIds::kExportKick);
    auto* dialog = exporter.getOptionsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(&dialog->getLookAndFeel(), &panel().getLookAndFeel());
    auto* format = dialog->getComboBoxComponent("format");
    auto* rate = dialog->getComboBoxComponent("rate");
    ASSERT_NE(format, nullptr);
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->getText(), "48 kHz") << "the rate a drag would use";
    // Indices count from zero: the second format is 32-bit float and the third rate 96 kHz, as the
    // recorded request confirms.
    format->setSelectedItemIndex(1, juce::sendNotificationSync);
    rate->setSelectedItemIndex(2, juce::sendNotificationSync);
    // The click handler is called directly; the pump then lets the dialog's result reach the
    // exporter before `requests` is examined.
    dialog->getButton("EXPORT")->onClick();
    pumpMessages();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].initial.getFileName(), "WAREHOUSE HAMMER.wav");
    EXPECT_EQ(requests[0].format, SampleFormat::Float32);
    EXPECT_EQ(requests[0].rate, 96000.0);

    // Cancelled: nothing asked.
    exporter.showExportDialog();
    exporter.getOptionsDialog()->getButton("CANCEL")->onClick();
    pumpMessages();
    EXPECT_EQ(requests.size(), 1u);

    // The chooser's file is written; a name the chooser never showed is not overwritten.
    const auto chosen = temp.folder.getChildFile("kick.wav");
    exporter.fileChosen(chosen, SampleFormat::Float32, 96000.0);
    EXPECT_TRUE(chosen.existsAsFile());
    EXPECT_EQ(answerMessageBox(), "The kick was exported to " + chosen.getFullPathName() + ".");
    const auto mine = temp.folder.getChildFile("mine.wav");
    ASSERT_TRUE(mine.replaceWithText("not a kick"));
    // The chooser returned "mine", so any overwrite question it asked was not about "mine.wav".
    // The extension is added afterwards, and the exporter itself has to refuse the existing file.
    exporter.fileChosen(temp.folder.getChildFile("mine"), SampleFormat::Int24, 48000.0);
    EXPECT_EQ(mine.loadFileAsString(), "not a kick");
    EXPECT_EQ(answerMessageBox(),
              "The kick could not be written to " + mine.getFullPathName() + ": a file of that name is there already.");
    exporter.fileChosen({}, SampleFormat::Int24, 48000.0); // cancelled: nothing happens
    // An empty answer means that no message box was open.
    EXPECT_EQ(answerMessageBox(), "");
    // Just kick.wav and mine.wav: neither the refused nor the cancelled export left a file.
    EXPECT_EQ(temp.folder.findChildFiles(juce::File::findFiles, false).size(), 2);
}

TEST_F(KickDragTest, TheChooserOpensInThePresetFolderThenInTheFolderLastUsed)
{
    auto& exporter = panel().getKickExporter();
    std::vector<juce::File> initial;
    exporter.chooserLauncher = [&](const juce::File& f, SampleFormat, double) { initial.push_back(f); };
    // The remembered folder is static, shared by preset browsers and the kick exporter and kept
    // between tests. It is cleared here and again at the end so that no test depends on another's.
    PresetBrowser::lastUsedFolder() = juce::File();

    // Enters after the options dialog, as if EXPORT had been pressed with these settings.
    exporter.optionsChosen(SampleFormat::Int24, 48000.0);
    ASSERT_EQ(initial.size(), 1u);
    EXPECT_EQ(initial[0], karun::presetFolder().getChildFile("WAREHOUSE HAMMER.wav"));

    // An export elsewhere moves the next chooser there, and so does a preset or bank chooser.
    const auto elsewhere = temp.folder.getChildFile("samples");
    ASSERT_TRUE(elsewhere.createDirectory());
    exporter.fileChosen(elsewhere.getChildFile("kick.wav"), SampleFormat::Int24, 48000.0);
    EXPECT_EQ(answerMessageBox(),
              "The kick was exported to " + elsewhere.getChildFile("kick.wav").getFullPathName() + ".");
    exporter.optionsChosen(SampleFormat::Int24, 48000.0);
    ASSERT_EQ(initial.size(), 2u);
    EXPECT_EQ(initial[1].getParentDirectory(), elsewhere);

    PresetBrowser browser(processor->presets, panel());
    browser.chooserLauncher = [](const FileChooserRequest&) {};
    // A separate browser instance is enough to move the exporter's next chooser, since the folder
    // is shared.
    browser.fileChosen(presetMenuIds::kExportPreset, temp.folder.getChildFile("kick.karunpreset"));
    exporter.optionsChosen(SampleFormat::Int24, 48000.0);
    ASSERT_EQ(initial.size(), 3u);
    EXPECT_EQ(initial[2].getParentDirectory(), temp.folder);

    // A folder that has gone since falls back to the preset folder.
    ASSERT_TRUE(temp.folder.getChildFile("gone").createDirectory());
    exporter.fileChosen(temp.folder.getChildFile("gone/kick.wav"), SampleFormat::Int24, 48000.0);
    // Closes the success message; its text is checked elsewhere.
    answerMessageBox();
    // Deleted after the export, so the remembered path is stale and its existence has to be tested
    // when the next chooser opens.
    ASSERT_TRUE(temp.folder.getChildFile("gone").deleteRecursively());
    exporter.optionsChosen(SampleFormat::Int24, 48000.0);
    ASSERT_EQ(initial.size(), 4u);
    EXPECT_EQ(initial[3].getParentDirectory(), karun::presetFolder());
    PresetBrowser::lastUsedFolder() = juce::File();
}
