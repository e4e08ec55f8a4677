#include "kit/gui/Buttons.h"

namespace kellwyn
{
ToggleTextButton::ToggleTextButton (const juce::String& on, const juce::String& off, const juce::String& tooltip)
    : onText (on), offText (off)
{
    setClickingTogglesState (true);
    setTooltip (tooltip);
    setColour (buttonOnColourId, juce::Colours::cornflowerblue);
    setColour (textColourOnId, juce::Colours::yellow);
    showState();
}

void ToggleTextButton::clicked()
{
    // The framework calls this for every notified change of the toggle state,
    // including those made by a button attachment.
    showState();
}

void ToggleTextButton::showState()
{
    setButtonText (getToggleState() ? onText : offText);
}

HelpButton::HelpButton (const juce::URL& page)
    : pageUrl (page)
{
    setButtonText ("?");
    setTooltip ("Display online help page.\n" + page.toString (true));
}

void HelpButton::clicked()
{
    if (pageUrl.toString (true).isNotEmpty())
        openPage (pageUrl);
}

InformationButtonBase::InformationButtonBase (const juce::String& information)
    : infoText (information)
{
    setButtonText ("I");
    setTooltip ("Displays information about this plugin.");
}

void InformationButtonBase::clicked()
{
    // Modal for the plug-in's components until dismissed; the click itself
    // returns at once and audio goes on.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Plugin Information", infoText);
}
} // namespace kellwyn
