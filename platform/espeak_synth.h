#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/visemes.h"
#include "engine/synthesiser.h"

// Speech rendered by libespeak-ng: 16-bit mono samples and the phonemes with their starts.
struct Rendering {
    std::vector<int16_t> samples;
    std::vector<PhonemeMark> phonemes;
    int sampleRate = 0;
};

// Renders `text` (UTF-8) with the voice `voiceId` at `wordsPerMinute`, the samples scaled to
// `volume` percent. Markup is not interpreted. Raises an engine error with libespeak-ng's text.
Rendering renderSpeech(const std::string& voiceId, int wordsPerMinute, int volume,
                       const std::string& text);

// The visemes of speech of `text` rendered by another voice (`samples` at `sampleRate`): the
// phonemes of the same text rendered by libespeak-ng's voice `voiceId`, their times warped onto
// that speech (warpPositions). libespeak-ng speaks at the pace of the other speech, within its
// 80..450 words per minute, so that the two are alike in length before they are set against each
// other; `wordsPerMinute` is where it starts.
std::vector<VisemeMark> alignedVisemes(const std::string& voiceId, int wordsPerMinute,
                                       const std::string& text, const std::vector<int16_t>& samples,
                                       int sampleRate);

// The voices of libespeak-ng, rendered in the calling thread (the GUI thread: the library keeps
// global state).
std::unique_ptr<Synthesiser> makeEspeakSynthesiser();
