#pragma once

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/encoder.h"
#include "core/speech_record.h"
#include "engine/SpeechLib_TLB.h"

class BotFiles;
class EncoderPool;

// "Generate Speech" and "Generate changed": the speech of each row given made into its n.mp3 and
// its viseme log n.txt, as a job of steps that the event loop runs one after another, each
// started by an event (the end of an encoder, the end of a phrase heard, a stop asked for). Each
// phrase is rendered once: that speech is written into n.wav for the encoder, heard aloud in the
// audible pass while its visemes fill the log, or, without the audible pass, written into the log
// at once while the encoders of several phrases run side by side.
class SpeechGeneration : public QObject {
    Q_OBJECT
public:
    struct Request {
        BotFiles* bot = nullptr;  // whose rows are made, in its folder
        std::vector<int> rows;
        bool aloud = true;  // the audible pass
        // What the speech is made with, asked as each phrase is rendered (the voice, rate and
        // volume may change meanwhile): the engine's own.
        std::function<SpeechVoice()> voiceNow;
        // The entry of a row, read when its turn comes; may raise (a row that went away).
        std::function<std::string(int row)> entryOf;
        std::function<void(const std::string&)> trace;
    };
    enum class End { kCompleted, kStopped, kFailed };

    SpeechGeneration(TSpVoice& voice, TSpFileStream& file, QObject* owner);
    ~SpeechGeneration() override;

    // Starts at the next turn of the event loop.
    void start(Request request);
    // Stops after the phrase being made; an encoder still running gets a few seconds more.
    void stop();
    bool running() const { return running_; }
    bool stopRequested() const { return stop_; }
    // When it began, in seconds of the steady clock.
    double started() const { return started_; }

    // How the last generation ended, the failure that ended it, and how each phrase's encoder did.
    End end() const { return end_; }
    std::exception_ptr failure() const { return failure_; }
    const std::vector<EncoderOutcome>& outcomes() const { return outcomes_; }
    int total() const { return static_cast<int>(request_.rows.size()); }

signals:
    // `done` of the phrases are made; the `making`th (from 0) is being made now, saying `phrase`.
    void progressed(int done, int total, int making, const QString& phrase);
    void finished();

private:
    struct Phrase;
    void step();
    void beginPhrase();
    void phraseRendered(RenderedSpeech speech);
    void encoderEnded();
    void finishPhrase(Phrase& phrase, const EncoderOutcome& outcome);
    void rowDone(Phrase& phrase, const EncoderOutcome& outcome);
    void heardViseme(int stream, int duration, unsigned int visemeId);
    void heardEnd(int stream);
    void writeWave(const RenderedSpeech& speech, const std::string& path);
    void fail(std::exception_ptr failure);
    void finish();
    void trace(const std::string& text) const;
    void showProgress();
    bool mayBegin() const;

    TSpVoice& voice_;
    TSpFileStream& file_;
    Request request_;
    bool running_ = false;
    std::atomic<bool> stop_ = false;
    double started_ = 0;
    End end_ = End::kCompleted;
    std::exception_ptr failure_;
    std::vector<EncoderOutcome> outcomes_;
    size_t next_ = 0;                    // the place among the rows of the phrase to begin next
    std::unique_ptr<Phrase> rendering_;  // being rendered
    std::vector<std::unique_ptr<Phrase>> phrases_;  // rendered and encoded, and not yet done
    std::unique_ptr<EncoderPool> pool_;
    bool stepQueued_ = false;
    std::string making_;  // the phrase begun last
    int makingIndex_ = 0;
};
