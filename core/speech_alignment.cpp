#include "core/speech_alignment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

constexpr int kBands = 26;     // mel bands
constexpr int kCepstra = 12;   // c1..c12; c0, the level, is a feature of its own
constexpr int kDeltaSpan = 2;  // frames each side for the changes
constexpr int kStatic = kCepstra + 1;
constexpr int kFeatures = 2 * kStatic;
constexpr int kQuiet = kFeatures;  // 1 in a frame of a pause (not a feature of the distance)

using Frames = std::vector<std::array<float, kFeatures + 1>>;

// In-place radix-2 FFT of a power-of-two length.
void fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> a = x[i + k], b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
            }
        }
    }
}

double melOf(double hz) {
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}
double hzOf(double mel) {
    return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0);
}

// Subtracts each feature's mean over the frames and divides by its spread.
void normalise(Frames& frames, int first, int count) {
    if (frames.empty()) return;
    for (int k = first; k < first + count; ++k) {
        double sum = 0, squares = 0;
        for (const auto& f : frames) sum += f[k], squares += double(f[k]) * f[k];
        const double n = static_cast<double>(frames.size());
        const double mean = sum / n, spread = std::sqrt(std::max(squares / n - mean * mean, 0.0));
        for (auto& f : frames)
            f[k] = static_cast<float>((f[k] - mean) / (spread > 1e-9 ? spread : 1.0));
    }
}

// The features of each frame of `samples`, with mel bands up to `topHz`.
Frames featuresOf(const std::vector<int16_t>& samples, int rate, double topHz) {
    const double hop = rate * kAlignmentHopMs / 1000.0;
    const int window = static_cast<int>(std::lround(rate * kAlignmentWindowMs / 1000.0));
    size_t size = 1;
    while (size < static_cast<size_t>(window)) size <<= 1;
    const size_t count = static_cast<size_t>(std::ceil(static_cast<double>(samples.size()) / hop));

    // Triangular mel filters over the bins, from 80 Hz to topHz.
    const double low = melOf(80.0), high = melOf(topHz);
    std::vector<double> edges(kBands + 2);
    for (int b = 0; b < kBands + 2; ++b)
        edges[b] = hzOf(low + (high - low) * b / (kBands + 1)) * static_cast<double>(size) / rate;
    std::vector<double> hamming(static_cast<size_t>(window));
    for (int i = 0; i < window; ++i)
        hamming[i] = 0.54 - 0.46 * std::cos(2 * std::numbers::pi * i / std::max(window - 1, 1));

    Frames frames(count);
    std::vector<std::complex<double>> x(size);
    std::array<double, kBands> bands{};
    std::vector<double> levels(count);  // the energy of each frame, in decibels
    for (size_t f = 0; f < count; ++f) {
        const auto start = static_cast<int64_t>(std::lround(static_cast<double>(f) * hop));
        std::fill(x.begin(), x.end(), 0.0);
        for (int i = 0; i < window; ++i) {
            const int64_t at = start + i;
            if (at < static_cast<int64_t>(samples.size()))
                x[static_cast<size_t>(i)] = samples[static_cast<size_t>(at)] * hamming[i];
        }
        fft(x);
        double total = 0;
        for (int b = 0; b < kBands; ++b) {
            double energy = 0;
            const double left = edges[b], centre = edges[b + 1], right = edges[b + 2];
            for (auto bin = static_cast<size_t>(std::ceil(left)); bin <= size / 2 && bin < right;
                 ++bin) {
                const double k = static_cast<double>(bin);
                const double weight =
                    k < centre ? (k - left) / (centre - left) : (right - k) / (right - centre);
                energy += weight * std::norm(x[bin]);
            }
            bands[b] = std::log(energy + 1e3);
            total += energy;
        }
        levels[f] = 10 * std::log10(total + 1);
        // The cepstra: a cosine transform of the log bands; c0 is their level.
        for (int c = 0; c <= kCepstra; ++c) {
            double sum = 0;
            for (int b = 0; b < kBands; ++b)
                sum += bands[b] * std::cos(std::numbers::pi * c * (b + 0.5) / kBands);
            frames[f][c == 0 ? kCepstra : c - 1] = static_cast<float>(sum);
        }
    }
    // A pause: 35 dB below the loudest frame.
    const double loudest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
    for (size_t f = 0; f < count; ++f) frames[f][kQuiet] = levels[f] < loudest - 35 ? 1.0f : 0.0f;
    normalise(frames, 0, kStatic);
    // The changes: the slope of each feature over the frames around.
    const auto n = static_cast<int64_t>(count);
    double denominator = 0;
    for (int d = 1; d <= kDeltaSpan; ++d) denominator += 2.0 * d * d;
    for (int64_t f = 0; f < n; ++f) {
        for (int k = 0; k < kStatic; ++k) {
            double sum = 0;
            for (int d = 1; d <= kDeltaSpan; ++d)
                sum += d * (frames[static_cast<size_t>(std::min(f + d, n - 1))][k] -
                            frames[static_cast<size_t>(std::max<int64_t>(f - d, 0))][k]);
            frames[static_cast<size_t>(f)][kStatic + k] = static_cast<float>(sum / denominator);
        }
    }
    normalise(frames, kStatic, kStatic);
    return frames;
}

// How much each feature counts in the distance of two frames: the level twice as much as a
// cepstrum (it tells pauses and closures apart), the changes half as much as what they change.
constexpr std::array<double, kFeatures> kWeights = [] {
    std::array<double, kFeatures> w{};
    for (int k = 0; k < kFeatures; ++k) w[k] = k < kStatic ? 1.0 : 0.5;
    w[kCepstra] = 2.0;
    w[kStatic + kCepstra] = 1.0;
    return w;
}();

double distance(const std::array<float, kFeatures + 1>& a,
                const std::array<float, kFeatures + 1>& b) {
    double sum = 0;
    for (int k = 0; k < kFeatures; ++k) sum += kWeights[k] * double(a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

// The frames of `b` that a path joins to each frame of `a`: from first[i] to last[i]. Empty when
// no path was found.
struct Joined {
    std::vector<int64_t> first, last;
};

// Where the path may go: for each frame of `a`, the frames of `b` from low[i] to high[i].
struct Band {
    std::vector<int64_t> low, high;
};

// The cheapest path from the first frames to the last within `band`. With `slopes` it takes
// diagonal steps, or a step of two frames on one side and one on the other, so that neither
// rendering is stretched to more than twice or less than half of the other anywhere; without, it
// may also stay on a frame of either side.
Joined warpWithin(const Frames& a, const Frames& b, const Band& band, bool slopes) {
    const auto n = static_cast<int64_t>(a.size()), m = static_cast<int64_t>(b.size());
    constexpr double kFar = std::numeric_limits<double>::infinity();
    // Rows of the cost (this one and the two before) and of the distances (this one and the one
    // before), each from its lowest frame of `b`; where each cell came from: 0 diagonal, 1 two
    // frames of `b` to one of `a` (without `slopes`: one of `b` alone), 2 two of `a` to one of
    // `b` (without: one of `a` alone), 3 one of `b` alone, 4 one of `a` alone.
    struct Row {
        int64_t low = 0;
        std::vector<double> values;
        double at(int64_t j) const {
            const int64_t k = j - low;
            return k >= 0 && k < static_cast<int64_t>(values.size())
                       ? values[static_cast<size_t>(k)]
                       : kFar;
        }
    };
    Row cost[3], near[2];
    std::vector<std::vector<uint8_t>> from(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        Row& c = cost[i % 3];
        const Row& c1 = cost[(i + 2) % 3];
        const Row& c2 = cost[(i + 1) % 3];
        Row& d = near[i % 2];
        const Row& d1 = near[(i + 1) % 2];
        c.low = d.low = band.low[static_cast<size_t>(i)];
        const int64_t high = band.high[static_cast<size_t>(i)];
        const size_t width = static_cast<size_t>(std::max<int64_t>(high - c.low + 1, 0));
        c.values.assign(width, kFar);
        d.values.resize(width);
        auto& steps = from[static_cast<size_t>(i)];
        steps.assign(width, 0);
        for (int64_t j = c.low; j <= high; ++j) {
            const size_t k = static_cast<size_t>(j - c.low);
            d.values[k] = distance(a[static_cast<size_t>(i)], b[static_cast<size_t>(j)]);
        }
        for (int64_t j = c.low; j <= high; ++j) {
            const size_t k = static_cast<size_t>(j - c.low);
            const double here = d.values[k];
            if (i == 0 && j == 0) {
                c.values[k] = here;
                continue;
            }
            double best = kFar;
            uint8_t step = 0;
            const auto consider = [&](double value, uint8_t s) {
                if (value < best) best = value, step = s;
            };
            if (i > 0 && j > 0) consider(c1.at(j - 1) + 2 * here, 0);
            if (slopes) {
                if (i > 0 && j > 1) consider(c1.at(j - 2) + 2 * d.at(j - 1) + here, 1);
                if (i > 1 && j > 0) consider(c2.at(j - 1) + 2 * d1.at(j) + here, 2);
                // The first row and column can only be reached straight along them; a pause
                // may be as long as it is in either rendering.
                const bool pause =
                    a[static_cast<size_t>(i)][kQuiet] > 0 && b[static_cast<size_t>(j)][kQuiet] > 0;
                if (i == 0 || pause) consider(c.at(j - 1) + here, 3);
                if (j == 0 || pause) consider(c1.at(j) + here, 4);
            } else {
                if (j > c.low) consider(c.at(j - 1) + here, 1);
                if (i > 0) consider(c1.at(j) + here, 2);
            }
            c.values[k] = best;
            steps[k] = step;
        }
    }
    if (cost[(n - 1) % 3].at(m - 1) == kFar) return {};
    // Back from the last frames to the first.
    Joined joined{std::vector<int64_t>(static_cast<size_t>(n), m),
                  std::vector<int64_t>(static_cast<size_t>(n), -1)};
    const auto join = [&](int64_t i, int64_t j) {
        auto& first = joined.first[static_cast<size_t>(i)];
        auto& last = joined.last[static_cast<size_t>(i)];
        first = std::min(first, j), last = std::max(last, j);
    };
    for (int64_t i = n - 1, j = m - 1; i >= 0 && j >= 0;) {
        join(i, j);
        if (i == 0 && j == 0) break;
        const int64_t k = j - band.low[static_cast<size_t>(i)];
        const auto& steps = from[static_cast<size_t>(i)];
        const uint8_t step =
            k >= 0 && k < static_cast<int64_t>(steps.size()) ? steps[static_cast<size_t>(k)] : 0;
        if (i == 0) {
            --j;
        } else if (j == 0) {
            --i;
        } else if (step == 0) {
            --i, --j;
        } else if (step == 1 && slopes && j > 1) {
            join(i, j - 1), --i, j -= 2;
        } else if (step == 2 && slopes && i > 1) {
            join(i - 1, j), i -= 2, --j;
        } else if (step == 1 || step == 3) {
            --j;
        } else {
            --i;
        }
    }
    // A frame of `a` the path stepped over takes the frames of the one before it.
    for (size_t i = 1; i < joined.first.size(); ++i) {
        if (joined.last[i] < 0) joined.first[i] = joined.last[i] = joined.last[i - 1];
    }
    return joined;
}

// Frames `factor` times as far apart: the mean of each run of frames.
Frames pooled(const Frames& frames, size_t factor) {
    Frames out((frames.size() + factor - 1) / factor);
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t end = std::min(frames.size(), (i + 1) * factor);
        for (int k = 0; k <= kQuiet; ++k) {
            double sum = 0;
            for (size_t f = i * factor; f < end; ++f) sum += frames[f][k];
            out[i][k] = static_cast<float>(sum / static_cast<double>(end - i * factor));
        }
        out[i][kQuiet] = out[i][kQuiet] > 0.99f ? 1.0f : 0.0f;
    }
    return out;
}

// Joins the frames of `a` to those of `b`. Short renderings are compared frame with frame; longer
// ones are first joined at a quarter of the resolution, and then frame by frame near that path.
Joined join(const Frames& a, const Frames& b) {
    constexpr int64_t kWholeCells = 4'000'000;  // 10 s against 10 s
    constexpr size_t kPool = 4;
    constexpr int64_t kNear = 3 * kPool;  // frames either side of the coarse path
    const auto n = static_cast<int64_t>(a.size()), m = static_cast<int64_t>(b.size());
    Band band{std::vector<int64_t>(static_cast<size_t>(n), 0),
              std::vector<int64_t>(static_cast<size_t>(n), m - 1)};
    if (n * m > kWholeCells) {
        const Joined coarse = join(pooled(a, kPool), pooled(b, kPool));
        for (int64_t i = 0; i < n; ++i) {
            const auto c = static_cast<size_t>(i) / kPool;
            band.low[static_cast<size_t>(i)] =
                std::max<int64_t>(0, coarse.first[c] * static_cast<int64_t>(kPool) - kNear);
            band.high[static_cast<size_t>(i)] = std::min<int64_t>(
                m - 1, (coarse.last[c] + 1) * static_cast<int64_t>(kPool) - 1 + kNear);
        }
    }
    Joined joined = warpWithin(a, b, band, true);
    // Two renderings more than twice as long as each other somewhere are joined as they can.
    if (joined.first.empty()) joined = warpWithin(a, b, band, false);
    return joined;
}

}  // namespace

std::vector<int64_t> warpPositions(const std::vector<int16_t>& from, int fromRate,
                                   const std::vector<int16_t>& to, int toRate,
                                   const std::vector<int64_t>& positions) {
    std::vector<int64_t> out(positions.size(), 0);
    if (to.empty() || fromRate <= 0 || toRate <= 0) return out;
    const auto fromLength = static_cast<int64_t>(from.size());
    const auto toLength = static_cast<int64_t>(to.size());
    std::vector<double> path;  // for each frame of `from`, the middle of those of `to` it joins
    if (!from.empty()) {
        const double top = std::min(7600.0, 0.475 * std::min(fromRate, toRate));
        const Joined joined = join(featuresOf(from, fromRate, top), featuresOf(to, toRate, top));
        for (size_t i = 0; i < joined.first.size(); ++i)
            path.push_back(0.5 * static_cast<double>(joined.first[i] + joined.last[i]));
    }
    const double fromHop = fromRate * kAlignmentHopMs / 1000.0;
    const double toHop = toRate * kAlignmentHopMs / 1000.0;
    int64_t last = 0;
    for (size_t p = 0; p < positions.size(); ++p) {
        const int64_t at = std::clamp<int64_t>(positions[p], 0, fromLength);
        int64_t mapped = 0;
        if (at <= 0) {
            mapped = 0;
        } else if (at >= fromLength) {
            mapped = toLength;
        } else if (!path.empty()) {
            // The frames are joined at their starts; between two, the place is interpolated.
            const double frame = static_cast<double>(at) / fromHop;
            const auto i = std::min(static_cast<size_t>(frame), path.size() - 1);
            const double next =
                i + 1 < path.size() ? path[i + 1] : static_cast<double>(toLength) / toHop;
            const double joinedFrame =
                path[i] + (next - path[i]) * (frame - static_cast<double>(i));
            mapped = std::llround(joinedFrame * toHop);
        }
        last = std::max(last, std::clamp<int64_t>(mapped, 0, toLength));
        out[p] = last;
    }
    return out;
}
