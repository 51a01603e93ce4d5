/*
 * Writes speech into a WAV file with POSIX calls, and drives the speech engine for a voice. Open
 * truncates the file and writes a header with zero length, writeSamples appends raw samples and
 * counts their bytes, and Close writes the header again at offset 0 with that count. TSpVoice
 * forwards settings and speech to the engine connection made in its constructor, filters the
 * engine's events by eventInterests_, and tracks stream numbers so that async requests made before
 * a purge end without being played. Every failure is raised as an AppError of the engine kind.
 */
#include "engine/SpeechLib_TLB.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/errors.h"
#include "core/fileio.h"
#include "core/text16.h"
#include "core/wav.h"

[[noreturn]] void raiseEngineError(const std::string& text) {
    throw AppError(errkind::kEngine, text);
}

// Rate 0 gives 175; rate 5 gives 175·√3 ≈ 303.1, so 303; rate 10 gives 525, clamped to 450; rate
// -10 gives about 58.3, clamped to 80.
int wordsPerMinute(int rate) {
    const double wpm = 175.0 * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return std::clamp(static_cast<int>(std::lround(wpm)), 80, 450);
}

Ref<ISpeechObjectToken> ISpeechObjectTokens::Item(int Index) const {
    if (Index < 0 || Index >= Count())
        raiseEngineError(format("The voice index %d is out of range (%d voices).", Index, Count()));
    return tokens_[static_cast<size_t>(Index)];
}

// ------------------------------------------------------------------ file stream

TSpFileStream::TSpFileStream(QObject* owner) : QObject(owner) {}

TSpFileStream::~TSpFileStream() {
    Close();
}

// The DoEvents flag is ignored. Closing first completes a file still open before the stream is
// reused.
void TSpFileStream::Open(const std::u16string& FileName, SpeechStreamFileMode FileMode, bool) {
    if (FileMode != SSFMCreateForWrite && FileMode != SSFMCreate)
        raiseEngineError("The file stream can only be opened to create a file.");
    Close();
    path_ = toUtf8(FileName);
    clearForNewFile(path_);  // a link or another name there is not written through
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ < 0)
        raiseEngineError(format("The speech engine cannot create the file \"%s\". %s",
                                path_.c_str(), systemErrorText(errno).c_str()));
    // 22050 is only the placeholder header's rate; the first block of samples replaces it.
    sampleRate_ = 22050;
    dataBytes_ = 0;
    error_ = 0;
    // A placeholder header until Close knows the length; the samples follow it.
    const std::string header = wavHeader(sampleRate_, 0);
    if (::write(fd_, header.data(), header.size()) != static_cast<ssize_t>(header.size())) {
        // A short write that sets no errno is reported as a full disk.
        const int err = errno ? errno : ENOSPC;
        ::close(fd_);
        fd_ = -1;
        raiseEngineError(format("The speech engine cannot write the file \"%s\". %s", path_.c_str(),
                                systemErrorText(err).c_str()));
    }
}

void TSpFileStream::writeSamples(const int16_t* samples, size_t count, int sampleRate) {
    if (fd_ < 0) raiseEngineError("The file stream is not open.");
    // Only the rate of the first block counts; later blocks at another rate are written under it.
    if (dataBytes_ == 0) sampleRate_ = sampleRate;
    const char* bytes = reinterpret_cast<const char*>(samples);
    size_t left = count * sizeof(int16_t);
    // An interrupted write is retried, and a partial one goes on from where it stopped. A
    // zero-byte write counts as ENOSPC. Once error_ is set, every later call writes nothing and
    // raises again.
    while (left > 0 && !error_) {
        const ssize_t n = ::write(fd_, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            break;
        }
        bytes += n;
        left -= static_cast<size_t>(n);
        dataBytes_ += static_cast<uint64_t>(n);
    }
    if (error_)
        raiseEngineError(format("The speech engine cannot write the file \"%s\". %s", path_.c_str(),
                                systemErrorText(error_).c_str()));
}

void TSpFileStream::finishHeader() {
    const std::string header =
        wavHeader(sampleRate_, static_cast<uint32_t>(std::min<uint64_t>(dataBytes_, 0xFFFFFFD0u)));
    if (::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
        error_ = errno ? errno : EIO;
}

void TSpFileStream::Close() {
    if (fd_ < 0) return;
    // The header is finished even after a write error. fd_ is reset before raising, so a second
    // Close does nothing.
    finishHeader();
    const int err = error_;
    ::close(fd_);
    fd_ = -1;
    if (err)
        raiseEngineError(format("The speech engine cannot write the file \"%s\". %s", path_.c_str(),
                                systemErrorText(err).c_str()));
}

// ------------------------------------------------------------------ voice

TSpVoice::TSpVoice(QObject* owner) : QObject(owner) {
    // Both an absent engine and a failed connection end in the same error.
    if (SpeechEngine* engine = Installed<SpeechEngine>::get()) engine_ = engine->connect();
    if (!engine_) raiseEngineError("The speech engine is not available.");
    SpeechEngineVoice::Sink sink;
    sink.endStream = [this](int stream, int64_t position) { endOf(stream, position); };
    sink.viseme = [this](int stream, int64_t position, int duration, SpeechVisemeType next,
                         SpeechVisemeFeature feature, SpeechVisemeType current) {
        // The interest mask is checked before both the handler and the signal, so a masked event
        // reaches neither.
        if (!(eventInterests_ & SVEViseme)) return;
        if (OnViseme)
            OnViseme(this, stream, QVariant::fromValue<qlonglong>(position), duration, next,
                     feature, current);
        emit visemeReached(stream, duration, current);
    };
    engine_->setSink(std::move(sink));
}

TSpVoice::~TSpVoice() = default;

void TSpVoice::endOf(int stream, int64_t position) {
    if (!(eventInterests_ & SVEEndInputStream)) return;
    if (OnEndStream) OnEndStream(this, stream, QVariant::fromValue<qlonglong>(position));
    emit streamEnded(stream);
}

Ref<ISpeechObjectTokens> TSpVoice::GetVoices(const std::u16string&, const std::u16string&) {
    return engine_->voices();
}

Ref<ISpeechObjectToken> TSpVoice::Voice() const {
    return engine_->voice();
}

std::string voiceLanguage(const TSpVoice* voice) {
    const Ref<ISpeechObjectToken> token = voice ? voice->Voice() : Ref<ISpeechObjectToken>();
    return token ? toUtf8(token->GetAttribute(u"Language")) : std::string();
}

void TSpVoice::setVoice(ISpeechObjectToken* token) {
    if (!token) raiseEngineError("No voice was given.");
    engine_->setVoice(token);
}

int TSpVoice::Rate() const {
    return engine_->rate();
}
void TSpVoice::setRate(int rate) {
    engine_->setRate(std::clamp(rate, -10, 10));
}
int TSpVoice::Volume() const {
    return engine_->volume();
}
void TSpVoice::setVolume(int volume) {
    engine_->setVolume(std::clamp(volume, 0, 100));
}

int TSpVoice::Speak(const std::u16string& Text, int Flags) {
    if (Flags & SVSFPurgeBeforeSpeak) {
        // Marks every request made so far, including async ones still rendering; when their
        // results arrive they only report their end, with position 0.
        purgedThrough_ = lastStream_;
        engine_->purge();
        // An empty text after a purge starts no request and returns 0.
        if (Text.empty()) return 0;
    }
    // Async rendering is used only for the audio output. With a stream set, the speech is rendered
    // and written before Speak returns.
    if ((Flags & SVSFlagsAsync) && !output_) {
        lastStream_ =
            engine_->renderLater(Text, [this](RenderedSpeech speech, std::exception_ptr error) {
                if (speech.stream <= purgedThrough_)
                    endOf(speech.stream, 0);  // ended before it could be heard
                else if (error && OnRenderError)
                    OnRenderError(error);
                else if (!error)
                    engine_->play(std::move(speech));
            });
        return lastStream_;
    }
    RenderedSpeech speech = Render(Text);
    const int stream = speech.stream;
    if (output_)
        output_->writeSamples(speech.samples.data(), speech.samples.size(), speech.sampleRate);
    else
        engine_->play(std::move(speech));
    // The wait covers all queued speech, including earlier async requests. It also runs after
    // writing to a stream.
    if (!(Flags & SVSFlagsAsync)) engine_->waitUntilDone(-1);
    return stream;
}

RenderedSpeech TSpVoice::Render(const std::u16string& Text) {
    RenderedSpeech speech = engine_->render(Text);
    // Recording the stream number lets a later purge cover this request too.
    lastStream_ = speech.stream;
    return speech;
}

int TSpVoice::RenderLater(const std::u16string& Text, QObject* context,
                          std::function<void(RenderedSpeech)> done,
                          std::function<void(std::exception_ptr)> failed) {
    lastStream_ = engine_->renderLater(
        Text, [context = QPointer<QObject>(context), done = std::move(done),
               failed = std::move(failed)](RenderedSpeech speech, std::exception_ptr error) {
            // Once the context object is destroyed, neither callback runs. Requests made here are
            // not checked against purgedThrough_.
            if (!context) return;
            if (error)
                failed(error);
            else
                done(std::move(speech));
        });
    return lastStream_;
}

void TSpVoice::Play(RenderedSpeech speech) {
    engine_->play(std::move(speech));
}

bool TSpVoice::WaitUntilDone(int msTimeout) {
    return engine_->waitUntilDone(msTimeout);
}
