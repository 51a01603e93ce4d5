#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "engine/SpeechLib_TLB.h"

// A voice token with the texts a test gives it.
class ScriptedToken final : public ISpeechObjectToken {
public:
    ScriptedToken(std::u16string description, std::u16string name, std::u16string vendor,
                  std::u16string gender, std::u16string language)
        : description_(std::move(description)),
          name_(std::move(name)),
          vendor_(std::move(vendor)),
          gender_(std::move(gender)),
          language_(std::move(language)) {}
    std::u16string GetDescription(int) const override { return description_; }
    std::u16string GetAttribute(const std::u16string& a) const override;

private:
    std::u16string description_, name_, vendor_, gender_, language_;
};

// An engine whose voices, values and events a test scripts. It records every request. Speech
// played aloud is not delivered by itself unless `endAudibleAtOnce`: the test sends the events it
// wants.
class ScriptedEngine final : public SpeechEngineVoice {
public:
    // A rendering: what was said, with what, and its stream number (from 1, in order).
    struct Request {
        std::u16string text;
        int rate, volume;
        ISpeechObjectToken* voice;
        int stream;
    };

    void setSink(Sink sink) override { sink_ = std::move(sink); }
    Ref<ISpeechObjectTokens> voices() override;
    void setVoice(ISpeechObjectToken* token) override;
    Ref<ISpeechObjectToken> voice() const override { return voice_; }
    int rate() const override { return rate_; }
    void setRate(int rate) override;
    int volume() const override { return volume_; }
    void setVolume(int volume) override;
    // `fileSamples` silent samples at 22,050 Hz with the visemes of `visemes`.
    RenderedSpeech render(const std::u16string& text) override;
    // Records the request at once and hands its speech over at the next turn of the event loop
    // (or `renderError` when it is set).
    int renderLater(const std::u16string& text, Rendered done) override;
    // Records the stream in `played`; with `endAudibleAtOnce`, queues its visemes and its end.
    void play(RenderedSpeech speech) override;
    bool waitUntilDone(int) override { return true; }
    // Ends the audible requests not ended yet (their ends are queued on the GUI thread), and
    // records how many requests had come by then in `purges`.
    void purge() override;

    // Sends an event as the engine would, on the GUI thread.
    void endStream(int stream = 1) const;
    void viseme(uint32_t id, int duration, int stream = 1) const;

    // The texts rendered, and those of them played aloud.
    std::vector<std::u16string> rendered() const;
    std::vector<std::u16string> heard() const;

    std::vector<Ref<ISpeechObjectToken>> tokens;
    Ref<ISpeechObjectToken> voice_;
    int rate_ = 0;
    int volume_ = 100;
    std::vector<Request> requests;
    std::vector<int> played;  // the streams played aloud, in order
    // Every value set, in order: "voice <description>", "rate <n>", "volume <n>".
    std::vector<std::string> calls;
    // When true, every stream played ends at once (its visemes and its end are queued on the GUI
    // thread); when false the test sends them itself.
    bool endAudibleAtOnce = true;
    // When not empty, setting the rate fails with this engine error.
    std::string rateError;
    // When not empty, rendering fails with this engine error.
    std::string renderError;
    // The visemes of every rendering.
    std::vector<SpeechViseme> visemes;
    // Samples of every rendering.
    size_t fileSamples = 2205;
    std::vector<size_t> purges;

private:
    Sink sink_;
    mutable std::vector<int> unendedAudibleStreams_;
    QObject context_;  // queued events are dropped with the engine
};

// The speech engine installed during its life: every voice that connects gets a new
// ScriptedEngine; `engine` is the last one connected.
class ScriptedEngineScope final : public SpeechEngine {
public:
    ScriptedEngineScope() : install_(this) {}
    std::unique_ptr<SpeechEngineVoice> connect() override;

    ScriptedEngine* engine = nullptr;
    // Voices that the next engines list, and their rate and volume.
    std::vector<Ref<ISpeechObjectToken>> tokens;
    int rate = 0;
    int volume = 100;
    bool failToConnect = false;

private:
    Install<SpeechEngine> install_;
};

Ref<ISpeechObjectToken> scriptedVoice(const std::u16string& description,
                                      const std::u16string& language = u"en");
