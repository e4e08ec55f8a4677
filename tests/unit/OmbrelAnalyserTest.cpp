// Ombrel's analysis on signals whose band levels are known: bin-centred
// sines and random-phase multisines (periodic white and pink noise), whose
// per-bin magnitudes are exact, so the band integration and the weighting can
// be checked to float precision.
#include "ombrel/BandAnalyser.h"
#include "support/OmbrelFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using kellwyn::ombrel::BandAnalyser;
using kellwyn::ombrel::bandEdges;
using kellwyn::ombrel::frameSize;
using kellwyn::ombrel::lowEndShelf;
using kellwyn::test::frameOf;
using kellwyn::test::multisine;

namespace
{
std::vector<float> silence()
{
    return frameOf ([] (int) { return 0.0; });
}

std::vector<float> sine (double frequency, double sampleRate, double amplitude)
{
    return frameOf ([=] (int n) { return amplitude * std::cos (juce::MathConstants<double>::twoPi * frequency * n / sampleRate); });
}

const std::vector<float>& whiteNoise()
{
    static const auto frame = multisine ([] (int) { return 0.01; });
    return frame;
}

const std::vector<float>& pinkNoise()
{
    static const auto frame = multisine ([] (int bin) { return 0.1 / std::sqrt (double (bin)); });
    return frame;
}

/** Analyses copies of the frames (the transform overwrites them). */
void analyse (BandAnalyser& analyser, std::vector<float> left, std::vector<float> right, double sampleRate,
              BandAnalyser::Settings settings = {})
{
    analyser.analyse ({ left.data(), right.data(), sampleRate }, settings);
}

float decibels (float level) { return 20.0f * std::log10 (level); }

BandAnalyser::Settings unweighted() { return { 0.97f, false, false }; }
} // namespace

struct BandCountCase
{
    double sampleRate;
    int bands;
};

class OmbrelBandCount : public testing::TestWithParam<BandCountCase>
{};

// The last band always ends at half the sample rate; the table's 34 bands
// reach 384 kHz and higher rates keep to them.
TEST_P (OmbrelBandCount, LastBandEndsAtHalfTheRate)
{
    BandAnalyser analyser;
    analyse (analyser, whiteNoise(), whiteNoise(), GetParam().sampleRate, unweighted());
    EXPECT_EQ (analyser.getBandCount(), GetParam().bands);

    for (int band = 0; band < analyser.getBandCount(); ++band)
        EXPECT_TRUE (std::isfinite (analyser.getLevel (0, band))) << band;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Ombrel, OmbrelBandCount, testing::Values (
    BandCountCase { 44100.0, 27 }, BandCountCase { 48000.0, 28 }, BandCountCase { 88200.0, 29 },
    BandCountCase { 96000.0, 30 }, BandCountCase { 192000.0, 32 }, BandCountCase { 217088.0, 33 },
    BandCountCase { 384000.0, 34 }, BandCountCase { 400000.0, 34 }, BandCountCase { 768000.0, 34 }));
// clang-format on

struct SineCase
{
    double sampleRate, frequency;
    int band;
};

class OmbrelSine : public testing::TestWithParam<SineCase>
{};

// Without a window a sine between bins leaks into its neighbours, yet its own
// band stands well clear of every other.
TEST_P (OmbrelSine, LandsInItsBand)
{
    const auto& c = GetParam();
    BandAnalyser analyser;
    analyse (analyser, sine (c.frequency, c.sampleRate, 0.5), silence(), c.sampleRate, unweighted());

    const auto peak = analyser.getLevel (0, c.band);
    for (int band = 0; band < analyser.getBandCount(); ++band)
    {
        if (band != c.band)
        {
            EXPECT_LT (decibels (analyser.getLevel (0, band)), decibels (peak) - 10.0f) << "band " << band;
        }
        EXPECT_EQ (analyser.getLevel (1, band), 0.0f) << "silent right channel, band " << band;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Ombrel, OmbrelSine, testing::Values (
    SineCase { 44100.0, 20.0, 0 },        // 10.8 .. 43.1 Hz: bins 1 to 4
    SineCase { 44100.0, 6.0 * 44100.0 / frameSize, 1 }, // bin 6
    SineCase { 44100.0, 1000.0, 13 },     // 877 .. 1105 Hz
    SineCase { 48000.0, 100.0, 3 },
    SineCase { 48000.0, 15000.0, 25 },
    SineCase { 48000.0, 23000.0, 27 },    // 22050 .. 24000 Hz
    SineCase { 96000.0, 30000.0, 28 },    // 24000 .. 44100 Hz
    SineCase { 192000.0, 90000.0, 31 },
    SineCase { 768000.0, 300000.0, 33 })); // beyond the table: the last band
// clang-format on

TEST (OmbrelAnalyser, BandLevelIsTheRmsOfItsBinPeaks)
{
    // Bin 93 at 44.1 kHz (1001.3 Hz) lies in band 13, which holds bins 82 to 102.
    constexpr double rate = 44100.0, amplitude = 0.5;
    BandAnalyser analyser;
    analyse (analyser, sine (93.0 * rate / frameSize, rate, amplitude), silence(), rate, unweighted());

    EXPECT_NEAR (analyser.getLevel (0, 13), amplitude / 2.0 / std::sqrt (21.0), 1.0e-5);
    EXPECT_LT (analyser.getLevel (0, 12), 1.0e-5f);
    EXPECT_LT (analyser.getLevel (0, 14), 1.0e-5f);
}

struct WeightingCase
{
    bool weighting, plus3db;
    std::function<float (int band)> factor;
};

class OmbrelWeighting : public testing::TestWithParam<WeightingCase>
{};

// White noise has the same level in every band; the weighting adds 1 dB per
// band, and the shelf replaces it for the lowest seven bands.
TEST_P (OmbrelWeighting, TiltsWhiteNoiseByTheBandFactors)
{
    const auto& c = GetParam();
    BandAnalyser analyser;
    analyse (analyser, whiteNoise(), whiteNoise(), 48000.0, { 0.97f, c.weighting, c.plus3db });

    ASSERT_EQ (analyser.getBandCount(), 28);
    for (int band = 0; band < 28; ++band)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (analyser.getLevel (channel, band) / (0.005f * c.factor (band)), 1.0f, 1.0e-4f) << "band " << band;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Ombrel, OmbrelWeighting, testing::Values (
    WeightingCase { false, false, [] (int) { return 1.0f; } },
    WeightingCase { false, true, [] (int) { return 1.0f; } }, // the shelf belongs to the weighting
    WeightingCase { true, false, [] (int band) { return std::pow (10.0f, 0.05f * float (band)); } },
    WeightingCase { true, true, [] (int band) { return band < 7 ? lowEndShelf[size_t (band)] : std::pow (10.0f, 0.05f * float (band)); } }));
// clang-format on

TEST (OmbrelAnalyser, PinkNoiseFallsOneDecibelPerBandAndReadsFlatWeighted)
{
    BandAnalyser plain, weighted;
    analyse (plain, pinkNoise(), pinkNoise(), 44100.0, unweighted());
    analyse (weighted, pinkNoise(), pinkNoise(), 44100.0);

    // Band 0 also holds the bins nearest 0 Hz, which carry the most pink energy.
    const auto reference = decibels (weighted.getLevel (0, 13));
    for (int band = 1; band < 27; ++band)
    {
        EXPECT_NEAR (decibels (weighted.getLevel (0, band)), reference, 0.5f) << "band " << band;
        if (band > 1)
        {
            EXPECT_NEAR (decibels (plain.getLevel (1, band - 1)) - decibels (plain.getLevel (1, band)), 1.0f, 0.4f) << "band " << band;
        }
    }
}

TEST (OmbrelAnalyser, ZeroBinBandHasNoLevel)
{
    // From 217088 Hz up the first bin lies at or above 53 Hz: band 0 gets no bin.
    for (auto rate : { 217088.0, 384000.0 })
    {
        BandAnalyser analyser;
        for (auto settings : { unweighted(), BandAnalyser::Settings {}, BandAnalyser::Settings { 0.97f, true, true } })
        {
            analyse (analyser, whiteNoise(), whiteNoise(), rate, settings);
            EXPECT_EQ (analyser.getLevel (0, 0), 0.0f) << rate;
            EXPECT_EQ (analyser.getLevel (1, 0), 0.0f) << rate;
            EXPECT_GT (analyser.getLevel (0, 1), 0.0f) << rate;
        }
    }
}

TEST (OmbrelAnalyser, PeaksRiseAtOnceAndDecayByTheResponsePerFrame)
{
    constexpr double rate = 44100.0;
    const auto bin93 = 93.0 * rate / frameSize;
    const auto tone = sine (bin93, rate, 0.5);
    BandAnalyser analyser;
    const BandAnalyser::Settings settings { 0.9f, false, false };

    analyse (analyser, tone, tone, rate, settings);
    const auto start = analyser.getLevel (0, 13);

    for (int frame = 1; frame <= 10; ++frame)
    {
        analyse (analyser, silence(), tone, rate, settings);
        EXPECT_NEAR (analyser.getLevel (0, 13) / start, std::pow (0.9f, float (frame)), 1.0e-4f) << frame;
        EXPECT_FLOAT_EQ (analyser.getLevel (1, 13), start) << "a steady tone reads steady";
    }

    analyse (analyser, tone, tone, rate, settings);
    EXPECT_FLOAT_EQ (analyser.getLevel (0, 13), start);

    // Slightly softer than the peak: the decayed peak would fall below it.
    analyse (analyser, tone, sine (bin93, rate, 0.5 * 0.95), rate, settings);
    EXPECT_NEAR (analyser.getLevel (1, 13) / start, 0.95f, 1.0e-4f);

    for (int frame = 0; frame < 120; ++frame)
        analyse (analyser, silence(), silence(), rate, settings);
    EXPECT_LT (decibels (analyser.getLevel (0, 13)), -100.0f);
}

TEST (OmbrelAnalyser, NonFiniteSamplesDoNotStickTheDisplay)
{
    constexpr double rate = 44100.0;
    auto broken = sine (1000.0, rate, 0.5);
    broken[100] = std::numeric_limits<float>::infinity();
    broken[200] = std::numeric_limits<float>::quiet_NaN();

    BandAnalyser analyser;
    analyse (analyser, sine (1000.0, rate, 0.5), silence(), rate, unweighted());
    const auto before = analyser.getLevel (0, 13);
    analyse (analyser, broken, broken, rate, unweighted());

    for (int band = 0; band < analyser.getBandCount(); ++band)
    {
        EXPECT_TRUE (std::isfinite (analyser.getLevel (0, band))) << band;
        EXPECT_TRUE (std::isfinite (analyser.getLevel (1, band))) << band;
    }
    EXPECT_NEAR (analyser.getLevel (0, 13), before * 0.97f, before * 1.0e-4f);
}
