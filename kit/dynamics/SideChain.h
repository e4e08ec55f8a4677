#pragma once

#include "kit/dsp/Biquad.h"
#include "kit/dsp/Lanes.h"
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
    needs a buffer of the block's size, and the block is only read: the gains
    follow in one pass of the chain once the side chain has decided them. The
    filters' feedback paths set the pace: two channels run side by side in the
    lanes of one vector, so their feedback paths overlap. The same pass notes
    each channel's peak on the way, so the chain knows whether the block can
    clip. */
template <typename Sample>
class SideChainDetector
{
public:
    static constexpr int maxChannels = MeterFeed::maxChannels;

    /** What one block shows: the level of the loudest filtered input channel
        (RMS or peak over the block; 0 when there are no inputs or no
        samples), and the loudest input sample (maximumLevel when one is not
        a number). */
    struct Measurement
    {
        double level = 0.0, peak = 0.0;
    };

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

    /** Measures the side chain of every input channel. */
    Measurement measure (const juce::AudioBuffer<Sample>& buffer, int numInputs, Detection detection) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto numChannels = buffer.getNumChannels();
        const auto numSideChains = juce::jlimit (0, juce::jmin (numChannels, maxChannels), numInputs);
        const auto* const* channels = buffer.getArrayOfReadPointers();
        Measurement block;

        for (int first = 0; first < numSideChains; first += 2)
        {
            const auto measured = first + 1 < numSideChains ? run<2> (channels, first, numSamples, detection)
                                                            : run<1> (channels, first, numSamples, detection);
            block.level = juce::jmax (block.level, measured.level);
            block.peak = juce::jmax (block.peak, measured.peak);
        }

        // Inputs beyond the side chains are not looked at.
        if (juce::jmin (numInputs, numChannels) > numSideChains)
            block.peak = maximumLevel;

        return block;
    }

private:
    /** One or two channels, filtered side by side in the lanes of one vector. */
    template <int width>
    Measurement run (const Sample* const* channels, int first, int numSamples, Detection detection) noexcept
    {
        using Pair = dsp::TwoLanes<Sample>;
        const auto* left = channels[first];
        const auto* right = channels[first + width - 1];
        const auto c = bank.coefficients;
        const auto& a = bank.channelState (first);
        const auto b = width == 2 ? bank.channelState (first + 1) : dsp::BiquadState<Sample> {};
        dsp::BiquadState<Sample, Pair> pair { Pair { a.s1, b.s1 }, Pair { a.s2, b.s2 } };
        Pair peak {}, sidePeak {};
        dsp::TwoLanes<double> sideSquares {};

        for (int i = 0; i < numSamples; ++i)
        {
            const Pair in { left[i], width == 2 ? right[i] : Sample (0) };
            const auto filtered = pair.tick (c, in);
            dsp::raisePeak (sidePeak, filtered);
            dsp::addSquares (sideSquares, filtered);
            dsp::raisePeak (peak, in);
        }

        Measurement measured;
        for (int w = 0; w < width; ++w)
        {
            auto& state = bank.channelState (first + w);
            state.s1 = pair.s1[w];
            state.s2 = pair.s2[w];
            state.settle();

            ChannelStats side;
            side.peak = static_cast<double> (sidePeak[w]);
            side.sumOfSquares = sideSquares[w];
            side.numSamples = juce::jmax (0, numSamples);

            // A NaN input makes the filtered energy NaN and escapes the comparisons.
            const auto notANumber = std::isnan (side.sumOfSquares);
            if (notANumber)
                side.peak = maximumLevel;

            measured.level = juce::jmax (measured.level, side.level (detection));
            measured.peak = juce::jmax (measured.peak, notANumber ? maximumLevel : static_cast<double> (peak[w]));
        }

        return measured;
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
        const auto block = detector.measure (buffer, numInputs, detection);
        chain.advanceGain (source, [&] (const auto& history) { return law.smooth (law.gain (block.level), history.sumOfOlder()); });
        chain.applyGains (buffer, numInputs, numOutputs, s.inputGain, s.outputGain, detection, block.peak, meters);
    }

    double getCurrentGain() const noexcept { return chain.getHistory().current(); }

private:
    SideChainDetector<Sample> detector;
    GainChain<Sample, Law::historyLength> chain;
};
} // namespace kellwyn::dynamics
