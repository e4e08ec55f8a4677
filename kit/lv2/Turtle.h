#pragma once

#include "kit/ProcessorBase.h"

#include <vector>

namespace kellwyn::lv2
{
/** A factory preset as the bundle lists it: its values on the input control
    ports (for hosts that apply presets through the ports) and the state
    block the plug-in saves with those values (for hosts that restore it). */
struct BundlePreset
{
    juce::String name, description;
    std::vector<float> portValues; // one per input control port, in port order
    juce::MemoryBlock state;
};

/** The Turtle files of a plug-in's LV2 bundle. */
struct BundleFiles
{
    juce::String manifest, plugin, editor, presets;
};

/** Describes the plug-in (a freshly made processor: its defaults are the
    ports' defaults), its editor and its presets, as the wrapper presents
    them (Ports). `binary` is the file name of the bundle's binary. */
BundleFiles describeBundle (ProcessorBase&, const juce::String& binary, const std::vector<BundlePreset>&);

/** A preset's URI: the plug-in's, then "/presets/" and the preset's name in
    lower case with hyphens between words ("Rumble cut": .../presets/rumble-cut). */
juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName);
} // namespace kellwyn::lv2
