#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kellwyn
{
/** Decibel text of a linear gain: "+0.00 dB", "-6.02 dB", "-INF dB" at or
    below -100 dB. */
juce::String decibelText (double gain, int decimals);

/** The gain of a typed decibel text: the number at its start ("-6", "-6 dB",
    "-INF"), 0 at or below -100 dB, unity when there is no number. */
double gainFromDecibelText (const juce::String& text);

/** How the editors show a parameter's plain value and read it back typed. */
enum class ValueUnit
{
    plain,     // the number itself: a ratio, a Q, a pan position, a depth
    decibels,  // a linear gain, shown and typed in dB
    kilohertz, // a frequency, kept and shown in kHz
    onOff      // a switch
};

/** The unit in which the suite's editors show a parameter. An identifier
    means the same in every plug-in of the suite (a state saved by one is
    read by another through them), so one table serves all six; the editor
    tests check it against the sliders each editor attaches. */
ValueUnit valueUnitOf (const juce::RangedAudioParameter&);
} // namespace kellwyn
