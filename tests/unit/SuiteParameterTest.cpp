// Parameter changes as hosts really send them, for every processor of the
// suite: values outside the normalised range or not numbers at all, and
// automation from the message thread while the audio thread runs (and, in the
// dynamics plug-ins, their timer). Run under ThreadSanitizer in CI.
#include "support/SuiteCases.h"

#include <atomic>
#include <thread>

using kellwyn::test::SuiteCase;

namespace
{
class SuiteParameters : public testing::TestWithParam<SuiteCase>
{};

const float hostileValues[] = {
    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
    2.0f, -1.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 1.0e-30f
};
} // namespace

TEST_P (SuiteParameters, ValuesOutsideTheNormalisedRangeNeverReachTheAudio)
{
    for (const auto value : hostileValues)
    {
        auto processor = GetParam().create();
        processor->prepareToPlay (44100.0, 128);

        for (auto* parameter : kellwyn::test::rangedParameters (*processor))
            if (parameter->paramID != kellwyn::test::bypassId)
                parameter->setValue (value); // as a host's wrapper does, without notification

        ASSERT_EQ (kellwyn::test::parameterFaults (*processor), "") << "after setting " << value;

        GetParam().withSampleType ([&] (auto zero) {
            using Sample = decltype (zero);
            juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (*processor), 128);
            juce::MidiBuffer midi;
            std::mt19937 rng (3u);

            for (int b = 0; b < 4; ++b)
            {
                kellwyn::test::fillNoise (block, rng);
                processor->processBlock (block, midi);
                ASSERT_EQ (kellwyn::test::firstNonFinite (block), -1) << "after setting " << value << ", block " << b;
            }
        });
    }
}

TEST_P (SuiteParameters, AutomationFromTheMessageThreadWhileTheAudioThreadRuns)
{
    auto processor = GetParam().create();
    const auto parameters = kellwyn::test::rangedParameters (*processor);
    processor->prepareToPlay (48000.0, 64);

    std::atomic<bool> audioDone { false };
    std::atomic<long> firstBadBlock { -1 }, changes { 0 };

    // The host's audio thread: blocks back to back, with the odd reset(),
    // for long enough that a 20 ms timer fires several times meanwhile.
    std::thread audio ([&] {
        const auto until = juce::Time::getMillisecondCounterHiRes() + 120.0;
        GetParam().withSampleType ([&] (auto zero) {
            using Sample = decltype (zero);
            juce::AudioBuffer<Sample> block (kellwyn::test::bufferChannels (*processor), 64);
            juce::MidiBuffer midi;
            std::mt19937 rng (5u);

            // At least 600 blocks, and on until 300 changes have come in between.
            for (long b = 0; (b < 600 || changes < 300 || juce::Time::getMillisecondCounterHiRes() < until)
                             && firstBadBlock < 0;
                 ++b)
            {
                kellwyn::test::fillNoise (block, rng);
                processor->processBlock (block, midi);
                if (kellwyn::test::firstNonFinite (block) >= 0)
                    firstBadBlock = b;
                if (b % 97 == 96)
                    processor->reset();
            }
        });
        audioDone = true;
    });

    // This thread is the message thread: automation of every parameter with
    // any value, gestures, and the host saving and reloading the state.
    std::mt19937 rng (9u);
    std::uniform_real_distribution<float> normalised (-0.25f, 1.25f);
    juce::MemoryBlock state;

    for (long n = 0; ! audioDone; n = ++changes)
    {
        auto* parameter = parameters[size_t (n) % parameters.size()];
        const auto value = n % 13 == 0 ? hostileValues[size_t (n / 13) % std::size (hostileValues)] : normalised (rng);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();

        if (n % 64 == 0)
            processor->getStateInformation (state);
        if (n % 256 == 128)
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    audio.join();
    EXPECT_EQ (firstBadBlock.load(), -1) << "non-finite output";
    EXPECT_EQ (kellwyn::test::parameterFaults (*processor), "");
}

INSTANTIATE_TEST_SUITE_P (Suite, SuiteParameters, testing::ValuesIn (kellwyn::test::suiteCases()), kellwyn::test::suiteCaseName);
