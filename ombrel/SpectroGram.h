#pragma once

#include "BandAnalyser.h"
#include "kit/Parameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The spectrum display: left and right band levels as two mirrored
    horizontal bar graphs, low bands at the bottom, with the band frequencies
    in the middle column. Bars are coloured from blue at "bandlimitmin" to red
    at "bandlimitmax". A click on the middle column switches its labels between
    centre frequencies and upper band edges; a click elsewhere freezes or
    resumes the picture. */
class SpectroGram : public juce::Component
{
public:
    explicit SpectroGram (juce::AudioProcessorValueTreeState& parameters);

    /** Analyses a frame handed over by the processor (it is transformed in
        place); does nothing while frozen. The caller repaints. */
    void renderSpectrogram (const kellwyn::ombrel::FrameView&);

    void setWeighting (bool on) noexcept { weighting = on; }
    void setPlus3db (bool on) noexcept { plus3db = on; }

    const kellwyn::ombrel::BandAnalyser& getAnalyser() const noexcept { return analyser; }
    bool isFrozen() const noexcept { return frozen; }
    bool showsBandEdges() const noexcept { return labelSelect == 0; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Half the width of the middle column, for a display of the given width. */
    static float labelHalfWidth (float width) noexcept { return 0.07767f * width / 2.0f; }

private:
    kellwyn::ParameterHandle response, bandLimitMin, bandLimitMax;
    kellwyn::ombrel::BandAnalyser analyser;

    bool weighting = true, plus3db = false;
    int labelSelect = 1; // 1: band labels (centre frequencies), 0: upper band edges
    bool frozen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectroGram)
};

/** Two toggles under the display: pink weighting ("Pink" / "none") and its
    low-end shelf ("+3db" / "0db"), which is only available with weighting on.
    The editor attaches them to "weighting" and "plus3db". */
class WeightingButtons : public juce::Component,
                         private juce::Button::Listener
{
public:
    explicit WeightingButtons (SpectroGram&);
    ~WeightingButtons() override;

    juce::TextButton& getPinkButton() noexcept { return pinkButton; }
    juce::TextButton& getPlus3dbButton() noexcept { return plus3dbButton; }

    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    SpectroGram& display;
    juce::TextButton pinkButton, plus3dbButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WeightingButtons)
};
