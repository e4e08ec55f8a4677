#pragma once

// Finding a built plug-in binary the way a host's scan finds it.

#include "HostedPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace kellwyn::hostcheck
{
/** What a host is pointed at: the VST3 bundle, the LV2 bundle folder or the
    VST2 binary. `format` is the framework's name: "VST3", "LV2" or "VST". */
inline juce::String pathOf (const HostedPlugin& plugin, const juce::String& format)
{
    if (format == "VST3") // <name>.vst3/Contents/<arch>/<name>.so
        return juce::File (plugin.vst3Binary).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
    return format == "LV2" ? plugin.lv2 : plugin.vst2;
}

/** The framework's hosting formats, and the one plug-in a format's scan
    finds for a built binary. */
class PluginScan
{
public:
    PluginScan() { formats.addDefaultFormats(); }

    testing::AssertionResult find (const HostedPlugin& plugin, const juce::String& formatName, juce::PluginDescription& result)
    {
        juce::AudioPluginFormat* format = nullptr;
        for (int i = 0; i < formats.getNumFormats(); ++i)
            if (formats.getFormat (i)->getName() == formatName)
                format = formats.getFormat (i);
        if (format == nullptr)
            return testing::AssertionFailure() << "no hosting for " << formatName;

        // LV2 plug-ins are known by URI once their folder has been scanned.
        const auto path = pathOf (plugin, formatName);
        auto identifier = path;
        if (formatName == "LV2")
        {
            format->searchPathsForPlugins (juce::FileSearchPath (juce::File (path).getParentDirectory().getFullPathName()), false);
            identifier = plugin.lv2Uri;
        }

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, identifier);
        if (found.size() != 1)
            return testing::AssertionFailure() << found.size() << " plug-ins found in " << path;
        result = *found[0];
        return testing::AssertionSuccess();
    }

    juce::AudioPluginFormatManager formats;
};
} // namespace kellwyn::hostcheck
