#include "kit/Parameters.h"

#include <cmath>

namespace kellwyn
{
juce::NormalisableRange<float> ParameterSpec::range() const
{
    // The mapping to and from the normalised form is the framework's skewed
    // one, unchanged, so hosts see the same automation curves.
    const auto k = skew;
    const auto step = interval;
    const auto preferred = defaultValue;

    juce::NormalisableRange<float> r {
        start, end,
        [k, preferred] (float low, float high, float proportion) {
            // A host may send a normalised value that is not a number (the
            // framework's limiting lets it through): it means the default, as
            // a saved value that is not a number does.
            if (std::isnan (proportion))
                return preferred;
            if (k != 1.0f && proportion > 0.0f)
                proportion = std::exp (std::log (proportion) / k);
            return low + (high - low) * proportion;
        },
        [k, preferred] (float low, float high, float v) {
            if (std::isnan (v))
                v = preferred;
            const auto proportion = juce::jlimit (0.0f, 1.0f, (v - low) / (high - low));
            return k == 1.0f ? proportion : std::pow (proportion, k);
        },
        [step, preferred] (float low, float high, float v) {
            // A value within a hair of the default is the default: the skewed
            // round trip through the normalised form is not exact.
            if (std::isnan (v) || std::abs (v - preferred) <= step * 1.0e-3f)
                return preferred;
            if (step > 0.0f)
                v = step * std::round (v / step);
            return juce::jlimit (low, high, v);
        }
    };
    r.interval = interval; // still tells sliders and hosts the step size
    r.skew = skew;
    return r;
}

juce::AudioProcessorValueTreeState::ParameterLayout makeParameterLayout (std::initializer_list<ParameterSpec> specs)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : specs)
    {
        const auto attributes = juce::AudioParameterFloatAttributes()
                                    .withLabel (spec.label)
                                    .withAutomatable (spec.automatable)
                                    .withCategory (spec.category);

        // Version hint 1: the identifiers and their meaning date from the first release.
        layout.add (std::make_unique<Parameter> (
            juce::ParameterID { spec.id, 1 }, spec.name, spec.range(), spec.defaultValue, attributes));
    }

    return layout;
}

static const juce::AudioParameterFloat& parameterOf (juce::AudioProcessorValueTreeState& tree, juce::StringRef id)
{
    auto* parameter = dynamic_cast<const juce::AudioParameterFloat*> (tree.getParameter (id));
    jassert (parameter != nullptr); // every handle names a parameter of the table
    return *parameter;
}

ParameterHandle::ParameterHandle (juce::AudioProcessorValueTreeState& tree, juce::StringRef id)
    : parameter (parameterOf (tree, id))
{
}
} // namespace kellwyn
