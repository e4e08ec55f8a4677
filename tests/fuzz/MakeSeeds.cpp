// Writes each fuzz target's seed corpus and dictionary:
//   kellwyn-fuzz-seeds FOLDER  ->  FOLDER/<target>/seeds/*, FOLDER/<target>/dictionary,
//                                  FOLDER/<target>/options (libFuzzer options for the target)
#include "FuzzTargets.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <fstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs ("usage: kellwyn-fuzz-seeds FOLDER\n", stderr);
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    for (const auto& target : kellwyn::fuzz::fuzzTargets())
    {
        const auto seeds = folder.getChildFile (target.name).getChildFile ("seeds");
        seeds.deleteRecursively();
        if (! seeds.createDirectory())
        {
            std::fprintf (stderr, "kellwyn-fuzz-seeds: cannot make %s\n", seeds.getFullPathName().toRawUTF8());
            return 1;
        }
        for (const auto& seed : target.seeds())
            if (! seeds.getChildFile (seed.name).replaceWithData (seed.bytes.getData(), seed.bytes.getSize()))
                return 1;

        std::ofstream dictionary (folder.getChildFile (target.name).getChildFile ("dictionary").getFullPathName().toStdString());
        for (const auto& word : target.dictionary())
            dictionary << kellwyn::fuzz::dictionaryEntry (word) << "\n";
        if (! dictionary)
            return 1;

        const auto options = "-max_len=" + juce::String (static_cast<juce::int64> (target.maximumLength)) + "\n";
        if (! folder.getChildFile (target.name).getChildFile ("options").replaceWithText (options))
            return 1;
    }
    return 0;
}
