#include "Batch.h"

#include <condition_variable>
#include <mutex>
#include <numeric>
#include <sched.h>
#include <thread>

namespace kellwyn::render
{
namespace
{
constexpr auto notWritten = "interrupted; not written";
} // namespace

int availableCores()
{
    cpu_set_t cores;
    CPU_ZERO (&cores);
    if (sched_getaffinity (0, sizeof (cores), &cores) == 0 && CPU_COUNT (&cores) > 0)
        return CPU_COUNT (&cores);
    return juce::jmax (1, static_cast<int> (std::thread::hardware_concurrency()));
}

void renderBatch (std::vector<BatchFile>& batch, const RegisteredPlugin& plugin, const PluginSettings& settings,
                  const RenderOptions& options, bool typeFromExtension, int numJobs, const std::atomic<bool>& stop,
                  const BatchObserver& observer)
{
    const auto count = batch.size();
    // A file's share of the batch: its size on disk, a measure of its length
    // that is known before it is opened.
    std::vector<double> weights;
    size_t toRender = 0;
    for (const auto& file : batch)
    {
        weights.push_back (double (juce::jmax<juce::int64> (1, file.input.getSize())));
        toRender += file.outcome == BatchFile::Outcome::waiting ? 1 : 0;
    }
    const auto totalWeight = std::accumulate (weights.begin(), weights.end(), 0.0);

    std::unique_ptr<std::atomic<double>[]> fractions (new std::atomic<double>[count]);
    std::unique_ptr<std::atomic<bool>[]> started (new std::atomic<bool>[count]);
    std::vector<bool> done (count, false); // under the lock
    for (size_t i = 0; i < count; ++i)
    {
        fractions[i] = 0.0;
        started[i] = false;
    }

    std::atomic<size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable changed;
    const auto numThreads = static_cast<int> (juce::jmin (toRender, static_cast<size_t> (juce::jmax (1, numJobs))));
    int running = numThreads;

    const auto work = [&] {
        FileRenderer renderer (plugin, settings, options);
        AudioFiles files;
        for (auto i = next++; i < count && ! stop.load(); i = next++)
        {
            auto& file = batch[i];
            if (file.outcome == BatchFile::Outcome::waiting)
            {
                started[i] = true;
                const auto began = juce::Time::getMillisecondCounterHiRes();
                const auto result = renderer.render (file.input, file.output,
                                                     typeFromExtension ? files.formatForFileName (file.output) : nullptr, file.report,
                                                     { [&fractions, i] (double fraction) { fractions[i] = fraction; },
                                                       [&stop] { return stop.load(); } });
                file.seconds = (juce::Time::getMillisecondCounterHiRes() - began) / 1000.0;
                file.outcome = file.report.interrupted ? BatchFile::Outcome::interrupted
                               : result.failed()       ? BatchFile::Outcome::failed
                                                       : BatchFile::Outcome::rendered;
                if (result.failed())
                    file.error = file.outcome == BatchFile::Outcome::interrupted ? juce::String (notWritten) : result.getErrorMessage();
            }
            const std::lock_guard<std::mutex> lock (mutex);
            done[i] = true;
            changed.notify_one();
        }
        const std::lock_guard<std::mutex> lock (mutex);
        --running;
        changed.notify_one();
    };

    std::vector<std::thread> threads;
    threads.reserve (static_cast<size_t> (numThreads));
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (work);

    size_t reported = 0;
    std::unique_lock<std::mutex> lock (mutex);
    for (;;)
    {
        // The results, in the batch's order, as soon as each is known.
        for (; reported < count && done[reported]; ++reported)
        {
            lock.unlock();
            if (observer.finished)
                observer.finished (batch[reported]);
            lock.lock();
        }
        if (running == 0)
            break;

        if (observer.progress)
        {
            double sum = 0;
            int filesDone = 0;
            juce::StringArray inProgress;
            for (size_t i = 0; i < count; ++i)
            {
                sum += weights[i] * (done[i] ? 1.0 : fractions[i].load());
                filesDone += done[i] ? 1 : 0;
                if (started[i] && ! done[i])
                    inProgress.add (batch[i].input.getFileName());
            }
            lock.unlock();
            observer.progress (sum / totalWeight, filesDone, inProgress);
            lock.lock();
        }
        changed.wait_for (lock, std::chrono::milliseconds (100));
    }
    lock.unlock();

    for (auto& thread : threads)
        thread.join();

    // Files refused before the run, and what a stop left unfinished or unstarted.
    for (; reported < count; ++reported)
    {
        auto& file = batch[reported];
        if (file.outcome == BatchFile::Outcome::waiting)
        {
            file.outcome = BatchFile::Outcome::interrupted;
            file.error = notWritten;
        }
        if (observer.finished)
            observer.finished (file);
    }
}
} // namespace kellwyn::render
