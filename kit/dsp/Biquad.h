#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace kellwyn::dsp
{
/** The highest cut-off a second-order design is given: the formulas are only
    valid below half the sample rate, and at or above it the filter is unstable
    (a 20 kHz low-pass at 32 kHz, for instance). */
template <typename Sample>
Sample limitCutoff (Sample hertz, double sampleRate) noexcept
{
    return juce::jmin (hertz, static_cast<Sample> (sampleRate * 0.49));
}

/** Normalised biquad coefficients: b0, b1, b2, a1, a2 (a0 = 1). */
template <typename Sample>
struct BiquadCoefficients
{
    Sample b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    /** From the six values of the framework's designers (b0 b1 b2 a0 a1 a2),
        normalised by a0 exactly as the framework does, without allocating. */
    static BiquadCoefficients fromDesign (const std::array<Sample, 6>& v) noexcept
    {
        const auto a0inv = v[3] != Sample (0) ? Sample (1) / v[3] : Sample (0);
        return { v[0] * a0inv, v[1] * a0inv, v[2] * a0inv, v[4] * a0inv, v[5] * a0inv };
    }

    /** Second-order high-pass and low-pass (Butterworth at Q = 1/sqrt 2), the
        cut-off limited below half the sample rate. */
    static BiquadCoefficients highPass (double sampleRate, Sample hertz, Sample q) noexcept
    {
        return fromDesign (juce::dsp::IIR::ArrayCoefficients<Sample>::makeHighPass (sampleRate, limitCutoff (hertz, sampleRate), q));
    }

    static BiquadCoefficients lowPass (double sampleRate, Sample hertz, Sample q) noexcept
    {
        return fromDesign (juce::dsp::IIR::ArrayCoefficients<Sample>::makeLowPass (sampleRate, limitCutoff (hertz, sampleRate), q));
    }
};

/** The memory of one biquad (transposed direct form II), or of several
    side by side with the same coefficients when Value holds a sample of each
    (dsp::TwoLanes); each lane computes what a biquad of its own would. */
template <typename Sample, typename Value = Sample>
struct BiquadState
{
    Value s1 {}, s2 {};

    /** One sample through the filter. The sum not involving the output is
        formed first, which keeps the feedback path short. */
    Value tick (const BiquadCoefficients<Sample>& c, Value in) noexcept
    {
        const auto out = c.b0 * in + s1;
        s1 = (c.b1 * in + s2) - c.a1 * out;
        s2 = c.b2 * in - c.a2 * out;
        return out;
    }

    /** Called at the end of a block: tiny values go to zero so silence never
        leaves denormals behind, and a non-finite value (after NaN or infinite
        input) restarts the filter, so the next finite block comes out finite. */
    void settle() noexcept
    {
        s1 = settled (s1);
        s2 = settled (s2);
    }

private:
    static Sample settled (Sample s) noexcept
    {
        if (! std::isfinite (s) || ! (s < Sample (-1.0e-8f) || s > Sample (1.0e-8f)))
            return 0;
        return s;
    }
};

/** One biquad per channel sharing one set of coefficients. The state is
    fixed-size, so nothing is ever allocated. */
template <typename Sample, int maxChannels = 8>
class BiquadBank
{
public:
    BiquadCoefficients<Sample> coefficients;

    void reset() noexcept { state = {}; }

    void process (juce::AudioBuffer<Sample>& buffer) noexcept
    {
        process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }

    void process (Sample* const* channels, int numChannels, int numSamples) noexcept
    {
        for (int ch = 0; ch < juce::jmin (numChannels, maxChannels); ++ch)
        {
            auto st = state[static_cast<size_t> (ch)];
            for (int i = 0; i < numSamples; ++i)
                channels[ch][i] = st.tick (coefficients, channels[ch][i]);
            st.settle();
            state[static_cast<size_t> (ch)] = st;
        }
    }

    /** The memory of one channel's filter, for loops that run several
        filters in one pass. */
    BiquadState<Sample>& channelState (int channel) noexcept { return state[static_cast<size_t> (channel)]; }

private:
    std::array<BiquadState<Sample>, static_cast<size_t> (maxChannels)> state {};
};
} // namespace kellwyn::dsp
