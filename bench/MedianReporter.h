// MedianReporter: a console reporter that also keeps, by function name and arguments ("BM_Name" or
// "BM_Name/arg", without the iteration and repetition settings), the median real time of each
// benchmark (in the benchmark's own unit) and the median of each of its counters, so a program can
// print a comparison after the table. With repetitions the median is the "median" aggregate; a
// benchmark run once keeps its single run. The other aggregates (mean, stddev, cv) are never taken
// for a figure.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medianMicros;  // named so for history: the unit is the benchmark's
    std::map<std::string, double> nanoseconds;  // the same medians in nanoseconds, whatever the unit
    std::map<std::string, std::map<std::string, double>> counters;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (!single && !median) continue;
            const std::string name =
                r.run_name.args.empty() ? r.run_name.function_name : r.run_name.function_name + "/" + r.run_name.args;
            medianMicros[name] = r.GetAdjustedRealTime();
            nanoseconds[name] = r.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [key, counter] : r.counters) counters[name][key] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
