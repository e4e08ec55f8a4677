// Loads the built VST3, LV2 and VST2 binaries with the framework's own hosting
// classes, as a host would, and checks what the host sees and hears.
#include "HostScenario.h"
#include "HostedPlugins.h"
#include "PluginScan.h"

#include <gtest/gtest.h>

namespace hostcheck = kellwyn::hostcheck;

namespace
{
struct Case
{
    const HostedPlugin* plugin;
    const char* format; // the format's name in the framework: "VST3", "LV2" or "VST"
};

/** The first fields of a VST2 plug-in's effect record, laid out as in every
    VST2 binary (the framework's hosting headers keep the full declaration
    to themselves). */
struct Vst2EffectStart
{
    std::int32_t magic;
    void* dispatcher;
    void* process;
    void* setParameter;
    void* getParameter;
    std::int32_t numPrograms, numParams, numInputs, numOutputs;
};

std::vector<Case> casesIn (std::initializer_list<const char*> formats)
{
    std::vector<Case> cases;
    for (const auto& plugin : hostedPlugins)
        for (const auto* format : formats)
            cases.push_back ({ &plugin, format });
    return cases;
}

void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.plugin->name << " as " << c.format << " from " << hostcheck::pathOf (*c.plugin, c.format);
}

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    return std::string (info.param.plugin->name) + "_" + info.param.format;
}

template <typename Sample>
std::vector<Sample> readReference (const HostedPlugin& plugin, const char* fileName)
{
    juce::MemoryBlock data;
    juce::File (referenceFolder).getChildFile (plugin.name).getChildFile (fileName).loadFileAsData (data);
    std::vector<Sample> samples (data.getSize() / sizeof (Sample));
    std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (Sample));
    return samples;
}

class HostedPluginTest : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (scan.find (*GetParam().plugin, GetParam().format, description));
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = scan.formats.createPluginInstance (description, hostcheck::sampleRate, hostcheck::blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    hostcheck::PluginScan scan;
    juce::PluginDescription description;
};
} // namespace

TEST_P (HostedPluginTest, ShowsItsIdentity)
{
    const auto& plugin = *GetParam().plugin;
    EXPECT_EQ (description.name, plugin.name);
    EXPECT_EQ (description.manufacturerName, "Kellwyn");
    // VST2 hosts print the packed version code with four parts ("V1.3.1.0");
    // LV2 data carries no version string that hosts read.
    auto version = description.version.trimCharactersAtStart ("V");
    if (juce::String (GetParam().format) == "VST")
        version = version.upToLastOccurrenceOf (".0", false, false);
    if (juce::String (GetParam().format) != "LV2")
    {
        EXPECT_EQ (version, juce::String (plugin.version));
    }
    EXPECT_FALSE (description.isInstrument);

    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), plugin.name);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_TRUE (instance->hasEditor());
}

TEST_P (HostedPluginTest, ProcessesExactlyLikeTheProcessorInFloatAndDouble)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);

    // In LV2 the values set before the first block are where it starts.
    const auto isLv2 = juce::String (GetParam().format) == "LV2";
    const auto reference = readReference<float> (*GetParam().plugin, isLv2 ? "lv2.f32" : "float.f32");
    ASSERT_FALSE (reference.empty());
    EXPECT_EQ (hostcheck::run<float> (*instance), reference);

    if (instance->supportsDoublePrecisionProcessing())
        EXPECT_EQ (hostcheck::run<double> (*instance), readReference<double> (*GetParam().plugin, "double.f64"));
    else
        EXPECT_STREQ (GetParam().format, "LV2") << "only LV2 is single precision";
}

TEST_P (HostedPluginTest, StateRoundTripsThroughTheFormat)
{
    const auto stateOf = [] (juce::AudioPluginInstance& instance) {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    };

    auto original = load();
    ASSERT_NE (original, nullptr);
    const auto defaults = stateOf (*original);
    original->prepareToPlay (hostcheck::sampleRate, hostcheck::blockSize);
    hostcheck::applyParameters (*original);
    {
        // Some formats deliver parameter changes with the next block.
        juce::AudioBuffer<float> block (hostcheck::bufferChannels (*original), hostcheck::blockSize);
        block.clear();
        juce::MidiBuffer midi;
        original->processBlock (block, midi);
    }
    const auto saved = stateOf (*original);
    ASSERT_NE (saved, defaults) << "the scenario's settings should reach the saved state";

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (saved.getData(), int (saved.getSize()));
    EXPECT_EQ (stateOf (*restored), saved);
}

// A host that never asks for a layout (Ardour does not, in any format) gets
// two inputs, and what comes in on the right goes out on the right: a stereo
// source stays whole.
TEST_P (HostedPluginTest, TakesTwoInputsByDefaultAndKeepsTheRightOne)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    ASSERT_EQ (instance->getTotalNumOutputChannels(), 2);

    instance->prepareToPlay (hostcheck::sampleRate, hostcheck::blockSize);
    juce::AudioBuffer<float> block (2, hostcheck::blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        block.clear();
        for (int i = 0; i < hostcheck::blockSize; ++i)
            block.setSample (1, i, 0.25f * std::sin (0.05f * float (b * hostcheck::blockSize + i)));
        instance->processBlock (block, midi);
    }
    EXPECT_GT (block.getMagnitude (1, 0, hostcheck::blockSize), 0.05f) << "the right input is lost";
}

INSTANTIATE_TEST_SUITE_P (Built, HostedPluginTest, testing::ValuesIn (casesIn ({ "VST3", "LV2", "VST" })), caseName);

// A host's bypass acts on the plug-in's own "Plugin Bypass" where it has one,
// and no second bypass appears; a plug-in without one gets the framework's
// (VST3). The parameters hosts list keep the processor's order, so saved
// projects and automation find them where they were. (LV2 hosts list
// parameters in no set order, and keep their own bypass apart.)
using HostBypassTest = HostedPluginTest;

TEST_P (HostBypassTest, IsThePluginsOwn)
{
    const juce::String format (GetParam().format);
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto processorNames = juce::StringArray::fromLines (
        juce::File (referenceFolder).getChildFile (GetParam().plugin->name).getChildFile ("parameters.txt").loadFileAsString());
    ASSERT_FALSE (processorNames.isEmpty());
    const bool hasOwnBypass = processorNames.contains ("Plugin Bypass");

    juce::StringArray hostNames;
    for (auto* parameter : instance->getParameters())
        hostNames.add (parameter->getName (100));
    auto expectedNames = processorNames;
    if (format == "VST3" && ! hasOwnBypass)
        expectedNames.add ("Bypass");
    EXPECT_EQ (hostNames, expectedNames);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    if (! hasOwnBypass)
        return;
    if (format == "VST3")
    {
        EXPECT_EQ (bypass->getName (100), "Plugin Bypass");
    }

    // The host bypasses; the plug-in's own parameter, saved with its settings,
    // says so in a fresh instance.
    instance->prepareToPlay (hostcheck::sampleRate, hostcheck::blockSize);
    bypass->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> block (hostcheck::bufferChannels (*instance), hostcheck::blockSize);
    block.clear();
    juce::MidiBuffer midi;
    instance->processBlock (block, midi);
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), int (state.getSize()));
    const auto ownBypass = restored->getParameters()[processorNames.indexOf ("Plugin Bypass")];
    EXPECT_EQ (ownBypass->getValue(), 1.0f);
}

// Bypassed by the host, through its own bypass or the framework's, every
// plug-in passes the audio of every layout it takes: each channel as it came,
// a mono input to both outputs of a plug-in that widens it (as Quenlow's own
// processing does at its defaults).
TEST_P (HostBypassTest, PassesTheAudioInEveryLayout)
{
    using Set = juce::AudioChannelSet;
    const std::pair<Set, Set> mainBuses[] = { { Set::stereo(), Set::stereo() }, { Set::mono(), Set::mono() }, { Set::mono(), Set::stereo() } };
    int layoutsTaken = 0;
    for (const auto& [in, out] : mainBuses)
    {
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        auto layout = instance->getBusesLayout(); // a side chain stays as it is
        layout.inputBuses.getReference (0) = in;
        layout.outputBuses.getReference (0) = out;
        if (! instance->setBusesLayout (layout))
            continue;
        instance->prepareToPlay (hostcheck::sampleRate, hostcheck::blockSize);
        // The framework's VST2 host takes any layout with no more channels
        // than the plug-in's pins, whatever the plug-in answers, and feeds the
        // inputs it lacks as silence; the plug-in's pins (set up by the
        // prepare) say what it runs.
        if (juce::String (GetParam().format) == "VST")
        {
            struct : juce::ExtensionsVisitor
            {
                const Vst2EffectStart* effect = nullptr;
                void visitVSTClient (const VSTClient& client) override { effect = static_cast<const Vst2EffectStart*> (static_cast<const void*> (client.getAEffectPtr())); }
            } visitor;
            instance->getExtensions (visitor);
            ASSERT_NE (visitor.effect, nullptr);
            if (visitor.effect->numInputs != in.size() || visitor.effect->numOutputs != out.size())
                continue;
        }
        ++layoutsTaken;
        const auto what = in.getDescription() + " -> " + out.getDescription();

        hostcheck::applyParameters (*instance);
        instance->getBypassParameter()->setValueNotifyingHost (1.0f);

        const auto mainInputs = instance->getMainBusNumInputChannels();
        juce::AudioBuffer<float> block (hostcheck::bufferChannels (*instance), hostcheck::blockSize);
        juce::MidiBuffer midi;
        // Some formats deliver the bypass with the next block: the second is checked.
        for (int b = 0; b < 2; ++b)
        {
            hostcheck::fillInput (block, instance->getTotalNumInputChannels(), b * hostcheck::blockSize);
            const juce::AudioBuffer<float> input (block);
            instance->processBlock (block, midi);
            if (b == 0)
                continue;
            for (int ch = 0; ch < instance->getMainBusNumOutputChannels(); ++ch)
            {
                const auto source = mainInputs == 1 ? 0 : ch;
                for (int i = 0; i < hostcheck::blockSize; ++i)
                    ASSERT_EQ (block.getSample (ch, i), input.getSample (source, i)) << what << ", output " << ch << ", sample " << i;
            }
        }
    }
    // Every plug-in takes two of the layouts; a VST2 host may keep the one it opened with.
    EXPECT_GE (layoutsTaken, juce::String (GetParam().format) == "VST3" ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P (Built, HostBypassTest, testing::ValuesIn (casesIn ({ "VST3", "VST" })), caseName);
