#pragma once

#include "kit/dynamics/VUMeter.h"

namespace kellwyn::dynamics
{
/** What a one-sided gain meter shows, tick by tick: a bar and a hold line
    that follow the gain at once in one direction and at most a factor per
    tick in the other. A reduction meter falls at once and recovers slowly
    (factors above 1); a boost meter rises at once and falls slowly (factors
    below 1). Gains are linear, limited below to the foot of the scale. */
class BarBallistics
{
public:
    BarBallistics (double bottomOfScale, double barFactor, double holdFactor) noexcept
        : bottom (bottomOfScale), barStep (barFactor), holdStep (holdFactor)
    {
    }

    /** One tick; returns whether the bar or the hold line moved. */
    bool update (double displayGain) noexcept
    {
        const auto previousBar = bar, previousHold = hold;
        const auto g = juce::jmax (displayGain, bottom);

        bar = follow (g, previousBar, barStep);
        hold = follow (g, previousHold, holdStep);

        return bar != previousBar || hold != previousHold;
    }

    double getBar() const noexcept { return bar; }
    double getHold() const noexcept { return hold; }

private:
    /** Moves from `previous` towards g: at once, or at most `step` per tick
        when g lies in the step's direction. */
    static double follow (double g, double previous, double step) noexcept
    {
        if (step > 1.0 && g > previous)
            return juce::jmin (g, previous * step);
        if (step < 1.0 && g < previous)
            return juce::jmax (g, previous * step);
        return g;
    }

    double bottom, barStep, holdStep;
    double bar = 1.0, hold = 1.0;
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

/** A vertical bar showing a dynamics processor's broadband gain on a decibel
    scale, drawn from the 0 dB line towards the gain, with a hold line
    across the full width, scale ticks at both edges and clip lamps. It polls
    the processor every 33 ms and repaints only when what it shows has moved;
    a steady gain stays on screen.

    Scale provides the ends of the scale (`top`, `bottom`, linear), the
    ballistics factors (`barFactor`, `holdFactor`), `boosts` (the bar stands
    above the 0 dB line rather than below it), `barColour (gain)` and `ticks`
    (dB and colour pairs). P provides `const MeterFeed& getMeterFeed() const`
    and `getTotalNumInputChannels()`. */
template <class P, class Scale>
class GainMeter : public juce::Component,
                  private juce::Timer
{
public:
    static constexpr double top = Scale::top;
    static constexpr double bottom = Scale::bottom;

    explicit GainMeter (P& p)
        : processor (p), numChannels (p.getTotalNumInputChannels()), ballistics (bottom, Scale::barFactor, Scale::holdFactor)
    {
        setOpaque (true);
        startTimer (33);
    }

    ~GainMeter() override { stopTimer(); }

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

    const BarBallistics& getBallistics() const noexcept { return ballistics; }

    void paint (juce::Graphics& g) override
    {
        const auto height = static_cast<float> (getHeight());
        const auto width = static_cast<float> (getWidth());
        const auto floorDb = std::abs (decibels (bottom));
        const auto pixelsPerDb = height / static_cast<float> (std::abs (decibels (top)) + floorDb);
        const auto yOf = [=] (double dB) { return height - static_cast<float> (dB + floorDb) * pixelsPerDb; };
        const auto y0 = yOf (0.0);

        g.fillAll (juce::Colours::black);

        const auto bar = ballistics.getBar();
        const auto barEnd = yOf (decibels (bar));
        if (Scale::boosts ? bar > 1.0 : bar < 1.0)
        {
            g.setColour (Scale::barColour (bar));
            g.fillRect (8.0f, juce::jmin (y0, barEnd), width - 16.0f, std::abs (barEnd - y0));
        }

        g.setColour (juce::Colours::white);
        g.fillRect (0.0f, yOf (decibels (ballistics.getHold())), width, 1.0f);

        for (const auto& [dB, colour] : Scale::ticks)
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
    BarBallistics ballistics;
    std::array<bool, MeterFeed::maxChannels> clips {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMeter)
};
} // namespace kellwyn::dynamics
