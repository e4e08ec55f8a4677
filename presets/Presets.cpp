#include "presets/Presets.h"

namespace kellwyn
{
namespace
{
juce::String searchKey (const juce::String& name)
{
    return name.removeCharacters (" -_").toLowerCase();
}

juce::MemoryBlock savedState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace

const FactoryPreset* findFactoryPreset (const juce::String& pluginName, const juce::String& presetName)
{
    const auto key = searchKey (presetName);

    for (const auto& preset : factoryPresets (pluginName))
        if (searchKey (preset.name) == key)
            return &preset;

    return nullptr;
}

void applyPreset (juce::AudioProcessor& processor, const FactoryPreset& preset)
{
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr || ! parameter->isAutomatable())
            continue;

        auto normalised = parameter->getDefaultValue();

        for (const auto& value : preset.values)
            if (parameter->getParameterID() == value.id)
                normalised = parameter->convertTo0to1 (value.value);

        parameter->setValueNotifyingHost (normalised);
    }
}

juce::MemoryBlock presetState (juce::AudioProcessor& freshProcessor, const FactoryPreset& preset)
{
    applyPreset (freshProcessor, preset);
    return savedState (freshProcessor);
}
} // namespace kellwyn
