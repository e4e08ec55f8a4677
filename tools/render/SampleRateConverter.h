#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace kellwyn::render
{
/** Converts a stream of audio from one whole-number sample rate to another,
    a piece at a time, so memory use does not grow with the length.

    Each output sample is the input band-limited by a Kaiser-windowed sinc:
    flat within 0.001 dB up to 45 % of the lower rate (20 kHz at 44.1 kHz),
    everything from half the lower rate up attenuated by 100 dB or more, so
    nothing folds back when the rate goes down. The kernel is symmetric and
    centred: output sample n is the input at time n * inputRate / outputRate,
    with no delay added. Before its first sample and after its last the input
    is silence. */
class SampleRateConverter
{
public:
    /** Hands over the next `numSamples` of the input, channel by channel;
        silence past its end. False when the input cannot be read. */
    using Source = std::function<bool (double* const* channels, int numSamples)>;

    SampleRateConverter (int numChannels, int inputRate, int outputRate, Source);

    /** Output samples for an input of `inputLength` samples: as many as
        fall before the input's end. */
    juce::int64 outputLength (juce::int64 inputLength) const noexcept;

    /** The next `numSamples` output samples of every channel. False when
        the source failed. */
    template <typename Sample>
    bool convert (Sample* const* channels, int numSamples);

private:
    bool fetchUpTo (juce::int64 lastIndex);
    const double* weightsFor (juce::int64 phase) noexcept;

    const int numChannels;
    juce::int64 inputStep, outputStep; // the rates over their greatest common divisor
    int reach;                         // input samples each side of an output sample's time
    int numTaps;
    juce::int64 tablePhases; // rows of `weights`, one per phase, for phases 0 .. tablePhases
    bool exactPhases;        // a row for every phase; otherwise rows are interpolated
    std::vector<double> weights, interpolated;

    Source source;
    std::vector<std::vector<double>> history; // input samples from index historyStart on
    juce::int64 historyStart, historyEnd;
    std::vector<double*> fetchPointers;
    juce::int64 produced = 0;
};
} // namespace kellwyn::render
