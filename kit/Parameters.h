#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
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

/** Builds the layout in table order. */
juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout (std::initializer_list<ParameterSpec>);

/** The audio thread's view of a parameter: the raw value that the parameter
    tree keeps up to date, read without locking. */
class ParameterHandle
{
public:
    ParameterHandle (juce::AudioProcessorValueTreeState&, const char* id);

    float load() const noexcept { return value.load (std::memory_order_relaxed); }
    bool isOn() const noexcept { return load() >= 0.5f; }

private:
    std::atomic<float>& value;
};
} // namespace kellwyn
