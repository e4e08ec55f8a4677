#pragma once

#include "kit/dynamics/GainMeter.h"

class TrevaneAudioProcessor;

namespace kellwyn::trevane
{
/** The boost scale: -0.5 dB at the bottom edge to +6.5 dB at the top. The
    bar stands on the 0 dB line and rises at once; it falls at most 0.92 dB
    per tick and its hold line 0.18 dB per tick. The bar is blue, purple
    above +3 dB, violet above +4.5 dB and white above +5.5 dB. */
struct BoostScale
{
    static constexpr double top = 2.1134890398366468;     // +6.5 dB
    static constexpr double bottom = 0.94406087628592339; // -0.5 dB
    static constexpr double barFactor = 0.9, holdFactor = 0.98;
    static constexpr bool boosts = true;

    static juce::Colour barColour (double gain)
    {
        return gain > 1.8836490894898006   ? juce::Colours::white  // above +5.5 dB
               : gain > 1.6788040181225603 ? juce::Colours::violet // above +4.5 dB
               : gain > 1.4125375446227544 ? juce::Colours::purple // above +3 dB
                                           : juce::Colours::blue;
    }

    // clang-format off
    static inline const std::pair<double, juce::Colour> ticks[] = { { 1.5, juce::Colours::blue }, { 3.0, juce::Colours::blue },
                                                                    { 4.5, juce::Colours::violet }, { 6.0, juce::Colours::violet } };
    // clang-format on
};
} // namespace kellwyn::trevane

/** Trevane's boost meter: the current boost gain on the boost scale, with
    its hold line and clip lamps. */
class TransientBoostMeter : public kellwyn::dynamics::GainMeter<TrevaneAudioProcessor, kellwyn::trevane::BoostScale>
{
public:
    using GainMeter::GainMeter;
};
