#pragma once

#include "kit/dynamics/VUMeter.h"

namespace kellwyn::dynamics
{
/** What a reduction-only gain meter shows, tick by tick: the reduction bar
    falls at once and recovers at most 0.83 dB per tick; the hold line
    recovers at most 0.17 dB per tick. Gains are linear, limited below to the
    foot of the scale. */
class ReductionBallistics
{
public:
    explicit ReductionBallistics (double bottomOfScale) noexcept : bottom (bottomOfScale) {}

    /** One tick; returns whether the bar or the hold line moved. */
    bool update (double displayGain) noexcept
    {
        const auto previousFade = fade, previousHold = hold;
        const auto g = juce::jmax (displayGain, bottom);

        fade = g > previousFade ? juce::jmin (g, previousFade * 1.1) : g;
        hold = g > previousHold ? juce::jmin (g, previousHold * 1.02) : g;

        return fade != previousFade || hold != previousHold;
    }

    double getFade() const noexcept { return fade; }
    double getHold() const noexcept { return hold; }

private:
    double bottom;
    double fade = 1.0, hold = 1.0;
};

/** Clip lamps across the top of a gain meter, one per channel. */
inline void paintClipLamps (juce::Graphics& g, int width, const std::array<bool, MeterFeed::maxChannels>& clips, int numChannels)
{
    if (numChannels <= 0)
        return;

    const auto column = width / numChannels;
    g.setColour (juce::Colours::red);

    for (int i = 0; i < juce::jmin (numChannels, MeterFeed::maxChannels); ++i)
        if (clips[static_cast<std::size_t> (i)])
            g.fillRect (1 + i * column, 0, column - 2, 6);
}

/** Reads the stage-2 clip flags; returns whether any changed. */
inline bool readClips (const MeterFeed& feed, std::array<bool, MeterFeed::maxChannels>& clips, int numChannels) noexcept
{
    bool changed = false;

    for (int i = 0; i < juce::jmin (numChannels, MeterFeed::maxChannels); ++i)
    {
        const auto clip = feed.getClip (MeterStage::gain, i);
        changed = changed || clip != clips[static_cast<std::size_t> (i)];
        clips[static_cast<std::size_t> (i)] = clip;
    }

    return changed;
}

/** A vertical bar showing a dynamics processor's gain reduction from +1.25 dB
    at the top edge to -15 dB at the bottom, coloured by depth, with a hold
    line, scale ticks and clip lamps. It polls the processor every 33 ms and
    repaints only when what it shows has moved; a steady reduction stays on
    screen. P provides `const MeterFeed& getMeterFeed() const` and
    `getTotalNumInputChannels()`. */
template <class P>
class GainReductionMeter : public juce::Component,
                           private juce::Timer
{
public:
    static constexpr double top = 1.1547819846894583;     // +1.25 dB
    static constexpr double bottom = 0.17782794100389229; // -15 dB

    explicit GainReductionMeter (P& p)
        : processor (p), numChannels (p.getTotalNumInputChannels()), ballistics (bottom)
    {
        setOpaque (true);
        startTimer (33);
    }

    ~GainReductionMeter() override { stopTimer(); }

    /** One tick: reads the processor and repaints if anything shown moved.
        Returns whether it repainted. */
    bool refresh()
    {
        const auto barMoved = ballistics.update (processor.getMeterFeed().getDisplayGain());
        const auto clipsChanged = readClips (processor.getMeterFeed(), clips, numChannels);

        if (barMoved || clipsChanged)
            repaint();
        return barMoved || clipsChanged;
    }

    const ReductionBallistics& getBallistics() const noexcept { return ballistics; }

    void paint (juce::Graphics& g) override
    {
        const auto height = static_cast<float> (getHeight());
        const auto width = static_cast<float> (getWidth());
        const auto floorDb = std::abs (decibels (bottom));
        const auto pixelsPerDb = height / static_cast<float> (std::abs (decibels (top)) + floorDb);
        const auto yOf = [=] (double dB) { return height - static_cast<float> (dB + floorDb) * pixelsPerDb; };
        const auto y0 = yOf (0.0);

        g.fillAll (juce::Colours::black);

        const auto fade = ballistics.getFade();
        g.setColour (fade < 0.25118864315095796 ? juce::Colours::red
                     : fade < 0.35481338923357547 ? juce::Colours::orange
                     : fade < 0.5011872336272722 ? juce::Colours::yellow
                                                  : juce::Colours::green);
        g.fillRect (8.0f, y0, width - 16.0f, height - y0 - static_cast<float> (decibels (fade) + floorDb) * pixelsPerDb);

        g.setColour (juce::Colours::white);
        g.fillRect (0.0f, yOf (decibels (ballistics.getHold())), width, 1.0f);

        const std::pair<double, juce::Colour> ticks[] = { { -3.0, juce::Colours::green }, { -6.0, juce::Colours::yellow },
                                                          { -9.0, juce::Colours::orange }, { -12.0, juce::Colours::red } };
        for (const auto& [dB, colour] : ticks)
        {
            g.setColour (colour);
            g.fillRect (0.0f, yOf (dB), 8.0f, 1.0f);
            g.fillRect (width - 8.0f, yOf (dB), 8.0f, 1.0f);
        }

        paintClipLamps (g, getWidth(), clips, numChannels);
    }

private:
    void timerCallback() override { refresh(); }

    P& processor;
    const int numChannels;
    ReductionBallistics ballistics;
    std::array<bool, MeterFeed::maxChannels> clips {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionMeter)
};
} // namespace kellwyn::dynamics
