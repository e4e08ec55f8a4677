#pragma once

// The cases of the suite-wide checks: every registered processor in both
// sample precisions, plus the few helpers those checks share. A processor
// added to the registry is picked up here with no other change.
#include "kit/Registry.h"
#include "support/ProcessorChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kellwyn::test
{
struct SuiteCase
{
    const RegisteredPlugin* plugin;
    juce::AudioProcessor::ProcessingPrecision precision;

    bool isDouble() const { return precision == juce::AudioProcessor::doublePrecision; }
    std::string pluginName() const { return plugin->identity.name; }

    std::unique_ptr<ProcessorBase> create() const
    {
        auto processor = plugin->create();
        processor->setProcessingPrecision (precision);
        return processor;
    }

    /** Calls `body (Sample {})` with the sample type of this case. */
    template <typename Body>
    void withSampleType (Body&& body) const
    {
        if (isDouble())
            body (double {});
        else
            body (float {});
    }
};

/** Names the case in gtest's messages ("Zanthe in double precision"). */
inline void PrintTo (const SuiteCase& c, std::ostream* out)
{
    *out << c.plugin->identity.name << (c.isDouble() ? " in double precision" : " in single precision");
}

inline std::vector<SuiteCase> suiteCases()
{
    std::vector<SuiteCase> cases;

    for (const auto& plugin : suite())
        for (auto precision : { juce::AudioProcessor::singlePrecision, juce::AudioProcessor::doublePrecision })
            cases.push_back ({ &plugin, precision });

    return cases;
}

inline std::string suiteCaseName (const testing::TestParamInfo<SuiteCase>& info)
{
    return juce::String (info.param.plugin->identity.name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789").toStdString()
           + (info.param.isDouble() ? "_double" : "_float");
}

inline const juce::String bypassId { "bypass" };

/** Sets every parameter but "bypass" to the same normalised value; "bypass"
    is switched off so the signal path is exercised. */
inline void setAllParameters (juce::AudioProcessor& processor, float normalised)
{
    for (auto* parameter : rangedParameters (processor))
        parameter->setValueNotifyingHost (parameter->paramID == bypassId ? 0.0f : normalised);
}

/** Random values for every parameter but "bypass", which is switched off. */
inline void randomiseParameters (juce::AudioProcessor& processor, std::mt19937& rng)
{
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);

    for (auto* parameter : rangedParameters (processor))
        parameter->setValueNotifyingHost (parameter->paramID == bypassId ? 0.0f : normalised (rng));
}

/** The parameter settings the audio checks run under: the defaults, and every
    control at either end of its range (filters on and off, extreme gains). */
enum class Settings
{
    defaults,
    minima,
    maxima
};

inline void applySettings (juce::AudioProcessor& processor, Settings settings)
{
    if (settings == Settings::minima)
        setAllParameters (processor, 0.0f);
    else if (settings == Settings::maxima)
        setAllParameters (processor, 1.0f);
}

inline const char* describe (Settings settings)
{
    switch (settings)
    {
        case Settings::defaults: return "defaults";
        case Settings::minima: return "minima";
        case Settings::maxima: return "maxima";
    }
    return "";
}

template <typename Sample>
void fillNoise (juce::AudioBuffer<Sample>& buffer, std::mt19937& rng, double amplitude = 0.5)
{
    std::uniform_real_distribution<double> sample (-amplitude, amplitude);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, static_cast<Sample> (sample (rng)));
}

template <typename Sample>
bool hasSubnormal (const juce::AudioBuffer<Sample>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (std::fpclassify (buffer.getSample (ch, i)) == FP_SUBNORMAL)
                return true;
    return false;
}

template <typename Sample>
bool bitEqual (const juce::AudioBuffer<Sample>& a, const juce::AudioBuffer<Sample>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (Sample) * size_t (a.getNumSamples())) != 0)
            return false;
    return true;
}
} // namespace kellwyn::test
