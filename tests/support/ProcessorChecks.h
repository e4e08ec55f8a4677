#pragma once

// What the suite-wide checks and the fuzz targets ask of any processor:
// its parameters, whether their values are sound, whether its output is.
// Free of the test framework, so the fuzz targets can use it too.
#include "kit/ProcessorBase.h"

#include <cmath>
#include <string>
#include <vector>

namespace kellwyn::test
{
/** Every parameter of a processor with its identifier and range. */
inline std::vector<juce::RangedAudioParameter*> rangedParameters (juce::AudioProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> result;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            result.push_back (ranged);

    return result;
}

/** Empty when every parameter holds a finite value in its range, as the audio
    code reads it and as the host reads it; otherwise what is wrong. */
inline std::string parameterFaults (ProcessorBase& processor)
{
    std::string faults;

    for (auto* parameter : rangedParameters (processor))
    {
        const auto range = parameter->getNormalisableRange();
        const auto plain = ParameterHandle (processor.parameters, parameter->paramID).load();
        const auto normalised = parameter->getValue();

        if (! std::isfinite (plain) || plain < range.start || plain > range.end
            || ! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            faults += parameter->paramID.toStdString() + " = " + std::to_string (plain)
                      + " (normalised " + std::to_string (normalised) + "); ";
    }

    return faults;
}

/** A read-only meter parameter, which the processor writes itself (the
    framework's meter categories share their upper half). */
inline bool isMeter (const juce::AudioProcessorParameter& parameter)
{
    return (static_cast<int> (parameter.getCategory()) >> 16) == 2;
}

/** The index of the first sample that is not a finite number, -1 when none. */
template <typename Sample>
long firstNonFinite (const juce::AudioBuffer<Sample>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return long (ch) * buffer.getNumSamples() + i;
    return -1;
}

/** The number of channels a host hands to processBlock for the current layout. */
inline int bufferChannels (const juce::AudioProcessor& processor)
{
    return juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
}
} // namespace kellwyn::test
