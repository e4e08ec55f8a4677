#pragma once

#include <juce_core/juce_core.h>

#include <iterator>

namespace kellwyn
{
/** What an editor shows above its meters or display for the number of input
    channels: "None", "Mono", "Stereo", "LCR", "Quad", "Srnd50", "Srnd51",
    "Srnd70" or "Srnd71"; nothing beyond eight channels. */
inline juce::String channelSetName (int numChannels)
{
    static const char* const names[] = { "None", "Mono", "Stereo", "LCR", "Quad", "Srnd50", "Srnd51", "Srnd70", "Srnd71" };
    return juce::isPositiveAndBelow (numChannels, static_cast<int> (std::size (names))) ? names[numChannels] : "";
}
} // namespace kellwyn
