#pragma once

#include "kit/dynamics/AutomationButtons.h"
#include "kit/dynamics/VUMeter.h"
#include "kit/gui/Buttons.h"
#include "kit/gui/EditorBase.h"
#include "kit/gui/LookAndFeel.h"
#include "kit/gui/Sliders.h"

#include <utility>
#include <vector>

namespace kellwyn::dynamics
{
/** The values in which the windows of the dynamics plug-ins differ. */
struct DynamicsEditorStyle
{
    int width; // the height is always 420
    juce::uint32 background;
    const char* title;
    int trademarkOffset;                            // "TM" this far right of the title's centre
    float bevelDarker, bevelBrighter;               // the bevel around the centre meter, from the panel colour
    float captionContrast;                          // the captions against the background
    const char* meterCaption;                       // above the centre meter
    std::vector<std::pair<const char*, int>> scale; // texts beside the centre meter and their baselines
    int inOutInset;                                 // "In" and "Out" this far from the window's edges
};

/** What the windows of Trevane, Vesk and Morlisk share: the title strip with
    the bypass, help and information buttons; input and output level meters
    above their gain faders in the outer columns; the middle panel with the
    plug-in's gain meter in a bevel, its scale, the detection-mode button, a
    row of knobs and the automation selector; the host track at the bottom. */
class DynamicsEditorFrame : public EditorBase
{
public:
    static constexpr int editorHeight = 420;

    void paint (juce::Graphics&) override;
    juce::Colour getBackgroundColour() const override { return juce::Colour (style.background); }

protected:
    DynamicsEditorFrame (ProcessorBase&, const DynamicsEditorStyle&);

    /** Places the frame's widgets (given here, as the template below owns
        them) and returns the horizontal centre of the middle panel. */
    int layOut (juce::Component& inputFader, juce::Component& inputMeter, juce::Component& outputFader,
                juce::Component& outputMeter, juce::Component& centreMeter, juce::Component& modeButton,
                juce::Component& bypassButton, juce::Component& automation, juce::Component& help, juce::Component& info);

    /** A row of knobs centred under the gain meter. */
    static void placeKnobs (int centre, std::initializer_list<juce::Component*>);

    static constexpr int meterWidth = 56, gainMeterHeight = 170, levelMeterHeight = 130, faderHeight = 200;
    static constexpr int knobSize = 60, buttonWidth = 66, buttonHeight = 20;

    // First, so that the look and feel outlives every widget.
    juce::SharedResourcePointer<DefaultLookAndFeel> lookAndFeel;
    const DynamicsEditorStyle& style;
    const int numInputs, numOutputs;

private:
    juce::Rectangle<int> area, titleArea;
    juce::TooltipWindow tooltipWindow { this, 700 };
};

/** The frame's widgets for processor P, with the plug-in's gain meter
    CentreMeter (constructed from P&). The plug-in's editor adds its knobs,
    attaches them and places them with placeKnobs() after calling resized(). */
template <class P, class CentreMeter>
class DynamicsEditor : public DynamicsEditorFrame
{
public:
    DynamicsEditor (P& p, juce::AudioProcessorValueTreeState& parameters, const DynamicsEditorStyle& s)
        : DynamicsEditorFrame (p, s),
          inputGainAttachment (parameters, "inputgain", inputGainSlider),
          outputGainAttachment (parameters, "outputgain", outputGainSlider),
          modeAttachment (parameters, "mode", modeButton),
          bypassButton (p),
          bypassAttachment (parameters, "bypass", bypassButton),
          inputMeter (numInputs, int (MeterStage::input), p),
          outputMeter (numOutputs, int (MeterStage::output), p),
          centreMeter (p),
          automationButtons (p),
          helpButton (helpPage (p.getIdentity())),
          infoButton (p)
    {
        setOpaque (true);

        for (auto* widget : std::initializer_list<juce::Component*> { &inputGainSlider, &inputMeter, &outputGainSlider, &outputMeter,
                                                                      &centreMeter, &modeButton, &bypassButton, &automationButtons,
                                                                      &helpButton, &infoButton })
            addAndMakeVisible (widget);
    }

    void resized() override
    {
        centre = layOut (inputGainSlider, inputMeter, outputGainSlider, outputMeter, centreMeter, modeButton,
                         bypassButton, automationButtons, helpButton, infoButton);
    }

protected:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    int centre = 0; // of the middle panel, after resized()

private:
    // Each attachment follows its widget, so it is destroyed first.
    dbLinearSlider inputGainSlider { "Adjust input gain in the range of -12db to +12db" };
    SliderAttachment inputGainAttachment;
    dbLinearSlider outputGainSlider { "Adjust output gain in the range of -12db to +12db" };
    SliderAttachment outputGainAttachment;
    ToggleTextButton modeButton { "Peak Avg", "RMS Avg", "Selects RMS average or Peak average processing." };
    ButtonAttachment modeAttachment;
    BypassTextButton<P> bypassButton;
    ButtonAttachment bypassAttachment;

    VUMeter<P> inputMeter, outputMeter;
    CentreMeter centreMeter;
    AutomationButtons<P> automationButtons;
    HelpButton helpButton;
    InformationButton<P> infoButton;
};
} // namespace kellwyn::dynamics
