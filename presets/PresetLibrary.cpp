#include "PresetLibrary.h"

#include "presets/EditHistory.h"
#include "presets/WholeFile.h"

#include "model/FactoryBank.h"
#include "model/ParamTable.h"
#include "model/SafeXml.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#if JUCE_LINUX || JUCE_BSD
#include <sys/stat.h>
#endif

namespace karun
{
namespace
{
constexpr const char* kBankTag = "KarunUserBank";
constexpr const char* kBankChildTag = "Preset";
constexpr const char* kPresetTag = "KarunPreset";
constexpr const char* kSlotAttribute = "slot";
constexpr const char* kNameAttribute = "name";
constexpr const char* kValuePrefix = "p_";
constexpr int kValuePrefixLength = 2;
constexpr const char* kUserCategory = "USER";
constexpr const char* kBankFileName = "user_presets.xml";
constexpr const char* kUnreadablePrefix = "user_presets.unreadable-";
constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.#+";
constexpr int kSlotDigits = 3;
constexpr int kFirstUserIndex = kNumFactoryPresets;
// How far a parameter may sit from the named preset's value, of its range, and still count as that value:
// the float rounding of a value's way through the normalised range, far below any audible step.
constexpr float kEditTolerance = 1e-5f;

using SlotSet = std::bitset<kNumUserSlots>;

std::vector<Preset> emptySlots()
{
    std::vector<Preset> slots;
    slots.reserve(kNumUserSlots);
    for (int slot = 0; slot < kNumUserSlots; ++slot)
        slots.push_back(makeEmptySlot(slot));
    return slots;
}

// The 100 empty slots, once per process: what a library without a bank file shares.
const std::shared_ptr<const std::vector<Preset>>& emptyBank()
{
    static const auto bank = std::make_shared<const std::vector<Preset>>(emptySlots());
    return bank;
}

bool isTag(const juce::XmlElement& element, const char* tag)
{
    // XmlElement::hasTagName would assert on a case mismatch, which these files may carry.
    return element.getTagName().equalsIgnoreCase(tag);
}

std::unique_ptr<juce::XmlElement> parseXmlFile(const juce::File& file)
{
    return parseXmlFileSafely(file); // guarded: files may come from anywhere
}

// The slot number the way atoi reads it; anything beyond two digits saturates out of range.
int parseSlotNumber(const juce::String& text)
{
    const std::string s = text.toStdString();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        value = std::min(value * 10 + (s[i] - '0'), kNumUserSlots);
    return negative ? -value : value;
}

void readBankInto(const juce::XmlElement& root, std::vector<Preset>& slots, SlotSet* touched)
{
    for (const auto* child : root.getChildIterator())
    {
        if (!child->hasAttribute(kSlotAttribute))
            continue;
        const int slot = parseSlotNumber(child->getStringAttribute(kSlotAttribute));
        if (slot < 0 || slot >= kNumUserSlots)
            continue;
        auto& target = slots[static_cast<std::size_t>(slot)];
        target.category = kUserCategory;
        target.name = sanitizePresetName(child->getStringAttribute(kNameAttribute), slot).toStdString();
        target.values = parseValueAttributes(*child);
        if (touched != nullptr)
            touched->set(static_cast<std::size_t>(slot));
    }
}

// Empty slots are alike whatever their name: none of them reaches the file.
bool sameSlot(const Preset& a, const Preset& b)
{
    if (a.values.empty() || b.values.empty())
        return a.values.empty() && b.values.empty();
    return a.name == b.name && a.values == b.values;
}

// One version of the bank file. A save renames a new file over the old one, so on Linux the
// file's identity changes with every write, besides its time (to the nanosecond) and size;
// elsewhere JUCE's time (to the millisecond) and the size tell versions apart.
struct FileStamp
{
    bool exists = false;
    int64_t identity = 0;
    int64_t time = 0;
    int64_t size = 0;

    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && identity == o.identity && time == o.time && size == o.size;
    }
};

FileStamp stampOf(const juce::File& file)
{
    FileStamp stamp;
#if JUCE_LINUX || JUCE_BSD
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.identity = static_cast<int64_t>(info.st_ino) ^ (static_cast<int64_t>(info.st_dev) << 40);
    stamp.time = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + static_cast<int64_t>(info.st_mtim.tv_nsec);
    stamp.size = static_cast<int64_t>(info.st_size);
#else
    if (!file.existsAsFile())
        return stamp;
    stamp.exists = true;
    stamp.time = file.getLastModificationTime().toMilliseconds();
    stamp.size = file.getSize();
#endif
    return stamp;
}

// What the bank file held when it was last parsed. Instances may be constructed on different
// host threads; the lock is never taken on the audio thread.
struct ParsedBankCache
{
    std::mutex lock;
    juce::String path;
    FileStamp stamp;
    std::shared_ptr<const std::vector<Preset>> slots; // null: the file could not be read
    bool valid = false;
    std::atomic<int> parses { 0 };
};

ParsedBankCache& parsedBankCache()
{
    static ParsedBankCache cache;
    return cache;
}

// Keeps a bank file that could not be read next to it before it is replaced; never overwrites
// an earlier copy, and a copy that fails part way leaves nothing behind.
juce::Result copyAside(const juce::File& file)
{
    juce::MemoryBlock content;
    if (!file.loadFileAsData(content))
        return juce::Result::fail("it could not be read to keep a copy");
    const auto folder = file.getParentDirectory();
    const auto stem = kUnreadablePrefix + juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    auto copy = folder.getChildFile(stem + ".xml");
    for (int suffix = 2; copy.exists(); ++suffix)
        copy = folder.getChildFile(stem + "-" + juce::String(suffix) + ".xml");
    const auto copied = writeWholeFile(copy, content.getData(), content.getSize());
    if (copied.failed())
        return juce::Result::fail("its unreadable content could not be kept aside (" + copied.getErrorMessage() + ")");
    return copied;
}

// The file name without folder and extension; either slash separates folders.
juce::String nameFromPath(const juce::String& path)
{
    const int lastSeparator = std::max(path.lastIndexOfChar('\\'), path.lastIndexOfChar('/'));
    const int lastDot = path.lastIndexOfChar('.');
    if (lastSeparator + 1 < lastDot)
        return path.substring(lastSeparator + 1, lastDot);
    return path.substring(lastSeparator + 1);
}
} // namespace

juce::File presetFolder()
{
    const auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                            .getChildFile("DrevikAudio")
                            .getChildFile("KARUN");
    folder.createDirectory();
    return folder;
}

juce::File userBankFile()
{
    return presetFolder().getChildFile(kBankFileName);
}

void addValueAttributes(juce::XmlElement& element, const ParamValues& values)
{
    for (const auto& [id, value] : values)
        element.setAttribute(juce::Identifier(kValuePrefix + id), static_cast<double>(value));
}

namespace
{
// Reads one "p_" + id attribute into `values`.
void readValueAttribute(const juce::String& attributeName, const juce::String& text, ParamValues& values)
{
    if (!attributeName.startsWith(kValuePrefix))
        return;
    const int index = findParamIndex(attributeName.toRawUTF8() + kValuePrefixLength);
    if (index < 0)
        return;
    // "nan" and "inf" parse as numbers; a value that is no finite float names nothing.
    const double value = readDoubleSafely(text);
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(std::numeric_limits<float>::max()))
        return;
    // Files list the ids in ascending order, so the end is nearly always the right place.
    values.insert_or_assign(values.end(), paramSpecs()[static_cast<size_t>(index)].id, static_cast<float>(value));
}
} // namespace

ParamValues parseValueAttributes(const juce::XmlElement& element)
{
    // JUCE finds attribute i by walking its list from the front; documents come from
    // parseXmlSafely, which caps the attributes of an element, so that stays cheap.
    ParamValues values;
    for (int i = 0, count = element.getNumAttributes(); i < count; ++i)
        readValueAttribute(element.getAttributeName(i), element.getAttributeValue(i), values);
    return values;
}

juce::String sanitizePresetName(const juce::String& name, int slot)
{
    auto result = name.trim().toUpperCase().retainCharacters(kNameCharacters);
    if (result.isEmpty())
        result = "MY KICK " + juce::String(slot + 1).paddedLeft('0', kSlotDigits);
    return result.substring(0, kMaxPresetNameLength);
}

PresetLibrary::PresetLibrary(juce::AudioProcessorValueTreeState& tree)
    : apvts(tree), factory(factoryBank()), user(emptyBank()), synced(emptyBank()), namedValues(paramSpecs().size())
{
    for (const auto& paramRow : paramSpecs())
        tableParams.push_back(tree.getParameter(paramRow.id));
    editHistory = std::make_unique<EditHistory>(*this, tree);
    loadUserBank();
    nameEntry(current);
}

PresetLibrary::~PresetLibrary() = default;

const Preset& PresetLibrary::get(int index) const
{
    if (index < 0)
        return factory[0];
    index = std::min(index, kNumPrograms - 1);
    if (index >= kFirstUserIndex)
        return user[static_cast<std::size_t>(index - kFirstUserIndex)];
    return factory[static_cast<std::size_t>(index)];
}

juce::String PresetLibrary::displayName(int index) const
{
    const Preset& preset = get(index);
    const auto name = juce::String::fromUTF8(preset.name.c_str());
    if (preset.category.empty())
        return name;
    return juce::String::fromUTF8(preset.category.c_str()) + " / " + name;
}

void PresetLibrary::apply(int index)
{
    if (index < 0)
    {
        index = 0;
    }
    else
    {
        index = std::min(index, kNumPrograms - 1);
        if (index >= kFirstUserIndex && isSlotEmpty(index - kFirstUserIndex))
            return;
    }
    current = index;
    const Preset& entry = get(index);

    // The gestures below are the preset's, not edits of the user's.
    const EditHistory::Ignore ignore(*editHistory);
    // Every parameter is written, so a preset defines the whole sound.
    for (const auto& paramRow : paramSpecs())
    {
        auto* param = apvts.getParameter(paramRow.id);
        if (param == nullptr)
            continue;
        const auto found = entry.values.find(paramRow.id);
        const float target = found != entry.values.end() ? found->second : paramRow.def;
        const auto& range = param->getNormalisableRange();
        const float normalised = range.convertTo0to1(range.snapToLegalValue(target));
        param->beginChangeGesture();
        param->setValueNotifyingHost(normalised);
        param->endChangeGesture();
    }
    nameLiveValues();
}

void PresetLibrary::step(int delta)
{
    int index = current;
    for (int tries = 0; tries < kNumPrograms; ++tries)
    {
        index = (index + delta + kNumPrograms) % kNumPrograms;
        if (index < kFirstUserIndex || !isSlotEmpty(index - kFirstUserIndex))
        {
            apply(index);
            return;
        }
    }
}

void PresetLibrary::load(int index)
{
    editHistory->recordLoad([this, index] { apply(index); });
}

void PresetLibrary::loadStep(int delta)
{
    editHistory->recordLoad([this, delta] { step(delta); });
}

ParamArray PresetLibrary::liveValues() const
{
    ParamArray values {};
    for (std::size_t row = 0; row < values.size(); ++row)
    {
        const auto* param = tableParams[row];
        values[row] = param != nullptr ? param->convertFrom0to1(param->getValue()) : paramSpecs()[row].def;
    }
    return values;
}

void PresetLibrary::writeGenerated(const ParamArray& values, const char* caption)
{
    for (std::size_t row = 0; row < values.size(); ++row)
    {
        auto* param = tableParams[row];
        if (param == nullptr)
            continue;
        // Locked and kept rows come back as they were read: leave them untouched, not rounded.
        if (juce::exactlyEqual(values[row], param->convertFrom0to1(param->getValue())))
            continue;
        param->beginChangeGesture();
        param->setValueNotifyingHost(param->convertTo0to1(values[row]));
        param->endChangeGesture();
    }
    // The sound is no preset's: no number, and the edited mark lit until it is saved.
    nameLiveValues();
    unstoredPresetName = caption;
    unstored = true;
    generated = true;
}

void PresetLibrary::randomise(std::uint64_t seed)
{
    editHistory->recordLoad([this, seed] { writeGenerated(randomKick(liveValues(), randomLocks(), seed), "RANDOM"); });
}

void PresetLibrary::vary(float amount, std::uint64_t seed)
{
    editHistory->recordLoad([this, amount, seed]
                            { writeGenerated(varyKick(liveValues(), randomLocks(), amount, seed), "VARIATION"); });
}

ParamValues PresetLibrary::captureValues() const
{
    ParamValues values;
    for (const auto& paramRow : paramSpecs())
    {
        const auto* param = apvts.getParameter(paramRow.id);
        if (param == nullptr)
            continue;
        const auto& range = param->getNormalisableRange();
        values[paramRow.id] =
            range.snapToLegalValue(range.convertFrom0to1(juce::jlimit(0.0f, 1.0f, param->getValue())));
    }
    return values;
}

juce::Result PresetLibrary::storeToSlot(int slot, const juce::String& name)
{
    slot = juce::jlimit(0, kNumUserSlots - 1, slot);
    auto& target = user[static_cast<std::size_t>(slot)];
    target.category = kUserCategory;
    target.name = sanitizePresetName(name, slot).toStdString();
    target.values = captureValues();
    current = kFirstUserIndex + slot;
    nameLiveValues();
    SlotSet changed;
    changed.set(static_cast<std::size_t>(slot));
    return writeBank(changed);
}

juce::Result PresetLibrary::clearSlot(int slot)
{
    slot = juce::jlimit(0, kNumUserSlots - 1, slot);
    const int named = current;
    const Preset before = get(named);
    user[static_cast<std::size_t>(slot)] = makeEmptySlot(slot);
    if (current == kFirstUserIndex + slot)
        current = 0;
    SlotSet changed;
    changed.set(static_cast<std::size_t>(slot));
    const auto written = writeBank(changed);
    keepNameIfReplaced(named, before);
    return written;
}

bool PresetLibrary::isSlotEmpty(int slot) const
{
    if (slot < 0 || slot >= kNumUserSlots)
        return true;
    return user[static_cast<std::size_t>(slot)].values.empty();
}

bool PresetLibrary::soundIsEdited() const
{
    if (generated)
        return true;
    const auto& table = paramSpecs();
    for (std::size_t row = 0; row < table.size(); ++row)
    {
        const auto* param = tableParams[row];
        if (param == nullptr)
            continue;
        const float live = param->convertFrom0to1(param->getValue());
        if (std::abs(live - namedValues[row].load()) > kEditTolerance * (table[row].max - table[row].min))
            return true;
    }
    return false;
}

juce::String PresetLibrary::unstoredName() const
{
    return unstored ? juce::String::fromUTF8(unstoredPresetName.c_str()) : juce::String();
}

void PresetLibrary::restoreCurrent(int index, const juce::String& unstoredSoundName)
{
    current = juce::jlimit(0, kNumPrograms - 1, index);
    nameEntry(current);
    const auto name =
        unstoredSoundName.toUpperCase().retainCharacters(kNameCharacters).trim().substring(0, kMaxPresetNameLength);
    if (name.isEmpty())
        return;
    // The state keeps the name but not the values it was compared with: the restored sound is the reference.
    nameLiveValues();
    unstoredPresetName = name.toStdString();
    unstored = true;
}

CaptionState PresetLibrary::restoredCaption(int index, const juce::String& unstoredSoundName,
                                            const std::vector<float>& soundValues) const
{
    CaptionState state;
    state.current = juce::jlimit(0, kNumPrograms - 1, index);
    const auto name =
        unstoredSoundName.toUpperCase().retainCharacters(kNameCharacters).trim().substring(0, kMaxPresetNameLength);
    state.unstored = name.isNotEmpty();
    state.unstoredName = name.toStdString();
    if (state.current >= kFirstUserIndex && !state.unstored)
        state.entry = get(state.current);
    // As nameEntry and nameLiveValues take them.
    const Preset& entry = get(state.current);
    const auto& table = paramSpecs();
    for (std::size_t row = 0; row < table.size(); ++row)
    {
        const auto* param = tableParams[row];
        float value = 0.0f;
        if (param != nullptr && state.unstored && row < soundValues.size())
        {
            value = param->convertFrom0to1(soundValues[row]);
        }
        else if (param != nullptr)
        {
            const auto found = entry.values.find(table[row].id);
            const float target = found != entry.values.end() ? found->second : table[row].def;
            value = param->convertFrom0to1(param->convertTo0to1(target));
        }
        state.namedValues.push_back(value);
    }
    return state;
}

CaptionState PresetLibrary::captionState() const
{
    CaptionState state;
    state.current = current;
    // Only a stored user slot can change under the caption (factory entries never do).
    if (state.current >= kFirstUserIndex && !unstored)
        state.entry = get(state.current);
    for (const auto& value : namedValues)
        state.namedValues.push_back(value.load());
    state.unstored = unstored;
    state.unstoredName = unstoredPresetName;
    state.generated = generated;
    return state;
}

void PresetLibrary::restoreCaption(const CaptionState& state)
{
    current = juce::jlimit(0, kNumPrograms - 1, state.current);
    for (std::size_t row = 0; row < namedValues.size() && row < state.namedValues.size(); ++row)
        namedValues[row] = state.namedValues[row];
    unstoredPresetName = state.unstoredName;
    unstored = state.unstored;
    generated = state.generated;
    // A deleted slot is not current, as after clearSlot.
    if (current >= kFirstUserIndex && isSlotEmpty(current - kFirstUserIndex))
        current = 0;
    keepNameIfReplaced(state.current, state.entry);
}

void PresetLibrary::nameEntry(int index)
{
    // The raw values apply would leave: the target snapped, through the normalised range and back.
    const Preset& entry = get(index);
    const auto& table = paramSpecs();
    for (std::size_t row = 0; row < table.size(); ++row)
    {
        const auto* param = tableParams[row];
        if (param == nullptr)
            continue;
        const auto found = entry.values.find(table[row].id);
        const float target = found != entry.values.end() ? found->second : table[row].def;
        namedValues[row] = param->convertFrom0to1(param->convertTo0to1(target));
    }
    unstored = false;
    generated = false;
}

void PresetLibrary::nameLiveValues()
{
    for (std::size_t row = 0; row < tableParams.size(); ++row)
        if (const auto* param = tableParams[row])
            namedValues[row] = param->convertFrom0to1(param->getValue());
    unstored = false;
    generated = false;
}

void PresetLibrary::keepNameIfReplaced(int index, const Preset& before)
{
    // Factory entries never change, an empty slot names no sound, and a name already kept belongs to
    // the sound that still plays.
    if (index < kFirstUserIndex || before.values.empty() || unstored)
        return;
    // Renamed but the same values: the slot still holds what plays, and the caption follows its name.
    if (current == index && get(index).values == before.values)
        return;
    unstoredPresetName = before.name;
    unstored = true;
}

std::unique_ptr<juce::XmlElement> PresetLibrary::makeUserBankXml() const
{
    auto root = std::make_unique<juce::XmlElement>(kBankTag);
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        const Preset& preset = user[static_cast<std::size_t>(slot)];
        if (preset.values.empty())
            continue;
        auto* child = root->createNewChildElement(kBankChildTag);
        child->setAttribute(kSlotAttribute, slot);
        child->setAttribute(kNameAttribute, juce::String::fromUTF8(preset.name.c_str()));
        addValueAttributes(*child, preset.values);
    }
    return root;
}

void PresetLibrary::readUserBank(const juce::XmlElement& root)
{
    readBankInto(root, user.edit(), nullptr);
}

void PresetLibrary::loadUserBank()
{
    Slots onDisk;
    if (readBankFile(onDisk) != BankFileState::Readable)
        return;
    if (user.shared() && &user.slots() == emptyBank().get())
        user.share(onDisk); // as a new library: what the file holds, shared with the others
    else
    {
        // The slots the file names replace this library's; one it does not name reads as the
        // empty slot, which leaves this library's as it is.
        for (int slot = 0; slot < kNumUserSlots; ++slot)
        {
            const auto s = static_cast<std::size_t>(slot);
            const Preset& disk = (*onDisk)[s];
            if (!disk.values.empty() || disk.name != makeEmptySlot(slot).name)
                user[s] = disk;
        }
    }
    synced = std::move(onDisk);
}

int PresetLibrary::userBankParses()
{
    return parsedBankCache().parses.load();
}

juce::Result PresetLibrary::saveUserBank()
{
    const int named = current;
    const Preset before = get(named);
    // The slots edited here since the last read or write are this instance's own.
    SlotSet changed;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        const auto s = static_cast<std::size_t>(slot);
        changed.set(s, !sameSlot(std::as_const(user)[s], (*synced)[s]));
    }
    const auto written = writeBank(changed);
    keepNameIfReplaced(named, before);
    return written;
}

PresetLibrary::BankFileState PresetLibrary::readBankFile(Slots& slots)
{
    const auto file = userBankFile();
    auto& cache = parsedBankCache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    const FileStamp before = stampOf(file);
    if (!before.exists)
        return BankFileState::Missing;
    if (!(cache.valid && cache.stamp == before && cache.path == file.getFullPathName()))
    {
        cache.parses.fetch_add(1);
        std::shared_ptr<const std::vector<Preset>> parsed;
        const auto root = parseXmlFile(file);
        if (root != nullptr && isTag(*root, kBankTag))
        {
            auto read = std::make_shared<std::vector<Preset>>(emptySlots());
            readBankInto(*root, *read, nullptr);
            parsed = std::move(read);
        }
        // A file that changed while it was read is read again next time.
        cache.valid = stampOf(file) == before;
        cache.path = file.getFullPathName();
        cache.stamp = before;
        cache.slots = parsed;
        if (parsed == nullptr)
            return BankFileState::Unreadable;
        slots = std::move(parsed);
        return BankFileState::Readable;
    }
    if (cache.slots == nullptr)
        return BankFileState::Unreadable;
    slots = cache.slots;
    return BankFileState::Readable;
}

PresetLibrary::BankFileState PresetLibrary::mergeFromFile(const SlotSet& keep, Slots& onDisk)
{
    onDisk = nullptr;
    const auto state = readBankFile(onDisk);
    // A missing or unreadable file tells nothing about other instances' slots.
    if (state != BankFileState::Readable)
        return state;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        const auto s = static_cast<std::size_t>(slot);
        const Preset& disk = (*onDisk)[s];
        if (keep[s] || sameSlot(disk, (*synced)[s]))
            continue;
        const Preset taken = disk.values.empty() ? makeEmptySlot(slot) : disk;
        const Preset& mine = std::as_const(user)[s];
        // Already so here (a shared slot of the same version): nothing to copy.
        if (taken.name != mine.name || taken.category != mine.category || taken.values != mine.values)
            user[s] = taken;
    }
    return state;
}

juce::Result PresetLibrary::writeBank(const SlotSet& changed)
{
    Slots onDisk;
    const auto state = mergeFromFile(changed, onDisk);
    const auto file = userBankFile();
    if (state == BankFileState::Unreadable)
        if (const auto kept = copyAside(file); kept.failed())
            return kept; // never replace a file that could not be kept

    // A failed write leaves the previous file whole; `synced` then says what it holds, so the slots
    // changed here stay this instance's own until a write succeeds.
    const auto xml = makeUserBankXml();
    const auto written = writeWholeXmlFile(file, *xml);
    if (written.wasOk())
    {
        auto stored = std::make_shared<std::vector<Preset>>(emptySlots());
        readBankInto(*xml, *stored, nullptr);
        synced = std::move(stored);
    }
    else if (state == BankFileState::Readable)
    {
        synced = std::move(onDisk);
    }
    return written;
}

std::unique_ptr<juce::XmlElement> makePresetDocument(const juce::String& name, const ParamValues& values)
{
    auto root = std::make_unique<juce::XmlElement>(kPresetTag);
    root->setAttribute(kNameAttribute, name);
    addValueAttributes(*root, values);
    return root;
}

std::unique_ptr<juce::XmlElement> PresetLibrary::makePresetXml() const
{
    return makePresetDocument(displayName(current), captureValues());
}

juce::Result PresetLibrary::exportPresetFile(const juce::File& file) const
{
    return writeWholeXmlFile(file, *makePresetXml());
}

juce::Result PresetLibrary::exportBankFile(const juce::File& file) const
{
    return writeWholeXmlFile(file, *makeUserBankXml());
}

int PresetLibrary::importPresetFile(const juce::File& file, int slot, juce::Result* bankWrite)
{
    const auto root = parseXmlFile(file);
    if (root == nullptr || !isTag(*root, kPresetTag))
        return -1;

    const int named = current;
    const Preset before = get(named);
    // Take over what other instances stored since, so that the free slot chosen is free on disk too.
    Slots onDisk;
    mergeFromFile({}, onDisk);

    if (slot < 0 || slot >= kNumUserSlots)
    {
        slot = kNumUserSlots - 1; // all in use: the last slot is overwritten
        for (int s = 0; s < kNumUserSlots; ++s)
            if (isSlotEmpty(s))
            {
                slot = s;
                break;
            }
    }

    auto name = root->hasAttribute(kNameAttribute) ? root->getStringAttribute(kNameAttribute)
                                                   : nameFromPath(file.getFullPathName());
    if (name.contains(" / "))
        name = name.fromFirstOccurrenceOf(" / ", false, false); // export writes "CATEGORY / NAME"

    auto& target = user[static_cast<std::size_t>(slot)];
    target.category = kUserCategory;
    target.name = sanitizePresetName(name, slot).toStdString();
    target.values = parseValueAttributes(*root);

    SlotSet changed;
    changed.set(static_cast<std::size_t>(slot));
    const auto written = writeBank(changed);
    if (bankWrite != nullptr)
        *bankWrite = written;
    keepNameIfReplaced(named, before); // an import without values is not applied
    load(kFirstUserIndex + slot);
    return slot;
}

bool PresetLibrary::importBankFile(const juce::File& file, juce::Result* bankWrite)
{
    const auto root = parseXmlFile(file);
    if (root == nullptr || !isTag(*root, kBankTag))
        return false;
    const int named = current;
    const Preset before = get(named);
    SlotSet imported;
    readBankInto(*root, user.edit(), &imported);
    const auto written = writeBank(imported);
    if (bankWrite != nullptr)
        *bankWrite = written;
    keepNameIfReplaced(named, before);
    return true;
}

std::vector<int> PresetLibrary::slotsReplacedByBank(const juce::XmlElement& root) const
{
    auto merged = user.slots();
    SlotSet touched;
    readBankInto(root, merged, &touched);
    std::vector<int> replaced;
    for (int slot = 0; slot < kNumUserSlots; ++slot)
    {
        const auto s = static_cast<std::size_t>(slot);
        if (touched[s] && !isSlotEmpty(slot) && !sameSlot(user[s], merged[s]))
            replaced.push_back(slot);
    }
    return replaced;
}
} // namespace karun
