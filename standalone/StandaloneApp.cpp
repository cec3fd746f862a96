// The standalone app. It is JUCE's own standalone shell, kept as it is (window, audio settings,
// options menu, the "KARUN.settings" file and what goes into it), with a band above the editor that
// says when no audio device could be opened, and two additions so that the last edits survive the end
// of a session: SIGTERM and SIGINT quit the way a system quit request
// does (state and settings written), and the plug-in state is written a few seconds after it
// changes, so that a crash or SIGKILL loses no more than that. On Linux it also plays through JACK,
// with the notes of a JACK MIDI port timed to the frame.
#include "standalone/QuitSignals.h"
#include "standalone/WindowHints.h"
#include "ui/AudioDeviceNotice.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#if KARUN_WITH_JACK
#include "processor/PluginProcessor.h"
#include "standalone/CycleMidi.h"
#include "standalone/JackAudioDevice.h"
#endif

#include <array>
#include <memory>

namespace karun
{
namespace
{
// How often a changed state is written at most, and so how much a crash can lose.
constexpr int kAutosaveIntervalMs = 2000;

// JUCE's window, with its size limits kept where the window manager looks for them. JUCE writes
// them into WM_NORMAL_HINTS and then replaces that property with one that holds only the position and
// size: in every move or resize, and once more on its own when the window is first painted, so the
// window manager let the frame shrink below the editor's minimum and crop the panel. They are written
// again after each of JUCE's writes; a size that gets below them anyway (a window manager that ignores
// the hints) is put back within them, in JUCE's bounds and in the native window's.
class KarunStandaloneWindow final : public karun::ui::WindowWithNoticeBand<juce::StandaloneFilterWindow>,
                                    private juce::AsyncUpdater
{
public:
    using WindowWithNoticeBand::WindowWithNoticeBand;

    ~KarunStandaloneWindow() override { cancelPendingUpdate(); }

    // The editor's limits plus the window's own chrome; the notice band, while it shows, comes on top.
    void limitTo(int minWidth, int minHeight, int maxWidth, int maxHeight)
    {
        base = { minWidth, minHeight, maxWidth, maxHeight };
        applyLimits();
    }

    void resized() override
    {
        applyLimits();
        // Judged before the content is laid out, which may grow the window again; while JUCE handles
        // the window system's own resize such a size stays in its bounds and never reaches the window.
        auto* limits = getConstrainer();
        const bool belowLimits = limits != nullptr && limits->getMinimumWidth() > 0 &&
                                 (getWidth() < limits->getMinimumWidth() || getHeight() < limits->getMinimumHeight());
        WindowWithNoticeBand::resized();
        applyLimits();
        writeSizeHints();
        if (belowLimits)
            triggerAsyncUpdate();
    }

    void moved() override
    {
        WindowWithNoticeBand::moved();
        writeSizeHints();
    }

    // Showing the window writes the hints again without a move or resize.
    void visibilityChanged() override
    {
        WindowWithNoticeBand::visibilityChanged();
        triggerAsyncUpdate();
    }

    // So does the first paint, before it draws.
    void paint(juce::Graphics& g) override
    {
        WindowWithNoticeBand::paint(g);
        if (!painted)
        {
            painted = true;
            triggerAsyncUpdate();
        }
    }

    void writeSizeHints() { writeWindowSizeHints(getPeer(), getConstrainer()); }

private:
    void handleAsyncUpdate() override
    {
        if (auto* limits = getConstrainer(); limits != nullptr && limits->getMinimumWidth() > 0)
        {
            setBoundsConstrained(getBounds().withSize(juce::jmax(getWidth(), limits->getMinimumWidth()),
                                                      juce::jmax(getHeight(), limits->getMinimumHeight())));
            restoreNativeMinimumSize(getPeer(), limits);
        }
        writeSizeHints();
    }

    void applyLimits()
    {
        auto* limits = getConstrainer();
        if (limits == nullptr || base[0] <= 0)
            return;
        const auto* shown = getNotice();
        const int band = shown != nullptr && shown->isVisible() ? karun::ui::AudioDeviceNotice::kHeight : 0;
        limits->setSizeLimits(base[0], base[1] + band, base[2], base[3] + band);
    }

    std::array<int, 4> base {};
    bool painted = false;
};

// JUCE's holder, with the JACK device type added and the processor fed its MIDI.
class KarunPluginHolder final : public juce::StandalonePluginHolder
{
public:
    KarunPluginHolder(juce::PropertySet* settingsToUse, const juce::Array<PluginInOuts>& channels,
                      bool openMidiDevicesOnTheirOwn)
        : juce::StandalonePluginHolder(settingsToUse, false, juce::String {}, nullptr, channels,
                                       openMidiDevicesOnTheirOwn)
    {
#if KARUN_WITH_JACK
        // The base class scanned and opened its devices before this type existed: it scans here,
        // and a setup saved on JACK is taken up now.
        auto jack = createJackDeviceType();
        jack->scanForDevices();
        deviceManager.addAudioDeviceType(std::move(jack));
        if (savedDeviceType() == "JACK")
            reloadAudioDeviceState(false, juce::String {}, nullptr);
        feedJackMidi();
#endif
    }

    // The options menu's reset makes a new processor.
    void createPlugin() override
    {
        juce::StandalonePluginHolder::createPlugin();
#if KARUN_WITH_JACK
        feedJackMidi();
#endif
    }

private:
#if KARUN_WITH_JACK
    juce::String savedDeviceType() const
    {
        if (settings == nullptr)
            return {};
        const auto setup = settings->getXmlValue("audioSetup");
        return setup != nullptr ? setup->getStringAttribute("deviceType") : juce::String {};
    }

    void feedJackMidi()
    {
        if (auto* karun = dynamic_cast<KarunAudioProcessor*>(processor.get()))
            karun->extraMidi.store(&jackCycleMidi().events());
    }
#endif
};

class KarunStandaloneApp final : public juce::JUCEApplication, private juce::Timer
{
public:
    KarunStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = juce::CharPointer_UTF8(JucePlugin_Name);
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#else
        options.folderName = "";
#endif
        appProperties.setStorageParameters(options);
    }

    const juce::String getApplicationName() override
    {
        return juce::CharPointer_UTF8(JucePlugin_Name);
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted(const juce::String&) override
    {
    }

    void initialise(const juce::String&) override
    {
        mainWindow = createWindow();
        if (mainWindow != nullptr)
        {
#if JUCE_STANDALONE_FILTER_WINDOW_USE_KIOSK_MODE
            juce::Desktop::getInstance().setKioskModeComponent(mainWindow.get(), false);
#endif
            limitWindowToEditor();
            mainWindow->setVisible(true);
            showAudioDeviceNotice();
        }
        else
        {
            pluginHolder = createPluginHolder();
        }

        quitSignals = std::make_unique<QuitSignalWatcher>([this] { systemRequestedQuit(); });
        takeState(lastWrittenState);
        startTimer(kAutosaveIntervalMs);
    }

    void shutdown() override
    {
        stopTimer();
        pluginHolder = nullptr;
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
        quitSignals = nullptr;
    }

    void systemRequestedQuit() override
    {
        if (auto* holder = activeHolder())
            holder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<KarunStandaloneWindow> createWindow()
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            return nullptr;

        return std::make_unique<KarunStandaloneWindow>(
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            createPluginHolder());
    }

    std::unique_ptr<juce::StandalonePluginHolder> createPluginHolder()
    {
#ifdef JucePlugin_PreferredChannelConfigurations
        constexpr juce::StandalonePluginHolder::PluginInOuts channels[] { JucePlugin_PreferredChannelConfigurations };
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfig(channels,
                                                                                    juce::numElementsInArray(channels));
#else
        const juce::Array<juce::StandalonePluginHolder::PluginInOuts> channelConfig;
#endif
#if (JUCE_ANDROID || JUCE_IOS) && !JUCE_DONT_AUTO_OPEN_MIDI_DEVICES_ON_MOBILE
        constexpr bool autoOpenMidiDevices = true;
#else
        constexpr bool autoOpenMidiDevices = false;
#endif
        return std::make_unique<KarunPluginHolder>(appProperties.getUserSettings(), channelConfig, autoOpenMidiDevices);
    }

    // JUCE's window constrainer sizes the editor within its limits but has none of its own, and it
    // is its own limits that the window manager is given: the frame could be dragged smaller than
    // the editor's minimum and crop the panel. They become the editor's plus the window's chrome.
    void limitWindowToEditor()
    {
        auto* processor = mainWindow->getAudioProcessor();
        auto* editor = processor != nullptr ? processor->getActiveEditor() : nullptr;
        auto* editorLimits = editor != nullptr ? editor->getConstrainer() : nullptr;
        auto* windowLimits = mainWindow->getConstrainer();
        if (editorLimits == nullptr || windowLimits == nullptr)
            return;
        const auto editorArea = mainWindow->getLocalArea(editor, editor->getLocalBounds());
        const auto* notice = mainWindow->getNotice();
        const int band = notice != nullptr && notice->isVisible() ? karun::ui::AudioDeviceNotice::kHeight : 0;
        const int chromeWidth = mainWindow->getWidth() - editorArea.getWidth();
        const int chromeHeight = mainWindow->getHeight() - editorArea.getHeight() - band;
        mainWindow->limitTo(
            editorLimits->getMinimumWidth() + chromeWidth, editorLimits->getMinimumHeight() + chromeHeight,
            editorLimits->getMaximumWidth() + chromeWidth, editorLimits->getMaximumHeight() + chromeHeight);
        mainWindow->writeSizeHints();
    }

    // Without a device the app is silent; it says so once, in a band above the editor.
    void showAudioDeviceNotice()
    {
        auto* holder = mainWindow->getPluginHolder();
        if (holder == nullptr)
            return;
        mainWindow->showNotice(karun::ui::AudioDeviceNotice::createIfNoDevice(holder->deviceManager,
                                                                              [this]
                                                                              {
                                                                                  if (auto* h = activeHolder())
                                                                                      h->showAudioSettingsDialog();
                                                                              }));
    }

    juce::StandalonePluginHolder* activeHolder() const
    {
        return mainWindow != nullptr ? mainWindow->getPluginHolder() : pluginHolder.get();
    }

    // The options menu's reset replaces the processor, so it is looked up afresh each time.
    void takeState(juce::MemoryBlock& state) const
    {
        state.reset();
        if (auto* holder = activeHolder(); holder != nullptr && holder->processor != nullptr)
            holder->processor->getStateInformation(state);
    }

    // Comparing the whole state catches every change, the current program included, for about
    // 0.1 ms of message-thread time per check (bench: state_unchanged_check); an unchanged state
    // touches no file.
    void timerCallback() override
    {
        juce::MemoryBlock state;
        takeState(state);
        auto* holder = activeHolder();
        if (holder == nullptr || state == lastWrittenState)
            return;
        holder->savePluginState();
        appProperties.saveIfNeeded();
        lastWrittenState = std::move(state);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<KarunStandaloneWindow> mainWindow;
    std::unique_ptr<juce::StandalonePluginHolder> pluginHolder;
    std::unique_ptr<QuitSignalWatcher> quitSignals;
    juce::MemoryBlock lastWrittenState;
};
} // namespace
} // namespace karun

JUCE_CREATE_APPLICATION_DEFINE(karun::KarunStandaloneApp)
