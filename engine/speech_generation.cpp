#include "engine/speech_generation.h"

#include <unistd.h>

#include <algorithm>

#include "core/bot_files.h"
#include "core/encoder.h"
#include "core/encoder_pool.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/phrase_file.h"
#include "core/progress.h"
#include "core/text16.h"
#include "core/viseme_log.h"
#include "core/visemes.h"

// A phrase begun: rendered and written into its WAV file, then encoded, then (with the audible
// pass) heard while its log fills.
struct SpeechGeneration::Phrase {
    int row = 0;
    SpeechSource source;  // what its speech is made from, for the record
    RenderedSpeech speech;
    std::optional<EncoderOutcome> encoded;
    bool heard = false;  // its audible pass is being heard
    std::string log;     // the viseme log that the audible pass fills
    std::exception_ptr logError;
};

SpeechGeneration::SpeechGeneration(TSpVoice& voice, TSpFileStream& file, QObject* owner)
    : QObject(owner), voice_(voice), file_(file) {
    connect(&voice_, &TSpVoice::visemeReached, this, &SpeechGeneration::heardViseme);
    connect(&voice_, &TSpVoice::streamEnded, this, &SpeechGeneration::heardEnd);
}

SpeechGeneration::~SpeechGeneration() {
    // An encoder still running gets its few seconds after the stop, and is ended then.
    stop_ = true;
    pool_.reset();
}

void SpeechGeneration::start(Request request) {
    request_ = std::move(request);
    running_ = true;
    stop_ = false;
    started_ = steadySeconds();
    end_ = End::kCompleted;
    failure_ = nullptr;
    outcomes_.clear();
    phrases_.clear();
    next_ = 0;
    making_.clear();
    makingIndex_ = 0;
    const int workers = request_.aloud ? 1 : EncoderPool::coreCount();
    // The pool tells of each encoder's end from its thread; the job takes it up on its own.
    pool_ = std::make_unique<EncoderPool>(workers, [this] {
        QMetaObject::invokeMethod(this, &SpeechGeneration::encoderEnded, Qt::QueuedConnection);
    });
    step();
}

void SpeechGeneration::stop() {
    stop_ = true;
}

void SpeechGeneration::step() {
    // One step a turn of the event loop: the window answers between the phrases.
    if (stepQueued_ || !running_) return;
    stepQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            stepQueued_ = false;
            if (mayBegin())
                beginPhrase();
            else if (phrases_.empty() && !rendering_)
                finish();
        },
        Qt::QueuedConnection);
}

bool SpeechGeneration::mayBegin() const {
    if (failure_ || stop_ || rendering_ || next_ >= request_.rows.size()) return false;
    // With the audible pass, one phrase after another; without it, one phrase waits for a
    // free core while the others are encoded.
    return request_.aloud ? phrases_.empty() : pool_->pending() <= pool_->workers();
}

void SpeechGeneration::beginPhrase() {
    try {
        auto phrase = std::make_unique<Phrase>();
        phrase->row = request_.rows[next_];
        const std::string entry = request_.entryOf(phrase->row);
        making_ = trimmed(phraseOf(entry));
        makingIndex_ = static_cast<int>(next_);
        showProgress();
        trace("Generate: " + making_);
        trace("Speech");
        BotFiles& bot = *request_.bot;
        phrase->source = bot.sourceOf(entry, request_.voiceNow());
        bot.forgetRow(phrase->row);
        ++next_;
        rendering_ = std::move(phrase);
        // Rendered on the synthesis thread while the window answers; the speech comes back as
        // an event.
        voice_.RenderLater(
            toUtf16(rendering_->source.phrase), this,
            [this](RenderedSpeech speech) { phraseRendered(std::move(speech)); },
            [this](std::exception_ptr error) {
                rendering_.reset();
                fail(error);
                step();
            });
    } catch (...) {
        fail(std::current_exception());
        step();
    }
}

void SpeechGeneration::phraseRendered(RenderedSpeech speech) {
    std::unique_ptr<Phrase> phrase = std::move(rendering_);
    // A little silence where the encoder's last frame would otherwise pad more than a frame:
    // the log then belongs to the MP3 within a frame, as it does to the WAV.
    const size_t added = encoderPaddingSamples(speech.samples.size(), speech.sampleRate);
    appendSilence(speech.visemes, static_cast<int64_t>(speech.samples.size()),
                  static_cast<int64_t>(added), speech.sampleRate);
    speech.samples.resize(speech.samples.size() + added, 0);
    phrase->speech = std::move(speech);
    try {
        const std::string wav = request_.bot->rowFile(phrase->row, ".wav");
        const std::string mp3 = request_.bot->rowFile(phrase->row, ".mp3");
        writeWave(phrase->speech, wav);
        trace("Generate MP3");
        const std::string folder = programFolder();
        pool_->submit({phrase->row, encoderProgram(folder), encoderArguments(folder, wav, mp3), mp3,
                       EncoderLimits{kEncoderTimeoutMs, &stop_}});
        phrases_.push_back(std::move(phrase));
    } catch (...) {
        fail(std::current_exception());
    }
    step();
}

void SpeechGeneration::writeWave(const RenderedSpeech& speech, const std::string& path) {
    try {
        file_.Open(toUtf16(path), SSFMCreateForWrite, true);
        file_.writeSamples(speech.samples.data(), speech.samples.size(), speech.sampleRate);
        file_.Close();
    } catch (...) {
        // What the failed write left (a WAV file cut short by a full disk) goes with it.
        try {
            file_.Close();
        } catch (...) {
        }
        ::unlink(path.c_str());
        throw;
    }
}

void SpeechGeneration::encoderEnded() {
    if (!pool_) return;
    for (const EncoderPool::Done& done : pool_->takeFinished()) {
        const auto it = std::find_if(phrases_.begin(), phrases_.end(),
                                     [&](const auto& p) { return p->row == done.row; });
        if (it == phrases_.end()) continue;
        trace(done.outcome.started ? format("exit code=%d", done.outcome.exitCode)
                                   : std::string("Error calling encoder"));
        ::unlink(request_.bot->rowFile(done.row, ".wav").c_str());  // a failure is ignored
        finishPhrase(**it, done.outcome);
    }
    showProgress();
    step();
}

void SpeechGeneration::finishPhrase(Phrase& phrase, const EncoderOutcome& outcome) {
    const std::string log = request_.bot->rowFile(phrase.row, ".txt");
    try {
        trace("Visemes");
        if (request_.aloud && !failure_) {
            // The log fills while the same speech is heard; its end finishes the phrase.
            writeVisemeLog(log, {});
            phrase.log = log;
            phrase.encoded = outcome;
            phrase.heard = true;
            voice_.Play(std::move(phrase.speech));  // its stream number stays
            return;
        }
        std::vector<SpeechViseme> visemes;
        for (const VisemeMark& v : phrase.speech.visemes)
            visemes.push_back({v.viseme, v.durationMs});
        writeVisemeLog(log, visemes);
        trace("Done");
        rowDone(phrase, outcome);
    } catch (...) {
        // Every phrase whose encoder has ended is finished, even after one of them failed: the
        // first failure ends the generation once they all are.
        fail(std::current_exception());
        std::erase_if(phrases_, [&](const auto& p) { return p.get() == &phrase; });
    }
}

void SpeechGeneration::heardViseme(int stream, int duration, unsigned int visemeId) {
    for (const auto& phrase : phrases_) {
        if (!phrase->heard || phrase->speech.stream != stream || phrase->logError) continue;
        try {
            appendVisemeLog(phrase->log, visemeId, duration);
        } catch (...) {
            // The log cannot be written: the events after this one are not logged, and the
            // error ends the generation once the phrase has been heard.
            phrase->logError = std::current_exception();
        }
    }
}

void SpeechGeneration::heardEnd(int stream) {
    const auto it = std::find_if(phrases_.begin(), phrases_.end(), [&](const auto& p) {
        return p->heard && p->speech.stream == stream;
    });
    if (it == phrases_.end()) return;
    Phrase& phrase = **it;
    phrase.heard = false;
    trace("Done");
    if (phrase.logError) {
        fail(phrase.logError);
        phrases_.erase(it);
    } else {
        rowDone(phrase, *phrase.encoded);
    }
    step();
}

void SpeechGeneration::rowDone(Phrase& phrase, const EncoderOutcome& outcome) {
    outcomes_.push_back(outcome);
    const int row = phrase.row;
    const SpeechSource source = phrase.source;
    const bool made = outcome.made();
    std::erase_if(phrases_, [&](const auto& p) { return p.get() == &phrase; });
    try {
        // A record that cannot be written ends the generation with its error: what it says is
        // what the bot's files are taken for at the next start.
        request_.bot->recordRow(row, source, made);
    } catch (...) {
        fail(std::current_exception());
    }
}

void SpeechGeneration::fail(std::exception_ptr failure) {
    if (!failure_) failure_ = failure;
}

void SpeechGeneration::finish() {
    running_ = false;
    pool_.reset();
    const bool stopped = outcomes_.size() < request_.rows.size();
    end_ = failure_ ? End::kFailed : stopped ? End::kStopped : End::kCompleted;
    emit finished();
}

void SpeechGeneration::trace(const std::string& text) const {
    if (request_.trace) request_.trace(text);
}

void SpeechGeneration::showProgress() {
    // With the audible pass, the phrase being made is the one heard; without it, the phrases
    // are counted as their encoders end.
    const int done = request_.aloud ? makingIndex_ : static_cast<int>(outcomes_.size());
    emit progressed(done, total(), makingIndex_, QString::fromStdString(making_));
}
