#include "PluginEditor.h"

namespace
{
// The boost meter spans +6.5 dB at its top edge to -0.5 dB at its bottom;
// the scale texts sit just below its +6, +3 and 0 dB marks.
const kellwyn::dynamics::DynamicsEditorStyle trevaneStyle {
    360, 0xffbcc6cc, "Trevane", 50, 1.0f, 0.15f, 0.95f, "Boost", { { "+6", 67 }, { "+3", 140 }, { "0db", 214 } }, 48
};
} // namespace

TrevaneAudioProcessorEditor::TrevaneAudioProcessorEditor (TrevaneAudioProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : DynamicsEditor (p, parameters, trevaneStyle),
      thresholdAttachment (parameters, "threshold", thresholdSlider),
      lowPassAttachment (parameters, "lowpasshz", lowPassSlider)
{
    for (auto* knob : std::initializer_list<juce::Component*> { &thresholdSlider, &lowPassSlider })
        addAndMakeVisible (knob);

    setSize (trevaneStyle.width, editorHeight);
}

void TrevaneAudioProcessorEditor::resized()
{
    DynamicsEditor::resized();
    placeKnobs (centre, { &thresholdSlider, &lowPassSlider });
}
