/*
 * Stores the user's settings as attributes of one XML element and parses the file anew at each
 * read, with nothing cached. Both writers go through writeSettings, which reads the document,
 * changes one attribute and writes the whole back, so the other entries survive. Readers answer
 * with nothing, a default or an empty map when there is no usable document.
 */
#include "presets/UserSettings.h"

#include "model/Randomiser.h"
#include "model/SafeXml.h"
#include "presets/PresetLibrary.h"

#include <cmath>

namespace karun
{
namespace
{
constexpr const char* kSettingsFileName = "user_settings.xml";
constexpr const char* kUnreadablePrefix = "user_settings.unreadable-";
constexpr const char* kSettingsTag = "KarunSettings";
constexpr const char* kEditorWidthAttribute = "editorWidth";
constexpr const char* kMidiMapAttribute = "midiMap";
constexpr const char* kVariationAttribute = "variation";

// Missing and Unreadable both come with a null root; they are told apart because only an
// unreadable file has content to copy aside before a write.
enum class FileState
{
    Missing,
    Unreadable,
    Readable
};

std::unique_ptr<juce::XmlElement> readSettings(FileState* state = nullptr)
{
    const auto file = userSettingsFile();
    auto result = FileState::Missing;
    std::unique_ptr<juce::XmlElement> root;
    if (file.existsAsFile())
    {
        root = parseXmlFileSafely(file);
        // Well-formed XML under another root tag counts as unreadable too, so a write copies it
        // aside first.
        if (root == nullptr || !root->getTagName().equalsIgnoreCase(kSettingsTag))
            root.reset();
        result = root != nullptr ? FileState::Readable : FileState::Unreadable;
    }
    if (state != nullptr)
        *state = result;
    return root;
}

// Keeps a file that could not be read next to it; never overwrites an earlier copy.
bool copyAside(const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    // The time goes down to the second; a second copy within the same second gets "-2" after it,
    // the next "-3".
    const auto stem = kUnreadablePrefix + juce::Time::getCurrentTime().formatted("%Y%m%d-%H%M%S");
    auto copy = folder.getChildFile(stem + ".xml");
    for (int suffix = 2; copy.exists(); ++suffix)
        copy = folder.getChildFile(stem + "-" + juce::String(suffix) + ".xml");
    return file.copyFileTo(copy);
}

template <typename Change>
bool writeSettings(Change&& change)
{
    auto state = FileState::Missing;
    auto root = readSettings(&state);
    // Must come before anything is written: once the file is replaced, the copy is all that is
    // left of its old content.
    if (state == FileState::Unreadable && !copyAside(userSettingsFile()))
        return false;
    // Reached for a missing file and for a damaged one already copied; the new document then holds
    // just the entry being changed.
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement>(kSettingsTag);
    change(*root);
    // writeTo replaces the file through a temporary one, so a failed write leaves the old file whole.
    return root->writeTo(userSettingsFile());
}
} // namespace

juce::File userSettingsFile()
{
    return presetFolder().getChildFile(kSettingsFileName);
}

std::optional<int> readEditorWidthSetting()
{
    const auto root = readSettings();
    if (root == nullptr || !root->hasAttribute(kEditorWidthAttribute))
        return std::nullopt;
    return readIntSafely(root->getStringAttribute(kEditorWidthAttribute));
}

bool writeEditorWidthSetting(int width)
{
    return writeSettings([width](juce::XmlElement& root) { root.setAttribute(kEditorWidthAttribute, width); });
}

float readVariationSetting()
{
    const auto root = readSettings();
    if (root == nullptr || !root->hasAttribute(kVariationAttribute))
        return kDefaultVariation;
    const auto text = root->getStringAttribute(kVariationAttribute).trim();
    // Digits and points only, so "0.1" passes, while "-0.2" and "1e-1" give the default instead of
    // being limited to the range.
    if (!text.containsOnly("0123456789.") || text.isEmpty())
        return kDefaultVariation;
    const double amount = text.getDoubleValue();
    // A number that is not finite gets the default; jlimit alone would turn infinity into the
    // upper limit.
    if (!std::isfinite(amount))
        return kDefaultVariation;
    return juce::jlimit(kMinVariation, kMaxVariation, static_cast<float>(amount));
}

ControllerMap readControllerMapSetting()
{
    const auto root = readSettings();
    if (root == nullptr)
        return emptyControllerMap();
    return parseControllerMapText(root->getStringAttribute(kMidiMapAttribute).toStdString());
}

bool writeControllerMapSetting(const ControllerMap& map)
{
    const auto text = juce::String(controllerMapText(map));
    return writeSettings(
        [&text](juce::XmlElement& root)
        {
            // An empty map removes the entry. readControllerMapSetting gets an empty text for an
            // absent attribute, so it reads the same as a stored empty one.
            if (text.isEmpty())
                root.removeAttribute(kMidiMapAttribute);
            else
                root.setAttribute(kMidiMapAttribute, text);
        });
}
} // namespace karun
