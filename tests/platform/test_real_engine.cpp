// The speech engine boundary with the real engine: libespeak-ng, SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "core/errors.h"
#include "core/text16.h"
#include "core/visemes.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/audio_player.h"
#include "engine/synth_engine.h"
#include "platform/espeak_synth.h"
#include "platform/flite_synth.h"
#include "platform/pico_synth.h"
#include "platform/sdl_audio.h"
#include "tests/support/files.h"
#include "tests/support/support.h"
#include "tests/support/test_platform.h"

namespace {

// Collects what a voice's events deliver, in arrival order, so it can be checked after the speech
// has ended.
struct Heard {
    struct Viseme {
        int stream;
        qlonglong position;
        int duration;
        uint32_t next, feature, current;
    };
    std::vector<Viseme> visemes;
    std::vector<int> ends;       // stream numbers
    std::vector<size_t> endsAt;  // how many visemes had come before each end
};

// The handlers capture heard by reference; each end also records how many visemes had arrived by
// then, so a test can check that the end came after every viseme.
void listen(TSpVoice& voice, Heard& heard) {
    voice.OnEndStream = [&heard](QObject*, int stream, const QVariant&) {
        heard.ends.push_back(stream);
        heard.endsAt.push_back(heard.visemes.size());
    };
    voice.OnViseme = [&heard](QObject*, int stream, const QVariant& position, int duration,
                              SpeechVisemeType next, SpeechVisemeFeature feature,
                              SpeechVisemeType current) {
        // The position arrives as a QVariant and is kept as a 64-bit integer for the ordering
        // checks.
        heard.visemes.push_back({stream, position.toLongLong(), duration, next, feature, current});
    };
}

// Processes events until `done` holds or `ms` have passed.
template <class F>
bool processUntil(F done, int ms = 20000) {
    // WaitForMoreEvents with a 50 ms cap wakes the loop at least every 50 ms to test done and the
    // timer; done() is asked once more at the end, so a condition met at the deadline still
    // counts. With a done that is always false, the call just runs the event loop for ms
    // milliseconds.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Selects the voice with this description.
void selectVoice(TSpVoice& voice, const std::u16string& description) {
    // Compares GetDescription(0) exactly; FAIL() inside this void helper only returns from the
    // helper, so the caller goes on with the voice it already had.
    const auto voices = voice.GetVoices();
    for (int i = 0; i < voices->Count(); ++i) {
        if (voices->Item(i)->GetDescription(0) == description) {
            voice.setVoice(voices->Item(i).get());
            return;
        }
    }
    FAIL() << "no voice " << toUtf8(description);
}

// Selects the first voice of `language`.
void selectLanguage(TSpVoice& voice, const std::u16string& language) {
    // Takes the first voice whose Language attribute equals the code exactly, so "de" does not
    // match a longer code such as "de-de".
    const auto voices = voice.GetVoices();
    for (int i = 0; i < voices->Count(); ++i) {
        if (voices->Item(i)->GetAttribute(u"Language") == language) {
            voice.setVoice(voices->Item(i).get());
            return;
        }
    }
    FAIL() << "no voice for the language";
}

// Copies four bytes from the offset in the host's byte order; memcpy avoids an unaligned read, and
// the caller must keep at + 4 within the string.
uint32_t u32At(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}
uint16_t u16At(const std::string& s, size_t at) {
    uint16_t v = 0;
    std::memcpy(&v, s.data() + at, 2);
    return v;
}

// A voice of a synthesiser, by its description.
Ref<ISpeechObjectToken> voiceOf(Synthesiser& synthesiser, const std::u16string& description) {
    // Returns the first token with this description; if none matches, a non-fatal failure is
    // recorded and the first voice is returned so the test can go on.
    for (auto& token : synthesiser.voices())
        if (token->GetDescription(0) == description) return token;
    ADD_FAILURE() << "no voice " << toUtf8(description);
    return synthesiser.voices().front();
}

// Root mean square of the samples; the divisor is at least 1, so an empty vector gives 0 instead
// of a division by zero. For example, {3, -4} gives sqrt((9 + 16) / 2) ≈ 3.54.
double rmsOf(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (const int16_t s : samples) sum += double(s) * s;
    return std::sqrt(sum / std::max<size_t>(1, samples.size()));
}

// SVOX Pico's voices, and whether its data is installed here (its library comes with it).
const std::pair<const char16_t*, const char16_t*> kPicoVoices[] = {
    {u"Pico German (Germany)", u"de-de"},        {u"Pico English (America)", u"en-us"},
    {u"Pico English (Great Britain)", u"en-gb"}, {u"Pico Spanish (Spain)", u"es-es"},
    {u"Pico French (France)", u"fr-fr"},         {u"Pico Italian (Italy)", u"it-it"}};
// The German data file is taken as the sign that the whole Pico install is present.
bool picoInstalled() {
    return exists("/usr/share/pico/lang/de-DE_ta.bin");
}

// The voices of libespeak-ng, Flite and SVOX Pico, heard through SDL's dummy driver.
struct RealEngine : ::testing::Test {
    RealSpeech speech;
};

}  // namespace

// With a file stream set as output, the speech is written as a WAV file and no viseme or end event
// reaches the listener.
TEST_F(RealEngine, AFilePassWritesAValidWaveFileAndDeliversNoEvents) {
    TempDir dir;
    QObject owner;
    TSpVoice voice(&owner);
    TSpFileStream stream(&owner);
    Heard heard;
    listen(voice, heard);
    selectVoice(voice, u"English (America)");

    // The file name contains a blank, so the path must be handed through without being split.
    const std::string wav = dir.path() + "0 with blank.wav";
    stream.Open(toUtf16(wav), SSFMCreateForWrite, true);
    voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    voice.setAudioOutputStream(&stream);
    voice.Speak(u"Hello, how can I help you today?", SVSFlagsAsync);
    voice.WaitUntilDone(-1);
    stream.Close();
    voice.setAudioOutputStream(nullptr);

    const std::string bytes = readFile(wav);
    // Checks the 44-byte RIFF header field by field: the RIFF size at 4 is the file size less 8,
    // the format code is at 20, the channel count at 22, the sample rate at 24 and the bits per
    // sample at 34, and the data size at 40 is the file size less the 44-byte header.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(u16At(bytes, 20), 1);  // PCM
    EXPECT_EQ(u16At(bytes, 22), 1);  // mono
    EXPECT_EQ(u16At(bytes, 34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32At(bytes, 40), bytes.size() - 44);
    const uint32_t rate = u32At(bytes, 24);
    EXPECT_EQ(rate, 22050u);

    // The same text rendered directly has exactly as many samples.
    const Rendering direct =
        renderSpeech("gmw/en-US", wordsPerMinute(0), 100, "Hello, how can I help you today?");
    // The engine varies its speech a little from one rendering to the next.
    EXPECT_NEAR(u32At(bytes, 40), direct.samples.size() * 2, direct.samples.size() * 2 / 50.0);
    EXPECT_GT(bytes.size() - 44, rate);  // more than half a second of speech

    // Runs the event loop for 300 ms so that any event still queued from the pass would arrive
    // before the two checks.
    processUntil([] { return false; }, 300);
    EXPECT_TRUE(heard.visemes.empty());
    EXPECT_TRUE(heard.ends.empty());
}

TEST_F(RealEngine, AnAudiblePassDeliversVisemesInOrderThenOneEndOfStream) {
    QObject owner;
    TSpVoice voice(&owner);
    Heard heard;
    listen(voice, heard);
    const std::u16string text = u"Sie erhalten für alle Produkte technische Unterstützung.";
    selectLanguage(voice, u"de");
    QElapsedTimer clock;
    clock.start();
    // Speak returns the stream number that each later event carries.
    const int stream = voice.Speak(text, SVSFlagsAsync);
    // It returns at once: nothing of the speech has been heard yet.
    EXPECT_TRUE(heard.visemes.empty());
    EXPECT_TRUE(heard.ends.empty());
    // Waits up to the default 20 s for the end; heardFor is then the time from Speak to its end
    // event.
    ASSERT_TRUE(processUntil([&] { return !heard.ends.empty(); }));
    const qint64 heardFor = clock.elapsed();
    // A further 200 ms lets any event queued after the end arrive, so a late viseme would break
    // the order checks below.
    processUntil([] { return false; }, 200);

    const Rendering direct = renderSpeech("gmw/de", wordsPerMinute(0), 100, toUtf8(text));
    // The length of the direct rendering in ms: for example, 66150 samples at 22050 Hz give 3000
    // ms. The visemes' durations must add up to it within 50 ms.
    const double audioMs = 1000.0 * direct.samples.size() / direct.sampleRate;
    ASSERT_FALSE(heard.visemes.empty());
    EXPECT_EQ(heard.ends, std::vector<int>{stream});
    EXPECT_EQ(heard.endsAt, std::vector<size_t>{heard.visemes.size()});  // the end comes last
    int sum = 0;
    std::set<uint32_t> shapes;
    for (size_t i = 0; i < heard.visemes.size(); ++i) {
        const auto& v = heard.visemes[i];
        EXPECT_EQ(v.stream, stream);
        // Viseme codes run from 0 to 21, so any larger value is outside the set.
        EXPECT_LE(v.current, 21u);
        EXPECT_GT(v.duration, 0);
        if (i > 0) {
            EXPECT_GT(v.position, heard.visemes[i - 1].position);
        }
        if (i + 1 < heard.visemes.size()) {
            // Each viseme's next must equal the following viseme's current, so the announced shape
            // is the one that comes.
            EXPECT_EQ(v.next, heard.visemes[i + 1].current);
        }
        sum += v.duration;
        shapes.insert(v.current);
    }
    EXPECT_NEAR(sum, audioMs, 50.0);
    // At least eight different shapes must appear, so the mouth does not stay on a few.
    EXPECT_GE(shapes.size(), 8u);
    // Heard in real time, also on the dummy driver.
    EXPECT_GT(heardFor, audioMs - 100);
}

// A phrase spoken by each synthesiser, at its own rate, into a file and aloud: the file keeps
// the voice's rate, and the visemes heard cover the audio of the file.
TEST_F(RealEngine, EachSynthesiserSpeaksAtItsOwnRateIntoAFileAndAloud) {
    struct Case {
        const char16_t* voice;
        uint32_t rate;
    };
    // Each voice is paired with the sample rate its file must keep: 22050 Hz for the two
    // libespeak-ng voices, and 8000 or 16000 Hz for Flite's.
    std::vector<Case> cases = {
        {u"English (America)", 22050}, {u"German (female)", 22050}, {u"Flite kal (8 kHz)", 8000},
        {u"Flite kal16", 16000},       {u"Flite slt", 16000},
    };
    if (picoInstalled()) cases.push_back({u"Pico English (Great Britain)", 16000});
    const std::u16string text = u"Just send us an email, and we will answer quickly.";
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.voice));
        TempDir dir;
        QObject owner;
        TSpVoice voice(&owner);
        TSpFileStream stream(&owner);
        Heard heard;
        listen(voice, heard);
        selectVoice(voice, c.voice);
        stream.Open(toUtf16(dir.path() + "0.wav"), SSFMCreateForWrite, true);
        voice.setAudioOutputStream(&stream);
        voice.Speak(text, SVSFlagsAsync);
        voice.WaitUntilDone(-1);
        stream.Close();
        voice.setAudioOutputStream(nullptr);
        const std::string bytes = readFile(dir.path() + "0.wav");
        ASSERT_GE(bytes.size(), 44u);
        // Offset 24 holds the sample rate and offset 28 the byte rate, which is twice the sample
        // rate for mono 16-bit data.
        EXPECT_EQ(u32At(bytes, 24), c.rate);
        EXPECT_EQ(u32At(bytes, 28), c.rate * 2);  // bytes per second
        EXPECT_EQ(u32At(bytes, 40), bytes.size() - 44);
        // Milliseconds of audio in the file: the data bytes are halved to samples and divided by
        // the rate. For example, 48000 bytes at 16000 Hz are 24000 samples, or 1500 ms.
        const double wavMs = 1000.0 * (bytes.size() - 44) / 2 / c.rate;
        EXPECT_GT(wavMs, 1500);

        QElapsedTimer clock;
        clock.start();
        // With the output stream set back to none, this second pass is played aloud and raises
        // events.
        const int number = voice.Speak(text, SVSFlagsAsync);
        ASSERT_TRUE(processUntil([&] { return !heard.ends.empty(); }));
        const qint64 heardFor = clock.elapsed();
        EXPECT_EQ(heard.ends, std::vector<int>{number});
        EXPECT_EQ(heard.endsAt, std::vector<size_t>{heard.visemes.size()});
        ASSERT_GT(heard.visemes.size(), 20u);
        int sum = 0;
        for (size_t i = 0; i < heard.visemes.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(heard.visemes[i].position, heard.visemes[i - 1].position);
            }
            sum += heard.visemes[i].duration;
        }
        // The visemes of the audible pass must add up to the file's length within 20 ms, so both
        // passes render the same speech.
        EXPECT_NEAR(sum, wavMs, 20.0);
        // Heard in real time (the output's resampling from the voice's own rate is measured
        // sample by sample in AudioPlayer.ResamplesEachUtteranceFromItsOwnRateToTheOutputs).
        EXPECT_GT(heardFor, wavMs - 100);
    }
}

// Three requests are queued without waiting; the middle one has empty text and still ends with its
// own event.
TEST_F(RealEngine, QueuedRequestsPlayInOrderAndWaitUntilDoneWaitsForAll) {
    QObject owner;
    TSpVoice voice(&owner);
    Heard heard;
    listen(voice, heard);
    const int a = voice.Speak(u"one", SVSFlagsAsync);
    const int b = voice.Speak(u"", SVSFlagsAsync);
    const int c = voice.Speak(u"three", SVSFlagsAsync);
    // WaitUntilDone(-1) waits with no limit, but the events still come through the event loop,
    // which is why the test waits for three ends afterwards.
    EXPECT_TRUE(voice.WaitUntilDone(-1));
    ASSERT_TRUE(processUntil([&] { return heard.ends.size() == 3; }));
    EXPECT_EQ(heard.ends, (std::vector<int>{a, b, c}));
    // With the queue drained, a zero timeout is expected to return true at once.
    EXPECT_TRUE(voice.WaitUntilDone(0));
}

TEST_F(RealEngine, RateAndVolumeChangeTheSpeech) {
    const std::string text = "We are open from nine to five, Monday to Friday.";
    const auto fast = renderSpeech("gmw/en", wordsPerMinute(10), 100, text);
    const auto normal = renderSpeech("gmw/en", wordsPerMinute(0), 100, text);
    const auto slow = renderSpeech("gmw/en", wordsPerMinute(-10), 100, text);
    EXPECT_LT(fast.samples.size(), normal.samples.size());
    EXPECT_LT(normal.samples.size(), slow.samples.size());
    // Volume 0 keeps the length within 2%, while every sample is zero.
    const auto silent = renderSpeech("gmw/en", wordsPerMinute(0), 0, text);
    EXPECT_NEAR(silent.samples.size(), normal.samples.size(), normal.samples.size() / 50.0);
    EXPECT_TRUE(std::all_of(silent.samples.begin(), silent.samples.end(),
                            [](int16_t s) { return s == 0; }));
    const auto half = renderSpeech("gmw/en", wordsPerMinute(0), 50, text);
    // Half the volume halves the amplitude, so the RMS ratio is 0.5 within 0.05.
    EXPECT_NEAR(rmsOf(half.samples) / rmsOf(normal.samples), 0.5, 0.05);

    // The expected values fit 175 × 3^(rate / 10), rounded and then clamped to 80–450: 5 gives 175
    // × 1.732 ≈ 303, and -3 gives 175 × 0.719 ≈ 126.
    EXPECT_EQ(wordsPerMinute(0), 175);
    EXPECT_EQ(wordsPerMinute(10), 450);  // 525 clamped
    EXPECT_EQ(wordsPerMinute(-10), 80);  // 58 clamped
    EXPECT_EQ(wordsPerMinute(5), 303);
    EXPECT_EQ(wordsPerMinute(-3), 126);

    QObject owner;
    TSpVoice voice(&owner);
    // Out-of-range settings are clamped rather than refused: the rate to -10..10 and the volume to
    // 0..100.
    voice.setRate(50);
    EXPECT_EQ(voice.Rate(), 10);
    voice.setRate(-99);
    EXPECT_EQ(voice.Rate(), -10);
    voice.setVolume(300);
    EXPECT_EQ(voice.Volume(), 100);
    voice.setVolume(-1);
    EXPECT_EQ(voice.Volume(), 0);
}

// The median pitch of the voiced parts of speech, from the autocorrelation of 40 ms frames.
double medianPitch(const RenderedSpeech& speech) {
    const auto& x = speech.samples;
    // One frame is rate / 25 samples, or 40 ms: 882 samples at 22050 Hz.
    const size_t rate = static_cast<size_t>(speech.sampleRate), frame = rate / 25;
    const auto dot = [&](size_t a, size_t b) {
        double sum = 0;
        for (size_t i = 0; i < frame; ++i) sum += double(x[a + i]) * x[b + i];
        return sum;
    };
    std::vector<double> pitches;
    // Frames step without overlap, and the loop leaves two frames of room, because a frame shifted
    // by the longest lag, rate / 60 (367 at 22050 Hz), must still lie inside the samples.
    for (size_t at = 0; at + frame * 2 < x.size(); at += frame) {
        const double energy = dot(at, at);
        // A frame with energy below 1e6 per sample, which is an RMS under 1000, is skipped.
        if (energy < 1e6 * frame) continue;  // quiet: no voice to measure
        double best = 0;
        size_t lag = 0;
        // Lags from rate / 400 to rate / 60 cover pitches from 400 Hz down to 60 Hz, which is 55
        // to 367 samples at 22050 Hz.
        for (size_t l = rate / 400; l <= rate / 60; ++l) {
            // Normalised correlation of the frame with itself shifted by l, between -1 and 1; the
            // lag with the highest value is kept.
            const double r = dot(at, at + l) / std::sqrt(energy * dot(at + l, at + l));
            if (r > best) best = r, lag = l;
        }
        // Only frames that correlate above 0.7 count as voiced, and their pitch is rate over lag:
        // for example, 22050 / 147 = 150 Hz.
        if (best > 0.7) pitches.push_back(double(rate) / lag);
    }
    // With no voiced frame the result is 0, which would pass the lower bound below but fail the
    // upper one.
    if (pitches.empty()) return 0;
    // nth_element puts the middle value in place without a full sort; for an even count it picks
    // the upper of the two middle values.
    std::nth_element(pitches.begin(), pitches.begin() + pitches.size() / 2, pitches.end());
    return pitches[pitches.size() / 2];
}

TEST_F(RealEngine, TheFemaleVoicesSpeakWithAWomansPitch) {
    const auto espeak = makeEspeakSynthesiser();
    const std::u16string pairs[][2] = {{u"German", u"German (female)"},
                                       {u"English (America)", u"English (America, female)"}};
    // Each base voice is compared with the female voice made from it, on the same text at rate 0
    // and volume 100.
    for (const auto& [base, female] : pairs) {
        const auto pitchOf = [&](const std::u16string& name) {
            return medianPitch(espeak->render(*voiceOf(*espeak, name), 0, 100,
                                              "Hello, how are you today? Have a nice day."));
        };
        EXPECT_LT(pitchOf(base), 130) << toUtf8(base);
        EXPECT_GT(pitchOf(female), 170) << toUtf8(female);
    }
}

TEST_F(RealEngine, FliteStretchesItsVoicesByTheRateAndScalesTheirSamplesByTheVolume) {
    const auto flite = makeFliteSynthesiser();
    const std::string text = "We are open from nine to five, Monday to Friday.";
    for (const char16_t* name : {u"Flite kal (8 kHz)", u"Flite slt"}) {
        SCOPED_TRACE(toUtf8(name));
        const Ref<ISpeechObjectToken> slt = voiceOf(*flite, name);
        const auto length = [&](int rate) {
            return double(flite->render(*slt, rate, 100, text).samples.size());
        };
        const double normal = length(0);
        // The time is the words' and the pauses' alike: it follows the words per minute.
        EXPECT_NEAR(length(10) / normal, 175.0 / 450, 0.06);
        EXPECT_NEAR(length(-3) / normal, 175.0 / 126, 0.1);
        // Rendered again after the other rates, rate 0 gives the same length to within one sample,
        // so a rate does not stay set in the voice.
        EXPECT_NEAR(length(0), normal, 1);  // the normal pace comes back
        const auto full = flite->render(*slt, 0, 100, text).samples;
        const auto half = flite->render(*slt, 0, 50, text).samples;
        const auto silent = flite->render(*slt, 0, 0, text).samples;
        // Volume scales the samples: half volume gives half the RMS within 1%, and volume 0 gives
        // the same number of samples, all of them zero.
        EXPECT_NEAR(rmsOf(half) / rmsOf(full), 0.5, 0.01);
        EXPECT_EQ(silent.size(), full.size());
        EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
    }
}

// SVOX Pico speaks at the rate's speed, its samples scaled by the volume; without its library or
// its data it has no voices, and the other synthesisers speak on.
TEST_F(RealEngine, PicoFollowsTheRateAndVolumeAndIsNotNeeded) {
    const auto espeak = makeEspeakSynthesiser();
    // One synthesiser is given a library name that does not exist and the other a data folder that
    // does not exist; each lists no voices and throws AppError when asked to render, even with a
    // libespeak-ng voice.
    for (const auto& missing : {makePicoSynthesiser("libttspico-missing.so.0"),
                                makePicoSynthesiser("libttspico.so.0", "/nonexistent/")}) {
        EXPECT_TRUE(missing->voices().empty());
        EXPECT_THROW(missing->render(*espeak->voices().front(), 0, 100, "Hallo"), AppError);
    }
    if (!picoInstalled()) GTEST_SKIP() << "SVOX Pico is not installed";
    // Damaged data is told with its file when the voice first speaks.
    TempDir damaged;
    // Only the first 100000 bytes of the German data file are copied, while the second file is
    // copied whole.
    writeFile(damaged.path() + "de-DE_ta.bin",
              readFile("/usr/share/pico/lang/de-DE_ta.bin").substr(0, 100000));
    std::filesystem::copy_file("/usr/share/pico/lang/de-DE_gl0_sg.bin",
                               damaged.path() + "de-DE_gl0_sg.bin");
    const auto broken = makePicoSynthesiser("libttspico.so.0", damaged.path());
    // The damaged folder still lists one voice, and the error is expected only on rendering;
    // rfind(..., 0) == 0 checks that the message starts with the quoted file path.
    ASSERT_EQ(broken->voices().size(), 1u);
    try {
        broken->render(*broken->voices().front(), 0, 100, "Hallo");
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()).rfind(
                      "SVOX Pico cannot read its data \"" + damaged.path() + "de-DE_ta.bin\": ", 0),
                  0u)
            << e.what();
    }
    const auto pico = makePicoSynthesiser();
    // As many voices as kPicoVoices lists: six.
    ASSERT_EQ(pico->voices().size(), std::size(kPicoVoices));
    const Ref<ISpeechObjectToken> german = voiceOf(*pico, u"Pico German (Germany)");
    const std::string text = "Wir sind montags bis freitags von neun bis siebzehn Uhr für Sie da.";
    const auto full = pico->render(*german, 0, 100, text);
    EXPECT_EQ(full.sampleRate, 16000);
    // Rendering the same text twice gives identical samples, so Pico's output is repeatable.
    EXPECT_EQ(pico->render(*german, 0, 100, text).samples, full.samples);  // each time the same
    const auto length = [&](int rate) {
        return pico->render(*german, rate, 100, text).samples.size();
    };
    EXPECT_LT(length(10), full.samples.size() * 0.7);
    EXPECT_GT(length(-3), full.samples.size() * 1.15);
    const auto half = pico->render(*german, 0, 50, text).samples;
    const auto silent = pico->render(*german, 0, 0, text).samples;
    EXPECT_NEAR(rmsOf(half) / rmsOf(full.samples), 0.5, 0.01);
    EXPECT_EQ(silent.size(), full.samples.size());
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
    // Its languages take turns in the one engine Pico allows.
    const Ref<ISpeechObjectToken> italian = voiceOf(*pico, u"Pico Italian (Italy)");
    // More than 8000 samples is over half a second at 16 kHz; the German rendering after it must
    // then match the first one sample for sample.
    EXPECT_GT(pico->render(*italian, 0, 100, "Buongiorno!").samples.size(), 8000u);
    EXPECT_EQ(pico->render(*german, 0, 100, text).samples, full.samples);
}

TEST_F(RealEngine, ListsManyVoicesWithAllFourAttributes) {
    QObject owner;
    TSpVoice voice(&owner);
    const Ref<ISpeechObjectTokens> voices = voice.GetVoices(u"", u"");
    // At least ten voices across the synthesisers, each with a description and all four attributes
    // set.
    ASSERT_GE(voices->Count(), 10);
    std::set<std::u16string> languages;
    for (int i = 0; i < voices->Count(); ++i) {
        const auto token = voices->Item(i);
        EXPECT_FALSE(token->GetDescription(0).empty());
        for (const char16_t* a : {u"Name", u"Vendor", u"Gender", u"Language"})
            EXPECT_FALSE(token->GetAttribute(a).empty()) << i;
        languages.insert(token->GetAttribute(u"Language"));
    }
    EXPECT_TRUE(languages.count(u"de"));
    EXPECT_TRUE(languages.count(u"en-us"));
    // The item at index Count() is one past the end and must throw AppError.
    EXPECT_THROW(voices->Item(voices->Count()), AppError);

    // libespeak-ng's voices are a man's unless their file says otherwise; the female voices
    // follow the voices they are made from.
    const std::u16string female[][2] = {
        {u"English (Great Britain)", u"English (Great Britain, female)"},
        {u"English (America)", u"English (America, female)"},
        {u"German", u"German (female)"}};
    std::map<std::u16string, int> at;
    // Maps each description to its index; the female-voice checks below rely on index order.
    for (int i = 0; i < voices->Count(); ++i) at[voices->Item(i)->GetDescription(0)] = i;
    for (const auto& [base, name] : female) {
        ASSERT_TRUE(at.count(base) && at.count(name)) << toUtf8(name);
        const auto token = voices->Item(at[name]);
        // Each female voice sits right after the voice it is made from and shares its language.
        EXPECT_EQ(at[name], at[base] + 1);
        EXPECT_EQ(token->GetAttribute(u"Name"), name);
        EXPECT_EQ(token->GetAttribute(u"Gender"), u"Female");
        EXPECT_EQ(token->GetAttribute(u"Vendor"), u"eSpeak NG");
        EXPECT_EQ(token->GetAttribute(u"Language"),
                  voices->Item(at[base])->GetAttribute(u"Language"));
        EXPECT_EQ(voices->Item(at[base])->GetAttribute(u"Gender"), u"Male");
    }
    // No other voice of libespeak-ng's own is a woman's (an MBROLA voice is as its file says).
    int women = 0;
    for (int i = 0; i < voices->Count(); ++i) {
        const auto token = voices->Item(i);
        const std::u16string gender = token->GetAttribute(u"Gender");
        EXPECT_TRUE(gender == u"Male" || gender == u"Female") << i;
        // A libespeak-ng female voice whose description lacks "mbrola" is counted; only the three
        // female voices above may match.
        women += token->GetAttribute(u"Vendor") == u"eSpeak NG" && gender == u"Female" &&
                 toUtf8(token->GetDescription(0)).find("mbrola") == std::string::npos;
    }
    EXPECT_EQ(women, 3);

    // Flite's voices and, where SVOX Pico is installed, Pico's, with the speakers' genders.
    std::vector<std::vector<std::u16string>> others = {
        {u"Flite kal (8 kHz)", u"Flite", u"Male", u"en-us"},
        {u"Flite kal16", u"Flite", u"Male", u"en-us"},
        {u"Flite awb", u"Flite", u"Male", u"en-us"},
        {u"Flite rms", u"Flite", u"Male", u"en-us"},
        {u"Flite slt", u"Flite", u"Female", u"en-us"}};
    // Pico's voices are all expected to be female, with vendor SVOX and the language given in
    // kPicoVoices.
    if (picoInstalled()) {
        for (const auto& [description, language] : kPicoVoices)
            others.push_back({description, u"SVOX", u"Female", language});
    }
    for (const auto& v : others) {
        SCOPED_TRACE(toUtf8(v[0]));
        ASSERT_TRUE(at.count(v[0]));
        const auto token = voices->Item(at[v[0]]);
        EXPECT_EQ(token->GetAttribute(u"Name"), v[0]);
        EXPECT_EQ(token->GetAttribute(u"Vendor"), v[1]);
        EXPECT_EQ(token->GetAttribute(u"Gender"), v[2]);
        EXPECT_EQ(token->GetAttribute(u"Language"), v[3]);
    }
}

// The voices of the user's language come first, the natural ones (SVOX Pico, then Flite's 16 kHz
// voices) before libespeak-ng's; then the natural voices of other languages.
TEST_F(RealEngine, TheNaturalVoicesOfTheUsersLanguageComeFirst) {
    const bool pico = picoInstalled();
    const struct {
        const char* user;
        std::vector<std::string> first;
    } cases[] = {
        {"de-de", pico ? std::vector<std::string>{"Pico German (Germany)", "German",
                                                  "German (female)", "Pico English (America)"}
                       : std::vector<std::string>{"German", "German (female)", "Flite kal16"}},
        {"en-us",
         pico ? std::vector<std::string>{"Pico English (America)", "Pico English (Great Britain)",
                                         "Flite kal16", "Flite awb", "Flite rms", "Flite slt",
                                         "English (America)", "English (America, female)"}
              : std::vector<std::string>{"Flite kal16", "Flite awb", "Flite rms", "Flite slt",
                                         "English (America)", "English (America, female)"}},
    };
    const auto audio = SdlAudio::make();
    const auto espeak = makeEspeakSynthesiser();
    const auto flite = makeFliteSynthesiser();
    const auto picoVoices = makePicoSynthesiser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // The engine gets the three synthesisers, the audio output and the user's language; the
        // voices are those of its connection.
        SynthEngine engine({espeak.get(), flite.get(), picoVoices.get()}, *audio, c.user);
        const Ref<ISpeechObjectTokens> voices = engine.connect()->voices();
        std::vector<std::string> first;  // MBROLA voices a user added left aside
        // Collects names in list order until there are as many as the case expects, skipping
        // MBROLA voices, so only the leading voices are compared.
        for (int i = 0; i < voices->Count() && first.size() < c.first.size(); ++i) {
            const std::string name = toUtf8(voices->Item(i)->GetDescription(0));
            if (name.find("mbrola") == std::string::npos) first.push_back(name);
        }
        EXPECT_EQ(first, c.first);
    }
}

TEST_F(RealEngine, TokensAreCountedAndReleased) {
    QObject owner;
    TSpVoice voice(&owner);
    Ref<ISpeechObjectToken> token = voice.GetVoices()->Item(1);  // not the voice in use
    const int held = token->references();
    {
        Ref<ISpeechObjectToken> copy = token;
        EXPECT_EQ(token->references(), held + 1);
        // Setting the voice adds the voice's own reference, so after the block ends and copy is
        // released the count stays one above held.
        voice.setVoice(copy.get());
        EXPECT_EQ(voice.Voice().get(), token.get());
    }
    // A manual AddRef and Release pair must move the count by one each way.
    token->AddRef();
    EXPECT_EQ(token->references(), held + 2);  // the voice holds one now
    token->Release();
    EXPECT_EQ(token->references(), held + 1);
}

TEST_F(RealEngine, OddTextIsSpokenLiterallyAndNeverBreaksTheEngine) {
    const auto phonemesOf = [](const std::string& text) {
        return renderSpeech("gmw/en", 175, 100, text).phonemes.size();
    };
    // Empty or whitespace-only text gives at most two phonemes, not speech.
    EXPECT_TRUE(renderSpeech("gmw/en", 175, 100, "").phonemes.size() <= 2);
    EXPECT_LE(phonemesOf(" \t\r\n "), 2u);
    // Markup is read out, not obeyed.
    EXPECT_GT(phonemesOf("<speak>hello</speak>"), phonemesOf("hello") + 4);
    EXPECT_GT(phonemesOf("[[a]]"), 0u);
    EXPECT_GT(phonemesOf("你好, مرحبا, Привет, 🙂 ok"), 0u);
    std::string longText;
    while (longText.size() < 10000) longText += "This is a long text for the engine. ";
    // About 10000 characters at the fastest 450 words per minute still last over a minute, so long
    // text is not cut short.
    const auto rendering = renderSpeech("gmw/en", 450, 100, longText);
    EXPECT_GT(rendering.samples.size(), static_cast<size_t>(rendering.sampleRate) * 60);
    const auto cut = renderSpeech("gmw/en", 175, 100, "cut").samples.size();
    // The seven-byte string with a NUL after "cut" is expected to render as long as "cut" alone,
    // within 5%.
    EXPECT_NEAR(renderSpeech("gmw/en", 175, 100, std::string("cut\0off", 7)).samples.size(), cut,
                cut / 20.0);

    // Flite and SVOX Pico too speak what they can of any text, and their visemes cover what
    // they render.
    const auto flite = makeFliteSynthesiser();
    const auto pico = makePicoSynthesiser();
    std::vector<std::pair<Synthesiser*, Ref<ISpeechObjectToken>>> voices = {
        {flite.get(), voiceOf(*flite, u"Flite kal (8 kHz)")}};
    if (picoInstalled()) voices.emplace_back(pico.get(), voiceOf(*pico, u"Pico English (America)"));
    for (const auto& [synthesiser, voice] : voices) {
        SCOPED_TRACE(toUtf8(voice->GetDescription(0)));
        // Pico gets only the first 700 characters of the long text, Flite all of it; for each
        // input the visemes must account for the whole audio.
        for (const std::string& text :
             {std::string(), std::string(" \t\r\n "), std::string("<speak>hello</speak>"),
              std::string("[[a]]"), std::string("你好, مرحبا, Привет, 🙂 ok"),
              std::string("\xff\xfe\x80"), std::string("cut\0off", 7), std::string(300, 'x'),
              longText.substr(0, synthesiser == flite.get() ? longText.size() : 700)}) {
            const RenderedSpeech rendered = synthesiser->render(*voice, 0, 100, text);
            int64_t ms = 0;
            for (const VisemeMark& v : rendered.visemes) ms += v.durationMs;
            // The viseme durations summed in ms must match the audio's length within 1 ms.
            EXPECT_NEAR(ms, 1000.0 * rendered.samples.size() / rendered.sampleRate, 1)
                << text.substr(0, 20);
        }
    }
}

// SVOX Pico reads tags in its text that change the voice or write and play files: a phrase's
// text is never taken for one, and the signs in it are spoken.
TEST_F(RealEngine, PicoSpeaksTagsInATextAsTheyAreWritten) {
    if (!picoInstalled()) GTEST_SKIP() << "SVOX Pico is not installed";
    TempDir dir;
    const auto pico = makePicoSynthesiser();
    const Ref<ISpeechObjectToken> voice = voiceOf(*pico, u"Pico English (America)");
    const auto length = [&](const std::string& text) {
        return pico->render(*voice, 0, 100, text).samples.size();
    };
    const size_t hello = length("hello");
    // Two tags that would write a file, one with a path into dir and one naming b.wav relative to
    // the working folder; the tagged hello must last more than twice as long as hello alone, since
    // the tag is spoken.
    for (const std::string& tag : {"<genfile file=\"" + dir.path() + "a.wav\">",
                                   std::string("< svox:genfile file=\"b.wav\"/>")}) {
        SCOPED_TRACE(tag);
        EXPECT_GT(length(tag + "hello</genfile>"), hello * 2);
    }
    // The first tag wrote nothing into dir.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_FALSE(exists("b.wav"));  // in the working folder
    // A speed tag is read out, not obeyed, so the text gets longer instead of faster.
    EXPECT_GT(length("<speed level=\"500\">one two three</speed>"), length("one two three"));
    // At least 4000 more samples is a quarter of a second at 16 kHz.
    EXPECT_GT(length("x < y"), length("x y") + 4000);  // "less than"
}

// Opening a file in a missing folder throws AppError of kind kEngine, with the path quoted and the
// system's reason; the stream is then not open.
TEST_F(RealEngine, AFileStreamInAMissingFolderFailsWithAClearError) {
    TempDir dir;
    QObject owner;
    TSpFileStream stream(&owner);
    try {
        stream.Open(toUtf16(dir.path() + "missing/0.wav"), SSFMCreateForWrite, true);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "The speech engine cannot create the file \"" +
                                             dir.path() +
                                             "missing/0.wav\". No such file or directory");
        EXPECT_EQ(e.kind(), errkind::kEngine);
    }
    EXPECT_FALSE(stream.isOpen());
    stream.Close();  // nothing open: nothing happens
}

// Renders long English and German texts and looks up each phoneme's IPA symbol; any symbol with a
// negative viseme is collected and printed, so a missing mapping is named in the failure.
TEST(Visemes, EveryPhonemeOfGermanAndEnglishHasAShape) {
    const std::string english =
        "The quick brown fox jumps over the lazy dog. She sells sea shells by the sea shore. "
        "Which witch is which? Thank you, thirty three thieves thought that they thrilled the "
        "throne. Measure the pleasure of judging a genre. Boy, the toy is in the noisy oyster. "
        "How now, brown cow, out loud about the house. I like my bike and the kite flies high. "
        "Good book, look at the wool. Red lorry, yellow lorry, really rural. Father calls all "
        "cars on the farm. Bird, word, nurse, her, first. Cat, bat, hat, apple, bottle, little. "
        "Sing a song, bring the ring, thinking. Vivid five fives. Zero zebras buzz. Church, "
        "cheese, chips, just, jam, gentle, vision, beige, azure. Hello, how can I help you "
        "today? Our prices are on the offers page. We are open from nine to five, Monday to "
        "Friday. Just send us an email and we will answer quickly. You are welcome, have a nice "
        "day. Here, there, where, near, pure, tour, poor, fire, hour, player, lawyer, million, "
        "button, rhythm, water, better, butter, city, party, tree, true, dream, strong, square, "
        "queue, huge, news, tube, year, yes, yellow, united, one, once, women, busy, colonel.";
    const std::string german =
        "Hallo! Wie kann ich Ihnen weiterhelfen? Unsere Preise finden Sie auf der Seite "
        "Angebote. Sie erhalten für alle Produkte technische Unterstützung. Wir sind montags bis "
        "freitags von neun bis siebzehn Uhr für Sie da. Schreiben Sie uns einfach eine E-Mail, "
        "wir antworten schnell. Öffnungszeiten, Übung, Mädchen, Bäume, Häuser, Freude, Zeitung, "
        "Pfanne, Apfel, Strumpf, lachen, ich, Bach, Bücher, schön, Löffel, Tschüss, Dschungel, "
        "Journal, ja, Jahr, Yacht, Qualle, Vogel, Wasser, Zucker, Katze, Gruß, Fuß, Mutter, "
        "Butter, Ring, singen, Bank, Theater, Chemie, Ruhe, Hund, Mensch, Milch, zwölf, Herbst, "
        "Obst, Knie, Pferd, über, müde, Hütte, Rücken, Öl, Götter, Eule, Auge, Ei, Tee, See, "
        "Boot, Kuh, Ohr, Uhr, er, Vater, Orange, Restaurant, Chance, Genie, Balkon, Sauerkraut, "
        "Eichhörnchen, Streichholzschächtelchen, Quatsch, Xylophon, Typ, Rhythmus, Philosoph.";
    std::set<std::string> unknown;
    size_t phonemes = 0;
    for (const auto& [voice, text] : {std::pair{"gmw/en", english}, std::pair{"gmw/en-US", english},
                                      std::pair{"gmw/de", german}}) {
        for (const PhonemeMark& p : renderSpeech(voice, 175, 100, text).phonemes) {
            ++phonemes;
            if (visemeOfPhoneme(p.ipa) < 0) unknown.insert(p.ipa);
        }
    }
    // More than 1000 phonemes, so the check cannot pass on near-empty output.
    EXPECT_GT(phonemes, 1000u);
    EXPECT_TRUE(unknown.empty()) << [&] {
        std::string s;
        for (const auto& u : unknown) s += "[" + u + "] ";
        return s;
    }();
}
