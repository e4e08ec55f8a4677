// kellwyn-render takes parameter values in the units the editors show (dB,
// kHz or Hz, on or off) and converts them as the editors do; --list shows
// every range and default in those units, and its figures read back.
#include "support/CapturedConsole.h"
#include "support/ComponentSearch.h"
#include "support/TestAudioFiles.h"
#include "tools/render/CommandLine.h"
#include "tools/render/ParameterText.h"
#include "tools/render/PluginSettings.h"
#include "kit/Registry.h"

#include <gtest/gtest.h>

#include <regex>

using namespace kellwyn::render;
using kellwyn::test::makeSignal;
using kellwyn::test::TemporaryFolder;
using kellwyn::test::writeAudioFile;

namespace
{
const kellwyn::RegisteredPlugin& pluginNamed (const char* name)
{
    const auto* plugin = kellwyn::findPlugin (name);
    jassert (plugin != nullptr);
    return *plugin;
}

/** The value a parameter takes from "--set id=text", or the error. */
juce::Result applied (const char* plugin, const juce::String& assignment, float& value)
{
    PluginSettings settings;
    const auto result = PluginSettings::create (pluginNamed (plugin), { assignment }, {}, settings);
    if (result.wasOk())
        value = settings.getValues().front().applied;
    return result;
}

/** The value a parameter takes when set to the plain value, as a host sets it. */
float onGrid (const char* plugin, const char* id, double plain)
{
    const auto processor = pluginNamed (plugin).create();
    auto* parameter = processor->parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (plain)));
}

struct UnitCase
{
    const char* plugin;
    const char* assignment;
    double plain; // what the parameter is set to, before its step grid
};

const UnitCase unitCases[] = {
    { "zanthe", "trim=-6dB", 0.501187233627272 },
    { "zanthe", "trim=-6 dB", 0.501187233627272 },
    { "zanthe", "TRIM= +6.5db ", 2.11348903983664 },
    { "zanthe", "trim=0.5", 0.5 }, // bare: the linear factor, as always
    { "zanthe", "highpasshz=80Hz", 0.08 },
    { "zanthe", "highpasshz=80 hz", 0.08 },
    { "zanthe", "highpasshz=0.08kHz", 0.08 },
    { "zanthe", "highpasshz=0.08", 0.08 }, // bare: kHz
    { "zanthe", "lowpasshz=12kHz", 12.0 },
    { "zanthe", "lowpasshz=12000Hz", 12.0 },
    { "zanthe", "lowpasshz=1.5e4Hz", 15.0 },
    { "zanthe", "enablelow=on", 1.0 },
    { "zanthe", "enablehigh=OFF", 0.0 },
    { "zanthe", "enablehigh=1", 1.0 },
    { "zanthe", "higpassq=2.5", 2.5 },
    { "zanthe", "trim=-12.00dB", 0.251188636 }, // --list's figure for the range's start is the start
    { "morlisk", "threshold=-24dB", 0.0630957344480193 },
    { "morlisk", "articulate=-6dB", 0.501187233627272 },
    { "morlisk", "ratio=4", 4.0 },
    { "morlisk", "dynamics=+3dB", 1.41253754462275 },
    { "morlisk", "mode=on", 1.0 },
    { "vesk", "threshold=-30dB", 0.0316227766016838 },
    { "vesk", "highpasshz=6.5kHz", 6.5 },
    { "trevane", "lowpasshz=8000Hz", 8.0 },
    { "quenlow", "pan=-4", -4.0 },
    { "quenlow", "slider=-INF dB", 0.0 },
    { "quenlow", "slider=-120dB", 0.0 }, // at or below -100 dB the faders read silence
    { "ombrel", "bandlimitmin=-40dB", 0.01 },
    { "ombrel", "response=0.9", 0.9 },
};

struct ErrorCase
{
    const char* plugin;
    const char* assignment;
    const char* message;
};

const ErrorCase errorCases[] = {
    { "zanthe", "trim=-3dBx", "'dBx' is not a unit of trim, which takes a gain in dB (-12.00 dB to +12.00 dB) or a bare linear factor" },
    { "zanthe", "trim=-3Hz", "'Hz' is not a unit of trim" },
    { "zanthe", "highpasshz=80dB", "'dB' is not a unit of highpasshz, which takes a frequency in kHz (0.01 kHz to 0.5 kHz) or Hz (10 Hz to 500 Hz)" },
    { "zanthe", "highpasshz=8Hz", "highpasshz=8Hz is out of range: highpasshz takes a frequency in kHz" },
    { "zanthe", "trim=-30dB", "trim=-30dB is out of range" },
    { "zanthe", "trim=-INFdB", "trim=-INFdB is out of range" },
    { "zanthe", "trim=+INFdB", "'+INFdB' is not a number" },
    { "zanthe", "trim=nandB", "'nandB' is not a number" },
    { "zanthe", "trim=0x1p-1dB", "'0x1p-1dB' is not a number" },
    { "zanthe", "trim=dB", "'dB' is not a number" },
    { "zanthe", "enablelow=1dB", "'dB' is not a unit of enablelow, which takes on or off" },
    { "zanthe", "enablelow=yes", "'yes' is not a number (enablelow takes on or off" },
    { "quenlow", "pan=-4dB", "pan has no unit; it takes a bare number from -10 to 10" },
    { "morlisk", "ratio=4:1", "ratio=4:1: ratio has no unit" },
    { "morlisk", "threshold=on", "'on' is not a number (threshold takes a gain in dB" },
};
} // namespace

TEST (RenderUnits, ValuesWithTheirUnitsGiveThePlainValueOnTheParametersGrid)
{
    for (const auto& c : unitCases)
    {
        SCOPED_TRACE (std::string (c.plugin) + " " + c.assignment);
        float value = -1.0f;
        ASSERT_TRUE (applied (c.plugin, c.assignment, value).wasOk());
        const auto id = juce::String (c.assignment).upToFirstOccurrenceOf ("=", false, false).trim().toLowerCase();
        EXPECT_EQ (value, onGrid (c.plugin, id.toRawUTF8(), c.plain));
    }
}

TEST (RenderUnits, AWrongUnitOrValueSaysWhatTheParameterTakes)
{
    for (const auto& c : errorCases)
    {
        float value = 0;
        const auto result = applied (c.plugin, c.assignment, value);
        ASSERT_TRUE (result.failed()) << c.assignment;
        EXPECT_TRUE (result.getErrorMessage().contains (c.message)) << c.message << "\nin:\n"
                                                                    << result.getErrorMessage();
    }
}

TEST (RenderUnits, EveryEditorSliderReadsTypedTextAsTheCommandLineDoes)
{
    // Each slider of each editor: the text the command line shows for a
    // value, typed into the slider's box, must set its parameter to what
    // "--set id=text" gives. A slider showing another unit than the command
    // line assumes (a gain in dB taken as a plain number, say) fails here.
    int checked = 0;
    for (const auto& plugin : kellwyn::suite())
    {
        SCOPED_TRACE (plugin.identity.name);
        auto processor = plugin.create();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        std::vector<juce::Slider*> sliders;
        kellwyn::test::findComponent<juce::Slider> (*editor, [&] (juce::Slider& s) { sliders.push_back (&s); return false; });
        for (auto* slider : sliders)
        {
            // Which parameter the slider drives: the one that moves with it.
            const auto before = valuesOf (*processor);
            slider->setValue (slider->getValue() == slider->getMaximum() ? slider->getMinimum() : slider->getMaximum(),
                              juce::sendNotificationSync);
            const auto after = valuesOf (*processor);
            juce::RangedAudioParameter* parameter = nullptr;
            for (size_t i = 0; i < before.size(); ++i)
                if (before[i].value != after[i].value)
                    parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->parameters.getParameter (before[i].id));
            if (parameter == nullptr)
                continue; // a slider not attached to a parameter
            SCOPED_TRACE (parameter->getParameterID());

            auto* box = kellwyn::test::valueBoxOf (*slider);
            ASSERT_NE (box, nullptr);
            const ParameterText text (*parameter);
            for (const auto proportion : { 0.1f, 0.5f, 0.85f })
            {
                const auto typed = text.show (parameter->convertFrom0to1 (proportion));
                box->setText (typed, juce::sendNotificationSync);
                PluginSettings settings;
                ASSERT_TRUE (PluginSettings::create (plugin, { parameter->getParameterID() + "=" + typed }, {}, settings).wasOk()) << typed;
                EXPECT_EQ (processor->parameters.getRawParameterValue (parameter->getParameterID())->load(), settings.getValues()[0].applied)
                    << "typed '" << typed << "'";
                ++checked;
            }
        }
    }
    EXPECT_GT (checked, 0);
}

TEST (RenderUnits, EveryFigureThatListShowsReadsBackAsTheValueItShows)
{
    kellwyn::test::CapturedConsole console;
    const std::atomic<bool> interrupted { false };
    ASSERT_EQ (runCommandLine ({ "--list" }, console, interrupted), exitCode::ok);

    // "-12.00 dB to +12.00 dB (linear 0.251189 to 3.98107)  default +0.00 dB (1)"
    const std::regex figure (R"(([-+]?(?:[0-9][0-9.e+-]*|INF))( dB| kHz| Hz)?(?= to | or | \(|\)|$))");
    const auto lines = juce::StringArray::fromLines (console.out);
    int checked = 0;
    for (const auto& plugin : kellwyn::suite())
    {
        const auto processor = plugin.create();
        for (auto* p : processor->getParameters())
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (! parameter->isAutomatable())
                continue;
            const auto id = parameter->getParameterID();
            SCOPED_TRACE (juce::String (plugin.identity.name) + " " + id);

            // The parameter's line in its plug-in's block.
            const auto heading = juce::String (plugin.identity.name) + " " + plugin.identity.version + " ";
            int block = 0;
            while (block < lines.size() && ! lines[block].startsWith (heading))
                ++block;
            juce::String line;
            for (int i = block + 1; i < lines.size() && lines[i].startsWith (" ") && line.isEmpty(); ++i)
                if (lines[i].trimStart().startsWith (id + " "))
                    line = lines[i];
            ASSERT_TRUE (line.isNotEmpty());

            const auto& range = parameter->getNormalisableRange();
            const auto expect = [&] (const std::string& text, double plain) {
                float value = 0;
                const auto result = applied (plugin.identity.name, id + "=" + juce::String (text), value);
                ASSERT_TRUE (result.wasOk()) << text << ": " << result.getErrorMessage();
                EXPECT_EQ (value, parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (plain)))) << text;
                ++checked;
            };

            // Range: pairs of figures, first the start, then the end, in each unit.
            const auto columns = line.trimStart().substring (id.length()).trimStart().substring (parameter->getName (100).length());
            const auto rangeText = columns.upToFirstOccurrenceOf (" default ", false, false).trim();
            const auto defaultText = columns.fromFirstOccurrenceOf (" default ", false, false).trim();
            const auto isSwitch = rangeText.contains (" or ");
            const auto rangeString = (isSwitch ? rangeText.replace ("off", "0").replace ("on", "1") : rangeText).toStdString();
            int index = 0;
            for (std::sregex_iterator it (rangeString.begin(), rangeString.end(), figure), end; it != end; ++it, ++index)
                expect (it->str (1) + it->str (2).substr (it->str (2).empty() ? 0 : 1), index % 2 == 0 ? range.start : range.end);
            EXPECT_EQ (index, isSwitch ? 4 : kellwyn::valueUnitOf (*parameter) == kellwyn::ValueUnit::plain ? 2
                                                                                                            : 4)
                << rangeText;

            const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
            const auto defaultString = (isSwitch ? defaultText.replace ("off", "0").replace ("on", "1") : defaultText).toStdString();
            for (std::sregex_iterator it (defaultString.begin(), defaultString.end(), figure), end; it != end; ++it)
                expect (it->str (1) + it->str (2).substr (it->str (2).empty() ? 0 : 1), defaultValue);
        }
    }
    EXPECT_GT (checked, 100);
}

namespace
{
struct SameOutputCase
{
    const char* plugin;
    std::vector<const char*> withUnits, plain;
};

juce::StringArray renderArguments (const char* plugin, const std::vector<const char*>& assignments, const juce::File& in, const juce::File& out)
{
    juce::StringArray args { plugin };
    for (const auto* assignment : assignments)
        args.addArray ({ "--set", assignment });
    args.addArray ({ in.getFullPathName(), "-o", out.getFullPathName() });
    return args;
}

class RenderUnitsOutput : public testing::TestWithParam<SameOutputCase>
{};
} // namespace

TEST_P (RenderUnitsOutput, AValueWithItsUnitRendersAsItsPlainValueOnTheGrid)
{
    TemporaryFolder folder;
    ASSERT_TRUE (writeAudioFile (folder["in.wav"], makeSignal (2, 9600, 24, false)));
    kellwyn::test::CapturedConsole console;
    const std::atomic<bool> interrupted { false };
    const auto& c = GetParam();
    ASSERT_EQ (runCommandLine (renderArguments (c.plugin, c.withUnits, folder["in.wav"], folder["unit.wav"]), console, interrupted), exitCode::ok) << console.err;
    ASSERT_EQ (runCommandLine (renderArguments (c.plugin, c.plain, folder["in.wav"], folder["plain.wav"]), console, interrupted), exitCode::ok) << console.err;
    ASSERT_EQ (runCommandLine (renderArguments (c.plugin, {}, folder["in.wav"], folder["default.wav"]), console, interrupted), exitCode::ok) << console.err;
    EXPECT_TRUE (folder["unit.wav"].hasIdenticalContentTo (folder["plain.wav"]));
    EXPECT_FALSE (folder["unit.wav"].hasIdenticalContentTo (folder["default.wav"])) << "the setting must change the output";
}

// The plain values are the linear values on each parameter's grid (steps of
// 0.001, or 0.0001 for thresholds): -6 dB is 0.501187, on the grid 0.501.
// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, RenderUnitsOutput, testing::Values (
    SameOutputCase { "zanthe", { "trim=-6dB" }, { "trim=0.501" } },
    SameOutputCase { "zanthe", { "highpasshz=400Hz" }, { "highpasshz=0.4" } },
    SameOutputCase { "zanthe", { "enablelow=on", "lowpasshz=4kHz" }, { "enablelow=1", "lowpasshz=4" } },
    SameOutputCase { "zanthe", { "enablehigh=off" }, { "enablehigh=0" } },
    SameOutputCase { "morlisk", { "threshold=-30dB", "articulate=-3dB" }, { "threshold=0.0316", "articulate=0.7079" } },
    SameOutputCase { "vesk", { "threshold=-40dB", "highpasshz=3000Hz" }, { "threshold=0.01", "highpasshz=3" } },
    // -6 dB is the top of the range, which lies between two steps: 0.50118 is there too.
    SameOutputCase { "trevane", { "threshold=-6dB", "lowpasshz=2kHz" }, { "threshold=0.50118", "lowpasshz=2" } },
    SameOutputCase { "quenlow", { "slider=-6dB", "pan=-4" }, { "slider=0.501", "pan=-4" } }));
// clang-format on
