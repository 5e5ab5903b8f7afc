// The console report of a benchmark run, keeping each benchmark's real time in milliseconds so
// that the ratios printed at the end compare like with like: with repetitions the median
// stands for a benchmark, without them its one run.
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
                    ms_[name] = ms;
                    medians_.insert(name);
                }
            } else if (!medians_.count(name)) {
                ms_[name] = ms;
            }
        }
    }
    // 0 for a benchmark that did not run (filtered out, or failed).
    double Ms(const std::string& name) const {
        const auto found = ms_.find(name);
        return found == ms_.end() ? 0 : found->second;
    }

  private:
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
    std::set<std::string> medians_;
};
