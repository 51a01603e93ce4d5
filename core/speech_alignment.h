#pragma once

#include <cstdint>
#include <vector>

// Two renderings of the same text by different voices, set against each other: where a moment of
// one falls in the other. Both are cut into frames 5 ms apart and described by their spectra (mel
// cepstra without the level, each normalised over the utterance, with the normalised level and
// the changes of both); dynamic time warping joins the frames of the one to those of the other
// along the cheapest path from the first frames to the last that never goes back, within a band
// around the diagonal.

// Maps each sample position of `positions` (ascending; samples of `from` at `fromRate`) to the
// sample of `to` (at `toRate`) where that moment of `from` is heard: the start of `from` maps to
// the start of `to`, its end to the end of `to`. The result ascends as `positions` does and lies
// within `to`.
std::vector<int64_t> warpPositions(const std::vector<int16_t>& from, int fromRate,
                                   const std::vector<int16_t>& to, int toRate,
                                   const std::vector<int64_t>& positions);

// The frames of the features: 5 ms apart, each over 25 ms of audio.
inline constexpr double kAlignmentHopMs = 5.0;
inline constexpr double kAlignmentWindowMs = 25.0;
