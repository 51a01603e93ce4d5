// The generation job without a window: a scripted engine, an encoder that writes a silent frame,
// a bot in a temporary workspace, and the event loop turning until the job says it has ended.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <mutex>

#include "core/bot_files.h"
#include "core/encoder.h"
#include "core/installed.h"
#include "core/text16.h"
#include "engine/speech_generation.h"
#include "tests/support/files.h"
#include "tests/support/scripted_engine.h"

namespace fs = std::filesystem;

namespace {

// Writes one silent MPEG audio frame at the MP3 path and ends with exit code 0, from the
// encoders' threads; records the MP3 paths.
class FrameEncoder final : public EncoderSpawner {
public:
    FrameEncoder() : install_(this) {}
    EncoderOutcome run(const std::string&, const std::vector<std::string>& arguments,
                       const EncoderLimits&) override {
        // 417 zero bytes with the four given bytes written over their start.
        std::string frame(417, '\0');
        frame.replace(0, 4, "\xFF\xFB\x90\x64", 4);
        // The last argument is taken as the MP3 path.
        writeFile(arguments.back(), frame);
        // Encoders may run on several threads at once, so the list is appended under the mutex.
        const std::lock_guard lock(mutex_);
        encoded.push_back(fileNameOfPath(arguments.back()));
        // Only started is set. The traces of each phrase are expected to show exit code 0 from the
        // remaining defaults.
        EncoderOutcome outcome;
        outcome.started = true;
        return outcome;
    }
    static std::string fileNameOfPath(const std::string& path) {
        // With no slash, rfind gives npos, and npos + 1 wraps to 0, so a bare name is returned
        // whole.
        return path.substr(path.rfind('/') + 1);
    }
    std::vector<std::string> encoded;

private:
    std::mutex mutex_;
    // Declared after mutex_ and encoded, so it is constructed after them and destroyed before
    // them.
    Install<EncoderSpawner> install_;
};

struct Generation : ::testing::Test {
    // Declared first, so the scripted engine exists before the voice, stream and bot below are
    // made, and outlives them.
    ScriptedEngineScope scope;
    TempWorkspace workspace;
    FrameEncoder encoder;
    std::unique_ptr<TSpVoice> voice;
    TSpFileStream stream{nullptr};
    BotFiles bot;
    // Each entry is keyword=phrase. The phrase is expected to be trimmed (" Hallo Welt " becomes
    // "Hallo Welt"), and "GmbH" is spoken as its pronunciation from the file written below.
    std::vector<std::string> entries = {"a= Hallo Welt ", "b=GmbH", "c=Tschüss"};
    std::vector<std::string> traces;
    std::vector<std::string> progress;

    Generation() {
        // Two voices let a test switch from Anna to Ben during a run; rate 2 and volume 90 appear
        // in every recorded row.
        scope.tokens = {scriptedVoice(u"Anna"), scriptedVoice(u"Ben")};
        voice = std::make_unique<TSpVoice>(nullptr);
        voice->setVoice(scope.tokens[0].get());
        voice->setRate(2);
        voice->setVolume(90);
        // Each pair is a viseme and its duration in milliseconds, as the .txt logs show.
        engine().visemes = {{11, 120}, {0, 80}};
        workspace.addBot("bot");
        writeFile(workspace.bot("bot") + "pronunciations.txt", "GmbH=G m b H\r\n");
        EXPECT_TRUE(bot.open("bot"));
        bot.readPronunciations();
    }
    ScriptedEngine& engine() const { return *scope.engine; }
    // Read at call time, so a voice changed during a run is seen by the phrase made next.
    SpeechVoice voiceNow() const {
        return {toUtf8(voice->Voice()->GetDescription(0)), voice->Rate(), voice->Volume()};
    }
    std::string file(const std::string& name) const { return workspace.bot("bot") + name; }
    // Progress is connected before start so the first report is caught; the event loop then turns
    // for up to 60 seconds until the job is no longer running.
    SpeechGeneration::End run(SpeechGeneration& job, std::vector<int> rows, bool aloud) {
        QObject::connect(&job, &SpeechGeneration::progressed,
                         [this](int done, int total, int making, const QString& phrase) {
                             progress.push_back(std::to_string(done) + "/" + std::to_string(total) +
                                                " " + std::to_string(making) + " " +
                                                phrase.toStdString());
                         });
        // The job gets the bot, the rows and whether to speak aloud, plus callbacks for the
        // current voice, a row's entry text (at() throws past the end) and each trace line.
        job.start({&bot, std::move(rows), aloud, [this] { return voiceNow(); },
                   [this](int row) { return entries.at(static_cast<size_t>(row)); },
                   [this](const std::string& text) { traces.push_back(text); }});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !job.running(); }, 60000));
        return job.end();
    }
};

}  // namespace

TEST_F(Generation, EachPhraseIsRenderedOnceAndItsLogComesFromThatSpeech) {
    // Speech that ends 10 samples into an encoder frame: 82 samples of silence follow it, and its
    // last viseme lasts on with them (209 ms of speech become 213).
    engine().fileSamples = 576 * 8 + 10;
    engine().visemes = {{11, 120}, {0, 89}};
    // The same job runs with and without the audible pass; the rendered speech and the files must
    // not differ between the two.
    for (const bool aloud : {true, false}) {
        SCOPED_TRACE(aloud ? "with the audible pass" : "without it");
        // Cleared so each pass checks only its own requests and playback.
        engine().requests.clear();
        engine().played.clear();
        SpeechGeneration job(*voice, stream, nullptr);
        EXPECT_EQ(run(job, {0, 1, 2}, aloud), SpeechGeneration::End::kCompleted);
        // Trimmed and pronounced, rendered once each; heard aloud when asked for.
        const std::vector<std::u16string> spoken = {u"Hallo Welt", u"G m b H", u"Tschüss"};
        EXPECT_EQ(engine().rendered(), spoken);
        EXPECT_EQ(engine().heard(), aloud ? spoken : std::vector<std::u16string>{});
        for (int n = 0; n < 3; ++n) {
            const std::string row = std::to_string(n);
            // The first viseme keeps its 120 ms; only the last grows, from 89 to 93, taking in the
            // added silence.
            EXPECT_EQ(readFile(file(row + ".txt")), "11 120\r\n0 93\r\n") << n;
            EXPECT_TRUE(exists(file(row + ".mp3"))) << n;
            EXPECT_FALSE(exists(file(row + ".wav"))) << n;
            // Each row records the phrase as it was spoken after its pronunciation, with the voice
            // name, rate and volume used for it.
            EXPECT_EQ(bot.record().rows.at(n),
                      (SpeechSource{toUtf8(spoken[static_cast<size_t>(n)]), "Anna", 2, 90}));
        }
        EXPECT_EQ(job.outcomes().size(), 3u);
        // Traces and progress are checked only in the audible pass; both are cleared after each
        // pass.
        if (aloud) {
            const std::vector<std::string> one = {"Speech", "Generate MP3", "exit code=0",
                                                  "Visemes", "Done"};
            std::vector<std::string> expected;
            for (const char* phrase : {"Hallo Welt", "GmbH", "Tschüss"}) {
                expected.push_back(std::string("Generate: ") + phrase);
                expected.insert(expected.end(), one.begin(), one.end());
            }
            EXPECT_EQ(traces, expected);
            EXPECT_EQ(progress.front(), "0/3 0 Hallo Welt");
        }
        traces.clear();
        progress.clear();
    }
}

TEST_F(Generation, OnlyTheEventsOfItsOwnStreamReachTheLogAndEndThePhrase) {
    // With endAudibleAtOnce false, the audible pass waits for endStream, so the timer decides the
    // order of events.
    engine().endAudibleAtOnce = false;
    const std::u16string preview = u"a preview still heard";
    voice->Speak(preview, SVSFlagsAsync);  // stream 1
    SpeechGeneration job(*voice, stream, nullptr);
    int step = 0;
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        // Once the preview (stream 1) and the job's phrase (stream 2) are both playing, the
        // preview's viseme and end are fired first; the log must hold only stream 2's "11 120".
        if (step == 0 && engine().played == std::vector<int>{1, 2}) {
            engine().viseme(7, 40, 1);  // the preview's
            engine().endStream(1);
            engine().viseme(11, 120, 2);
            engine().endStream(2);
            step = 1;
        }
    });
    // A 5 ms timer polls the engine while run() waits in the event loop.
    pump.start(5);
    EXPECT_EQ(run(job, {0}, true), SpeechGeneration::End::kCompleted);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(readFile(file("0.txt")), "11 120\r\n");
}

TEST_F(Generation, AStopEndsItAfterThePhraseAndEachPhraseKeepsTheVoiceItWasMadeWith) {
    engine().endAudibleAtOnce = false;
    SpeechGeneration job(*voice, stream, nullptr);
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [&] {
        const size_t heard = engine().played.size();
        // While the first phrase is heard with Anna, Ben is chosen and that phrase is ended: row 0
        // keeps Anna and row 1 is rendered with Ben.
        if (heard == 1 && voiceNow().voice == "Anna") {
            voice->setVoice(scope.tokens[1].get());  // chosen while the first phrase is heard
            engine().endStream(engine().played.back());
        } else if (heard == 2 && !job.stopRequested()) {
            job.stop();
            engine().endStream(engine().played.back());
        }
    });
    pump.start(5);
    EXPECT_EQ(run(job, {0, 1, 2}, true), SpeechGeneration::End::kStopped);
    EXPECT_EQ(bot.record().rows.at(0).voice, "Anna");
    EXPECT_EQ(bot.record().rows.at(1).voice, "Ben");
    // The second render request, the one for row 1, carries Ben's token.
    EXPECT_EQ(engine().requests[1].voice, scope.tokens[1].get());
    EXPECT_FALSE(exists(file("2.mp3")));
    EXPECT_EQ(job.outcomes().size(), 2u);
}

TEST_F(Generation, AFailureEndsItWithItsErrorAndEveryPhraseBeforeKeepsWhatItMade) {
    struct Case {
        const char* what;
        std::function<void(Generation&)> prepare;
        std::string error;  // %s: the bot folder
        // Applied for the whole run, so a wave file written past it fails with "File too large".
        rlim_t sizeLimit = RLIM_INFINITY;
    };
    // The out-of-range text is the message that libstdc++'s vector::at throws, passed on
    // unchanged.
    const Case cases[] = {
        {"the synthesiser fails", [](Generation& g) { g.engine().renderError = "It cannot."; },
         "It cannot."},
        {"the row went away", [](Generation& g) { g.entries.resize(1); },
         "vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)"},
        {"the WAV file cannot be made",
         [](Generation& g) { fs::create_directory(g.file("1.wav")); },
         "The speech engine cannot create the file \"%s1.wav\". Is a directory"},
        {"the WAV file is cut short by a full disk",
         [](Generation& g) { g.engine().fileSamples = 400000; },
         "The speech engine cannot write the file \"%s1.wav\". File too large", 300000},
        {"the log cannot be made", [](Generation& g) { fs::create_directory(g.file("1.txt")); },
         "I/O error 21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = c.error;
        // The bot path ends in a slash, so "%s1.wav" becomes the full path of the file.
        if (const size_t at = error.find("%s"); at != std::string::npos)
            error.replace(at, 2, workspace.bot("bot"));
        SpeechGeneration job(*voice, stream, nullptr);
        // Phrase 0 is made before the failure comes at phrase 1.
        QTimer prepare;
        bool prepared = false;
        // Polled with a zero interval: the failure is set up as soon as 0.mp3 exists, so phrase 0
        // is finished and phrase 1 meets the failure.
        QObject::connect(&prepare, &QTimer::timeout, [&] {
            if (!prepared && exists(file("0.mp3"))) {
                prepared = true;
                c.prepare(*this);
            }
        });
        prepare.start(0);
        const FileSizeLimit limit(c.sizeLimit);
        EXPECT_EQ(run(job, {0, 1, 2}, true), SpeechGeneration::End::kFailed);
        try {
            std::rethrow_exception(job.failure());
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), error);
        }
        EXPECT_TRUE(exists(file("0.mp3")));
        // A 1.wav may remain only as the directory made for that case.
        EXPECT_FALSE(exists(file("1.wav")) && !fs::is_directory(file("1.wav")));
        EXPECT_FALSE(exists(file("2.mp3")));
        // Row 0 is recorded and row 1 is not, so the failed phrase leaves no record entry.
        EXPECT_EQ(bot.record().rows.count(0), 1u);
        EXPECT_EQ(bot.record().rows.count(1), 0u);
        // Each case changes the folder, the entries or the engine, so the bot is made again and
        // the shared state is reset before the next case.
        fs::remove_all(workspace.bot("bot"));
        workspace.addBot("bot");
        entries = {"a= Hallo Welt ", "b=GmbH", "c=Tschüss"};
        engine().fileSamples = 2205;
        engine().renderError.clear();
        ASSERT_TRUE(bot.open("bot"));
    }
}
