#include "GainReductionMeter.h"

#include "PluginProcessor.h"

namespace kellwyn::morlisk
{
using dynamics::decibels;

GainReductionMeter::GainReductionMeter (MorliskAudioProcessor& processor)
    : meters (processor.getMeterFeed()),
      automation (processor.getAutomation()),
      numChannels (processor.getTotalNumInputChannels())
{
    setOpaque (true);

    for (auto* label : { &peakGainLabel, &peakFadeLabel })
    {
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setJustificationType (juce::Justification::centred);
        label->addMouseListener (this, false);
        addAndMakeVisible (*label);
    }

    peakGainLabel.setTooltip ("Shows peak Gain in db. Click to reset.");
    peakFadeLabel.setTooltip ("Shows peak Fade in db. Click to reset.");
    startTimer (33);
}

GainReductionMeter::~GainReductionMeter()
{
    stopTimer();
    peakGainLabel.removeMouseListener (this);
    peakFadeLabel.removeMouseListener (this);
}

bool GainReductionMeter::refresh()
{
    const auto resetGain = std::exchange (peakGainClicked, false) || peakGainLabel.isMouseButtonDown();
    const auto resetFade = std::exchange (peakFadeClicked, false) || peakFadeLabel.isMouseButtonDown();
    const auto peakGain = ballistics.getPeakGain(), peakFade = ballistics.getPeakFade();

    auto moved = ballistics.update (meters.getDisplayGain(), resetGain, resetFade);
    moved = dynamics::readClips (meters, clips, numChannels) || moved;

    const auto mode = automation.getMode();
    moved = moved || mode != shownMode;
    shownMode = mode;

    // The readouts stay empty until they first have something to show.
    if (resetGain || ballistics.getPeakGain() != peakGain)
        peakGainLabel.setText (dynamics::readoutText (decibels (ballistics.getPeakGain())), juce::dontSendNotification);
    if (resetFade || ballistics.getPeakFade() != peakFade)
        peakFadeLabel.setText (dynamics::readoutText (decibels (ballistics.getPeakFade())), juce::dontSendNotification);

    if (moved)
        repaint();
    return moved;
}

void GainReductionMeter::resized()
{
    const auto gainHeight = juce::jmin (labelHeight + 7, getHeight());
    peakGainLabel.setBounds (0, 0, getWidth(), gainHeight);
    const auto fadeHeight = juce::jmin (labelHeight, getHeight() - gainHeight);
    peakFadeLabel.setBounds (0, getHeight() - fadeHeight, getWidth(), fadeHeight);
}

void GainReductionMeter::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &peakGainLabel)
        peakGainClicked = true;
    else if (e.eventComponent == &peakFadeLabel)
        peakFadeClicked = true;
}

void GainReductionMeter::paint (juce::Graphics& g)
{
    const auto height = static_cast<float> (getHeight());
    const auto width = static_cast<float> (getWidth());
    const auto floorDb = std::abs (decibels (GainMeterBallistics::bottom));
    const auto pixelsPerDb = height / static_cast<float> (decibels (GainMeterBallistics::top) + floorDb);
    const auto yOf = [=] (double dB) { return height - static_cast<float> (dB + floorDb) * pixelsPerDb; };
    const auto y0 = yOf (0.0);

    g.fillAll (juce::Colours::black);

    g.setColour (juce::Colours::grey);
    for (const auto dB : { 3.0, -3.0, -6.0, -9.0 })
    {
        g.fillRect (0.0f, yOf (dB), 8.0f, 1.0f);
        g.fillRect (width - 8.0f, yOf (dB), 8.0f, 1.0f);
    }

    const auto boost = ballistics.getBoost();
    const auto boostTop = yOf (decibels (boost));
    g.setColour (boost > 1.4125375446227544 ? juce::Colours::violet : juce::Colours::blue);
    g.fillRect (8.0f, boostTop, width - 16.0f, y0 - boostTop);

    g.setColour (juce::Colours::white);
    g.fillRect (8.0f, yOf (decibels (ballistics.getBoostHold())), width - 16.0f, 1.0f);
    g.fillRect (8.0f, yOf (decibels (ballistics.getFadeHold())), width - 16.0f, 1.0f);

    juce::ColourGradient reduction (juce::Colours::green, 0.0f, height - y0, juce::Colours::red, 0.0f, yOf (-12.0), false);
    reduction.addColour (0.5, juce::Colours::yellow);
    g.setGradientFill (reduction);
    g.fillRect (8.0f, y0, width - 16.0f, (height - y0) - std::abs (static_cast<float> (decibels (ballistics.getFade()) + floorDb) * pixelsPerDb));

    const auto pointerY = yOf (decibels (ballistics.getPointer()));
    juce::Path pointer;
    pointer.addTriangle (0.0f, pointerY - 9.0f, 0.0f, pointerY + 9.0f, 8.0f, pointerY);
    pointer.addRectangle (7.0f, pointerY, width - 15.0f, 1.0f);
    pointer.addTriangle (width, pointerY - 9.0f, width, pointerY + 9.0f, width - 8.0f, pointerY);
    g.setColour (shownMode == dynamics::AutomationMode::write  ? juce::Colours::red.brighter (0.4f)
                 : shownMode == dynamics::AutomationMode::read ? juce::Colours::green.brighter (0.4f)
                                                               : juce::Colours::white);
    g.fillPath (pointer);

    dynamics::paintClipLamps (g, getWidth(), clips, numChannels);
}
} // namespace kellwyn::morlisk
