#pragma once

#include "kit/dynamics/MeterFeed.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace kellwyn::dynamics
{
/** How a block's level is measured. */
enum class Detection
{
    rms,
    peak
};

/** The lowest broadband gain a dynamics processor applies (-35 dB, the foot
    of the host's gain-reduction meter). Gains never reach zero or below, so
    no input, however hot, can silence the output or invert its polarity. */
inline constexpr double minimumGain = 0.0177827941;

/** A gain as it may enter the history: at least minimumGain, and a value
    that is not a number (from a corrupt input) counts as the lowest. */
inline double boundGain (double gain) noexcept
{
    return gain >= minimumGain ? gain : minimumGain;
}

/** The highest level a detector reports (+120 dBFS). An infinite or NaN
    sample reads as this loud, so the gain law still gives a finite gain. */
inline constexpr double maximumLevel = 1.0e6;

inline double boundLevel (double level) noexcept
{
    return level <= maximumLevel ? level : maximumLevel;
}

/** The peak guard: a block whose peak after the broadband gain exceeds 0.95
    is pulled down further by this factor, a third of the excess below unity,
    never below minimumGain. */
inline double peakGuardGain (double peak) noexcept
{
    return boundGain (1.0 - (boundLevel (peak) - MeterFeed::clipLevel) / 3.0);
}

/** Peak and energy of one channel of a block. */
struct ChannelStats
{
    double peak = 0.0;
    double sumOfSquares = 0.0;
    int numSamples = 0;

    double rms() const noexcept { return numSamples > 0 ? std::sqrt (sumOfSquares / numSamples) : 0.0; }
    double level (Detection d) const noexcept { return boundLevel (d == Detection::rms ? rms() : peak); }
    bool clipped() const noexcept { return peak > MeterFeed::clipLevel; }
};

/** Multiplies a channel by a linear ramp from startGain (first sample) towards
    endGain (reached after the last sample), as the framework's gain ramps do,
    and measures the result in the same pass. Unity leaves the samples alone.
    Four independent lanes keep the loop free of a serial dependency so the
    compiler can vectorise it. */
template <typename Sample>
ChannelStats scaleAndMeasure (Sample* samples, int numSamples, double startGain, double endGain) noexcept
{
    constexpr int lanes = 4;
    std::array<Sample, lanes> peaks {};
    std::array<double, lanes> squares {};
    int i = 0;

    const auto measure = [&] (int lane, Sample x) noexcept
    {
        const auto magnitude = std::abs (x);
        peaks[static_cast<std::size_t> (lane)] = std::max (peaks[static_cast<std::size_t> (lane)], magnitude);
        squares[static_cast<std::size_t> (lane)] += static_cast<double> (x) * static_cast<double> (x);
    };

    const auto run = [&] (auto gainAt) noexcept
    {
        for (; i + lanes <= numSamples; i += lanes)
            for (int lane = 0; lane < lanes; ++lane)
            {
                const auto x = samples[i + lane] * gainAt (i + lane);
                samples[i + lane] = x;
                measure (lane, x);
            }

        for (; i < numSamples; ++i)
        {
            const auto x = samples[i] * gainAt (i);
            samples[i] = x;
            measure (0, x);
        }
    };

    if (startGain == 1.0 && endGain == 1.0)
    {
        run ([] (int) noexcept { return Sample (1); });
    }
    else if (startGain == endGain)
    {
        const auto gain = static_cast<Sample> (startGain);
        run ([gain] (int) noexcept { return gain; });
    }
    else
    {
        const auto start = static_cast<Sample> (startGain);
        const auto step = static_cast<Sample> ((endGain - startGain) / numSamples);
        run ([start, step] (int index) noexcept { return start + step * static_cast<Sample> (index); });
    }

    ChannelStats stats;
    stats.numSamples = std::max (0, numSamples);
    for (int lane = 0; lane < lanes; ++lane)
    {
        stats.peak = std::max (stats.peak, static_cast<double> (peaks[static_cast<std::size_t> (lane)]));
        stats.sumOfSquares += squares[static_cast<std::size_t> (lane)];
    }

    // A NaN sample escapes the comparisons above; it makes the energy NaN.
    if (std::isnan (stats.sumOfSquares))
        stats.peak = maximumLevel;

    return stats;
}

/** The recent broadband gains, oldest first; the last entry is the current
    gain, the one before it the previous block's. */
template <int Length>
class GainHistory
{
public:
    static_assert (Length >= 2);

    GainHistory() noexcept { reset(); }

    void reset() noexcept { gains.fill (1.0); }

    /** Moves every gain one place towards the old end; the current gain
        keeps its value until the block sets a new one. */
    void shift() noexcept { std::copy (gains.begin() + 1, gains.end(), gains.begin()); }

    double current() const noexcept { return gains.back(); }
    double previous() const noexcept { return gains[size - 2]; }

    void setCurrent (double gain) noexcept { gains.back() = boundGain (gain); }

    /** The previous entry takes the current gain, and `gain` becomes the
        current one: a second ramp within the block goes on from the first. */
    void restartFrom (double gain) noexcept
    {
        gains[size - 2] = gains.back();
        setCurrent (gain);
    }

    /** The sum of every entry but the current one. */
    double sumOfOlder() const noexcept
    {
        double sum = 0.0;
        for (std::size_t i = 0; i + 1 < size; ++i)
            sum += gains[i];
        return sum;
    }

private:
    static constexpr auto size = static_cast<std::size_t> (Length);
    std::array<double, size> gains {};
};

/** How a block's gain is decided: by the plug-in's own gain law, or, while
    "dynamics" automation is read, by the replayed gain. */
struct GainSource
{
    bool replaying = false;
    std::optional<double> replayedGain;   // a new value to ramp to, when one arrived
};

/** Per-channel input levels of one block. */
struct InputLevels
{
    std::array<double, MeterFeed::maxChannels> perChannel {};
    int numInputs = 0;

    /** The mean over the input channels (channels the buffer lacks count as silent). */
    double mean() const noexcept
    {
        if (numInputs <= 0)
            return 0.0;

        double sum = 0.0;
        for (int c = 0; c < std::min (numInputs, MeterFeed::maxChannels); ++c)
            sum += perChannel[static_cast<std::size_t> (c)];
        return sum / numInputs;
    }
};

/** The block chain the dynamics processors share: input gain ramp, one
    broadband gain ramped from the previous block's value and followed by the
    peak guard, output gain ramp, and the meter feed filled on the way. The
    plug-in measures its own detector and supplies its gain law in between.
    Everything happens in place, without allocation. */
template <typename Sample, int HistoryLength>
class GainChain
{
public:
    using History = GainHistory<HistoryLength>;
    using ChannelStatsArray = std::array<ChannelStats, MeterFeed::maxChannels>;

    /** The gains the first block starts from, so it has no ramp. */
    void setStartingGains (double inputGain, double outputGain) noexcept
    {
        previousInputGain = inputGain;
        previousOutputGain = outputGain;
    }

    /** Back to unity gain; the input and output gains keep their last values
        so that a change made meanwhile is ramped in. */
    void reset() noexcept { history.reset(); }

    /** Ramps the input gain in and reports each input channel's level after
        it; sets the input meters and clip flags. */
    InputLevels applyInputGain (juce::AudioBuffer<Sample>& buffer, int numInputs, double inputGain,
                                Detection detection, MeterFeed& meters) noexcept
    {
        ChannelStatsArray stats {};

        forEachChannel (buffer, previousInputGain, inputGain, [&] (int channel, const ChannelStats& channelStats)
        {
            if (channel < MeterFeed::maxChannels)
                stats[static_cast<std::size_t> (channel)] = channelStats;
        });

        return finishInputGain (inputGain, stats, buffer.getNumChannels(), numInputs, detection, meters);
    }

    /** The gain the next block's input ramp starts from. */
    double getPreviousInputGain() const noexcept { return previousInputGain; }

    /** For a plug-in whose own pass ramps the input gain from
        getPreviousInputGain() to inputGain (while it measures something
        else): takes that pass's per-channel stats as applyInputGain() would. */
    InputLevels finishInputGain (double inputGain, const ChannelStatsArray& stats, int numChannels, int numInputs,
                                 Detection detection, MeterFeed& meters) noexcept
    {
        InputLevels levels;
        levels.numInputs = numInputs;

        for (int c = 0; c < std::min (numInputs, MeterFeed::maxChannels); ++c)
        {
            // Channels the buffer lacks are silent.
            const auto channelStats = c < numChannels ? stats[static_cast<std::size_t> (c)] : ChannelStats {};
            levels.perChannel[static_cast<std::size_t> (c)] = channelStats.level (detection);
            meters.setClip (MeterStage::input, c, channelStats.clipped());
            meters.setLevel (MeterStage::input, c, channelStats.level (detection));
        }

        previousInputGain = inputGain;
        return levels;
    }

    /** Moves the history on by one block and sets the block's gain: the
        replayed gain while automation is read (the last one stays until a new
        one arrives), otherwise `law (history)`, which returns the new current
        gain from the history whose older entries it may average. */
    template <typename Law>
    void advanceGain (const GainSource& source, Law&& law)
    {
        history.shift();

        if (! source.replaying)
            history.setCurrent (law (static_cast<const History&> (history)));
        else if (source.replayedGain.has_value())
            history.setCurrent (*source.replayedGain);
    }

    /** Ramps from the previous block's gain to the current one, then lets the
        peak guard pull the block down where its peak exceeds the clip level:
        a second ramp from unity to the guard's factor, so the block still
        starts where the previous one ended. The product then stands as the
        current gain, the gain actually applied: the meters show it,
        automation records it and the next block starts from it. */
    void applyGain (juce::AudioBuffer<Sample>& buffer, int numInputs, MeterFeed& meters) noexcept
    {
        double loudest = 0.0;

        forEachChannel (buffer, history.previous(), history.current(), [&] (int channel, const ChannelStats& stats)
        {
            if (channel < numInputs)
            {
                meters.setClip (MeterStage::gain, channel, stats.clipped());
                loudest = std::max (loudest, stats.peak);
            }
        });

        if (loudest > MeterFeed::clipLevel)
        {
            history.restartFrom (history.current() * peakGuardGain (loudest));
            forEachChannel (buffer, 1.0, history.current() / history.previous(), [] (int, const ChannelStats&) {});
        }

        meters.setDisplayGain (history.current());
    }

    /** Ramps the output gain in; sets the output meters and clip flags. */
    void applyOutputGain (juce::AudioBuffer<Sample>& buffer, int numOutputs, double outputGain,
                          Detection detection, MeterFeed& meters) noexcept
    {
        forEachChannel (buffer, previousOutputGain, outputGain, [&] (int channel, const ChannelStats& stats)
        {
            if (channel < numOutputs)
            {
                meters.setClip (MeterStage::output, channel, stats.clipped());
                meters.setLevel (MeterStage::output, channel, stats.level (detection));
            }
        });

        previousOutputGain = outputGain;
    }

    const History& getHistory() const noexcept { return history; }

private:
    template <typename Visit>
    static void forEachChannel (juce::AudioBuffer<Sample>& buffer, double startGain, double endGain, Visit&& visit) noexcept
    {
        const auto numSamples = buffer.getNumSamples();

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            visit (channel, scaleAndMeasure (buffer.getWritePointer (channel), numSamples, startGain, endGain));
    }

    History history;
    double previousInputGain = 1.0, previousOutputGain = 1.0;
};
} // namespace kellwyn::dynamics
