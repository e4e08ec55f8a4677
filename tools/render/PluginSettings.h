#pragma once

#include "kit/Registry.h"

#include <vector>

namespace kellwyn::render
{
/** One "--set id=value", checked against the plug-in's parameter. */
struct ParameterValue
{
    juce::String id;
    float requested;                         // the plain value asked for
    float normalised;                        // what the parameter is handed, as a host hands it
    float applied;                           // the plain value the parameter takes: on its step grid
    juce::String requestedText, appliedText; // both in the unit it was typed in
};

/** What every rendered file's processor starts from: a saved state block,
    then the values set on the command line on top of it. */
class PluginSettings
{
public:
    /** Checks each "id=value" against the plug-in's parameters (a value in
        the unit its editor shows, or a bare plain value, in the parameter's
        range) and reads the state file if one is given. On failure the
        message names what is wrong and lists the parameters. */
    static juce::Result create (const RegisteredPlugin&, const juce::StringArray& assignments,
                                const juce::File& stateFile, PluginSettings& result);

    /** Starts from this state block instead (a factory preset's). */
    void startFrom (juce::MemoryBlock stateBlock) { state = std::move (stateBlock); }

    /** Restores the state, then sets the values: call before prepareToPlay,
        as a host restores a session before it starts playing. */
    void applyTo (ProcessorBase&) const;

    const std::vector<ParameterValue>& getValues() const noexcept { return values; }

private:
    juce::MemoryBlock state;
    std::vector<ParameterValue> values;
};

/** The plug-in's parameters as a table: id, name, range and default, in the
    units the command line takes. */
juce::String describeParameters (ProcessorBase&);

/** Every setting parameter of the processor (not the meters it writes):
    id, plain value and the value in its editor's unit. */
struct UsedValue
{
    juce::String id;
    float value;
    juce::String text;
};
std::vector<UsedValue> valuesOf (ProcessorBase&);

/** The plug-in's factory presets, each with its description; empty when it has none. */
juce::String describePresets (const RegisteredPlugin&);

/** Reads a state block saved by the plug-in (the bytes a host stores in its
    session). Refuses a file that is not a state of this plug-in. */
juce::Result readStateFile (const RegisteredPlugin&, const juce::File&, juce::MemoryBlock& result);

/** Writes the processor's state block, through a temporary file. */
juce::Result writeStateFile (ProcessorBase&, const juce::File&);
} // namespace kellwyn::render
