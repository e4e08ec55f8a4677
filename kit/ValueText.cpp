#include "kit/ValueText.h"

#include <cmath>

namespace kellwyn
{
juce::String decibelText (double gain, int decimals)
{
    return juce::Decibels::toString (juce::Decibels::gainToDecibels (gain), decimals);
}

double gainFromDecibelText (const juce::String& text)
{
    // An empty or non-numeric text reads as 0 dB, "-INF" as minus infinity.
    return plainFromShown (ValueUnit::decibels, text.getDoubleValue());
}

double shownFromPlain (ValueUnit unit, double plain)
{
    switch (unit)
    {
        case ValueUnit::decibels: return juce::Decibels::gainToDecibels (plain);
        case ValueUnit::onOff: return plain >= 0.5 ? 1.0 : 0.0;
        case ValueUnit::kilohertz:
        case ValueUnit::plain: break;
    }
    return plain;
}

double plainFromShown (ValueUnit unit, double shown)
{
    if (std::isnan (shown))
        return shown;

    switch (unit)
    {
        case ValueUnit::decibels: return juce::Decibels::decibelsToGain (shown);
        case ValueUnit::onOff: return shown > 0.0 ? 1.0 : 0.0;
        case ValueUnit::kilohertz:
        case ValueUnit::plain: break;
    }
    return shown;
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
