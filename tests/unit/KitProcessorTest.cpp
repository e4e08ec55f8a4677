// The conventions every processor shares: state, buses, programs, track
// properties. Zanthe stands in for the suite where a concrete processor is needed.
#include "support/TestSignals.h"
#include "zanthe/PluginProcessor.h"

#include <gtest/gtest.h>

using kellwyn::BusRule;
using kellwyn::ProcessorBase;
using kellwyn::test::getParameter;
using kellwyn::test::setParameter;
using Set = juce::AudioChannelSet;

namespace
{
juce::MemoryBlock saveState (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restoreState (juce::AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

juce::MemoryBlock toBytes (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    return block;
}

juce::ValueTree param (const char* id, juce::var value)
{
    juce::ValueTree child ("PARAM");
    child.setProperty ("id", id, nullptr);
    child.setProperty ("value", value, nullptr);
    return child;
}
} // namespace

TEST (SavedState, RoundTripIntoFreshInstanceKeepsEveryValueAndTheBytes)
{
    ZantheAudioProcessor original;
    setParameter (original.parameters, "trim", 2.0f);
    setParameter (original.parameters, "highpasshz", 0.25f);
    setParameter (original.parameters, "lowpassq", 3.5f);
    setParameter (original.parameters, "enablelow", 1.0f);
    const auto saved = saveState (original);

    ZantheAudioProcessor restored;
    restoreState (restored, saved);

    for (auto* id : { "trim", "highpasshz", "lowpasshz", "higpassq", "lowpassq", "enablehigh", "enablelow" })
        EXPECT_FLOAT_EQ (getParameter (restored.parameters, id), getParameter (original.parameters, id)) << id;
    EXPECT_EQ (saveState (restored), saved);
}

TEST (SavedState, IsTheValueTreeStreamNotXml)
{
    ZantheAudioProcessor p;
    const auto saved = saveState (p);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "Zanthe");
    EXPECT_EQ (tree.getNumChildren(), 7);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "PARAM");
    EXPECT_FALSE (saved.toString().startsWith ("<?xml"));
}

TEST (SavedState, EmptyOrUnreadableBlocksChangeNothing)
{
    ZantheAudioProcessor p;
    setParameter (p.parameters, "trim", 2.0f);
    const auto before = saveState (p);

    const char zeroByte[] = { 0 }; // a stream whose first string (the type) is empty
    const char garbage[] = { 1, 2, 3 };
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (zeroByte, 1);
    p.setStateInformation (garbage, 0);

    EXPECT_EQ (saveState (p), before);
    EXPECT_FLOAT_EQ (getParameter (p.parameters, "trim"), 2.0f);
}

TEST (SavedState, MissingChildFallsBackToDefaultAndIsWrittenAgain)
{
    ZantheAudioProcessor p;
    setParameter (p.parameters, "trim", 2.0f);
    setParameter (p.parameters, "enablelow", 1.0f);

    juce::ValueTree tree ("Zanthe");
    tree.appendChild (param ("enablelow", 1.0), nullptr); // no "trim" child
    restoreState (p, toBytes (tree));

    EXPECT_FLOAT_EQ (getParameter (p.parameters, "trim"), 1.0f);
    EXPECT_FLOAT_EQ (getParameter (p.parameters, "enablelow"), 1.0f);
    const auto saved = juce::ValueTree::readFromData (saveState (p).getData(), saveState (p).getSize());
    EXPECT_TRUE (saved.getChildWithProperty ("id", "trim").isValid());
}

TEST (SavedState, AnotherPluginsStateIsAcceptedAndItsForeignChildrenKept)
{
    ZantheAudioProcessor p;
    setParameter (p.parameters, "higpassq", 4.0f);

    juce::ValueTree foreign ("Morlisk");
    foreign.appendChild (param ("inputgain", 2.0), nullptr);
    foreign.appendChild (param ("trim", 0.5), nullptr); // an identifier both share
    restoreState (p, toBytes (foreign));

    EXPECT_FLOAT_EQ (getParameter (p.parameters, "trim"), 0.5f);
    EXPECT_FLOAT_EQ (getParameter (p.parameters, "higpassq"), 0.707106769f);
    const auto bytes = saveState (p);
    const auto saved = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    EXPECT_TRUE (saved.getChildWithProperty ("id", "inputgain").isValid());
}

TEST (SavedState, NonFiniteOrHugeValuesNeverReachTheAudio)
{
    ZantheAudioProcessor p;
    juce::ValueTree tree ("Zanthe");
    tree.appendChild (param ("trim", std::numeric_limits<double>::quiet_NaN()), nullptr);
    tree.appendChild (param ("highpasshz", std::numeric_limits<double>::infinity()), nullptr);
    tree.appendChild (param ("lowpasshz", 1.0e30), nullptr);
    tree.appendChild (param ("higpassq", "nan"), nullptr);
    tree.appendChild (param ("lowpassq", -1.0e30), nullptr);
    tree.appendChild (param ("enablelow", 1.0), nullptr);
    restoreState (p, toBytes (tree));

    for (auto* id : { "trim", "highpasshz", "lowpasshz", "higpassq", "lowpassq" })
    {
        const auto value = getParameter (p.parameters, id);
        const auto range = p.parameters.getParameterRange (id);
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, range.start) << id;
        EXPECT_LE (value, range.end) << id;
    }
    EXPECT_FLOAT_EQ (getParameter (p.parameters, "trim"), 1.0f); // back to its default

    p.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    kellwyn::test::fillSine (buffer, 440.0, 44100.0, 0.5);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    EXPECT_TRUE (kellwyn::test::allFinite (buffer));
}

struct LayoutCase
{
    BusRule rule;
    Set in, out;
    bool allowed;
};

class BusLayouts : public testing::TestWithParam<LayoutCase>
{};

TEST_P (BusLayouts, FollowTheRule)
{
    const auto& c = GetParam();
    juce::AudioProcessor::BusesLayout layout;
    if (! c.in.isDisabled()) layout.inputBuses.add (c.in);
    if (! c.out.isDisabled()) layout.outputBuses.add (c.out);
    EXPECT_EQ (ProcessorBase::isLayoutAllowed (c.rule, layout), c.allowed)
        << c.in.getDescription() << " -> " << c.out.getDescription();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Kit, BusLayouts, testing::Values (
    LayoutCase { BusRule::sameMonoOrStereo, Set::mono(), Set::mono(), true },
    LayoutCase { BusRule::sameMonoOrStereo, Set::stereo(), Set::stereo(), true },
    LayoutCase { BusRule::sameMonoOrStereo, Set::mono(), Set::stereo(), false },
    LayoutCase { BusRule::sameMonoOrStereo, Set::stereo(), Set::mono(), false },
    LayoutCase { BusRule::sameMonoOrStereo, Set::create5point1(), Set::create5point1(), false },
    LayoutCase { BusRule::sameMonoOrStereo, Set::disabled(), Set::stereo(), false },
    LayoutCase { BusRule::sameMonoOrStereo, Set::disabled(), Set::disabled(), false },
    // Same count, different sets: not the same layout.
    LayoutCase { BusRule::sameMonoOrStereo, Set::stereo(), Set::discreteChannels (2), false },
    LayoutCase { BusRule::monoOrStereoToStereo, Set::mono(), Set::stereo(), true },
    LayoutCase { BusRule::monoOrStereoToStereo, Set::stereo(), Set::stereo(), true },
    LayoutCase { BusRule::monoOrStereoToStereo, Set::stereo(), Set::mono(), false },
    LayoutCase { BusRule::monoOrStereoToStereo, Set::stereo(), Set::create5point1(), false },
    LayoutCase { BusRule::monoOrStereoToStereo, Set::create5point1(), Set::stereo(), false },
    LayoutCase { BusRule::monoOrStereoToStereo, Set::disabled(), Set::stereo(), false }));
// clang-format on

TEST (Programs, OneDefaultProgramThatNeverChanges)
{
    ZantheAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (7), "Default");
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.changeProgramName (0, "Mine");
    EXPECT_EQ (p.getProgramName (0), "Default");
}

TEST (Skeleton, HostFacingAnswers)
{
    ZantheAudioProcessor p;
    EXPECT_EQ (p.getName(), "Zanthe");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.supportsDoublePrecisionProcessing());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getPreparedSampleRate(), 44100.0);
    p.prepareToPlay (96000.0, 64);
    EXPECT_EQ (p.getPreparedSampleRate(), 96000.0);
}

TEST (TrackProperties, AreKeptWhileNoEditorIsOpen)
{
    ZantheAudioProcessor p;
    juce::AudioProcessor::TrackProperties properties;
    properties.name = "Lead Vocal";
    properties.colour = juce::Colours::orange;
    p.updateTrackProperties (properties);
    EXPECT_EQ (p.getTrackProperties().name, "Lead Vocal");
    EXPECT_EQ (p.getTrackProperties().colour, juce::Colours::orange);
}

TEST (Parameters, AValueThatIsNotANumberMeansTheDefault)
{
    ZantheAudioProcessor p;
    auto* trim = p.parameters.getParameter ("trim");
    const auto range = p.parameters.getParameterRange ("trim");
    setParameter (p.parameters, "trim", 2.0f);

    trim->setValue (std::numeric_limits<float>::quiet_NaN()); // as a host's wrapper passes it on
    EXPECT_EQ (getParameter (p.parameters, "trim"), 1.0f);
    EXPECT_EQ (trim->getValue(), trim->getDefaultValue());
    EXPECT_EQ (range.convertTo0to1 (std::numeric_limits<float>::quiet_NaN()), range.convertTo0to1 (1.0f));
    EXPECT_EQ (range.snapToLegalValue (std::numeric_limits<float>::quiet_NaN()), 1.0f);
}
