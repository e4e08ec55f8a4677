// The suite's factory presets: the one table from which the build writes every
// format's preset files (LV2 presets in each bundle, .vstpreset files) and
// which kellwyn-render's --preset reads. Values are plain values in each
// parameter's own range; a parameter a preset does not list keeps its default.
#include "presets/Presets.h"

#include <map>

namespace kellwyn
{
namespace
{
float dB (float decibels)
{
    return juce::Decibels::decibelsToGain (decibels);
}

constexpr float on = 1.0f, off = 0.0f;
constexpr float rms = 0.0f, peak = 1.0f;

// Zanthe: second-order filters, so a high-pass takes 12 dB per octave off
// below its cut-off; at Q 0.707 it is 3 dB down at the cut-off and within
// 0.1 dB from 2.5 times it up.
const std::vector<FactoryPreset> zanthe {
    // clang-format off
    { "Rumble cut", "Takes rumble, handling noise and wind below 60 Hz out of any track; 200 Hz and up stay as they were.",
      { { "enablehigh", on }, { "highpasshz", 0.06f }, { "higpassq", 0.707f }, { "enablelow", off } } },
    { "Vocal clean-up", "Clears a vocal of boom and pops below 100 Hz and of hiss above 16 kHz; the voice itself is untouched.",
      { { "enablehigh", on }, { "highpasshz", 0.1f }, { "higpassq", 0.707f },
        { "enablelow", on }, { "lowpasshz", 16.0f }, { "lowpassq", 0.707f } } },
    { "Telephone band", "Narrows a voice to the telephone's 300 Hz to 3.4 kHz, with a slight lift at both edges as a small speaker has.",
      { { "enablehigh", on }, { "highpasshz", 0.3f }, { "higpassq", 1.0f },
        { "enablelow", on }, { "lowpasshz", 3.4f }, { "lowpassq", 1.0f } } },
    { "Tame the top", "Rolls harsh or hissy highs off gently from 12 kHz (Q 0.5, no peak); the lows pass untouched.",
      { { "enablehigh", off }, { "enablelow", on }, { "lowpasshz", 12.0f }, { "lowpassq", 0.5f } } },
    // clang-format on
};

// Quenlow: per unit of pan the far channel comes 0.05 ms later, 3 % quieter
// and low-passed 1 kHz lower. Around 3 the source moves clearly without
// spreading; 7 sets the two takes of a doubled part well apart while the mono
// sum's first comb dip stays above 1.4 kHz.
const std::vector<FactoryPreset> quenlow {
    // clang-format off
    { "Slightly left", "Moves a mono source a little left: the right channel comes 0.15 ms later and 0.8 dB lower.",
      { { "pan", -3.0f }, { "slider", 1.0f } } },
    { "Slightly right", "Moves a mono source a little right: the left channel comes 0.15 ms later and 0.8 dB lower.",
      { { "pan", 3.0f }, { "slider", 1.0f } } },
    { "Wide left", "One take of a doubled part, far left: the right channel comes 0.35 ms later, 2 dB lower and darker.",
      { { "pan", -7.0f }, { "slider", 1.0f } } },
    { "Wide right", "The other take of a doubled part, far right: the left channel comes 0.35 ms later, 2 dB lower and darker.",
      { { "pan", 7.0f }, { "slider", 1.0f } } },
    // clang-format on
};

// Vesk: the side chain's high-pass decides what counts as sibilance; Depth
// sets how far the gain drops once it crosses the threshold (-1.5 dB at depth
// 4, -1.2 dB at 3.5, -0.6 dB at 2.5) and how steeply it falls beyond: about
// -5 dB for a sibilant 6 dB over the threshold at depth 3.5. Peak detection
// catches short, sharp "s" sounds that RMS averages away.
const std::vector<FactoryPreset> vesk {
    // clang-format off
    { "Bright female vocal", "Catches sharp, high sibilance from 7 kHz up, by its peaks, and cuts it firmly.",
      { { "highpasshz", 7.0f }, { "threshold", dB (-28.0f) }, { "depth", 4.0f }, { "mode", peak } } },
    { "Male vocal", "Listens from 4.5 kHz, where a male voice's \"s\" and \"sh\" lie, and cuts them by their level.",
      { { "highpasshz", 4.5f }, { "threshold", dB (-35.0f) }, { "depth", 3.5f }, { "mode", rms } } },
    { "Dialogue", "Gentle de-essing for speech recorded at dialogue levels: a low threshold and a mild depth keep voices natural.",
      { { "highpasshz", 5.0f }, { "threshold", dB (-42.0f) }, { "depth", 2.5f }, { "mode", rms } } },
    { "Cymbals", "Pulls overheads down while a crash or a splashy hi-hat rings above 8 kHz; the drums between stay as they are.",
      { { "highpasshz", 8.0f }, { "threshold", dB (-26.0f) }, { "depth", 4.0f }, { "mode", rms } } },
    // clang-format on
};

// Morlisk: the ratio sets how hard the gain falls above the threshold; the
// articulation lifts falling material that lies between the threshold and
// the articulation level below it (0 dB: no lift). Output gain makes up for
// the usual reduction.
const std::vector<FactoryPreset> morlisk {
    // clang-format off
    { "Lead vocal", "Holds a lead vocal steady from -22 dB up and lifts the ends of phrases a little, so every word reads.",
      { { "threshold", dB (-22.0f) }, { "ratio", 3.5f }, { "articulate", dB (-8.0f) }, { "mode", rms }, { "outputgain", dB (3.0f) } } },
    { "Bass", "Evens out a bass line: firm control from -24 dB up, and sustain kept as notes decay.",
      { { "threshold", dB (-24.0f) }, { "ratio", 4.5f }, { "articulate", dB (-5.0f) }, { "mode", rms }, { "outputgain", dB (3.0f) } } },
    { "Drum bus", "Reacts to the peaks of the hits and brings the room and the decays up between them.",
      { { "threshold", dB (-14.0f) }, { "ratio", 2.5f }, { "articulate", dB (-12.0f) }, { "mode", peak }, { "outputgain", dB (2.0f) } } },
    { "Gentle mix bus", "One to three decibels of glue on a whole mix at the lowest ratio, no lift.",
      { { "threshold", dB (-14.0f) }, { "ratio", 2.0f }, { "articulate", dB (0.0f) }, { "mode", rms }, { "outputgain", dB (1.0f) } } },
    { "Spoken word", "Levels a speaker who moves on and off the microphone and lifts trailing word endings.",
      { { "threshold", dB (-26.0f) }, { "ratio", 4.0f }, { "articulate", dB (-9.0f) }, { "mode", rms }, { "outputgain", dB (4.0f) } } },
    // clang-format on
};

// Trevane: lifts what its side chain measures in the 12 dB just below the
// threshold (up to +3.5 dB) and leaves what reaches it, so the quieter hits
// and notes gain punch against the loudest ones. The side chain's low-pass
// keeps cymbals, string noise or hammer clicks from deciding.
const std::vector<FactoryPreset> trevane {
    // clang-format off
    { "Snare snap", "Brings ghost notes and softer hits of a snare up against the accents, by their peaks.",
      { { "threshold", dB (-16.0f) }, { "lowpasshz", 8.0f }, { "mode", peak } } },
    { "Acoustic guitar pick", "Lifts the softer strums and picked notes of an acoustic guitar, measured below the string noise.",
      { { "threshold", dB (-16.0f) }, { "lowpasshz", 5.0f }, { "mode", peak } } },
    { "Piano attack", "Gives quieter chords and notes of a piano more presence, judged by the body below 4 kHz.",
      { { "threshold", dB (-14.0f) }, { "lowpasshz", 4.0f }, { "mode", peak } } },
    { "Drum room", "Lifts a room microphone between the loudest hits, judged by kick and snare below 2.5 kHz.",
      { { "threshold", dB (-22.0f) }, { "lowpasshz", 2.5f }, { "mode", rms } } },
    // clang-format on
};

// Ombrel: the response is the decay of each frequency's peak per frame, about
// ten frames a second (0.97: about 3 dB a second); the band limits set where
// the bars turn blue and red.
const std::vector<FactoryPreset> ombrel {
    // clang-format off
    { "Mix view", "A mix against pink noise, at a pace that follows sections of a song.",
      { { "response", 0.97f }, { "weighting", on }, { "plus3db", off }, { "bandlimitmin", dB (-50.0f) }, { "bandlimitmax", dB (-9.0f) } } },
    { "Mastering view", "A finished master against pink noise with the low end 3 dB up, slow and with tight colour limits.",
      { { "response", 0.985f }, { "weighting", on }, { "plus3db", on }, { "bandlimitmin", dB (-40.0f) }, { "bandlimitmax", dB (-12.0f) } } },
    { "Fast view", "Follows single notes and hits, for checking one instrument or a resonance.",
      { { "response", 0.85f }, { "weighting", on }, { "plus3db", off }, { "bandlimitmin", dB (-60.0f) }, { "bandlimitmax", dB (-9.0f) } } },
    { "White reference", "No weighting: white noise and flat test signals draw straight, for measuring gear and rooms.",
      { { "response", 0.97f }, { "weighting", off }, { "plus3db", off }, { "bandlimitmin", dB (-60.0f) }, { "bandlimitmax", dB (-20.0f) } } },
    // clang-format on
};
} // namespace

const std::vector<FactoryPreset>& factoryPresets (const juce::String& pluginName)
{
    // Keyed by each plug-in's name as hosts show it (cmake/Suite.cmake).
    static const std::map<juce::String, const std::vector<FactoryPreset>*> table {
        { "Zanthe", &zanthe },
        { "Quenlow", &quenlow },
        { "VESK", &vesk },
        { "Morlisk", &morlisk },
        { "Trevane", &trevane },
        { "Ombrel", &ombrel },
    };
    static const std::vector<FactoryPreset> none;

    const auto found = table.find (pluginName);
    return found != table.end() ? *found->second : none;
}
} // namespace kellwyn
