// Speech engine figures:
//  (a) synthesis speed, audio seconds per CPU second, for 100 mixed German and English phrases,
//      beside the espeak-ng command line (-w) on the same phrases; the same for SVOX Pico's
//      voices, whose visemes are found by warping libespeak-ng's phonemes onto their audio, and
//      that time for one long text;
//  (b) how closely viseme events follow the audio during an audible pass (SDL, or its dummy
//      driver without a sound device).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/text16.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/audio_player.h"
#include "phrases.h"
#include "platform/espeak_synth.h"
#include "platform/pico_synth.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Counts the CPU time of every thread of this process, but not of its child processes, so the
// espeak-ng runs started by run are measured apart by childCpuSeconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// RUSAGE_CHILDREN only covers children that have been waited for; run waits for each one, so the
// difference taken around a loop is the CPU time of exactly the commands run in it.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec / 1e6;
}

// execvp searches PATH for the first argument; a child whose exec fails leaves with 127, and a
// child ended by a signal is returned as -1.
int run(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void synthesisSpeed() {
    const auto phrases = benchPhrases(100);
    // A first rendering outside the timing, so work done only on the first call does not weigh on
    // the figures.
    renderSpeech("gmw/en", 175, 100, "warm up");

    double audio = 0;
    const double start = cpuSeconds();
    for (const auto& [voice, text] : phrases) {
        const Rendering r = renderSpeech(voice, 175, 100, text);
        audio += double(r.samples.size()) / r.sampleRate;
    }
    const double ours = cpuSeconds() - start;

    const std::string wav = (fs::temp_directory_path() / "parlomat-bench.wav").string();
    double cliAudio = 0;
    const double cliStart = childCpuSeconds();
    for (const auto& [voice, text] : phrases) {
        // The espeak-ng voice is the id after the slash: "gmw/en" becomes "en".
        run({"espeak-ng", "-v", voice.substr(voice.find('/') + 1), "-w", wav, text});
        // The audio length is reckoned as mono 16-bit samples at 22,050 Hz after a 44-byte header:
        // 88,244 bytes give 88,200 / 2 / 22,050 = 2 s.
        cliAudio += double(fs::file_size(wav) - 44) / 2 / 22050;
    }
    const double cli = childCpuSeconds() - cliStart;

    // The command line once for all phrases of each language, without its start-up per phrase.
    double onceAudio = 0;
    const double onceStart = childCpuSeconds();
    for (const char* language : {"de", "en"}) {
        const std::string textFile = wav + ".txt";
        std::ofstream list(textFile);
        // ends_with matches "gmw/de" to "de", so each language's file gets its own 50 of the 100
        // phrases.
        for (const auto& [voice, text] : phrases)
            if (voice.ends_with(language)) list << text << "\n";
        list.close();
        // Both languages write the same WAV path, so its size is read right after each run, before
        // the next one overwrites it.
        run({"espeak-ng", "-v", language, "-w", wav, "-f", textFile});
        onceAudio += double(fs::file_size(wav) - 44) / 2 / 22050;
        fs::remove(textFile);
    }
    const double once = childCpuSeconds() - onceStart;
    fs::remove(wav);

    std::printf("(a) synthesis of 100 mixed German/English phrases (%.1f s of audio)\n", audio);
    std::printf(
        "    ours (phoneme events and visemes included): %.3f s CPU, %.1f audio s per CPU s\n",
        ours, audio / ours);
    std::printf(
        "    espeak-ng -w per phrase:                    %.3f s CPU, %.1f audio s per CPU s\n", cli,
        cliAudio / cli);
    std::printf(
        "    espeak-ng -w once per language:             %.3f s CPU, %.1f audio s per CPU s\n",
        once, onceAudio / once);

    const auto pico = makePicoSynthesiser();
    const auto voices = pico->voices();
    // Maps a voice id ending in "de" to de-de and anything else to en-gb, returning the first Pico
    // voice with that language or nullptr; the pointer stays valid while voices lives.
    const auto voiceFor = [&](const std::string& espeakVoice) -> const ISpeechObjectToken* {
        const std::u16string language = espeakVoice.ends_with("de") ? u"de-de" : u"en-gb";
        for (const auto& v : voices)
            if (v->GetAttribute(u"Language") == language) return v.get();
        return nullptr;
    };
    if (!voiceFor("de") || !voiceFor("en")) {
        std::printf("    SVOX Pico: not installed\n");
        return;
    }
    double picoAudio = 0;
    const double picoStart = cpuSeconds();
    for (const auto& [voice, text] : phrases) {
        const RenderedSpeech r = pico->render(*voiceFor(voice), 0, 100, text);
        picoAudio += double(r.samples.size()) / r.sampleRate;
    }
    const double picoCpu = cpuSeconds() - picoStart;
    std::string longText;
    // The 54-character sentence is repeated until the text reaches 1,000 characters: 18 copies
    // give 972, so 19 copies, 1,026 characters, are spoken.
    while (longText.size() < 1000)
        longText += "Our support team is happy to help with every product. ";
    const double longStart = cpuSeconds();
    const RenderedSpeech longSpeech = pico->render(*voiceFor("en"), 0, 100, longText);
    const double longCpu = cpuSeconds() - longStart;
    const double warpStart = cpuSeconds();
    // The viseme alignment is timed by itself on the long text's audio, to show what share of the
    // work the visemes take; its result is not kept.
    alignedVisemes("gmw/en+f5", 175, longText, longSpeech.samples, longSpeech.sampleRate);
    const double warpCpu = cpuSeconds() - warpStart;
    std::printf(
        "    SVOX Pico with its visemes:                 %.3f s CPU, %.1f audio s per CPU s\n",
        picoCpu, picoAudio / picoCpu);
    std::printf(
        "    SVOX Pico, one text of %zu characters:     %.1f s of audio in %.3f s CPU, of which "
        "%.3f s for its visemes\n",
        longText.size(), double(longSpeech.samples.size()) / longSpeech.sampleRate, longCpu,
        warpCpu);
}

void visemeDelay() {
    QObject owner;
    TSpVoice voice(&owner);
    // A voice of libespeak-ng, whose 22,050 Hz the positions below are counted in.
    const Ref<ISpeechObjectTokens> voices = voice.GetVoices();
    // The first voice whose vendor is eSpeak NG is chosen; if none matches, the voice is left as
    // it was.
    for (int i = 0; i < voices->Count(); ++i) {
        if (voices->Item(i)->GetAttribute(u"Vendor") == u"eSpeak NG") {
            voice.setVoice(voices->Item(i).get());
            break;
        }
    }
    // stream numbers the utterance, position is its byte offset in the audio, and at is the time
    // in milliseconds when the event was delivered.
    struct Event {
        int stream;
        qlonglong position;
        double at;
    };
    std::vector<Event> events;
    int ends = 0;
    voice.OnViseme = [&](QObject*, int stream, const QVariant& position, int, SpeechVisemeType,
                         SpeechVisemeFeature, SpeechVisemeType) {
        events.push_back({stream, position.toLongLong(), AudioPlayer::nowMs()});
    };
    voice.OnEndStream = [&](QObject*, int, const QVariant&) { ++ends; };
    const auto phrases = benchPhrases(6);
    // All six phrases are queued at once, so one audible pass plays them in turn and each ends
    // with one OnEndStream.
    for (const auto& [id, text] : phrases) voice.Speak(toUtf16(text), SVSFlagsAsync);
    const double cpuStart = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // WaitForMoreEvents blocks while nothing is pending, so the loop does not spin and the CPU
    // figure is that of the playback itself.
    while (ends < static_cast<int>(phrases.size()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double cpu = cpuSeconds() - cpuStart;

    // Each utterance starts when its first sample is heard; an event is due at that start plus
    // its position. The start is taken from the events themselves (the earliest they imply), so
    // the figures are the spread of the delivery against the audio clock.
    std::map<int, double> start;
    for (const Event& e : events) {
        // Bytes over two are samples, and samples over 22.05 are milliseconds: a position of
        // 44,100 bytes is 22,050 samples, 1,000 ms, so the utterance would have started 1,000 ms
        // before the event came.
        const double implied = e.at - e.position / 2.0 / 22.05;
        // The earliest implied start of each stream becomes its baseline, so every delay below is
        // zero or more, and the earliest event of each stream counts as zero.
        if (!start.count(e.stream) || implied < start[e.stream]) start[e.stream] = implied;
    }
    std::vector<double> delays;
    for (const Event& e : events)
        delays.push_back(e.at - (start[e.stream] + e.position / 2.0 / 22.05));
    std::sort(delays.begin(), delays.end());
    // Takes the value at index p × (n − 1) of the sorted delays, rounded down: with 101 events,
    // p95 is index 95.
    const auto pct = [&](double p) { return delays[static_cast<size_t>(p * (delays.size() - 1))]; };
    std::printf(
        "(b) %zu viseme events over %.1f s of audible speech (audio driver %s)\n", events.size(),
        wall.elapsed() / 1000.0,
        qgetenv("SDL_AUDIODRIVER").isEmpty() ? "default" : qgetenv("SDL_AUDIODRIVER").constData());
    std::printf("    delivery after its audio position: median %.2f ms, p95 %.2f ms, max %.2f ms\n",
                pct(0.5), pct(0.95), delays.back());
    std::printf("    CPU time during the audible pass: %.3f s (%.1f %% of one core)\n", cpu,
                100.0 * cpu / (wall.elapsed() / 1000.0));
}

}  // namespace

// The QCoreApplication serves the event loop that visemeDelay waits in, and the platform object
// stays alive across both measurements, which run one after the other.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const RealPlatform platform;
    synthesisSpeed();
    visemeDelay();
    return 0;
}
