#pragma once

#include "kit/gui/Information.h"

#include <type_traits>

namespace kellwyn
{
/** A toggle whose text names its state. The text follows the toggle state
    however it changes: a click, or a button attachment following its
    parameter under host automation. */
class ToggleTextButton : public juce::TextButton
{
public:
    ToggleTextButton (const juce::String& onText, const juce::String& offText, const juce::String& tooltip);

    void clicked() override;

private:
    void showState(); // not virtual: the constructor calls it too

    const juce::String onText, offText;
};

/** The internal-bypass toggle, reading "Active" or "Bypassed". The bypass
    itself is the processor's "bypass" parameter, to which the editor attaches
    the button. */
template <class P>
class BypassTextButton : public ToggleTextButton
{
    static_assert (std::is_base_of_v<ProcessorBase, P>, "BypassTextButton is for the suite's processors");

public:
    explicit BypassTextButton (P&)
        : ToggleTextButton ("Bypassed", "Active", "Enables internal bypassing.")
    {
        setColour (buttonOnColourId, juce::Colours::darkred);
        setColour (textColourOnId, juce::Colours::white);
    }
};

/** "?": opens the plug-in's online help page. */
class HelpButton : public juce::TextButton
{
public:
    explicit HelpButton (const juce::URL& page);

    void clicked() override;

private:
    const juce::URL pageUrl;
};

/** "I": shows the "Plugin Information" box with the text it was given. */
class InformationButtonBase : public juce::TextButton
{
public:
    explicit InformationButtonBase (const juce::String& text);

    void clicked() override;

    const juce::String infoText;
};

/** The information button of a processor of the suite. The text is composed
    when the button is made, that is when the editor opens: a later change of
    sample rate or precision shows the next time. */
template <class P>
class InformationButton : public InformationButtonBase
{
    static_assert (std::is_base_of_v<ProcessorBase, P>, "InformationButton is for the suite's processors");

public:
    explicit InformationButton (P& processor)
        : InformationButtonBase (informationText (processor, computerName()))
    {
    }
};
} // namespace kellwyn
