#include "SampleRateConverter.h"

#include <numeric>

namespace kellwyn::render
{
namespace
{
// The kernel, in samples of the lower of the two rates: a sinc cut off at
// the middle of the transition band (45 % to 50 % of the lower rate), under
// a Kaiser window of this half-width whose shape gives 100 dB of rejection.
constexpr double halfWidth = 72.0;
constexpr double cutoff = 0.47675;
constexpr double kaiserBeta = 10.06;

// Ratios of few phases get a row of weights per phase; others get this many
// rows, and the weights between two rows are interpolated.
constexpr juce::int64 mostPhases = 512;

constexpr int samplesPerFetch = 4096;

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; term > 1.0e-17 * sum; ++k)
    {
        const auto half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

/** Four sums side by side: the additions of one do not wait for the
    others', which about doubles the speed of a conversion. */
double dotProduct (const double* a, const double* b, int n) noexcept
{
    double sums[4] = {};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k)
            sums[k] += a[i + k] * b[i + k];
    for (; i < n; ++i)
        sums[0] += a[i] * b[i];
    return (sums[0] + sums[1]) + (sums[2] + sums[3]);
}

/** The kernel at `s` samples of the lower rate from its centre. */
double kernel (double s)
{
    const auto x = s / halfWidth;
    if (std::abs (x) >= 1.0)
        return 0.0;
    const auto arg = juce::MathConstants<double>::pi * 2.0 * cutoff * s;
    const auto sinc = arg == 0.0 ? 1.0 : std::sin (arg) / arg;
    return 2.0 * cutoff * sinc * besselI0 (kaiserBeta * std::sqrt (1.0 - x * x)) / besselI0 (kaiserBeta);
}
} // namespace

SampleRateConverter::SampleRateConverter (int channels, int inputRate, int outputRate, Source s)
    : numChannels (channels), source (std::move (s))
{
    jassert (inputRate > 0 && outputRate > 0);
    const auto divisor = std::gcd (inputRate, outputRate);
    inputStep = inputRate / divisor;
    outputStep = outputRate / divisor;

    // Going down, the kernel widens to cut below the new, lower Nyquist frequency.
    const auto scale = juce::jmin (1.0, double (outputRate) / double (inputRate));
    reach = static_cast<int> (std::ceil (halfWidth / scale));
    numTaps = 2 * reach;

    exactPhases = outputStep <= mostPhases;
    tablePhases = exactPhases ? outputStep : mostPhases;
    const auto rows = tablePhases + (exactPhases ? 0 : 1);
    weights.resize (static_cast<size_t> (rows * numTaps));
    interpolated.resize (static_cast<size_t> (numTaps));

    // Tap i of an output sample whose time lies `fraction` past input sample
    // `base` weighs input sample base - reach + 1 + i.
    for (juce::int64 row = 0; row < rows; ++row)
    {
        const auto fraction = double (row) / double (tablePhases);
        for (int i = 0; i < numTaps; ++i)
            weights[size_t (row * numTaps + i)] = scale * kernel ((fraction + reach - 1 - i) * scale);
    }

    // Silence before the input's first sample.
    history.assign (size_t (numChannels), std::vector<double> (size_t (reach), 0.0));
    historyStart = -reach;
    historyEnd = 0;
    fetchPointers.resize (size_t (numChannels));
}

juce::int64 SampleRateConverter::outputLength (juce::int64 inputLength) const noexcept
{
    return (inputLength * outputStep + inputStep - 1) / inputStep;
}

const double* SampleRateConverter::weightsFor (juce::int64 phase) noexcept
{
    if (exactPhases)
        return weights.data() + phase * numTaps;

    const auto position = double (phase) * double (tablePhases) / double (outputStep);
    const auto row = juce::jmin (tablePhases - 1, static_cast<juce::int64> (position));
    const auto t = position - double (row);
    const auto* lower = weights.data() + row * numTaps;
    const auto* upper = lower + numTaps;
    for (int i = 0; i < numTaps; ++i)
        interpolated[size_t (i)] = lower[i] + t * (upper[i] - lower[i]);
    return interpolated.data();
}

bool SampleRateConverter::fetchUpTo (juce::int64 lastIndex)
{
    while (historyEnd <= lastIndex)
    {
        for (size_t ch = 0; ch < history.size(); ++ch)
        {
            auto& samples = history[ch];
            samples.resize (samples.size() + samplesPerFetch);
            fetchPointers[ch] = samples.data() + samples.size() - samplesPerFetch;
        }
        if (! source (fetchPointers.data(), samplesPerFetch))
            return false;
        historyEnd += samplesPerFetch;
    }
    return true;
}

template <typename Sample>
bool SampleRateConverter::convert (Sample* const* channels, int numSamples)
{
    for (int n = 0; n < numSamples; ++n, ++produced)
    {
        const auto time = produced * inputStep;
        const auto first = time / outputStep - reach + 1;

        if (first + numTaps > historyEnd)
        {
            // Samples no output needs any more go before more come in.
            const auto unused = first - historyStart;
            if (unused >= samplesPerFetch)
            {
                for (auto& samples : history)
                    samples.erase (samples.begin(), samples.begin() + unused);
                historyStart = first;
            }
            if (! fetchUpTo (first + numTaps - 1))
                return false;
        }

        const auto* w = weightsFor (time % outputStep);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto* x = history[size_t (ch)].data() + (first - historyStart);
            channels[ch][n] = static_cast<Sample> (dotProduct (w, x, numTaps));
        }
    }
    return true;
}

template bool SampleRateConverter::convert (float* const*, int);
template bool SampleRateConverter::convert (double* const*, int);
} // namespace kellwyn::render
