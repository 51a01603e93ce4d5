#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The order of the voice list. A newcomer meets first the voices of the user's language, the most
// natural of them first; then the natural voices of other languages; then all the others in
// their synthesisers' order. The order says nothing about what a voice is: a bot's stored voice
// is found by its description wherever it stands.

// What the order asks of a voice: its language tag as its Language attribute gives it ("de",
// "en-us"), and how natural it sounds (0 for a formant or an 8 kHz voice, higher for voices that
// sound more like a person).
struct VoiceRank {
    std::string language;
    int naturalness = 0;
};

// The natural German voice that start-up prefers after the design's own (SVOX Pico's), as its
// synthesiser names it.
inline constexpr const char* kNaturalGermanVoice = "Pico German (Germany)";

// The language of the user's locale as a tag ("de-de" for de_DE.UTF-8), from LC_ALL,
// LC_MESSAGES or LANG in that order; "en-us" when the locale names none (C, POSIX, unset).
std::string localeLanguage();

// The positions of `voices` in the order the list shows them: those whose primary language is
// the user's (`userLanguage`, a tag as localeLanguage gives it), the more natural first and, as
// natural, those of the user's region before those of no region before those of another; then
// the natural voices of other languages, the more natural first; then the rest. Voices that rank
// alike keep their order.
std::vector<size_t> voiceListOrder(const std::vector<VoiceRank>& voices,
                                   const std::string& userLanguage);
