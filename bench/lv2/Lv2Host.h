#pragma once

#include "bench/Jobs.h"
#include "tools/lv2/HostUrids.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <memory>
#include <string>
#include <vector>

namespace kellwyn::lv2bench
{
using bench::Setting;
using lv2host::UridMap;

/** The host's stereo block buffers, each maxBlockLength long, that every
    plug-in is connected to once. */
struct StereoBuffers
{
    const float* inLeft;
    const float* inRight;
    float* outLeft;
    float* outRight;
};

/** What the host offers every plug-in: URID map and unmap, the options (sample
    rate, block lengths, atom sequence size) and bounded block lengths, the
    features plug-ins built with JUCE require; and the plug-ins it can load.

    Two catalogues are kept apart: the bundles given to addBundle() (the
    suite's own builds) and every bundle on the LV2 path (the peers), so an
    installed copy of the suite never stands in for the build being measured. */
class Host
{
public:
    Host (double sampleRate, int maxBlockLength);
    ~Host();
    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

    void addBundle (const std::string& folder);

    /** The plug-in of that URI, from the added bundles first; nullptr if unknown. */
    const LilvPlugin* find (const std::string& uri);

    /** The world the plug-in was found in, for queries about it. */
    LilvWorld* worldOf (const LilvPlugin* plugin) const;

    /** The required features this host lacks, empty when it can run the plug-in. */
    std::vector<std::string> missingFeatures (const LilvPlugin* plugin) const;

    const LV2_Feature* const* features() const noexcept { return featureList.data(); }
    UridMap& urids() noexcept { return uridMap; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockLength() const noexcept { return maxBlockLength; }

    static constexpr int atomCapacity = 16384;

private:
    LilvWorld* installedWorld();

    const double sampleRate;
    const int maxBlockLength;
    UridMap uridMap;
    float sampleRateValue;
    int32_t minBlockLengthValue = 1, maxBlockLengthValue, sequenceSizeValue = atomCapacity;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> featureStorage;
    std::vector<const LV2_Feature*> featureList;
    LilvWorld* ownWorld;
    LilvWorld* pathWorld = nullptr;
};

/** One plug-in instantiated for a stereo job: its first two main audio inputs
    take the left and right input (a mono plug-in runs as two instances, one
    per channel; a mono-in plug-in takes the left channel), every other port is
    connected to a buffer of its own (control inputs at their defaults or
    settings, atom inputs with an empty sequence, atom outputs with room to
    write). Settings name control ports by symbol. */
class Lv2Plugin
{
public:
    /** Throws std::runtime_error when the plug-in cannot be run this way. */
    Lv2Plugin (Host& host, const LilvPlugin* plugin, const std::vector<Setting>& settings, const StereoBuffers& buffers);
    ~Lv2Plugin();
    Lv2Plugin (const Lv2Plugin&) = delete;
    Lv2Plugin& operator= (const Lv2Plugin&) = delete;

    /** How the plug-in was run, e.g. "2 x mono" or "mono in". */
    std::string layout() const;

    /** Resets the atom buffers for the next block (outside the timed call). */
    void prepareBlock() noexcept;

    /** Runs every instance over the first numFrames of the buffers. */
    void run (int numFrames) noexcept;

private:
    struct Instance;
    std::vector<std::unique_ptr<Instance>> instances;
    const LV2_URID sequenceType, chunkType;
    int mainInputs = 0;
};
} // namespace kellwyn::lv2bench
