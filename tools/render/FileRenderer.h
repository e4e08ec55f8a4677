#pragma once

#include "AudioFiles.h"
#include "PluginSettings.h"

#include <functional>
#include <optional>

namespace kellwyn::render
{
/** How files are rendered: the same for every file of a run. */
struct RenderOptions
{
    int blockSize = 512;                    // the host block size the plug-in is prepared for and called with
    bool useDouble = false;                 // process in double precision
    bool appendTail = false;                // add the plug-in's tail after the input's end
    int sampleRate = 0;                     // the host's rate, files at others converted to it; 0 runs each file at its own
    std::optional<SampleEncoding> encoding; // of the output; the input's when empty
    std::vector<double> toneFrequencies;    // measured in and out
};

/** What was rendered. */
struct RenderReport
{
    juce::String inputText, outputText; // "48000 Hz, stereo, 24-bit WAV"
    juce::String inputType, outputType; // "24-bit WAV"
    double inputRate = 0;               // the input file's
    double sampleRate = 0;              // the plug-in's and the output's
    int inputChannels = 0, outputChannels = 0;
    juce::int64 inputSamples = 0, outputSamples = 0;
    std::optional<LevelMeter> inputLevels, outputLevels;
    juce::int64 limitedSamples = 0; // outside the output's integer range
    bool inputCutShort = false;     // the input holds less than its header says
    int markersLeftOut = 0;         // of the input's, which an AIFF output does not keep
    bool interrupted = false;
};

/** What the renderer tells its caller while it works, and asks it. */
struct RenderObserver
{
    std::function<void (double fraction)> progress;
    std::function<bool()> shouldStop;
};

/** The main-bus layout for a file's channel count: the same channels in and
    out, or, for a plug-in that widens, stereo out. Empty when the plug-in
    takes no such input. */
std::optional<juce::AudioProcessor::BusesLayout> layoutFor (const juce::AudioProcessor&, int numChannels);

/** The markers an AIFF output keeps: the framework's writer looks each
    marker's label up among all labels, and each value among all values, so
    its time grows with the cube of their number. */
inline constexpr int mostAiffMarkers = 128;

/** The input's broadcast, cue, label and loop information that goes into an
    output of the given type at the given rate: all of it when the type and
    rate stay (an AIFF output the first `mostAiffMarkers` markers, the number
    left out in `markersLeftOut`); at another rate only the broadcast data,
    its time reference counted in the new rate's samples (cue points and
    loops would point at the wrong places); nothing into another type. */
juce::StringPairArray carriedMetadata (const juce::AudioFormatReader&, double outputRate, const juce::AudioFormat& outputFormat,
                                       int& markersLeftOut);

/** "1 or 2": the file channel counts a plug-in takes. */
juce::String acceptedChannelCounts (const juce::AudioProcessor&);

class InputAudio;

/** Runs audio files through a fresh processor of the plug-in each, exactly
    as a host plays them: the state and settings restored before it is
    prepared at the file's rate (or the host's, the file converted to it as a
    host converts a file it imports), then called with blocks of the chosen
    size (the last one shorter). The output file has the input's length, plus
    the plug-in's tail when asked, and is read and written in pieces, so
    memory use does not grow with the file. */
class FileRenderer
{
public:
    FileRenderer (const RegisteredPlugin&, const PluginSettings&, RenderOptions);

    /** `outputFormat` is the output file's format, or nullptr for the input's.
        The output appears under its name only once complete. */
    juce::Result render (const juce::File& input, const juce::File& output, juce::AudioFormat* outputFormat,
                         RenderReport&, const RenderObserver& = {});

private:
    template <typename Sample>
    juce::Result run (InputAudio&, juce::AudioFormatWriter&, const SampleEncoding&, ProcessorBase&,
                      RenderReport&, const RenderObserver&);

    const RegisteredPlugin& plugin;
    const PluginSettings& settings;
    const RenderOptions options;
    AudioFiles files;
};
} // namespace kellwyn::render
