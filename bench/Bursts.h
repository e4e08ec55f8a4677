#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace kellwyn::bench
{
/** The signal both benchmarks play: bursts over a quiet bed, a tone and noise
    that rise in 2 ms and decay over about 60 ms, at peak levels from -3 to
    -24 dBFS, four or five a second, so compressors, de-essers and transient
    shapers act and let go again. The right channel has its own noise and
    tone phase. */
struct Bursts
{
    std::vector<float> left, right;

    Bursts (double sampleRate, double seconds)
    {
        const auto frames = static_cast<std::size_t> (seconds * sampleRate);
        left.resize (frames);
        right.resize (frames);

        std::uint32_t seed = 12345;
        const auto noise = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float> (seed >> 8) / static_cast<float> (1u << 23) - 1.0f;
        };

        constexpr float levels[] = { 0.7f, 0.25f, 0.5f, 0.063f, 0.35f, 0.125f };
        constexpr double tones[] = { 220.0, 330.0, 880.0, 1760.0, 440.0, 5200.0 };
        constexpr float bed = 0.003f;
        const auto attack = 0.002 * sampleRate, decay = 0.060 * sampleRate;
        std::size_t start = 0;

        for (int burst = 0; start < frames; ++burst)
        {
            const auto length = static_cast<std::size_t> ((0.19 + 0.04 * (burst % 3)) * sampleRate);
            const auto level = levels[burst % 6];
            const auto tone = 2.0 * M_PI * tones[burst % 6] / sampleRate;

            for (std::size_t i = 0; i < length && start + i < frames; ++i)
            {
                const auto t = static_cast<double> (i);
                const auto envelope = level * static_cast<float> (t < attack ? t / attack : std::exp (-(t - attack) / decay));
                left[start + i] = envelope * (0.6f * static_cast<float> (std::sin (tone * t)) + 0.4f * noise()) + bed * noise();
                right[start + i] = envelope * (0.6f * static_cast<float> (std::sin (tone * t + 0.7)) + 0.4f * noise()) + bed * noise();
            }
            start += length;
        }
    }

    int frames() const noexcept { return static_cast<int> (left.size()); }
};
} // namespace kellwyn::bench
