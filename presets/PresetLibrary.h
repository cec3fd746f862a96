#pragma once

#include "model/Preset.h"
#include "model/Randomiser.h"
#include "presets/CaptionState.h"
#include "presets/UserSlots.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

namespace karun
{
class EditHistory;

// The per-user folder that holds the user bank; created on demand.
juce::File presetFolder();
// The user bank file that every instance shares, in the preset folder.
juce::File userBankFile();

// "p_" + id attributes, in map order.
void addValueAttributes(juce::XmlElement& element, const ParamValues& values);

// The reverse of addValueAttributes: known ids only, non-finite numbers ignored.
ParamValues parseValueAttributes(const juce::XmlElement& element);

// The most characters a preset name keeps.
constexpr int kMaxPresetNameLength = 24;

juce::String sanitizePresetName(const juce::String& name, int slot);

// A preset file's document: the name and every value, as the preset export writes it.
std::unique_ptr<juce::XmlElement> makePresetDocument(const juce::String& name, const ParamValues& values);

// 100 factory presets and 100 user slots in one index space of 200 programs.
class PresetLibrary
{
public:
    explicit PresetLibrary(juce::AudioProcessorValueTreeState& tree);
    ~PresetLibrary();

    const Preset& get(int index) const;
    juce::String displayName(int index) const;
    // Writes entry `index` into the tree; what a host's program change does. Not a step of the history.
    void apply(int index);
    void step(int delta);
    // The editor's ways of choosing a preset: as apply and step, each one step of the history.
    void load(int index);
    void loadStep(int delta);
    ParamValues captureValues() const;

    // A new kick drawn from the safe ranges, or the current one moved by `amount` (the user's
    // variation setting), leaving the locked sections alone; each one step of the history. The
    // caption then reads "RANDOM" or "VARIATION", edited, until the sound is saved or a preset chosen.
    void randomise(std::uint64_t seed);
    void vary(float amount, std::uint64_t seed);
    RandomLocks randomLocks() const { return RandomLocks { lockBits.load() }; }
    void setRandomLocks(RandomLocks locks) { lockBits = locks.bits; }

    // Every change to the slots writes the bank file and returns how that went, the reason as its
    // error message. A write that fails leaves the file as it was and keeps the change in memory, so
    // that the sound and the menus stay as the user left them; the slots changed here then still
    // differ from the file, and the next write that succeeds stores them too (unless another instance
    // has changed the same slot since).
    juce::Result storeToSlot(int slot, const juce::String& name);
    juce::Result clearSlot(int slot);

    std::unique_ptr<juce::XmlElement> makeUserBankXml() const;
    void readUserBank(const juce::XmlElement& root);
    void loadUserBank();
    // Merges with the file as other instances left it; slots edited here since the last read or
    // write win. Every save goes this way, and an unreadable file is copied aside before it is replaced;
    // when the copy fails, the file is left alone and the save fails.
    juce::Result saveUserBank();

    std::unique_ptr<juce::XmlElement> makePresetXml() const;
    // Whole files or none (writeWholeFile); the error message is the reason.
    juce::Result exportPresetFile(const juce::File& file) const;
    juce::Result exportBankFile(const juce::File& file) const;
    // Into `slot` when it is 0..99, else into the lowest empty slot (slot 99 when all are in use).
    // `bankWrite`, when given, receives how the bank file was written (untouched when the file is no preset).
    int importPresetFile(const juce::File& file, int slot = -1, juce::Result* bankWrite = nullptr);
    bool importBankFile(const juce::File& file, juce::Result* bankWrite = nullptr);
    // The occupied slots whose content a bank document would replace with something different.
    std::vector<int> slotsReplacedByBank(const juce::XmlElement& root) const;

    bool isSlotEmpty(int slot) const;

    // How often this process has parsed the user bank file; instances share what it parsed
    // until the file changes.
    static int userBankParses();

    // What the caption names is the preset last applied, saved or restored; these tell how the sound
    // stands to it. Edited: some parameter now differs from the value that preset gave it, whoever
    // moved it (editor, host automation); moving it back clears the mark.
    bool soundIsEdited() const;
    // The preset's name while it is no longer stored as it was applied (its slot deleted or replaced
    // by an import or another instance), so that the sound keeps its name; empty while it is stored.
    juce::String unstoredName() const;
    // A restored state: `index` becomes current without applying it, and the caption names it; or,
    // given the name of a sound that was no longer stored when the state was saved, names the restored
    // sound so again.
    void restoreCurrent(int index, const juce::String& unstoredSoundName = {});

    CaptionState captionState() const;
    // The caption restoreCurrent would give a sound with these normalised values (by table row), without
    // making it current: for a sound that waits beside the one that plays.
    CaptionState restoredCaption(int index, const juce::String& unstoredSoundName,
                                 const std::vector<float>& soundValues) const;
    // Back to a caption taken earlier. Where the slot it names no longer holds what it held then, the
    // caption keeps that preset's name as not stored, as after a deletion or a replacing import.
    void restoreCaption(const CaptionState& state);

    // Undo and redo of the editor's edits and preset loads; lives as long as the library.
    EditHistory& history() { return *editHistory; }

    juce::AudioProcessorValueTreeState& apvts;
    // The process's one factory bank, shared read-only by every library.
    const std::vector<Preset>& factory;
    UserSlots user;
    // Read and written by the host's program and state calls, which may come on different threads.
    std::atomic<int> current { 0 };

private:
    using SlotSet = std::bitset<kNumUserSlots>;

    enum class BankFileState
    {
        Missing,
        Unreadable,
        Readable
    };

    using Slots = std::shared_ptr<const std::vector<Preset>>;

    // The bank file's 100 slots (empty where the file holds nothing), parsed once per version of
    // the file and shared by the libraries of the process.
    static BankFileState readBankFile(Slots& slots);

    // Takes over every slot that the file now holds differently from what this instance last
    // read or wrote, except the slots in `keep`; returns what the file held.
    BankFileState mergeFromFile(const SlotSet& keep, Slots& onDisk);

    // Read-merge-write: the slots in `changed` are this instance's, the rest follow the file.
    juce::Result writeBank(const SlotSet& changed);

    // The bank file as this instance last read or wrote it, slot by slot.
    Slots synced;

    // The caption's preset: its values become the reference the sound is compared with.
    void nameEntry(int index);
    void nameLiveValues();
    // Keeps the name of entry `index` when a change to the slots took it away from what plays.
    void keepNameIfReplaced(int index, const Preset& before);

    // Per table row: the parameter (nullptr where the tree lacks it), and the raw value the named preset
    // gave it. Atomics: the host's program calls may write them on another thread while the editor compares.
    std::vector<juce::RangedAudioParameter*> tableParams;
    std::vector<std::atomic<float>> namedValues;
    std::atomic<bool> unstored { false };
    std::string unstoredPresetName; // message thread only, like every slot change
    std::atomic<bool> generated { false };
    // Kept with the instance's state, which a host may save on another thread.
    std::atomic<std::uint32_t> lockBits { 0 };

    ParamArray liveValues() const;
    void writeGenerated(const ParamArray& values, const char* caption);

    std::unique_ptr<EditHistory> editHistory;
};
} // namespace karun
