// Each plug-in's saved state, as a host hands it back from a project of any
// version and any damage. The first byte picks the plug-in, the second the
// precision, sample rate and block size; the rest is the state block. The
// block is restored into a fresh processor, which then runs a few blocks and
// saves its state again: its parameters must hold finite values in range,
// its output must be finite, and what it saves must restore into a fresh
// processor with the same values, which in turn saves the same values again.
#include "FuzzTargets.h"
#include "kit/Registry.h"
#include "support/ProcessorChecks.h"

#include <limits>
#include <random>

namespace kellwyn::fuzz
{
namespace
{
constexpr size_t headerSize = 2;

// Rates and block sizes no host is tuned for, and a few that hosts use.
constexpr double sampleRates[] = { 7350.0, 11025.0, 22050.0, 37800.0, 44100.0, 47999.0, 88200.0, 192000.0 };
constexpr int blockSizes[] = { 1, 3, 17, 64, 100, 127, 257, 480, 511, 512, 700, 1000, 1023, 2048, 4095, 8192 };

struct Settings
{
    const RegisteredPlugin& plugin;
    bool isDouble;
    double sampleRate;
    int blockSize;
};

Settings settingsFrom (std::uint8_t pluginByte, std::uint8_t settingsByte)
{
    const auto& plugins = suite();
    return { plugins[pluginByte % plugins.size()], (settingsByte & 1) != 0,
             sampleRates[(settingsByte >> 1) & 7], blockSizes[settingsByte >> 4] };
}

std::unique_ptr<ProcessorBase> create (const Settings& settings)
{
    auto processor = settings.plugin.create();
    processor->setProcessingPrecision (settings.isDouble ? juce::AudioProcessor::doublePrecision
                                                         : juce::AudioProcessor::singlePrecision);
    return processor;
}

juce::MemoryBlock saveState (ProcessorBase& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (ProcessorBase& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** Empty when both hold the same value in every parameter a host or user
    sets (meters are written by the processor itself). */
std::string differences (ProcessorBase& expected, ProcessorBase& actual)
{
    std::string text;
    const auto actualParameters = test::rangedParameters (actual);
    size_t index = 0;
    for (auto* parameter : test::rangedParameters (expected))
    {
        auto* other = actualParameters[index++];
        if (test::isMeter (*parameter))
            continue;
        const auto* plain = expected.parameters.getRawParameterValue (parameter->paramID);
        const auto* otherPlain = actual.parameters.getRawParameterValue (parameter->paramID);
        if (parameter->getValue() != other->getValue() || plain->load() != otherPlain->load())
            text += parameter->paramID.toStdString() + " " + std::to_string (plain->load()) + " became "
                    + std::to_string (otherPlain->load()) + "; ";
    }
    return text;
}

/** A tone, a full-scale step and noise: every stage of every plug-in at work. */
template <typename Sample>
void fillTestSignal (juce::AudioBuffer<Sample>& buffer, int startSample, double sampleRate, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = static_cast<double> (startSample + i) / sampleRate;
            const auto tone = 0.6 * std::sin (juce::MathConstants<double>::twoPi * 997.0 * t);
            const auto step = (startSample + i) % 700 < 10 ? 0.35 : 0.0;
            buffer.setSample (ch, i, static_cast<Sample> (tone + step + 0.05 * (random.nextDouble() - 0.5)));
        }
    }
}

template <typename Sample>
std::string runBlocks (ProcessorBase& processor, const Settings& settings)
{
    juce::AudioBuffer<Sample> buffer (test::bufferChannels (processor), settings.blockSize);
    juce::MidiBuffer midi;
    juce::Random random (42);
    int position = 0;

    // A full block, a shorter one, and a full one again.
    for (const auto length : { settings.blockSize, (settings.blockSize + 1) / 2, settings.blockSize })
    {
        buffer.setSize (buffer.getNumChannels(), length, false, false, true);
        fillTestSignal (buffer, position, settings.sampleRate, random);
        processor.processBlock (buffer, midi);
        if (const auto index = test::firstNonFinite (buffer); index >= 0)
            return "sample " + std::to_string (index) + " of the block at " + std::to_string (position) + " is not finite";
        position += length;
    }
    return {};
}

std::string run (const std::uint8_t* data, size_t size)
{
    if (size < headerSize)
        return {};

    const auto settings = settingsFrom (data[0], data[1]);
    const auto context = std::string (settings.plugin.identity.name) + (settings.isDouble ? " (double" : " (float")
                         + ", " + std::to_string (settings.sampleRate) + " Hz, blocks of " + std::to_string (settings.blockSize) + "): ";

    auto processor = create (settings);
    processor->setStateInformation (data + headerSize, static_cast<int> (size - headerSize));
    if (const auto faults = test::parameterFaults (*processor); ! faults.empty())
        return context + "restored values out of range: " + faults;

    processor->setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor->prepareToPlay (settings.sampleRate, settings.blockSize);
    const auto output = settings.isDouble ? runBlocks<double> (*processor, settings) : runBlocks<float> (*processor, settings);
    processor->releaseResources();
    if (! output.empty())
        return context + output;

    const auto saved = saveState (*processor);
    auto restored = create (settings);
    restoreState (*restored, saved);
    if (const auto changed = differences (*processor, *restored); ! changed.empty())
        return context + "the state it saved restores other values: " + changed;

    auto again = create (settings);
    restoreState (*again, saveState (*restored));
    if (const auto changed = differences (*restored, *again); ! changed.empty())
        return context + "the state saved after restoring restores other values: " + changed;

    return {};
}

std::vector<Seed> seeds()
{
    std::vector<Seed> result;
    std::mt19937 rng (18);
    const auto& plugins = suite();

    for (size_t index = 0; index < plugins.size(); ++index)
    {
        const auto& plugin = plugins[index];
        const char* const kinds[] = { "defaults", "minima", "maxima", "random" };
        for (std::uint8_t kind = 0; kind < 4; ++kind)
        {
            auto processor = plugin.create();
            for (auto* parameter : test::rangedParameters (*processor))
            {
                const auto value = kind == 1 ? 0.0f : (kind == 2 ? 1.0f : std::uniform_real_distribution<float> (0.0f, 1.0f) (rng));
                if (kind != 0)
                    parameter->setValueNotifyingHost (value);
            }

            // Each seed at its own precision, rate and block size.
            const auto settingsByte = static_cast<std::uint8_t> (kind * 0x45 + index * 0x13);
            const auto pluginByte = static_cast<std::uint8_t> (index);
            const auto state = saveState (*processor);
            juce::MemoryBlock bytes;
            bytes.append (&pluginByte, 1);
            bytes.append (&settingsByte, 1);
            bytes.append (state.getData(), state.getSize());
            result.push_back ({ juce::String (plugin.identity.name).toLowerCase() + "-" + kinds[kind], bytes });
        }
    }
    return result;
}

std::string varBytes (const juce::var& value)
{
    juce::MemoryOutputStream out;
    value.writeToStream (out);
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

std::vector<std::string> dictionary()
{
    std::vector<std::string> words { "PARAM", "id", "value", "pluginScale" };
    for (const auto& plugin : suite())
    {
        words.push_back (std::string (plugin.identity.name) + '\0');
        const auto processor = plugin.create();
        for (auto* parameter : test::rangedParameters (*processor))
            words.push_back (parameter->paramID.toStdString() + '\0');
    }

    // Values as the stream stores them: the extremes a damaged state holds.
    const auto infinity = std::numeric_limits<double>::infinity();
    for (const auto& value : { juce::var (std::nan ("")), juce::var (infinity), juce::var (-infinity), juce::var (1.0e30),
                               juce::var (-1.0e30), juce::var (5.0e-324), juce::var (0.0), juce::var (1), juce::var (-1),
                               juce::var (juce::int64 (1) << 40), juce::var (true), juce::var ("on"), juce::var (juce::Array<juce::var> { 1 }) })
        words.push_back (varBytes (value));
    return words;
}
} // namespace

const FuzzTarget pluginState { "plugin_state", run, seeds, dictionary, 4096, nullptr };
} // namespace kellwyn::fuzz
