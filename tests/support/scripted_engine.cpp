/*
 * Implements the scripted voice token and speech engine that tests drive. Each rendering records a
 * Request with the current rate, volume and voice, numbers it from 1 by arrival, and returns
 * silent samples with the scripted visemes laid out at 22,050 Hz. renderLater and play deliver
 * their results through calls queued on `context_`, so results reach the caller or sink at a later
 * event-loop turn and are dropped once the engine is destroyed. ScriptedEngineScope::connect
 * copies its voices, rate and volume into each new engine.
 */
#include "tests/support/scripted_engine.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "core/text16.h"

// Any attribute name other than these four yields a default-constructed string.
std::u16string ScriptedToken::GetAttribute(const std::u16string& a) const {
    if (a == u"Name") return name_;
    if (a == u"Vendor") return vendor_;
    if (a == u"Gender") return gender_;
    if (a == u"Language") return language_;
    return {};
}

Ref<ISpeechObjectTokens> ScriptedEngine::voices() {
    return Ref(new ISpeechObjectTokens(tokens));
}

void ScriptedEngine::setVoice(ISpeechObjectToken* token) {
    voice_ = token;
    // The token must not be null. The entry uses description 0 in UTF-8, e.g. "voice Test voice".
    calls.push_back("voice " + toUtf8(token->GetDescription(0)));
}

void ScriptedEngine::setRate(int rate) {
    // Raises before storing, so a failed call leaves both `rate_` and `calls` unchanged.
    if (!rateError.empty()) raiseEngineError(rateError);
    rate_ = rate;
    calls.push_back("rate " + std::to_string(rate));
}

void ScriptedEngine::setVolume(int volume) {
    volume_ = volume;
    calls.push_back("volume " + std::to_string(volume));
}

int ScriptedEngine::renderLater(const std::u16string& text, Rendered done) {
    std::exception_ptr error;
    RenderedSpeech speech;
    try {
        // render records the request before raising `renderError`, so `requests.size()` is the
        // failed request's own stream number: after two earlier requests it is 3.
        speech = render(text);
    } catch (...) {
        error = std::current_exception();
        speech.stream = static_cast<int>(requests.size());
    }
    const int stream = speech.stream;
    // Queued, so `done` runs only after this call has returned the stream number.
    QMetaObject::invokeMethod(
        &context_,
        [done = std::move(done), speech = std::move(speech), error]() mutable {
            done(std::move(speech), error);
        },
        Qt::QueuedConnection);
    return stream;
}

RenderedSpeech ScriptedEngine::render(const std::u16string& text) {
    // Stream numbers equal the request's index plus 1, which heard relies on.
    const int stream = static_cast<int>(requests.size()) + 1;
    requests.push_back({text, rate_, volume_, voice_.get(), stream});
    if (!renderError.empty()) raiseEngineError(renderError);
    RenderedSpeech speech;
    speech.samples.assign(fileSamples, 0);
    speech.sampleRate = 22050;
    int64_t at = 0;
    for (const SpeechViseme& v : visemes) {
        VisemeMark mark;
        mark.sample = at;
        mark.durationMs = v.durationMs;
        mark.viseme = v.id;
        speech.visemes.push_back(mark);
        // Integer division: 100 ms advances 2205 samples, 33 ms advances 727 (727650 / 1000).
        at += v.durationMs * 22050 / 1000;
    }
    speech.stream = stream;
    return speech;
}

void ScriptedEngine::play(RenderedSpeech speech) {
    played.push_back(speech.stream);
    // The stream stays pending until purge or the test's own endStream call.
    if (!endAudibleAtOnce) {
        unendedAudibleStreams_.push_back(speech.stream);
        return;
    }
    QMetaObject::invokeMethod(
        &context_,
        [this, stream = speech.stream, marks = speech.visemes] {
            for (const VisemeMark& m : marks) viseme(m.viseme, m.durationMs, stream);
            endStream(stream);
        },
        Qt::QueuedConnection);
}

void ScriptedEngine::purge() {
    purges.push_back(requests.size());
    // The list is emptied before the ends are queued. A second purge with no new plays therefore
    // queues nothing.
    for (const int stream : std::exchange(unendedAudibleStreams_, {}))
        QMetaObject::invokeMethod(
            &context_, [this, stream] { endStream(stream); }, Qt::QueuedConnection);
}

std::vector<std::u16string> ScriptedEngine::rendered() const {
    std::vector<std::u16string> texts;
    for (const Request& r : requests) texts.push_back(r.text);
    return texts;
}

std::vector<std::u16string> ScriptedEngine::heard() const {
    std::vector<std::u16string> texts;
    for (const int stream : played)
        texts.push_back(requests.at(static_cast<size_t>(stream - 1)).text);
    return texts;
}

void ScriptedEngine::endStream(int stream) const {
    // Removing the stream keeps a later purge from ending it a second time.
    std::erase(unendedAudibleStreams_, stream);
    // Does nothing if no sink has been set.
    if (sink_.endStream) sink_.endStream(stream, 0);
}

void ScriptedEngine::viseme(uint32_t id, int duration, int stream) const {
    if (sink_.viseme) sink_.viseme(stream, 0, duration, 0, 0, id);
}

std::unique_ptr<SpeechEngineVoice> ScriptedEngineScope::connect() {
    // Raises before a new engine exists, so `engine` still points at the previous one.
    if (failToConnect) raiseEngineError("The speech engine is not installed.");
    auto made = std::make_unique<ScriptedEngine>();
    made->tokens = tokens;
    made->rate_ = rate;
    made->volume_ = volume;
    // Non-owning: the caller owns the engine this points to.
    engine = made.get();
    return made;
}

// The description doubles as the token's Name attribute.
Ref<ISpeechObjectToken> scriptedVoice(const std::u16string& description,
                                      const std::u16string& language) {
    return Ref<ISpeechObjectToken>(
        new ScriptedToken(description, description, u"Test vendor", u"Female", language));
}
