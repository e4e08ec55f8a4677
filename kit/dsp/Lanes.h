#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace kellwyn::dsp
{
/** Two or four samples as one value of the compiler's vector extension (GCC
    and Clang), which becomes the processor's vector instructions. Operators
    work lane by lane, and each lane computes exactly what plain code computes
    for its sample, so a loop over lanes gives the same numbers as the loop it
    replaces. */
template <typename Sample, int numLanes>
struct LanesOf
{
    typedef Sample Type __attribute__ ((vector_size (numLanes * sizeof (Sample))));
};

/** The widest vector the target computes in one instruction, in bytes. */
#if defined(__AVX__)
inline constexpr std::size_t widestLanes = 32;
#else
inline constexpr std::size_t widestLanes = 16;
#endif

/** Two channels side by side. */
template <typename Sample>
using TwoLanes = typename LanesOf<Sample, 2>::Type;

/** Four consecutive samples of a channel. */
template <typename Sample>
using FourLanes = typename LanesOf<Sample, 4>::Type;

/** peak = std::max (peak, std::abs (x)) in every lane: a NaN leaves the peak
    alone. In place, as every helper here, so no vector is passed by value
    and the calling convention stays out of it. */
template <typename Lanes>
void raisePeak (Lanes& peak, const Lanes& x) noexcept
{
    if constexpr (sizeof (Lanes) > widestLanes)
    {
        // In halves the target's vectors hold: a wider comparison would be
        // done lane by lane.
        using Sample = std::remove_reference_t<decltype (x[0])>;
        using Half = typename LanesOf<Sample, int (sizeof (Lanes) / sizeof (Sample) / 2)>::Type;
        Half peaks[2], values[2];
        std::memcpy (peaks, &peak, sizeof (peak));
        std::memcpy (values, &x, sizeof (x));
        raisePeak (peaks[0], values[0]);
        raisePeak (peaks[1], values[1]);
        std::memcpy (&peak, peaks, sizeof (peak));
    }
    else
    {
        // The sign bits cleared (a comparison gives the integer lanes of the same width).
        using Bits = decltype (x < peak); // NOLINT(misc-redundant-expression): only the type of a comparison is taken
        const auto magnitude = (Lanes) ((Bits) x & ~(Bits) (-Lanes {}));
        peak = peak < magnitude ? magnitude : peak;
    }
}

/** sum += (double) x * (double) x in every lane. */
template <typename WideLanes, typename Lanes>
void addSquares (WideLanes& sum, const Lanes& x) noexcept
{
    const auto wide = __builtin_convertvector(x, WideLanes);
    sum += wide * wide;
}

/** Runs step (x, index) over a block: four samples at a time as FourLanes
    (sample i in lane i % 4, index holding the samples' positions), then one
    at a time for the samples after the last whole four. The step may change
    x; when Writes, the result is stored back. Always inlined, so the step's
    accumulators stay in registers. */
template <bool Writes, typename Sample, typename Step>
[[gnu::always_inline]] inline void forEachFourSamples (Sample* samples, int numSamples, Step&& step) noexcept
{
    using Value = std::remove_const_t<Sample>;
    FourLanes<Value> index { 0, 1, 2, 3 };
    int i = 0;

    for (; i + 4 <= numSamples; i += 4, index += 4)
    {
        FourLanes<Value> x;
        std::memcpy (&x, samples + i, sizeof (x));
        step (x, index);
        if constexpr (Writes)
            std::memcpy (samples + i, &x, sizeof (x));
    }

    for (; i < numSamples; ++i)
    {
        Value x = samples[i];
        step (x, static_cast<Value> (i));
        if constexpr (Writes)
            samples[i] = x;
    }
}
} // namespace kellwyn::dsp
