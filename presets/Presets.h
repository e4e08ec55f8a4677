#pragma once

#include "kit/ProcessorBase.h"

#include <vector>

namespace kellwyn
{
/** One parameter of a factory preset: a plain value in the parameter's own
    range (gains as linear factors, frequencies in kHz), as `--set` takes it. */
struct PresetValue
{
    const char* id;
    float value;
};

/** A starting point for a named job. Parameters it does not list take their
    defaults, so loading a preset sets every parameter; a host stores it as
    the state it would save for the plug-in with those values. */
struct FactoryPreset
{
    const char* name;        // what hosts list: "Rumble cut"
    const char* description; // one line: the job, and what the setting does for it
    std::vector<PresetValue> values;
};

/** The factory presets of the plug-in with this name (PluginIdentity::name),
    in the order hosts list them; empty for a plug-in that has none. */
const std::vector<FactoryPreset>& factoryPresets (const juce::String& pluginName);

/** The preset whose name matches, ignoring case, spaces, hyphens and
    underscores ("rumble-cut" finds "Rumble cut"); nullptr when none does. */
const FactoryPreset* findFactoryPreset (const juce::String& pluginName, const juce::String& presetName);

/** Sets every automatable parameter: the preset's value where it lists one,
    the default otherwise. Read-only meters are left alone. */
void applyPreset (juce::AudioProcessor&, const FactoryPreset&);

/** The state block of a freshly created processor with the preset applied:
    what a host saves for it, and what every format's preset file carries. */
juce::MemoryBlock presetState (juce::AudioProcessor& freshProcessor, const FactoryPreset&);
} // namespace kellwyn
