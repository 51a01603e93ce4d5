#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/visemes.h"
#include "engine/SpeechLib_TLB.h"

// A synthesiser renders RenderedSpeech (engine/SpeechLib_TLB.h): its samples, rate and visemes.

// A synthesiser behind the speech engine: its voices, and text rendered by one of them.
class Synthesiser {
public:
    virtual ~Synthesiser() = default;
    // The voices that can speak here, in the synthesiser's own order.
    virtual std::vector<Ref<ISpeechObjectToken>> voices() = 0;
    // How natural one of its voices sounds, for the order of the voice list (VoiceRank): 0 for a
    // formant or an 8 kHz voice, higher for one that sounds more like a person.
    virtual int naturalness(const ISpeechObjectToken&) const { return 0; }
    // Renders `text` (UTF-8, no markup) with `voice`, one of this synthesiser's voices, at `rate`
    // -10..10 and `volume` 0..100. Raises an engine error with the synthesiser's own text.
    virtual RenderedSpeech render(const ISpeechObjectToken& voice, int rate, int volume,
                                  const std::string& text) = 0;
};
