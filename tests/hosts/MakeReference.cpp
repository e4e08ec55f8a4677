// Writes what each processor of the suite produces for the host scenario, run
// in-process: the figures the hosted binaries must reproduce exactly; and the
// parameter values each preset gives, which the hosted preset files must give.
#include "HostScenario.h"
#include "kit/Registry.h"
#include "presets/Presets.h"

template <typename Sample>
static bool write (const juce::File& file, const std::vector<Sample>& samples)
{
    return file.replaceWithData (samples.data(), samples.size() * sizeof (Sample));
}

/** One line per preset ("preset", name) followed by one per parameter: name,
    normalised value, plain value and the range's ends, to float precision.
    "Default" is a new instance's state, which the LV2 "Default" preset loads. */
static juce::String presetValues (const kellwyn::RegisteredPlugin& plugin)
{
    const auto number = [] (float value) {
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", double (value));
        return juce::String (text);
    };
    const auto valuesOf = [&] (const juce::String& name, const juce::MemoryBlock& state) {
        auto processor = plugin.create();
        processor->setStateInformation (state.getData(), int (state.getSize()));
        juce::String text = "preset\t" + name + "\n";
        for (auto* p : processor->getParameters())
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p); parameter != nullptr && parameter->isAutomatable())
            {
                const auto& range = parameter->getNormalisableRange();
                text << parameter->getName (100) << "\t" << number (parameter->getValue()) << "\t"
                     << number (range.convertFrom0to1 (parameter->getValue())) << "\t" << number (range.start) << "\t" << number (range.end) << "\n";
            }
        return text;
    };

    auto text = valuesOf ("Default", kellwyn::defaultState (*plugin.create()));
    for (const auto& preset : kellwyn::factoryPresets (plugin.identity.name))
        text << valuesOf (preset.name, kellwyn::presetState (*plugin.create(), preset));
    return text;
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    for (const auto& plugin : kellwyn::suite())
    {
        const auto dir = folder.getChildFile (plugin.identity.name);
        dir.createDirectory();

        if (! dir.getChildFile ("presets.txt").replaceWithText (presetValues (plugin)))
        {
            std::fprintf (stderr, "cannot write into %s\n", dir.getFullPathName().toRawUTF8());
            return 1;
        }

        // One instance for both runs, as the hosted check runs both on one
        // loaded plug-in: a processor may carry settings from one run into
        // the next (Morlisk starts its gain ramps from the gains in force at
        // prepareToPlay).
        auto processor = plugin.create();

        // The parameters in the processor's order, by name: the lists hosts see.
        juce::StringArray names;
        for (auto* parameter : processor->getParameters())
            names.add (parameter->getName (100));
        if (! dir.getChildFile ("parameters.txt").replaceWithText (names.joinIntoString ("\n")))
        {
            std::fprintf (stderr, "cannot write into %s\n", dir.getFullPathName().toRawUTF8());
            return 1;
        }

        for (const bool useDouble : { false, true })
        {
            const bool ok = useDouble ? write (dir.getChildFile ("double.f64"), kellwyn::hostcheck::run<double> (*processor))
                                      : write (dir.getChildFile ("float.f32"), kellwyn::hostcheck::run<float> (*processor));
            if (! ok)
            {
                std::fprintf (stderr, "cannot write into %s\n", dir.getFullPathName().toRawUTF8());
                return 1;
            }
        }
    }
    return 0;
}
