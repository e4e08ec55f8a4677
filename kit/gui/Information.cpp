#include "kit/gui/Information.h"

#include <unistd.h>

#include <utility>

namespace kellwyn
{
juce::String formatName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST: return "VST";
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AAX: return "AAX";
        case juce::AudioProcessor::wrapperType_LV2: return "LV2";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
        case juce::AudioProcessor::wrapperType_Standalone:
        case juce::AudioProcessor::wrapperType_Unity:
            break;
    }

    return "???";
}

juce::String displayedHostName (const char* hostName)
{
    juce::String name;

    for (auto* byte = hostName; *byte != 0; ++byte)
        name += static_cast<juce::juce_wchar> (static_cast<unsigned char> (*byte));

    const auto localSuffix = name.toLowerCase().lastIndexOf (".local");
    return localSuffix >= 0 ? name.substring (0, localSuffix) : name;
}

juce::String computerName()
{
    // One byte fewer than the buffer, so the name always ends in a zero.
    char buffer[256] = {};
    if (gethostname (buffer, sizeof (buffer) - 1) != 0)
        return {};

    return displayedHostName (buffer);
}

juce::String informationText (const ProcessorBase& processor, const juce::String& computer)
{
    const auto& identity = processor.getIdentity();
    const auto doublePrecision = processor.getProcessingPrecision() == juce::AudioProcessor::doublePrecision;

    juce::StringArray lines;
    lines.add (formatName (processor.wrapperType) + " V" + identity.version);
    lines.add ("Computer Name: " + computer);
    lines.add ("Sample Rate: " + juce::String (processor.getPreparedSampleRate()));
    lines.add (juce::String ("Double Precision: ") + (doublePrecision ? "Yes" : "No"));
    lines.add (juce::String::repeatedString ("-", 31));
    lines.add (juce::String (identity.maker).toUpperCase());
    lines.add (identity.website);
    lines.add (juce::String ("Contact: ") + identity.contactEmail);
    return lines.joinIntoString ("\r\n");
}

juce::URL helpPage (const PluginIdentity& identity)
{
    if (juce::String (identity.helpPath).isEmpty())
        return {};

    return juce::URL (juce::String (identity.website) + identity.helpPath);
}

static ScopedPageLauncher::Launcher& currentLauncher()
{
    static ScopedPageLauncher::Launcher launcher = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };
    return launcher;
}

void openPage (const juce::URL& page)
{
    JUCE_ASSERT_MESSAGE_THREAD
    currentLauncher() (page);
}

ScopedPageLauncher::ScopedPageLauncher (Launcher launcher)
    : previous (std::exchange (currentLauncher(), std::move (launcher)))
{
}

ScopedPageLauncher::~ScopedPageLauncher()
{
    currentLauncher() = std::move (previous);
}
} // namespace kellwyn
