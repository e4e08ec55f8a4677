// The factory presets: the table itself, the state each preset gives, and for
// each plug-in one table of cases in which its presets do the job they name on
// material that fits it.
#include "kit/Registry.h"
#include "kit/dsp/Biquad.h"
#include "ombrel/BandAnalyser.h"
#include "presets/Presets.h"
#include "support/Material.h"
#include "support/OmbrelFrames.h"
#include "support/SuiteCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

using kellwyn::FactoryPreset;
using kellwyn::RegisteredPlugin;
using kellwyn::test::rangedParameters;

namespace
{
class EveryPlugin : public testing::TestWithParam<const RegisteredPlugin*>
{};

std::vector<const RegisteredPlugin*> registered()
{
    std::vector<const RegisteredPlugin*> plugins;
    for (const auto& plugin : kellwyn::suite())
        plugins.push_back (&plugin);
    return plugins;
}

std::string pluginName (const testing::TestParamInfo<const RegisteredPlugin*>& info)
{
    return juce::String (info.param->identity.name).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").toStdString();
}

const std::vector<FactoryPreset>& presetsOf (const RegisteredPlugin& plugin)
{
    return kellwyn::factoryPresets (plugin.identity.name);
}

/** The plain value a parameter holds once the preset is loaded: the table's
    value on the parameter's grid, or the default when the preset lists none. */
float expectedValue (const FactoryPreset& preset, juce::RangedAudioParameter& parameter)
{
    for (const auto& value : preset.values)
        if (parameter.getParameterID() == value.id)
            return parameter.getNormalisableRange().snapToLegalValue (value.value);
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
} // namespace

TEST_P (EveryPlugin, HasPresetsWhoseValuesAreItsOwnSettableParameters)
{
    const auto& plugin = *GetParam();
    const auto processor = plugin.create();
    const auto& presets = presetsOf (plugin);
    ASSERT_FALSE (presets.empty());

    std::set<juce::String> names;
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        EXPECT_TRUE (names.insert (juce::String (preset.name).removeCharacters (" -_").toLowerCase()).second) << "names must differ";
        EXPECT_EQ (kellwyn::findFactoryPreset (plugin.identity.name, juce::String (preset.name).toUpperCase().replace (" ", "-")), &preset);
        EXPECT_FALSE (juce::String (preset.description).isEmpty());
        EXPECT_FALSE (juce::String (preset.description).containsAnyOf ("\r\n"));

        for (const auto& value : preset.values)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor->parameters.getParameter (value.id));
            ASSERT_NE (parameter, nullptr) << value.id;
            // A preset is a setting: never the meter, the recorded gain or the bypass.
            EXPECT_TRUE (parameter->isAutomatable()) << value.id;
            EXPECT_NE (juce::String (value.id), "dynamics");
            EXPECT_NE (juce::String (value.id), "bypass");
            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE (value.value, range.start) << value.id;
            EXPECT_LE (value.value, range.end) << value.id;
        }
    }
    EXPECT_EQ (kellwyn::findFactoryPreset (plugin.identity.name, "no such preset"), nullptr);
}

// The state block is what every format's preset file carries: restored into a
// new instance, it gives every parameter the table's value or its default,
// also after another preset was loaded.
TEST_P (EveryPlugin, PresetStateGivesBackTheTableValues)
{
    const auto& plugin = *GetParam();
    const auto restored = plugin.create();

    for (const auto& preset : presetsOf (plugin))
    {
        SCOPED_TRACE (preset.name);
        const auto state = kellwyn::presetState (*plugin.create(), preset);
        restored->setStateInformation (state.getData(), int (state.getSize()));

        for (auto* parameter : rangedParameters (*restored))
        {
            if (! parameter->isAutomatable())
                continue;
            const auto value = restored->parameters.getRawParameterValue (parameter->getParameterID())->load();
            EXPECT_EQ (value, expectedValue (preset, *parameter)) << parameter->getParameterID();
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Presets, EveryPlugin, testing::ValuesIn (registered()), pluginName);

// Jobs ------------------------------------------------------------------------
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

using Signal = std::vector<float>;

float toDecibels (double gain) { return float (20.0 * std::log10 (gain)); }

double rmsOf (const Signal& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += double (signal[i]) * double (signal[i]);
    return std::sqrt (sum / double (to - from));
}

/** A processor of the suite with one of its presets loaded, prepared at 48 kHz. */
std::unique_ptr<kellwyn::ProcessorBase> withPreset (const char* pluginName, const char* presetName)
{
    const auto* plugin = kellwyn::findPlugin (pluginName);
    const auto* preset = kellwyn::findFactoryPreset (pluginName, presetName);
    if (plugin == nullptr || preset == nullptr)
        return nullptr;

    auto processor = plugin->create();
    const auto state = kellwyn::presetState (*plugin->create(), *preset);
    processor->setStateInformation (state.getData(), int (state.getSize()));
    processor->prepareToPlay (rate, blockSize);
    return processor;
}

/** Runs a mono signal through the processor on every input channel, block by
    block, and returns the output channels. */
std::vector<Signal> render (juce::AudioProcessor& processor, const Signal& input)
{
    const auto inputs = processor.getTotalNumInputChannels();
    const auto outputs = processor.getTotalNumOutputChannels();
    std::vector<Signal> out (size_t (outputs), Signal (input.size()));
    juce::AudioBuffer<float> block (juce::jmax (inputs, outputs), blockSize);
    juce::MidiBuffer midi;

    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        const auto count = int (std::min (size_t (blockSize), input.size() - start));
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), block.getNumChannels(), count);
        piece.clear();
        for (int ch = 0; ch < inputs; ++ch)
            piece.copyFrom (ch, 0, input.data() + start, count);
        processor.processBlock (piece, midi);
        for (int ch = 0; ch < outputs; ++ch)
            std::copy (piece.getReadPointer (ch), piece.getReadPointer (ch) + count, out[size_t (ch)].begin() + long (start));
    }
    return out;
}

size_t samples (double seconds) { return size_t (seconds * rate); }

Signal sine (double hertz, double amplitude, double seconds)
{
    Signal s (samples (seconds));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float (amplitude * std::sin (juce::MathConstants<double>::twoPi * hertz * double (i) / rate));
    return s;
}

/** Pink noise at an RMS level, for the given time. */
Signal pink (double rmsDecibels, double seconds, juce::int64 seed = 7)
{
    kellwyn::test::PinkNoise noise (seed);
    Signal s (samples (seconds));
    for (auto& x : s)
        x = noise.next();
    const auto gain = juce::Decibels::decibelsToGain (rmsDecibels) / rmsOf (s, 0, s.size());
    for (auto& x : s)
        x = float (x * gain);
    return s;
}

/** White noise band-limited to low..high Hz (fourth-order edges), at an RMS level. */
Signal band (double low, double high, double rmsDecibels, double seconds, juce::int64 seed = 11)
{
    using Coefficients = kellwyn::dsp::BiquadCoefficients<float>;
    const Coefficients filters[] { Coefficients::highPass (rate, float (low), 0.707f), Coefficients::highPass (rate, float (low), 0.707f),
                                   Coefficients::lowPass (rate, float (high), 0.707f), Coefficients::lowPass (rate, float (high), 0.707f) };
    kellwyn::dsp::BiquadState<float> states[4];
    juce::Random random (seed);
    Signal s (samples (seconds));
    for (auto& x : s)
    {
        x = random.nextFloat() * 2.0f - 1.0f;
        for (int f = 0; f < 4; ++f)
            x = states[f].tick (filters[f], x);
    }
    const auto gain = juce::Decibels::decibelsToGain (rmsDecibels) / rmsOf (s, 0, s.size());
    for (auto& x : s)
        x = float (x * gain);
    return s;
}

Signal operator+ (Signal a, const Signal& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        a[i] += b[i];
    return a;
}

Signal then (Signal a, const Signal& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** Output level over input level in dB, both channels' first, from `from` to `to` seconds. */
float changeOf (const Signal& in, const Signal& out, double from, double to)
{
    return toDecibels (rmsOf (out, samples (from), samples (to)) / rmsOf (in, samples (from), samples (to)));
}
} // namespace

// Zanthe: each filter preset takes down what it names and leaves what it keeps.
TEST (PresetJobs, Zanthe)
{
    struct Case
    {
        const char* preset;
        double hertz;
        float lowest, highest; // change of a steady tone, in dB
    };
    const Case cases[] = {
        { "Rumble cut", 30.0, -100.0f, -10.0f },
        { "Rumble cut", 200.0, -0.5f, 0.5f },
        { "Rumble cut", 5000.0, -0.5f, 0.5f },
        { "Vocal clean-up", 50.0, -100.0f, -10.0f },
        { "Vocal clean-up", 1000.0, -0.5f, 0.5f },
        { "Vocal clean-up", 5000.0, -0.5f, 0.5f },
        { "Vocal clean-up", 20000.0, -100.0f, -4.0f },
        { "Telephone band", 100.0, -100.0f, -15.0f },
        { "Telephone band", 1000.0, -1.0f, 1.0f },
        { "Telephone band", 8000.0, -100.0f, -12.0f },
        { "Tame the top", 40.0, -0.5f, 0.5f },
        { "Tame the top", 1000.0, -0.5f, 0.5f },
        { "Tame the top", 16000.0, -100.0f, -6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.preset) + " at " + juce::String (c.hertz) + " Hz");
        const auto processor = withPreset ("Zanthe", c.preset);
        ASSERT_NE (processor, nullptr);
        const auto in = sine (c.hertz, 0.25, 1.0);
        const auto change = changeOf (in, render (*processor, in)[0], 0.5, 1.0);
        EXPECT_GE (change, c.lowest);
        EXPECT_LE (change, c.highest);
    }
}

namespace
{
/** The lag, in samples, at which `late` best matches `early`. */
int lagOf (const Signal& early, const Signal& late, int longest)
{
    int best = 0;
    double bestSum = -1.0;
    for (int lag = 0; lag <= longest; ++lag)
    {
        double sum = 0.0;
        for (size_t i = size_t (longest); i < early.size(); ++i)
            sum += double (early[i - size_t (lag)]) * double (late[i]);
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}
} // namespace

// Quenlow: a mono source comes out placed to the side the preset names: the
// near channel is the source itself, the far one comes later and lower.
TEST (PresetJobs, Quenlow)
{
    struct Case
    {
        const char* preset;
        int nearChannel;
        int lag;                     // samples at 48 kHz: 0.05 ms per unit of pan
        float farLowest, farHighest; // far channel against the near one, dB
    };
    const Case cases[] = {
        { "Slightly left", 0, 7, -1.2f, -0.6f },
        { "Slightly right", 1, 7, -1.2f, -0.6f },
        { "Wide left", 0, 17, -2.8f, -1.8f },
        { "Wide right", 1, 17, -2.8f, -1.8f },
    };

    const auto in = pink (-20.0, 1.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto processor = withPreset ("Quenlow", c.preset);
        ASSERT_NE (processor, nullptr);
        const auto out = render (*processor, in);
        const auto& nearSide = out[size_t (c.nearChannel)];
        const auto& farSide = out[size_t (1 - c.nearChannel)];

        EXPECT_NEAR (changeOf (in, nearSide, 0.1, 1.0), 0.0f, 0.01f) << "the near channel is the source";
        EXPECT_NEAR (lagOf (nearSide, farSide, 30), c.lag, 1);
        const auto far = toDecibels (rmsOf (farSide, samples (0.1), in.size()) / rmsOf (nearSide, samples (0.1), in.size()));
        EXPECT_GE (far, c.farLowest);
        EXPECT_LE (far, c.farHighest);
    }
}

// Vesk: a sibilant burst where the preset listens is cut by several dB, while
// the voice alone (a 1 kHz tone at a singing or speaking level) passes.
TEST (PresetJobs, Vesk)
{
    struct Case
    {
        const char* preset;
        double voiceDecibels;        // RMS of the 1 kHz tone
        double low, high, sibilance; // the burst's band (Hz) and RMS (dB)
    };
    const Case cases[] = {
        { "Bright female vocal", -18.0, 7000.0, 12000.0, -26.0 },
        { "Male vocal", -18.0, 4000.0, 8000.0, -26.0 },
        { "Dialogue", -24.0, 5000.0, 9000.0, -32.0 },
        { "Cymbals", -20.0, 8000.0, 16000.0, -18.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto voice = sine (1000.0, juce::Decibels::decibelsToGain (c.voiceDecibels) * std::sqrt (2.0), 2.0);
        {
            const auto processor = withPreset ("VESK", c.preset);
            ASSERT_NE (processor, nullptr);
            const auto change = changeOf (voice, render (*processor, voice)[0], 0.2, 2.0);
            EXPECT_NEAR (change, 0.0f, 0.5f) << "the voice alone";
        }
        {
            // The burst: 300 ms in the middle of the voice; its cut measured
            // after the five-block average has settled.
            const auto processor = withPreset ("VESK", c.preset);
            const auto burst = then (then (Signal (samples (1.0)), band (c.low, c.high, c.sibilance, 0.3)), Signal (samples (0.7)));
            const auto in = voice + burst;
            const auto cut = changeOf (in, render (*processor, in)[0], 1.1, 1.3);
            EXPECT_LE (cut, -3.0f) << "the sibilant burst";
            EXPECT_GE (cut, -20.0f) << "the burst is tamed, not silenced";
        }
    }
}

// Morlisk: the loud and the quiet parts of a performance come closer together.
TEST (PresetJobs, Morlisk)
{
    struct Case
    {
        const char* preset;
        double loud, quiet;                  // RMS of the two passages, dB
        float leastNarrowing, mostNarrowing; // how much closer they come, dB
    };
    const Case cases[] = {
        { "Lead vocal", -14.0, -28.0, 4.0f, 12.0f },
        { "Bass", -14.0, -26.0, 4.0f, 12.0f },
        { "Drum bus", -16.0, -30.0, 3.0f, 12.0f },
        { "Gentle mix bus", -10.0, -18.0, 0.5f, 3.0f },
        { "Spoken word", -18.0, -32.0, 4.0f, 12.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto processor = withPreset ("Morlisk", c.preset);
        ASSERT_NE (processor, nullptr);
        const auto in = then (pink (c.loud, 2.0, 3), pink (c.quiet, 2.0, 5));
        const auto out = render (*processor, in)[0];
        const auto narrowing = changeOf (in, out, 3.0, 4.0) - changeOf (in, out, 1.0, 2.0);
        EXPECT_GE (narrowing, c.leastNarrowing);
        EXPECT_LE (narrowing, c.mostNarrowing);
    }
}

namespace
{
/** Hits that decay, alternately loud and soft: a tone with noise on its
    attack, every `spacing` seconds. */
Signal hits (double hertz, double loudPeak, double softPeak, double decaySeconds, double spacing, int count)
{
    Signal s (samples (spacing * count));
    juce::Random random (3);
    for (int hit = 0; hit < count; ++hit)
    {
        const auto peak = juce::Decibels::decibelsToGain (hit % 2 == 0 ? loudPeak : softPeak);
        const auto start = samples (spacing * hit);
        for (size_t i = 0; i < samples (spacing); ++i)
        {
            const auto t = double (i) / rate;
            const auto body = std::sin (juce::MathConstants<double>::twoPi * hertz * t);
            const auto attack = std::exp (-t / 0.01) * (random.nextDouble() * 2.0 - 1.0);
            s[start + i] = float (peak * std::exp (-t / decaySeconds) * (0.7 * body + 0.3 * attack));
        }
    }
    return s;
}
} // namespace

// Trevane: the softer hits and notes gain against the loud ones.
TEST (PresetJobs, Trevane)
{
    struct Case
    {
        const char* preset;
        double hertz, loudPeak, softPeak, decaySeconds, spacing;
    };
    const Case cases[] = {
        { "Snare snap", 200.0, -4.0, -18.0, 0.1, 0.25 },
        { "Acoustic guitar pick", 330.0, -6.0, -20.0, 0.3, 0.5 },
        { "Piano attack", 262.0, -6.0, -18.0, 0.5, 0.6 },
        { "Drum room", 120.0, -10.0, -24.0, 0.2, 0.4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto processor = withPreset ("Trevane", c.preset);
        ASSERT_NE (processor, nullptr);
        const auto in = hits (c.hertz, c.loudPeak, c.softPeak, c.decaySeconds, c.spacing, 8);
        const auto out = render (*processor, in)[0];

        // The later hits, once the gain's average has settled; each measured
        // over its first half.
        for (int hit = 4; hit < 8; hit += 2)
        {
            const auto loud = changeOf (in, out, c.spacing * hit, c.spacing * (hit + 0.5));
            const auto soft = changeOf (in, out, c.spacing * (hit + 1), c.spacing * (hit + 1.5));
            EXPECT_GE (soft - loud, 1.5f) << "hit " << hit;
            EXPECT_LE (soft, 4.0f) << "hit " << hit;
        }
    }
}

namespace
{
/** The band levels Ombrel shows for frames of a multisine whose bin
    amplitudes follow `amplitude`, after `frames` frames, and then after
    `silentFrames` of silence. */
struct OmbrelReading
{
    std::vector<float> levels, afterSilence;
};

OmbrelReading readOmbrel (const char* presetName, const std::function<double (int bin)>& amplitude, int silentFrames)
{
    using namespace kellwyn::ombrel;
    const auto processor = withPreset ("Ombrel", presetName);
    if (processor == nullptr)
        return {};
    auto value = [&] (const char* id) { return processor->parameters.getRawParameterValue (id)->load(); };
    const BandAnalyser::Settings settings { value ("response"), value ("weighting") >= 0.5f, value ("plus3db") >= 0.5f };

    BandAnalyser analyser;
    const auto frame = kellwyn::test::multisine (amplitude);
    for (int i = 0; i < 3; ++i)
    {
        auto copy = frame;
        analyser.analyse ({ copy.data(), copy.data(), rate }, settings);
    }
    OmbrelReading reading;
    for (int b = 0; b < analyser.getBandCount(); ++b)
        reading.levels.push_back (toDecibels (analyser.getLevel (0, b)));
    for (int i = 0; i < silentFrames; ++i)
    {
        auto silence = kellwyn::test::frameOf ([] (int) { return 0.0; });
        analyser.analyse ({ silence.data(), silence.data(), rate }, settings);
    }
    for (int b = 0; b < analyser.getBandCount(); ++b)
        reading.afterSilence.push_back (toDecibels (analyser.getLevel (0, b)));
    return reading;
}

double pinkBin (int bin) { return 0.1 / std::sqrt (double (bin)); }

/** A master's low end: pink noise 3 dB up below 100 Hz, back to pink by 250 Hz. */
double masterBin (int bin)
{
    const auto hertz = bin * rate / kellwyn::ombrel::frameSize;
    const auto lift = juce::jlimit (0.0, 3.0, 3.0 * std::log (250.0 / hertz) / std::log (2.5));
    return pinkBin (bin) * juce::Decibels::decibelsToGain (lift);
}

/** The spread between the highest and lowest band from band 1 to 24 (up to 14 kHz). */
float spread (const std::vector<float>& levels)
{
    const auto [low, high] = std::minmax_element (levels.begin() + 1, levels.begin() + 25);
    return *high - *low;
}
} // namespace

// Ombrel: each view reads the material it is for as straight, and follows it
// at its own pace.
TEST (PresetJobs, Ombrel)
{
    constexpr int oneSecond = 11; // frames of 4096 samples at 48 kHz
    struct Case
    {
        const char* preset;
        std::function<double (int)> material;
        float flatWithin;              // the spread of the bands, dB
        float fallLowest, fallHighest; // fall in a second after the material stops, dB
    };
    const Case cases[] = {
        { "Mix view", pinkBin, 1.0f, 2.0f, 4.0f },
        { "Mastering view", masterBin, 1.5f, 1.0f, 2.0f },
        { "Fast view", pinkBin, 1.0f, 15.0f, 20.0f },
        { "White reference", [] (int) { return 0.01; }, 1.0f, 2.0f, 4.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        const auto reading = readOmbrel (c.preset, c.material, oneSecond);
        ASSERT_GE (reading.levels.size(), 25u);
        EXPECT_LE (spread (reading.levels), c.flatWithin);
        const auto fall = reading.levels[13] - reading.afterSilence[13];
        EXPECT_GE (fall, c.fallLowest);
        EXPECT_LE (fall, c.fallHighest);
    }

    // The master's low end would read high in the mix view, which has no shelf.
    EXPECT_GE (spread (readOmbrel ("Mix view", masterBin, 0).levels), 2.5f);
}
