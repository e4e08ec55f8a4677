// What the real-DAW check needs from the suite's own code, as a command line:
//
//   kellwyn_daw_check expectations PLUGIN [ID=VALUE ...]
//       prints a Lua table of what a host must show for the plug-in: each
//       parameter's name, range and default, plain and normalised, whether it
//       is read-only, and the settings to make (plain, normalised, and the
//       value the plug-in keeps), and the names of its factory presets;
//   kellwyn_daw_check stage OUTPUT LEAD TOTAL START LENGTH SOURCE...
//       writes what a host's timeline holds: LEAD samples of silence, then
//       LENGTH samples from START of each SOURCE (its channels in turn, one
//       source after another), then silence up to TOTAL samples (32-bit float
//       WAV);
//   kellwyn_daw_check compare A B [SKIP]
//       exit 0 when every sample of A equals sample SKIP + i of B in every
//       channel, else prints where and by how much they differ and exits 1;
//   kellwyn_daw_check onset FILE
//       prints the first sample that is not silent in some channel (-1 for
//       a silent file);
//   kellwyn_daw_check ports PLUGIN [ID=VALUE ...]
//       prints each LV2 input control port, in port order, with the value it
//       takes for the settings (plain values; the others at their defaults):
//       "symbol value unit", the unit as kellwyn-render's --set takes it
//       (dB, kHz, on/off, or "-" for a bare number);
//   kellwyn_daw_check noise OUTPUT FRAMES
//       writes a stereo 32-bit float WAV at 48 kHz of tones and noise in
//       bursts from -36 to -9 dBFS, the same every time;
//   kellwyn_daw_check holds PLUGIN TURTLE [ID=VALUE ...]
//       exit 0 when the LV2 state in the Turtle file (as hosts save it, under
//       "<URI>:StateString") gives every parameter the value the settings
//       give it (the others their defaults; the meters aside), else prints
//       which differ and exits 1;
//   kellwyn_daw_check holds-state PLUGIN STATE [ID=VALUE ...]
//       the same for a state file as the plug-in gives it to a host (a VST2
//       chunk, kellwyn-render's --save-state).
#include "kit/Registry.h"
#include "kit/lv2/Ports.h"
#include "presets/Presets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <map>
#include <vector>

namespace
{
int usage()
{
    std::fprintf (stderr, "usage: kellwyn_daw_check expectations PLUGIN [ID=VALUE ...]\n"
                          "       kellwyn_daw_check stage OUTPUT LEAD TOTAL START LENGTH SOURCE...\n"
                          "       kellwyn_daw_check compare A B [SKIP]\n"
                          "       kellwyn_daw_check onset FILE\n"
                          "       kellwyn_daw_check ports PLUGIN [ID=VALUE ...]\n"
                          "       kellwyn_daw_check noise OUTPUT FRAMES\n"
                          "       kellwyn_daw_check holds PLUGIN TURTLE [ID=VALUE ...]\n"
                          "       kellwyn_daw_check holds-state PLUGIN STATE [ID=VALUE ...]\n");
    return 2;
}

int fail (const juce::String& message)
{
    std::fprintf (stderr, "kellwyn_daw_check: %s\n", message.toRawUTF8());
    return 2;
}

juce::String luaString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

juce::String luaNumber (double value)
{
    char text[40];
    std::snprintf (text, sizeof text, "%.9g", value);
    return text;
}

bool isMeter (const juce::AudioProcessorParameter& parameter)
{
    return (static_cast<int> (parameter.getCategory()) >> 16) == 2;
}

/** A processor with the settings applied ("id=value", plain values), or the
    reason it cannot be made. */
std::unique_ptr<kellwyn::ProcessorBase> processorWith (const kellwyn::RegisteredPlugin& plugin, const juce::StringArray& settings,
                                                       juce::String& error)
{
    auto processor = plugin.create();
    for (const auto& setting : settings)
    {
        auto* parameter = processor->parameters.getParameter (setting.upToFirstOccurrenceOf ("=", false, false));
        if (parameter == nullptr || ! setting.containsChar ('='))
        {
            error = "not a setting of " + juce::String (plugin.identity.name) + ": " + setting;
            return nullptr;
        }
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue()));
    }
    return processor;
}

/** A port value as text that reads back as the very float. */
juce::String portNumber (float value)
{
    return juce::String::formatted ("%.9g", static_cast<double> (value));
}

int printExpectations (const juce::String& pluginName, const juce::StringArray& settings)
{
    const auto* plugin = kellwyn::findPlugin (pluginName);
    if (plugin == nullptr)
        return fail ("no plug-in named " + pluginName);

    juce::String error;
    const auto processor = plugin->create();
    const auto withSettings = processorWith (*plugin, settings, error);
    if (withSettings == nullptr)
        return fail (error);
    // What LV2 hosts see: a port per parameter, in the numbers the editor shows.
    const kellwyn::lv2::Ports ports (*processor), settingPorts (*withSettings);
    const auto portOf = [] (const kellwyn::lv2::Ports& list, const juce::AudioProcessorParameter* parameter) -> const kellwyn::lv2::InputPort* {
        for (const auto& input : list.inputs)
            if (input.parameter == parameter)
                return &input;
        return nullptr;
    };
    std::map<juce::String, juce::RangedAudioParameter*> byId;
    juce::String out;
    out << "return {\n"
        << "    name = " << luaString (plugin->identity.name) << ",\n"
        << "    maker = " << luaString (plugin->identity.maker) << ",\n"
        << "    version = " << luaString (plugin->identity.version) << ",\n"
        << "    parameters = {\n";

    for (auto* base : processor->getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (parameter == nullptr)
            return fail ("a parameter of " + pluginName + " has no range");
        byId[parameter->getParameterID()] = parameter;

        const auto& range = parameter->getNormalisableRange();
        const auto normalisedDefault = parameter->getDefaultValue();
        out << "        { id = " << luaString (parameter->getParameterID())
            << ", name = " << luaString (parameter->getName (64))
            << ", min = " << luaNumber (range.start) << ", max = " << luaNumber (range.end)
            << ", default = " << luaNumber (parameter->convertFrom0to1 (normalisedDefault))
            << ", normalisedDefault = " << luaNumber (normalisedDefault)
            << ", readOnly = " << (isMeter (*parameter) ? "true" : "false");
        if (const auto* port = portOf (ports, parameter))
            out << ", port = { symbol = " << luaString (port->symbol) << ", name = " << luaString (port->name) << ", min = " << portNumber (port->minimum)
                << ", max = " << portNumber (port->maximum) << ", default = " << portNumber (port->defaultValue) << " }";
        out << " },\n";
    }
    out << "    },\n    settings = {\n";

    for (const auto& setting : settings)
    {
        const auto id = setting.upToFirstOccurrenceOf ("=", false, false);
        const auto found = byId.find (id);
        if (found == byId.end() || ! setting.containsChar ('='))
            return fail ("not a setting of " + pluginName + ": " + setting);

        // The normalised value is what VST hosts send; the plug-in keeps the
        // plain value it maps back to, as it does for an LV2 host's plain value.
        auto* parameter = found->second;
        const auto plain = setting.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
        const auto normalised = parameter->convertTo0to1 (plain);
        const auto* port = portOf (settingPorts, withSettings->parameters.getParameter (id));
        out << "        { id = " << luaString (id) << ", name = " << luaString (parameter->getName (64))
            << ", value = " << luaNumber (plain) << ", normalised = " << luaNumber (normalised)
            << ", kept = " << luaNumber (parameter->convertFrom0to1 (normalised))
            << ", port = " << (port != nullptr ? portNumber (port->value()) : "nil") << " },\n";
    }
    out << "    },\n    presets = {";
    for (const auto& preset : kellwyn::factoryPresets (plugin->identity.name))
        out << " " << luaString (preset.name) << ",";
    out << " },\n}\n";
    std::fputs (out.toRawUTF8(), stdout);
    return 0;
}

std::unique_ptr<juce::AudioFormatReader> openAudio (juce::AudioFormatManager& formats, const juce::String& path)
{
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (juce::File::getCurrentWorkingDirectory().getChildFile (path)));
}

int stage (const juce::StringArray& args)
{
    if (args.size() < 6)
        return usage();

    const auto lead = args[1].getLargeIntValue(), total = args[2].getLargeIntValue();
    const auto start = args[3].getLargeIntValue(), length = args[4].getLargeIntValue();
    if (lead < 0 || start < 0 || length <= 0 || total < lead + length || total > std::numeric_limits<int>::max())
        return fail ("lead, total, start or length out of range");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::vector<std::unique_ptr<juce::AudioFormatReader>> sources;
    int numChannels = 0;
    double sampleRate = 0;
    for (int i = 5; i < args.size(); ++i)
    {
        auto reader = openAudio (formats, args[i]);
        if (reader == nullptr || reader->lengthInSamples < start + length)
            return fail ("not an audio file holding the region: " + args[i]);
        if (sampleRate != 0 && reader->sampleRate != sampleRate)
            return fail ("the sources differ in sample rate");
        sampleRate = reader->sampleRate;
        numChannels += static_cast<int> (reader->numChannels);
        sources.push_back (std::move (reader));
    }

    // Each source's channels in turn, one after another.
    juce::AudioBuffer<float> timeline (numChannels, static_cast<int> (total));
    timeline.clear();
    int channel = 0;
    for (const auto& reader : sources)
    {
        const auto channels = static_cast<int> (reader->numChannels);
        juce::AudioBuffer<float> source (channels, static_cast<int> (length));
        reader->read (&source, 0, static_cast<int> (length), start, true, true);
        for (int c = 0; c < channels; ++c)
            timeline.copyFrom (channel++, static_cast<int> (lead), source, c, 0, static_cast<int> (length));
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    output.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (output), sampleRate,
                                                                          static_cast<unsigned int> (numChannels), 32, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (timeline, 0, timeline.getNumSamples()))
        return fail ("cannot write " + output.getFullPathName());
    return 0;
}

int compare (const juce::StringArray& args)
{
    if (args.size() < 2)
        return usage();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto a = openAudio (formats, args[0]), b = openAudio (formats, args[1]);
    if (a == nullptr || b == nullptr)
        return fail ("cannot read " + (a == nullptr ? args[0] : args[1]));

    const auto skip = args.size() > 2 ? args[2].getLargeIntValue() : 0;
    const auto length = a->lengthInSamples;
    if (a->numChannels != b->numChannels || b->lengthInSamples < skip + length)
    {
        std::printf ("differ in shape: %u channels of %lld samples against %u channels of %lld (from %lld on)\n", a->numChannels,
                     static_cast<long long> (length), b->numChannels, static_cast<long long> (b->lengthInSamples), static_cast<long long> (skip));
        return 1;
    }

    const auto channels = static_cast<int> (a->numChannels);
    juce::AudioBuffer<float> left (channels, static_cast<int> (length)), right (channels, static_cast<int> (length));
    a->read (&left, 0, static_cast<int> (length), 0, true, true);
    b->read (&right, 0, static_cast<int> (length), skip, true, true);

    long long differing = 0;
    int firstChannel = -1, firstSample = -1;
    float largest = 0.0f;
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < left.getNumSamples(); ++i)
        {
            const auto x = left.getSample (channel, i), y = right.getSample (channel, i);
            if (x == y)
                continue;
            ++differing;
            largest = std::max (largest, std::abs (x - y));
            if (firstSample < 0 || i < firstSample)
                firstSample = i, firstChannel = channel;
        }

    if (differing == 0)
    {
        std::printf ("equal: %d channel(s) of %d samples, sample for sample\n", channels, left.getNumSamples());
        return 0;
    }
    std::printf ("differ: %lld of %d samples; first at sample %d of channel %d (%.9g against %.9g); largest difference %.3g (%.1f dBFS)\n",
                 differing, channels * left.getNumSamples(), firstSample, firstChannel + 1,
                 static_cast<double> (left.getSample (firstChannel, firstSample)), static_cast<double> (right.getSample (firstChannel, firstSample)),
                 static_cast<double> (largest), static_cast<double> (juce::Decibels::gainToDecibels (largest, -200.0f)));
    return 1;
}
int onset (const juce::StringArray& args)
{
    if (args.size() != 1)
        return usage();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = openAudio (formats, args[0]);
    if (reader == nullptr)
        return fail ("cannot read " + args[0]);

    const auto channels = static_cast<int> (reader->numChannels);
    juce::AudioBuffer<float> audio (channels, static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    int first = -1;
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < audio.getNumSamples() && (first < 0 || i < first); ++i)
            if (audio.getSample (channel, i) != 0.0f)
                first = i;
    std::printf ("%d\n", first);
    return 0;
}
int printPorts (const juce::String& pluginName, const juce::StringArray& settings)
{
    const auto* plugin = kellwyn::findPlugin (pluginName);
    if (plugin == nullptr)
        return fail ("no plug-in named " + pluginName);

    juce::String error;
    const auto processor = processorWith (*plugin, settings, error);
    if (processor == nullptr)
        return fail (error);

    for (const auto& input : kellwyn::lv2::Ports (*processor).inputs)
    {
        const auto value = input.parameter != nullptr ? input.value() : input.defaultValue;
        const char* unit = "-";
        if (input.unit == kellwyn::ValueUnit::decibels)
            unit = "dB";
        else if (input.unit == kellwyn::ValueUnit::kilohertz)
            unit = "kHz";
        else if (input.unit == kellwyn::ValueUnit::onOff)
            unit = "on/off";
        std::printf ("%s %s %s\n", input.symbol.toRawUTF8(), portNumber (value).toRawUTF8(), unit);
    }
    return 0;
}

int writeNoise (const juce::StringArray& args)
{
    if (args.size() != 2 || args[1].getIntValue() <= 0)
        return usage();

    constexpr double rate = 48000.0;
    const auto length = args[1].getIntValue();
    juce::AudioBuffer<float> audio (2, length);
    uint32_t noise = 2463534242u;
    for (int i = 0; i < length; ++i)
    {
        // Bursts of a tenth of a second, each at its own level.
        const auto burst = i / 4800;
        const auto level = juce::Decibels::decibelsToGain (-36.0 + 27.0 * double ((burst * 7) % 10) / 9.0);
        const auto decay = std::exp (-double (i % 4800) / 1200.0);
        for (int c = 0; c < 2; ++c)
        {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const auto tone = std::sin (juce::MathConstants<double>::twoPi * (440.0 + 3300.0 * c) * i / rate);
            audio.setSample (c, i, static_cast<float> (level * decay * (0.6 * tone + 0.4 * (double (noise) / 4294967295.0 * 2.0 - 1.0))));
        }
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (args[0]));
    output.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (output), rate, 2, 32, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, length))
        return fail ("cannot write " + output.getFullPathName());
    return 0;
}
// Exit 0 when the plug-in, given `state`, holds the settings (the others at
// their defaults, the meters aside); else prints which parameters differ.
int checkHeldValues (const kellwyn::RegisteredPlugin& plugin, const juce::MemoryBlock& state, const juce::StringArray& settings)
{
    juce::String error;
    const auto expected = processorWith (plugin, settings, error);
    if (expected == nullptr)
        return fail (error);

    const auto restored = plugin.create();
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    juce::StringArray wrong;
    for (auto* parameter : restored->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || isMeter (*ranged))
            continue;
        const auto want = expected->parameters.getParameter (ranged->getParameterID())->getValue();
        if (ranged->getValue() != want)
            wrong.add (ranged->getParameterID() + " is " + juce::String (ranged->convertFrom0to1 (ranged->getValue()))
                       + ", not " + juce::String (ranged->convertFrom0to1 (want)));
    }
    if (wrong.isEmpty())
    {
        std::printf ("the state holds the settings, every other parameter at its default\n");
        return 0;
    }
    std::printf ("%s\n", wrong.joinIntoString ("; ").toRawUTF8());
    return 1;
}

int checkHeldValues (const juce::String& pluginName, const juce::File& file, bool turtle, const juce::StringArray& settings)
{
    const auto* plugin = kellwyn::findPlugin (pluginName);
    if (plugin == nullptr)
        return fail ("no plug-in named " + pluginName);

    juce::MemoryBlock state;
    if (turtle)
    {
        // The state's text, as lilv writes it: <URI:StateString> "text".
        const auto text = file.loadFileAsString();
        const auto key = juce::String (plugin->identity.lv2Uri) + ":StateString> \"";
        const auto start = text.indexOf (key);
        if (start < 0 || ! state.fromBase64Encoding (text.substring (start + key.length()).upToFirstOccurrenceOf ("\"", false, false)))
            return fail ("no state of " + pluginName + " in " + file.getFullPathName());
    }
    else if (! file.loadFileAsData (state) || state.isEmpty())
        return fail ("no state in " + file.getFullPathName());
    return checkHeldValues (*plugin, state, settings);
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 2; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const juce::String command = argc > 1 ? argv[1] : "";
    if (command == "expectations" && ! args.isEmpty())
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return printExpectations (args[0], juce::StringArray (args.begin() + 1, args.size() - 1));
    }
    if (command == "stage")
        return stage (args);
    if (command == "compare")
        return compare (args);
    if (command == "onset")
        return onset (args);
    if (command == "ports" && ! args.isEmpty())
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return printPorts (args[0], juce::StringArray (args.begin() + 1, args.size() - 1));
    }
    if (command == "noise")
        return writeNoise (args);
    if ((command == "holds" || command == "holds-state") && args.size() >= 2)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        return checkHeldValues (args[0], juce::File::getCurrentWorkingDirectory().getChildFile (args[1]), command == "holds",
                                juce::StringArray (args.begin() + 2, args.size() - 2));
    }
    return usage();
}
