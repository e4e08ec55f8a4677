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
        float trim = 1.0f;           // linear factor
        float highPassKHz = 0.1f;
        float lowPassKHz = 20.0f;
        float highPassQ = 0.707106769f;
        float lowPassQ = 0.707106769f;
        bool highPassOn = true;
        bool lowPassOn = false;
    };

    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Clears the filter memories; the trim keeps its last value so a change
        made while stopped is ramped in on the next block. */
    void reset() noexcept
    {
        highPass.reset();
        lowPass.reset();
    }

    void process (juce::AudioBuffer<Sample>& buffer, const Settings& s) noexcept
    {
        const double gain = s.trim;

        if (buffer.getNumChannels() > 0)
            buffer.applyGainRamp (0, buffer.getNumSamples(), static_cast<Sample> (previousGain), static_cast<Sample> (gain));

        previousGain = gain;

        // A switched-off filter keeps its state and resumes from it.
        if (s.highPassOn)
        {
            highPass.coefficients = Coefficients::highPass (sampleRate, toHertz (s.highPassKHz), static_cast<Sample> (s.highPassQ));
            highPass.process (buffer);
        }

        if (s.lowPassOn)
        {
            lowPass.coefficients = Coefficients::lowPass (sampleRate, toHertz (s.lowPassKHz), static_cast<Sample> (s.lowPassQ));
            lowPass.process (buffer);
        }
    }

private:
    using Coefficients = dsp::BiquadCoefficients<Sample>;

    // The cut-off is formed in single precision, as the parameter is.
    static Sample toHertz (float kiloHertz) noexcept { return static_cast<Sample> (kiloHertz * 1000.0f); }

    double sampleRate = 44100.0;
    double previousGain = 1.0;
    dsp::BiquadBank<Sample> highPass, lowPass;
};
} // namespace kellwyn::zanthe
