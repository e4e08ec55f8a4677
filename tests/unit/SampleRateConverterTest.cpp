// The renderer's sample-rate conversion: tones in the pass band come out as
// the same tones at the new rate, tones that the new rate cannot hold do not
// fold back, and the result does not depend on how the stream is cut up.
#include "tools/render/SampleRateConverter.h"

#include <gtest/gtest.h>

using kellwyn::render::SampleRateConverter;

namespace
{
constexpr double amplitude = 0.5;

/** A sine at the input rate, handed over piece by piece, silence after `length`. */
SampleRateConverter::Source sine (double frequency, int rate, juce::int64 length)
{
    return [frequency, rate, length, position = juce::int64 (0)] (double* const* channels, int numSamples) mutable {
        for (int i = 0; i < numSamples; ++i, ++position)
        {
            const auto v = position < length ? amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * double (position) / rate) : 0.0;
            channels[0][i] = v;
            channels[1][i] = -v;
        }
        return true;
    };
}

/** The whole output, asked for in pieces of the given sizes in turn. */
std::vector<double> convert (int inputRate, int outputRate, double frequency, std::initializer_list<int> pieceSizes)
{
    const auto inputLength = juce::int64 (inputRate / 4);
    SampleRateConverter converter (2, inputRate, outputRate, sine (frequency, inputRate, inputLength));
    std::vector<double> left (size_t (converter.outputLength (inputLength))), right (left.size());
    size_t done = 0;
    for (auto piece = pieceSizes.begin(); done < left.size(); piece = std::next (piece) == pieceSizes.end() ? pieceSizes.begin() : std::next (piece))
    {
        const auto n = std::min (size_t (*piece), left.size() - done);
        double* channels[] = { left.data() + done, right.data() + done };
        EXPECT_TRUE (converter.convert (channels, int (n)));
        done += n;
    }
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ (right[i], -left[i]) << "channels are converted alike";
    return left;
}

struct RatePair
{
    int inputRate, outputRate;
};

void PrintTo (const RatePair& r, std::ostream* os) { *os << r.inputRate << " Hz to " << r.outputRate << " Hz"; }

class ConvertedRates : public testing::TestWithParam<RatePair>
{};
} // namespace

TEST_P (ConvertedRates, KeepTonesInThePassBandAndTheLength)
{
    const auto [in, out] = GetParam();
    const auto lower = std::min (in, out);
    for (const auto frequency : { 1000.0, 0.44 * lower })
    {
        const auto output = convert (in, out, frequency, { 4096 });
        ASSERT_EQ (output.size(), size_t ((juce::int64 (in / 4) * out + in - 1) / in));

        // Away from the ends, where the kernel (72 samples of the lower rate
        // each side) reaches into the silence around the tone.
        const auto edge = size_t (std::ceil (80.0 * out / lower));
        double worst = 0;
        for (size_t n = edge; n + edge < output.size(); ++n)
        {
            const auto expected = amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * double (n) / out);
            worst = std::max (worst, std::abs (output[n] - expected));
        }
        EXPECT_LT (worst, 1.0e-5 * amplitude) << frequency << " Hz";
    }
}

TEST_P (ConvertedRates, DoNotDependOnHowTheStreamIsCut)
{
    const auto [in, out] = GetParam();
    EXPECT_EQ (convert (in, out, 3000.0, { 1, 7, 4096, 333 }), convert (in, out, 3000.0, { 10000 }));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Pairs, ConvertedRates, testing::Values (
    RatePair { 44100, 48000 },    // 160 phases, each with its own weights
    RatePair { 48000, 44100 },
    RatePair { 96000, 44100 },
    RatePair { 192000, 48000 },   // one phase, a kernel four times as wide
    RatePair { 11025, 48000 }));  // 640 phases: weights between table rows
// clang-format on

TEST (SampleRateConverter, TonesTheLowerRateCannotHoldDoNotFoldBack)
{
    struct Case
    {
        int in, out;
        double frequency;
    };
    const Case cases[] = {
        { 96000, 44100, 30000.0 },
        { 96000, 44100, 0.505 * 44100 }, // just past the new Nyquist frequency
        { 48000, 44100, 23000.0 },
        { 192000, 48000, 70000.0 },
    };
    for (const auto& c : cases)
    {
        const auto output = convert (c.in, c.out, c.frequency, { 4096 });
        double peak = 0;
        for (size_t n = 200; n + 200 < output.size(); ++n)
            peak = std::max (peak, std::abs (output[n]));
        EXPECT_LT (peak, 1.0e-5 * amplitude) << c.frequency << " Hz from " << c.in << " Hz to " << c.out << " Hz";
    }
}

TEST (SampleRateConverter, ReportsASourceThatFails)
{
    int calls = 0;
    SampleRateConverter converter (1, 44100, 48000, [&calls] (double* const* channels, int numSamples) {
        std::fill (channels[0], channels[0] + numSamples, 0.0);
        return ++calls < 3;
    });
    std::vector<float> output (48000);
    float* channels[] = { output.data() };
    EXPECT_FALSE (converter.convert (channels, 48000));
    EXPECT_EQ (calls, 3);
}
