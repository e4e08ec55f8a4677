#include "kit/lv2/Ports.h"

#include <cmath>

namespace kellwyn::lv2
{
namespace
{
bool isMeter (const juce::AudioProcessorParameter& parameter)
{
    // The framework's meter categories are those whose upper half is 2.
    return (static_cast<unsigned int> (parameter.getCategory()) >> 16) == 2;
}

float portNumber (ValueUnit unit, float plain)
{
    return static_cast<float> (shownFromPlain (unit, plain));
}
} // namespace

float InputPort::normalisedFrom (float portValue) const noexcept
{
    auto shown = static_cast<double> (portValue);
    if (role == Role::enabledSwitch && ! std::isnan (shown))
        shown = shown > 0.0 ? 0.0 : 1.0; // enabled is not bypassed
    return parameter->convertTo0to1 (static_cast<float> (plainFromShown (unit, shown)));
}

float InputPort::value() const noexcept
{
    const auto shown = portNumber (unit, parameter->convertFrom0to1 (parameter->getValue()));
    return role == Role::enabledSwitch ? 1.0f - shown : shown;
}

Ports::Ports (ProcessorBase& processor)
    : audioInputs (processor.getTotalNumInputChannels()),
      audioOutputs (processor.getTotalNumOutputChannels())
{
    auto* ownBypass = processor.getBypassParameter();

    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        jassert (parameter != nullptr); // the suite's parameters are all kellwyn::Parameter
        if (parameter == nullptr || parameter == ownBypass)
            continue;

        const auto& range = parameter->getNormalisableRange();
        if (parameter->isAutomatable())
        {
            const auto unit = valueUnitOf (*parameter);
            inputs.push_back ({ parameter->getParameterID(), parameter->getName (1024), parameter, unit, InputPort::Role::parameter,
                                portNumber (unit, range.start), portNumber (unit, range.end),
                                portNumber (unit, parameter->convertFrom0to1 (parameter->getDefaultValue())) });
        }
        else if (isMeter (*parameter))
        {
            outputs.push_back ({ parameter->getParameterID(), parameter->getName (1024), parameter, 0.0f, 1.0f });
        }
    }

    // One switch for the host's bypass (the port designated lv2:enabled):
    // the plug-in's own bypass where it has one, so that the host's button,
    // the editor's, automation, presets and the saved state all act on one
    // value; otherwise the host's alone.
    auto* bypass = dynamic_cast<juce::RangedAudioParameter*> (ownBypass);
    const auto bypassedByDefault = bypass != nullptr && bypass->convertFrom0to1 (bypass->getDefaultValue()) >= 0.5f;
    inputs.push_back ({ "enabled", "Enabled", bypass, ValueUnit::onOff, InputPort::Role::enabledSwitch, 0.0f, 1.0f, bypassedByDefault ? 0.0f : 1.0f });
    inputs.push_back ({ "freeWheeling", "Free Wheeling", nullptr, ValueUnit::onOff, InputPort::Role::freeWheeling, 0.0f, 1.0f, 0.0f });

    if (const auto gain = processor.getAppliedGainRange(); ! gain.isEmpty())
        outputs.push_back ({ "gain", "Gain", nullptr, portNumber (ValueUnit::decibels, float (gain.getStart())),
                             portNumber (ValueUnit::decibels, float (gain.getEnd())) });
}

int Ports::inputOfParameter (int parameterIndex) const noexcept
{
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].parameter != nullptr && inputs[i].parameter->getParameterIndex() == parameterIndex)
            return static_cast<int> (i);
    return -1;
}
} // namespace kellwyn::lv2
