// Side-by-side ratios for benchmark programs: each benchmark records its figure (the last
// invocation, the measured one, wins) and the program's main prints every ratio against its
// target once the benchmarks have run, saying plainly when a target is missed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline std::map<std::string, double>& Figures() {
    static std::map<std::string, double> figures;
    return figures;
}

inline void Record(const std::string& name, double value) { Figures()[name] = value; }

struct Ratio {
    std::string label;
    std::string numerator;    // a figure's name
    std::string denominator;  // a figure's name
    double target;            // at most this
};

// A figure held against a ceiling of its own (a count, a size).
struct Limit {
    std::string figure;  // a figure's name
    double target;       // at most this
};

// Runs the benchmarks, then prints each ratio and limit; answers 0 even when a target is missed
// (the line says so), so the program stays usable in scripts that read all of its output.
inline int RunAndReport(int argc, char** argv, const std::vector<Ratio>& ratios, const std::vector<Limit>& limits = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Ratio& r : ratios) {
        auto n = Figures().find(r.numerator);
        auto d = Figures().find(r.denominator);
        if (n == Figures().end() || d == Figures().end() || !(d->second > 0)) {
            std::printf("%s: not measured (run both %s and %s)\n", r.label.c_str(), r.numerator.c_str(),
                        r.denominator.c_str());
            continue;
        }
        double ratio = n->second / d->second;
        std::printf("%s: %.2fx (target at most %.2fx): %s\n", r.label.c_str(), ratio, r.target,
                    ratio <= r.target ? "met" : "TARGET MISSED");
    }
    for (const Limit& l : limits) {
        auto f = Figures().find(l.figure);
        if (f == Figures().end()) {
            std::printf("%s: not measured\n", l.figure.c_str());
            continue;
        }
        // Four significant digits, so a small count that misses zero does not print as 0.00.
        std::printf("%s: %.4g (target at most %.4g): %s\n", l.figure.c_str(), f->second, l.target,
                    f->second <= l.target ? "met" : "TARGET MISSED");
    }
    return 0;
}

}  // namespace bench
