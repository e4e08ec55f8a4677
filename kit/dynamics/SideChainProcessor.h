#pragma once

#include "kit/SignalPaths.h"
#include "kit/dynamics/DynamicsProcessor.h"
#include "kit/dynamics/SideChain.h"

namespace kellwyn::dynamics
{
/** A dynamics processor on the side-chain core: the parameters every such
    plug-in has ("inputgain", "outputgain", "threshold", its cut-off, "mode",
    with "dynamics", "hostmeter" and "bypass" from DynamicsProcessor), one
    signal path per precision, and the block skeleton. The plug-in supplies
    its parameter table and `Law currentLaw() const noexcept`, which reads its
    law's parameters (through `threshold` and its own handles). */
template <class Derived, class Law>
class SideChainProcessor : public DynamicsProcessor<Derived>
{
public:
    SideChainProcessor (const ProcessorTraits& processorTraits, const DynamicsTraits& dynamicsTraits,
                        juce::AudioProcessorValueTreeState::ParameterLayout layout, const char* cutoffId)
        : DynamicsProcessor<Derived> (processorTraits, dynamicsTraits, std::move (layout)),
          threshold (this->parameters, "threshold"),
          inputGain (this->parameters, "inputgain"),
          outputGain (this->parameters, "outputgain"),
          cutoff (this->parameters, cutoffId),
          mode (this->parameters, "mode")
    {
    }

    /** Unity gain, a silent side chain, meters at zero; only the path of the
        precision in use is touched. */
    void reset() override
    {
        paths.reset();
        this->resetDynamics();
    }

    /** As reset(), with the input and output gains starting from the values
        in force (the core's preparation allocates nothing). */
    void startFromValuesInForce() noexcept override
    {
        paths.prepare (this->getPreparedSampleRate(), readSettings());
        this->resetDynamics();
    }

    template <typename Sample>
    void processSamples (juce::AudioBuffer<Sample>& buffer)
    {
        if (! this->startBlock (buffer))
            return;

        paths.template get<Sample>().process (buffer, this->getTotalNumInputChannels(), this->getTotalNumOutputChannels(), readSettings(),
                                              static_cast<const Derived&> (*this).currentLaw(), this->getAutomation().nextGainSource(),
                                              this->meters);
    }

    /** The current smoothed gain of the precision in use: the next block starts from it. */
    double getCurrentGain() const noexcept
    {
        return paths.inUse ([] (const auto& path) { return path.getCurrentGain(); });
    }

protected:
    ParameterHandle threshold;

private:
    void prepareProcessing (double, int) override { startFromValuesInForce(); }

    SideChainSettings readSettings() const noexcept
    {
        return { inputGain.load(), outputGain.load(), cutoff.load(), mode.isOn() };
    }

    ParameterHandle inputGain, outputGain, cutoff, mode;

    template <typename Sample>
    using Path = SideChainDynamics<Sample, Law>;
    SignalPaths<Path> paths { *this };
};
} // namespace kellwyn::dynamics
