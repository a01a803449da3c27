// A small stand-in for the part of Google Benchmark the Windows build's
// benchmark uses, for cross builds: Debian ships Google Benchmark only as a
// library for the build machine, not as sources to build for another system.
// Same interface, same idea: each benchmark runs enough iterations to last
// about half a second, as many times as its repetitions, and prints the
// median, mean and spread of the time per iteration and its counters.
//
// Options: --benchmark_filter=TEXT (names containing TEXT),
// --benchmark_repetitions=N; others of Google Benchmark are accepted and
// ignored, so scripts can pass the same flags to both.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchmark {

enum TimeUnit { kNanosecond, kMicrosecond, kMillisecond };

// The constructor is implicit and its arguments have defaults, so counters["Hits"] = 5 works: the
// map makes a zero entry, then the 5 becomes a Counter.
class Counter {
public:
    // With kAvgIterations RunOne divides the value by the iterations of the run: 5000 over 1000
    // iterations is shown as 5.
    enum Flags { kDefaults = 0, kAvgIterations = 1 };
    Counter(double AValue = 0, Flags AFlags = kDefaults) : Value(AValue), Flag(AFlags) {}
    double Value;
    Flags Flag;
};

// One run of a benchmark function with a fixed number of iterations. The function's range-for loop
// drives the clock: begin() starts it, and the comparison with end() that finds no iterations left
// stores the time. Without such a loop Seconds() stays 0.
class State {
public:
    State(std::vector<std::int64_t> ARanges, std::int64_t AIterations)
        : FRanges(std::move(ARanges)), FIterations(AIterations) {}

    std::int64_t range(std::size_t Index = 0) const { return FRanges.at(Index); }
    std::int64_t iterations() const { return FIterations; }
    void SetLabel(const std::string& ALabel) { FLabel = ALabel; }
    // Time between the two is not counted.
    void PauseTiming() { FPausedAt = std::chrono::steady_clock::now(); }
    // Adds to what earlier pairs gathered, so a loop can pause many times. It measures from the
    // last FPausedAt, so each call needs a PauseTiming before it.
    void ResumeTiming() { FPaused += std::chrono::steady_clock::now() - FPausedAt; }
    // Does not leave the benchmark function: the loop ends at its next check. Before the loop it
    // works through FError, which makes begin() start with nothing left. A null message still gets
    // a text, since an empty FError means no error.
    void SkipWithError(const char* Message) {
        FError = Message ? Message : "error";
        FLeft = 0;
    }

    struct [[maybe_unused]] TValue {};
    struct TIterator {
        State* FState;
        // The comparison does the counting, which is why ++ is empty and the other iterator is
        // ignored. It must be made exactly once per pass, as a range-for does.
        bool operator!=(const TIterator&) const { return FState->KeepRunning(); }
        void operator++() {}
        TValue operator*() const { return {}; }
    };
    TIterator begin() {
        FLeft = FError.empty() ? FIterations : 0;
        FStart = std::chrono::steady_clock::now();
        FPaused = {};
        return {this};
    }
    TIterator end() { return {this}; }

    std::map<std::string, Counter> counters;

    // For the runner.
    const std::string& Error() const { return FError; }
    const std::string& Label() const { return FLabel; }
    double Seconds() const { return FSeconds; }

private:
    bool KeepRunning() {
        if (FLeft > 0) {
            --FLeft;
            return true;
        }
        if (FSeconds == 0)
            FSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - FStart - FPaused)
                    .count();
        return false;
    }

    std::vector<std::int64_t> FRanges;
    std::int64_t FIterations;
    std::int64_t FLeft = 0;
    std::chrono::steady_clock::time_point FStart;
    std::chrono::steady_clock::time_point FPausedAt;
    std::chrono::steady_clock::duration FPaused{};
    double FSeconds = 0;
    std::string FError;
    std::string FLabel;
};

class Benchmark {
public:
    using TFunction = void (*)(State&);
    Benchmark(std::string AName, TFunction AFunction)
        : FName(std::move(AName)), FFunction(AFunction) {}

    Benchmark* Args(const std::vector<std::int64_t>& Values) {
        FArgs.push_back(Values);
        return this;
    }
    Benchmark* Arg(std::int64_t Value) { return Args({Value}); }
    Benchmark* DenseRange(std::int64_t First, std::int64_t Last) {
        for (std::int64_t Value = First; Value <= Last; ++Value)
            Arg(Value);
        return this;
    }
    // Every combination of one value from each list, the first list slowest.
    Benchmark* ArgsProduct(const std::vector<std::vector<std::int64_t>>& Lists) {
        // One empty row gives the first list something to extend: {1, 2} and {8, 9} grow it to
        // {1}, {2} and then {1, 8}, {1, 9}, {2, 8}, {2, 9}. An empty list among them leaves no
        // rows, so nothing is added.
        std::vector<std::vector<std::int64_t>> Rows{{}};
        for (const std::vector<std::int64_t>& List : Lists) {
            std::vector<std::vector<std::int64_t>> Longer;
            for (const std::vector<std::int64_t>& Row : Rows)
                for (std::int64_t Value : List) {
                    Longer.push_back(Row);
                    Longer.back().push_back(Value);
                }
            Rows = std::move(Longer);
        }
        for (const std::vector<std::int64_t>& Row : Rows)
            Args(Row);
        return this;
    }
    // The times are always wall-clock times here; these only keep the
    // benchmark's source the same as for Google Benchmark.
    Benchmark* UseRealTime() { return this; }
    Benchmark* MeasureProcessCPUTime() { return this; }
    Benchmark* Unit(TimeUnit AUnit) {
        FUnit = AUnit;
        return this;
    }
    Benchmark* Repetitions(int Count) {
        FRepetitions = Count;
        return this;
    }
    Benchmark* ReportAggregatesOnly(bool = true) { return this; }

    void Run(const std::string& Filter, int RepetitionsOverride) const {
        std::vector<std::vector<std::int64_t>> AllArgs = FArgs;
        // A benchmark without arguments still runs, under its bare name.
        if (AllArgs.empty()) AllArgs.push_back({});
        for (const std::vector<std::int64_t>& Ranges : AllArgs) {
            std::string Name = FName;
            for (std::int64_t Value : Ranges) {
                Name += '/';
                Name += std::to_string(Value);
            }
            // A plain text search, not a pattern, in the name with its arguments: Draw/8 also
            // picks Draw/80.
            if (Name.find(Filter) == std::string::npos) continue;
            RunOne(Name, Ranges, RepetitionsOverride > 0 ? RepetitionsOverride : FRepetitions);
        }
    }

private:
    void RunOne(const std::string& Name, const std::vector<std::int64_t>& Ranges, int Count) const {
        // Grow the iteration count until one run lasts long enough to time.
        std::int64_t Iterations = 1;
        // Tries 1, 10, 100 and so on until a run takes 0.05 s, then scales to half a second. At 1
        // us per iteration, 100000 take 0.1 s, and 100000 * 0.5 / 0.1 gives 500000. The times of
        // these runs are thrown away, but the function is really called for each.
        for (;;) {
            State Probe(Ranges, Iterations);
            FFunction(Probe);
            if (!Probe.Error().empty()) {
                std::printf("%-40s ERROR: %s\n", Name.c_str(), Probe.Error().c_str());
                return;
            }
            if (Probe.Seconds() >= 0.05 || Iterations >= 1000000000) {
                // The 1e-9 keeps the division off zero. The lower bound of 1 is for slow bodies:
                // one iteration of 2 s would scale to 0.25, which the cast cuts to 0.
                Iterations = std::max<std::int64_t>(
                    1, static_cast<std::int64_t>(static_cast<double>(Iterations) * 0.5 /
                                                 std::max(Probe.Seconds(), 1e-9)));
                break;
            }
            Iterations *= 10;
        }
        std::vector<double> Times;
        std::map<std::string, std::vector<double>> Counters;
        std::string Label;
        // Runs at least once even for a count of 0 or less, because the median below needs a
        // non-empty list.
        for (int Repetition = 0; Repetition < std::max(Count, 1); ++Repetition) {
            State Run(Ranges, Iterations);
            FFunction(Run);
            Times.push_back(Run.Seconds() / static_cast<double>(Iterations));
            Label = Run.Label();
            for (const auto& [Key, Value] : Run.counters)
                Counters[Key].push_back(Value.Flag == Counter::kAvgIterations
                                            ? Value.Value / static_cast<double>(Iterations)
                                            : Value.Value);
        }
        const double Scale = FUnit == kNanosecond ? 1e9 : FUnit == kMicrosecond ? 1e6 : 1e3;
        const char* UnitName = FUnit == kNanosecond ? "ns" : FUnit == kMicrosecond ? "us" : "ms";
        // Takes its list by value, so sorting leaves the caller's order alone. An even count
        // averages the middle two: 4, 1, 3, 2 gives 2.5.
        const auto Median = [](std::vector<double> Values) {
            std::sort(Values.begin(), Values.end());
            const std::size_t Half = Values.size() / 2;
            return Values.size() % 2 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
        };
        double Mean = 0;
        for (double Time : Times)
            Mean += Time / static_cast<double>(Times.size());
        // The variance, divided by the full count, so a single repetition gives 0. It is in
        // seconds squared, so the root must be taken before Scale is applied.
        double Spread = 0;
        for (double Time : Times)
            Spread += (Time - Mean) * (Time - Mean) / static_cast<double>(Times.size());
        std::string CounterText = Label.empty() ? "" : " " + Label;
        for (const auto& [Key, Values] : Counters)
            CounterText.append(" ").append(Key).append("=").append(std::to_string(Median(Values)));
        std::printf("%-40s %10.3f %s %12lld%s\n", (Name + "_median").c_str(), Median(Times) * Scale,
                    UnitName, static_cast<long long>(Iterations), CounterText.c_str());
        std::printf("%-40s %10.3f %s\n", (Name + "_mean").c_str(), Mean * Scale, UnitName);
        std::printf("%-40s %10.3f %s\n", (Name + "_stddev").c_str(), std::sqrt(Spread) * Scale,
                    UnitName);
        std::fflush(stdout);
    }

    std::string FName;
    TFunction FFunction;
    std::vector<std::vector<std::int64_t>> FArgs;
    TimeUnit FUnit = kNanosecond;
    int FRepetitions = 1;
};

namespace internal {
struct TRegistry {
    std::vector<std::unique_ptr<Benchmark>> Benchmarks;
    std::string Filter;
    int Repetitions = 0;

    // Made on first use, because BENCHMARK registers from static initialisers, whose order across
    // source files is not fixed.
    static TRegistry& Get() {
        static TRegistry Registry;
        return Registry;
    }
};
inline Benchmark* Register(const char* Name, Benchmark::TFunction Function) {
    // Held by pointer, so the address returned stays good when the vector grows.
    TRegistry::Get().Benchmarks.push_back(std::make_unique<Benchmark>(Name, Function));
    return TRegistry::Get().Benchmarks.back().get();
}
} // namespace internal

inline void Initialize(int* Argc, char** Argv) {
    internal::TRegistry& Registry = internal::TRegistry::Get();
    for (int I = 1; I < *Argc; ++I) {
        const char* Arg = Argv[I];
        // 19 and 24 are the lengths of the option texts, so what follows the equals sign is the
        // value. For text that is no number atoi gives 0, which leaves each benchmark its own
        // repetition count.
        if (std::strncmp(Arg, "--benchmark_filter=", 19) == 0) Registry.Filter = Arg + 19;
        if (std::strncmp(Arg, "--benchmark_repetitions=", 24) == 0)
            Registry.Repetitions = std::atoi(Arg + 24);
    }
}
inline void RunSpecifiedBenchmarks() {
    std::printf("%-40s %13s %12s\n", "Benchmark", "Time", "Iterations");
    const internal::TRegistry& Registry = internal::TRegistry::Get();
    for (const auto& Entry : Registry.Benchmarks)
        Entry->Run(Registry.Filter, Registry.Repetitions);
}
inline void Shutdown() {}

} // namespace benchmark

// Two steps, because ## pastes its operands unexpanded: the outer macro first lets __LINE__ become
// a number.
#define GORVALD_BENCHMARK_JOIN2(A, B) A##B
#define GORVALD_BENCHMARK_JOIN(A, B) GORVALD_BENCHMARK_JOIN2(A, B)
// Ends without a semicolon, so settings can be chained: BENCHMARK(Draw)->Arg(8);
#define BENCHMARK(Function)                                                                        \
    static ::benchmark::Benchmark* GORVALD_BENCHMARK_JOIN(GorvaldBenchmark_, __LINE__) =           \
        ::benchmark::internal::Register(#Function, Function)
