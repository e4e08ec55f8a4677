// Quenlow's editor: its widgets, where they sit and what they are attached
// to, and the window rendered off screen, checked at chosen pixels against its
// drawing rules. Probes sit away from text, so other fonts do not matter.
#include "support/ComponentSearch.h"
#include "support/WidgetPlacement.h"
#include "support/TestSignals.h"
#include "kit/gui/LookAndFeel.h"
#include "quenlow/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>

using kellwyn::test::findByTooltip;
using kellwyn::test::getParameter;
using kellwyn::test::setParameter;

namespace
{
const char* const panTip = "Sets pan position using the Haas Effect.";
const char* const volumeTip = "Controls the volume.";
const char* const infoTip = "Displays information about this plugin.";

const juce::Colour background (0xff405060);
const juce::Colour panel (0xff2d3944); // the background darkened by 0.4

struct QuenlowEditor : testing::Test
{
    QuenlowAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };

    juce::Slider& slider (const char* tooltip)
    {
        auto* found = findByTooltip<juce::Slider> (*editor, tooltip);
        EXPECT_NE (found, nullptr) << tooltip;
        return *found;
    }

    juce::String shownValue (const char* tooltip)
    {
        auto* box = kellwyn::test::valueBoxOf (slider (tooltip));
        return box != nullptr ? box->getText() : juce::String ("<no text box>");
    }

    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }
};

/** Solid fills match exactly (give or take rounding); smoothed edges within `tolerance`. */
::testing::AssertionResult looksLike (const juce::Image& image, const char* what, int x, int y, juce::Colour expected, int tolerance = 1)
{
    const auto actual = image.getPixelAt (x, y);
    const auto close = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= tolerance; };

    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << what << " at (" << x << ", " << y << "): expected "
                                         << expected.toDisplayString (false) << ", found " << actual.toDisplayString (false);
}
} // namespace

TEST_F (QuenlowEditor, IsAFixed260By380WindowWithItsWidgetsInPlace)
{
    ASSERT_NE (dynamic_cast<QuenlowAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getWidth(), 260);
    EXPECT_EQ (editor->getHeight(), 380);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_TRUE (editor->isOpaque());

    kellwyn::test::expectPlaced (*editor, {
                                              { panTip, { 30, 70, 200, 40 } },
                                              { volumeTip, { 102, 125, 56, 200 } },
                                              { infoTip, { 240, 5, 18, 20 } },
                                          });

    auto& pan = slider (panTip);
    EXPECT_EQ (pan.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (pan.getTextBoxPosition(), juce::Slider::TextBoxAbove);
    auto& volume = slider (volumeTip);
    EXPECT_EQ (volume.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (volume.getTextBoxPosition(), juce::Slider::TextBoxAbove);
    for (auto* s : { &pan, &volume })
    {
        EXPECT_EQ (s->getTextBoxWidth(), 56);
        EXPECT_EQ (s->getTextBoxHeight(), 20);
        EXPECT_TRUE (s->isTextBoxEditable());
    }

    auto* info = findByTooltip<kellwyn::InformationButtonBase> (*editor, infoTip);
    ASSERT_NE (info, nullptr);
    EXPECT_EQ (info->getButtonText(), "I");
    EXPECT_TRUE (info->infoText.contains ("V1.4.1\r\n")) << info->infoText;
    EXPECT_TRUE (info->infoText.endsWith ("Contact: support@kellwyn.com")) << info->infoText;
}

TEST_F (QuenlowEditor, SlidersFollowAndMoveTheirParameters)
{
    EXPECT_EQ (shownValue (panTip), "0.000");
    EXPECT_EQ (shownValue (volumeTip), "+0.0 dB");

    setParameter (processor.parameters, "pan", -2.5f);
    setParameter (processor.parameters, "slider", 0.5f);
    EXPECT_EQ (shownValue (panTip), "-2.500");
    EXPECT_EQ (shownValue (volumeTip), "-6.0 dB");

    // The user's moves reach the parameters, on the parameter's grid and range.
    auto& pan = slider (panTip);
    const struct
    {
        double moved;
        float stored;
    } moves[] = { { 3.14159, 3.142f }, { -20.0, -10.0f }, { 10.0, 10.0f } };
    for (const auto& m : moves)
    {
        pan.setValue (m.moved, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (getParameter (processor.parameters, "pan"), m.stored) << m.moved;
    }
    slider (volumeTip).setValue (2.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (getParameter (processor.parameters, "slider"), 2.0f);

    // A double click returns each to its parameter's default.
    EXPECT_TRUE (pan.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (pan.getDoubleClickReturnValue(), 0.0);
    EXPECT_DOUBLE_EQ (slider (volumeTip).getDoubleClickReturnValue(), 1.0);
}

TEST_F (QuenlowEditor, BackgroundTitlePanelAndFaderFollowTheDrawingRules)
{
    const auto image = render();
    ASSERT_EQ (image.getWidth(), 260);
    ASSERT_EQ (image.getHeight(), 380);

    const struct
    {
        const char* what;
        int x, y;
        juce::Colour expected;
    } probes[] = {
        { "background, left margin", 10, 200, background },
        { "background, right margin", 250, 300, background },
        { "background, under the panel", 130, 355, background },
        { "black title strip", 20, 10, juce::Colours::black },
        { "black title strip, right", 200, 25, juce::Colours::black },
        { "panel, left of the fader", 45, 200, panel },
        { "panel, right of the fader", 215, 300, panel },
        { "panel, under the pan slider", 60, 118, panel },
        { "transparent track strip shows the background", 5, 370, background },
        { "fader slot", 110, 250, juce::Colour (kellwyn::SliderLookAndFeel::trackColour) },
        { "fader groove", 130, 290, juce::Colours::black },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (looksLike (image, p.what, p.x, p.y, p.expected));
}

// The pan slider's thumb stands where the pan is, on a black rail.
TEST_F (QuenlowEditor, PanThumbShowsThePosition)
{
    auto& pan = slider (panTip);
    const auto thumb = pan.findColour (juce::Slider::thumbColourId).contrasting (0.2f);
    const auto railY = pan.getY() + 20 + 10; // the middle of the track under the 20-pixel value box

    for (const float position : { -10.0f, 0.0f, 10.0f })
    {
        SCOPED_TRACE (position);
        setParameter (processor.parameters, "pan", position);
        const auto image = render();
        const auto centre = static_cast<float> (pan.getX()) + pan.getPositionOfValue (position);
        const auto thumbX = static_cast<int> (centre);

        EXPECT_TRUE (looksLike (image, "thumb", thumbX + 4, railY, thumb));
        EXPECT_TRUE (looksLike (image, "thumb", thumbX - 4, railY, thumb));

        // The one-pixel red line is smoothed over the pixels it straddles.
        int reddest = 0;
        for (const auto x : { static_cast<int> (std::floor (centre - 0.5f)), static_cast<int> (std::floor (centre)) })
        {
            const auto c = image.getPixelAt (x, railY);
            reddest = juce::jmax (reddest, int (c.getRed()) - int (c.getGreen()));
        }
        EXPECT_GT (reddest, 100) << "red line through the thumb at " << centre;
        const auto farX = position > 0 ? pan.getX() + 40 : pan.getRight() - 40;
        EXPECT_TRUE (looksLike (image, "rail away from the thumb", farX, railY, juce::Colours::black));
    }
}

TEST_F (QuenlowEditor, TrackStripTakesTheTrackColourWithContrastingName)
{
    const auto extremesInName = [] (const juce::Image& image) {
        int blacks = 0, whites = 0;
        for (int y = 361; y < 380; ++y)
            for (int x = 70; x < 190; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                blacks += juce::jmax (c.getRed(), c.getGreen(), c.getBlue()) < 40 ? 1 : 0;
                whites += juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) > 215 ? 1 : 0;
            }
        return std::pair { blacks, whites };
    };

    const struct
    {
        juce::Colour colour;
        bool blackName;
    } cases[] = {
        { juce::Colour (0xffffff00), true },  // yellow
        { juce::Colour (0xff303078), false }, // dark blue
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour.toDisplayString (false).toStdString());
        processor.updateTrackProperties ({ "Guitar", c.colour });
        const auto image = render();

        EXPECT_TRUE (looksLike (image, "track strip, left", 5, 370, c.colour));
        EXPECT_TRUE (looksLike (image, "track strip, right", 255, 362, c.colour));
        const auto [blacks, whites] = extremesInName (image);
        EXPECT_GT (c.blackName ? blacks : whites, 20) << "name drawn in " << (c.blackName ? "black" : "white");
        EXPECT_EQ (c.blackName ? whites : blacks, 0) << "and in nothing else";
    }
}
