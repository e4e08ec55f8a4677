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
    gain. The filtered samples are only measured, never stored, so nothing
    needs a buffer of the block's size. The same pass ramps the input gain in
    and measures the result for the input meters: the filters' feedback paths
    set its pace, and the gain and the measuring ride along. */
template <typename Sample>
class SideChainDetector
{
public:
    static constexpr int maxChannels = MeterFeed::maxChannels;
    using ChannelStatsArray = std::array<ChannelStats, MeterFeed::maxChannels>;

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

    /** Measures the side chain of every input channel and ramps every
        channel from startGain (first sample) towards endGain (reached after
        the last), as scaleAndMeasure() does, filling `scaled` with each
        channel's stats after the gain. Returns the level of the loudest
        filtered input channel (RMS or peak over the block); 0 when there are
        no inputs or no samples. */
    double measureAndScale (juce::AudioBuffer<Sample>& buffer, int numInputs, double startGain, double endGain,
                            Detection detection, ChannelStatsArray& scaled) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto numChannels = buffer.getNumChannels();
        const auto numSideChains = juce::jlimit (0, juce::jmin (numChannels, maxChannels), numInputs);
        auto* const* channels = buffer.getArrayOfWritePointers();
        const Ramp ramp { startGain, endGain, numSamples };
        double level = 0.0;

        // Channels run in pairs, so the two filters' feedback paths overlap.
        for (int first = 0; first < numSideChains; first += 2)
        {
            const auto louder = first + 1 < numSideChains ? run<2> (channels, first, numSamples, ramp, detection, scaled)
                                                          : run<1> (channels, first, numSamples, ramp, detection, scaled);
            level = juce::jmax (level, louder);
        }

        // Channels without a side chain only take the gain.
        for (int channel = numSideChains; channel < numChannels; ++channel)
        {
            const auto stats = scaleAndMeasure (channels[channel], numSamples, startGain, endGain);
            if (channel < maxChannels)
                scaled[static_cast<std::size_t> (channel)] = stats;
        }

        return level;
    }

private:
    /** The gain of sample i: start + i * step, formed as scaleAndMeasure() forms it. */
    struct Ramp
    {
        Sample start, step;

        Ramp (double startGain, double endGain, int numSamples) noexcept
            : start (static_cast<Sample> (startGain)),
              step (startGain == endGain || numSamples <= 0 ? Sample (0) : static_cast<Sample> ((endGain - startGain) / numSamples))
        {
        }
    };

    /** Peak and energy gathered sample by sample. */
    struct Accumulator
    {
        Sample peak = 0;
        double sumOfSquares = 0.0;

        void add (Sample x) noexcept
        {
            peak = std::max (peak, std::abs (x));
            sumOfSquares += static_cast<double> (x) * static_cast<double> (x);
        }

        ChannelStats stats (int numSamples) const noexcept
        {
            ChannelStats s;
            s.peak = static_cast<double> (peak);
            s.sumOfSquares = sumOfSquares;
            s.numSamples = juce::jmax (0, numSamples);
            if (std::isnan (s.sumOfSquares)) // a NaN sample escapes the peak comparison
                s.peak = maximumLevel;
            return s;
        }
    };

    template <int width>
    double run (Sample* const* channels, int first, int numSamples, Ramp ramp, Detection detection, ChannelStatsArray& scaled) noexcept
    {
        constexpr auto lanes = static_cast<std::size_t> (width);
        std::array<dsp::BiquadState<Sample>, lanes> state;
        std::array<Accumulator, lanes> side {}, main {};
        std::array<Sample*, lanes> x;
        const auto c = bank.coefficients;

        for (std::size_t w = 0; w < lanes; ++w)
        {
            x[w] = channels[first + static_cast<int> (w)];
            state[w] = bank.channelState (first + static_cast<int> (w));
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const auto gain = ramp.start + ramp.step * static_cast<Sample> (i);
            for (std::size_t w = 0; w < lanes; ++w)
            {
                const auto in = x[w][i];
                side[w].add (state[w].tick (c, in));
                const auto out = in * gain;
                x[w][i] = out;
                main[w].add (out);
            }
        }

        double level = 0.0;
        for (std::size_t w = 0; w < lanes; ++w)
        {
            const auto channel = first + static_cast<int> (w);
            state[w].settle();
            bank.channelState (channel) = state[w];
            scaled[static_cast<std::size_t> (channel)] = main[w].stats (numSamples);
            level = juce::jmax (level, side[w].stats (numSamples).level (detection));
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

        // The side chain is taken before the input gain, so detection does not depend on it.
        detector.setCutoff (Law::sideChain, s.cutoffKHz);
        typename SideChainDetector<Sample>::ChannelStatsArray afterInputGain {};
        const auto level = detector.measureAndScale (buffer, numInputs, chain.getPreviousInputGain(), s.inputGain,
                                                     detection, afterInputGain);
        chain.finishInputGain (s.inputGain, afterInputGain, buffer.getNumChannels(), numInputs, detection, meters);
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
