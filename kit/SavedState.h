#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kellwyn
{
/** Reads a saved state block: one value tree in the framework's stream form
    (juce::ValueTree::writeToStream), read by the framework's own reader.

    A block that is not one whole tree gives an invalid tree, and so changes
    nothing where it is restored: a block cut short (the framework would take
    the part before the cut, with a half-read value at its end), and a block
    whose counts or nesting no saved state has (which would make the
    framework's reader loop for minutes, allocate gigabytes or recurse off
    the stack), and a block whose names or texts are not UTF-8 (which the
    framework reads as other names, or none, and saves again as a block it
    cannot read). Bytes after the tree are ignored. */
juce::ValueTree readSavedState (const void* data, size_t numBytes);
} // namespace kellwyn
