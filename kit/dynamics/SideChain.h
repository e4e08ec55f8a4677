#pragma once

#include "kit/dsp/Biquad.h"
#include "kit/dynamics/GainChain.h"

namespace kellwyn::dynamics
{
/** Which second-order Butterworth filter shapes a side chain. */
enum class SideChainShape
{
    highPass,
    lowPass
};

/** Parameter values the side-chain core reads once per block; the plug-in's
    gain law brings its own. */
struct SideChainSettings
{
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float cutoffKHz = 1.0f;
    bool peakDetection = false;
};

/** The filtered copy of a block that drives the gain: each input channel runs
    through its own biquad and is measured sample by sample, before the input
    gain. The filtered samples are only measured, never stored, so the main
    signal is untouched and nothing needs a buffer of the block's size. */
template <typename Sample>
class SideChainDetector
{
public:
    static constexpr int maxChannels = MeterFeed::maxChannels;

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        designedRate = 0.0;
    }

    void reset() noexcept { bank.reset(); }

    /** Designs the filter again when the rate or the cut-off has moved; the
        filter memory stays, so a cut-off change does not reset it. The
        cut-off is kept below half the rate (a 9 kHz high-pass at 8 kHz). */
    void setCutoff (SideChainShape shape, float kiloHertz) noexcept
    {
        const auto hertz = static_cast<Sample> (kiloHertz * 1000.0f);
        if (designedRate == sampleRate && designedHertz == hertz)
            return;

        constexpr auto q = static_cast<Sample> (0.70710678118654752);
        bank.coefficients = shape == SideChainShape::highPass ? dsp::BiquadCoefficients<Sample>::highPass (sampleRate, hertz, q)
                                                               : dsp::BiquadCoefficients<Sample>::lowPass (sampleRate, hertz, q);
        designedRate = sampleRate;
        designedHertz = hertz;
    }

    /** The level of the loudest filtered input channel (RMS or peak over the
        block); 0 when there are no inputs or no samples. */
    double loudest (const juce::AudioBuffer<Sample>& buffer, int numInputs, Detection detection) noexcept
    {
        const auto numChannels = juce::jmin (numInputs, buffer.getNumChannels(), maxChannels);
        const auto* const* channels = buffer.getArrayOfReadPointers();
        double level = 0.0;

        // Channels run in pairs, so the two filters' feedback paths overlap.
        for (int first = 0; first < numChannels; first += 2)
        {
            const auto louder = first + 1 < numChannels ? measure<2> (channels, first, buffer.getNumSamples(), detection)
                                                        : measure<1> (channels, first, buffer.getNumSamples(), detection);
            level = juce::jmax (level, louder);
        }

        return level;
    }

private:
    template <int width>
    double measure (const Sample* const* channels, int first, int numSamples, Detection detection) noexcept
    {
        constexpr auto lanes = static_cast<std::size_t> (width);
        std::array<dsp::BiquadState<Sample>, lanes> state;
        std::array<Sample, lanes> peaks {};
        std::array<double, lanes> squares {};
        const auto c = bank.coefficients;

        for (std::size_t w = 0; w < lanes; ++w)
            state[w] = bank.channelState (first + static_cast<int> (w));

        for (int i = 0; i < numSamples; ++i)
            for (std::size_t w = 0; w < lanes; ++w)
            {
                const auto y = state[w].tick (c, channels[first + static_cast<int> (w)][i]);
                peaks[w] = std::max (peaks[w], std::abs (y));
                squares[w] += static_cast<double> (y) * static_cast<double> (y);
            }

        double level = 0.0;
        for (std::size_t w = 0; w < lanes; ++w)
        {
            state[w].settle();
            bank.channelState (first + static_cast<int> (w)) = state[w];

            ChannelStats stats;
            stats.peak = static_cast<double> (peaks[w]);
            stats.sumOfSquares = squares[w];
            stats.numSamples = juce::jmax (0, numSamples);
            if (std::isnan (stats.sumOfSquares)) // a NaN sample escapes the peak comparison
                stats.peak = maximumLevel;
            level = juce::jmax (level, stats.level (detection));
        }

        return level;
    }

    dsp::BiquadBank<Sample, maxChannels> bank;
    double sampleRate = 44100.0, designedRate = 0.0;
    Sample designedHertz = 0;
};

/** The signal path that Vesk and Trevane share: a side chain filtered from
    the block before the input gain and measured once per block (its loudest
    channel decides), a gain law, a recursive average over the last blocks,
    and the kit's gain chain (input gain, broadband gain with the peak guard,
    output gain, meter feed). Plain DSP, usable without a plug-in host.

    Law provides:
      static constexpr int historyLength;           gains averaged, the current one included
      static constexpr SideChainShape sideChain;    the side-chain filter
      double gain (double detector) const;          the raw gain of one block, never below zero
      double smooth (double gain, double sumOfOlder) const;   the new current gain */
template <typename Sample, class Law>
class SideChainDynamics
{
public:
    /** The first block starts from the given input and output gains without a ramp. */
    void prepare (double sampleRate, const SideChainSettings& settings) noexcept
    {
        detector.prepare (sampleRate);
        chain.setStartingGains (settings.inputGain, settings.outputGain);
        reset();
    }

    /** Unity gain and a silent side-chain filter. */
    void reset() noexcept
    {
        chain.reset();
        detector.reset();
    }

    /** Processes one block in place; numInputs and numOutputs are the
        processor's channel counts. */
    void process (juce::AudioBuffer<Sample>& buffer, int numInputs, int numOutputs, const SideChainSettings& s,
                  const Law& law, const GainSource& source, MeterFeed& meters) noexcept
    {
        const auto detection = s.peakDetection ? Detection::peak : Detection::rms;

        detector.setCutoff (Law::sideChain, s.cutoffKHz);
        const auto level = detector.loudest (buffer, numInputs, detection);

        chain.applyInputGain (buffer, numInputs, s.inputGain, detection, meters);
        chain.advanceGain (source, [&] (const auto& history) { return law.smooth (law.gain (level), history.sumOfOlder()); });
        chain.applyGain (buffer, numInputs, meters);
        chain.applyOutputGain (buffer, numOutputs, s.outputGain, detection, meters);
    }

    double getCurrentGain() const noexcept { return chain.getHistory().current(); }

private:
    SideChainDetector<Sample> detector;
    GainChain<Sample, Law::historyLength> chain;
};
} // namespace kellwyn::dynamics
