#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <type_traits>

namespace kellwyn
{
/** A plug-in's signal path in both precisions, Path<float> and Path<double>.
    Only the one of the precision the processor runs in (set by the host
    before prepareToPlay) is prepared, reset and asked; the block code takes
    its own with get<Sample>(). */
template <template <typename> class Path>
class SignalPaths
{
public:
    explicit SignalPaths (const juce::AudioProcessor& owner) noexcept : processor (owner) {}

    template <typename... Args>
    void prepare (const Args&... args)
    {
        if (usesDouble())
            doublePath.prepare (args...);
        else
            floatPath.prepare (args...);
    }

    template <typename... Args>
    void reset (const Args&... args) noexcept
    {
        if (usesDouble())
            doublePath.reset (args...);
        else
            floatPath.reset (args...);
    }

    /** What `read (path)` returns for the path in use. */
    template <typename Read>
    auto inUse (Read read) const noexcept
    {
        return usesDouble() ? read (doublePath) : read (floatPath);
    }

    template <typename Sample>
    Path<Sample>& get() noexcept
    {
        static_assert (std::is_same_v<Sample, float> || std::is_same_v<Sample, double>);

        if constexpr (std::is_same_v<Sample, float>)
            return floatPath;
        else
            return doublePath;
    }

private:
    bool usesDouble() const noexcept
    {
        return processor.getProcessingPrecision() == juce::AudioProcessor::doublePrecision;
    }

    const juce::AudioProcessor& processor;
    Path<float> floatPath;
    Path<double> doublePath;
};
} // namespace kellwyn
