#pragma once

#include "Batch.h"

namespace kellwyn::render
{
/** The batch as JSON for scripts: one entry per input file with its paths,
    the plug-in and every parameter value used, whether it was rendered or
    why not, and for what was rendered the rate, channels, length, type,
    and peak and RMS of each channel in and out (dBFS; null for silence). */
juce::var batchReport (const RegisteredPlugin&, const std::vector<UsedValue>&, const std::vector<BatchFile>&);

/** Writes the report, like every output, under a temporary name first. */
juce::Result writeBatchReport (const juce::var& report, const juce::File&);
} // namespace kellwyn::render
