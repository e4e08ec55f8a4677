#pragma once

#include "kit/dynamics/GainChain.h"

#include <array>
#include <cmath>

namespace kellwyn::morlisk
{
/** The ends of the "ratio" range; the gain law uses the ratio's position in it. */
inline constexpr float minimumRatio = 2.0f;
inline constexpr float maximumRatio = 6.0f;

/** The raw gain of one block. Above the threshold it pulls the level down
    (0 < gain < 1); between the articulation level (threshold x articulate) and
    the threshold it lifts material whose level has been falling (gain > 1);
    elsewhere it is unity. The ratio sets how hard: its factor k runs from 3.0
    at ratio 2 to 0.1 at ratio 6. */
inline double articulatedGain (double level, double trend, double threshold, double articulate, double ratio) noexcept
{
    const auto articulationLevel = articulate * threshold;

    if (level > articulationLevel && (trend < 0.0 || level > threshold))
    {
        const auto k = 3.0 - 2.9 * (ratio - double (minimumRatio)) / (double (maximumRatio) - double (minimumRatio));
        return 1.0 - (level - threshold) / (level + articulationLevel * k);
    }

    return 1.0;
}

/** The block levels of the last few blocks, spanning about one block size
    / 3200 seconds at any sample rate: the history holds ceil(rate / 3200)
    blocks. */
class LevelTrend
{
public:
    /** Enough for 768 kHz; higher rates use this many blocks, a shorter span. */
    static constexpr int maximumLength = 240;

    static int lengthFor (double sampleRate) noexcept
    {
        if (! (sampleRate > 0.0))
            return 1;
        return static_cast<int> (std::min (std::ceil (sampleRate / 3200.0), double (maximumLength)));
    }

    void setLength (int numBlocks) noexcept
    {
        length = juce::jlimit (1, maximumLength, numBlocks);
        clear();
    }

    int getLength() const noexcept { return length; }

    void clear() noexcept
    {
        levels.fill (0.0);
        newest = 0;
    }

    /** The newest stored level minus the oldest: below zero when the level
        has been falling. */
    double trend() const noexcept { return levels[index (newest)] - levels[index ((newest + 1) % length)]; }

    /** Stores a block's level in place of the oldest. */
    void push (double level) noexcept
    {
        newest = (newest + 1) % length;
        levels[index (newest)] = level;
    }

private:
    static std::size_t index (int i) noexcept { return static_cast<std::size_t> (i); }

    std::array<double, maximumLength> levels {};
    int length = 1, newest = 0;
};

/** Parameter values as the host sets them, read once per block. */
struct Settings
{
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float threshold = 0.125892535f;  // linear, -18 dB
    float articulate = 0.251188636f; // relative to the threshold, -12 dB
    float ratio = 3.0f;
    bool peakDetection = false;
};

/** Morlisk's signal path: a broadband compressor with articulation. Once per
    block it measures the input (RMS or peak, averaged over the channels),
    computes one gain from the threshold, ratio and articulation, smooths it
    over four blocks and ramps it across the block; a peak guard, input and
    output gains and the meter feed come from the shared dynamics chain.
    Plain DSP, usable without a plug-in host. */
template <typename Sample>
class Compressor
{
public:
    /** Sizes the level history for the rate; the first block starts from the
        given input and output gains without a ramp. */
    void prepare (double sampleRate, const Settings& settings) noexcept
    {
        levelTrend.setLength (LevelTrend::lengthFor (sampleRate));
        chain.setStartingGains (settings.inputGain, settings.outputGain);
        reset();
    }

    /** Unity gain and an empty level history. */
    void reset() noexcept
    {
        chain.reset();
        levelTrend.clear();
    }

    /** Processes one block in place; numInputs and numOutputs are the
        processor's channel counts, at most the buffer's. */
    void process (juce::AudioBuffer<Sample>& buffer, int numInputs, int numOutputs, const Settings& s,
                  const dynamics::GainSource& source, dynamics::MeterFeed& meters) noexcept
    {
        const auto detection = s.peakDetection ? dynamics::Detection::peak : dynamics::Detection::rms;
        const auto input = chain.applyInputGain (buffer, numInputs, s.inputGain, detection, meters);
        const auto level = input.mean();

        // The trend compares the stored levels only, before this block joins them.
        const auto trend = levelTrend.trend();
        levelTrend.push (level);

        chain.advanceGain (source, [&] (const auto& history) {
            const auto gain = articulatedGain (level, trend, s.threshold, s.articulate, s.ratio);
            return (gain + history.sumOfOlder()) * 0.25;
        });

        chain.applyGains (buffer, numInputs, numOutputs, std::nullopt, s.outputGain, detection, input.peak, meters);
    }

    double getCurrentGain() const noexcept { return chain.getHistory().current(); }
    int getHistoryLength() const noexcept { return levelTrend.getLength(); }

private:
    dynamics::GainChain<Sample, 4> chain;
    LevelTrend levelTrend;
};
} // namespace kellwyn::morlisk
