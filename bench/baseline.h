// The least work a benchmark's job needs, timed in the same run beside the job. Each
// benchmark reports the job against it as the counter "x_baseline": absolute times drift
// from machine to machine and run to run, the ratio much less.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace tikora::bench {

class BaselineRatio {
 public:
  // The job, inside the benchmark's own timing.
  template <typename F>
  void Job(F&& work) {
    job_ += Seconds(std::forward<F>(work));
  }
  // The baseline, kept out of the benchmark's timing.
  template <typename F>
  void Baseline(benchmark::State& state, F&& work) {
    state.PauseTiming();
    baseline_ += Seconds(std::forward<F>(work));
    state.ResumeTiming();
  }
  // For jobs below the clock's grain: the whole loop of iterations as the job, and the
  // baseline repeated as often after it.
  template <typename F>
  void Loop(F&& loop) {
    job_ += Seconds(std::forward<F>(loop));
  }
  template <typename F>
  void BaselineRepeated(benchmark::State& state, F&& work) {
    baseline_ += Seconds([&] {
      for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) work();
    });
  }
  // "baseline_ms" per iteration and "x_baseline", the job's time over the baseline's.
  void Report(benchmark::State& state) const {
    const double n = state.iterations() > 0 ? static_cast<double>(state.iterations()) : 1.0;
    state.counters["baseline_ms"] = baseline_ * 1e3 / n;
    state.counters["x_baseline"] = baseline_ > 0 ? job_ / baseline_ : 0.0;
  }

 private:
  template <typename F>
  static double Seconds(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  double job_ = 0;
  double baseline_ = 0;
};

}  // namespace tikora::bench
