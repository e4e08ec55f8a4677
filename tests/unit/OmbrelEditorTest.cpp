// Ombrel's editor: layout, the scale kept in the saved state, the controls'
// parameters, frames taken from a running audio thread, and a few pixels.
#include "ombrel/PluginEditor.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/TestSignals.h"
#include "support/WidgetPlacement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using kellwyn::test::findByTooltip;
using kellwyn::test::setParameter;

namespace
{
const juce::String responseTip = "The Response control allows you to adjust\nhow quickly Ombrel integrates the ongoing RMS levels.\nDefault is 0.97 (97%)";
const juce::String bandMinTip = "Sets the minimum level of the desired spectral band\nwith values from -66db to -33db.\nDefault is -50db";
const juce::String bandMaxTip = "Sets the maximum level of the desired spectral band\nwith values from -27db to -6db.\nDefault is -9db";

struct OmbrelEditor : testing::Test
{
    OmbrelAudioProcessor processor;
    std::unique_ptr<OmbrelAudioProcessorEditor> editor;

    OmbrelAudioProcessorEditor& open()
    {
        editor.reset (dynamic_cast<OmbrelAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        jassert (editor != nullptr);
        return *editor;
    }

    void close() { editor.reset(); }

    juce::Button& scaleButton()
    {
        // clang-format off
        auto* button = kellwyn::test::findComponent<juce::TextButton> (*editor, [] (juce::TextButton& b)
                                                                       { return b.getTooltip().startsWith ("Allows the plugin to be scaled"); });
        // clang-format on
        jassert (button != nullptr);
        return *button;
    }

    SpectroGram& display()
    {
        auto* found = kellwyn::test::findComponent<SpectroGram> (*editor, [] (SpectroGram&) { return true; });
        jassert (found != nullptr);
        return *found;
    }

    double savedScale() const { return processor.parameters.state.getProperty (OmbrelAudioProcessor::pluginScale); }

    /** The largest scale on the display the tests run on. */
    static float displayMaxScale()
    {
        const auto* screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return OmbrelAudioProcessorEditor::largestScaleFor (screen != nullptr ? screen->userArea.getHeight() : 572);
    }
};

juce::Image snapshot (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected)
{
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs (int (a) - int (b)) <= 6; };
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen())
        && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (false) << " instead of " << expected.toDisplayString (false);
}
} // namespace

TEST_F (OmbrelEditor, LaysOutEveryWidgetAtScaleOne)
{
    auto& e = open();
    EXPECT_EQ (e.getWidth(), 460);
    EXPECT_EQ (e.getHeight(), 572);
    EXPECT_EQ (display().getBounds(), juce::Rectangle<int> (24, 72, 412, 412));

    kellwyn::test::expectPlaced (e, { { "Enables internal bypassing.", { 5, 5, 66, 20 } },
                                      { "Displays information about this plugin.", { 437, 5, 18, 20 } } });
    EXPECT_EQ (scaleButton().getBounds(), juce::Rectangle<int> (397, 5, 18, 20));
    auto* help = kellwyn::test::findComponent<juce::TextButton> (e, [] (juce::TextButton& b) { return b.getButtonText() == "?"; });
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getBounds(), juce::Rectangle<int> (417, 5, 18, 20));
    EXPECT_EQ (help->getTooltip(), "Display online help page.\nhttps://www.kellwyn.com/HelpManuals/Help-Ombrel.cshtml");

    EXPECT_EQ (findByTooltip<juce::Slider> (e, responseTip)->getBounds(), juce::Rectangle<int> (22, 495, 100, 40));
    EXPECT_EQ (findByTooltip<juce::Slider> (e, bandMinTip)->getBounds(), juce::Rectangle<int> (238, 495, 100, 40));
    EXPECT_EQ (findByTooltip<juce::Slider> (e, bandMaxTip)->getBounds(), juce::Rectangle<int> (338, 495, 100, 40));
    auto* weighting = kellwyn::test::findComponent<WeightingButtons> (e, [] (WeightingButtons&) { return true; });
    ASSERT_NE (weighting, nullptr);
    EXPECT_EQ (weighting->getBounds(), juce::Rectangle<int> (132, 496, 40, 48));
}

TEST (OmbrelScale, LargestScaleFollowsTheDisplayHeight)
{
    struct Case
    {
        int displayHeight;
        const char* shown;
    };
    for (const auto& c : { Case { 1050, "1.6521" }, Case { 635, "0.999126" }, Case { 1440, "2.26573" }, Case { 2160, "2.5" } })
        EXPECT_EQ (juce::String (OmbrelAudioProcessorEditor::largestScaleFor (c.displayHeight)), c.shown) << c.displayHeight;

    // 1050 pixels: the size button enlarges the window to 759 x 945.
    const auto scale = OmbrelAudioProcessorEditor::largestScaleFor (1050);
    EXPECT_EQ (static_cast<int> (460.0f * scale), 759);
    EXPECT_EQ (static_cast<int> (572.0f * scale), 945);
}

struct SavedScaleCase
{
    juce::var saved;
    int width, height, spectrumSize;
    const char* button;
};

class OmbrelSavedScale : public testing::TestWithParam<SavedScaleCase>
{};

// The state comes from the host's project; a value no window could take is
// read as the nearest sensible scale.
TEST_P (OmbrelSavedScale, OpensTheEditorAtTheSavedScale)
{
    const auto& c = GetParam();
    OmbrelAudioProcessor processor;
    processor.parameters.state.setProperty (OmbrelAudioProcessor::pluginScale, c.saved, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());

    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    auto* display = kellwyn::test::findComponent<SpectroGram> (*editor, [] (SpectroGram&) { return true; });
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getWidth(), c.spectrumSize);
    EXPECT_EQ (display->getX(), (c.width - c.spectrumSize) / 2);
    auto* button = kellwyn::test::findComponent<juce::TextButton> (*editor, [] (juce::TextButton& b) { return b.getTooltip().startsWith ("Allows the plugin"); });
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), c.button);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Ombrel, OmbrelSavedScale, testing::Values (
    SavedScaleCase { 1.0, 460, 572, 412, "+" },
    SavedScaleCase { 2.0, 920, 1144, 824, "-" },
    SavedScaleCase { 0.7, 460, 572, 412, "+" },                   // below 1: normal size
    SavedScaleCase { juce::var(), 460, 572, 412, "+" },           // a state without it
    SavedScaleCase { "big", 460, 572, 412, "+" },
    SavedScaleCase { std::numeric_limits<double>::quiet_NaN(), 460, 572, 412, "+" },
    SavedScaleCase { std::numeric_limits<double>::infinity(), 460, 572, 412, "+" },
    SavedScaleCase { 1.0e9, 1150, 1430, 1030, "-" }));            // never beyond 2.5
// clang-format on

TEST_F (OmbrelEditor, SizeButtonTogglesTheScaleThatTheSavedStateKeeps)
{
    const auto largest = displayMaxScale();
    open();
    EXPECT_EQ (scaleButton().getButtonText(), "+");
    EXPECT_TRUE (scaleButton().getTooltip().contains ("from from 1.0X to " + juce::String (largest) + "X.\nDefault is 1.0X."));

    scaleButton().triggerClick();
    kellwyn::test::dispatchPendingMessages();
    EXPECT_EQ (scaleButton().getButtonText(), "-");
    EXPECT_FLOAT_EQ (static_cast<float> (savedScale()), largest);
    const auto enlarged = juce::jmax (1.0f, largest); // a display too small for more keeps scale 1
    EXPECT_EQ (editor->getWidth(), static_cast<int> (460.0f * enlarged));
    EXPECT_EQ (editor->getHeight(), static_cast<int> (572.0f * enlarged));

    // Saved with the project and restored into a fresh instance, it reopens the same.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    close();
    OmbrelAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    std::unique_ptr<juce::AudioProcessorEditor> reopened (restored.createEditorIfNeeded());
    EXPECT_EQ (reopened->getWidth(), static_cast<int> (460.0f * enlarged));
    reopened.reset();

    open();
    EXPECT_EQ (editor->getWidth(), static_cast<int> (460.0f * enlarged));
    if (largest > 1.0f)
    {
        EXPECT_EQ (scaleButton().getButtonText(), "-");
        scaleButton().triggerClick();
        kellwyn::test::dispatchPendingMessages();
        EXPECT_EQ (scaleButton().getButtonText(), "+");
        EXPECT_EQ (savedScale(), 1.0);
        EXPECT_EQ (editor->getWidth(), 460);
    }
}

TEST_F (OmbrelEditor, ControlsFollowTheirParameters)
{
    setParameter (processor.parameters, "bypass", 1.0f);
    setParameter (processor.parameters, "weighting", 0.0f);
    setParameter (processor.parameters, "plus3db", 1.0f);
    setParameter (processor.parameters, "bandlimitmin", 0.001f);
    auto& e = open();

    EXPECT_EQ (findByTooltip<juce::TextButton> (e, "Enables internal bypassing.")->getButtonText(), "Bypassed");
    auto* weighting = kellwyn::test::findComponent<WeightingButtons> (e, [] (WeightingButtons&) { return true; });
    EXPECT_EQ (weighting->getPinkButton().getButtonText(), "none");
    EXPECT_FALSE (weighting->getPlus3dbButton().isEnabled());
    EXPECT_EQ (weighting->getPlus3dbButton().getButtonText(), "+3db");
    EXPECT_EQ (findByTooltip<juce::Slider> (e, bandMinTip)->getTextFromValue (0.001), "-60.00 dB");
    EXPECT_EQ (findByTooltip<juce::Slider> (e, responseTip)->getTextFromValue (0.97), "0.97");

    // The host turns the weighting back on: the shelf becomes available.
    setParameter (processor.parameters, "weighting", 1.0f);
    EXPECT_EQ (weighting->getPinkButton().getButtonText(), "Pink");
    EXPECT_TRUE (weighting->getPlus3dbButton().isEnabled());

    findByTooltip<juce::Slider> (e, responseTip)->setValue (0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (kellwyn::test::getParameter (processor.parameters, "response"), 0.9f);
}

TEST_F (OmbrelEditor, TimerRendersEachFrameTheAudioThreadHandsOver)
{
    // An audio thread and the editor's timer, as in a host; under
    // ThreadSanitizer this checks the whole path from processBlock to paint.
    processor.prepareToPlay (48000.0, 256);
    open();
    std::atomic<bool> running { true };
    std::thread audio ([this, &running] {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        for (long b = 0; running; ++b)
        {
            kellwyn::test::fillSine (block, 1000.0, 48000.0, 0.5, b * 256);
            processor.processBlock (block, midi);
            if (b % 50 == 49)
                processor.reset();
        }
    });

    // Until 20 frames were drawn, however long the audio thread takes to
    // hand them over on a loaded machine.
    int rendered = 0;
    while (rendered < 20)
    {
        if (processor.getFrames().isFrameReady())
        {
            editor->timerCallback();
            ++rendered;
            snapshot (*editor);
        }
        std::this_thread::yield();
    }
    running = false;
    audio.join();

    EXPECT_EQ (display().getAnalyser().getBandCount(), 28);
    EXPECT_GT (display().getAnalyser().getLevel (0, 13), 0.01f); // 1 kHz lies in 877 .. 1105 Hz
}

TEST_F (OmbrelEditor, DrawsItsPanelsAndTheTrackStrip)
{
    processor.updateTrackProperties ({ "Drums", juce::Colour (0xffe0c040) });
    auto image = snapshot (open());
    const juce::Colour background (OmbrelAudioProcessorEditor::backgroundColour);

    EXPECT_TRUE (near (image.getPixelAt (8, 300), background)) << "beside the display";
    EXPECT_TRUE (near (image.getPixelAt (150, 2), juce::Colours::black)) << "title bar";
    EXPECT_TRUE (near (image.getPixelAt (250, 61), juce::Colours::black)) << "caption strip";
    EXPECT_TRUE (near (image.getPixelAt (176, 516), background.darker (0.4f))) << "weighting panel";
    EXPECT_TRUE (near (image.getPixelAt (10, 565), juce::Colour (0xffe0c040))) << "track strip";
    EXPECT_TRUE (near (image.getPixelAt (30, 200), juce::Colours::black)) << "display before any frame";

    processor.parameters.state.setProperty (OmbrelAudioProcessor::pluginScale, 2.0, nullptr);
    close();
    image = snapshot (open());
    EXPECT_TRUE (near (image.getPixelAt (352, 1032), background.darker (0.4f))) << "weighting panel at scale 2";
    EXPECT_TRUE (near (image.getPixelAt (20, 1130), juce::Colour (0xffe0c040))) << "track strip at scale 2";
}
