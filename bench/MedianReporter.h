// The console report of a benchmark run, keeping each benchmark's real time in milliseconds and
// its counters so that the ratios printed at the end compare like with like: with repetitions
// the median stands for a benchmark, without them its one run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0) continue;
            const std::string name = r.run_name.str();
            const double ms = r.GetAdjustedRealTime() * MsPer(r.time_unit);
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    Keep(name, ms, r.counters);
                    medians_.insert(name);
                }
            } else if (!medians_.count(name)) {
                Keep(name, ms, r.counters);
            }
        }
    }
    // 0 for a benchmark that did not run (filtered out, or failed).
    double Ms(const std::string& name) const {
        const auto found = ms_.find(name);
        return found == ms_.end() ? 0 : found->second;
    }
    // A counter the benchmark set (state.counters[counter]); 0 where it has none.
    double Counter(const std::string& name, const std::string& counter) const {
        const auto found = counters_.find(name);
        if (found == counters_.end()) return 0;
        const auto value = found->second.find(counter);
        return value == found->second.end() ? 0 : value->second.value;
    }

  private:
    void Keep(const std::string& name, double ms, const benchmark::UserCounters& counters) {
        ms_[name] = ms;
        counters_[name] = counters;
    }
    static double MsPer(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kSecond:
                return 1e3;
            case benchmark::kMillisecond:
                return 1.0;
            case benchmark::kMicrosecond:
                return 1e-3;
            default:
                return 1e-6;
        }
    }
    std::map<std::string, double> ms_;
    std::map<std::string, benchmark::UserCounters> counters_;
    std::set<std::string> medians_;
};
