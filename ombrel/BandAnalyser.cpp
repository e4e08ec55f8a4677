#include "BandAnalyser.h"

#include <cmath>

namespace kellwyn::ombrel
{
namespace
{
// The transforms yield frameSize / 2 - 1 bins between 0 Hz and half the rate.
constexpr int integratedBins = frameSize / 2 - 1;

const std::array<float, numBands>& pinkFactors()
{
    // +1 dB per band, about +3 dB per octave: pink noise reads flat.
    static const auto factors = [] {
        std::array<float, numBands> f {};
        for (size_t band = 0; band < f.size(); ++band)
            f[band] = std::pow (10.0f, 0.05f * static_cast<float> (band));
        return f;
    }();
    return factors;
}
} // namespace

float BandAnalyser::weightFor (int band, bool plus3db) noexcept
{
    if (plus3db && band < static_cast<int> (lowEndShelf.size()))
        return lowEndShelf[size_t (band)];

    return pinkFactors()[size_t (band)];
}

void BandAnalyser::analyse (const FrameView& frame, const Settings& settings) noexcept
{
    float* const channels[] = { frame.left, frame.right };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        // Magnitudes of all frameSize bins; no window, each frame as captured.
        fft.performFrequencyOnlyForwardTransform (channels[ch]);
        holdPeaks (channels[ch], holds[ch], settings.response);
    }

    integrateBands (frame.sampleRate, settings);
}

void BandAnalyser::holdPeaks (const float* magnitudes, std::array<float, frameSize - 1>& hold, float response) noexcept
{
    constexpr auto normalise = 1.0f / static_cast<float> (frameSize);

    for (size_t k = 0; k < hold.size(); ++k)
    {
        const auto m = magnitudes[k + 1] * normalise;
        const auto decayed = hold[k] * response;

        // The peak decays but never below the current magnitude, so a steady
        // tone reads steady. A non-finite magnitude (the host sent inf or NaN)
        // is ignored, so the peak cannot stick at infinity.
        hold[k] = m > decayed && std::isfinite (m) ? m : decayed;
    }
}

void BandAnalyser::integrateBands (double sampleRate, const Settings& settings) noexcept
{
    int band = 0;
    int bins = 0;
    float sumLeft = 0.0f, sumRight = 0.0f;

    const auto closeBand = [&] {
        // A band that received no bin (band 0 from 217088 Hz up) has no level.
        auto left = bins > 0 ? std::sqrt (sumLeft / static_cast<float> (bins)) : 0.0f;
        auto right = bins > 0 ? std::sqrt (sumRight / static_cast<float> (bins)) : 0.0f;

        if (settings.weighting)
        {
            const auto factor = weightFor (band, settings.plus3db);
            left *= factor;
            right *= factor;
        }

        bandLevels[0][size_t (band)] = left;
        bandLevels[1][size_t (band)] = right;
    };

    for (int b = 0; b < integratedBins; ++b)
    {
        const auto frequency = static_cast<float> ((b + 1) * sampleRate / frameSize);
        const auto left = holds[0][size_t (b)], right = holds[1][size_t (b)];

        // Above 384 kHz the bins beyond the table's last edge stay in the last
        // band, which then ends at half the sample rate like every last band.
        if (bandEdges[size_t (band)] > frequency || band == numBands - 1)
        {
            sumLeft += left * left;
            sumRight += right * right;
            ++bins;
        }
        else
        {
            // A bin closes at most one band and starts the next.
            closeBand();
            ++band;
            sumLeft = left * left;
            sumRight = right * right;
            bins = 1;
        }
    }

    closeBand();
    bandCount = band + 1;
}
} // namespace kellwyn::ombrel
