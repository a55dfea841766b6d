#pragma once
// Timing a piece of work beside its anchor (the same work written straight against the library under
// it): both run by turns within each iteration, so that a loaded machine slows both alike, and the
// benchmark reports both medians and their ratio against the goal. The iteration's time is the work's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

class Beside {
public:
    // `rounds`: runs of each per iteration (a run of a few microseconds is timed over many).
    explicit Beside(int rounds = 1) : rounds_(rounds) {}

    // One iteration: the work `rounds` times, then the anchor as often; returns the work's seconds.
    template <class Work, class Anchor>
    double Run(Work&& work, Anchor&& anchor) {
        using Clock = std::chrono::steady_clock;
        const auto a = Clock::now();
        for (int i = 0; i < rounds_; ++i)
            work();
        const auto b = Clock::now();
        for (int i = 0; i < rounds_; ++i)
            anchor();
        const auto c = Clock::now();
        const double mine = std::chrono::duration<double>(b - a).count();
        mine_.push_back(mine / rounds_);
        anchor_.push_back(std::chrono::duration<double>(c - b).count() / rounds_);
        return mine;
    }

    // Medians of one run (µs or ms as `scale` says), the ratio and the goal as counters.
    void Report(benchmark::State& st, double goalRatio, const std::string& mineName, const std::string& anchorName,
                double scale = 1e6) {
        const double m = Median(mine_), a = Median(anchor_);
        st.counters[mineName] = m * scale;
        st.counters[anchorName] = a * scale;
        st.counters["ratio"] = a > 0 ? m / a : 0;
        if (goalRatio > 0) st.counters["goal_ratio"] = goalRatio;
    }

    static double Median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    int rounds_;
    std::vector<double> mine_, anchor_;
};
