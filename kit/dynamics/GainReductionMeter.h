#pragma once

#include "kit/dynamics/GainMeter.h"

namespace kellwyn::dynamics
{
/** The reduction scale: +1.25 dB at the top edge to -15 dB at the bottom, the
    bar coloured by depth. The bar falls at once and recovers at most 0.83 dB
    per tick; the hold line recovers at most 0.17 dB per tick. */
struct ReductionScale
{
    static constexpr double top = 1.1547819846894583;     // +1.25 dB
    static constexpr double bottom = 0.17782794100389229; // -15 dB
    static constexpr double barFactor = 1.1, holdFactor = 1.02;
    static constexpr bool boosts = false;

    static juce::Colour barColour (double gain)
    {
        return gain < 0.25118864315095796   ? juce::Colours::red    // below -12 dB
               : gain < 0.35481338923357547 ? juce::Colours::orange // below -9 dB
               : gain < 0.5011872336272722  ? juce::Colours::yellow // below -6 dB
                                            : juce::Colours::green;
    }

    // clang-format off
    static inline const std::pair<double, juce::Colour> ticks[] = { { -3.0, juce::Colours::green }, { -6.0, juce::Colours::yellow },
                                                                    { -9.0, juce::Colours::orange }, { -12.0, juce::Colours::red } };
    // clang-format on
};

/** A dynamics processor's gain reduction on the reduction scale (Vesk). */
template <class P>
using GainReductionMeter = GainMeter<P, ReductionScale>;
} // namespace kellwyn::dynamics
