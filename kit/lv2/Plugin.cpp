#include "kit/lv2/Plugin.h"

#include "kit/lv2/Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstring>
#include <limits>
#include <utility>

namespace kellwyn::lv2
{
namespace
{
LV2_URID mapped (const LV2_URID_Map* map, const char* uri)
{
    return map != nullptr ? map->map (map->handle, uri) : 0;
}

/** A length option's value: hosts pass a 4-byte or an 8-byte integer, typed
    atom:Int or atom:Long. Anything else is no length (0). */
int64_t integerOption (const LV2_Options_Option& option, LV2_URID intType, LV2_URID longType)
{
    if (option.value == nullptr || (option.type != intType && option.type != longType))
        return 0;
    if (option.size == sizeof (int32_t))
    {
        int32_t value = 0;
        std::memcpy (&value, option.value, sizeof (value));
        return value;
    }
    if (option.size == sizeof (int64_t))
    {
        int64_t value = 0;
        std::memcpy (&value, option.value, sizeof (value));
        return value;
    }
    return 0;
}

int blockLength (const LV2_Feature* const* features, const LV2_URID_Map* map)
{
    const auto* options = featureData<const LV2_Options_Option> (features, LV2_OPTIONS__options);
    if (options == nullptr || map == nullptr)
        return Plugin::defaultBlockLength;

    const auto intType = mapped (map, LV2_ATOM__Int), longType = mapped (map, LV2_ATOM__Long);
    for (const auto* name : { LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength })
    {
        const auto key = mapped (map, name);
        for (auto* option = options; option->key != 0; ++option)
        {
            const auto length = option->key == key && option->context == LV2_OPTIONS_INSTANCE ? integerOption (*option, intType, longType) : 0;
            if (length > 0 && length <= std::numeric_limits<int>::max())
                return static_cast<int> (length);
        }
    }
    return Plugin::defaultBlockLength;
}

std::unique_ptr<ProcessorBase> createForLv2 (const Plugin::CreateProcessor& create)
{
    // The processor tells its editor's information box which format it is in.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    auto processor = create();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

uint32_t bitsOf (float value) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

/** The most frames processed at once when a host hands an input in another
    channel's output buffer and the block goes through a copy. */
constexpr int crossedBlockLength = 4096;
} // namespace

Plugin::Plugin (const CreateProcessor& create, const juce::String& uri, double rate, const LV2_Feature* const* features,
                MessageLoop messageLoop)
    : loop (messageLoop),
      messageThread (messageLoop),
      processor (createForLv2 (create)),
      ports (*processor),
      map (featureData<const LV2_URID_Map> (features, LV2_URID__map)),
      stateKey (mapped (map, (uri + ":StateString").toRawUTF8())),
      stringType (mapped (map, LV2_ATOM__String)),
      sampleRate (rate),
      preparedLength (blockLength (features, map)),
      audio (static_cast<size_t> (ports.numAudioInputs() + ports.numAudioOutputs()), nullptr),
      inputControls (ports.inputs.size(), nullptr),
      outputControls (ports.outputs.size(), nullptr),
      seen (ports.inputs.size(), Seen::nothing),
      lastSeen (ports.inputs.size(), 0),
      hostValues (std::make_unique<std::atomic<float>[]> (ports.inputs.size()))
{
    // Every layout of the suite has at least as many outputs as inputs, so a
    // block is processed in the host's output buffers.
    jassert (ports.numAudioInputs() <= ports.numAudioOutputs());

    for (size_t i = 0; i < ports.inputs.size(); ++i)
        hostValues[i].store (std::numeric_limits<float>::quiet_NaN());

    processor->setRateAndBufferSizeDetails (sampleRate, preparedLength);
    processor->prepareToPlay (sampleRate, preparedLength);
    crossed.setSize (ports.numAudioOutputs(), juce::jmin (preparedLength, crossedBlockLength));
}

Plugin::~Plugin() = default;

void Plugin::connect (uint32_t port, void* data) noexcept
{
    const auto numAudio = static_cast<uint32_t> (audio.size());
    if (port < numAudio)
        audio[port] = static_cast<float*> (data);
    else if (port < ports.firstOutputControl())
        inputControls[port - ports.firstInputControl()] = static_cast<const float*> (data);
    else if (port < ports.size())
        outputControls[port - ports.firstOutputControl()] = static_cast<float*> (data);
}

void Plugin::activate()
{
    // What the host has put in its ports by now, and what it puts there
    // before the first block, is where the plug-in starts, as a session's
    // values are when a host starts playing: no ramp from the defaults.
    applyInputControls();
    processor->prepareToPlay (sampleRate, preparedLength);
    starting = true;
}

void Plugin::run (uint32_t numFrames) noexcept
{
    if (applyInputControls() && std::exchange (starting, false))
        processor->startFromValuesInForce();
    starting = false;
    process (numFrames);
    writeOutputControls();
}

bool Plugin::applyInputControls() noexcept
{
    bool applied = false;
    for (size_t i = 0; i < inputControls.size(); ++i)
    {
        const auto* port = inputControls[i];
        if (port == nullptr)
            continue;

        const auto value = *port;
        const auto bits = bitsOf (value);
        if (seen[i] == Seen::value && lastSeen[i] == bits)
            continue;

        const auto adopted = seen[i] == Seen::adopt;
        seen[i] = Seen::value;
        lastSeen[i] = bits;
        setHostValue (i, value);
        if (adopted)
            continue;

        if (const auto& input = ports.inputs[i]; input.parameter != nullptr)
            input.parameter->setValue (input.normalisedFrom (value)); // the parameter's atomic, nothing else
        else if (input.role == InputPort::Role::freeWheeling)
            processor->setNonRealtime (value > 0.0f);
        else
            hostBypassed = ! (value > 0.0f);
        applied = true;
    }
    return applied;
}

void Plugin::holdRestoredValues() noexcept
{
    for (size_t i = 0; i < inputControls.size(); ++i)
    {
        if (const auto* port = inputControls[i])
        {
            seen[i] = Seen::value;
            lastSeen[i] = bitsOf (*port);
            setHostValue (i, *port);
        }
        else
        {
            seen[i] = Seen::adopt;
        }
    }
}

void Plugin::process (uint32_t numFrames) noexcept
{
    for (const auto* channel : audio)
        if (channel == nullptr)
            return; // a host must connect every audio port before it runs

    const auto inputs = ports.numAudioInputs(), outputs = ports.numAudioOutputs();
    auto* const* in = audio.data();
    auto* const* out = audio.data() + inputs;
    const auto frames = static_cast<int> (juce::jmin<uint32_t> (numFrames, std::numeric_limits<int>::max()));

    const auto processBlock = [this] (juce::AudioBuffer<float>& buffer) {
        if (hostBypassed)
            processor->processBlockBypassed (buffer, noMidi);
        else
            processor->processBlock (buffer, noMidi);
    };

    bool isCrossed = false;
    for (int c = 0; c < inputs; ++c)
        for (int k = 0; k < outputs; ++k)
            isCrossed = isCrossed || (k != c && in[c] == out[k]);

    if (! isCrossed)
    {
        // In place in the host's output buffers (the same as the inputs in
        // most hosts): no copy at all, or one.
        for (int c = 0; c < inputs; ++c)
            if (in[c] != out[c])
                std::memmove (out[c], in[c], static_cast<size_t> (frames) * sizeof (float));

        juce::AudioBuffer<float> buffer (out, outputs, frames);
        processBlock (buffer);
        return;
    }

    for (int start = 0; start < frames; start += crossed.getNumSamples())
    {
        const auto length = juce::jmin (crossed.getNumSamples(), frames - start);
        for (int c = 0; c < inputs; ++c)
            crossed.copyFrom (c, 0, in[c] + start, length);

        juce::AudioBuffer<float> buffer (crossed.getArrayOfWritePointers(), outputs, length);
        processBlock (buffer);
        for (int c = 0; c < outputs; ++c)
            std::copy_n (crossed.getReadPointer (c), length, out[c] + start);
    }
}

void Plugin::writeOutputControls() noexcept
{
    for (size_t i = 0; i < outputControls.size(); ++i)
    {
        if (auto* port = outputControls[i])
        {
            const auto* meter = ports.outputs[i].meter;
            *port = meter != nullptr ? meter->getValue() : static_cast<float> (shownFromPlain (ValueUnit::decibels, processor->getAppliedGain()));
        }
    }
}

LV2_State_Status Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    // The framework's own form, under the key and in the encoding its LV2
    // wrapper used: sessions and presets saved by earlier builds restore.
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    return store (handle, stateKey, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, stringType,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (map == nullptr)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, stateKey, &size, &type, &flags));
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != stringType)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (data, static_cast<int> (::strnlen (data, size)))))
        return LV2_STATE_ERR_UNKNOWN;

    processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    holdRestoredValues();
    if (starting)
        processor->startFromValuesInForce(); // a session's values, restored before it plays
    return LV2_STATE_SUCCESS;
}
} // namespace kellwyn::lv2
