#pragma once

#include "kit/dynamics/MeterFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace kellwyn::dynamics
{
/** dB of a linear value with the framework's -100 dB floor. */
inline double decibels (double gain) noexcept
{
    return juce::Decibels::gainToDecibels (gain);
}

/** Readout text of a value in dB: two decimals, a sign, " dB", and
    "-INF dB" at the -100 dB floor. */
inline juce::String readoutText (double dB)
{
    return juce::Decibels::toString (dB, 2);
}

/** What a level meter shows for one measuring point, tick by tick: per
    channel a bar that rises at once and falls 0.915 dB per tick, a hold line
    that falls 0.175 dB per tick, the clip flag, and one readout holding the
    highest bar until a hold line decays to the floor or the user resets it. */
class LevelMeterBallistics
{
public:
    static constexpr double top = 6.0;      // dB at the top edge
    static constexpr double bottom = -30.0; // dB at the bottom edge

    explicit LevelMeterBallistics (int channels) noexcept
        : numChannels (juce::jlimit (0, MeterFeed::maxChannels, channels))
    {
        levels.fill (1.0);
        holds.fill (1.0);
    }

    /** One tick from the processor's values; returns whether the bars, hold
        lines or clip lamps moved. */
    bool update (const MeterFeed& feed, MeterStage stage, bool resetReadout) noexcept
    {
        bool moved = false;

        for (int i = 0; i < numChannels; ++i)
        {
            const auto ch = static_cast<std::size_t> (i);
            const auto d = juce::jmax (decibels (feed.getLevel (stage, i)), bottom);
            const auto previousLevel = levels[ch], previousHold = holds[ch];
            const auto previousClip = clips[ch];

            levels[ch] = levels[ch] > d ? decibels (0.9 * juce::Decibels::decibelsToGain (levels[ch])) : d;

            if (holds[ch] > d)
            {
                holds[ch] = decibels (0.98 * juce::Decibels::decibelsToGain (holds[ch]));
                resetReadout = resetReadout || holds[ch] <= bottom;
            }
            else
            {
                holds[ch] = d;
            }

            peak = juce::jmax (peak, levels[ch]);
            clips[ch] = feed.getClip (stage, i);
            moved = moved || levels[ch] != previousLevel || holds[ch] != previousHold || clips[ch] != previousClip;
        }

        if (resetReadout)
            peak = bottom;

        return moved;
    }

    int getNumChannels() const noexcept { return numChannels; }
    double getLevel (int channel) const noexcept { return levels[static_cast<std::size_t> (channel)]; }
    double getHold (int channel) const noexcept { return holds[static_cast<std::size_t> (channel)]; }
    bool getClip (int channel) const noexcept { return clips[static_cast<std::size_t> (channel)]; }
    /** The readout's value in dB. */
    double getPeak() const noexcept { return peak; }

private:
    int numChannels;
    std::array<double, MeterFeed::maxChannels> levels {}, holds {};
    std::array<bool, MeterFeed::maxChannels> clips {};
    double peak = bottom;
};

/** Vertical level bars, one per channel, for one measuring point of a
    dynamics processor (input or output), from -30 dB to +6 dB, with hold
    lines, clip lamps and a click-to-reset peak readout above the bars.
    It polls the processor's meter feed every 33 ms and repaints only when
    what it shows has moved. P provides `const MeterFeed& getMeterFeed() const`. */
template <class P>
class VUMeter : public juce::Component,
                private juce::Timer
{
public:
    static constexpr int labelHeight = 20;

    VUMeter (int numChannels, int stageIndex, P& p)
        : processor (p), stage (static_cast<MeterStage> (stageIndex)), ballistics (numChannels)
    {
        setOpaque (true);
        peakLabel.setColour (juce::Label::backgroundColourId, juce::Colours::white);
        peakLabel.setColour (juce::Label::textColourId, juce::Colours::black);
        peakLabel.setJustificationType (juce::Justification::centred);
        peakLabel.setTooltip ("Displays highest RMS or peak for all channels.\nDefaults to lowest meter level.\nClick to reset.");
        peakLabel.setText (readoutText (LevelMeterBallistics::bottom), juce::dontSendNotification);
        peakLabel.addMouseListener (this, false);
        addAndMakeVisible (peakLabel);
        startTimer (33);
    }

    ~VUMeter() override
    {
        stopTimer();
        peakLabel.removeMouseListener (this);
    }

    /** One tick: reads the processor and repaints if anything shown moved.
        Returns whether it repainted. */
    bool refresh()
    {
        const auto reset = std::exchange (resetClicked, false) || peakLabel.isMouseButtonDown();
        const auto moved = ballistics.update (processor.getMeterFeed(), stage, reset);

        const auto peak = ballistics.getPeak();
        peakLabel.setColour (juce::Label::textColourId, peak >= 0.0 ? juce::Colours::red : juce::Colours::black);
        peakLabel.setText (readoutText (peak), juce::dontSendNotification);

        if (moved)
            repaint();
        return moved;
    }

    const LevelMeterBallistics& getBallistics() const noexcept { return ballistics; }
    juce::Label& getPeakLabel() noexcept { return peakLabel; }

    void resized() override
    {
        peakLabel.setBounds (0, 0, getWidth(), juce::jmin (labelHeight, getHeight()));
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);

        const auto meterHeight = static_cast<float> (getHeight() - juce::jmin (labelHeight, getHeight()));
        const auto width = static_cast<float> (getWidth());
        const auto span = static_cast<float> (LevelMeterBallistics::top - LevelMeterBallistics::bottom);
        const auto yOf = [=] (double dB) { return meterHeight - (static_cast<float> (dB) + 30.0f) * meterHeight / span; };

        g.setOrigin (0, labelHeight);

        juce::ColourGradient lit (juce::Colours::red, 0.0f, 0.0f, juce::Colours::green, 0.0f, 0.6f * meterHeight, false);
        lit.addColour (0.6, juce::Colours::yellow);
        auto unlit = lit;
        unlit.multiplyOpacity (0.2f);
        g.setGradientFill (unlit);
        g.fillRect (g.getClipBounds());

        g.setColour (juce::Colours::white);
        g.fillRect (0.0f, yOf (0.0), width, 1.0f);

        const auto numChannels = ballistics.getNumChannels();
        if (numChannels == 0)
            return;

        const auto column = width / static_cast<float> (numChannels);
        for (int i = 0; i < numChannels; ++i)
        {
            const auto x = static_cast<float> (i) * column + 1.0f;
            const auto barWidth = column - 2.0f;

            if (ballistics.getClip (i))
            {
                g.setColour (juce::Colours::red);
                g.fillRect (x, 0.0f, barWidth, 6.0f);
            }

            const auto level = ballistics.getLevel (i);
            g.setGradientFill (lit);
            g.fillRect (x, yOf (level), barWidth, (static_cast<float> (level) + 30.0f) * meterHeight / span);
            g.fillRect (x, yOf (ballistics.getHold (i)), barWidth, 1.0f);
        }
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.eventComponent == &peakLabel)
            resetClicked = true;
    }

private:
    void timerCallback() override { refresh(); }

    P& processor;
    const MeterStage stage;
    LevelMeterBallistics ballistics;
    juce::Label peakLabel;
    bool resetClicked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
} // namespace kellwyn::dynamics
