// Console reporter that also prints, after the usual table, the time ratio of
// a subject benchmark to its peer for every argument both were run with.
//
// Benchmarks are named "<subject>/<arg>" and "<peer>/<arg>" (the names given
// with BENCHMARK(...)->Name). With --benchmark_repetitions=n the fastest run
// of each counts.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Each pair is (subject, peer); the ratio printed is subject time / peer time.
  explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      record(run.run_name.function_name, run.run_name.args, seconds);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [subject, peer] : pairs_) {
      const auto s = seconds_.find(subject);
      const auto p = seconds_.find(peer);
      if (s == seconds_.end() || p == seconds_.end()) continue;
      for (const auto& [arg, time] : s->second) {
        for (const auto& [peer_arg, peer_time] : p->second) {
          if (peer_arg != arg || peer_time <= 0) continue;
          std::printf("%s at %s: time ratio to %s %.2f (%s is %.2f times as fast)\n", subject.c_str(),
                      arg.empty() ? "-" : arg.c_str(), peer.c_str(), time / peer_time, subject.c_str(),
                      peer_time / time);
        }
      }
    }
  }

 private:
  // Keeps the fastest of repeated runs (--benchmark_repetitions): the least
  // disturbed by other load on the machine.
  void record(const std::string& name, const std::string& arg, double seconds) {
    auto& runs = seconds_[name];
    for (auto& [known_arg, best] : runs) {
      if (known_arg == arg) {
        best = std::min(best, seconds);
        return;
      }
    }
    runs.emplace_back(arg, seconds);
  }

  std::vector<std::pair<std::string, std::string>> pairs_;
  // Per function name, (argument, seconds per iteration) in the order run.
  std::map<std::string, std::vector<std::pair<std::string, double>>> seconds_;
};

// main() of a benchmark program that reports the given ratios.
inline int run_with_ratios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
