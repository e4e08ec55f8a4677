#pragma once

#include "kit/dynamics/SideChain.h"

namespace kellwyn::trevane
{
/** Trevane's gain law: while the low-passed side chain lies in the 12 dB
    window just below the threshold, the signal is lifted, most (almost
    +6 dB) at the window's lower edge and not at all at the threshold;
    outside the window the gain is unity. The new gain enters a four-block
    recursive average together with a fixed unity term, which pulls it
    halfway back to unity: a steady raw gain g settles at (g + 1) / 2. */
struct BoostLaw
{
    static constexpr int historyLength = 4;
    static constexpr dynamics::SideChainShape sideChain = dynamics::SideChainShape::lowPass;

    double threshold; // linear

    /** The lower edge of the window, 12 dB below the threshold. */
    double lowerEdge() const noexcept { return threshold * 0.25118864315095796; }

    /** The raw gain of one block for the side-chain level: 1.5 at half the
        threshold, about 1.997 just inside the lower edge. */
    double gain (double level) const noexcept
    {
        if (lowerEdge() < level && level < threshold)
            return 1.0 + (threshold - level) / (0.5 * threshold + level);
        return 1.0;
    }

    /** The new gain and a unity term with weight 0.2 each; the three earlier
        smoothed gains carry the rest. */
    double smooth (double newGain, double sumOfOlder) const noexcept { return (sumOfOlder + newGain + 1.0) * 0.2; }
};
} // namespace kellwyn::trevane
