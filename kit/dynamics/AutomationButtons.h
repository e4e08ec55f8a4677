#pragma once

#include "kit/dynamics/DynamicsAutomation.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kellwyn::dynamics
{
/** The Off / Read / Write selector of "dynamics" automation. A click switches
    the processor at once; every 250 ms the buttons and the title colour
    follow the processor's mode, so an editor opened later shows the mode in
    force. P provides `DynamicsAutomation& getAutomation()`. */
template <class P>
class AutomationButtons : public juce::Component,
                          private juce::Button::Listener,
                          private juce::Timer
{
public:
    static constexpr int radioGroup = 12321;

    explicit AutomationButtons (P& p) : processor (p)
    {
        group.setText ("Automation");
        group.setTextLabelPosition (juce::Justification::centred);
        group.setColour (juce::GroupComponent::textColourId, idleTitle);
        group.setBounds (groupBounds);
        addAndMakeVisible (group);

        setUp (offButton, "Off", "Turns Off Dynamics parameter automation.", 12, juce::Button::ConnectedOnRight,
               juce::Colours::darkgrey, juce::Colours::lightgrey, std::nullopt);
        offButton.setToggleState (true, juce::dontSendNotification);
        setUp (readButton, "Read", "Enables reading of Dynamics parameter automation data.", 56,
               juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
               juce::Colours::darkgreen.darker (0.4f), juce::Colours::green.brighter (0.4f), juce::Colours::white);
        setUp (writeButton, "Write", "Enables writing of Dynamics parameter automation data,\nif Dynamics automation is enabled in the DAW.",
               100, juce::Button::ConnectedOnLeft,
               juce::Colours::darkred.darker (0.4f), juce::Colours::red.brighter (0.4f), juce::Colours::white);

        startTimer (250);
    }

    ~AutomationButtons() override { stopTimer(); }

    /** Shows the processor's mode (what the 250 ms timer does). */
    void showMode()
    {
        const auto mode = processor.getAutomation().getMode();
        auto& button = getButton (mode);

        if (! button.getToggleState())
            button.setToggleState (true, juce::dontSendNotification);

        group.setColour (juce::GroupComponent::textColourId, mode == AutomationMode::off ? idleTitle : juce::Colours::yellow);
    }

    juce::TextButton& getButton (AutomationMode mode) noexcept
    {
        switch (mode)
        {
            case AutomationMode::write: return writeButton;
            case AutomationMode::read: return readButton;
            case AutomationMode::off: break;
        }
        return offButton;
    }

    const juce::GroupComponent& getGroup() const noexcept { return group; }

private:
    // Yellow darkened by 0.4 while automation is off.
    inline static const juce::Colour idleTitle { 0xffb6b600 };
    inline static const juce::Rectangle<int> groupBounds { 0, 0, 156, 44 };
    inline static const juce::Rectangle<int> buttonSize { 0, 0, 44, 18 };

    void setUp (juce::TextButton& button, const juce::String& text, const juce::String& tooltip, int x, int connectedEdges,
                juce::Colour colour, juce::Colour onColour, std::optional<juce::Colour> onTextColour)
    {
        button.setButtonText (text);
        addAndMakeVisible (button);
        button.setTooltip (tooltip);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (radioGroup);
        button.setBounds (buttonSize.withPosition (x, 16));
        button.setConnectedEdges (connectedEdges);
        button.setColour (juce::TextButton::buttonColourId, colour);
        button.setColour (juce::TextButton::buttonOnColourId, onColour);
        if (onTextColour.has_value())
            button.setColour (juce::TextButton::textColourOnId, *onTextColour);
        button.addListener (this);
    }

    void buttonClicked (juce::Button* button) override
    {
        auto& automation = processor.getAutomation();

        if (button == &offButton)
            automation.setMode (AutomationMode::off);
        else if (button == &readButton)
            automation.setMode (AutomationMode::read);
        else if (button == &writeButton)
            automation.setMode (AutomationMode::write);
    }

    void timerCallback() override { showMode(); }

    P& processor;
    juce::GroupComponent group { "group" };
    juce::TextButton offButton, readButton, writeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutomationButtons)
};
} // namespace kellwyn::dynamics
