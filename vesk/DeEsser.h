#pragma once

#include "kit/dynamics/SideChain.h"

#include <cmath>

namespace kellwyn::vesk
{
/** The ends of the "depth" range; the law uses the depth's position in it. */
inline constexpr float minimumDepth = 1.0f;
inline constexpr float maximumDepth = 10.0f;

/** Vesk's gain law: a high-passed side chain above the threshold pulls the
    gain down logarithmically. The depth lowers the threshold the logarithm is
    taken against (to a tenth of it at depth 10), while the threshold itself
    still decides when the cut starts, so crossing it drops the gain at once
    to 1 - log10 (1 / (1 - 0.9 d)): -0.89 dB at depth 3, all the way at
    depth 10. The new gain enters a five-block recursive average. */
struct DeEsserLaw
{
    static constexpr int historyLength = 5;
    static constexpr dynamics::SideChainShape sideChain = dynamics::SideChainShape::highPass;

    double threshold; // linear
    double depth;     // minimumDepth to maximumDepth

    /** The raw gain of one block for the side-chain level. The logarithm
        keeps falling as the level rises; the gain stops at zero (full cut)
        rather than turning the signal over. */
    double gain (double level) const noexcept
    {
        if (! (threshold < level))
            return 1.0;

        const auto d = (depth - double (minimumDepth)) / (double (maximumDepth) - double (minimumDepth));
        const auto scaledThreshold = threshold * (1.0 - 0.9 * d);
        return juce::jmax (0.0, 1.0 - std::log10 (level / scaledThreshold));
    }

    /** The new gain with weight 0.2; the four earlier smoothed gains carry the rest. */
    double smooth (double newGain, double sumOfOlder) const noexcept { return (newGain + sumOfOlder) * 0.2; }
};
} // namespace kellwyn::vesk
