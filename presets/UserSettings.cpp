#include "presets/UserSettings.h"

#include "model/SafeXml.h"
#include "presets/PresetLibrary.h"

namespace karun
{
namespace
{
constexpr const char* kSettingsFileName = "user_settings.xml";
constexpr const char* kSettingsTag = "KarunSettings";
constexpr const char* kEditorWidthAttribute = "editorWidth";

std::unique_ptr<juce::XmlElement> readSettings()
{
    const auto file = userSettingsFile();
    if (!file.existsAsFile())
        return {};
    auto root = parseXmlFileSafely(file);
    if (root == nullptr || !root->getTagName().equalsIgnoreCase(kSettingsTag))
        return {};
    return root;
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

void writeEditorWidthSetting(int width)
{
    auto root = readSettings();
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement>(kSettingsTag);
    root->setAttribute(kEditorWidthAttribute, width);
    // writeTo replaces the file through a temporary one, so a failed write leaves the old file whole.
    root->writeTo(userSettingsFile());
}
} // namespace karun
