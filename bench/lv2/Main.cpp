// kellwyn-lv2bench: the suite's plug-ins and their peers from Debian side by
// side in one LV2 host. Every contender runs the same ten seconds of bursts
// (48 kHz stereo, blocks of 512), each job's contenders set up alike, next to
// the floor loop the suite's own benchmark measures against. For each it
// reports the time spent in run() per stereo frame (the best of seven passes)
// and, counted by callgrind inside run() only, the instructions per frame.
// It prints the comparison as a Markdown table; it measures and never fails
// on a figure (--smoke checks that the suite's plug-ins run at all).
#include "Lv2Host.h"
#include "SuiteBundles.h"
#include "bench/Bursts.h"
#include "bench/FloorLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <spawn.h>
#include <strings.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

#ifndef KELLWYN_CALLGRIND
 #define KELLWYN_CALLGRIND 0
#endif
#if KELLWYN_CALLGRIND
 #include <valgrind/callgrind.h>
#endif

extern char** environ;

namespace kellwyn::lv2bench
{
namespace
{
constexpr double sampleRate = 48000.0;

struct Options
{
    double seconds = 10.0;
    int passes = 7;
    int blockSize = 512;
    bool counts = true;
    bool smoke = false;
    std::string jobFilter;
    std::optional<std::pair<int, int>> countOnly; // job (-1: the floor), contender (0: ours)
};

using bench::comparisonJobs;
using bench::Contender;
using bench::Job;
using Signal = bench::Bursts;

/** The host's block buffers. */
struct Buffers
{
    explicit Buffers (int blockSize)
        : inLeft (static_cast<std::size_t> (blockSize)), inRight (inLeft), outLeft (inLeft), outRight (inLeft)
    {
    }

    StereoBuffers view() { return { inLeft.data(), inRight.data(), outLeft.data(), outRight.data() }; }

    std::vector<float> inLeft, inRight, outLeft, outRight;
};

/** What is timed: the floor loop or a plug-in. */
class Subject
{
public:
    virtual ~Subject() = default;
    virtual void prepareBlock() noexcept {}
    virtual void run (int numFrames) noexcept = 0;
    virtual std::string layout() const { return "stereo"; }
};

class FloorSubject final : public Subject
{
public:
    explicit FloorSubject (const StereoBuffers& b) : buffers (b) {}

    void run (int numFrames) noexcept override
    {
        loop.process (buffers.inLeft, buffers.inRight, buffers.outLeft, buffers.outRight, numFrames);
    }

private:
    bench::FloorLoop loop;
    StereoBuffers buffers;
};

class PluginSubject final : public Subject
{
public:
    PluginSubject (Host& host, const LilvPlugin* p, const std::vector<Setting>& settings, const StereoBuffers& buffers)
        : plugin (host, p, settings, buffers)
    {
    }

    void prepareBlock() noexcept override { plugin.prepareBlock(); }
    void run (int numFrames) noexcept override { plugin.run (numFrames); }
    std::string layout() const override { return plugin.layout(); }

private:
    Lv2Plugin plugin;
};

using Clock = std::chrono::steady_clock;

/** The cost of reading the clock twice, taken off every timed block. */
double clockOverheadNs()
{
    auto best = 1.0e9;
    for (int i = 0; i < 1000; ++i)
    {
        const auto a = Clock::now();
        const auto b = Clock::now();
        best = std::min (best, std::chrono::duration<double, std::nano> (b - a).count());
    }
    return best;
}

struct PassResult
{
    double nanoseconds = 0.0;
    bool finite = true, silent = true;
};

/** One pass over the signal in blocks; only the subject's run() is timed, or
    counted when running under callgrind. */
PassResult runPass (Subject& subject, const Signal& signal, Buffers& buffers, int blockSize, bool counting, double overhead)
{
    PassResult result;

    for (int start = 0; start < signal.frames(); start += blockSize)
    {
        const auto n = std::min (blockSize, signal.frames() - start);
        std::copy_n (signal.left.begin() + start, n, buffers.inLeft.begin());
        std::copy_n (signal.right.begin() + start, n, buffers.inRight.begin());
        subject.prepareBlock();

        if (counting)
        {
#if KELLWYN_CALLGRIND
            CALLGRIND_TOGGLE_COLLECT;
            subject.run (n);
            CALLGRIND_TOGGLE_COLLECT;
#endif
        }
        else
        {
            const auto before = Clock::now();
            subject.run (n);
            const auto after = Clock::now();
            result.nanoseconds += std::chrono::duration<double, std::nano> (after - before).count() - overhead;
        }

        for (const auto* out : { &buffers.outLeft, &buffers.outRight })
            for (int i = 0; i < n; ++i)
            {
                result.finite = result.finite && std::isfinite ((*out)[static_cast<std::size_t> (i)]);
                result.silent = result.silent && (*out)[static_cast<std::size_t> (i)] == 0.0f;
            }
    }

    return result;
}

struct Measurement
{
    std::string label, layout, problem;
    double bestNs = 0.0, medianNs = 0.0; // per stereo frame
    std::optional<double> instructions;  // per stereo frame
    bool measured() const noexcept { return problem.empty(); }
};

/** Builds what a contender needs: the floor (job -1) or a plug-in. */
class Bench
{
public:
    explicit Bench (const Options& o)
        : options (o), signal (sampleRate, o.seconds), buffers (o.blockSize), host (sampleRate, o.blockSize), jobs (comparisonJobs())
    {
        for (const auto& bundle : suiteBundles)
            host.addBundle (bundle.bundle);
    }

    const std::vector<Job>& getJobs() const noexcept { return jobs; }

    std::unique_ptr<Subject> makeSubject (int job, int contender)
    {
        if (job < 0)
            return std::make_unique<FloorSubject> (buffers.view());

        const auto& c = contenderAt (job, contender);
        auto uri = c.plugin;
        for (const auto& bundle : suiteBundles)
            if (strcasecmp (c.plugin.c_str(), bundle.name) == 0)
                uri = bundle.uri;

        const auto* plugin = host.find (uri);
        if (plugin == nullptr)
            throw std::runtime_error ("not installed");
        return std::make_unique<PluginSubject> (host, plugin, c.settings, buffers.view());
    }

    const Contender& contenderAt (int job, int contender) const
    {
        const auto& j = jobs[static_cast<std::size_t> (job)];
        return contender == 0 ? j.ours : j.peers[static_cast<std::size_t> (contender - 1)];
    }

    /** Times a contender: a first pass that applies the settings and lets
        every plug-in settle, then the timed passes. */
    Measurement time (int job, int contender)
    {
        Measurement m;
        m.label = job < 0 ? "floor loop" : contenderAt (job, contender).label;

        try
        {
            auto subject = makeSubject (job, contender);
            m.layout = subject->layout();
            const auto overhead = clockOverheadNs();
            const auto first = runPass (*subject, signal, buffers, options.blockSize, false, overhead);

            std::vector<double> times;
            for (int pass = 0; pass < options.passes; ++pass)
                times.push_back (runPass (*subject, signal, buffers, options.blockSize, false, overhead).nanoseconds / signal.frames());

            std::sort (times.begin(), times.end());
            m.bestNs = times.front();
            m.medianNs = times[times.size() / 2];
            if (! first.finite)
                m.problem = "output not finite";
            else if (first.silent)
                m.problem = "output silent";
        }
        catch (const std::exception& e)
        {
            m.problem = e.what();
        }

        return m;
    }

    /** Runs under callgrind: the settling pass uncounted, then one pass counted. */
    int count (int job, int contender)
    {
        auto subject = makeSubject (job, contender);
        runPass (*subject, signal, buffers, options.blockSize, false, 0.0);
        runPass (*subject, signal, buffers, options.blockSize, true, 0.0);
        return 0;
    }

    int frames() const noexcept { return signal.frames(); }

private:
    const Options options;
    const Signal signal;
    Buffers buffers;
    Host host;
    std::vector<Job> jobs;
};

//==============================================================================
/** Instructions per frame inside run(), counted by running this program
    again under callgrind; nothing when valgrind cannot be run. */
std::optional<double> countInstructions (const Options& options, int job, int contender, int frames)
{
    namespace fs = std::filesystem;
    if constexpr (! KELLWYN_CALLGRIND)
        return std::nullopt;

    char self[4096] {};
    if (readlink ("/proc/self/exe", self, sizeof (self) - 1) <= 0)
        return std::nullopt;

    char folderTemplate[] = "/tmp/kellwyn-lv2bench-XXXXXX";
    if (mkdtemp (folderTemplate) == nullptr)
        return std::nullopt;
    const fs::path folder (folderTemplate);

    const auto outFile = "--callgrind-out-file=" + (folder / "callgrind.out").string();
    const auto jobText = std::to_string (job), contenderText = std::to_string (contender);
    const auto secondsText = std::to_string (options.seconds), blockText = std::to_string (options.blockSize);
    std::vector<std::string> arguments { "valgrind", "--tool=callgrind", "--collect-atstart=no", "--separate-threads=yes",
                                         outFile, "-q", self, "--count", jobText, contenderText,
                                         "--seconds", secondsText, "--block", blockText };
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    std::optional<double> result;
    pid_t pid = 0;
    if (posix_spawnp (&pid, "valgrind", nullptr, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid (pid, &status, 0);

        // The program's own thread is the first; threads a plug-in starts are left out.
        if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
        {
            std::ifstream file (folder / "callgrind.out-01");
            for (std::string line; std::getline (file, line);)
                if (line.rfind ("totals:", 0) == 0 || line.rfind ("summary:", 0) == 0)
                    result = std::strtod (line.c_str() + line.find (':') + 1, nullptr) / frames;
        }
    }

    std::error_code ignored;
    fs::remove_all (folder, ignored);
    return result;
}

std::string figures (const Measurement& m)
{
    if (! m.measured())
        return m.label + " (" + m.problem + ")";

    char text[128];
    std::snprintf (text, sizeof (text), m.bestNs < 100.0 ? "%.1f ns" : "%.0f ns", m.bestNs);
    std::string s = text;
    if (m.instructions)
    {
        std::snprintf (text, sizeof (text), ", %.0f Ir", *m.instructions);
        s += text;
    }
    return s;
}

std::string named (const Measurement& m)
{
    const auto layout = m.layout == "stereo" || m.layout.empty() ? std::string() : " (" + m.layout + ")";
    return m.measured() ? m.label + layout + " " + figures (m) : figures (m);
}

std::string ratio (double a, double b)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.2f", a / b);
    return text;
}

int usage()
{
    std::fprintf (stderr, "usage: kellwyn-lv2bench [--seconds S] [--passes N] [--block N] [--job TEXT] [--no-counts] [--smoke]\n");
    return 2;
}

int runComparison (const Options& options)
{
    Bench bench (options);
    const auto measure = [&] (int job, int contender) {
        auto m = bench.time (job, contender);
        if (m.measured() && options.counts)
            m.instructions = countInstructions (options, job, contender, bench.frames());
        std::fprintf (stderr, "  %-20s %s\n", m.label.c_str(), figures (m).c_str());
        return m;
    };

    std::fprintf (stderr, "Timing %d passes of %.1f s (48 kHz stereo, block %d)%s\n", options.passes, options.seconds,
                  options.blockSize, options.counts ? ", counting instructions under callgrind" : "");
    const auto floor = measure (-1, 0);

    struct Row
    {
        const Job* job;
        Measurement ours;
        std::vector<Measurement> peers;
    };
    std::vector<Row> rows;
    bool failed = ! floor.measured();

    for (int j = 0; j < static_cast<int> (bench.getJobs().size()); ++j)
    {
        const auto& job = bench.getJobs()[static_cast<std::size_t> (j)];
        if (job.name.find (options.jobFilter) == std::string::npos)
            continue;

        std::fprintf (stderr, "%s\n", job.name.c_str());
        Row row { &job, measure (j, 0), {} };
        failed = failed || ! row.ours.measured();
        if (! options.smoke)
            for (int p = 1; p <= static_cast<int> (job.peers.size()); ++p)
                row.peers.push_back (measure (j, p));

        // The fastest peer first, then the others from fast to slow; those not measured last.
        // clang-format off
        std::stable_sort (row.peers.begin(), row.peers.end(), [] (const Measurement& a, const Measurement& b)
                          { return a.measured() != b.measured() ? a.measured() : a.measured() && a.bestNs < b.bestNs; });
        // clang-format on
        rows.push_back (std::move (row));
    }

    std::printf ("| Job | Ours | Fastest peer | Other peers | Ours / fastest peer | Ours / floor |\n");
    std::printf ("|---|---|---|---|---|---|\n");
    std::printf ("| floor loop (gain ramp + one biquad per channel, both channels in one loop) | %s | | | | 1.00 |\n",
                 figures (floor).c_str());

    for (const auto& row : rows)
    {
        const auto hasPeer = ! row.peers.empty() && row.peers.front().measured();
        std::string others;
        for (std::size_t p = hasPeer ? 1 : 0; p < row.peers.size(); ++p)
            others += (others.empty() ? "" : "; ") + named (row.peers[p]);

        std::printf ("| %s | %s | %s | %s | %s | %s |\n", row.job->name.c_str(), named (row.ours).c_str(),
                     hasPeer ? named (row.peers.front()).c_str() : "", others.c_str(),
                     hasPeer && row.ours.measured() ? ratio (row.ours.bestNs, row.peers.front().bestNs).c_str() : "",
                     row.ours.measured() && floor.measured() ? ratio (row.ours.bestNs, floor.bestNs).c_str() : "");
    }

    // How steady the timing was: the median pass against the best one.
    std::printf ("\nMedian of the %d passes against the best:", options.passes);
    std::printf (" floor %+.0f %%", 100.0 * (floor.medianNs / floor.bestNs - 1.0));
    for (const auto& row : rows)
        if (row.ours.measured())
            std::printf ("; %s %+.0f %%", row.ours.label.c_str(), 100.0 * (row.ours.medianNs / row.ours.bestNs - 1.0));
    std::printf (".\n");

    return options.smoke && failed ? 1 : 0;
}

std::optional<Options> parse (int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const auto hasValue = i + 1 < argc;
        if (a == "--seconds" && hasValue)
            o.seconds = std::atof (argv[++i]);
        else if (a == "--passes" && hasValue)
            o.passes = std::atoi (argv[++i]);
        else if (a == "--block" && hasValue)
            o.blockSize = std::atoi (argv[++i]);
        else if (a == "--job" && hasValue)
            o.jobFilter = argv[++i];
        else if (a == "--no-counts")
            o.counts = false;
        else if (a == "--smoke")
            o.smoke = true, o.counts = false, o.seconds = 0.5, o.passes = 1;
        else if (a == "--count" && i + 2 < argc)
            o.countOnly = std::make_pair (std::atoi (argv[i + 1]), std::atoi (argv[i + 2])), i += 2;
        else
            return std::nullopt;
    }

    if (! (o.seconds > 0.0 && o.seconds <= 600.0) || o.passes < 1 || o.blockSize < 1 || o.blockSize > 8192)
        return std::nullopt;
    return o;
}
} // namespace
} // namespace kellwyn::lv2bench

int main (int argc, char** argv)
{
    using namespace kellwyn::lv2bench;

    // As hosts do on their audio threads: denormals are flushed for every plug-in alike.
    _mm_setcsr (_mm_getcsr() | 0x8040);

    const auto options = parse (argc, argv);
    if (! options)
        return usage();

    try
    {
        if (options->countOnly)
        {
            Bench bench (*options);
            return bench.count (options->countOnly->first, options->countOnly->second);
        }
        return runComparison (*options);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "kellwyn-lv2bench: %s\n", e.what());
        return 1;
    }
}
