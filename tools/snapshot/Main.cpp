// karun-snapshot: renders the editor off screen, exactly as the panel draws it, into a PNG file.
#include "model/ParamTable.h"
#include "presets/Favourites.h"
#include "processor/PluginProcessor.h"
#include "tools/common/ToolArgs.h"
#include "ui/ArtworkTables.h"
#include "ui/AudioDeviceNotice.h"
#include "ui/EditorSize.h"
#include "ui/PluginEditor.h"
#include "ui/Widgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace juce::detail
{
// Declared by hand because it belongs to JUCE's internals; the signature has to match the
// library's or the program does not link. Passing true makes it return at once when no message is
// waiting.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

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
constexpr int kPanelWidth = static_cast<int>(karun::ui::kDesignWidth);
constexpr int kPanelHeight = static_cast<int>(karun::ui::kDesignHeight);

// Returns the exit code so that a caller can report and leave in one statement. The control
// lookups further down use it for the message alone and signal failure in their own way.
int badInput(const juce::String& message)
{
    std::cerr << "karun-snapshot: " << message << std::endl;
    return kExitBadInput;
}

void printUsage()
{
    std::cerr
        << "usage: karun-snapshot --out FILE.png [--width W] [--preset N] [--set ID=VALUE]... [--trigger]\n"
           "                      [--focus ID] [--hover ID] [--menu ID] [--entry ID [--type TEXT]] [--dialog NAME]\n"
           "                      [--caption not-stored] [--crop X,Y,W,H]\n"
           "  --focus ID   the control of parameter ID has the keyboard focus (\"main\": the main display)\n"
           "  --hover ID   the mouse rests on that control long enough for its hint\n"
           "  --menu ID    its right-click menu is open\n"
           "  --entry ID   the typed-entry field of parameter ID is open (a pitch time opens at its\n"
           "               pitch-envelope knob); --type TEXT types TEXT and presses Return\n"
           "  --dialog save|replace|delete|import-full|import-bank|import-error|no-audio|slot-list|export-kick|\n"
           "           browser: shows that dialog (browser: the preset browser, searching) over the editor, with\n"
           "               example user presets and favourites in a scratch preset folder\n"
           "  --caption not-stored  the sound of a user preset deleted since, as the display names it\n"
           "  --crop X,Y,W,H        only that region, in editor units (the 1344 x 714 panel), scaled with --width"
        << std::endl;
}

// What the command line asked for. An empty string means that the option was not given, and -1
// that no program was chosen.
struct Options
{
    juce::File out;
    int width = kDefaultWidth;
    int preset = -1;
    std::vector<tools::Setting> sets;
    bool trigger = false;
    juce::String dialog;
    juce::String focus;
    juce::String hover;
    juce::String menu;
    juce::String entry;
    juce::String typed;
    // Kept apart from the text because an empty text can be typed too: --type "" still presses
    // Return.
    bool haveTyped = false;
    bool notStored = false;
    juce::Rectangle<int> crop; // editor units; empty for the whole editor
};

// A name here needs its branch in openDialog as well as its place in the --dialog message. Without
// the branch it would pass the check, and the picture would show the editor with no dialog.
constexpr std::array<const char*, 10> kDialogs { "save",         "replace",  "delete",    "import-full", "import-bank",
                                                 "import-error", "no-audio", "slot-list", "export-kick", "browser" };

// "X,Y,W,H" inside the design panel.
std::optional<juce::Rectangle<int>> parseCrop(const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens(text, ",", "");
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> v {};
    for (size_t i = 0; i < v.size(); ++i)
    {
        // Trimmed, so "0, 0, 100, 50" given as one argument works too.
        const auto number = tools::parseInteger(parts[static_cast<int>(i)].trim());
        if (!number || *number < 0)
            return std::nullopt;
        v[i] = static_cast<int>(*number);
    }
    const juce::Rectangle<int> crop(v[0], v[1], v[2], v[3]);
    const juce::Rectangle<int> panel(0, 0, kPanelWidth, kPanelHeight);
    // A width or height of 0 is refused, and so is a region that crosses the panel's edge. On the
    // 1344 x 714 panel "1300,700,44,14" ends exactly at the corner and passes, while a width of 45
    // would end at 1345 and fails.
    if (crop.isEmpty() || !panel.contains(crop))
        return std::nullopt;
    return crop;
}

// Returns 0 when the arguments are usable, else the exit code after reporting the bad argument.
int parseArguments(const juce::StringArray& args, Options& options)
{
    bool haveOut = false;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // Every option that takes a value has to be in this list: the branches below read
        // args[++i] without a check of their own, and past the end that gives an empty string
        // instead of an error.
        if (arg == "--out" || arg == "--width" || arg == "--preset" || arg == "--set" || arg == "--dialog" ||
            arg == "--focus" || arg == "--hover" || arg == "--menu" || arg == "--entry" || arg == "--type" ||
            arg == "--caption" || arg == "--crop")
        {
            if (!hasValue)
                return badInput(arg + " needs a value");
        }
        if (arg == "--out")
        {
            const auto path = args[++i];
            if (path.isEmpty())
                return badInput("--out needs a file name");
            // A relative path is taken from the current directory; an absolute one stays as it is.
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
        else if (arg == "--dialog")
        {
            options.dialog = args[++i];
            if (std::none_of(kDialogs.begin(), kDialogs.end(), [&](const char* d) { return options.dialog == d; }))
                return badInput(
                    "--dialog " + options.dialog +
                    ": expected save, replace, delete, import-full, import-bank, import-error, no-audio, slot-list, "
                    "export-kick or browser");
        }
        else if (arg == "--caption")
        {
            const auto caption = args[++i];
            if (caption != "not-stored")
                return badInput("--caption " + caption + ": expected not-stored");
            options.notStored = true;
        }
        else if (arg == "--crop")
        {
            const auto text = args[++i];
            const auto crop = parseCrop(text);
            if (!crop)
                return badInput("--crop " + text + ": expected X,Y,W,H, a region of at least one unit inside 0,0," +
                                juce::String(kPanelWidth) + "," + juce::String(kPanelHeight));
            options.crop = *crop;
        }
        else if (arg == "--trigger")
        {
            options.trigger = true;
        }
        else if (arg == "--focus")
        {
            options.focus = args[++i];
        }
        else if (arg == "--hover")
        {
            options.hover = args[++i];
        }
        else if (arg == "--menu")
        {
            options.menu = args[++i];
        }
        else if (arg == "--entry")
        {
            options.entry = args[++i];
        }
        else if (arg == "--type")
        {
            options.typed = args[++i];
            options.haveTyped = true;
        }
        else if (arg == "--help" || arg == "-h")
        {
            // Asking for help also returns a non-zero code, since that is what makes snapshotMain
            // stop before it renders.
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
    // Checked after the loop, so --type may stand before --entry.
    if (options.haveTyped && options.entry.isEmpty())
        return badInput("--type needs --entry ID");
    return 0;
}

// Fires one kick as a click on the main display does and plays it, ticking the panel's timer at its
// own pace, so the picture shows the meters in the middle of the kick.
void playOneKick(KarunAudioProcessor& processor, KarunPanel& panel)
{
    // At this rate a tick is 3 blocks of 528 samples, 1584 in all or 33 ms, and the four ticks
    // cover 132 ms of the kick.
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
        // Lets as much real time pass as the blocks hold: 528 * 3 * 1000 / 48000 = 33 ms. The
        // multiplication comes first because this is integer arithmetic. The audio in the buffer
        // is not used; the run is for what the panel shows.
        juce::Thread::sleep(kBlock * kBlocksPerTick * 1000 / static_cast<int>(kRate));
        panel.timerCallback();
    }
}

// The save dialog is a window of its own. On an X server without a window manager (a bare Xvfb) the
// WM_* and _NET_WM_* atoms do not exist yet, and JUCE fails on its first top-level window; creating them
// first makes the server look like a desktop's. The connection stays open: the server forgets its atoms
// when its last client leaves.
void createWindowManagerAtoms()
{
#if JUCE_LINUX || JUCE_BSD
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    // Loaded at run time, so the tool does not have to be linked against the library. When the
    // library, a function or the server is absent, the method returns quietly and JUCE starts as
    // it would have without it.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    const auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    const auto internAtom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;
    // A null name selects the display that the DISPLAY variable names.
    void* display = openDisplay(nullptr);
    if (display == nullptr)
        return;
    // The last argument of XInternAtom is only_if_exists; 0 makes the server create a missing
    // atom. Each call waits for the server's answer, so the atoms exist once the loop is done.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom(display, name, 0);
#endif
}

// Delivers what is queued for the message thread (the modal results of dialogs), then returns.
void pumpMessages()
{
    // The cap ends the loop even when handling a message keeps posting another.
    constexpr int kMaxMessages = 1000;
    for (int i = 0; i < kMaxMessages && juce::detail::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// Lets a window appear in full (it fades in) before it is drawn.
void waitForFadeIn()
{
    // The fade runs on the message thread, so sleeping alone would leave the window half
    // transparent. The loop delivers messages about every 10 ms for 600 ms.
    const auto end = juce::Time::getMillisecondCounter() + 600;
    while (juce::Time::getMillisecondCounter() < end)
    {
        pumpMessages();
        juce::Thread::sleep(10);
    }
}

// The example the dialogs talk about: a few user presets (all 100 for a full bank) and the files
// to import, all in the scratch folder.
struct DialogScene
{
    // Stays an empty File unless a dialog or the caption needs example presets; run deletes the
    // folder only when one was set.
    juce::File scratch;
    // The scene lives in run because the picture is taken after openDialog has returned, and the
    // windows have to exist until then. The notice is created from this device manager and so
    // stands after it: members are destroyed in reverse order, the notice first.
    std::unique_ptr<juce::AudioDeviceManager> devices;
    std::unique_ptr<karun::ui::AudioDeviceNotice> notice;
    std::unique_ptr<juce::Component> alert;
};

// Opens the dialog `name` over the editor; returns the dialog window when it is one of its own.
juce::Component* openDialog(const juce::String& name, KarunAudioProcessor& processor, KarunAudioProcessorEditor& editor,
                            DialogScene& scene)
{
    auto& presets = processor.presets;
    auto& browser = editor.getPanel().getPresetBrowser();
    const char* names[] { "DEEP ROLLER", "WAREHOUSE 2", "MY KICK", "SUB PRESSURE", "TAPE PUNCH", "NIGHT DRIVE" };
    // Slots count from 0 here, so "DEEP ROLLER" is in slot 0 and "NIGHT DRIVE" in slot 5.
    for (int slot = 0; slot < 6; ++slot)
        presets.storeToSlot(slot, names[slot]);
    // Goes back to program 0, so the scenes start from the same program whatever --preset chose.
    presets.apply(0);

    if (name == "save" || name == "replace" || name == "slot-list")
    {
        browser.showSavePresetDialog();
        auto* dialog = browser.getSaveDialog();
        // With no dialog to show, the caller gets null and draws the editor alone.
        if (dialog == nullptr)
            return nullptr;
        waitForFadeIn();
        if (name == "save")
            return dialog;
        if (name == "slot-list")
        {
            // The list is opened on the dialog itself, and the dialog is returned so that render
            // draws it over the editor.
            dialog->getComboBoxComponent("slot")->showPopup();
            pumpMessages();
            return dialog;
        }
        // Fills in the form as a user would, takes the third entry of the slot list and runs the
        // button's handler directly. The result of the dialog arrives as a message, so the
        // question that follows appears only after the pump. This path ends at the null return
        // below: render adds no separate window.
        dialog->getTextEditor("name")->setText("HARD HAMMER");
        dialog->getComboBoxComponent("slot")->setSelectedItemIndex(2);
        dialog->getButton("SAVE")->onClick();
        pumpMessages();
    }
    else if (name == "delete")
    {
        presets.apply(102);
        editor.getPanel().renderPreview();
        // Enters where the choice of the menu item would arrive, without opening the menu.
        browser.handlePresetMenuResult(karun::ui::presetMenuIds::kDeleteUserPreset);
    }
    else if (name == "import-full")
    {
        // Fills the slots that the six examples left free, so that the import finds none. The
        // names count from 1: slot 6 becomes "KICK 7".
        for (int slot = 6; slot < kNumUserSlots; ++slot)
            presets.storeToSlot(slot, "KICK " + juce::String(slot + 1));
        presets.apply(0);
        const auto file = scene.scratch.getChildFile("Deep Kick.karunpreset");
        // The file to import is made from program 0, applied just above. Handing it to fileChosen
        // skips the file chooser.
        presets.exportPresetFile(file);
        browser.fileChosen(karun::ui::presetMenuIds::kImportPreset, file);
    }
    else if (name == "import-bank")
    {
        const auto file = scene.scratch.getChildFile("Friends.karunbank");
        file.replaceWithText("<KarunUserBank><Preset slot=\"1\" name=\"ROLLER\" p_l1_tune=\"50\"/>"
                             "<Preset slot=\"2\" name=\"PUNCHER\" p_l1_tune=\"52\"/>"
                             "<Preset slot=\"9\" name=\"BOOMER\" p_l1_tune=\"47\"/></KarunUserBank>");
        browser.fileChosen(karun::ui::presetMenuIds::kImportBank, file);
    }
    else if (name == "import-error")
    {
        // The message box as JUCE builds it for the panel: by the panel's look-and-feel, over the panel.
        juce::Component* shown = nullptr;
        // The box is caught here instead of being launched, so it can be drawn into the picture.
        // This relies on fileChosen calling the launcher before it returns; otherwise `shown`
        // stays null and no box is drawn.
        browser.messageBoxLauncher = [&shown](const juce::MessageBoxOptions& o)
        {
            auto* anchor = o.getAssociatedComponent();
            auto& lookAndFeel =
                anchor != nullptr ? anchor->getLookAndFeel() : juce::LookAndFeel::getDefaultLookAndFeel();
            auto* alert = lookAndFeel.createAlertWindow(o.getTitle(), o.getMessage(), o.getButtonText(0), {}, {},
                                                        o.getIconType(), o.getNumButtons(), anchor);
            alert->setVisible(true);
            shown = alert;
        };
        const auto file = scene.scratch.getChildFile("Broken Kick.karunpreset");
        file.replaceWithText("<KarunUserBank/>"); // a bank where a preset belongs
        browser.fileChosen(karun::ui::presetMenuIds::kImportPreset, file);
        // The launcher holds a reference to the local `shown`, so it must be gone before this
        // function returns.
        browser.messageBoxLauncher = nullptr;
        // createAlertWindow leaves the window to its caller to delete. The scene keeps it until
        // the picture has been taken.
        scene.alert.reset(shown);
        return shown;
    }
    else if (name == "export-kick")
    {
        auto& exporter = editor.getPanel().getKickExporter();
        exporter.showExportDialog();
        waitForFadeIn();
        return exporter.getOptionsDialog();
    }
    else if (name == "browser")
    {
        // A search in progress: two stars, and the second match auditioned with the arrow key.
        karun::Favourites favourites;
        favourites.toggle(1);
        favourites.toggle(103);
        auto& panel = editor.getPanel();
        panel.openBrowserPanel();
        if (auto* finder = panel.getBrowserPanel())
        {
            finder->getSearchField().setText("ha", true);
            pumpMessages(); // the field tells its listeners asynchronously
            // The keys have to come after the pump: pressed earlier, they would move through the
            // list before the search text had reached it.
            finder->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
            finder->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        }
        pumpMessages();
    }
    else if (name == "no-audio")
    {
        scene.devices = std::make_unique<juce::AudioDeviceManager>(); // never opened: no device
        // Nothing is returned for this one. Render finds the notice in the scene and gives it a
        // band above the editor instead of laying it over the middle.
        scene.notice = karun::ui::AudioDeviceNotice::createIfNoDevice(*scene.devices, {});
    }
    return nullptr;
}

// The editor's picture with a dialog window of its own drawn over its middle, as the screen shows it.
juce::Image withDialogOver(const juce::Image& editorImage, juce::Component& dialog, float scale)
{
    // A JUCE image shares its pixels when it is assigned, so drawing without this copy would also
    // darken the caller's picture.
    juce::Image composed = editorImage.createCopy();
    // The dialog is a window of its own and does not grow with the editor; the scale brings it to
    // the size of the editor's picture.
    const auto dialogImage = dialog.createComponentSnapshot(dialog.getLocalBounds(), true, scale);
    juce::Graphics g(composed);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillAll();
    // A dialog wider than the editor gets a negative x and loses the same amount on both sides:
    // 700 pixels over 672 start at -14.
    const int x = (composed.getWidth() - dialogImage.getWidth()) / 2;
    const int y = (composed.getHeight() - dialogImage.getHeight()) / 2;
    g.setOpacity(1.0f); // images are drawn with the opacity of the current colour
    g.drawImageAt(dialogImage, x, y);
    return composed;
}

int render(const Options& options, DialogScene& scene);

// The standalone window's content with the notice in its band above the editor.
juce::Image withNoticeAbove(const juce::Image& editorImage, juce::Component& notice)
{
    notice.setBounds(0, 0, editorImage.getWidth(), karun::ui::AudioDeviceNotice::kHeight);
    notice.setVisible(true);
    // Taller than the editor's picture by the band. The band is drawn at scale 1 for any --width,
    // so render moves a crop down by the plain kHeight.
    juce::Image composed(juce::Image::ARGB, editorImage.getWidth(), editorImage.getHeight() + notice.getHeight(), true);
    juce::Graphics g(composed);
    g.drawImageAt(notice.createComponentSnapshot(notice.getLocalBounds(), true, 1.0f), 0, 0);
    g.drawImageAt(editorImage, 0, notice.getHeight());
    return composed;
}

// Looks among the direct children of the panel and reports a miss itself, so callers just give up
// on null without a second message.
juce::Component* controlFor(KarunPanel& panel, const juce::String& id)
{
    auto* control = panel.findChildWithID(id);
    if (control == nullptr)
        badInput("no control for " + id);
    return control;
}

// Puts the panel into the state the options ask for: a focused control, a hint, an open menu or field.
bool showControlState(KarunAudioProcessorEditor& editor, const Options& options)
{
    auto& panel = editor.getPanel();
    // The four requests can be combined and are handled in this order. The first one that cannot
    // be met returns false with its message already printed, and render then stops before it
    // writes a file.
    if (options.focus.isNotEmpty())
    {
        auto* control = controlFor(panel, options.focus);
        if (control == nullptr)
            return false;
        // The editor has no window here to take the focus from; the control draws what Tab brings.
        control->focusGained(juce::Component::focusChangedByTabKey);
    }
    if (options.hover.isNotEmpty())
    {
        auto* control = controlFor(panel, options.hover);
        if (control == nullptr)
            return false;
        // The pointer comes from beside the control, as a user's does: a window opened under a resting
        // pointer shows no hint until it moves.
        const auto centre = control->getLocalBounds().toFloat().getCentre();
        // Builds the event in the control's own coordinates, with the control as its component,
        // and passes it to the panel's handlers, which are called by hand because no real pointer
        // moves here.
        const auto pointAt = [&](juce::Point<float> at, bool enter)
        {
            const auto now = juce::Time::getCurrentTime();
            const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                     0.0f, control, control, now, at, now, 0, false);
            if (enter)
                panel.mouseEnter(e);
            else
                panel.mouseMove(e);
        };
        // A HotSpot also gets the enter event itself, as it would from a real pointer; the call to
        // the panel does not reach it.
        if (auto* spot = dynamic_cast<karun::ui::HotSpot*>(control))
            spot->mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f,
                                              0.0f, 0.0f, 0.0f, spot, spot, juce::Time::getCurrentTime(), centre,
                                              juce::Time::getCurrentTime(), 0, false));
        // Enters one unit left of the centre and then moves onto it, so the second event is a real
        // change of position.
        pointAt(centre.translated(-1.0f, 0.0f), true);
        pointAt(centre, false);
        // Waits 20 ms longer than the hint delay, then ticks the timer by hand, so the tick finds
        // the delay already over.
        juce::Thread::sleep(static_cast<int>(KarunPanel::kHintDelayMs) + 20);
        panel.timerCallback();
    }
    if (options.menu.isNotEmpty())
    {
        auto* control = controlFor(panel, options.menu);
        if (control == nullptr)
            return false;
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            badInput("--menu needs a display to place the menu on (run it under xvfb-run)");
            return false;
        }
        panel.showControlMenu(*control, &panel); // scaled with the panel, as the window shows it
    }
    if (options.entry.isNotEmpty())
    {
        // Looked up without controlFor, because a miss is not yet an error here: a pitch time may
        // have no control of its own.
        auto* anchor = panel.findChildWithID(options.entry);
        if (anchor == nullptr && options.entry.endsWith("_ptime"))
            anchor = panel.findChildWithID(options.entry.dropLastCharacters(5) + "penv");
        // The second test refuses an ID that has a control but is no parameter, as there would be
        // no value to type.
        if (anchor == nullptr || findParamIndex(options.entry.toRawUTF8()) < 0)
        {
            badInput("no typed entry for " + options.entry);
            return false;
        }
        panel.openValueEntry(options.entry, *anchor);
        // The text is set without notifying listeners; the commit that follows gets the same text
        // and does what Return would do.
        if (options.haveTyped)
        {
            panel.getValueEntry().getField().setText(options.typed, false);
            panel.commitValueEntry(options.typed);
        }
    }
    return true;
}

// Owns the scene and the scratch folder around render. Processor and editor are local to render,
// so they are gone before the folder is deleted.
int run(const Options& options)
{
    DialogScene scene;
    if (options.dialog.isNotEmpty() || options.notStored)
    {
        // The example presets must never reach the user's own bank.
        scene.scratch = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("karun-snapshot", "", false);
        // getNonexistentChildFile only picks an unused name. This call creates the missing parent
        // as well, and with it the scratch folder itself.
        scene.scratch.getChildFile(".config").createDirectory();
        // Both variables have to change before render creates the processor, or paths read during
        // its construction would still point to the user's home. The final 1 replaces a value
        // already set.
        setenv("HOME", scene.scratch.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", scene.scratch.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    }
    const int status = render(options, scene);
    if (scene.scratch != juce::File())
        scene.scratch.deleteRecursively();
    return status;
}

// Sets up processor and editor, brings them into the requested state, takes the picture and writes
// it. Each step works on the panel as the one before left it: preset and settings, caption, kick,
// control state, dialog. Bad input ends it before the output file is touched.
int render(const Options& options, DialogScene& scene)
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
    // No message loop is running here, so the panel's timer is ticked by hand.
    for (int i = 0; i < kTimerTicks; ++i)
        panel.timerCallback();
    if (options.notStored)
    {
        // The order makes the case: the preset is stored in slot 2, applied as the program that
        // many places after the factory ones, and cleared while its sound is still loaded.
        processor.presets.storeToSlot(2, "MY KICK");
        processor.presets.apply(kNumFactoryPresets + 2);
        processor.presets.clearSlot(2);
        panel.renderPreview();
    }
    if (options.trigger)
        playOneKick(processor, panel);

    if (!showControlState(*editor, options))
        return kExitBadInput;

    juce::Component* dialogWindow = nullptr;
    if (options.dialog.isNotEmpty())
        dialogWindow = openDialog(options.dialog, processor, *editor, scene);

    // Menus are dismissed only after this picture, or --menu would have nothing to show.
    auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    juce::PopupMenu::dismissAllActiveMenus();
    if (dialogWindow != nullptr)
        image = withDialogOver(image, *dialogWindow, static_cast<float>(options.width) / karun::ui::kDesignWidth);
    int editorTop = 0;
    if (scene.notice != nullptr)
    {
        image = withNoticeAbove(image, *scene.notice);
        // A crop is given in editor units, so it has to skip the band; without a notice the offset
        // stays 0.
        editorTop = karun::ui::AudioDeviceNotice::kHeight;
    }
    if (!options.crop.isEmpty())
    {
        const auto scale = static_cast<float>(options.width) / karun::ui::kDesignWidth;
        // Rounded outwards, so a pixel that is partly covered is kept. At half the design width
        // "100,50,201,101" scales to 50, 25, 100.5, 50.5 and becomes 50, 25, 101, 51.
        const auto region = (options.crop.toFloat() * scale).getSmallestIntegerContainer().translated(0, editorTop);
        // The intersection holds the rounded region inside the picture. A clipped image still
        // refers to the whole one, and the copy has just the region's pixels.
        image = image.getClippedImage(region.getIntersection(image.getBounds())).createCopy();
    }

    // Written next to its target under a hidden name, "shot.png" as ".shot.png.part", and moved
    // when complete. A failed encoding thus leaves an earlier picture as it was.
    const auto temp = options.out.getSiblingFile("." + options.out.getFileName() + ".part");
    bool written = false;
    {
        juce::FileOutputStream stream(temp);
        if (stream.openedOk())
        {
            // FileOutputStream starts at the end of an existing file, so a leftover part file is
            // emptied first.
            stream.setPosition(0);
            stream.truncate();
            juce::PNGImageFormat png;
            written = png.writeImageToStream(image, stream);
            stream.flush();
            // The status is read after the flush because buffered bytes can fail as late as that.
            // The stream closes at the end of this block, before the file is moved.
            written = written && !stream.getStatus().failed();
        }
    }
    // The move is tried only after a complete write; when either fails, the part file is removed.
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
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    Options options;
    // Arguments are checked before JUCE starts, so a mistake in them is reported even where there
    // is no display.
    if (const int status = parseArguments(args, options); status != 0)
        return status;

    if (options.dialog.isNotEmpty())
        createWindowManagerAtoms(); // before JUCE looks the atoms up
    // Has to outlive run, which creates and destroys its components while JUCE is up.
    juce::ScopedJuceInitialiser_GUI gui;
    return run(options);
}
} // namespace karun

int main(int argc, char* argv[])
{
    return karun::snapshotMain(argc, argv);
}
