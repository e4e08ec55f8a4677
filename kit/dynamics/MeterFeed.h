#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace kellwyn::dynamics
{
/** Where a level or clip flag was taken. */
enum class MeterStage
{
    input = 0,  // after the input gain
    output = 1, // after the output gain
    gain = 2    // after the broadband gain, before the peak guard (clip flags only)
};

/** The values a dynamics processor shows in its editor: per-channel levels and
    clip flags for each stage, and the current broadband gain.

    The audio thread writes them at the end of a block and the editor's meters
    read them on the message thread, so each value is an atomic of its own. A
    reader may see values from two different blocks, which only affects one
    frame of a display: no ordering between them is needed. */
class MeterFeed
{
public:
    static constexpr int numStages = 3;
    static constexpr int maxChannels = 8;

    /** A level above this (0.95, about -0.45 dBFS) counts as clipping. */
    static constexpr double clipLevel = 0.95;

    // Audio thread (and reset() on the message thread while no block runs).
    void setLevel (MeterStage stage, int channel, double linearLevel) noexcept
    {
        if (isChannel (channel))
            levels[index (stage)][index (channel)].store (linearLevel, std::memory_order_relaxed);
    }

    void setClip (MeterStage stage, int channel, bool clipped) noexcept
    {
        if (isChannel (channel))
            clips[index (stage)][index (channel)].store (clipped, std::memory_order_relaxed);
    }

    void setDisplayGain (double linearGain) noexcept { gain.store (linearGain, std::memory_order_relaxed); }

    /** Every level and flag back to zero, the gain back to unity. */
    void clear() noexcept
    {
        for (auto& stage : levels)
            for (auto& level : stage)
                level.store (0.0, std::memory_order_relaxed);

        for (auto& stage : clips)
            for (auto& clip : stage)
                clip.store (false, std::memory_order_relaxed);

        setDisplayGain (1.0);
    }

    // Any thread.
    double getLevel (MeterStage stage, int channel) const noexcept
    {
        return isChannel (channel) ? levels[index (stage)][index (channel)].load (std::memory_order_relaxed) : 0.0;
    }

    bool getClip (MeterStage stage, int channel) const noexcept
    {
        return isChannel (channel) && clips[index (stage)][index (channel)].load (std::memory_order_relaxed);
    }

    /** The processor's current broadband gain as a linear factor. */
    double getDisplayGain() const noexcept { return gain.load (std::memory_order_relaxed); }

private:
    static bool isChannel (int channel) noexcept { return channel >= 0 && channel < maxChannels; }
    static std::size_t index (int i) noexcept { return static_cast<std::size_t> (i); }
    static std::size_t index (MeterStage s) noexcept { return static_cast<std::size_t> (s); }

    template <typename T>
    using Grid = std::array<std::array<std::atomic<T>, maxChannels>, numStages>;

    Grid<double> levels {};
    Grid<bool> clips {};
    std::atomic<double> gain { 1.0 };
};
} // namespace kellwyn::dynamics
