// The suite's LV2 wrapper (kit/lv2) on every processor of the suite, driven
// as LV2 hosts drive it through its descriptors: what it needs of the host,
// its control ports, run() on the audio thread, its state and bypass. (The
// built binaries in real hosts: tests/hosts/Lv2HostTest.cpp, tests/daw.)
#include "kit/Registry.h"
#include "kit/lv2/Descriptors.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/TestSignals.h"
#include "tools/lv2/HostUrids.h"
#include "tools/render/PluginSettings.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <mutex>
#include <random>

namespace
{
using kellwyn::lv2::InputPort;
using kellwyn::lv2::Plugin;
using kellwyn::lv2host::UridMap;

constexpr double sampleRate = 48000.0;
constexpr int maxFrames = 20000; // the longest block any case runs

/** What a host offers at instantiation. */
struct Offer
{
    const char* name;
    bool map;
    const char* lengthOption; // nullptr for none
    const char* lengthType;   // atom:Int or atom:Long
    int lengthSize;           // 4 or 8 bytes
    int64_t length;
    bool bounded;
    int preparedLength; // what the plug-in must prepare for
};

// clang-format off
const Offer offers[] = {
    { "nothing at all",                            false, nullptr,                            nullptr,       0, 0,    false, Plugin::defaultBlockLength },
    { "the URID map alone",                        true,  nullptr,                            nullptr,       0, 0,    false, Plugin::defaultBlockLength },
    { "an 8-byte maximum, no bounded lengths",     true,  LV2_BUF_SIZE__maxBlockLength,       LV2_ATOM__Long, 8, 1024, false, 1024 },
    { "an 8-byte atom:Int maximum",                true,  LV2_BUF_SIZE__maxBlockLength,       LV2_ATOM__Int,  8, 2048, false, 2048 },
    { "a 4-byte maximum with bounded lengths",     true,  LV2_BUF_SIZE__maxBlockLength,       LV2_ATOM__Int,  4, 256,  true,  256 },
    { "a nominal length only",                     true,  LV2_BUF_SIZE__nominalBlockLength,   LV2_ATOM__Int,  4, 384,  false, 384 },
    { "a maximum of a type it cannot read",        true,  LV2_BUF_SIZE__maxBlockLength,       LV2_ATOM__Float, 4, 0,   false, Plugin::defaultBlockLength },
    { "a maximum of zero",                         true,  LV2_BUF_SIZE__maxBlockLength,       LV2_ATOM__Int,  4, 0,    false, Plugin::defaultBlockLength },
};
// clang-format on

/** How a host hands the plug-in its audio buffers. */
enum class Buffers
{
    separate, // inputs and outputs apart
    inPlace,  // each output in its own input's buffer
    crossed   // each output in another channel's input buffer
};

/** One instance as a host holds it: its buffers, every port connected. */
class Lv2Instance
{
public:
    Lv2Instance (const kellwyn::RegisteredPlugin& registered, const Offer& offer, Buffers buffers = Buffers::separate)
        : descriptors (registered.identity, registered.create, kellwyn::lv2::MessageLoop::caller)
    {
        const auto type = offer.lengthType != nullptr ? urids.map (offer.lengthType) : 0;
        options = { { LV2_OPTIONS_INSTANCE, 0, offer.lengthOption != nullptr ? urids.map (offer.lengthOption) : 0,
                      static_cast<uint32_t> (offer.lengthSize), type, offer.lengthSize == 8 ? static_cast<const void*> (&length64) : &length32 },
                    { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        length64 = offer.length;
        length32 = static_cast<int32_t> (offer.length);
        optionsFeature.data = options.data();
        if (offer.map)
            features.push_back (&mapFeature);
        if (offer.lengthOption != nullptr)
            features.push_back (&optionsFeature);
        if (offer.bounded)
            features.push_back (&boundedFeature);
        features.push_back (nullptr);

        const auto* lv2 = descriptors.plugin (0);
        handle = lv2->instantiate (lv2, sampleRate, "/nowhere/", offer.map || offer.lengthOption != nullptr ? features.data() : nullptr);
        if (handle == nullptr)
            return;

        const auto& ports = plugin().getPorts();
        controls.assign (ports.size(), 0.0f);
        for (size_t i = 0; i < ports.inputs.size(); ++i)
            controls[ports.firstInputControl() + i] = ports.inputs[i].defaultValue;

        const auto inputs = ports.numAudioInputs(), outputs = ports.numAudioOutputs();
        audio.assign (static_cast<size_t> (inputs + outputs), std::vector<float> (maxFrames, 0.0f));
        for (int c = 0; c < inputs + outputs; ++c)
        {
            auto* data = audio[static_cast<size_t> (c)].data();
            if (c >= inputs && buffers != Buffers::separate)
            {
                // In place: out c in in c; crossed: out c in in (c + 1).
                const auto output = c - inputs;
                data = audio[static_cast<size_t> ((buffers == Buffers::inPlace ? output : output + 1) % inputs)].data();
            }
            connect (static_cast<uint32_t> (c), data);
        }
        for (uint32_t port = ports.firstInputControl(); port < ports.size(); ++port)
            connect (port, &controls[port]);
        lv2->activate (handle);
    }

    ~Lv2Instance()
    {
        if (handle != nullptr)
            descriptors.plugin (0)->cleanup (handle);
    }

    bool isValid() const { return handle != nullptr; }
    Plugin& plugin() { return *static_cast<Plugin*> (handle); }
    const kellwyn::lv2::Ports& ports() { return plugin().getPorts(); }
    void connect (uint32_t port, void* data) { descriptors.plugin (0)->connect_port (handle, port, data); }
    void run (int frames) { descriptors.plugin (0)->run (handle, static_cast<uint32_t> (frames)); }

    /** The value of the input control port with this symbol. */
    float& input (const juce::String& symbol) { return controls[portIndex (symbol)]; }
    float output (const juce::String& symbol) { return controls[portIndex (symbol)]; }

    uint32_t portIndex (const juce::String& symbol)
    {
        const auto& ports = plugin().getPorts();
        for (size_t i = 0; i < ports.inputs.size(); ++i)
            if (ports.inputs[i].symbol == symbol)
                return ports.firstInputControl() + static_cast<uint32_t> (i);
        for (size_t i = 0; i < ports.outputs.size(); ++i)
            if (ports.outputs[i].symbol == symbol)
                return ports.firstOutputControl() + static_cast<uint32_t> (i);
        ADD_FAILURE() << "no port " << symbol;
        return 0;
    }

    float* channel (int c) { return audio[static_cast<size_t> (c)].data(); }

    /** Saves through the state interface: each value stored, by key. */
    struct Stored
    {
        std::string text;
        uint32_t type, flags;
    };
    std::map<std::string, Stored> save()
    {
        std::map<std::string, Stored> stored;
        const auto* state = static_cast<const LV2_State_Interface*> (descriptors.plugin (0)->extension_data (LV2_STATE__interface));
        struct Saving
        {
            UridMap& urids;
            std::map<std::string, Stored>& stored;
        } saving { urids, stored };
        state->save (
            handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
                auto& s = *static_cast<Saving*> (h);
                s.stored[s.urids.unmap (key)] = { std::string (static_cast<const char*> (value), size), type, flags };
                return LV2_STATE_SUCCESS;
            },
            &saving, 0, nullptr);
        return stored;
    }

    LV2_State_Status restore (const std::map<std::string, Stored>& stored)
    {
        const auto* state = static_cast<const LV2_State_Interface*> (descriptors.plugin (0)->extension_data (LV2_STATE__interface));
        struct Restoring
        {
            UridMap& urids;
            const std::map<std::string, Stored>& stored;
        } restoring { urids, stored };
        return state->restore (
            handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                auto& r = *static_cast<Restoring*> (h);
                const auto found = r.stored.find (r.urids.unmap (key));
                if (found == r.stored.end())
                    return nullptr;
                *size = found->second.text.size();
                *type = found->second.type;
                *flags = found->second.flags;
                return found->second.text.data();
            },
            &restoring, 0, nullptr);
    }

    UridMap urids;

private:
    kellwyn::lv2::Descriptors descriptors;
    LV2_Handle handle = nullptr;
    int64_t length64 = 0;
    int32_t length32 = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature { LV2_URID__map, &urids.mapFeature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
};

const Offer& anOrdinaryHost()
{
    return offers[4];
}

/** The value of every input control port but the host's switch, at a share
    of the way from its minimum to its maximum. */
std::map<juce::String, float> portValuesAt (const kellwyn::lv2::Ports& ports, float share)
{
    std::map<juce::String, float> values;
    for (const auto& input : ports.inputs)
        if (input.role == InputPort::Role::parameter)
            values[input.symbol] = input.minimum + share * (input.maximum - input.minimum);
    return values;
}

void fillNoise (Lv2Instance& instance, int frames, std::mt19937& rng)
{
    std::uniform_real_distribution<float> noise (-0.8f, 0.8f);
    for (int c = 0; c < instance.ports().numAudioInputs(); ++c)
        for (int i = 0; i < frames; ++i)
            instance.channel (c)[i] = noise (rng);
}

class Lv2Wrapper : public testing::TestWithParam<const kellwyn::RegisteredPlugin*>
{
};

std::string caseName (const testing::TestParamInfo<const kellwyn::RegisteredPlugin*>& info)
{
    return juce::String (info.param->identity.name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").toStdString();
}

std::vector<const kellwyn::RegisteredPlugin*> allPlugins()
{
    std::vector<const kellwyn::RegisteredPlugin*> plugins;
    for (const auto& plugin : kellwyn::suite())
        plugins.push_back (&plugin);
    return plugins;
}
} // namespace

// Audacity and lv2file pass the maximum as an 8-byte integer and offer no
// bounded block lengths; lv2apply offers no options; some hosts only the
// URID map. Whatever the host offers, the plug-in starts, and runs blocks
// of any length: one frame (lv2apply), none, and more than it prepared for.
TEST_P (Lv2Wrapper, StartsWithWhateverTheHostOffersAndRunsAnyBlockLength)
{
    for (const auto& offer : offers)
    {
        SCOPED_TRACE (offer.name);
        Lv2Instance instance (*GetParam(), offer);
        ASSERT_TRUE (instance.isValid());
        EXPECT_EQ (instance.plugin().getProcessor().getPreparedBlockSize(), offer.preparedLength);
        EXPECT_EQ (instance.plugin().getProcessor().getPreparedSampleRate(), sampleRate);

        std::mt19937 rng (7u);
        for (const auto frames : { 1, 0, 5, offer.preparedLength + 3 })
        {
            if (frames > maxFrames)
                continue;
            fillNoise (instance, frames, rng);
            instance.run (frames);
            for (int c = instance.ports().numAudioInputs(); c < instance.ports().numAudioInputs() + instance.ports().numAudioOutputs(); ++c)
                for (int i = 0; i < frames; ++i)
                    ASSERT_TRUE (std::isfinite (instance.channel (c)[i])) << frames << "-frame block, sample " << i;
        }
    }
}

// A port value gives the parameter the value kellwyn-render's --set gives it
// for the same number in the same unit, bit for bit: both convert as the
// editor does.
TEST_P (Lv2Wrapper, APortValueIsWhatTheSameNumberGivesOnTheCommandLine)
{
    Lv2Instance instance (*GetParam(), anOrdinaryHost());
    ASSERT_TRUE (instance.isValid());

    for (const auto share : { 0.0f, 0.3f, 0.77f, 1.0f })
    {
        const auto values = portValuesAt (instance.ports(), share);
        for (const auto& [symbol, value] : values)
            instance.input (symbol) = value;
        instance.run (64);

        for (const auto& input : instance.ports().inputs)
        {
            if (input.role != InputPort::Role::parameter)
                continue;
            const auto value = values.at (input.symbol);
            const auto* unit = input.unit == kellwyn::ValueUnit::decibels ? "dB" : input.unit == kellwyn::ValueUnit::kilohertz ? "kHz"
                                                                                                                               : "";
            const auto text = input.unit == kellwyn::ValueUnit::onOff ? juce::String (value > 0.0f ? "on" : "off")
                                                                      : juce::String::formatted ("%.17g%s", static_cast<double> (value), unit);
            kellwyn::render::PluginSettings settings;
            ASSERT_TRUE (kellwyn::render::PluginSettings::create (*GetParam(), { input.symbol + "=" + text }, {}, settings).wasOk()) << text;
            EXPECT_EQ (input.normalised(), settings.getValues().front().normalised) << input.symbol << " at " << text;
        }
    }
}

// Hosts change ports whenever they like, NaN included; run() takes no lock and
// allocates nothing, whatever the block length, with every port moving.
TEST_P (Lv2Wrapper, RunTakesNoLockAndAllocatesNothingWithEveryPortMovingEveryBlock)
{
    for (const auto buffers : { Buffers::separate, Buffers::crossed })
    {
        Lv2Instance instance (*GetParam(), anOrdinaryHost(), buffers);
        ASSERT_TRUE (instance.isValid());
        std::mt19937 rng (11u);
        fillNoise (instance, maxFrames, rng);
        instance.run (256); // first blocks may settle what a host's first call sets up
        instance.run (256);

        const int lengths[] = { 1, 64, 0, 257, 2 * 256 + 3, 17, 256 };
        const auto& inputs = instance.ports().inputs;
        long allocations = 0, locks = 0;
        for (int block = 0; block < 60; ++block)
        {
            for (size_t i = 0; i < inputs.size(); ++i)
            {
                const auto share = std::fmod (0.37f * float (block) + 0.11f * float (i), 1.0f);
                instance.input (inputs[i].symbol) = block % 7 == 3 ? std::numeric_limits<float>::quiet_NaN()
                                                                   : inputs[i].minimum + share * (inputs[i].maximum - inputs[i].minimum);
            }
            const kellwyn::test::ScopedLockCounter lockCounter;
            const kellwyn::test::ScopedAllocationCounter allocationCounter;
            instance.run (lengths[static_cast<size_t> (block) % std::size (lengths)]);
            allocations += allocationCounter.allocations() + allocationCounter.releases();
            locks += lockCounter.locks();
        }
        EXPECT_EQ (allocations, 0) << (buffers == Buffers::crossed ? "with crossed buffers" : "");
        if (kellwyn::test::ScopedLockCounter::isAvailable())
        {
            EXPECT_EQ (locks, 0) << (buffers == Buffers::crossed ? "with crossed buffers" : "");
        }
    }
}

// Whichever way the host lays out its buffers, the output is the processor's
// own for the same values and blocks, sample for sample. The values the host
// puts in the ports after activating the plug-in and before its first block
// (as lv2file does) are where it starts, as kellwyn-render's settings are:
// nothing ramps from the defaults.
TEST_P (Lv2Wrapper, ProcessesExactlyLikeTheProcessorInEveryBufferLayout)
{
    const int lengths[] = { 256, 100, 1, 256, 37, 256, 256, 300 };
    for (const auto buffers : { Buffers::separate, Buffers::inPlace, Buffers::crossed })
    {
        Lv2Instance instance (*GetParam(), anOrdinaryHost(), buffers);
        ASSERT_TRUE (instance.isValid());
        for (const auto& [symbol, value] : portValuesAt (instance.ports(), 0.8f))
            instance.input (symbol) = value;

        auto reference = GetParam()->create();
        for (const auto& input : instance.ports().inputs)
            if (input.role == InputPort::Role::parameter)
                kellwyn::test::setParameter (reference->parameters, input.symbol.toRawUTF8(),
                                             input.parameter->convertFrom0to1 (input.normalisedFrom (instance.input (input.symbol))));
        reference->prepareToPlay (sampleRate, anOrdinaryHost().preparedLength);

        const auto inputs = instance.ports().numAudioInputs(), outputs = instance.ports().numAudioOutputs();
        std::mt19937 rng (5u);
        juce::MidiBuffer midi;
        for (const auto frames : lengths)
        {
            fillNoise (instance, frames, rng);
            juce::AudioBuffer<float> expected (outputs, frames);
            expected.clear();
            for (int c = 0; c < inputs; ++c)
                expected.copyFrom (c, 0, instance.channel (c), frames);
            reference->processBlock (expected, midi);

            instance.run (frames);
            for (int c = 0; c < outputs; ++c)
            {
                const auto memory = buffers == Buffers::separate ? inputs + c : buffers == Buffers::inPlace ? c
                                                                                                            : (c + 1) % inputs;
                for (int i = 0; i < frames; ++i)
                    ASSERT_EQ (instance.channel (memory)[i], expected.getSample (c, i)) << "channel " << c << ", sample " << i;
            }
        }
    }
}

// The state is the saved tree as the framework's LV2 wrapper stored it: under
// "<URI>:StateString", as the framework's base64 text, portable plain data.
TEST_P (Lv2Wrapper, SavesTheStateUnderTheFrameworksKeyAndEncoding)
{
    Lv2Instance instance (*GetParam(), anOrdinaryHost());
    ASSERT_TRUE (instance.isValid());
    for (const auto& [symbol, value] : portValuesAt (instance.ports(), 0.25f))
        instance.input (symbol) = value;
    instance.run (32);

    const auto stored = instance.save();
    const auto key = std::string (GetParam()->identity.lv2Uri) + ":StateString";
    ASSERT_EQ (stored.size(), 1u);
    ASSERT_EQ (stored.count (key), 1u);
    const auto& state = stored.at (key);
    EXPECT_EQ (state.type, instance.urids.map (LV2_ATOM__String));
    EXPECT_EQ (state.flags, uint32_t (LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
    ASSERT_FALSE (state.text.empty());
    EXPECT_EQ (state.text.back(), '\0');

    juce::MemoryBlock expected;
    instance.plugin().getProcessor().getStateInformation (expected);
    EXPECT_EQ (juce::String (state.text.c_str()), expected.toBase64Encoding());
}

// After a restore, a port the host leaves where it was does not undo the
// restored value (a state saved by a build before control ports, or by a
// host that saves no port values); a port the host sets afterwards wins; a
// port connected only after the restore is taken as it stands.
TEST_P (Lv2Wrapper, RestoredValuesStayUntilTheHostMovesAPort)
{
    std::map<std::string, Lv2Instance::Stored> saved;
    std::map<juce::String, float> restoredValues;
    {
        Lv2Instance original (*GetParam(), anOrdinaryHost());
        for (const auto& [symbol, value] : portValuesAt (original.ports(), 0.9f))
            original.input (symbol) = value;
        original.run (32);
        saved = original.save();
        for (const auto& input : original.ports().inputs)
            if (input.parameter != nullptr)
                restoredValues[input.symbol] = input.normalised();
    }

    const auto expectValues = [] (Lv2Instance& instance, const std::map<juce::String, float>& values, const juce::String& context) {
        for (const auto& input : instance.ports().inputs)
            if (input.parameter != nullptr)
            {
                EXPECT_EQ (input.normalised(), values.at (input.symbol)) << input.symbol << " " << context;
            }
    };

    Lv2Instance restored (*GetParam(), anOrdinaryHost());
    restored.run (32); // the ports at their defaults, applied
    ASSERT_EQ (restored.restore (saved), LV2_STATE_SUCCESS);
    restored.run (32);
    restored.run (32);
    expectValues (restored, restoredValues, "after the restore, ports unmoved");

    const auto& moved = restored.ports().inputs.front();
    restored.input (moved.symbol) = moved.minimum;
    restored.run (32);
    auto afterMove = restoredValues;
    afterMove[moved.symbol] = moved.normalisedFrom (moved.minimum);
    expectValues (restored, afterMove, "after the host moved " + moved.symbol);

    // The restore before the ports are connected.
    Lv2Instance unconnected (*GetParam(), anOrdinaryHost());
    for (uint32_t port = unconnected.ports().firstInputControl(); port < unconnected.ports().firstOutputControl(); ++port)
        unconnected.connect (port, nullptr);
    ASSERT_EQ (unconnected.restore (saved), LV2_STATE_SUCCESS);
    for (uint32_t port = unconnected.ports().firstInputControl(); port < unconnected.ports().firstOutputControl(); ++port)
        unconnected.connect (port, &unconnected.input (unconnected.ports().inputs[port - unconnected.ports().firstInputControl()].symbol));
    unconnected.run (32);
    expectValues (unconnected, restoredValues, "restored before the ports were connected");

    EXPECT_EQ (restored.restore ({}), LV2_STATE_ERR_NO_PROPERTY);
}

// One bypass: the host's "enabled" switch is the plug-in's own bypass where
// it has one, so the editor's button and the host's act on one value; the
// audio passes untouched, bit for bit, either way.
TEST_P (Lv2Wrapper, TheHostsSwitchBypassesThePlugin)
{
    Lv2Instance instance (*GetParam(), anOrdinaryHost());
    ASSERT_TRUE (instance.isValid());
    for (const auto& [symbol, value] : portValuesAt (instance.ports(), 1.0f))
        instance.input (symbol) = value;
    std::mt19937 rng (3u);
    instance.run (64);

    const auto inputs = instance.ports().numAudioInputs();
    const auto passesUntouched = [&] {
        fillNoise (instance, 256, rng);
        instance.run (256);
        for (int c = 0; c < inputs; ++c)
            if (! std::equal (instance.channel (c), instance.channel (c) + 256, instance.channel (inputs + c)))
                return false;
        return true;
    };
    const auto changesAudio = ! passesUntouched(); // all but the analyser

    instance.input ("enabled") = 0.0f;
    EXPECT_TRUE (passesUntouched());
    auto* ownBypass = instance.plugin().getProcessor().getBypassParameter();
    if (ownBypass != nullptr)
    {
        EXPECT_EQ (ownBypass->getValue(), 1.0f) << "the host's switch is the plug-in's bypass";
        ownBypass->setValueNotifyingHost (0.0f); // the editor's button, while the host's switch rests
        EXPECT_EQ (passesUntouched(), ! changesAudio) << "the switch at rest overruled the editor";
        EXPECT_EQ (ownBypass->getValue(), 0.0f);
    }

    instance.input ("enabled") = 1.0f;
    EXPECT_EQ (passesUntouched(), ! changesAudio);
    if (ownBypass != nullptr)
    {
        EXPECT_EQ (ownBypass->getValue(), 0.0f);
    }
}

// Meters the plug-in writes: "hostmeter" as VST hosts read it (normalised),
// and the dynamics plug-ins' gain in dB, inside the ranges the ports declare.
TEST_P (Lv2Wrapper, OutputPortsCarryWhatThePluginWrites)
{
    Lv2Instance instance (*GetParam(), anOrdinaryHost());
    ASSERT_TRUE (instance.isValid());
    for (const auto& [symbol, value] : portValuesAt (instance.ports(), 0.0f)) // lowest thresholds: the gain moves
        instance.input (symbol) = value;
    std::mt19937 rng (9u);
    for (int block = 0; block < 20; ++block)
    {
        fillNoise (instance, 256, rng);
        instance.run (256);
    }

    auto& processor = instance.plugin().getProcessor();
    for (const auto& output : instance.ports().outputs)
    {
        const auto value = instance.output (output.symbol);
        EXPECT_GE (value, output.minimum) << output.symbol;
        EXPECT_LE (value, output.maximum) << output.symbol;
        const auto written = output.meter != nullptr ? output.meter->getValue() : float (juce::Decibels::gainToDecibels (processor.getAppliedGain()));
        EXPECT_EQ (value, written) << output.symbol;
    }
    EXPECT_EQ (instance.ports().outputs.empty(), processor.getAppliedGainRange().isEmpty()) << "only a plug-in that has a gain shows one";
}

INSTANTIATE_TEST_SUITE_P (Suite, Lv2Wrapper, testing::ValuesIn (allPlugins()), caseName);

// The lock counter sees the locks run() must not take: the framework's
// critical sections and the standard library's mutexes.
TEST (LockCounter, CountsTheLocksTakenOnThisThread)
{
    if (! kellwyn::test::ScopedLockCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer takes these calls itself";

    juce::CriticalSection section;
    std::mutex mutex;
    const kellwyn::test::ScopedLockCounter counter;
    {
        const juce::ScopedLock locked (section);
        const std::lock_guard<std::mutex> guarded (mutex);
    }
    EXPECT_EQ (counter.locks(), 2);
}
