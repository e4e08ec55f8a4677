#include "kit/ValueText.h"

namespace kellwyn
{
juce::String decibelText (double gain, int decimals)
{
    return juce::Decibels::toString (juce::Decibels::gainToDecibels (gain), decimals);
}

double gainFromDecibelText (const juce::String& text)
{
    // An empty or non-numeric text reads as 0 dB, "-INF" as minus infinity.
    return juce::Decibels::decibelsToGain (text.getDoubleValue());
}

ValueUnit valueUnitOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    if (range.start == 0.0f && range.end == 1.0f && range.interval == 1.0f)
        return ValueUnit::onOff;

    // Linear gains: the trims and faders, thresholds, articulation level,
    // Quenlow's volume, Ombrel's band limits and the recorded "dynamics" gain.
    static const juce::StringArray gains { "trim", "inputgain", "outputgain", "threshold", "articulate",
                                           "slider", "bandlimitmin", "bandlimitmax", "dynamics" };
    static const juce::StringArray frequencies { "highpasshz", "lowpasshz" };

    const auto& id = parameter.getParameterID();
    if (gains.contains (id))
        return ValueUnit::decibels;
    if (frequencies.contains (id))
        return ValueUnit::kilohertz;
    return ValueUnit::plain;
}
} // namespace kellwyn
