// The kit's buttons: toggles whose text follows their parameter, the help
// button's page and the information button's text.
#include "support/TestSignals.h"
#include "kit/gui/Buttons.h"
#include "zanthe/PluginProcessor.h"

#include <gtest/gtest.h>

using kellwyn::test::getParameter;
using kellwyn::test::setParameter;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

namespace
{
const kellwyn::PluginIdentity bypassingIdentity {
    "Bypassing", "2.3.1", 0x20301, "ByPs", "com.kellwyn.Bypassing", "Kellwyn",
    "https://www.kellwyn.com", "/HelpManuals/Help-Bypassing.cshtml", "contact@kellwyn.com",
    "A processor with a bypass", "https://www.kellwyn.com/plugins/bypassing", "UtilityPlugin"
};

/** A processor with the internal-bypass parameter of the dynamics plug-ins. */
class BypassingProcessor : public kellwyn::Processor<BypassingProcessor>
{
public:
    BypassingProcessor()
        : Processor (kellwyn::ProcessorTraits { bypassingIdentity },
                     kellwyn::makeParameterLayout ({ { "bypass", "Bypass", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
                                                     { "rmsmode", "RMS Mode", "", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f } }))
    {
    }

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>&)
    {}
    void reset() override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

private:
    void prepareProcessing (double, int) override {}
};

/** What a click on a toggle does: flip the state and notify. */
void click (juce::Button& button)
{
    ASSERT_TRUE (button.getClickingTogglesState());
    button.setToggleState (! button.getToggleState(), juce::sendNotification);
}
} // namespace

TEST (ToggleButtons, TextFollowsTheParameterThroughTheAttachment)
{
    BypassingProcessor processor;
    kellwyn::ToggleTextButton mode ("RMS", "Peak", "Selects the detector.");
    kellwyn::BypassTextButton<BypassingProcessor> bypass (processor);

    const struct
    {
        juce::Button& button;
        const char* parameter;
        float initial;
        const char* initialText;
        const char* otherText;
    } cases[] = {
        { mode, "rmsmode", 1.0f, "RMS", "Peak" },
        { mode, "rmsmode", 0.0f, "Peak", "RMS" },
        { bypass, "bypass", 1.0f, "Bypassed", "Active" },
        { bypass, "bypass", 0.0f, "Active", "Bypassed" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " starting at " + juce::String (c.initial));
        setParameter (processor.parameters, c.parameter, c.initial);
        ButtonAttachment attachment (processor.parameters, c.parameter, c.button);
        EXPECT_EQ (c.button.getButtonText(), c.initialText);

        // Host automation: the text changes without a click.
        setParameter (processor.parameters, c.parameter, 1.0f - c.initial);
        EXPECT_EQ (c.button.getButtonText(), c.otherText);

        // A click sets the parameter and the text back.
        click (c.button);
        EXPECT_EQ (getParameter (processor.parameters, c.parameter), c.initial);
        EXPECT_EQ (c.button.getButtonText(), c.initialText);
    }
}

TEST (ToggleButtons, StartOffWithTheirTooltipAndColours)
{
    BypassingProcessor processor;
    kellwyn::ToggleTextButton mode ("RMS", "Peak", "Selects the detector.");
    kellwyn::BypassTextButton<BypassingProcessor> bypass (processor);

    const struct
    {
        juce::Button& button;
        const char* text;
        const char* tooltip;
        juce::Colour on, textOn;
    } cases[] = {
        { mode, "Peak", "Selects the detector.", juce::Colours::cornflowerblue, juce::Colours::yellow },
        { bypass, "Active", "Enables internal bypassing.", juce::Colours::darkred, juce::Colours::white },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_FALSE (c.button.getToggleState());
        EXPECT_EQ (c.button.getButtonText(), c.text);
        EXPECT_EQ (c.button.getTooltip(), c.tooltip);
        EXPECT_EQ (c.button.findColour (juce::TextButton::buttonOnColourId), c.on);
        EXPECT_EQ (c.button.findColour (juce::TextButton::textColourOnId), c.textOn);
        EXPECT_TRUE (c.button.getClickingTogglesState());
    }
}

TEST (HelpButton, OpensItsPageThroughTheLauncher)
{
    juce::StringArray opened;
    kellwyn::ScopedPageLauncher launcher ([&] (const juce::URL& page) { opened.add (page.toString (true)); });

    const auto page = kellwyn::helpPage (bypassingIdentity);
    kellwyn::HelpButton help (page);
    EXPECT_EQ (help.getButtonText(), "?");
    EXPECT_EQ (help.getTooltip(), "Display online help page.\nhttps://www.kellwyn.com/HelpManuals/Help-Bypassing.cshtml");

    help.clicked();
    EXPECT_EQ (opened, juce::StringArray ("https://www.kellwyn.com/HelpManuals/Help-Bypassing.cshtml"));
}

TEST (HelpButton, WithoutAPageDoesNothing)
{
    int launches = 0;
    kellwyn::ScopedPageLauncher launcher ([&] (const juce::URL&) { ++launches; });

    auto identity = bypassingIdentity;
    identity.helpPath = "";
    EXPECT_TRUE (kellwyn::helpPage (identity).isEmpty());

    kellwyn::HelpButton help (kellwyn::helpPage (identity));
    help.clicked();
    EXPECT_EQ (launches, 0);
}

TEST (HelpButton, LauncherIsRestoredWhenTheTestsOneGoes)
{
    juce::StringArray outer, inner;
    kellwyn::ScopedPageLauncher first ([&] (const juce::URL& page) { outer.add (page.toString (true)); });
    {
        kellwyn::ScopedPageLauncher second ([&] (const juce::URL& page) { inner.add (page.toString (true)); });
        kellwyn::openPage (juce::URL ("https://www.kellwyn.com/a"));
    }
    kellwyn::openPage (juce::URL ("https://www.kellwyn.com/b"));

    EXPECT_EQ (inner, juce::StringArray ("https://www.kellwyn.com/a"));
    EXPECT_EQ (outer, juce::StringArray ("https://www.kellwyn.com/b"));
}

TEST (InformationButton, ComposesItsTextOnceWhenMade)
{
    ZantheAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    kellwyn::InformationButton<ZantheAudioProcessor> info (processor);

    EXPECT_EQ (info.getButtonText(), "I");
    EXPECT_EQ (info.getTooltip(), "Displays information about this plugin.");
    EXPECT_EQ (info.infoText, kellwyn::informationText (processor, kellwyn::computerName()));
    EXPECT_TRUE (info.infoText.contains ("\r\nSample Rate: 48000\r\n"));

    processor.prepareToPlay (96000.0, 512);
    EXPECT_TRUE (info.infoText.contains ("\r\nSample Rate: 48000\r\n")) << "shown as it was when the editor opened";
}
