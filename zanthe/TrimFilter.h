#pragma once

#include "kit/dsp/Biquad.h"

namespace kellwyn::zanthe
{
/** Zanthe's signal path: a trim ramped once per block, then a switchable
    second-order high-pass and a switchable second-order low-pass. Plain DSP,
    usable without a plug-in host. */
template <typename Sample>
class TrimFilter
{
public:
    /** Parameter values as the host sets them, read once per block. */
    struct Settings
    {
        float trim = 1.0f; // linear factor
        float highPassKHz = 0.1f;
        float lowPassKHz = 20.0f;
        float highPassQ = 0.707106769f;
        float lowPassQ = 0.707106769f;
        bool highPassOn = true;
        bool lowPassOn = false;
    };

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        highPass.invalidate();
        lowPass.invalidate();
    }

    /** Clears the filter memories; the trim keeps its last value so a change
        made while stopped is ramped in on the next block. */
    void reset() noexcept
    {
        highPass.bank.reset();
        lowPass.bank.reset();
    }

    void process (juce::AudioBuffer<Sample>& buffer, const Settings& s) noexcept
    {
        // The trim ramps linearly from the last block's value; sample k gets
        // previous + k * (trim - previous) / N.
        const auto start = static_cast<Sample> (previousGain);
        const auto end = static_cast<Sample> (s.trim);
        const auto step = start == end ? Sample (0) : (end - start) / static_cast<Sample> (buffer.getNumSamples());
        previousGain = s.trim;

        // A switched-off filter keeps its state and resumes from it.
        if (s.highPassOn)
            highPass.design (Design::highPass, sampleRate, toHertz (s.highPassKHz), static_cast<Sample> (s.highPassQ));
        if (s.lowPassOn)
            lowPass.design (Design::lowPass, sampleRate, toHertz (s.lowPassKHz), static_cast<Sample> (s.lowPassQ));

        const auto numChannels = juce::jmin (buffer.getNumChannels(), maxChannels);
        auto* const* channels = buffer.getArrayOfWritePointers();

        // Channels are run in pairs through the whole chain in one pass: the
        // filters' feedback paths then overlap instead of waiting on each other.
        for (int first = 0; first < numChannels; first += 2)
        {
            if (first + 1 < numChannels)
                runFilters<2> (channels, first, buffer.getNumSamples(), start, step, s.highPassOn, s.lowPassOn);
            else
                runFilters<1> (channels, first, buffer.getNumSamples(), start, step, s.highPassOn, s.lowPassOn);
        }
    }

private:
    static constexpr int maxChannels = 8;
    using Coefficients = dsp::BiquadCoefficients<Sample>;
    using State = dsp::BiquadState<Sample>;
    enum class Design
    {
        highPass,
        lowPass
    };

    /** A filter whose coefficients are designed again only when its settings move. */
    struct Stage
    {
        dsp::BiquadBank<Sample, maxChannels> bank;
        double designedRate = 0;
        Sample designedHertz = 0, designedQ = 0;

        void invalidate() noexcept { designedRate = 0; }

        void design (Design type, double rate, Sample hertz, Sample q) noexcept
        {
            if (rate == designedRate && hertz == designedHertz && q == designedQ)
                return;
            bank.coefficients = type == Design::highPass ? Coefficients::highPass (rate, hertz, q)
                                                         : Coefficients::lowPass (rate, hertz, q);
            designedRate = rate;
            designedHertz = hertz;
            designedQ = q;
        }
    };

    template <int width>
    void runFilters (Sample* const* channels, int first, int numSamples, Sample gain, Sample step, bool high, bool low) noexcept
    {
        if (high && low)
            run<width, true, true> (channels, first, numSamples, gain, step);
        else if (high)
            run<width, true, false> (channels, first, numSamples, gain, step);
        else if (low)
            run<width, false, true> (channels, first, numSamples, gain, step);
        else
            run<width, false, false> (channels, first, numSamples, gain, step);
    }

    template <int width, bool high, bool low>
    void run (Sample* const* channels, int first, int numSamples, Sample gain, Sample step) noexcept
    {
        constexpr auto lanes = static_cast<size_t> (width);
        std::array<State, lanes> hp, lp;
        std::array<Sample*, lanes> x;
        for (size_t w = 0; w < lanes; ++w)
        {
            const auto channel = first + static_cast<int> (w);
            x[w] = channels[channel];
            hp[w] = highPass.bank.channelState (channel);
            lp[w] = lowPass.bank.channelState (channel);
        }
        const auto hc = highPass.bank.coefficients;
        const auto lc = lowPass.bank.coefficients;

        for (int i = 0; i < numSamples; ++i)
        {
            for (size_t w = 0; w < lanes; ++w)
            {
                auto v = x[w][i] * gain;
                if constexpr (high) v = hp[w].tick (hc, v);
                if constexpr (low) v = lp[w].tick (lc, v);
                x[w][i] = v;
            }
            gain += step;
        }

        for (size_t w = 0; w < lanes; ++w)
        {
            const auto channel = first + static_cast<int> (w);
            if constexpr (high)
            {
                hp[w].settle();
                highPass.bank.channelState (channel) = hp[w];
            }
            if constexpr (low)
            {
                lp[w].settle();
                lowPass.bank.channelState (channel) = lp[w];
            }
        }
    }

    // The cut-off is formed in single precision, as the parameter is.
    static Sample toHertz (float kiloHertz) noexcept { return static_cast<Sample> (kiloHertz * 1000.0f); }

    double sampleRate = 44100.0;
    double previousGain = 1.0;
    Stage highPass, lowPass;
};
} // namespace kellwyn::zanthe
