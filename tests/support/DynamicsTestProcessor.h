#pragma once

#include "kit/dynamics/DynamicsProcessor.h"
#include "kit/dynamics/GainChain.h"

#include <functional>
#include <vector>

namespace kellwyn::test
{
/** The smallest dynamics plug-in: the kit's chain with a gain law that gives
    whatever gain the test sets. It stands for any plug-in built on the kit. */
class FixedGainProcessor final : public dynamics::DynamicsProcessor<FixedGainProcessor>
{
public:
    // clang-format off
    explicit FixedGainProcessor (const dynamics::DynamicsTraits& dynamicsTraits = { 0.125f, 2.0f, 0.001f, 0.0f })
        : DynamicsProcessor (traits(), dynamicsTraits, makeParameterLayout ({
              dynamics::dynamicsParameter (dynamicsTraits),
              dynamics::hostMeterParameter(),
              dynamics::bypassParameter() }))
    {
    }
    // clang-format on

    ~FixedGainProcessor() override { getAutomation().stop(); }

    /** The gain the law gives for every block. */
    double lawGain = 1.0;

    /** Called as the first member of the plug-in is destroyed, with whether
        the 20 ms timer still runs then. */
    std::function<void (bool timerRunning)> onFirstMemberDestroyed;

    void reset() override
    {
        floatChain.reset();
        doubleChain.reset();
        resetDynamics();
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>& buffer)
    {
        if (! startBlock (buffer))
            return;

        auto& chain = chainFor<Sample>();
        const auto numInputs = getTotalNumInputChannels();
        const auto input = chain.applyInputGain (buffer, numInputs, 1.0, dynamics::Detection::peak, meters);
        chain.advanceGain (getAutomation().nextGainSource(), [this] (const auto&) { return lawGain; });
        chain.applyGains (buffer, numInputs, getTotalNumOutputChannels(), std::nullopt, 1.0, dynamics::Detection::peak,
                          input.peak, meters);
    }

    template <typename Sample>
    double currentGain()
    {
        return chainFor<Sample>().getHistory().current();
    }

private:
    static const ProcessorTraits& traits()
    {
        static const PluginIdentity identity { "DynamicsTest", "1.0.0", 0x10000, "DyTs", "com.kellwyn.DynamicsTest",
                                               "Kellwyn", "https://www.kellwyn.com", "", "contact@kellwyn.com",
                                               "A fixed gain", "https://www.kellwyn.com/plugins/dynamicstest", "DynamicsPlugin" };
        static const ProcessorTraits t { identity };
        return t;
    }

    void prepareProcessing (double, int) override {}

    template <typename Sample>
    dynamics::GainChain<Sample, 4>& chainFor()
    {
        if constexpr (std::is_same_v<Sample, float>)
            return floatChain;
        else
            return doubleChain;
    }

    dynamics::GainChain<float, 4> floatChain;
    dynamics::GainChain<double, 4> doubleChain;

    struct DestructionProbe
    {
        FixedGainProcessor& owner;
        ~DestructionProbe()
        {
            if (owner.onFirstMemberDestroyed)
                owner.onFirstMemberDestroyed (owner.getAutomation().isRunning());
        }
    };
    DestructionProbe probe { *this }; // the last member: destroyed first
};

/** Whether a meter feed is as a reset leaves it: unity gain, every level
    zero and no clip flag set. */
inline bool isAtRest (const dynamics::MeterFeed& feed)
{
    using dynamics::MeterStage;

    for (const auto stage : { MeterStage::input, MeterStage::output, MeterStage::gain })
        for (int channel = 0; channel < dynamics::MeterFeed::maxChannels; ++channel)
            if (feed.getLevel (stage, channel) != 0.0 || feed.getClip (stage, channel))
                return false;

    return feed.getDisplayGain() == 1.0;
}

/** What a parameter told its listeners, in order: gesture starts ('b'), values
    ('v') and gesture ends ('e'). Single-threaded: drive the automation with
    publish() after stopping its timer. */
class ParameterEvents : private juce::AudioProcessorParameter::Listener
{
public:
    struct Event
    {
        char kind;
        float value;
    };

    explicit ParameterEvents (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~ParameterEvents() override { parameter.removeListener (this); }

    std::vector<Event> take() { return std::exchange (events, {}); }

private:
    void parameterValueChanged (int, float newValue) override { events.push_back ({ 'v', newValue }); }
    void parameterGestureChanged (int, bool starting) override { events.push_back ({ starting ? 'b' : 'e', 0.0f }); }

    juce::AudioProcessorParameter& parameter;
    std::vector<Event> events;
};
} // namespace kellwyn::test
