#include "kit/ProcessorBase.h"

#include "kit/SavedState.h"

#include <cmath>
#include <utility>

namespace kellwyn
{
static thread_local ProcessorBase* lastConstructed = nullptr;

ProcessorBase::ProcessorBase (const ProcessorTraits& t, juce::AudioProcessorValueTreeState::ParameterLayout layout)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", t.defaultInput, true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      traits (t),
      // No undo manager: nothing offers undo, and the framework would keep
      // every parameter change written into the tree for as long as the
      // plug-in lives (tens of megabytes an hour under automation).
      parameters (*this, nullptr, juce::Identifier (t.identity.name), std::move (layout)),
      preparedSampleRate (t.initialSampleRate)
{
    lastConstructed = this;
}

ProcessorBase::~ProcessorBase()
{
    if (lastConstructed == this)
        lastConstructed = nullptr;
}

ProcessorBase* ProcessorBase::takeLastConstructed() noexcept
{
    return std::exchange (lastConstructed, nullptr);
}

const juce::String ProcessorBase::getName() const
{
    return traits.identity.name;
}

void ProcessorBase::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    preparedBlockSize = juce::jmax (0, maximumBlockSize);
    prepareProcessing (sampleRate, maximumBlockSize);
    reset();
}

void ProcessorBase::releaseResources()
{
    if (traits.releaseResetsState)
        reset();
}

void ProcessorBase::publishParameterValues()
{
    for (auto* parameter : getParameters())
    {
        // The tree's copy of a value moves only when the listeners are told.
        const auto* own = dynamic_cast<const juce::AudioParameterFloat*> (parameter);
        const auto* told = own != nullptr ? parameters.getRawParameterValue (own->getParameterID()) : nullptr;
        if (told != nullptr && told->load() != own->get())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
    }
}

void ProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    publishParameterValues();

    // copyState() first writes the latest parameter values into the tree, so a
    // value the host set a moment ago is not saved stale.
    juce::MemoryOutputStream stream (destData, false);
    parameters.copyState().writeToStream (stream);
}

/** A saved value that is not a finite number (NaN, infinity, text) would reach
    the audio code as it is. Dropping it makes the parameter take its default.
    An identifier that is a NaN or infinite number goes too: the framework
    turns every identifier into text to find its parameter, which is undefined
    for such a number. The entry then names no parameter and is kept as one
    the plug-in does not know. */
static void removeNonFiniteValues (juce::ValueTree& tree)
{
    static const juce::Identifier valueProperty ("value"), idProperty ("id");

    for (auto child : tree)
    {
        if (const auto& id = child.getProperty (idProperty); id.isDouble() && ! std::isfinite (static_cast<double> (id)))
            child.removeProperty (idProperty, nullptr);

        if (child.hasProperty (valueProperty))
        {
            const auto& value = child.getProperty (valueProperty);
            const bool isNumber = value.isDouble() || value.isInt() || value.isInt64() || value.isBool();

            if (! isNumber || ! std::isfinite (static_cast<double> (value)))
                child.removeProperty (valueProperty, nullptr);
        }
    }
}

void ProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto tree = readSavedState (data, static_cast<size_t> (sizeInBytes));

    if (! tree.isValid())
        return;

    removeNonFiniteValues (tree);
    publishParameterValues();
    parameters.state = tree;
}

/** The output channels that have no input of their own get the mono input,
    or silence after more than one input. */
template <typename Sample>
static void passInputsThrough (const juce::AudioProcessor& processor, juce::AudioBuffer<Sample>& buffer)
{
    const auto inputs = processor.getMainBusNumInputChannels();
    const auto outputs = juce::jmin (processor.getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    for (int ch = inputs; ch < outputs; ++ch)
    {
        if (inputs == 1)
            buffer.copyFrom (ch, 0, buffer, 0, 0, numSamples);
        else
            buffer.clear (ch, 0, numSamples);
    }
}

void ProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    passInputsThrough (*this, buffer);
}

void ProcessorBase::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    passInputsThrough (*this, buffer);
}

bool ProcessorBase::isLayoutAllowed (BusRule rule, const BusesLayout& layouts)
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set) { return set.size() == 1 || set.size() == 2; };

    switch (rule)
    {
        case BusRule::sameMonoOrStereo: return in == out && monoOrStereo (in);
        case BusRule::monoOrStereoToStereo: return monoOrStereo (in) && out.size() == 2;
    }

    return false;
}

bool ProcessorBase::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isLayoutAllowed (traits.busRule, layouts);
}

void ProcessorBase::updateTrackProperties (const TrackProperties& properties)
{
    const auto showInEditor = [this, properties] {
        trackProperties = properties;

        if (auto* view = dynamic_cast<TrackPropertiesView*> (getActiveEditor()))
            view->showTrackProperties (trackProperties);
    };

    // Hosts normally call this on the message thread; the members it writes
    // belong to that thread, so a call from elsewhere is handed over to it.
    if (juce::MessageManager::existsAndIsCurrentThread())
        showInEditor();
    else
        juce::MessageManager::callAsync ([safeThis = juce::WeakReference<ProcessorBase> (this), showInEditor] { if (safeThis != nullptr) showInEditor(); });
}
} // namespace kellwyn
