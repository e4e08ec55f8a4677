#pragma once

#include "kit/ProcessorBase.h"
#include "kit/dynamics/DynamicsAutomation.h"
#include "kit/dynamics/MeterFeed.h"

#include <type_traits>

namespace kellwyn::dynamics
{
/** The table rows Trevane, Vesk and Morlisk share besides "dynamics" and
    "hostmeter": input and output gain (linear, -12 dB to +12 dB with unity
    in the middle of the control), the detection mode (RMS below 0.5, peak
    above) and the internal bypass. */
inline ParameterSpec inputGainParameter()
{
    return { "inputgain", "Input Gain", "db", 0.251188636f, 3.98107195f, 0.001f, 0.431693912f, 1.0f };
}

inline ParameterSpec outputGainParameter()
{
    return { "outputgain", "Output Gain", "db", 0.251188636f, 3.98107195f, 0.001f, 0.431693912f, 1.0f };
}

inline ParameterSpec modeParameter() { return { "mode", "Mode Select", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f }; }
inline ParameterSpec bypassParameter() { return { "bypass", "Plugin Bypass", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f }; }

/** The part of Trevane, Vesk and Morlisk that is the same in all three: the
    meter feed their editors read, "dynamics" automation with its 20 ms timer,
    and the internal bypass that resets them. The plug-in supplies its
    parameter table (with dynamicsParameter(), hostMeterParameter() and
    bypassParameter()), its gain law and its reset(), which calls resetDynamics().
    The plug-in class is final and its destructor begins with
    getAutomation().stop(), so that the timer, which calls the host, has
    stopped before any member of the plug-in is destroyed.

    The meters and the automation selector of the kit read a processor through
    getMeterFeed() and getAutomation(). */
template <class Derived>
class DynamicsProcessor : public Processor<Derived>
{
public:
    DynamicsProcessor (const ProcessorTraits& processorTraits, const DynamicsTraits& dynamicsTraits,
                       juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : Processor<Derived> (processorTraits, std::move (layout)),
          bypass (this->parameters, "bypass"),
          automation (this->parameters, meters, dynamicsTraits),
          gainRange (minimumGain, juce::jmax (1.0, double (dynamicsTraits.dynamicsEnd)))
    {
    }

    ~DynamicsProcessor() override
    {
        static_assert (std::is_final_v<Derived>, "only the plug-in's own destructor runs before its members go");
        jassert (! automation.isRunning()); // the plug-in's destructor stops it first
    }

    /** From the floor of every dynamics plug-in to unity or the top of the
        "dynamics" range, whichever is higher. */
    juce::Range<double> getAppliedGainRange() const override { return gainRange; }
    double getAppliedGain() const noexcept override { return meters.getDisplayGain(); }

    const MeterFeed& getMeterFeed() const noexcept { return meters; }
    DynamicsAutomation& getAutomation() noexcept { return automation; }

    /** The host stops running the plug-in: the automation timer stops calling it. */
    void releaseResources() override
    {
        automation.noteReleased();
        Processor<Derived>::releaseResources();
    }

protected:
    /** Clears output channels that have no input. A bypassed block resets the
        processor and returns false: the audio then passes untouched. Either
        way the host runs the plug-in, and the automation timer may call it. */
    template <typename Sample>
    bool startBlock (juce::AudioBuffer<Sample>& buffer)
    {
        automation.noteBlock();
        const auto numInputs = this->getTotalNumInputChannels();
        for (int channel = numInputs; channel < juce::jmin (this->getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
            buffer.clear (channel, 0, buffer.getNumSamples());

        if (bypass.isOn())
        {
            this->reset();
            return false;
        }

        return true;
    }

    /** The meters go back to zero and the gain to unity; the host's meter
        follows within one timer tick. Safe on the audio thread. */
    void resetDynamics() noexcept
    {
        meters.clear();
        automation.noteReset();
    }

    MeterFeed meters;

private:
    ParameterHandle bypass;
    DynamicsAutomation automation; // after the feed, which its timer reads
    const juce::Range<double> gainRange;
};
} // namespace kellwyn::dynamics
