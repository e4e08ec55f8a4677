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

/** A plain value as the number the editor's unit gives it: decibels for a
    gain (-100 for silence, which the editors show as "-INF dB"), the number
    itself for kHz and plain values, 0 or 1 for a switch. LV2 control ports
    carry parameters in these numbers. */
double shownFromPlain (ValueUnit, double plain);

/** The plain value of a number in the editor's unit, the inverse of
    shownFromPlain: a gain of 0 at or below -100 dB, a switch on above 0, not
    a number for not a number (which parameters take for their default). The
    one conversion behind typed decibels (the editors' boxes, kellwyn-render's
    --set) and LV2 control ports, so each gives a parameter the same value for
    the same number. */
double plainFromShown (ValueUnit, double shown);

/** The unit in which the suite's editors show a parameter. An identifier
    means the same in every plug-in of the suite (a state saved by one is
    read by another through them), so one table serves all six; the editor
    tests check it against the sliders each editor attaches. */
ValueUnit valueUnitOf (const juce::RangedAudioParameter&);
} // namespace kellwyn
