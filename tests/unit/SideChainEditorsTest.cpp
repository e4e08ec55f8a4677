// Vesk's and Trevane's editors: where their widgets sit, what they are
// attached to and show, what they paint (probed off screen, away from text),
// and Trevane's boost meter.
#include "support/ComponentSearch.h"
#include "support/OpenedEditor.h"
#include "support/TestSignals.h"
#include "trevane/PluginEditor.h"
#include "vesk/PluginEditor.h"

#include <gtest/gtest.h>

using kellwyn::dynamics::MeterFeed;
using kellwyn::dynamics::MeterStage;
using kellwyn::test::findComponent;
using kellwyn::test::setParameter;

namespace
{
namespace tips = kellwyn::test::dynamicsTips;

struct Placed
{
    const char* tooltip;
    juce::Rectangle<int> bounds;
};

struct Probe
{
    const char* what;
    int x, y;
    juce::Colour expected;
};

/** What each editor must show. */
struct EditorCase
{
    const char* name;
    std::function<std::unique_ptr<kellwyn::ProcessorBase>()> create;
    int width;
    juce::String helpPath;
    std::vector<Placed> widgets;                                   // by tooltip
    std::vector<std::pair<const char*, juce::String>> shownValues; // tooltip, text at the defaults (the framework's for plain numbers)
    juce::Rectangle<int> levelMeters[2], gainMeter, selector;
    std::vector<Probe> probes;
};

template <class P>
std::unique_ptr<kellwyn::ProcessorBase> make()
{
    auto p = std::make_unique<P>();
    p->getAutomation().stop();
    return p;
}

const juce::Colour track (0xffe0c040);

std::vector<EditorCase> editorCases()
{
    const juce::Colour veskBackground (0xffcecbb9), veskPanel (0xff939184), veskDark (0xff69675e);
    const juce::Colour trevaneBackground (0xffbcc6cc), trevanePanel (0xff868d91), trevaneDark (0xff5f6467);

    return {
        // clang-format off
        { "VESK", make<VeskAudioProcessor>, 380, "/HelpManuals/Help-VESK.cshtml",
          { { tips::inputGain, { 22, 182, 56, 200 } }, { tips::outputGain, { 302, 182, 56, 200 } },
            { "Sets the high pass frequency. Default is 4.5Khz (4.5).", { 100, 275, 60, 60 } },
            { "Sets the threshold for de-essing.", { 160, 275, 60, 60 } },
            { "Sets the depth of the cut for plosives. Default is 3.0", { 220, 275, 60, 60 } },
            { tips::mode, { 157, 229, 66, 20 } }, { tips::bypass, { 5, 5, 66, 20 } }, { tips::info, { 357, 5, 18, 20 } } },
          { { "Sets the threshold for de-essing.", "-24.00 dB" }, { "Sets the high pass frequency. Default is 4.5Khz (4.5).", "4.500" },
            { "Sets the depth of the cut for plosives. Default is 3.0", "3.00" }, { tips::inputGain, "+0.0 dB" } },
          { { 22, 50, 56, 130 }, { 302, 50, 56, 130 } }, { 162, 52, 56, 170 }, { 112, 347, 156, 44 },
          { { "background, left column", 10, 40, veskBackground }, { "background, right column", 370, 170, veskBackground },
            { "title strip", 140, 3, juce::Colours::black }, { "middle panel", 105, 240, veskPanel },
            { "dark band under the meter", 105, 338, veskDark }, { "dark strip beside the meter", 145, 60, veskDark },
            { "track strip", 5, 410, track }, { "meter at rest", 190, 150, juce::Colours::black } } },
        { "Trevane", make<TrevaneAudioProcessor>, 360, "/HelpManuals/Help-Trevane.cshtml",
          { { tips::inputGain, { 22, 182, 56, 200 } }, { tips::outputGain, { 282, 182, 56, 200 } },
            { "Sets the threshold for boost.", { 120, 275, 60, 60 } },
            { "Sets the low pass frequency. Default is 20Khz (20.0).", { 180, 275, 60, 60 } },
            { tips::mode, { 147, 229, 66, 20 } }, { tips::bypass, { 5, 5, 66, 20 } }, { tips::info, { 337, 5, 18, 20 } } },
          { { "Sets the threshold for boost.", "-18.00 dB" }, { "Sets the low pass frequency. Default is 20Khz (20.0).", "20.000" },
            { tips::outputGain, "+0.0 dB" } },
          { { 22, 50, 56, 130 }, { 282, 50, 56, 130 } }, { 152, 52, 56, 170 }, { 102, 347, 156, 44 },
          { { "background, left column", 10, 40, trevaneBackground }, { "background, right column", 350, 170, trevaneBackground },
            { "title strip", 130, 3, juce::Colours::black }, { "middle panel", 105, 240, trevanePanel },
            { "dark band under the meter", 105, 338, trevaneDark }, { "dark strip beside the meter", 140, 60, trevaneDark },
            { "track strip", 5, 410, track }, { "meter at rest", 180, 100, juce::Colours::black } } },
        // clang-format on
    };
}

struct SideChainEditor : testing::TestWithParam<EditorCase>
{
    std::unique_ptr<kellwyn::ProcessorBase> processor = GetParam().create();
    kellwyn::test::OpenedEditor window { *processor };

    juce::AudioProcessorEditor& open() { return window.get(); }

    template <class T>
    T& find (const char* tooltip)
    {
        return window.find<T> (tooltip);
    }
};

bool near (juce::Colour a, juce::Colour b)
{
    const auto close = [] (juce::uint8 x, juce::uint8 y) { return std::abs (int (x) - int (y)) <= 6; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
}

std::string caseName (const testing::TestParamInfo<EditorCase>& info) { return info.param.name; }

void PrintTo (const EditorCase& c, std::ostream* out) { *out << c.name << "'s editor"; }
} // namespace

TEST_P (SideChainEditor, IsAFixedWindowWithEveryWidgetInPlace)
{
    const auto& c = GetParam();
    EXPECT_EQ (open().getWidth(), c.width);
    EXPECT_EQ (open().getHeight(), 420);

    for (const auto& w : c.widgets)
        EXPECT_EQ (find<juce::Component> (w.tooltip).getBounds(), w.bounds) << w.tooltip;

    auto* help = findComponent<kellwyn::HelpButton> (open(), [] (auto&) { return true; });
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getBounds(), juce::Rectangle<int> (c.width - 43, 5, 18, 20));
    EXPECT_TRUE (help->getTooltip().endsWith (c.helpPath)) << help->getTooltip();

    std::vector<juce::Rectangle<int>> levelMeters, gainMeters, selectors;
    findComponent<juce::Component> (open(), [&] (juce::Component& child) {
        const auto type = juce::String (typeid (child).name());
        if (type.contains ("VUMeter"))
            levelMeters.push_back (child.getBounds());
        else if (type.contains ("GainMeter") || type.contains ("TransientBoostMeter"))
            gainMeters.push_back (child.getBounds());
        else if (type.contains ("AutomationButtons"))
            selectors.push_back (child.getBounds());
        return false;
    });
    EXPECT_EQ (levelMeters, (std::vector<juce::Rectangle<int>> { c.levelMeters[0], c.levelMeters[1] }));
    EXPECT_EQ (gainMeters, std::vector<juce::Rectangle<int>> { c.gainMeter });
    EXPECT_EQ (selectors, std::vector<juce::Rectangle<int>> { c.selector });
}

TEST_P (SideChainEditor, ControlsShowAndSetTheirParameters)
{
    for (const auto& [tooltip, text] : GetParam().shownValues)
    {
        auto* box = kellwyn::test::valueBoxOf (find<juce::Slider> (tooltip));
        ASSERT_NE (box, nullptr) << tooltip;
        EXPECT_EQ (box->getText(), text) << tooltip;
    }

    EXPECT_EQ (find<juce::Button> (tips::mode).getButtonText(), "RMS Avg");
    setParameter (processor->parameters, "mode", 1.0f);
    setParameter (processor->parameters, "bypass", 1.0f);
    EXPECT_EQ (find<juce::Button> (tips::mode).getButtonText(), "Peak Avg");
    EXPECT_EQ (find<juce::Button> (tips::bypass).getButtonText(), "Bypassed");

    find<juce::Slider> (tips::inputGain).setValue (2.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (kellwyn::test::getParameter (processor->parameters, "inputgain"), 2.0f);
}

TEST_P (SideChainEditor, PaintsBackgroundPanelsAndTrackStrip)
{
    processor->updateTrackProperties ({ "Vocal", track });
    const auto image = open().createComponentSnapshot (open().getLocalBounds(), true, 1.0f);

    for (const auto& p : GetParam().probes)
        EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), p.expected))
            << p.what << ": " << image.getPixelAt (p.x, p.y).toDisplayString (false);
}

INSTANTIATE_TEST_SUITE_P (Editors, SideChainEditor, testing::ValuesIn (editorCases()), caseName);

namespace
{
/** A processor as the boost meter sees it: its feed, written by the test. */
struct FeedOnly
{
    MeterFeed feed;
    int channels = 2;

    const MeterFeed& getMeterFeed() const { return feed; }
    int getTotalNumInputChannels() const { return channels; }
};

using BoostMeter = kellwyn::dynamics::GainMeter<FeedOnly, kellwyn::trevane::BoostScale>;

juce::Colour pixelAt (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds()).getPixelAt (x, y);
}
} // namespace

// The bar rises at once and falls 0.92 dB per tick, the hold line 0.18 dB;
// a gain below the foot of the scale shows as the foot.
TEST (TransientBoostMeter, RisesAtOnceAndFallsSlowly)
{
    FeedOnly processor;
    BoostMeter meter (processor);

    processor.feed.setDisplayGain (2.0); // +6 dB
    EXPECT_TRUE (meter.refresh());
    EXPECT_EQ (meter.getBallistics().getBar(), 2.0);
    EXPECT_EQ (meter.getBallistics().getHold(), 2.0);

    processor.feed.setDisplayGain (1.0);
    const double bars[] = { 1.8, 1.62, 1.458 }, holds[] = { 1.96, 1.9208, 1.882384 };
    for (int tick = 0; tick < 3; ++tick)
    {
        EXPECT_TRUE (meter.refresh());
        EXPECT_NEAR (meter.getBallistics().getBar(), bars[tick], 1.0e-12);
        EXPECT_NEAR (meter.getBallistics().getHold(), holds[tick], 1.0e-12);
    }

    int ticks = 0;
    while (meter.refresh() && ticks < 1000)
        ++ticks;
    EXPECT_EQ (meter.getBallistics().getBar(), 1.0);
    EXPECT_EQ (meter.getBallistics().getHold(), 1.0);
    EXPECT_FALSE (meter.refresh()) << "a steady gain repaints nothing";

    processor.feed.setDisplayGain (0.5); // the peak guard pulled the gain under unity
    meter.refresh();
    EXPECT_EQ (meter.getBallistics().getBar(), kellwyn::trevane::BoostScale::bottom);
}

// A steady boost stays on screen, coloured by its height; the hold line sits
// at 0 dB without a boost; a clip on the right channel lights the right half.
TEST (TransientBoostMeter, DrawsASteadyBoostHoldLineAndClipLamps)
{
    FeedOnly processor;
    BoostMeter meter (processor);
    meter.setSize (56, 170); // +6.5 dB at the top edge, -0.5 dB at the bottom: 0 dB at y = 157.9

    meter.refresh();
    EXPECT_GT (pixelAt (meter, 28, 158).getBrightness(), 0.8f) << "hold line at 0 dB";
    EXPECT_EQ (pixelAt (meter, 28, 120), juce::Colours::black) << "no bar without a boost";

    const struct
    {
        double gain;
        juce::Colour colour;
    } boosts[] = { { 1.2, juce::Colours::blue }, { 1.5, juce::Colours::purple }, { 1.8, juce::Colours::violet }, { 2.0, juce::Colours::white } };
    for (const auto& b : boosts)
    {
        processor.feed.setDisplayGain (b.gain);
        meter.refresh();
        ASSERT_FALSE (meter.refresh()) << b.gain;
        EXPECT_EQ (pixelAt (meter, 28, 150), b.colour) << b.gain;             // the bar, just above 0 dB
        EXPECT_EQ (pixelAt (meter, 28, 165), juce::Colours::black) << b.gain; // nothing below 0 dB
    }

    processor.feed.setClip (MeterStage::gain, 1, true);
    EXPECT_TRUE (meter.refresh());
    EXPECT_EQ (pixelAt (meter, 42, 3), juce::Colours::red);
    EXPECT_EQ (pixelAt (meter, 14, 3), juce::Colours::black);
}
