// The suite's benchmark: each plug-in's block processing, next to a floor loop
// (a per-block gain ramp and one biquad per channel, both channels in one
// loop) measured in the same run. The table at the end gives ns per sample per channel and
// the ratio to the floor at the same block size, from CPU time so that other
// work on the machine does not skew it.
#include "FloorLoop.h"
#include "FloorRatio.h"

#include <map>

namespace
{
/** The floor (FloorLoop.h), the same loop the LV2 comparison runs. */
void floorLoop (benchmark::State& state)
{
    const auto blockSize = int (state.range (0));
    kellwyn::bench::BurstFeed<float> feed (blockSize);
    kellwyn::bench::FloorLoop loop;

    for (auto _ : state)
    {
        auto& block = feed.next();
        loop.process (block.getReadPointer (0), block.getReadPointer (1), block.getWritePointer (0), block.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    kellwyn::bench::countSamples (state, blockSize);
}
BENCHMARK (floorLoop)->Name ("floor")->Arg (64)->Arg (512);

/** Prints the usual console output, then the per-sample table. */
class FloorRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto samples = run.counters.find ("samples");
            if (run.run_type != Run::RT_Iteration || samples == run.counters.end())
                continue;

            const auto name = run.benchmark_name();
            const auto slash = name.find ('/');
            rows.push_back ({ name.substr (0, slash), slash == std::string::npos ? "" : name.substr (slash + 1),
                              run.GetAdjustedCPUTime() / samples->second.value });
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::map<std::string, double> floors;
        for (const auto& row : rows)
            if (row.name == "floor")
                floors[row.block] = row.nsPerSample;

        std::printf ("\n%-28s %6s %16s %14s\n", "benchmark", "block", "ns/sample/ch", "x floor");
        for (const auto& row : rows)
        {
            const auto floor = floors.find (row.block);
            std::printf ("%-28s %6s %16.3f %14.2f\n", row.name.c_str(), row.block.c_str(), row.nsPerSample,
                         floor != floors.end() ? row.nsPerSample / floor->second : 0.0);
        }
    }

private:
    struct Row
    {
        std::string name, block;
        double nsPerSample;
    };
    std::vector<Row> rows;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    FloorRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
