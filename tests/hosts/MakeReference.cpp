// Writes what each processor of the suite produces for the host scenario, run
// in-process: the figures the hosted binaries must reproduce exactly.
#include "HostScenario.h"
#include "kit/Registry.h"

template <typename Sample>
static bool write (const juce::File& file, const std::vector<Sample>& samples)
{
    return file.replaceWithData (samples.data(), samples.size() * sizeof (Sample));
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
