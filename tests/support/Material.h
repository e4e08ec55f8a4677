#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace kellwyn::test
{
/** Pink noise, falling 3 dB per octave: white noise through a bank of
    one-pole filters spread over the audio band, flat to pink within about
    0.05 dB from 10 Hz up at 44.1 kHz. Peaks stay below about 0.5. */
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed) : random (seed) {}

    float next() noexcept
    {
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        b[0] = 0.99886f * b[0] + white * 0.0555179f;
        b[1] = 0.99332f * b[1] + white * 0.0750759f;
        b[2] = 0.96900f * b[2] + white * 0.1538520f;
        b[3] = 0.86650f * b[3] + white * 0.3104856f;
        b[4] = 0.55000f * b[4] + white * 0.5329522f;
        b[5] = -0.7616f * b[5] - white * 0.0168980f;
        const auto pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362f;
        b[6] = white * 0.115926f;
        return pink * 0.11f;
    }

    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& buffer, int channel)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, static_cast<Sample> (next()));
    }

private:
    juce::Random random;
    float b[7] {};
};

/** A sine sweep rising exponentially (the same time per octave) from `from`
    to `to` Hz over `seconds`, then starting again. */
class SineSweep
{
public:
    SineSweep (double from, double to, double seconds, double rate)
        : start (from), octaves (std::log2 (to / from)), length (static_cast<long> (seconds * rate)), sampleRate (rate)
    {
    }

    template <typename Sample>
    void fill (juce::AudioBuffer<Sample>& buffer, int channel, double amplitude)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto position = double (elapsed % length) / double (length);
            phase += juce::MathConstants<double>::twoPi * start * std::exp2 (octaves * position) / sampleRate;
            phase = std::fmod (phase, juce::MathConstants<double>::twoPi);
            buffer.setSample (channel, i, static_cast<Sample> (amplitude * std::sin (phase)));
            ++elapsed;
        }
    }

private:
    double start, octaves;
    long length;
    double sampleRate;
    double phase = 0.0;
    long elapsed = 0;
};
} // namespace kellwyn::test
