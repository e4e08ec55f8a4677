// Writes what each processor of the suite produces for the host scenario, run
// in-process: the figures the hosted binaries must reproduce exactly; and the
// parameter values each preset gives, which the hosted preset files must give.
#include "HostScenario.h"
#include "kit/Registry.h"
#include "kit/ValueText.h"
#include "kit/lv2/Ports.h"
#include "presets/Presets.h"

template <typename Sample>
static bool write (const juce::File& file, const std::vector<Sample>& samples)
{
    return file.replaceWithData (samples.data(), samples.size() * sizeof (Sample));
}

/** One line per preset ("preset", name) followed by one per parameter: name,
    normalised value, plain value and the range's ends, to float precision;
    then one per LV2 input control port of a parameter (not the host's
    switches): "port", its name, its value and its range's ends. */
static juce::String presetValues (const kellwyn::RegisteredPlugin& plugin)
{
    const auto number = [] (float value) {
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", double (value));
        return juce::String (text);
    };

    juce::String text;
    for (const auto& preset : kellwyn::factoryPresets (plugin.identity.name))
    {
        const auto state = kellwyn::presetState (*plugin.create(), preset);
        auto processor = plugin.create();
        processor->setStateInformation (state.getData(), int (state.getSize()));
        text << "preset\t" << preset.name << "\n";
        for (auto* p : processor->getParameters())
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p); parameter != nullptr && parameter->isAutomatable())
            {
                const auto& range = parameter->getNormalisableRange();
                text << parameter->getName (100) << "\t" << number (parameter->getValue()) << "\t"
                     << number (range.convertFrom0to1 (parameter->getValue())) << "\t" << number (range.start) << "\t" << number (range.end) << "\n";
            }
        for (const auto& input : kellwyn::lv2::Ports (*processor).inputs)
            if (input.role == kellwyn::lv2::InputPort::Role::parameter)
                text << "port\t" << input.name << "\t" << number (input.value()) << "\t" << number (input.minimum) << "\t"
                     << number (input.maximum) << "\n";
    }
    return text;
}

/** What LV2 hosts must find for each parameter, in the processor's order, as
    the plug-in holds it: "parameter", id, name, the unit its editor shows it
    in (dB, kHz, switch or plain), range and default as plain values; for a
    read-only meter "meter", id, name; and for a plug-in that applies a
    broadband gain "gain" with the ends of its range (linear). */
static juce::String parameterTable (kellwyn::ProcessorBase& processor)
{
    const auto number = [] (double value) { return juce::String::formatted ("%.9g", value); };
    juce::String text;
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;
        if (! parameter->isAutomatable())
        {
            text << "meter\t" << parameter->getParameterID() << "\t" << parameter->getName (100) << "\n";
            continue;
        }
        const auto unit = [] (kellwyn::ValueUnit u) {
            switch (u)
            {
                case kellwyn::ValueUnit::decibels: return "dB";
                case kellwyn::ValueUnit::kilohertz: return "kHz";
                case kellwyn::ValueUnit::onOff: return "switch";
                case kellwyn::ValueUnit::plain: break;
            }
            return "plain";
        };
        const auto& range = parameter->getNormalisableRange();
        text << "parameter\t" << parameter->getParameterID() << "\t" << parameter->getName (100) << "\t"
             << unit (kellwyn::valueUnitOf (*parameter)) << "\t" << number (range.start) << "\t" << number (range.end)
             << "\t" << number (parameter->convertFrom0to1 (parameter->getDefaultValue())) << "\n";
    }
    if (const auto gain = processor.getAppliedGainRange(); ! gain.isEmpty())
        text << "gain\t" << number (gain.getStart()) << "\t" << number (gain.getEnd()) << "\n";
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
        if (! dir.getChildFile ("parameters.txt").replaceWithText (names.joinIntoString ("\n"))
            || ! dir.getChildFile ("lv2-ports.txt").replaceWithText (parameterTable (*processor)))
        {
            std::fprintf (stderr, "cannot write into %s\n", dir.getFullPathName().toRawUTF8());
            return 1;
        }

        // An LV2 host's values, set before the first block, are where the
        // plug-in starts (kit/lv2): no ramp from those it was prepared with.
        auto lv2 = plugin.create();
        if (! write (dir.getChildFile ("lv2.f32"), kellwyn::hostcheck::run<float> (*lv2, [&] { lv2->startFromValuesInForce(); })))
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
