#include "FileRenderer.h"

#include "OutputFile.h"
#include "SampleRateConverter.h"

namespace kellwyn::render
{
namespace
{
/** Files are read and written in pieces of about this many samples, however
    small the processing blocks are. */
constexpr int samplesPerPiece = 8192;

juce::String formatText (const juce::AudioFormat& format)
{
    return format.getFormatName().upToFirstOccurrenceOf (" file", false, true);
}

juce::String typeText (const SampleEncoding& encoding, const juce::AudioFormat& format)
{
    return encoding.describe() + " " + formatText (format);
}

juce::String describe (double sampleRate, int numChannels, const juce::String& type)
{
    return juce::String (juce::roundToInt (sampleRate)) + " Hz, " + channelsText (numChannels) + ", " + type;
}

} // namespace

/** The input file's audio as the plug-in gets it, piece after piece: at
    the file's own rate, or converted to the host's. Silence past its end. */
class InputAudio
{
public:
    InputAudio (juce::AudioFormatReader& r, int hostRate)
        : reader (r), numChannels (static_cast<int> (r.numChannels)),
          raw (static_cast<size_t> (numChannels) * samplesPerPiece), rawPointers (size_t (numChannels))
    {
        for (int ch = 0; ch < numChannels; ++ch)
            rawPointers[size_t (ch)] = raw + ch * samplesPerPiece;

        if (hostRate > 0 && hostRate != reader.sampleRate)
            converter.emplace (numChannels, juce::roundToInt (reader.sampleRate), hostRate,
                               [this] (double* const* channels, int numSamples) { return readFile (channels, numSamples); });
    }

    /** Samples the plug-in gets: the file's length at the plug-in's rate. */
    juce::int64 length() const noexcept
    {
        return converter ? converter->outputLength (reader.lengthInSamples) : reader.lengthInSamples;
    }

    /** The next samples of every channel. */
    template <typename Sample>
    bool read (Sample* const* channels, int numSamples)
    {
        return converter ? converter->convert (channels, numSamples) : readFile (channels, numSamples);
    }

    /** How far into the file reading has got. */
    double secondsRead() const noexcept { return double (filePosition) / reader.sampleRate; }

private:
    template <typename Sample>
    bool readFile (Sample* const* channels, int numSamples)
    {
        for (int done = 0; done < numSamples;)
        {
            const auto n = juce::jmin (numSamples - done, samplesPerPiece);
            const auto inFile = static_cast<int> (juce::jlimit<juce::int64> (0, n, reader.lengthInSamples - filePosition));
            if (inFile > 0 && ! reader.read (rawPointers.data(), numChannels, filePosition, inFile, true))
                return false;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                decodeSamples (rawPointers[size_t (ch)], channels[ch] + done, inFile, reader.usesFloatingPointData);
                std::fill (channels[ch] + done + inFile, channels[ch] + done + n, Sample (0));
            }
            filePosition += n;
            done += n;
        }
        return true;
    }

    juce::AudioFormatReader& reader;
    const int numChannels;
    juce::HeapBlock<int> raw;
    std::vector<int*> rawPointers;
    juce::int64 filePosition = 0;
    std::optional<SampleRateConverter> converter;
};

namespace
{
/** The number of the marker a cue, label, comment or region value belongs
    to ("Cue3Offset", "CueLabel3Text"); -1 for other values. */
int markerIndex (const juce::String& key)
{
    for (const auto* prefix : { "CueLabel", "CueNote", "CueRegion", "Cue" })
        if (key.startsWith (prefix) && juce::CharacterFunctions::isDigit (key[juce::String (prefix).length()]))
            return key.substring (juce::String (prefix).length()).getIntValue();
    return -1;
}
} // namespace

juce::StringPairArray carriedMetadata (const juce::AudioFormatReader& reader, double outputRate, const juce::AudioFormat& outputFormat,
                                       int& markersLeftOut)
{
    markersLeftOut = 0;
    if (outputFormat.getFormatName() != reader.getFormatName())
        return {};

    if (outputRate != reader.sampleRate)
    {
        juce::StringPairArray kept;
        for (const auto& key : reader.metadataValues.getAllKeys())
            if (key.startsWith ("bwav"))
                kept.set (key, reader.metadataValues[key]);
        if (kept.containsKey (juce::WavAudioFormat::bwavTimeReference))
        {
            const auto samples = kept[juce::WavAudioFormat::bwavTimeReference].getLargeIntValue();
            kept.set (juce::WavAudioFormat::bwavTimeReference,
                      juce::String (static_cast<juce::int64> (std::llround (double (samples) * outputRate / reader.sampleRate))));
        }
        return kept;
    }

    auto kept = reader.metadataValues;
    if (dynamic_cast<const juce::AiffAudioFormat*> (&outputFormat) == nullptr)
        return kept;

    for (const auto* count : { "NumCuePoints", "NumCueLabels", "NumCueNotes" })
    {
        const auto number = kept[count].getIntValue();
        if (number > mostAiffMarkers)
        {
            markersLeftOut = juce::jmax (markersLeftOut, number - mostAiffMarkers);
            kept.set (count, juce::String (mostAiffMarkers));
        }
    }
    // The values of the markers left out go too: the writer searches them all.
    const auto keys = kept.getAllKeys();
    for (const auto& key : keys)
        if (markerIndex (key) >= mostAiffMarkers)
            kept.remove (juce::StringRef (key));
    return kept;
}

std::optional<juce::AudioProcessor::BusesLayout> layoutFor (const juce::AudioProcessor& processor, int numChannels)
{
    if (numChannels <= 0)
        return {};

    const auto in = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    for (const auto& out : { in, juce::AudioChannelSet::stereo() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        if (processor.checkBusesLayoutSupported (layout))
            return layout;
    }
    return {};
}

juce::String acceptedChannelCounts (const juce::AudioProcessor& processor)
{
    juce::StringArray counts;
    for (int n = 1; n <= 8; ++n)
        if (layoutFor (processor, n).has_value())
            counts.add (juce::String (n));

    if (counts.size() <= 1)
        return counts.joinIntoString ("");
    return counts.joinIntoString (", ", 0, counts.size() - 1) + " or " + counts[counts.size() - 1];
}

FileRenderer::FileRenderer (const RegisteredPlugin& p, const PluginSettings& s, RenderOptions o)
    : plugin (p), settings (s), options (std::move (o))
{
}

juce::Result FileRenderer::render (const juce::File& input, const juce::File& output, juce::AudioFormat* outputFormat,
                                   RenderReport& report, const RenderObserver& observer)
{
    report = {};
    if (isSameFile (input, output))
        return juce::Result::fail ("the output would overwrite the input");

    juce::String error;
    auto reader = files.openForReading (input, error, &report.inputCutShort);
    if (reader == nullptr)
        return juce::Result::fail (error);

    const auto inChannels = static_cast<int> (reader->numChannels);
    const auto inputEncoding = encodingOf (*reader);
    auto* inputFormat = files.formatOf (*reader);
    report.inputSamples = reader->lengthInSamples;
    report.inputRate = reader->sampleRate;
    report.inputChannels = inChannels;
    report.inputType = typeText (inputEncoding, *inputFormat);
    report.inputText = describe (reader->sampleRate, inChannels, report.inputType);

    // Refused before any buffer is sized for the file's channels.
    auto processor = plugin.create();
    const auto layout = layoutFor (*processor, inChannels);
    if (! layout.has_value())
        return juce::Result::fail ("has " + channelsText (inChannels) + " but " + juce::String (plugin.identity.name)
                                   + " takes " + acceptedChannelCounts (*processor) + " channels");

    InputAudio inputAudio (*reader, options.sampleRate);
    const auto rate = options.sampleRate > 0 ? double (options.sampleRate) : reader->sampleRate;
    report.sampleRate = rate;

    processor->setBusesLayout (*layout);
    processor->setProcessingPrecision (options.useDouble ? juce::AudioProcessor::doublePrecision
                                                         : juce::AudioProcessor::singlePrecision);
    processor->setNonRealtime (true);
    settings.applyTo (*processor);
    // As the plug-in formats' wrappers do: the rate and block size are the
    // processor's own to read before it is prepared with them.
    processor->setRateAndBufferSizeDetails (rate, options.blockSize);
    processor->prepareToPlay (rate, options.blockSize);

    auto& format = outputFormat != nullptr ? *outputFormat : *inputFormat;
    SampleEncoding encoding;
    if (auto chosen = chooseEncoding (format, inputEncoding, options.encoding, encoding); chosen.failed())
        return chosen;
    const auto outChannels = processor->getTotalNumOutputChannels();
    report.outputChannels = outChannels;
    report.outputType = typeText (encoding, format);
    report.outputText = describe (rate, outChannels, report.outputType);

    OutputFile file (output);
    if (auto opened = file.open(); opened.failed())
        return opened;

    const auto metadata = carriedMetadata (*reader, rate, format, report.markersLeftOut);
    const auto defaultQuality = format.getQualityOptions().indexOf ("5 (Default)");
    auto stream = file.lendStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        stream.get(), rate, static_cast<unsigned int> (outChannels), encoding.bits, metadata, juce::jmax (0, defaultQuality)));
    if (writer == nullptr)
        return juce::Result::fail ("cannot be written as " + report.outputText);
    static_cast<void> (stream.release()); // the writer owns it now

    auto result = options.useDouble ? run<double> (inputAudio, *writer, encoding, *processor, report, observer)
                                    : run<float> (inputAudio, *writer, encoding, *processor, report, observer);
    processor->releaseResources();
    writer.reset(); // completes the file's header
    if (result.failed())
        return result;

    return file.commit();
}

template <typename Sample>
juce::Result FileRenderer::run (InputAudio& input, juce::AudioFormatWriter& writer, const SampleEncoding& encoding,
                                ProcessorBase& processor, RenderReport& report, const RenderObserver& observer)
{
    const auto blockSize = options.blockSize;
    const auto pieceSize = blockSize * juce::jmax (1, samplesPerPiece / blockSize);
    const auto inChannels = processor.getTotalNumInputChannels();
    const auto outChannels = processor.getTotalNumOutputChannels();
    const auto bufferChannels = juce::jmax (inChannels, outChannels);
    const auto rate = processor.getSampleRate();
    const auto inputLength = input.length();
    const auto tail = options.appendTail ? static_cast<juce::int64> (std::ceil (processor.getTailLengthSeconds() * rate)) : 0;
    const auto total = inputLength + tail;

    juce::AudioBuffer<Sample> audio (bufferChannels, pieceSize);
    juce::HeapBlock<int> rawSamples (static_cast<size_t> (outChannels) * static_cast<size_t> (pieceSize));
    std::vector<int*> raw (static_cast<size_t> (outChannels) + 1, nullptr);
    for (int ch = 0; ch < outChannels; ++ch)
        raw[size_t (ch)] = rawSamples + ch * pieceSize;
    std::vector<const int*> rawToWrite (raw.begin(), raw.end());

    report.inputLevels.emplace (inChannels, rate, options.toneFrequencies);
    report.outputLevels.emplace (outChannels, rate, options.toneFrequencies);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < total;)
    {
        if (observer.shouldStop && observer.shouldStop())
        {
            report.interrupted = true;
            return juce::Result::fail ("interrupted");
        }

        const auto numSamples = static_cast<int> (juce::jmin<juce::int64> (pieceSize, total - position));
        const auto numRead = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, inputLength - position));

        audio.clear();
        if (numRead > 0)
        {
            if (! input.read (audio.getArrayOfWritePointers(), numRead))
                return juce::Result::fail ("cannot be read past " + juce::String (input.secondsRead(), 3) + " s");
            report.inputLevels->add (audio.getArrayOfReadPointers(), numRead);
        }

        // The host's blocks: all of the chosen size but the file's last one.
        for (int start = 0; start < numSamples; start += blockSize)
        {
            juce::AudioBuffer<Sample> block (audio.getArrayOfWritePointers(), bufferChannels, start,
                                             juce::jmin (blockSize, numSamples - start));
            processor.processBlock (block, midi);
        }

        report.outputLevels->add (audio.getArrayOfReadPointers(), numSamples);
        for (int ch = 0; ch < outChannels; ++ch)
            report.limitedSamples += encodeSamples (audio.getReadPointer (ch), raw[size_t (ch)], numSamples, encoding);
        if (! writer.write (rawToWrite.data(), numSamples))
            return juce::Result::fail ("cannot be written: the disk may be full");

        position += numSamples;
        report.outputSamples = position;
        if (observer.progress)
            observer.progress (double (position) / double (total));
    }

    return juce::Result::ok();
}

} // namespace kellwyn::render
