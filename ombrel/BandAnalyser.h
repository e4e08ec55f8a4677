#pragma once

#include "FrameHandOver.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace kellwyn::ombrel
{
inline constexpr int numBands = 34;

/** Upper edge of each band in Hz, lowest band first. The upper entries are
    the Nyquist frequencies of the usual sample rates, so the last band
    produced always ends at half the sample rate. */
inline constexpr std::array<float, numBands> bandEdges {
    53, 67, 85, 108, 137, 173, 218, 275, 347, 438, 552, 696, 877, 1105, 1393, 1756, 2213,
    2789, 3514, 4428, 5579, 7030, 8850, 11150, 14050, 17700, 22050, 24000, 44100, 48000,
    88200, 96000, 176400, 192000
};

/** The frequency that names each band in the display, lowest band first. */
inline constexpr std::array<float, numBands> bandLabels {
    40, 60, 76, 97, 123, 155, 196, 247, 311, 393, 495, 624, 787, 991, 1249, 1575, 1985,
    2501, 3152, 3971, 5004, 6305, 7940, 10000, 12600, 15875, 19875, 23025, 34050, 46050,
    68100, 92100, 136200, 184200
};

/** Factors of the lowest bands when the pink weighting's low-end shelf is on:
    -3, -2, -1, 0, +1.58, +2.92 and +5.11 dB. */
inline constexpr std::array<float, 7> lowEndShelf { 0.707946f, 0.794328f, 0.891251f, 1.0f, 1.2f, 1.4f, 1.8f };

/** The display's analysis, independent of any editor: transforms each frame,
    keeps a decaying peak per bin and integrates the bins into the bands,
    optionally weighted so that pink noise reads flat. Message thread only;
    nothing is allocated after construction. */
class BandAnalyser
{
public:
    struct Settings
    {
        float response = 0.97f; // per-frame decay of the bin peaks
        bool weighting = true;  // pink weighting, +1 dB per band
        bool plus3db = false;   // low-end shelf instead of the weighting for bands 0 to 6
    };

    /** Transforms the frame in place, updates the bin peaks and recomputes the
        band levels. */
    void analyse (const FrameView&, const Settings&) noexcept;

    /** Bands produced by the last analysis: the last one ends at half the sample rate. */
    int getBandCount() const noexcept { return bandCount; }

    /** Level of band 0 .. getBandCount() - 1 as a linear amplitude (0 = no level). */
    float getLevel (int channel, int band) const noexcept { return bandLevels[size_t (channel)][size_t (band)]; }

    /** Weighting factor of a band. */
    static float weightFor (int band, bool plus3db) noexcept;

private:
    void holdPeaks (const float* magnitudes, std::array<float, frameSize - 1>& hold, float response) noexcept;
    void integrateBands (double sampleRate, const Settings&) noexcept;

    juce::dsp::FFT fft { frameOrder };

    // Entry k holds the decaying peak magnitude of bin k + 1, per channel.
    std::array<std::array<float, frameSize - 1>, 2> holds {};
    std::array<std::array<float, numBands>, 2> bandLevels {};
    int bandCount = 0;
};
} // namespace kellwyn::ombrel
