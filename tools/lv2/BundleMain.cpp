// kellwyn_lv2_bundle: writes the Turtle files of one plug-in's LV2 bundle
// from what the suite's LV2 wrapper presents (kit/lv2): manifest.ttl,
// dsp.ttl (the plug-in and its ports), ui.ttl (its editor) and presets.ttl
// (its factory presets, with their port values and state). The build runs it
// beside each LV2 binary (cmake/KellwynPlugin.cmake).
//
//   kellwyn_lv2_bundle PLUGIN BUNDLE_FOLDER BINARY_FILE_NAME
#include "kit/Registry.h"
#include "kit/lv2/Ports.h"
#include "kit/lv2/Turtle.h"
#include "presets/Presets.h"
#include "tools/WriteIfChanged.h"

#include <cstdio>

namespace
{
std::vector<kellwyn::lv2::BundlePreset> bundlePresets (const kellwyn::RegisteredPlugin& plugin)
{
    std::vector<kellwyn::lv2::BundlePreset> presets;
    for (const auto& preset : kellwyn::factoryPresets (plugin.identity.name))
    {
        const auto processor = plugin.create();
        kellwyn::applyPreset (*processor, preset);
        const kellwyn::lv2::Ports ports (*processor);
        std::vector<float> values;
        for (const auto& input : ports.inputs)
            values.push_back (input.parameter != nullptr ? input.value() : input.defaultValue);
        presets.push_back ({ preset.name, preset.description, values, kellwyn::presetState (*plugin.create(), preset) });
    }
    return presets;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: %s PLUGIN BUNDLE_FOLDER BINARY_FILE_NAME\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto* plugin = kellwyn::findPlugin (argv[1]);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "%s: no plug-in named %s in this build\n", argv[0], argv[1]);
        return 2;
    }

    const auto processor = plugin->create();
    const auto files = kellwyn::lv2::describeBundle (*processor, juce::CharPointer_UTF8 (argv[3]), bundlePresets (*plugin));
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    const bool written = kellwyn::writeIfChanged (bundle.getChildFile ("manifest.ttl"), files.manifest)
                         && kellwyn::writeIfChanged (bundle.getChildFile ("dsp.ttl"), files.plugin)
                         && kellwyn::writeIfChanged (bundle.getChildFile ("ui.ttl"), files.editor)
                         && kellwyn::writeIfChanged (bundle.getChildFile ("presets.ttl"), files.presets);
    if (! written)
    {
        std::fprintf (stderr, "%s: cannot write the bundle files of %s into %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    return 0;
}
