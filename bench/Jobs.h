#pragma once

#include <string>
#include <vector>

namespace kellwyn::bench
{
/** A value given by name: for an LV2 plug-in a control input port's symbol
    and the port's own units; for the suite's plug-ins the parameter id and
    the numbers its editor shows (dB, kHz), which are their LV2 ports too. */
struct Setting
{
    std::string name;
    float value;
};

/** One plug-in in a job: the suite's by name, a peer by URI, with the
    settings that make it do the job. */
struct Contender
{
    std::string label;
    std::string plugin; // a plug-in of the suite's build, or a URI
    std::vector<Setting> settings;
};

/** A job every contender is set up to do the same way: where the plug-ins
    have a control for the same thing, it has the same value. The LV2
    comparison runs them all; the suite's benchmark sets its processors up
    as the job sets them. */
struct Job
{
    std::string name;
    Contender ours;
    std::vector<Contender> peers;
};

inline std::vector<Job> comparisonJobs()
{
    constexpr float minus18dB = 0.125893f, minus24dB = 0.0630957f, minus6dB = 0.501187f; // peers' linear gains

    return {
        { "trim + high-pass (-6 dB, 80 Hz, 12 dB/oct)",
          { "Zanthe", "Zanthe", { { "trim", -6 }, { "highpasshz", 0.08f }, { "higpassq", 0.7071f }, { "enablehigh", 1 }, { "enablelow", 0 } } },
          { { "swh butthigh", "http://plugin.org.uk/swh-plugins/butthigh_iir", { { "cutoff", 80 }, { "resonance", 0.7071f } } },
            { "Calf Filter", "http://calf.sourceforge.net/plugins/Filter", { { "mode", 3 }, { "freq", 80 }, { "res", 0.7071f }, { "level_in", minus6dB } } } } },

        { "compressor (-18 dB, 4:1)",
          { "Morlisk", "Morlisk", { { "threshold", -18 }, { "ratio", 4 } } },
          { { "swh sc4", "http://plugin.org.uk/swh-plugins/sc4", { { "threshold", -18 }, { "ratio", 4 }, { "attack", 10 }, { "release", 100 } } },
            { "Calf Compressor", "http://calf.sourceforge.net/plugins/Compressor", { { "threshold", minus18dB }, { "ratio", 4 }, { "attack", 10 }, { "release", 100 } } },
            { "ZamCompX2", "urn:zamaudio:ZamCompX2", { { "thr", -18 }, { "rat", 4 }, { "att", 10 }, { "rel", 100 } } },
            { "LSP Compressor", "http://lsp-plug.in/plugins/lv2/compressor_stereo", { { "al", minus18dB }, { "cr", 4 }, { "at", 10 }, { "rt", 100 } } } } },

        { "transient (attacks lifted)",
          { "Trevane", "Trevane", { { "threshold", -18 } } },
          { { "mda Transient", "http://drobilla.net/plugins/mda/Transient", { { "attack", 0.75f } } },
            { "swh Transient", "http://plugin.org.uk/swh-plugins/transient", { { "attack", 0.5f } } },
            { "Calf Transient", "http://calf.sourceforge.net/plugins/TransientDesigner", { { "attack_boost", 0.5f } } } } },

        { "de-esser (-24 dB, 4.5 kHz)",
          { "Vesk", "Vesk", { { "threshold", -24 }, { "highpasshz", 4.5f } } },
          { { "mda DeEss", "http://drobilla.net/plugins/mda/DeEss", {} },
            { "Calf Deesser", "http://calf.sourceforge.net/plugins/Deesser", { { "threshold", minus24dB }, { "f1_freq", 4500 } } } } },

        { "Haas / balance, pan 5 (0.25 ms)",
          { "Quenlow", "Quenlow", { { "pan", 5 } } },
          { { "x42 balance", "http://gareus.org/oss/lv2/balance", { { "balance", 0.5f }, { "delayLeft", 12 } } },
            { "Calf Haas", "http://calf.sourceforge.net/plugins/HaasEnhancer", {} } } },

        { "analyser (audio path)",
          { "Ombrel", "Ombrel", {} },
          { { "Calf Analyzer", "http://calf.sourceforge.net/plugins/Analyzer", {} },
            { "LSP Analyzer x2", "http://lsp-plug.in/plugins/lv2/spectrum_analyzer_x2", { { "on_1", 1 } } },
            { "x42 spectr30", "http://gareus.org/oss/lv2/meters#spectr30stereo", {} } } },
    };
}
} // namespace kellwyn::bench
