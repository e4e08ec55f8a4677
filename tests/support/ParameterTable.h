#pragma once

#include "kit/ProcessorBase.h"

#include <gtest/gtest.h>

#include <vector>

namespace kellwyn::test
{
/** One parameter as a host sees it, for checking a plug-in's table. */
struct ParameterRow
{
    const char* id;
    const char* name;
    const char* label;
    float start, end, interval, skew, defaultValue;
    bool automatable = true;
    juce::AudioProcessorParameter::Category category = juce::AudioProcessorParameter::genericParameter;
};

/** The rows the three dynamics plug-ins (Trevane, Vesk, Morlisk) share. */
namespace dynamicsRows
{
inline const ParameterRow inputGain { "inputgain", "Input Gain", "db", 0.251188636f, 3.98107195f, 0.001f, 0.431693912f, 1.0f };
inline const ParameterRow outputGain { "outputgain", "Output Gain", "db", 0.251188636f, 3.98107195f, 0.001f, 0.431693912f, 1.0f };
inline const ParameterRow hostMeter { "hostmeter", "Host Meter", "", 0.0177827943f, 1.0f, 0.001f, 5.91946697f, 1.0f,
                                      false, juce::AudioProcessorParameter::compressorLimiterGainReductionMeter };
inline const ParameterRow mode { "mode", "Mode Select", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f };
inline const ParameterRow bypass { "bypass", "Plugin Bypass", "", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f };
} // namespace dynamicsRows

/** Expects the processor's parameters to be exactly `table`, in its order,
    each at its default as the audio code reads it. */
inline void expectParameterTable (ProcessorBase& processor, const std::vector<ParameterRow>& table)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), int (table.size()));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& row = table[size_t (i)];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        EXPECT_EQ (ParameterHandle (processor.parameters, row.id).load(), row.defaultValue);
        EXPECT_EQ (p->isAutomatable(), row.automatable);
        EXPECT_EQ (p->getCategory(), row.category);
    }
}
} // namespace kellwyn::test
