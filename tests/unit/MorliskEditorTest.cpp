// Morlisk's editor: where its widgets sit, what they are attached to and show,
// what it paints (probed off screen, away from text), and that an idle editor
// stops repainting.
#include "kit/gui/ChannelSetName.h"
#include "morlisk/PluginEditor.h"
#include "support/ComponentSearch.h"
#include "support/OpenedEditor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

using kellwyn::dynamics::AutomationMode;
using kellwyn::test::findComponent;
using kellwyn::test::setParameter;

namespace
{
namespace tips = kellwyn::test::dynamicsTips;

const char* const thresholdTip = "Sets the threshold for compression.";
const char* const articulateTip = "Sets the articulation level relative to the threshold.";
const char* const ratioTip = "Sets the compression ratio.";

const juce::Colour background (0xff004477);
const juce::Colour panel (0xff003055);
const juce::Colour darkPanel (0xff00223c);

using LevelMeter = kellwyn::dynamics::VUMeter<MorliskAudioProcessor>;
using Selector = kellwyn::dynamics::AutomationButtons<MorliskAudioProcessor>;

struct MorliskEditor : testing::Test
{
    MorliskAudioProcessor processor;
    kellwyn::test::OpenedEditor window { processor };

    MorliskEditor() { processor.getAutomation().stop(); }

    juce::AudioProcessorEditor& open() { return window.get(); }

    template <class T>
    T& find (const char* tooltip)
    {
        return window.find<T> (tooltip);
    }

    template <class T>
    std::vector<T*> all()
    {
        std::vector<T*> found;
        findComponent<T> (open(), [&] (T& c) { found.push_back (&c); return false; });
        return found;
    }

    juce::String shownValue (const char* tooltip)
    {
        auto* box = kellwyn::test::valueBoxOf (find<juce::Slider> (tooltip));
        return box != nullptr ? box->getText() : juce::String ("<no text box>");
    }

    juce::Image render() { return open().createComponentSnapshot (open().getLocalBounds(), true, 1.0f); }

    /** Every meter ticks until it shows what the processor has. */
    void settleMeters()
    {
        auto* gain = findComponent<kellwyn::morlisk::GainReductionMeter> (open(), [] (auto&) { return true; });
        for (int tick = 0; tick < 400; ++tick)
        {
            for (auto* meter : all<LevelMeter>())
                meter->refresh();
            gain->refresh();
        }
    }
};

bool near (juce::Colour a, juce::Colour b)
{
    const auto close = [] (juce::uint8 x, juce::uint8 y) { return std::abs (int (x) - int (y)) <= 6; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
}
} // namespace

TEST_F (MorliskEditor, IsAFixed380By420WindowWithEveryWidgetInPlace)
{
    ASSERT_NE (dynamic_cast<MorliskAudioProcessorEditor*> (&open()), nullptr);
    EXPECT_EQ (open().getWidth(), 380);
    EXPECT_EQ (open().getHeight(), 420);

    const struct
    {
        const char* tooltip;
        juce::Rectangle<int> bounds;
    } widgets[] = {
        { tips::inputGain, { 22, 182, 56, 200 } },
        { tips::outputGain, { 302, 182, 56, 200 } },
        { thresholdTip, { 100, 275, 60, 60 } },
        { ratioTip, { 160, 275, 60, 60 } },
        { articulateTip, { 220, 275, 60, 60 } },
        { tips::mode, { 157, 229, 66, 20 } },
        { tips::bypass, { 5, 5, 66, 20 } },
        { tips::info, { 357, 5, 18, 20 } },
    };
    for (const auto& w : widgets)
        EXPECT_EQ (find<juce::Component> (w.tooltip).getBounds(), w.bounds) << w.tooltip;

    auto* help = findComponent<kellwyn::HelpButton> (open(), [] (auto&) { return true; });
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getBounds(), juce::Rectangle<int> (337, 5, 18, 20));
    EXPECT_TRUE (help->getTooltip().endsWith ("/HelpManuals/Help-Morlisk.cshtml"));

    const auto meters = all<LevelMeter>();
    ASSERT_EQ (meters.size(), 2u);
    EXPECT_EQ (meters[0]->getBounds(), juce::Rectangle<int> (22, 50, 56, 130));
    EXPECT_EQ (meters[1]->getBounds(), juce::Rectangle<int> (302, 50, 56, 130));
    EXPECT_EQ (all<kellwyn::morlisk::GainReductionMeter>().at (0)->getBounds(), juce::Rectangle<int> (162, 52, 56, 170));
    EXPECT_EQ (all<Selector>().at (0)->getBounds(), juce::Rectangle<int> (112, 347, 156, 44));
}

TEST_F (MorliskEditor, ControlsShowTheirParameters)
{
    setParameter (processor.parameters, "mode", 1.0f);
    setParameter (processor.parameters, "bypass", 1.0f);

    EXPECT_EQ (shownValue (thresholdTip), "-18.00 dB");
    EXPECT_EQ (shownValue (articulateTip), "-12.00 dB");
    EXPECT_EQ (shownValue (tips::inputGain), "+0.0 dB");
    EXPECT_EQ (find<juce::Button> (tips::mode).getButtonText(), "Peak Avg");
    EXPECT_EQ (find<juce::Button> (tips::bypass).getButtonText(), "Bypassed");

    find<juce::Slider> (ratioTip).setValue (4.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (kellwyn::test::getParameter (processor.parameters, "ratio"), 4.5f);
    find<juce::Button> (tips::mode).setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (find<juce::Button> (tips::mode).getButtonText(), "RMS Avg");
    EXPECT_FLOAT_EQ (kellwyn::test::getParameter (processor.parameters, "mode"), 0.0f);
}

TEST_F (MorliskEditor, MetersFollowTheChannelLayout)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));

    for (auto* meter : all<LevelMeter>())
        EXPECT_EQ (meter->getBallistics().getNumChannels(), 1);

    // clang-format off
    const std::pair<int, const char*> names[] = { { 0, "None" }, { 1, "Mono" }, { 2, "Stereo" }, { 3, "LCR" }, { 4, "Quad" },
                                                  { 5, "Srnd50" }, { 6, "Srnd51" }, { 7, "Srnd70" }, { 8, "Srnd71" }, { 9, "" } };
    // clang-format on
    for (const auto& [count, name] : names)
        EXPECT_EQ (kellwyn::channelSetName (count), name);
}

TEST_F (MorliskEditor, PaintsBackgroundPanelsAndTrackStrip)
{
    juce::AudioProcessor::TrackProperties track;
    track.name = "Bass";
    track.colour = juce::Colour (0xffe0c040);
    processor.updateTrackProperties (track);
    const auto image = render();

    const struct
    {
        const char* what;
        int x, y;
        juce::Colour expected;
    } probes[] = {
        { "background, left column", 10, 40, background },
        { "background, right column", 370, 170, background },
        { "title strip", 140, 3, juce::Colours::black },
        { "middle panel", 105, 240, panel },
        { "dark band under the meter", 105, 338, darkPanel },
        { "dark strip beside the gain meter", 139, 60, darkPanel },
        { "track strip", 5, 410, juce::Colour (0xffe0c040) },
        { "gain meter at rest", 190, 150, juce::Colours::black },
    };
    for (const auto& p : probes)
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), p.expected))
            << p.what << ": " << image.getPixelAt (p.x, p.y).toDisplayString (false);
}

// A steady reduction stays on the gain meter, and an idle editor stops repainting.
TEST_F (MorliskEditor, ShowsASteadyReductionAndStopsRepaintingWhenIdle)
{
    processor.prepareToPlay (48000.0, 480);
    setParameter (processor.parameters, "dynamics", 0.5f);
    processor.getAutomation().setMode (AutomationMode::read);
    processor.getAutomation().publish();
    juce::AudioBuffer<float> silence (2, 480);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        silence.clear();
        processor.processBlock (silence, midi);
    }

    open();
    settleMeters();
    for (auto* meter : all<LevelMeter>())
        EXPECT_FALSE (meter->refresh());
    EXPECT_FALSE (all<kellwyn::morlisk::GainReductionMeter>().at (0)->refresh());

    // The gain meter spans +6 dB at y = 52 to -13 dB at y = 222: -6 dB at about y = 159.
    const auto image = render();
    EXPECT_FALSE (near (image.getPixelAt (190, 130), juce::Colours::black)) << "the reduction bar";
    EXPECT_TRUE (near (image.getPixelAt (190, 185), juce::Colours::black)) << "below the bar";
}
