#pragma once

#include <juce_core/juce_core.h>

namespace kellwyn::render
{
/** Writes a value as JSON that any strict parser reads (RFC 8259): objects,
    arrays, texts, numbers, true, false and null, laid out as the framework
    lays out its own. Every control character in a text is written as
    \u00XX, and any other character outside ASCII as \uXXXX (a surrogate pair
    beyond the first plane), so the output is plain ASCII whatever the file
    names hold. A number that is not finite, and a void or undefined value,
    is null. */
void writeJson (juce::OutputStream&, const juce::var&);
} // namespace kellwyn::render
