#pragma once

// The speech engine boundary: the voice, the file stream, the voice tokens and the engine's
// events, as the rest of the program uses them. The engine behind it is a platform part
// (SpeechEngine), installed at program start; the boundary itself knows no synthesiser and no
// audio device.

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/installed.h"
#include "core/visemes.h"

// ------------------------------------------------------------------ constants

enum SpeechVoiceSpeakFlags : int { SVSFDefault = 0, SVSFlagsAsync = 1, SVSFPurgeBeforeSpeak = 2 };
enum SpeechStreamFileMode : int {
    SSFMOpenForRead = 0,
    SSFMOpenReadWrite = 1,
    SSFMCreate = 2,
    SSFMCreateForWrite = 3,
};
enum SpeechVoiceEvents : int {
    SVEStartInputStream = 2,
    SVEEndInputStream = 4,
    SVEVoiceChange = 8,
    SVEBookmark = 16,
    SVEWordBoundary = 32,
    SVEPhoneme = 64,
    SVESentenceBoundary = 128,
    SVEViseme = 256,
    SVEAudioLevel = 512,
    SVEPrivate = 32768,
    SVEAllEvents = 33790,
};
using SpeechVisemeType = uint32_t;
using SpeechVisemeFeature = uint32_t;

// ------------------------------------------------------------------ reference counting

// An engine object shared by counted references; it is deleted when the last one is released.
class RefCounted {
public:
    void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
    void Release() const {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int references() const { return count_.load(); }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    mutable std::atomic<int> count_{0};
};

// A counted reference: takes one reference while it holds an object, releases it at the end.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : p_(object) {  // NOLINT: implicit, like a raw interface pointer
        if (p_) p_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.p_) {}
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~Ref() {
        if (p_) p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// ------------------------------------------------------------------ tokens

// A voice token: one installed voice.
class ISpeechObjectToken : public RefCounted {
public:
    // The voice's display name.
    virtual std::u16string GetDescription(int Locale) const = 0;
    // "Name", "Vendor", "Gender" or "Language"; empty for an attribute the voice does not have.
    virtual std::u16string GetAttribute(const std::u16string& AttributeName) const = 0;
};

// The collection of tokens that GetVoices returns.
class ISpeechObjectTokens : public RefCounted {
public:
    explicit ISpeechObjectTokens(std::vector<Ref<ISpeechObjectToken>> tokens)
        : tokens_(std::move(tokens)) {}
    int Count() const { return static_cast<int>(tokens_.size()); }
    // Raises an engine error for an index outside 0..Count - 1.
    Ref<ISpeechObjectToken> Item(int Index) const;

private:
    std::vector<Ref<ISpeechObjectToken>> tokens_;
};

// ------------------------------------------------------------------ speech

// Speech rendered by the engine: 16-bit mono samples at the voice's own rate, the visemes along
// them from the first sample to the last, the stream number of the request, and the text it
// said. Written into a file or played aloud (or both), it is the same speech.
struct RenderedSpeech {
    std::vector<int16_t> samples;
    int sampleRate = 0;
    std::vector<VisemeMark> visemes;
    int stream = 0;
};

// ------------------------------------------------------------------ streams

// Where a voice's speech goes: the audio output (the default) or a stream such as a file.
class ISpeechBaseStream {
public:
    virtual ~ISpeechBaseStream() = default;
    // Takes rendered speech: 16-bit mono samples at `sampleRate`.
    virtual void writeSamples(const int16_t* samples, size_t count, int sampleRate) = 0;
};

// A WAV file that speech is rendered into.
class TSpFileStream : public QObject, public ISpeechBaseStream {
public:
    explicit TSpFileStream(QObject* owner);
    ~TSpFileStream() override;

    // Creates the file (mode SSFMCreateForWrite) and keeps it open for the speech to come.
    // Raises an engine error when it cannot be created.
    void Open(const std::u16string& FileName, SpeechStreamFileMode FileMode = SSFMOpenForRead,
              bool DoEvents = false);
    // Completes the WAV file and closes it. Does nothing when it is not open.
    void Close();
    bool isOpen() const { return fd_ >= 0; }

    void writeSamples(const int16_t* samples, size_t count, int sampleRate) override;

private:
    void finishHeader();
    int fd_ = -1;
    std::string path_;
    int sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
    int error_ = 0;
};

// ------------------------------------------------------------------ the engine behind a voice

// What a voice asks of the engine.
class SpeechEngineVoice {
public:
    struct Sink {
        std::function<void(int stream, int64_t position)> endStream;
        std::function<void(int stream, int64_t position, int duration, SpeechVisemeType next,
                           SpeechVisemeFeature feature, SpeechVisemeType current)>
            viseme;
    };
    virtual ~SpeechEngineVoice() = default;
    // Where the engine delivers its events, on the GUI thread.
    virtual void setSink(Sink sink) = 0;
    virtual Ref<ISpeechObjectTokens> voices() = 0;
    virtual void setVoice(ISpeechObjectToken* token) = 0;
    virtual Ref<ISpeechObjectToken> voice() const = 0;
    virtual int rate() const = 0;
    virtual void setRate(int rate) = 0;
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;
    // Renders `text` with the voice, rate and volume set now, as a request with a stream
    // number of its own, and waits for it.
    virtual RenderedSpeech render(const std::u16string& text) = 0;
    // The same without waiting: returns the request's stream number at once, and hands the
    // speech (or the synthesiser's error) to `done` on the GUI thread at a later turn of its
    // event loop, never before this returns.
    using Rendered = std::function<void(RenderedSpeech speech, std::exception_ptr error)>;
    virtual int renderLater(const std::u16string& text, Rendered done) = 0;
    // Queues rendered speech for the audio output; its events carry its stream number.
    virtual void play(RenderedSpeech speech) = 0;
    // Waits until all queued speech has been heard; false when `msTimeout` (-1: none) ran out.
    virtual bool waitUntilDone(int msTimeout) = 0;
    // Ends at once all speech queued for the audio output, the part being heard too; the end
    // of each such stream is delivered as usual, its visemes still to come are not.
    virtual void purge() = 0;
};

// The speech engine, a platform part: what a voice connects to.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // A new voice of the engine; raises an engine error when it cannot connect.
    virtual std::unique_ptr<SpeechEngineVoice> connect() = 0;
};

// ------------------------------------------------------------------ the voice

class TSpVoice : public QObject {
    Q_OBJECT
public:
    // Connects to the speech engine installed; raises an engine error when it cannot, and "The
    // speech engine is not available." when there is none.
    explicit TSpVoice(QObject* owner);
    ~TSpVoice() override;

    int EventInterests() const { return eventInterests_; }
    void setEventInterests(int interests) { eventInterests_ = interests; }

    // The installed voices; both attribute strings are ignored.
    Ref<ISpeechObjectTokens> GetVoices(const std::u16string& RequiredAttributes = {},
                                       const std::u16string& OptionalAttributes = {});
    Ref<ISpeechObjectToken> Voice() const;
    void setVoice(ISpeechObjectToken* token);
    int Rate() const;
    void setRate(int rate);  // -10..10; clamped
    int Volume() const;
    void setVolume(int volume);  // 0..100; clamped
    // The output: nullptr is the audio output.
    ISpeechBaseStream* AudioOutputStream() const { return output_; }
    void setAudioOutputStream(ISpeechBaseStream* stream) { output_ = stream; }
    bool AllowAudioOutputFormatChangesOnNextSet() const { return allowFormatChanges_; }
    void setAllowAudioOutputFormatChangesOnNextSet(bool allow) { allowFormatChanges_ = allow; }

    // Speaks `Text` into the current output. With SVSFlagsAsync it returns at once (speech for
    // the audio output is rendered meanwhile, and heard once it is; an error of the synthesiser
    // then goes to OnRenderError); otherwise when the speech has been rendered (and heard). With
    // SVSFPurgeBeforeSpeak, whatever is still heard, queued or being rendered for the audio
    // output ends first (an empty `Text` then only ends it). Returns the stream number.
    int Speak(const std::u16string& Text, int Flags = SVSFDefault);
    // Waits until everything queued has been rendered; -1: no time limit.
    bool WaitUntilDone(int msTimeout);
    // Renders `Text` with the voice, rate and volume set now, and keeps it: the same speech can
    // be written into a file and then heard (Play), and both are one request of one stream
    // number.
    RenderedSpeech Render(const std::u16string& Text);
    // Renders `Text` without waiting, and hands the speech to `done` (or the error to `failed`)
    // on the GUI thread at a later turn of its event loop, unless `context` is gone by then.
    // Returns the stream number.
    int RenderLater(const std::u16string& Text, QObject* context,
                    std::function<void(RenderedSpeech)> done,
                    std::function<void(std::exception_ptr)> failed);
    // Speaks rendered speech aloud, with its own stream number and its visemes.
    void Play(RenderedSpeech speech);
    // An error of the synthesiser for speech asked for with SVSFlagsAsync, once it is known.
    std::function<void(std::exception_ptr)> OnRenderError;

    // Events, delivered on the GUI thread while it processes its messages: to the handlers
    // below, and then as the signals streamEnded and visemeReached.
    std::function<void(QObject* ASender, int StreamNumber, const QVariant& StreamPosition)>
        OnEndStream;
    std::function<void(QObject* ASender, int StreamNumber, const QVariant& StreamPosition,
                       int Duration, SpeechVisemeType NextVisemeId, SpeechVisemeFeature Feature,
                       SpeechVisemeType CurrentVisemeId)>
        OnViseme;

signals:
    void streamEnded(int stream);
    void visemeReached(int stream, int duration, unsigned int visemeId);

private:
    // The end of a stream, to the handler and the signal.
    void endOf(int stream, int64_t position);
    std::unique_ptr<SpeechEngineVoice> engine_;
    int lastStream_ = 0;     // the stream number of the last request
    int purgedThrough_ = 0;  // requests up to this one end without being heard
    int eventInterests_ = SVEAllEvents;
    ISpeechBaseStream* output_ = nullptr;
    bool allowFormatChanges_ = true;
};

// The Language attribute of the voice that `voice` speaks with ("de", "en-gb" ...); "" when it
// has none.
std::string voiceLanguage(const TSpVoice* voice);

// Maps a rate of -10..10 onto words per minute: 0 is 175, each step a factor of 3^(1/10),
// clamped to 80..450.
int wordsPerMinute(int rate);

// Raises the engine's error with its text.
[[noreturn]] void raiseEngineError(const std::string& text);
