// Zanthe's editor rendered off screen and checked at chosen pixels against
// its drawing rules. Probes sit away from text, so other fonts do not matter.
#include "support/ComponentSearch.h"
#include "support/TestSignals.h"
#include "kit/gui/LookAndFeel.h"
#include "zanthe/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>

using kellwyn::test::setParameter;

namespace
{
const juce::Colour background (0xff20364b);
const juce::Colour panel = background.darker (0.4f); // 0xff162635
const juce::Colour arcTrack (kellwyn::SliderLookAndFeel::trackColour);
const juce::Colour valueArc = juce::Colours::goldenrod;

struct Probe
{
    const char* what;
    int x, y;
    juce::Colour expected;
};

::testing::AssertionResult looksLike (const juce::Image& image, const Probe& p)
{
    const auto actual = image.getPixelAt (p.x, p.y);
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 6; };

    if (close (actual.getRed(), p.expected.getRed()) && close (actual.getGreen(), p.expected.getGreen())
        && close (actual.getBlue(), p.expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << p.what << " at (" << p.x << ", " << p.y << "): expected "
                                         << p.expected.toDisplayString (false) << ", found " << actual.toDisplayString (false);
}

struct ZantheSnapshot : testing::Test
{
    ZantheAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    juce::Image render()
    {
        if (editor == nullptr)
            editor.reset (processor.createEditorIfNeeded());
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    /** The pixel on the knob's arc (or pointer) at `fraction` of its travel and `radiusFraction` of its radius. */
    juce::Point<int> onKnob (const char* tooltip, float fraction, float radiusFraction)
    {
        auto* knob = kellwyn::test::findByTooltip<juce::Slider> (*editor, tooltip);
        jassert (knob != nullptr);
        // The knob is drawn in the slider's area above its 20-pixel text box.
        const auto area = knob->getBounds().withTrimmedBottom (knob->getTextBoxHeight()).toFloat();
        const auto radius = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;
        const auto params = knob->getRotaryParameters();
        const auto angle = params.startAngleRadians + fraction * (params.endAngleRadians - params.startAngleRadians);
        const auto r = radiusFraction * radius;
        return { static_cast<int> (std::floor (area.getCentreX() + r * std::sin (angle))),
                 static_cast<int> (std::floor (area.getCentreY() - r * std::cos (angle))) };
    }

    /** Pixels in the track strip's text area that are nearly black and nearly white. */
    std::pair<int, int> extremesInTrackName (const juce::Image& image)
    {
        int blacks = 0, whites = 0;
        for (int y = 261; y < 280; ++y)
            for (int x = 90; x < 190; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const auto low = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
                const auto high = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
                blacks += low < 40 ? 1 : 0;
                whites += high > 215 ? 1 : 0;
            }
        return { blacks, whites };
    }
};
} // namespace

TEST_F (ZantheSnapshot, BackgroundTitleAndPanelsFollowTheDrawingRules)
{
    const auto image = render();
    ASSERT_EQ (image.getWidth(), 280);

    const Probe probes[] = {
        { "background, left margin", 4, 150, background },
        { "background, between the filter panels", 185, 150, background },
        { "background, inside the outlined trim panel", 15, 150, background },
        { "black title strip", 30, 10, juce::Colours::black },
        { "black title strip, right", 240, 25, juce::Colours::black },
        { "trim panel outline, left edge", 10, 150, panel },
        { "trim panel outline, bottom edge", 50, 255, panel },
        { "filled high-pass panel", 104, 150, panel },
        { "filled low-pass panel", 194, 240, panel },
        { "transparent track strip shows the background", 5, 270, background },
        { "fader slot", 30, 100, arcTrack },
        { "fader groove", 50, 100, juce::Colours::black },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (looksLike (image, p));
}

TEST_F (ZantheSnapshot, KnobArcShowsTheValueInGoldenrod)
{
    const auto* tooltip = "Sets the Q of the high pass filter.\nDefault is 1.0.";

    const struct
    {
        const char* setting;
        float q;        // "higpassq" runs from 0.5 to 6
        float fraction; // of the knob's travel
    } settings[] = { { "minimum", 0.5f, 0.0f }, { "middle", 3.25f, 0.5f }, { "maximum", 6.0f, 1.0f } };

    for (const auto& s : settings)
    {
        SCOPED_TRACE (s.setting);
        setParameter (processor.parameters, "higpassq", s.q);
        const auto image = render();

        for (const auto along : { 0.03f, 0.3f, 0.7f, 0.97f })
        {
            const auto at = onKnob (tooltip, along, 0.9f); // the arcs' radius is R - 2 = 0.9 R
            EXPECT_TRUE (looksLike (image, { along < s.fraction ? "goldenrod value arc" : "dark track arc",
                                             at.x, at.y, along < s.fraction ? valueArc : arcTrack }))
                << " at " << along << " of the travel";
        }

        const auto pointer = onKnob (tooltip, s.fraction, 0.4f);
        EXPECT_TRUE (looksLike (image, { "red pointer", pointer.x, pointer.y, juce::Colours::red }));
    }
}

TEST_F (ZantheSnapshot, TrackStripTakesTheTrackColourWithContrastingName)
{
    const struct
    {
        juce::Colour colour;
        bool blackName;
    } cases[] = {
        { juce::Colour (0xffe8d048), true },  // bright yellow
        { juce::Colour (0xff9ad0ff), true },  // light blue
        { juce::Colour (0xff303078), false }, // dark blue
        { juce::Colour (0xffa02020), false }, // red, brightness 0.33
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour.toDisplayString (false).toStdString());
        processor.updateTrackProperties ({ "Vocals", c.colour });
        const auto image = render();

        EXPECT_TRUE (looksLike (image, { "track strip, left", 5, 270, c.colour }));
        EXPECT_TRUE (looksLike (image, { "track strip, right", 275, 262, c.colour }));

        const auto [blacks, whites] = extremesInTrackName (image);
        EXPECT_GT (c.blackName ? blacks : whites, 20) << "name drawn in " << (c.blackName ? "black" : "white");
        EXPECT_EQ (c.blackName ? whites : blacks, 0) << "and in nothing else";
    }
}

TEST (ContrastingTextColour, FollowsThePerceivedBrightness)
{
    const struct
    {
        juce::uint32 colour;
        juce::Colour text;
    } cases[] = {
        { 0xff20364b, juce::Colours::white }, // Zanthe's background
        { 0xffffffff, juce::Colours::black },
        { 0xff000000, juce::Colours::white },
        { 0xff00ff00, juce::Colours::black }, // green weighs most: 0.83
        { 0xffff0000, juce::Colours::white }, // red: 0.49
        { 0xff0000ff, juce::Colours::white }, // blue: 0.26
        { 0xff878787, juce::Colours::black }, // grey 135: 0.5294
        { 0xff7f7f7f, juce::Colours::white }, // grey 127: 0.4980
        { 0x00000000, juce::Colours::white },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kellwyn::contrastingTextColour (juce::Colour (c.colour)), c.text) << juce::String::toHexString (c.colour);
}

TEST (EditorFont, FindsTheFaceOfTheWantedStyle)
{
    const struct
    {
        int flags;
        bool bold, italic;
    } cases[] = {
        { juce::Font::plain, false, false },
        { juce::Font::bold, true, false },
        { juce::Font::italic, false, true },
        { juce::Font::bold | juce::Font::italic, true, true },
    };

    for (const auto& c : cases)
    {
        const auto font = kellwyn::editorFont (25.0f, c.flags);
        const auto face = font.getTypefacePtr()->getStyle().toLowerCase();
        EXPECT_EQ (face.contains ("bold"), c.bold) << face;
        EXPECT_EQ (face.contains ("italic") || face.contains ("oblique"), c.italic) << face;
        EXPECT_FLOAT_EQ (font.getHeight(), 25.0f);
    }
}
