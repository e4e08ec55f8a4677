#include "kit/dsp/Biquad.h"

#include <gtest/gtest.h>

using kellwyn::dsp::BiquadBank;
using kellwyn::dsp::BiquadCoefficients;

namespace
{
struct DesignCase
{
    double sampleRate;
    double hertz;
    double q;
};

template <typename Sample>
void expectSameAsFactory (const DesignCase& c)
{
    using Factory = juce::dsp::IIR::Coefficients<Sample>;
    const auto f = static_cast<Sample> (c.hertz);
    const auto q = static_cast<Sample> (c.q);

    const auto ours = BiquadCoefficients<Sample>::highPass (c.sampleRate, f, q);
    const auto theirs = Factory::makeHighPass (c.sampleRate, f, q);
    const Sample* t = theirs->getRawCoefficients();
    EXPECT_EQ (ours.b0, t[0]);
    EXPECT_EQ (ours.b1, t[1]);
    EXPECT_EQ (ours.b2, t[2]);
    EXPECT_EQ (ours.a1, t[3]);
    EXPECT_EQ (ours.a2, t[4]);

    const auto oursLow = BiquadCoefficients<Sample>::lowPass (c.sampleRate, f, q);
    const auto theirsLow = Factory::makeLowPass (c.sampleRate, f, q);
    const Sample* l = theirsLow->getRawCoefficients();
    EXPECT_EQ (oursLow.b0, l[0]);
    EXPECT_EQ (oursLow.b1, l[1]);
    EXPECT_EQ (oursLow.b2, l[2]);
    EXPECT_EQ (oursLow.a1, l[3]);
    EXPECT_EQ (oursLow.a2, l[4]);
}
} // namespace

class BiquadDesign : public testing::TestWithParam<DesignCase>
{};

// Below half the sample rate the coefficients are bit for bit the framework's.
TEST_P (BiquadDesign, EqualsTheFrameworkFactory)
{
    expectSameAsFactory<float> (GetParam());
    expectSameAsFactory<double> (GetParam());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Kit, BiquadDesign, testing::Values (
    DesignCase { 44100.0, 100.0, 0.707106769 },
    DesignCase { 48000.0, 20000.0, 0.707106769 },
    DesignCase { 96000.0, 10.0, 6.0 },
    DesignCase { 44100.0, 4500.0, 0.5 },
    DesignCase { 192000.0, 9000.0, 1.0 },
    DesignCase { 8000.0, 1000.0, 2.5 }));
// clang-format on

TEST (Biquad, CutoffAtOrAboveHalfTheRateIsLimitedAndStable)
{
    for (const double rate : { 8000.0, 22050.0, 32000.0, 40000.0 })
    {
        const auto c = BiquadCoefficients<double>::lowPass (rate, 20000.0, 6.0);
        // Poles inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
        EXPECT_LT (std::abs (c.a2), 1.0) << rate;
        EXPECT_LT (std::abs (c.a1), 1.0 + c.a2) << rate;
    }
}

TEST (Biquad, RecoversFromNonFiniteInputAtTheNextBlock)
{
    BiquadBank<float> bank;
    bank.coefficients = BiquadCoefficients<float>::lowPass (48000.0, 1000.0f, 0.7071f);
    float block[16] = {};
    block[3] = std::numeric_limits<float>::quiet_NaN();
    float* channels[] = { block };
    bank.process (channels, 1, 16);

    std::fill (std::begin (block), std::end (block), 0.25f);
    bank.process (channels, 1, 16);
    for (float v : block)
        EXPECT_TRUE (std::isfinite (v));
}

TEST (Biquad, SilenceLeavesNoDenormalsBehind)
{
    BiquadBank<float> bank;
    bank.coefficients = BiquadCoefficients<float>::lowPass (48000.0, 100.0f, 0.7071f);
    float block[256];
    float* channels[] = { block };
    std::fill (std::begin (block), std::end (block), 1.0f);
    bank.process (channels, 1, 256);
    for (int b = 0; b < 400; ++b)
    {
        std::fill (std::begin (block), std::end (block), 0.0f);
        bank.process (channels, 1, 256);
    }
    EXPECT_EQ (block[255], 0.0f);
}
