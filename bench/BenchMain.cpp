// Runs the benchmarks, then prints each one's time as a ratio to the baseline of its group: a
// benchmark named "Group/baseline" is the raw-library way of doing what "Group/..." does.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            // A benchmark that asks for wall time (its work waits on other threads) is compared by it.
            std::string name = r.benchmark_name();
            const bool wall = r.run_name.time_type == "real_time";
            if (wall) name.resize(name.size() - std::strlen("/real_time"));
            times_[name] = wall ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios to the baseline of each group (lower is better):\n");
        for (const auto& [name, t] : times_) {
            size_t slash = name.find('/');
            if (slash == std::string::npos || name.compare(slash + 1, 8, "baseline") == 0) continue;
            auto base = times_.find(name.substr(0, slash) + "/baseline");
            if (base == times_.end() || base->second <= 0) continue;
            std::printf("  %-40s %8.2fx\n", name.c_str(), t / base->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    // The heap keeps what it once held: otherwise the allocator gives memory back to the kernel between
    // passes and takes it again, and a benchmark that frees a large tree each pass measures page faults.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
