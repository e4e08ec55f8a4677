#include "SpectroGram.h"

#include <cmath>

namespace
{
constexpr float floorDb = -100.0f;

/** Decibels as the display draws them: no level, and anything below the
    floor, is the floor (a bar of zero length). The top limit only keeps a
    runaway level finite; it lies far outside the component. */
float toDisplayDecibels (float level) noexcept
{
    if (! (level > 0.0f))
        return floorDb;

    return juce::jlimit (floorDb, -floorDb, 20.0f * std::log10 (level));
}
} // namespace

SpectroGram::SpectroGram (juce::AudioProcessorValueTreeState& parameters)
    : response (parameters, "response"),
      bandLimitMin (parameters, "bandlimitmin"),
      bandLimitMax (parameters, "bandlimitmax")
{
    setOpaque (true);
}

void SpectroGram::renderSpectrogram (const kellwyn::ombrel::FrameView& frame)
{
    if (frozen)
        return;

    analyser.analyse (frame, { response.load(), weighting, plus3db });
}

void SpectroGram::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const auto minDb = toDisplayDecibels (bandLimitMin.load());
    const auto maxDb = toDisplayDecibels (bandLimitMax.load());

    // The middle column holds the labels; each panel beside it spans 100 dB.
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto centre = width / 2.0f;
    const auto labelHalf = labelHalfWidth (width);
    const auto panel = (width - 2.0f * labelHalf) / 2.0f;
    const auto scale = panel / 100.0f;

    // Grid lines at -12, -24, -36, -48 and -60 dB on both sides.
    g.setColour (juce::Colours::grey);
    for (auto k : { 88.0f, 76.0f, 64.0f, 52.0f, 40.0f })
    {
        g.fillRect (juce::Rectangle<float> (panel - k * scale, 0.0f, 1.0f, height));
        g.fillRect (juce::Rectangle<float> (centre + labelHalf + k * scale, 0.0f, 1.0f, height));
    }

    juce::Path leftOutline, rightOutline;
    leftOutline.startNewSubPath (centre - labelHalf, height);
    rightOutline.startNewSubPath (centre + labelHalf, height);

    g.setFont (juce::Font (labelHalf / 1.6f));

    const auto bands = analyser.getBandCount();
    const auto rowHeight = bands > 0 ? height / static_cast<float> (bands) : 0.0f;
    const auto& labels = labelSelect == 1 ? kellwyn::ombrel::bandLabels : kellwyn::ombrel::bandEdges;
    constexpr auto coldestHue = 2.0f / 3.0f; // blue; the hottest, red, is 0

    for (int band = 0; band < bands; ++band)
    {
        const auto rowBottom = height - static_cast<float> (band) * rowHeight;
        const auto rowTop = height - static_cast<float> (band + 1) * rowHeight;

        g.setColour (juce::Colours::white);
        g.drawSingleLineText (juce::String (labels[size_t (band)]), static_cast<int> (centre),
                              static_cast<int> (rowBottom - 3.0f), juce::Justification::horizontallyCentred);

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto level = analyser.getLevel (channel, band);
            const auto decibels = toDisplayDecibels (level);
            const auto length = (decibels - floorDb) * scale;
            const auto hue = juce::jlimit (0.0f, coldestHue, coldestHue - (decibels - minDb) * coldestHue / (maxDb - minDb));
            g.setColour (juce::Colour (hue, 1.0f, juce::jmin (level * 100.0f, 1.0f), juce::uint8 (191)));

            auto& outline = channel == 0 ? leftOutline : rightOutline;
            const auto x = channel == 0 ? centre - labelHalf - length : centre + labelHalf + length;

            if (band == 0)
                outline.lineTo (x, height);

            g.fillRect (juce::Rectangle<float> (channel == 0 ? x : centre + labelHalf, rowTop, length, rowHeight));
            outline.lineTo (x, rowTop);
        }
    }

    leftOutline.lineTo (centre - labelHalf, 0.0f);
    leftOutline.closeSubPath();
    rightOutline.lineTo (centre + labelHalf, 0.0f);
    rightOutline.closeSubPath();

    g.setColour (juce::Colours::white);
    g.strokePath (leftOutline, juce::PathStrokeType (1.0f));
    g.strokePath (rightOutline, juce::PathStrokeType (1.0f));
}

void SpectroGram::mouseDown (const juce::MouseEvent& event)
{
    // Shown at the next repaint, which the editor's timer brings.
    const auto centre = static_cast<float> (getWidth()) / 2.0f;

    if (std::abs (event.position.x - centre) < 18.0f)
        labelSelect = 1 - labelSelect;
    else
        frozen = ! frozen;
}

//==============================================================================
WeightingButtons::WeightingButtons (SpectroGram& spectroGram)
    : display (spectroGram)
{
    pinkButton.setButtonText ("Pink");
    pinkButton.setTooltip ("Enables Pink Noise weighting of the displayed spectrum.  Pink Noise is the default.");
    pinkButton.setClickingTogglesState (true);
    pinkButton.setToggleState (true, juce::dontSendNotification);
    pinkButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff3838));
    pinkButton.onClick = [this] {
        const auto on = pinkButton.getToggleState();
        display.setWeighting (on);
        pinkButton.setButtonText (on ? "Pink" : "none");
    };
    pinkButton.addListener (this);
    addAndMakeVisible (pinkButton);

    plus3dbButton.setButtonText ("0db");
    plus3dbButton.setTooltip ("Enables +3db shelving of low end of pink weighting spectrum.  Default is disabled.");
    plus3dbButton.setClickingTogglesState (true);
    plus3dbButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff804868));
    plus3dbButton.onClick = [this] {
        const auto on = plus3dbButton.getToggleState();
        display.setPlus3db (on);
        plus3dbButton.setButtonText (on ? "+3db" : "0db");
    };
    addAndMakeVisible (plus3dbButton);
}

WeightingButtons::~WeightingButtons()
{
    pinkButton.removeListener (this);
}

void WeightingButtons::buttonClicked (juce::Button* button)
{
    // The shelf only shapes the pink weighting.
    if (button == &pinkButton)
        plus3dbButton.setEnabled (pinkButton.getToggleState());
}

void WeightingButtons::resized()
{
    const auto unit = static_cast<float> (getWidth()) / 40.0f;
    const auto scaled = [unit] (float v) { return static_cast<int> (v * unit); };
    pinkButton.setBounds (0, 0, scaled (40.0f), scaled (20.0f));
    plus3dbButton.setBounds (0, scaled (27.0f), scaled (40.0f), scaled (20.0f));
}
