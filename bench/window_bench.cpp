// The window during "Generate Speech", with and without the audible pass:
//  (a) the longest time its event loop was kept from running (a 1 ms timer that should fire all
//      the time: the longest gap between two of its turns), over a generation of 20 phrases;
//  (b) how often the synthesiser renders a phrase, and its processor time per phrase;
//  (c) for every phrase of a generation of 50: the length of its viseme log (the sum of its
//      durations) against its MP3 decoded by `lame --decode`, in frames of the MP3.
//
//   QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy window_bench [phrases [logged [pico]]]
// With "pico" the voices are SVOX Pico's (its English voice speaks), else libespeak-ng's.
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bench_workspace.h"
#include "core/dialogs.h"
#include "core/encoder.h"
#include "core/paths.h"
#include "engine/synth_engine.h"
#include "gui/errorreport.h"
#include "gui/layout.h"
#include "gui/main.h"
#include "phrases.h"
#include "platform/espeak_synth.h"
#include "platform/pico_synth.h"
#include "platform/process_spawner.h"
#include "platform/qt_dialogs.h"
#include "platform/sdl_audio.h"
#include "shell.h"

namespace fs = std::filesystem;

namespace {

double threadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The time the calling thread has waited for a processor while it was ready to run, in ms (the
// kernel's scheduler statistics; 0 where it keeps none).
double threadWaitMs() {
    std::ifstream in("/proc/thread-self/schedstat");
    double running = 0, waiting = 0;
    in >> running >> waiting;
    return waiting / 1e6;
}

// A synthesiser that counts its renderings and their processor time.
class CountingSynthesiser final : public Synthesiser {
public:
    explicit CountingSynthesiser(std::unique_ptr<Synthesiser> inner) : inner_(std::move(inner)) {}
    std::vector<Ref<ISpeechObjectToken>> voices() override { return inner_->voices(); }
    RenderedSpeech render(const ISpeechObjectToken& voice, int rate, int volume,
                          const std::string& text) override {
        const double start = threadCpuMs();
        RenderedSpeech speech = inner_->render(voice, rate, volume, text);
        cpuMs += threadCpuMs() - start;
        ++renders;
        return speech;
    }
    int renders = 0;
    double cpuMs = 0;

private:
    std::unique_ptr<Synthesiser> inner_;
};

void writeBot(const std::string& root, const std::vector<std::string>& phrases) {
    fs::remove_all(root + "flash/bots/bench");
    fs::create_directories(root + "flash/bots/bench");
    std::ofstream list(root + "flash/bots/bench/phrases.txt", std::ios::binary);
    for (size_t i = 0; i < phrases.size(); ++i) list << "k" << i << "=" << phrases[i] << "\r\n";
}

bool ended(const QString& status) {
    return status != "Please wait!" && !status.isEmpty();
}

// The longest gap between two turns of the event loop: the processor time the GUI thread spent
// in it (the window's own work), the time it was ready but waited for a processor, and the rest
// (it slept, or waited for the kernel).
struct Gap {
    double ms = 0, busyMs = 0, waitMs = 0;
};

// One generation in a new window; its longest gap, in ms.
Gap generate(bool aloud, std::string& status) {
    TfrmTextToSpeech frm;
    frm.show();
    if (frm.CheckBoxSpeakAloud->isChecked() != aloud) frm.CheckBoxSpeakAloud->click();
    QElapsedTimer clock;
    Gap longest;
    double last = 0, lastCpu = threadCpuMs(), lastWait = threadWaitMs();
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const double cpu = threadCpuMs(), wait = threadWaitMs();
        if (now - last > longest.ms) longest = {now - last, cpu - lastCpu, wait - lastWait};
        last = now;
        lastCpu = cpu;
        lastWait = wait;
    });
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ended(frm.LabelStatus->text())) loop.quit();
    });
    beat.start(1);
    watch.start(5);
    clock.start();
    QMetaObject::invokeMethod(
        &frm, [&] { frm.ButtonGenerateSpeech->click(); }, Qt::QueuedConnection);
    loop.exec();
    status = frm.LabelStatus->text().toStdString();
    return longest;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// The length and rate of an MP3 file decoded (16-bit samples; its fmt and data chunks).
std::pair<double, int> decodedSeconds(const std::string& mp3, const std::string& scratch) {
    shell("lame --quiet --decode " + shellQuoted(mp3) + " " + shellQuoted(scratch));
    const std::string wav = readAll(scratch);
    uint32_t rate = 0, channels = 1, data = 0;
    for (size_t at = 12; at + 8 <= wav.size();) {
        const std::string id = wav.substr(at, 4);
        const uint32_t size = little(wav, at + 4, 4);
        if (id == "fmt " && at + 16 <= wav.size()) {
            channels = little(wav, at + 10, 2);
            rate = little(wav, at + 12, 4);
        }
        if (id == "data") data = static_cast<uint32_t>(std::min<size_t>(size, wav.size() - at - 8));
        at += 8 + size + (size & 1);
    }
    if (rate == 0) return {-1, 0};
    return {static_cast<double>(data) / 2 / std::max(channels, 1u) / rate, static_cast<int>(rate)};
}

double logSeconds(const std::string& log) {
    std::ifstream in(log);
    double ms = 0;
    unsigned id = 0;
    int duration = 0;
    while (in >> id >> duration) ms += duration;
    return ms / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    layout::applyApplicationLook();
    const size_t count = argc > 1 ? std::stoul(argv[1]) : 20;
    const size_t logged = argc > 2 ? std::stoul(argv[2]) : 50;

    std::unique_ptr<SdlAudio> audio = SdlAudio::make();
    const bool pico = argc > 3 && std::string(argv[3]) == "pico";
    CountingSynthesiser espeak(pico ? makePicoSynthesiser() : makeEspeakSynthesiser());
    SynthEngine speech({&espeak}, *audio);
    const std::unique_ptr<EncoderSpawner> encoder = makeProcessSpawner();
    const std::unique_ptr<Dialogs> dialogs = makeQtDialogs();
    const Install<MusicPreview> installMusic(audio.get());
    const Install<SpeechEngine> installSpeech(&speech);
    const Install<EncoderSpawner> installEncoder(encoder.get());
    const Install<Dialogs> installDialogs(dialogs.get());
    ReportQueue reports;

    const BenchWorkspace workspace;
    const std::string& root = workspace.path();
    fs::create_symlink("/usr/bin/lame", root + "lame.exe");
    setProgramFolderForTests(root);
    fs::current_path(root);
    std::vector<std::string> phrases;
    for (const auto& p : benchPhrases(2 * std::max(count, logged)))
        if (p.first == "gmw/en") phrases.push_back(p.second);

    for (const bool aloud : {true, false}) {
        const char* pass = aloud ? "with the audible pass" : "without the audible pass";
        std::vector<std::string> some(phrases.begin(), phrases.begin() + count);
        writeBot(root, some);
        espeak.renders = 0;
        espeak.cpuMs = 0;
        std::string status;
        const Gap longest = generate(aloud, status);
        std::printf("%zu phrases %s (status \"%s\"):\n", count, pass, status.c_str());
        std::printf(
            "  (a) the event loop was kept from running for %.1f ms at the longest "
            "(target under 50 ms): the window's own work %.1f ms, waiting for a processor %.1f "
            "ms\n",
            longest.ms, longest.busyMs, longest.waitMs);
        std::printf("  (b) %.2f renderings a phrase, %.2f ms of processor time a phrase in them\n",
                    static_cast<double>(espeak.renders) / count, espeak.cpuMs / count);
    }

    for (const bool aloud : {false, true}) {
        std::vector<std::string> some(phrases.begin(), phrases.begin() + logged);
        writeBot(root, some);
        std::string status;
        generate(aloud, status);
        // `lame --decode` leaves out its decoder's delay (529 samples) but keeps the encoder's
        // (576 samples) before the speech and the padding of the last frame after it: at these
        // rates a frame is too small to carry the tag that would tell a decoder where the speech
        // begins and ends. The log is timed on the speech; it belongs to the MP3 when it is as
        // long as the decoded audio less the encoder's delay, give or take the padding.
        constexpr double kEncoderDelay = 576;
        double worst = 0, worstRaw = 0;
        size_t within = 0;
        for (size_t n = 0; n < logged; ++n) {
            const std::string base = root + "flash/bots/bench/" + std::to_string(n);
            const auto [mp3, rate] = decodedSeconds(base + ".mp3", root + "decoded.wav");
            // An MP3 frame holds 1152 samples at 32 kHz and above, 576 below.
            const double frame = (rate >= 32000 ? 1152.0 : 576.0) / std::max(rate, 1);
            const double log = logSeconds(base + ".txt");
            const double off = std::abs(log - (mp3 - kEncoderDelay / std::max(rate, 1))) / frame;
            worst = std::max(worst, off);
            worstRaw = std::max(worstRaw, std::abs(log - mp3) / frame);
            within += off <= 1.0 ? 1 : 0;
            if (off > 1.0)
                std::printf("   %zu: log %.4f s, decoded %.4f s, rate %d\n", n, log, mp3, rate);
        }
        std::printf(
            "(c) %zu phrases %s (status \"%s\"): the log's length against the decoded MP3 less "
            "the encoder's delay: %zu within one MP3 frame, the worst %.2f frames off (%.2f "
            "against the whole decoded audio)\n",
            logged, aloud ? "with the audible pass" : "without the audible pass", status.c_str(),
            within, worst, worstRaw);
    }
    setProgramFolderForTests({});
    return 0;
}
