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
    sameMonoOrStereo,       // input set == output set, one or two channels
    monoOrStereoToStereo    // one or two input channels, two output channels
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
    void releaseResources() override;

    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout&) const override;
    static bool isLayoutAllowed (BusRule, const BusesLayout&);

    void updateTrackProperties (const TrackProperties&) override;

    const PluginIdentity& getIdentity() const noexcept { return traits.identity; }
    /** The rate of the last prepareToPlay (44100 before the first). */
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load (std::memory_order_relaxed); }
    /** The host track's name and colour (message thread). */
    const TrackProperties& getTrackProperties() const noexcept { return trackProperties; }

private:
    const ProcessorTraits traits;
    juce::UndoManager undoManager;

public:
    juce::AudioProcessorValueTreeState parameters;

protected:
    /** The plug-in's own preparation, called by prepareToPlay before reset(). */
    virtual void prepareProcessing (double sampleRate, int maximumBlockSize) = 0;

private:
    std::atomic<double> preparedSampleRate { 44100.0 };
    TrackProperties trackProperties;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProcessorBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};

/** Runs both precisions through one templated block function of the plug-in,
    `template <typename Sample> void processSamples (juce::AudioBuffer<Sample>&)`,
    with denormals flushed for the whole call. */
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
        static_cast<Derived&> (*this).processSamples (buffer);
    }
};
} // namespace kellwyn
