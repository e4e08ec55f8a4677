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

/** One biquad per channel sharing one set of coefficients, transposed direct
    form II. The state is fixed-size, so nothing is ever allocated. */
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
            processChannel (channels[ch], numSamples, state[static_cast<size_t> (ch)]);
    }

private:
    struct ChannelState { Sample s1 = 0, s2 = 0; };

    void processChannel (Sample* samples, int numSamples, ChannelState& st) noexcept
    {
        const auto [b0, b1, b2, a1, a2] = coefficients;
        auto s1 = st.s1, s2 = st.s2;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto in = samples[i];
            const auto out = in * b0 + s1;
            samples[i] = out;
            s1 = (in * b1) - (out * a1) + s2;
            s2 = (in * b2) - (out * a2);
        }

        st.s1 = settle (s1);
        st.s2 = settle (s2);
    }

    /** Tiny values go to zero so silence never leaves denormals behind; a
        non-finite value (after NaN or infinite input) restarts the filter, so
        the next finite block comes out finite. */
    static Sample settle (Sample s) noexcept
    {
        if (! std::isfinite (s) || ! (s < Sample (-1.0e-8f) || s > Sample (1.0e-8f)))
            return 0;
        return s;
    }

    std::array<ChannelState, static_cast<size_t> (maxChannels)> state {};
};
} // namespace kellwyn::dsp
