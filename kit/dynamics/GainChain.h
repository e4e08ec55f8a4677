#pragma once

#include "kit/dsp/Lanes.h"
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

/** A gain ramped over one block as the framework ramps it: sample i takes
    start + i * step, from startGain (first sample) towards endGain (reached
    after the last sample); a steady gain has no step. */
template <typename Sample>
struct GainRamp
{
    Sample start, step;
    double largest; // the largest magnitude the ramp reaches, up to rounding

    GainRamp (double startGain, double endGain, int numSamples) noexcept
        : start (static_cast<Sample> (startGain)),
          step (startGain == endGain || numSamples <= 0 ? Sample (0) : static_cast<Sample> ((endGain - startGain) / numSamples)),
          largest (std::max (std::abs (startGain), std::abs (endGain)))
    {
    }

    /** Multiplies a sample by the gain at its position, or four samples
        (dsp::FourLanes) at theirs. */
    template <typename Value>
    void scale (Value& x, const Value& index) const noexcept
    {
        x = x * (start + step * index);
    }

    bool isSteady() const noexcept { return step == Sample (0); }
};

/** Peak and energy of a channel gathered in the four lanes of
    dsp::forEachFourSamples() (sample i in lane i % 4, the samples after the
    last whole four in lane 0), the energy in double precision. */
template <typename Sample>
struct LaneStats
{
    dsp::FourLanes<Sample> peaks {};
    dsp::FourLanes<double> squares {};

    void add (const dsp::FourLanes<Sample>& x) noexcept
    {
        dsp::raisePeak (peaks, x);
        dsp::addSquares (squares, x);
    }

    void add (Sample x) noexcept
    {
        peaks[0] = std::max (peaks[0], std::abs (x));
        squares[0] += static_cast<double> (x) * static_cast<double> (x);
    }

    ChannelStats finish (int numSamples) const noexcept
    {
        ChannelStats stats;
        stats.numSamples = std::max (0, numSamples);
        for (int lane = 0; lane < 4; ++lane)
        {
            stats.peak = std::max (stats.peak, static_cast<double> (peaks[lane]));
            stats.sumOfSquares += squares[lane];
        }

        // A NaN sample escapes the comparisons above; it makes the energy NaN.
        if (std::isnan (stats.sumOfSquares))
            stats.peak = maximumLevel;

        return stats;
    }
};

/** Multiplies a channel by a linear ramp from startGain (first sample) towards
    endGain (reached after the last sample), as the framework's gain ramps do,
    and measures the result in the same pass. Unity leaves the samples alone. */
template <typename Sample>
ChannelStats scaleAndMeasure (Sample* samples, int numSamples, double startGain, double endGain) noexcept
{
    const GainRamp<Sample> ramp (startGain, endGain, numSamples);
    LaneStats<Sample> stats;

    dsp::forEachFourSamples<true> (samples, numSamples, [&] (auto& x, const auto& index) noexcept {
        ramp.scale (x, index);
        stats.add (x);
    });

    return stats.finish (numSamples);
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
    std::optional<double> replayedGain; // a new value to ramp to, when one arrived
};

/** Per-channel input levels of one block. */
struct InputLevels
{
    std::array<double, MeterFeed::maxChannels> perChannel {};
    int numInputs = 0;
    double peak = 0.0; // the loudest input sample after the gain (maximumLevel when one is not a number)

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

    /** For a plug-in whose detector measures the block after the input gain:
        ramps the input gain in and reports each input channel's level after
        it, and the block's peak; sets the input meters and clip flags. */
    InputLevels applyInputGain (juce::AudioBuffer<Sample>& buffer, int numInputs, double inputGain,
                                Detection detection, MeterFeed& meters) noexcept
    {
        ChannelStatsArray stats {};
        double peak = 0.0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto channelStats = scaleAndMeasure (buffer.getWritePointer (channel), buffer.getNumSamples(),
                                                       previousInputGain, inputGain);
            if (channel < MeterFeed::maxChannels)
                stats[static_cast<std::size_t> (channel)] = channelStats;
            if (channel < numInputs)
                peak = std::max (peak, channelStats.peak);
        }

        auto levels = finishInputGain (inputGain, stats, buffer.getNumChannels(), numInputs, detection, meters);
        levels.peak = peak;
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

    /** The rest of the block once its gain is decided, in one pass over each
        channel: the input gain ramp (unless applyInputGain() has applied it,
        when inputGain is empty), the broadband gain ramped from the previous
        block's gain to the current one, the peak guard and the output gain
        ramp, with the meters and clip flags set on the way. Each product is
        rounded as it would be in a pass of its own.

        The peak guard pulls the block down where its peak after the broadband
        gain exceeds the clip level: a second ramp from unity to the guard's
        factor, so the block still starts where the previous one ended. The
        product then stands as the current gain, the gain actually applied:
        the meters show it, automation records it and the next block starts
        from it.

        inputPeak is the block's loudest input sample (maximumLevel when one is
        not a number), before the input gain unless that has been applied.
        Where it shows that no sample can reach the clip level, the guard
        needs no pass of its own; otherwise a pass that only reads finds the
        exact peak first. */
    void applyGains (juce::AudioBuffer<Sample>& buffer, int numInputs, int numOutputs, std::optional<double> inputGain,
                     double outputGain, Detection detection, double inputPeak, MeterFeed& meters) noexcept
    {
        const auto numSamples = buffer.getNumSamples();
        const auto numChannels = buffer.getNumChannels();
        auto* const* channels = buffer.getArrayOfWritePointers();
        const auto input = inputGain ? GainRamp<Sample> (previousInputGain, *inputGain, numSamples) : unity (numSamples);
        const GainRamp<Sample> gain (history.previous(), history.current(), numSamples);

        // The margin lies far above the rounding of two products, so the shortcut never hides a clip.
        const auto mayClip = ! (inputPeak * input.largest * gain.largest * (1.0 + 1.0e-3) <= MeterFeed::clipLevel);
        double loudest = 0.0;

        for (int channel = 0; channel < std::min (numInputs, numChannels); ++channel)
        {
            const auto peak = mayClip ? measureAfterGain (channels[channel], numSamples, input, gain).peak : 0.0;
            meters.setClip (MeterStage::gain, channel, peak > MeterFeed::clipLevel);
            loudest = std::max (loudest, peak);
        }

        const auto guarded = loudest > MeterFeed::clipLevel;
        auto guard = unity (numSamples);
        if (guarded)
        {
            history.restartFrom (history.current() * peakGuardGain (loudest));
            guard = GainRamp<Sample> (1.0, history.current() / history.previous(), numSamples);
        }

        const GainRamp<Sample> output (previousOutputGain, outputGain, numSamples);
        const auto pass = inputGain ? (guarded ? &applyToChannel<true, true> : &applyToChannel<true, false>)
                                    : (guarded ? &applyToChannel<false, true> : &applyToChannel<false, false>);
        ChannelStatsArray inputStats {};

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto [in, out] = pass (channels[channel], numSamples, input, gain, guard, output);
            if (channel < MeterFeed::maxChannels)
                inputStats[static_cast<std::size_t> (channel)] = in;
            if (channel < numOutputs)
            {
                meters.setClip (MeterStage::output, channel, out.clipped());
                meters.setLevel (MeterStage::output, channel, out.level (detection));
            }
        }

        if (inputGain)
            finishInputGain (*inputGain, inputStats, numChannels, numInputs, detection, meters);
        meters.setDisplayGain (history.current());
        previousOutputGain = outputGain;
    }

    const History& getHistory() const noexcept { return history; }

private:
    struct ChannelPass
    {
        ChannelStats input, output;
    };

    static GainRamp<Sample> unity (int numSamples) noexcept { return { 1.0, 1.0, numSamples }; }

    /** The channel after the input and broadband gains, measured without writing it.
        The ramps come by value, so the compiler knows the samples cannot change them. */
    static ChannelStats measureAfterGain (const Sample* samples, int numSamples, GainRamp<Sample> input,
                                          GainRamp<Sample> gain) noexcept
    {
        LaneStats<Sample> stats;
        dsp::forEachFourSamples<false> (samples, numSamples, [&] (auto& x, const auto& index) noexcept {
            input.scale (x, index);
            gain.scale (x, index);
            stats.add (x);
        });
        return stats.finish (numSamples);
    }

    template <bool measuresInput, bool guarded>
    static ChannelPass applyToChannel (Sample* samples, int numSamples, GainRamp<Sample> input, GainRamp<Sample> gain,
                                       GainRamp<Sample> guard, GainRamp<Sample> output) noexcept
    {
        LaneStats<Sample> in, out;

        dsp::forEachFourSamples<true> (samples, numSamples, [&] (auto& x, const auto& index) noexcept {
            input.scale (x, index);
            if constexpr (measuresInput)
                in.add (x);

            gain.scale (x, index);
            if constexpr (guarded)
                guard.scale (x, index);

            output.scale (x, index);
            out.add (x);
        });

        return { in.finish (numSamples), out.finish (numSamples) };
    }

    /** Sets the input meters and clip flags from each channel's stats after the input gain. */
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

    History history;
    double previousInputGain = 1.0, previousOutputGain = 1.0;
};
} // namespace kellwyn::dynamics
