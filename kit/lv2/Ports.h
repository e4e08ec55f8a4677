#pragma once

#include "kit/ProcessorBase.h"
#include "kit/ValueText.h"

#include <cstdint>
#include <vector>

namespace kellwyn::lv2
{
/** An input control port: a parameter in the numbers its editor shows, or
    one of the host's switches. */
struct InputPort
{
    enum class Role
    {
        parameter,
        /** The host's bypass (lv2:enabled), 1 while the plug-in processes: the
            plug-in's own "bypass" parameter, inverted, where it has one. */
        enabledSwitch,
        /** The host rendering faster than real time (lv2:freeWheeling). */
        freeWheeling
    };

    juce::String symbol, name;
    /** nullptr for a switch of the host's alone. */
    juce::RangedAudioParameter* parameter;
    ValueUnit unit;
    Role role;
    float minimum, maximum, defaultValue;

    /** Where a port value puts the parameter (normalised): the editor's
        conversion (plainFromShown), put on the parameter's grid. */
    float normalisedFrom (float portValue) const noexcept;
    /** The port value of the parameter's value in force. */
    float value() const noexcept;
    /** The parameter's value in force, normalised. */
    float normalised() const noexcept { return parameter->getValue(); }
};

/** An output control port: something the plug-in writes, which hosts show
    as a meter. */
struct OutputPort
{
    juce::String symbol, name;
    /** A read-only meter parameter ("hostmeter"), carried as its normalised
        value, as VST hosts read it; nullptr for the broadband gain in dB. */
    const juce::RangedAudioParameter* meter;
    float minimum, maximum;
};

/** The ports of a plug-in of the suite, in index order: the audio inputs and
    outputs of its default layout (the symbols and order of earlier builds),
    then an input control port for every automatable parameter in table
    order, then the host's switches: "enabled" (a plug-in's own "bypass") and
    "freeWheeling", then the output control ports. The switches keep the
    symbols of earlier builds, by which Ardour finds their saved values. The
    wrapper and the bundle's Turtle files are both made from this one list. */
class Ports
{
public:
    explicit Ports (ProcessorBase&);

    int numAudioInputs() const noexcept { return audioInputs; }
    int numAudioOutputs() const noexcept { return audioOutputs; }
    uint32_t firstInputControl() const noexcept { return static_cast<uint32_t> (audioInputs + audioOutputs); }
    uint32_t firstOutputControl() const noexcept { return firstInputControl() + static_cast<uint32_t> (inputs.size()); }
    uint32_t size() const noexcept { return firstOutputControl() + static_cast<uint32_t> (outputs.size()); }

    /** The input port of the parameter with this index in the processor, -1 when none. */
    int inputOfParameter (int parameterIndex) const noexcept;

    static juce::String audioInputSymbol (int channel) { return "audio_in_" + juce::String (channel + 1); }
    static juce::String audioOutputSymbol (int channel) { return "audio_out_" + juce::String (channel + 1); }

    std::vector<InputPort> inputs;
    std::vector<OutputPort> outputs;

private:
    int audioInputs, audioOutputs;
};
} // namespace kellwyn::lv2
