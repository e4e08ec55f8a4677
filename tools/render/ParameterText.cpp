#include "ParameterText.h"

#include <cmath>
#include <cstdlib>

namespace kellwyn::render
{
namespace
{
constexpr auto onOff = "on/off";

juce::StringArray unitsOf (ValueUnit unit)
{
    switch (unit)
    {
        case ValueUnit::decibels: return { "dB", "" };
        case ValueUnit::kilohertz: return { "kHz", "Hz", "" };
        case ValueUnit::onOff: return { onOff, "" };
        case ValueUnit::plain: break;
    }
    return { "" };
}

/** The decimal number at the start of the text, as strtod reads it, and
    where it ends; false when the text does not start with one. */
bool leadingNumber (const std::string& text, double& value, size_t& length)
{
    char* end = nullptr;
    value = std::strtod (text.c_str(), &end);
    length = static_cast<size_t> (end - text.c_str());
    return length > 0 && ! std::isnan (value);
}
} // namespace

juce::String shortNumber (double value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", value);
    return text;
}

ParameterText::ParameterText (const juce::RangedAudioParameter& p)
    : parameter (p), unit (valueUnitOf (p)), units (unitsOf (unit))
{
}

juce::String ParameterText::show (double plain, const juce::String& in) const
{
    if (in == "dB")
        return decibelText (plain, 2); // as the editors' gain knobs show it
    if (in == "kHz")
        return shortNumber (plain) + " kHz";
    if (in == "Hz")
        return shortNumber (plain * 1000.0) + " Hz";
    if (in == onOff)
        return plain >= 0.5 ? "on" : "off";
    return shortNumber (plain);
}

juce::String ParameterText::rangeText() const
{
    const auto& range = parameter.getNormalisableRange();
    const auto span = [&] (const juce::String& in, const juce::String& separator) { return show (range.start, in) + separator + show (range.end, in); };

    switch (unit)
    {
        case ValueUnit::decibels: return span ("dB", " to ") + " (linear " + span ("", " to ") + ")";
        case ValueUnit::kilohertz: return span ("kHz", " to ") + " (" + span ("Hz", " to ") + ")";
        case ValueUnit::onOff: return span (onOff, " or ") + " (" + span ("", " or ") + ")";
        case ValueUnit::plain: break;
    }
    return span ("", " to ");
}

juce::String ParameterText::defaultText() const
{
    const auto value = parameter.convertFrom0to1 (parameter.getDefaultValue());
    if (unit == ValueUnit::plain)
        return show (value);
    return show (value) + " (" + show (value, units[1]) + ")";
}

juce::String ParameterText::takesText() const
{
    const auto& range = parameter.getNormalisableRange();
    const auto span = [&] (const juce::String& in) { return show (range.start, in) + " to " + show (range.end, in); };

    switch (unit)
    {
        case ValueUnit::decibels: return "a gain in dB (" + span ("dB") + ") or a bare linear factor (" + span ("") + ")";
        case ValueUnit::kilohertz: return "a frequency in kHz (" + span ("kHz") + ") or Hz (" + span ("Hz") + "); a bare number is in kHz";
        case ValueUnit::onOff: return "on or off (or 1 or 0)";
        case ValueUnit::plain: break;
    }
    return "a bare number from " + span ("") + ", without a unit";
}

juce::Result ParameterText::parse (const juce::String& typed, TypedValue& result) const
{
    const auto text = typed.trim();
    const auto id = parameter.getParameterID();
    if (unit == ValueUnit::onOff && (text.equalsIgnoreCase ("on") || text.equalsIgnoreCase ("off")))
    {
        result = { text.equalsIgnoreCase ("on") ? 1.0 : 0.0, onOff };
        return juce::Result::ok();
    }

    if (auto read = parseNumber (text, result); read.failed())
        return read;

    // A value that --list shows as an end of the range or as the default
    // (rounded, as it shows them) is that value; out of range is an error.
    const auto& range = parameter.getNormalisableRange();
    const auto defaultValue = double (parameter.convertFrom0to1 (parameter.getDefaultValue()));
    for (const auto shown : { double (range.start), double (range.end), defaultValue })
        if (result.plain != shown && show (result.plain, result.unit) == show (shown, result.unit))
            result.plain = shown;
    if (result.plain < double (range.start) || result.plain > double (range.end))
        return juce::Result::fail (id + "=" + text + " is out of range: " + id + " takes " + takesText());
    return juce::Result::ok();
}

juce::Result ParameterText::parseNumber (const juce::String& text, TypedValue& result) const
{
    const auto id = parameter.getParameterID();
    const auto utf8 = text.toStdString();
    double number = 0;
    size_t length = 0;
    if (! leadingNumber (utf8, number, length))
        return juce::Result::fail ("'" + text + "' is not a number (" + id + " takes " + takesText() + ")");

    const auto typedUnit = juce::String (utf8.substr (length)).trim();
    if (typedUnit.isEmpty())
    {
        // A bare number is the plain value, as it always was.
        if (! std::isfinite (number))
            return juce::Result::fail ("'" + text + "' is not a number (" + id + " takes " + takesText() + ")");
        result = { number, {} };
        return juce::Result::ok();
    }

    for (const auto& name : units)
    {
        if (name.isEmpty() || name == onOff || ! typedUnit.equalsIgnoreCase (name))
            continue;

        // Typed units take plain decimals ("-INF" too in dB, a gain of 0).
        const auto digits = juce::String (utf8.substr (0, length));
        const bool isDecimal = digits.containsOnly ("0123456789.+-eE") && std::isfinite (number);
        if (name == "dB" && (isDecimal || (std::isinf (number) && number < 0)))
            result = { gainFromDecibelText (text), name }; // as a decibel slider reads the same text
        else if (name == "kHz" && isDecimal)
            result = { number, name };
        else if (name == "Hz" && isDecimal)
            result = { number / 1000.0, name };
        else
            return juce::Result::fail ("'" + text + "' is not a number (" + id + " takes " + takesText() + ")");
        return juce::Result::ok();
    }

    // clang-format off
    return juce::Result::fail (id + "=" + text + ": " + (units.size() > 1 ? "'" + typedUnit + "' is not a unit of " + id + ", which takes "
                                                                          : id + " has no unit; it takes ")
                               + takesText());
    // clang-format on
}
} // namespace kellwyn::render
