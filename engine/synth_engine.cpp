#include "engine/synth_engine.h"

#include <QObject>
#include <QTimer>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "core/text16.h"
#include "engine/audio_player.h"
#include "engine/synthesis_thread.h"

namespace {

// Where speech rendered on the synthesis thread is handed back to a voice on the GUI thread: the
// voice's receiver, as long as the voice lives.
struct Mailbox {
    std::mutex mutex;
    QObject* receiver = nullptr;
};

// A voice of the engine: the voice chosen, rate and volume, and the speech queued for the audio
// output.
class SynthVoice final : public SpeechEngineVoice {
public:
    SynthVoice(std::vector<Ref<ISpeechObjectToken>> voices,
               std::map<const ISpeechObjectToken*, Synthesiser*> owners, AudioOutput& audio,
               SynthesisThread& thread)
        : voices_(std::move(voices)),
          owners_(std::move(owners)),
          audio_(audio),
          thread_(thread),
          mailbox_(std::make_shared<Mailbox>()) {
        mailbox_->receiver = &receiver_;
        if (voices_.empty()) raiseEngineError("The speech engine has no voices installed.");
        voice_ = voices_.front();
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &receiver_, [this] { deliver(); });
    }
    ~SynthVoice() override {
        {
            // Speech still being rendered is dropped when it is done.
            const std::lock_guard lock(mailbox_->mutex);
            mailbox_->receiver = nullptr;
        }
        player_.reset();  // the audio thread lets go of it before the receiver of its wake-ups goes
    }

    void setSink(Sink sink) override { sink_ = std::move(sink); }
    Ref<ISpeechObjectTokens> voices() override { return Ref(new ISpeechObjectTokens(voices_)); }
    void setVoice(ISpeechObjectToken* token) override {
        if (!owners_.count(token)) raiseEngineError("The voice is not one of this engine's.");
        voice_ = token;
    }
    Ref<ISpeechObjectToken> voice() const override { return voice_; }
    int rate() const override { return rate_; }
    void setRate(int rate) override { rate_ = rate; }
    int volume() const override { return volume_; }
    void setVolume(int volume) override { volume_ = volume; }

    RenderedSpeech render(const std::u16string& text) override { return thread_.call(task(text)); }

    int renderLater(const std::u16string& text, Rendered done) override {
        std::function<RenderedSpeech()> rendering = task(text);
        const int stream = streams_;
        thread_.post([rendering = std::move(rendering), done = std::move(done), stream,
                      mailbox = mailbox_]() mutable {
            RenderedSpeech speech;
            std::exception_ptr error;
            try {
                speech = rendering();
            } catch (...) {
                error = std::current_exception();
                speech.stream = stream;
            }
            const std::lock_guard lock(mailbox->mutex);
            if (!mailbox->receiver) return;
            QMetaObject::invokeMethod(
                mailbox->receiver,
                [done = std::move(done), speech = std::move(speech), error]() mutable {
                    done(std::move(speech), error);
                },
                Qt::QueuedConnection);
        });
        return stream;
    }

    void play(RenderedSpeech speech) override {
        if (!player_)
            player_ = std::make_unique<AudioPlayer>(audio_, [this] {
                QMetaObject::invokeMethod(
                    &receiver_, [this] { deliver(); }, Qt::QueuedConnection);
            });
        player_->enqueue(speech.stream, std::move(speech.samples), speech.sampleRate,
                         std::move(speech.visemes));
    }

    bool waitUntilDone(int msTimeout) override {
        return !player_ || player_->waitUntilDone(msTimeout);
    }
    void purge() override {
        if (!player_) return;
        player_->purge();
        // What was heard of the purged speech is over: its visemes still due are not shown, its
        // end is delivered now.
        std::erase_if(pending_, [](const AudioPlayer::Notice& n) { return !n.end; });
        deliver();
    }

private:
    // The rendering of `text` as a request of its own, with the voice, rate and volume of now,
    // to be run on the synthesis thread.
    std::function<RenderedSpeech()> task(const std::u16string& text) {
        const int stream = ++streams_;
        return [synthesiser = owners_.at(voice_.get()), voice = voice_, rate = rate_,
                volume = volume_, utf8 = toUtf8(text), stream] {
            RenderedSpeech speech = synthesiser->render(*voice, rate, volume, utf8);
            speech.stream = stream;
            return speech;
        };
    }

    // Hands every notice whose time has come to the sink, in order, and sets the timer for the
    // next one.
    void deliver() {
        if (!player_) return;
        for (auto& notice : player_->takeNotices()) pending_.push_back(notice);
        while (!pending_.empty()) {
            const AudioPlayer::Notice notice = pending_.front();
            const double wait = notice.due - AudioPlayer::nowMs();
            if (wait > 0.5) {
                timer_.start(static_cast<int>(wait + 0.5));
                return;
            }
            pending_.pop_front();
            const int64_t position = notice.sample * 2;  // bytes of 16-bit audio
            if (notice.end) {
                if (!player_->busy()) audio_.rest();
                if (sink_.endStream) sink_.endStream(notice.stream, position);
            } else if (sink_.viseme) {
                const VisemeMark& v = notice.viseme;
                sink_.viseme(notice.stream, position, v.durationMs, v.nextViseme, v.feature,
                             v.viseme);
            }
        }
    }

    const std::vector<Ref<ISpeechObjectToken>> voices_;
    const std::map<const ISpeechObjectToken*, Synthesiser*> owners_;
    AudioOutput& audio_;
    SynthesisThread& thread_;
    std::shared_ptr<Mailbox> mailbox_;
    Ref<ISpeechObjectToken> voice_;
    int rate_ = 0;
    int volume_ = 100;
    int streams_ = 0;
    Sink sink_;
    QObject receiver_;
    QTimer timer_;
    std::deque<AudioPlayer::Notice> pending_;
    std::unique_ptr<AudioPlayer> player_;
};

}  // namespace

SynthEngine::SynthEngine(std::vector<Synthesiser*> synthesisers, AudioOutput& audio,
                         std::string userLanguage)
    : synthesisers_(std::move(synthesisers)),
      audio_(audio),
      userLanguage_(std::move(userLanguage)),
      thread_(std::make_unique<SynthesisThread>()) {}

SynthEngine::~SynthEngine() = default;

std::unique_ptr<SpeechEngineVoice> SynthEngine::connect() {
    std::vector<Ref<ISpeechObjectToken>> found;
    std::vector<VoiceRank> ranks;
    std::map<const ISpeechObjectToken*, Synthesiser*> owners;
    // The synthesisers are asked on their own thread, as for every rendering.
    thread_->call([&] {
        for (Synthesiser* synthesiser : synthesisers_) {
            for (Ref<ISpeechObjectToken>& token : synthesiser->voices()) {
                owners[token.get()] = synthesiser;
                ranks.push_back(
                    {toUtf8(token->GetAttribute(u"Language")), synthesiser->naturalness(*token)});
                found.push_back(std::move(token));
            }
        }
    });
    std::vector<Ref<ISpeechObjectToken>> voices;
    voices.reserve(found.size());
    for (const size_t i : voiceListOrder(ranks, userLanguage_)) voices.push_back(found[i]);
    return std::make_unique<SynthVoice>(std::move(voices), std::move(owners), audio_, *thread_);
}
