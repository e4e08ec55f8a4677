#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>

namespace kellwyn
{
/** One row of a plug-in's parameter table. Values are plain values in the
    parameter's own range (gains as linear factors, frequencies in kHz). */
struct ParameterSpec
{
    const char* id;
    const char* name;
    const char* label;
    float start, end, interval, skew;
    float defaultValue;
    bool automatable = true;
    juce::AudioProcessorParameter::Category category = juce::AudioProcessorParameter::genericParameter;

    /** The range hosts and editors step through. Legal values lie on a grid of
        `interval` anchored at zero, not at the range start, so round values
        (unity gain, 2.0, 20 kHz) are reachable; the default is always legal, so
        a parameter at its default holds exactly the default. A value that is
        not a number, plain or normalised, stands for the default. */
    juce::NormalisableRange<float> range() const;
};

/** The suite's parameter. Its value in force is its own atomic plain value,
    which setValue() sets and nothing else. (The framework's tree parameter
    would also update the tree's copy and call the tree's listeners there,
    under a lock, which a host's audio thread must not take: LV2 hosts set
    values on it.) The tree, the editors and the host learn of a value when
    the parameter's listeners are told (sendValueChangedMessageToListeners):
    setValueNotifyingHost() does so, the VST3 and VST2 wrappers do so for
    every value the host sets, and ProcessorBase::publishParameterValues()
    does so for values set without it. */
class Parameter final : public juce::AudioParameterFloat
{
public:
    using juce::AudioParameterFloat::AudioParameterFloat;

    /** One step per interval of the range, as hosts have always been told
        (the framework's tree parameter counted them so; AudioParameterFloat
        reports its default count, which is skipped on purpose). */
    int getNumSteps() const override { return RangedAudioParameter::getNumSteps(); } // NOLINT(bugprone-parent-virtual-call)
};

/** Builds the layout in table order. */
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout (std::initializer_list<ParameterSpec>);

/** The audio thread's view of a parameter: its value in force, read without
    locking. */
class ParameterHandle
{
public:
    ParameterHandle (juce::AudioProcessorValueTreeState&, juce::StringRef id);

    float load() const noexcept { return parameter.get(); }
    bool isOn() const noexcept { return load() >= 0.5f; }

private:
    const juce::AudioParameterFloat& parameter;
};
} // namespace kellwyn
