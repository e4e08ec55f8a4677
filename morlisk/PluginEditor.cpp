#include "PluginEditor.h"

namespace
{
// The gain meter spans +6 dB at its top edge to -13 dB at its bottom; the
// scale texts sit 3 pixels below its ticks.
const kellwyn::dynamics::DynamicsEditorStyle morliskStyle {
    380, 0xff004477, "Morlisk", 65, 0.95f, 0.1f, 0.8f, "Gain", { { "+3", 82 }, { "0db", 109 }, { "-3", 136 }, { "-6", 163 }, { "-9", 189 } }, 50
};
} // namespace

MorliskAudioProcessorEditor::MorliskAudioProcessorEditor (MorliskAudioProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : DynamicsEditor (p, parameters, morliskStyle),
      thresholdAttachment (parameters, "threshold", thresholdSlider),
      articulateAttachment (parameters, "articulate", articulateSlider),
      ratioAttachment (parameters, "ratio", ratioSlider)
{
    for (auto* knob : std::initializer_list<juce::Component*> { &thresholdSlider, &articulateSlider, &ratioSlider })
        addAndMakeVisible (knob);

    setSize (morliskStyle.width, editorHeight);
}

void MorliskAudioProcessorEditor::resized()
{
    DynamicsEditor::resized();
    placeKnobs (centre, { &thresholdSlider, &ratioSlider, &articulateSlider });
}
