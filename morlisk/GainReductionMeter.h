#pragma once

#include "kit/dynamics/DynamicsAutomation.h"
#include "kit/dynamics/GainReductionMeter.h"

#include <tuple>

class MorliskAudioProcessor;

namespace kellwyn::morlisk
{
/** What Morlisk's gain meter shows, tick by tick (linear gains):
    - a boost bar above the 0 dB line for gains above unity, rising at once and
      falling at most 0.35 dB per tick, with a hold line falling 0.087 dB per tick;
    - a reduction bar below it, falling at once and recovering at most 0.34 dB
      per tick, with a hold line recovering 0.086 dB per tick, never below the
      foot of the scale;
    - a pointer at the current gain and two readouts: the highest gain and the
      lowest gain since the last click on each. */
class GainMeterBallistics
{
public:
    static constexpr double top = 1.9952623149688797;     // +6 dB
    static constexpr double bottom = 0.22387211385683395; // -13 dB

    /** One tick from the processor's gain; returns whether anything shown moved. */
    bool update (double displayGain, bool resetPeakGain, bool resetPeakFade) noexcept
    {
        const auto shown = [this] { return std::make_tuple (boost, fade, boostHold, fadeHold, pointer, peakGain, peakFade); };
        const auto before = shown();

        const auto previousBoost = boost, previousFade = fade;
        const auto previousBoostHold = boostHold, previousFadeHold = fadeHold;
        const auto g = displayGain;

        boost = g > 1.0 ? g : 1.0;
        fade = g > 1.0 ? 1.0 : juce::jmax (g, bottom);
        boostHold = boost;
        fadeHold = fade;
        pointer = juce::jmax (bottom, g);

        if (resetPeakGain || pointer > peakGain)
            peakGain = resetPeakGain ? 1.0 : pointer;
        if (resetPeakFade || pointer < peakFade)
            peakFade = resetPeakFade ? 1.0 : pointer;

        if (boost < previousBoost)
            boost = juce::jmax (boost, previousBoost * 0.96);
        if (fade > previousFade)
            fade = juce::jmin (fade, previousFade * 1.04);
        if (boostHold < previousBoostHold)
            boostHold = juce::jmax (boostHold, previousBoostHold * 0.99);
        if (fadeHold > previousFadeHold)
            fadeHold = juce::jmin (fadeHold, previousFadeHold * 1.01);

        return shown() != before;
    }

    double getBoost() const noexcept { return boost; }
    double getFade() const noexcept { return fade; }
    double getBoostHold() const noexcept { return boostHold; }
    double getFadeHold() const noexcept { return fadeHold; }
    /** Where the automation pointer stands: the current gain, at least the foot of the scale. */
    double getPointer() const noexcept { return pointer; }
    double getPeakGain() const noexcept { return peakGain; }
    double getPeakFade() const noexcept { return peakFade; }

private:
    double boost = 1.0, fade = 1.0, boostHold = 1.0, fadeHold = 1.0, pointer = 1.0;
    double peakGain = 1.0, peakFade = 1.0;
};

/** Morlisk's gain meter: reduction and articulation boost on one scale from
    +6 dB at the top edge to -13 dB at the bottom, with hold lines, a pointer
    coloured by the "dynamics" automation mode, clip lamps, and two
    click-to-reset readouts (peak gain above, peak fade below). It polls the
    processor every 33 ms and repaints only when what it shows has moved; a
    steady gain stays on screen. */
class GainReductionMeter : public juce::Component,
                           private juce::Timer
{
public:
    static constexpr int labelHeight = 20;

    explicit GainReductionMeter (MorliskAudioProcessor&);
    ~GainReductionMeter() override;

    /** One tick: reads the processor and repaints if anything shown moved.
        Returns whether it repainted. */
    bool refresh();

    const GainMeterBallistics& getBallistics() const noexcept { return ballistics; }
    juce::Label& getPeakGainLabel() noexcept { return peakGainLabel; }
    juce::Label& getPeakFadeLabel() noexcept { return peakFadeLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override { refresh(); }

    const dynamics::MeterFeed& meters;
    const dynamics::DynamicsAutomation& automation;
    const int numChannels;
    GainMeterBallistics ballistics;
    std::array<bool, dynamics::MeterFeed::maxChannels> clips {};
    dynamics::AutomationMode shownMode = dynamics::AutomationMode::off;
    juce::Label peakGainLabel, peakFadeLabel;
    bool peakGainClicked = false, peakFadeClicked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainReductionMeter)
};
} // namespace kellwyn::morlisk
