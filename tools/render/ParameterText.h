#pragma once

#include "kit/ValueText.h"

namespace kellwyn::render
{
/** A value typed for a parameter: its plain value (what the plug-in stores)
    and the unit it was typed in: "dB", "Hz", "kHz", "on/off", or empty for
    a bare number. */
struct TypedValue
{
    double plain = 0;
    juce::String unit;
};

/** A parameter's value as the command line takes it and --list shows it: in
    the unit the plug-in's editor shows (dB for gains, kHz for frequencies,
    also Hz; on or off for switches), converted as the editor converts it, or
    as a bare number, the plain value the plug-in stores. */
class ParameterText
{
public:
    explicit ParameterText (const juce::RangedAudioParameter&);

    /** Reads "-3dB", "-3 dB", "80Hz", "12 kHz", "on", "0.707". A value that
        --list shows as an end of the range or as the default is that value.
        Fails with a message naming the units the parameter takes, or its
        range. */
    juce::Result parse (const juce::String& text, TypedValue& result) const;

    /** A plain value in a unit the parameter takes ("" for bare). */
    juce::String show (double plain, const juce::String& unit) const;
    /** A plain value in the editor's unit: "-6.00 dB", "0.1 kHz", "on", "3". */
    juce::String show (double plain) const { return show (plain, units[0]); }

    /** The range, in each unit: "-12.00 dB to +12.00 dB (linear 0.251189 to 3.98107)". */
    juce::String rangeText() const;
    /** The default, in each unit: "+0.00 dB (1)". */
    juce::String defaultText() const;
    /** What values it takes, for messages: "a gain in dB or as a linear factor, ...". */
    juce::String takesText() const;

private:
    juce::Result parseNumber (const juce::String& text, TypedValue& result) const;

    const juce::RangedAudioParameter& parameter;
    const ValueUnit unit;
    juce::StringArray units; // the editor's first; "" is a bare number
};

/** "%.6g": plain values as --list shows them, short but telling steps apart. */
juce::String shortNumber (double value);
} // namespace kellwyn::render
