// Zanthe's editor: its widgets, where they sit, what they are attached to and
// what they read; the track properties; the shared look and feel.
#include "support/ComponentSearch.h"
#include "support/WidgetPlacement.h"
#include "support/TestSignals.h"
#include "kit/gui/LookAndFeel.h"
#include "zanthe/PluginEditor.h"

#include <gtest/gtest.h>

using kellwyn::test::findByTooltip;
using kellwyn::test::getParameter;
using kellwyn::test::setParameter;

namespace
{
const char* const trimTip = "Adjusts level from -12db to +12db.";
const char* const highPassTip = "Sets the high pass frequency.\nDefault is 100hz (0.100).";
const char* const lowPassTip = "Sets the low pass frequency.\nDefault is 20,000hz (20.0).";
const char* const highPassQTip = "Sets the Q of the high pass filter.\nDefault is 1.0.";
const char* const lowPassQTip = "Sets the Q of the low pass filter.\nDefault is 1.0.";
const char* const lowPassButtonTip = "Enables of disables the low pass filter.\nDefault is disabled.";
const char* const highPassButtonTip = "Enables or disables the high pass filter.\nDefault is enabled.";
const char* const infoTip = "Displays information about this plugin.";

struct ZantheEditor : testing::Test
{
    ZantheAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };

    juce::Slider& slider (const char* tooltip)
    {
        auto* found = findByTooltip<juce::Slider> (*editor, tooltip);
        EXPECT_NE (found, nullptr) << tooltip;
        return *found;
    }

    juce::Button& button (const char* tooltip)
    {
        auto* found = findByTooltip<juce::Button> (*editor, tooltip);
        EXPECT_NE (found, nullptr) << tooltip;
        return *found;
    }

    juce::String shownValue (const char* tooltip)
    {
        auto* box = kellwyn::test::valueBoxOf (slider (tooltip));
        return box != nullptr ? box->getText() : juce::String ("<no text box>");
    }
};

bool usesSharedLookAndFeel()
{
    return dynamic_cast<kellwyn::SliderLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}
} // namespace

TEST_F (ZantheEditor, IsAFixed280By280WindowOfTheZantheEditorClass)
{
    ASSERT_NE (dynamic_cast<ZantheAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 280);
    EXPECT_EQ (editor->getHeight(), 280);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (ZantheEditor, PlacesEveryWidget)
{
    kellwyn::test::expectPlaced (*editor, {
                                              { trimTip, { 22, 50, 56, 200 } },
                                              { highPassTip, { 110, 185, 60, 60 } },
                                              { lowPassTip, { 200, 185, 60, 60 } },
                                              { highPassQTip, { 110, 95, 60, 60 } },
                                              { lowPassQTip, { 200, 95, 60, 60 } },
                                              { highPassButtonTip, { 107, 45, 66, 20 } },
                                              { lowPassButtonTip, { 197, 45, 66, 20 } },
                                              { infoTip, { 260, 5, 18, 20 } },
                                          });
}

TEST_F (ZantheEditor, NamesEachKnobAboveIt)
{
    const struct
    {
        const char* tooltip;
        const char* name;
    } cases[] = {
        { highPassTip, "HiPass kHz" },
        { lowPassTip, "LoPass Kkz" },
        { highPassQTip, "HiPass Q" },
        { lowPassQTip, "LoPass Q" },
    };

    for (const auto& c : cases)
    {
        auto& knob = slider (c.tooltip);
        auto* label = kellwyn::test::findComponent<juce::Label> (*editor, [&] (juce::Label& l) { return l.getAttachedComponent() == &knob; });
        ASSERT_NE (label, nullptr) << c.name;
        EXPECT_EQ (label->getText(), c.name);
        EXPECT_EQ (label->getBottom(), knob.getY()) << c.name;
        EXPECT_TRUE (label->isVisible()) << c.name;
    }
}

TEST_F (ZantheEditor, ShowsTheDefaultValues)
{
    EXPECT_EQ (shownValue (trimTip), "+0.0 dB");
    EXPECT_EQ (shownValue (highPassTip), "0.100");
    EXPECT_EQ (shownValue (lowPassTip), "20.000");
    EXPECT_EQ (shownValue (highPassQTip), "0.707");
    EXPECT_EQ (shownValue (lowPassQTip), "0.707");
    EXPECT_EQ (button (highPassButtonTip).getButtonText(), "Enabled");
    EXPECT_EQ (button (lowPassButtonTip).getButtonText(), "Disabled");
    EXPECT_EQ (button (infoTip).getButtonText(), "I");
}

TEST_F (ZantheEditor, EachSliderFollowsAndMovesItsOwnParameter)
{
    const struct
    {
        const char* tooltip;
        const char* parameter;
        float hostValue, userValue;
    } cases[] = {
        { trimTip, "trim", 2.0f, 0.5f },
        { highPassTip, "highpasshz", 0.25f, 0.04f },
        { lowPassTip, "lowpasshz", 5.0f, 12.0f },
        { highPassQTip, "higpassq", 3.0f, 1.5f },
        { lowPassQTip, "lowpassq", 4.5f, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        auto& s = slider (c.tooltip);
        setParameter (processor.parameters, c.parameter, c.hostValue);
        EXPECT_NEAR (s.getValue(), c.hostValue, 1.0e-6);

        s.setValue (c.userValue, juce::sendNotificationSync);
        EXPECT_NEAR (getParameter (processor.parameters, c.parameter), c.userValue, 1.0e-6f);
    }
}

TEST_F (ZantheEditor, FilterButtonsFollowTheirParameters)
{
    auto& lowPass = button (lowPassButtonTip);
    auto& highPass = button (highPassButtonTip);

    // A click on the low-pass button switches the low-pass on.
    ASSERT_TRUE (lowPass.getClickingTogglesState());
    lowPass.setToggleState (! lowPass.getToggleState(), juce::sendNotification);
    EXPECT_EQ (getParameter (processor.parameters, "enablelow"), 1.0f);
    EXPECT_EQ (lowPass.getButtonText(), "Enabled");
    EXPECT_EQ (getParameter (processor.parameters, "enablehigh"), 1.0f) << "the other filter is untouched";

    // Host automation switches the high-pass off without a click.
    setParameter (processor.parameters, "enablehigh", 0.0f);
    EXPECT_EQ (highPass.getButtonText(), "Disabled");
    EXPECT_FALSE (highPass.getToggleState());
}

TEST_F (ZantheEditor, TakesTrackPropertiesWhenOpenedAndWhenTheHostChangesThem)
{
    auto& view = dynamic_cast<ZantheAudioProcessorEditor&> (*editor);
    EXPECT_EQ (view.getTrackColour(), juce::Colour());
    EXPECT_TRUE (view.getTrackName().isEmpty());

    processor.updateTrackProperties ({ "Drums", juce::Colour (0xff804020) });
    EXPECT_EQ (view.getTrackName(), "Drums");
    EXPECT_EQ (view.getTrackColour(), juce::Colour (0xff804020));

    // Renamed while closed: the next editor shows the new name at once.
    editor.reset();
    processor.updateTrackProperties ({ "Bass", juce::Colour (0xff2040c0) });
    editor.reset (processor.createEditorIfNeeded());
    auto& reopened = dynamic_cast<ZantheAudioProcessorEditor&> (*editor);
    EXPECT_EQ (reopened.getTrackName(), "Bass");
    EXPECT_EQ (reopened.getTrackColour(), juce::Colour (0xff2040c0));
}

TEST_F (ZantheEditor, InformationButtonDescribesThisProcessor)
{
    auto* info = findByTooltip<kellwyn::InformationButton<ZantheAudioProcessor>> (*editor, infoTip);
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->infoText, kellwyn::informationText (processor, kellwyn::computerName()));
}

TEST (SharedLookAndFeel, LivesWhileAnyEditorIsOpenAndGoesWithTheLast)
{
    ASSERT_FALSE (usesSharedLookAndFeel());

    ZantheAudioProcessor first, second;
    std::unique_ptr<juce::AudioProcessorEditor> a (first.createEditorIfNeeded());
    ASSERT_TRUE (usesSharedLookAndFeel());
    auto* shared = &juce::LookAndFeel::getDefaultLookAndFeel();

    std::unique_ptr<juce::AudioProcessorEditor> b (second.createEditorIfNeeded());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "one per deliverable, not one per editor";

    a.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared) << "the second editor still draws with it";
    for (auto* child : b->getChildren())
        EXPECT_EQ (&child->getLookAndFeel(), shared) << "no widget sets a look and feel of its own";

    b.reset();
    EXPECT_FALSE (usesSharedLookAndFeel());
}

TEST (SharedLookAndFeel, LeavesADefaultThatTheHostSetMeanwhile)
{
    juce::LookAndFeel_V4 hosts;
    {
        ZantheAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        juce::LookAndFeel::setDefaultLookAndFeel (&hosts);
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &hosts);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
