#pragma once

#include "kit/Identity.h"
#include "kit/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kellwyn
{
/** Which main-bus layouts a plug-in accepts. */
enum class BusRule
{
    sameMonoOrStereo,    // input set == output set, one or two channels
    monoOrStereoToStereo // one or two input channels, two output channels
};

/** The values in which the suite's processors differ from one another. */
struct ProcessorTraits
{
    const PluginIdentity& identity;
    BusRule busRule = BusRule::sameMonoOrStereo;
    juce::AudioChannelSet defaultInput = juce::AudioChannelSet::stereo();
    double tailSeconds = 0.0;
    int numPrograms = 1;
    bool releaseResetsState = false;
    double initialSampleRate = 44100.0; // shown by the information box before prepareToPlay
};

/** An editor that draws the host track's name and colour. */
class TrackPropertiesView
{
public:
    virtual ~TrackPropertiesView() = default;
    virtual void showTrackProperties (const juce::AudioProcessor::TrackProperties&) = 0;
};

/** What every processor of the suite does the same way: identity, programs,
    buses, saved state and the track properties handed to the editor.
    Plug-ins derive from Processor<Derived> below. */
class ProcessorBase : public juce::AudioProcessor
{
public:
    ProcessorBase (const ProcessorTraits&, juce::AudioProcessorValueTreeState::ParameterLayout);
    ~ProcessorBase() override;

    /** The processor constructed last on the calling thread, if it still
        exists; the next call returns nullptr. The VST2 entry point learns this
        way which processor the framework's wrapper has just created. */
    static ProcessorBase* takeLastConstructed() noexcept;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return traits.tailSeconds; }
    bool supportsDoublePrecisionProcessing() const override { return true; }

    int getNumPrograms() override { return traits.numPrograms; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    bool hasEditor() const override { return true; }

    /** Stores the rate for the information box, prepares the plug-in's own
        processing and always ends with reset(). */
    void prepareToPlay (double sampleRate, int maximumBlockSize) final;

    /** Starts afresh from the values now in force, as prepareToPlay does but
        without allocating: for a host that sets its values after preparing
        the plug-in and before the first block (LV2 hosts may fill the control
        ports only then). A plug-in whose gains ramp from the values it was
        prepared with starts them here; the others reset(). */
    virtual void startFromValuesInForce() noexcept { reset(); }
    void releaseResources() override;

    /** Both publish the parameters' values first (below), so that a value a
        host set without telling the listeners is saved, and is not taken for
        the one a restored state brings when the tree still holds an older one. */
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Tells the parameters' listeners (the parameter tree, editors, the
        host) of every value set without telling them: an LV2 host's control
        ports set values on the audio thread, where listeners may not be
        called. Any thread but the audio thread; cheap when nothing changed. */
    void publishParameterValues();

    /** The plug-in's own "bypass" parameter, when its table has one, so that
        a host's bypass acts on it and the framework adds no second one
        (VST3, VST2; the suite's LV2 wrapper makes it the host's switch). */
    juce::AudioProcessorParameter* getBypassParameter() const override { return parameters.getParameter ("bypass"); }

    /** The range in which the broadband gain a plug-in applies moves, linear,
        for hosts that show it as a meter (the LV2 "gain" output); empty for a
        plug-in that applies none. */
    virtual juce::Range<double> getAppliedGainRange() const { return {}; }
    /** The broadband gain of the latest block, linear. Any thread. */
    virtual double getAppliedGain() const noexcept { return 1.0; }

    /** A host's bypass of a plug-in without a bypass of its own: the audio
        passes as it came in, and a mono input goes to both outputs, as the
        plug-ins that widen mono pass it at their defaults. (The framework's
        own would leave the second output silent, the sound hard left.) */
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    static bool isLayoutAllowed (BusRule, const BusesLayout&);

    void updateTrackProperties (const TrackProperties&) override;

    const PluginIdentity& getIdentity() const noexcept { return traits.identity; }
    /** The rate of the last prepareToPlay (the traits' initial rate before the first). */
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load (std::memory_order_relaxed); }
    /** The block size of the last prepareToPlay, 0 before the first. */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }
    /** The host track's name and colour (message thread). */
    const TrackProperties& getTrackProperties() const noexcept { return trackProperties; }

private:
    const ProcessorTraits traits;

public:
    juce::AudioProcessorValueTreeState parameters;

protected:
    /** The plug-in's own preparation, called by prepareToPlay before reset(). */
    virtual void prepareProcessing (double sampleRate, int maximumBlockSize) = 0;

private:
    std::atomic<double> preparedSampleRate;
    int preparedBlockSize = 0;
    TrackProperties trackProperties;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};

/** Runs both precisions through one templated block function of the plug-in,
    `template <typename Sample> void processSamples (juce::AudioBuffer<Sample>&)`,
    with denormals flushed for the whole call. A host block longer than the
    size given to prepareToPlay is processed in pieces of at most that size, so
    no plug-in ever needs to grow a buffer on the audio thread. */
template <class Derived>
class Processor : public ProcessorBase
{
public:
    using ProcessorBase::ProcessorBase;
    using ProcessorBase::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) final { process (buffer); }
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) final { process (buffer); }

private:
    template <typename Sample>
    void process (juce::AudioBuffer<Sample>& buffer)
    {
        juce::ScopedNoDenormals noDenormals;
        auto& plugin = static_cast<Derived&> (*this);
        const auto total = buffer.getNumSamples();
        const auto limit = getPreparedBlockSize();

        if (limit <= 0 || total <= limit)
        {
            plugin.processSamples (buffer);
            return;
        }

        for (int start = 0; start < total; start += limit)
        {
            // Refers to the host's channels: no copy, no allocation.
            juce::AudioBuffer<Sample> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                             start, juce::jmin (limit, total - start));
            plugin.processSamples (piece);
        }
    }
};
} // namespace kellwyn
