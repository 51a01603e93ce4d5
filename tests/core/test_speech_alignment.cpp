// Moments of one rendering found in another: sounds of their own spectra, at other times and
// rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "core/speech_alignment.h"

namespace {

// A sound of its own: 0 silence, 1..4 two tones each, 5 hiss.
struct Piece {
    int sound;
    double ms;
};

// The pieces one after another at `rate`, and where each begins (in samples).
std::vector<int16_t> render(const std::vector<Piece>& pieces, int rate,
                            std::vector<int64_t>* starts = nullptr) {
    static const double kTones[][2] = {{0, 0}, {300, 2300}, {700, 1200}, {450, 3100}, {900, 1800}};
    std::mt19937 noise(7);
    std::normal_distribution<double> hiss(0, 2000);
    std::vector<int16_t> out;
    for (const Piece& p : pieces) {
        if (starts) starts->push_back(static_cast<int64_t>(out.size()));
        const auto count = static_cast<size_t>(p.ms * rate / 1000);
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / rate;
            double v = 0;
            if (p.sound == 5) {
                v = hiss(noise);
            } else if (p.sound > 0) {
                for (const double f : kTones[p.sound])
                    v += 5000 * std::sin(2 * std::numbers::pi * f * t);
            }
            out.push_back(static_cast<int16_t>(v));
        }
    }
    return out;
}

}  // namespace

// The same sounds, some longer or shorter and the pauses different, at another rate: each
// beginning is found within a frame or two.
TEST(SpeechAlignment, FindsEachSoundWhereTheOtherRenderingHasIt) {
    const std::vector<Piece> from = {{0, 100}, {1, 200}, {2, 150}, {0, 120}, {3, 250},
                                     {5, 100}, {4, 200}, {0, 80},  {1, 150}, {0, 100}};
    const std::vector<Piece> to = {{0, 60},  {1, 260}, {2, 110}, {0, 300}, {3, 200},
                                   {5, 140}, {4, 260}, {0, 40},  {1, 120}, {0, 150}};
    std::vector<int64_t> fromStarts, toStarts;
    const auto a = render(from, 22050, &fromStarts), b = render(to, 16000, &toStarts);
    fromStarts.push_back(static_cast<int64_t>(a.size()));
    toStarts.push_back(static_cast<int64_t>(b.size()));
    const std::vector<int64_t> found = warpPositions(a, 22050, b, 16000, fromStarts);
    ASSERT_EQ(found.size(), toStarts.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(found[i] / 16.0, toStarts[i] / 16.0, 2 * kAlignmentHopMs) << i;
    EXPECT_EQ(found.front(), 0);
    EXPECT_EQ(found.back(), static_cast<int64_t>(b.size()));
}

// A long text goes by a coarse path first; its sounds are found as well.
TEST(SpeechAlignment, FindsTheSoundsOfALongRendering) {
    std::vector<Piece> from, to;
    for (int i = 0; i < 60; ++i) {
        const int sound = 1 + i % 4;
        from.push_back({sound, 150.0 + 40 * (i % 3)});
        from.push_back({0, 80});
        to.push_back({sound, 120.0 + 50 * (i % 4)});
        to.push_back({0, i % 7 == 0 ? 400.0 : 60.0});
    }
    std::vector<int64_t> fromStarts, toStarts;
    const auto a = render(from, 16000, &fromStarts), b = render(to, 16000, &toStarts);
    ASSERT_GT(a.size(), 16000u * 15);  // more than the 10 s compared frame by frame
    const std::vector<int64_t> found = warpPositions(a, 16000, b, 16000, fromStarts);
    int far = 0;
    for (size_t i = 0; i < found.size(); ++i) far += std::abs(found[i] - toStarts[i]) > 16 * 20;
    EXPECT_EQ(far, 0);
}

// Whatever the input, the places lie within the other rendering and keep their order.
TEST(SpeechAlignment, PlacesStayWithinTheOtherRenderingInOrder) {
    const auto sound = render({{0, 50}, {1, 300}, {0, 50}}, 16000);
    const auto other = render({{1, 900}, {0, 20}}, 8000);  // three times as long
    const std::vector<int64_t> positions = {-5, 0, 100, 100, 4000, 4800, 6400, 99999};
    const struct {
        const char* what;
        std::vector<int16_t> from, to;
        std::vector<int64_t> expected;  // empty: only order and bounds
    } cases[] = {
        {"nothing to find them in", sound, {}, std::vector<int64_t>(positions.size(), 0)},
        {"nothing to find", {}, sound, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a much longer rendering", sound, other, {}},
        {"a much shorter rendering", other, sound, {}},
        {"silence", std::vector<int16_t>(8000), std::vector<int16_t>(4000), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = warpPositions(c.from, 16000, c.to, 8000, positions);
        ASSERT_EQ(found.size(), positions.size());
        if (!c.expected.empty()) {
            EXPECT_EQ(found, c.expected);
            continue;
        }
        EXPECT_EQ(found.front(), 0);
        EXPECT_EQ(found.back(), static_cast<int64_t>(c.to.size()));
        for (size_t i = 1; i < found.size(); ++i) EXPECT_GE(found[i], found[i - 1]) << i;
    }
}
