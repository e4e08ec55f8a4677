#pragma once

// Frames as Ombrel's display analyses them, with band levels known in advance.
#include "ombrel/FrameHandOver.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace kellwyn::test
{
using ombrel::frameSize;

/** One channel's frame: frameSize samples, then the room the transform needs. */
inline std::vector<float> frameOf (const std::function<double (int)>& signal)
{
    std::vector<float> frame (2 * frameSize, 0.0f);
    for (int n = 0; n < frameSize; ++n)
        frame[size_t (n)] = static_cast<float> (signal (n));
    return frame;
}

/** The sum of one cosine on every bin from 1 to frameSize / 2 - 1 with the
    given amplitude and a random phase: each bin's normalised magnitude is
    exactly amplitude / 2. */
inline std::vector<float> multisine (const std::function<double (int bin)>& amplitude)
{
    std::vector<double> cosines (frameSize), sines (frameSize);
    for (int i = 0; i < frameSize; ++i)
    {
        cosines[size_t (i)] = std::cos (juce::MathConstants<double>::twoPi * i / frameSize);
        sines[size_t (i)] = std::sin (juce::MathConstants<double>::twoPi * i / frameSize);
    }

    std::mt19937 random (17);
    std::uniform_real_distribution<double> phase (0.0, juce::MathConstants<double>::twoPi);
    std::vector<double> sum (frameSize, 0.0);

    for (int bin = 1; bin < frameSize / 2; ++bin)
    {
        const auto p = phase (random), a = amplitude (bin);
        const auto c = a * std::cos (p), s = a * std::sin (p);
        for (size_t n = 0; n < size_t (frameSize); ++n)
        {
            const auto index = (size_t (bin) * n) % size_t (frameSize);
            sum[n] += c * cosines[index] - s * sines[index];
        }
    }

    return frameOf ([&] (int n) { return sum[size_t (n)]; });
}
} // namespace kellwyn::test
