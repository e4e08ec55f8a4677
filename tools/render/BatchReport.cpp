#include "BatchReport.h"

#include "Json.h"
#include "OutputFile.h"

#include <charconv>

namespace kellwyn::render
{
namespace
{
/** The shortest decimal that reads back as the same float: 0.501, not
    0.50099998712539673. */
juce::var floatValue (float value)
{
    char text[32];
    const auto end = std::to_chars (text, text + sizeof (text), value).ptr;
    return std::strtod (std::string (text, end).c_str(), nullptr);
}

juce::var decibels (double amplitude)
{
    // Silence is minus infinity, which is written as null.
    return juce::Decibels::gainToDecibels (amplitude, -std::numeric_limits<double>::infinity());
}

juce::var side (double sampleRate, int numChannels, juce::int64 samples, const juce::String& type, const LevelMeter& levels)
{
    juce::Array<juce::var> peaks, rms;
    for (int ch = 0; ch < levels.getNumChannels(); ++ch)
    {
        peaks.add (decibels (levels.getPeak (ch)));
        rms.add (decibels (levels.getRms (ch)));
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("sampleRate", sampleRate);
    object->setProperty ("channels", numChannels);
    object->setProperty ("samples", samples);
    object->setProperty ("seconds", double (samples) / sampleRate);
    object->setProperty ("type", type);
    object->setProperty ("peakDbfs", peaks);
    object->setProperty ("rmsDbfs", rms);
    return object;
}

juce::String outcomeName (BatchFile::Outcome outcome)
{
    switch (outcome)
    {
        case BatchFile::Outcome::rendered: return "rendered";
        case BatchFile::Outcome::failed: return "failed";
        case BatchFile::Outcome::interrupted: return "interrupted";
        case BatchFile::Outcome::waiting: break;
    }
    return "waiting";
}
} // namespace

juce::var batchReport (const RegisteredPlugin& plugin, const std::vector<UsedValue>& values, const std::vector<BatchFile>& batch)
{
    auto* parameters = new juce::DynamicObject();
    for (const auto& value : values)
    {
        auto* parameter = new juce::DynamicObject();
        parameter->setProperty ("value", floatValue (value.value));
        parameter->setProperty ("text", value.text);
        parameters->setProperty (value.id, parameter);
    }
    const juce::var sharedParameters (parameters);

    juce::Array<juce::var> files;
    for (const auto& file : batch)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("input", file.inputName);
        entry->setProperty ("output", file.outputName);
        entry->setProperty ("plugin", juce::String (plugin.identity.name));
        entry->setProperty ("version", juce::String (plugin.identity.version));
        entry->setProperty ("parameters", sharedParameters);
        entry->setProperty ("status", outcomeName (file.outcome));
        if (file.outcome == BatchFile::Outcome::rendered)
        {
            const auto& r = file.report;
            entry->setProperty ("in", side (r.inputRate, r.inputChannels, r.inputSamples, r.inputType, *r.inputLevels));
            entry->setProperty ("out", side (r.sampleRate, r.outputChannels, r.outputSamples, r.outputType, *r.outputLevels));
            entry->setProperty ("limitedSamples", r.limitedSamples);
            entry->setProperty ("inputCutShort", r.inputCutShort);
        }
        else
            entry->setProperty ("error", file.error);
        files.add (entry);
    }

    auto* report = new juce::DynamicObject();
    report->setProperty ("files", files);
    return report;
}

juce::Result writeBatchReport (const juce::var& report, const juce::File& file)
{
    OutputFile output (file);
    if (auto opened = output.open(); opened.failed())
        return opened;
    writeJson (output.stream(), report);
    output.stream() << "\n";
    return output.commit();
}
} // namespace kellwyn::render
