#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/audio_output.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/synthesiser.h"
#include "engine/voice_order.h"

// The speech engine made of synthesisers: the voices of all of them in one list, in the order
// voiceListOrder gives for `userLanguage` (voices that rank alike in the order of the
// synthesisers given); speech for the audio output is heard through `audio`, and its events are
// delivered on the GUI thread at the moment they are heard.
class SynthEngine final : public SpeechEngine {
public:
    // The synthesisers are called on one thread of the engine's own, never on the GUI thread.
    SynthEngine(std::vector<Synthesiser*> synthesisers, AudioOutput& audio,
                std::string userLanguage = localeLanguage());
    ~SynthEngine() override;
    std::unique_ptr<SpeechEngineVoice> connect() override;

private:
    std::vector<Synthesiser*> synthesisers_;
    AudioOutput& audio_;
    std::string userLanguage_;
    std::unique_ptr<class SynthesisThread> thread_;
};
