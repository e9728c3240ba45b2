#pragma once
// The demo generator's own random numbers.  The standard engines and
// distributions differ between library versions, and one seed must give the
// same data everywhere.
#include <algorithm>
#include <cmath>
#include <cstdint>

class TDemoRandom {
public:
    explicit TDemoRandom(std::uint64_t seed) : FState(seed) {}

    // An independent stream for (seed, a, b): what one company draws does not
    // depend on how many others there are or in which order they are made.
    static TDemoRandom Stream(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) {
        return TDemoRandom(
            Mix(seed ^ Mix(a * 0x9E3779B97F4A7C15ull + Mix(b + 0x632BE59BD9B4E019ull))));
    }

    std::uint64_t Next() { return Mix(FState += 0x9E3779B97F4A7C15ull); }
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    bool Chance(double p) { return Uniform() < p; }

    // Marsaglia's polar method: two normal numbers from each accepted pair.
    double Normal() {
        if (FHasSpare) {
            FHasSpare = false;
            return FSpare;
        }
        double u, v, s;
        do {
            u = 2 * Uniform() - 1;
            v = 2 * Uniform() - 1;
            s = u * u + v * v;
        } while (s >= 1 || s == 0);
        double scale = std::sqrt(-2 * std::log(s) / s);
        FSpare = v * scale;
        FHasSpare = true;
        return u * scale;
    }
    double Normal(double mean, double sd) { return mean + sd * Normal(); }
    double LogNormal(double median, double sigma) { return median * std::exp(sigma * Normal()); }

private:
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t FState;
    double FSpare = 0;
    bool FHasSpare = false;
};
