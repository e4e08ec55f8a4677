// What every processor of the suite must survive in a host, in both sample
// precisions: every bus layout a host may offer, any sample rate and block
// size, silence after signal, non-finite input and bypass. The processors come
// from the registry, so a new plug-in is checked here as soon as it is built.
#include "support/AllocationCounter.h"
#include "support/SuiteCases.h"

#include <map>

using kellwyn::BusRule;
using kellwyn::test::SuiteCase;
using kellwyn::test::Settings;
using Set = juce::AudioChannelSet;

namespace
{
class SuiteAudio : public testing::TestWithParam<SuiteCase>
{
protected:
    juce::MidiBuffer midi;
    std::mt19937 rng { 20240611u };

    /** Runs one block and counts what processBlock allocated. */
    template <typename Sample>
    long process (kellwyn::ProcessorBase& processor, juce::AudioBuffer<Sample>& block)
    {
        kellwyn::test::ScopedAllocationCounter counter;
        processor.processBlock (block, midi);
        return counter.allocations() + counter.releases();
    }

    /** Runs `count` blocks of noise; returns false (and records why) at the
        first block that comes out non-finite or made processBlock allocate. */
    template <typename Sample>
    bool runNoise (kellwyn::ProcessorBase& processor, int samples, int count, const std::string& context)
    {
        juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (processor), samples);

        for (int b = 0; b < count; ++b)
        {
            kellwyn::test::fillNoise (block, rng);
            const auto allocations = process (processor, block);
            const auto bad = kellwyn::test::firstNonFinite (block);

            if (bad >= 0 || allocations != 0)
            {
                ADD_FAILURE() << context << ", block " << b << " of " << samples << " samples: "
                              << (bad >= 0 ? "non-finite output at " + std::to_string (bad) : "")
                              << (allocations != 0 ? " " + std::to_string (allocations) + " allocations" : "");
                return false;
            }
        }

        return true;
    }
};

// The main-bus layouts a host may offer and which of the two rules of the
// suite accepts each: equal mono or stereo sets in and out, or mono or stereo
// in and stereo out.
struct LayoutRow
{
    Set in, out;
    bool sameMonoOrStereo, monoOrStereoToStereo;
};

const LayoutRow layoutTable[] = {
    { Set::mono(), Set::mono(), true, false },
    { Set::stereo(), Set::stereo(), true, true },
    { Set::mono(), Set::stereo(), false, true },
    { Set::stereo(), Set::mono(), false, false },
    { Set::stereo(), Set::discreteChannels (2), false, true },
    { Set::create5point1(), Set::create5point1(), false, false },
    { Set::mono(), Set::create5point1(), false, false },
    { Set::stereo(), Set::create5point1(), false, false },
    { Set::create5point1(), Set::mono(), false, false },
    { Set::create5point1(), Set::stereo(), false, false },
    { Set::disabled(), Set::mono(), false, false },
    { Set::disabled(), Set::stereo(), false, false },
    { Set::mono(), Set::disabled(), false, false },
    { Set::stereo(), Set::disabled(), false, false },
    { Set::create5point1(), Set::disabled(), false, false },
    { Set::disabled(), Set::disabled(), false, false },
};

// The bus rule of each plug-in of the suite; any other follows the usual one.
BusRule busRuleOf (const std::string& pluginName)
{
    return pluginName == "Quenlow" ? BusRule::monoOrStereoToStereo : BusRule::sameMonoOrStereo;
}

juce::AudioProcessor::BusesLayout mainBuses (const Set& in, const Set& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

std::string describe (const juce::AudioProcessor::BusesLayout& layout)
{
    return (layout.getMainInputChannelSet().getDescription() + " -> " + layout.getMainOutputChannelSet().getDescription()).toStdString();
}

/** Calls check (processor, layout) for each layout of the table the plug-in
    supports, on a new processor set to it, with random settings, prepared
    for 128-sample blocks at 44.1 kHz. */
template <typename Check>
void forEachSupportedLayout (const SuiteCase& plugin, std::mt19937& rng, Check&& check)
{
    for (const auto& row : layoutTable)
    {
        auto processor = plugin.create();
        const auto layout = mainBuses (row.in, row.out);
        if (! processor->isBusesLayoutSupported (layout))
            continue;

        ASSERT_TRUE (processor->setBusesLayout (layout)) << describe (layout);
        kellwyn::test::randomiseParameters (*processor, rng);
        processor->prepareToPlay (44100.0, 128);
        check (*processor, layout);
    }
}
} // namespace

TEST_P (SuiteAudio, IdentityAndDefaultsAreConsistent)
{
    auto processor = GetParam().create();
    EXPECT_EQ (processor->getName(), juce::String (GetParam().plugin->identity.name));
    EXPECT_TRUE (processor->supportsDoublePrecisionProcessing());
    EXPECT_TRUE (processor->isBusesLayoutSupported (processor->getBusesLayout())) << describe (processor->getBusesLayout());
    EXPECT_TRUE (std::isfinite (processor->getTailLengthSeconds()) && processor->getTailLengthSeconds() >= 0.0);
    EXPECT_EQ (kellwyn::test::parameterFaults (*processor), "");

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    EXPECT_EQ (juce::ValueTree::readFromData (state.getData(), state.getSize()).getType().toString(),
               juce::String (GetParam().plugin->identity.name));
}

TEST_P (SuiteAudio, AcceptsExactlyTheLayoutsOfItsRuleAndProcessesInEach)
{
    const auto rule = busRuleOf (GetParam().pluginName());

    for (const auto& row : layoutTable)
    {
        const auto layout = mainBuses (row.in, row.out);
        const bool expected = rule == BusRule::sameMonoOrStereo ? row.sameMonoOrStereo : row.monoOrStereoToStereo;
        auto processor = GetParam().create();
        const auto defaultLayout = processor->getBusesLayout();

        EXPECT_EQ (processor->isBusesLayoutSupported (layout), expected) << describe (layout);
        EXPECT_EQ (processor->setBusesLayout (layout), expected || layout == defaultLayout) << describe (layout);

        if (processor->getBusesLayout() != layout)
        {
            EXPECT_TRUE (processor->getBusesLayout() == defaultLayout) << "a refused layout changed the buses: " << describe (layout);
            continue;
        }

        ASSERT_EQ (kellwyn::test::bufferChannels (*processor), juce::jmax (row.in.size(), row.out.size()));
        kellwyn::test::applySettings (*processor, Settings::maxima);
        processor->prepareToPlay (48000.0, 256);
        GetParam().withSampleType ([&] (auto zero) {
            runNoise<decltype (zero)> (*processor, 256, 8, describe (layout));
        });
    }
}

TEST_P (SuiteAudio, AnySampleRateAndBlockSizeGivesFiniteOutputWithoutAllocating)
{
    const double rates[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
    const int blockSizes[] = { 1, 7, 64, 512, 4096, 8192 };

    for (auto settings : { Settings::defaults, Settings::minima, Settings::maxima })
    {
        auto processor = GetParam().create();
        kellwyn::test::applySettings (*processor, settings);

        for (auto rate : rates)
        {
            for (auto blockSize : blockSizes)
            {
                processor->prepareToPlay (rate, blockSize);
                const auto context = std::string (describe (settings)) + " at " + std::to_string (int (rate)) + " Hz";
                bool ok = true;

                GetParam().withSampleType ([&] (auto zero) {
                    using Sample = decltype (zero);
                    // A few blocks of the full size (more when they are tiny), then
                    // one shorter than the prepared maximum, as hosts send at loop ends.
                    ok = runNoise<Sample> (*processor, blockSize, juce::jmax (3, 256 / blockSize), context)
                         && runNoise<Sample> (*processor, juce::jmax (1, blockSize / 2 - 1), 2, context);
                });

                if (! ok)
                    return;
            }
        }
    }
}

TEST_P (SuiteAudio, SurvivesTheHostsLifecycleQuirks)
{
    auto processor = GetParam().create();
    kellwyn::test::applySettings (*processor, Settings::maxima);

    GetParam().withSampleType ([&] (auto zero) {
        using Sample = decltype (zero);
        processor->prepareToPlay (44100.0, 512);
        ASSERT_TRUE (runNoise<Sample> (*processor, 512, 4, "first run"));
        ASSERT_TRUE (runNoise<Sample> (*processor, 0, 2, "empty blocks"));
        ASSERT_TRUE (runNoise<Sample> (*processor, 2000, 2, "blocks longer than prepared"));

        // The host changes rate and block size while running, without stopping first.
        processor->prepareToPlay (96000.0, 64);
        ASSERT_TRUE (runNoise<Sample> (*processor, 64, 4, "after a second prepareToPlay"));
        ASSERT_TRUE (runNoise<Sample> (*processor, 512, 2, "longer than the new maximum"));

        processor->reset();
        ASSERT_TRUE (runNoise<Sample> (*processor, 33, 4, "after reset"));

        processor->releaseResources();
        processor->prepareToPlay (22050.0, 7);
        ASSERT_TRUE (runNoise<Sample> (*processor, 7, 8, "after releaseResources"));
    });
}

TEST_P (SuiteAudio, SilenceAfterSignalLeavesNoSubnormals)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    for (auto settings : { Settings::defaults, Settings::minima, Settings::maxima })
    {
        auto processor = GetParam().create();
        kellwyn::test::applySettings (*processor, settings);
        processor->prepareToPlay (rate, blockSize);

        GetParam().withSampleType ([&] (auto zero) {
            using Sample = decltype (zero);
            ASSERT_TRUE (runNoise<Sample> (*processor, blockSize, 20, describe (settings)));

            // Five seconds of silence: long enough for any decay to reach the
            // subnormal range in double precision if nothing stops it there.
            juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (*processor), blockSize);
            for (int b = 0; b < int (5.0 * rate) / blockSize; ++b)
            {
                block.clear();
                processor->processBlock (block, midi);
                ASSERT_FALSE (kellwyn::test::hasSubnormal (block)) << describe (settings) << ", silent block " << b;
            }
        });
    }
}

namespace
{
struct Poison
{
    const char* name;
    double value;
    bool wholeBlock;
};

const Poison poisons[] = {
    { "one NaN sample", std::numeric_limits<double>::quiet_NaN(), false },
    { "a block of NaN", std::numeric_limits<double>::quiet_NaN(), true },
    { "one +inf sample", std::numeric_limits<double>::infinity(), false },
    { "one -inf sample", -std::numeric_limits<double>::infinity(), false },
};

// Plug-ins that only recover from non-finite input when the host resets them,
// with the reason; every other one must give finite output again from the
// next block on, by itself.
const std::map<std::string, const char*> recoversOnlyOnReset {};
} // namespace

TEST_P (SuiteAudio, RecoversFromNonFiniteInput)
{
    const auto name = GetParam().pluginName();
    const bool recoversByItself = recoversOnlyOnReset.count (name) == 0;

    for (const auto& poison : poisons)
    {
        for (auto settings : { Settings::defaults, Settings::maxima })
        {
            SCOPED_TRACE (std::string (poison.name) + " under " + describe (settings));

            // The twin gets silence where the other gets the poison: after
            // reset() both must give the same output, bit for bit.
            auto processor = GetParam().create();
            auto twin = GetParam().create();

            for (auto* p : { processor.get(), twin.get() })
            {
                kellwyn::test::applySettings (*p, settings);
                p->prepareToPlay (48000.0, 256);
            }

            GetParam().withSampleType ([&] (auto zero) {
                using Sample = decltype (zero);
                const int channels = kellwyn::test::bufferChannels (*processor);
                juce::AudioBuffer<Sample> block (channels, 256), twinBlock (channels, 256);

                const auto feedBoth = [&] (auto&& fill) {
                    fill (block);
                    twinBlock.makeCopyOf (block, true);
                    processor->processBlock (block, midi);
                    twin->processBlock (twinBlock, midi);
                };
                const auto noise = [this] (auto& b) { kellwyn::test::fillNoise (b, rng); };

                for (int b = 0; b < 4; ++b)
                    feedBoth (noise);

                block.clear();
                twinBlock.clear();
                if (poison.wholeBlock)
                {
                    for (int ch = 0; ch < channels; ++ch)
                        juce::FloatVectorOperations::fill (block.getWritePointer (ch), Sample (poison.value), 256);
                }
                else
                {
                    block.setSample (0, 100, Sample (poison.value));
                }
                processor->processBlock (block, midi);
                twin->processBlock (twinBlock, midi);

                feedBoth (noise);
                if (recoversByItself)
                {
                    EXPECT_EQ (kellwyn::test::firstNonFinite (block), -1) << "still non-finite one block later";
                }

                processor->reset();
                twin->reset();
                for (int b = 0; b < 4; ++b)
                {
                    feedBoth (noise);
                    ASSERT_EQ (kellwyn::test::firstNonFinite (block), -1) << "non-finite after reset(), block " << b;
                    ASSERT_TRUE (kellwyn::test::bitEqual (block, twinBlock)) << "reset() left a trace of the poison, block " << b;
                }
            });
        }
    }
}

TEST_P (SuiteAudio, BypassPassesAudioBitExactly)
{
    if (GetParam().create()->parameters.getParameter (kellwyn::test::bypassId) == nullptr)
        GTEST_SKIP() << "no \"bypass\" parameter";

    forEachSupportedLayout (GetParam(), rng, [&] (kellwyn::ProcessorBase& processor, const juce::AudioProcessor::BusesLayout& layout) {
        auto* bypass = processor.parameters.getParameter (kellwyn::test::bypassId);

        GetParam().withSampleType ([&] (auto zero) {
            using Sample = decltype (zero);
            ASSERT_TRUE (runNoise<Sample> (processor, 128, 4, describe (layout)));
            bypass->setValueNotifyingHost (1.0f);

            juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (processor), 128);
            for (int b = 0; b < 6; ++b)
            {
                kellwyn::test::fillNoise (block, rng);
                const juce::AudioBuffer<Sample> input (block);
                processor.processBlock (block, midi);
                ASSERT_TRUE (kellwyn::test::bitEqual (block, input)) << describe (layout) << ", bypassed block " << b;

                // Automation of the other controls goes on while bypassed.
                kellwyn::test::randomiseParameters (processor, rng);
                bypass->setValueNotifyingHost (1.0f);
            }

            bypass->setValueNotifyingHost (0.0f);
            ASSERT_TRUE (runNoise<Sample> (processor, 128, 4, "after bypass"));
        });
    });
}

// A host bypasses a plug-in without a "bypass" of its own through the
// processor's bypassed block: every channel passes, and a mono input reaches
// both outputs of a plug-in that widens it, as at its defaults, rather than
// the framework's silence on the right.
TEST_P (SuiteAudio, HostBypassPassesTheInputToEveryOutput)
{
    forEachSupportedLayout (GetParam(), rng, [&] (kellwyn::ProcessorBase& processor, const juce::AudioProcessor::BusesLayout& layout) {
        const auto inputs = processor.getMainBusNumInputChannels();

        GetParam().withSampleType ([&] (auto zero) {
            using Sample = decltype (zero);
            ASSERT_TRUE (runNoise<Sample> (processor, 128, 2, describe (layout)));

            juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (processor), 128);
            for (int b = 0; b < 3; ++b)
            {
                kellwyn::test::fillNoise (block, rng);
                const juce::AudioBuffer<Sample> input (block);
                kellwyn::test::ScopedAllocationCounter counter;
                processor.processBlockBypassed (block, midi);
                ASSERT_EQ (counter.allocations() + counter.releases(), 0) << describe (layout);

                for (int ch = 0; ch < processor.getMainBusNumOutputChannels(); ++ch)
                {
                    const auto source = inputs == 1 ? 0 : ch;
                    ASSERT_EQ (std::memcmp (block.getReadPointer (ch), input.getReadPointer (source), sizeof (Sample) * 128), 0)
                        << describe (layout) << ", output " << ch << " is not input " << source << ", block " << b;
                }
            }
            ASSERT_TRUE (runNoise<Sample> (processor, 128, 2, "after the host's bypass"));
        });
    });
}

INSTANTIATE_TEST_SUITE_P (Suite, SuiteAudio, testing::ValuesIn (kellwyn::test::suiteCases()), kellwyn::test::suiteCaseName);
