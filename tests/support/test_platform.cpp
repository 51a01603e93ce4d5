/*
 * Defines encoder, music and opener doubles, wrappers that install real platform objects for their
 * lifetime, and the per-test platform. A gtest listener builds a fresh TestPlatform before each
 * test and destroys it afterwards. Accessors such as testPlatform therefore work only while a test
 * is running.
 */
#include "tests/support/test_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>

#include "core/errors.h"
#include "core/near_words.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/synth_engine.h"
#include "gui/errorreport.h"
#include "platform/detached_opener.h"
#include "platform/espeak_synth.h"
#include "platform/flite_synth.h"
#include "platform/pico_synth.h"
#include "platform/process_spawner.h"
#include "platform/sdl_audio.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/support.h"

// The frame is 417 bytes: the four given bytes followed by zeros.
std::string silentMp3Frame() {
    std::string frame(417, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\x64");
    return frame;
}

EncoderOutcome RecordingEncoder::run(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const EncoderLimits&) {
    {
        // Only the push is locked; `behaviour` runs outside the lock, so it must cope with
        // concurrent calls itself.
        const std::lock_guard lock(mutex_);  // encoders run side by side
        calls.push_back({program, arguments});
    }
    // A scripted behaviour replaces the default entirely, and no file is written.
    if (behaviour) return behaviour(arguments);
    EncoderOutcome outcome;
    outcome.started = true;
    // The last argument is taken as the output path. With no arguments, or a file that cannot be
    // opened, nothing is written and no error is raised.
    if (!arguments.empty()) std::ofstream(arguments.back(), std::ios::binary) << silentMp3Frame();
    return outcome;
}

void RecordingMusic::open(const std::string& path) {
    // The previous file is closed and the path recorded even if this open fails.
    close();
    opened.push_back(path);
    struct stat st {};
    // A missing path, or anything that is not a regular file such as a directory, raises a media
    // AppError.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw AppError(errkind::kMedia, "Couldn't open '" + path + "'");
    open_ = true;
}

ProcessEncoder::ProcessEncoder() : spawner_(makeProcessSpawner()), install_(spawner_.get()) {}
ProcessEncoder::~ProcessEncoder() = default;

RealOpener::RealOpener(const std::string& program)
    : opener_(makeDetachedOpener(program)), install_(opener_.get()) {}
RealOpener::~RealOpener() = default;

RealMusic::RealMusic() : audio_(SdlAudio::make()), install_(audio_.get()) {}
RealMusic::~RealMusic() = default;

// Members are built in declaration order, so the audio and synthesisers exist before the engine
// that uses them. Destruction runs in reverse, removing the installs first.
struct RealSpeech::Parts {
    std::unique_ptr<SdlAudio> audio = SdlAudio::make();
    std::unique_ptr<Synthesiser> espeak = makeEspeakSynthesiser();
    std::unique_ptr<Synthesiser> flite = makeFliteSynthesiser();
    std::unique_ptr<Synthesiser> pico = makePicoSynthesiser();
    SynthEngine engine{{espeak.get(), flite.get(), pico.get()}, *audio};
    Install<SpeechEngine> installEngine{&engine};
    Install<MusicPreview> installMusic{audio.get()};
};
RealSpeech::RealSpeech() : parts_(std::make_unique<Parts>()) {}
RealSpeech::~RealSpeech() = default;

// Members are destroyed in reverse order, so the dialogs' destructor discards queued reports while
// `reports` still exists.
struct TestPlatform {
    ReportQueue reports;
    ScriptedEngineScope engine;
    RecordingOpener opener;
    RecordingEncoder encoder;
    RecordingMusic music;
    ScriptedDialogs dialogs;
};

namespace {

// Null outside a test; the accessors below dereference it unchecked.
std::unique_ptr<TestPlatform> platform;

// Each test starts with new doubles, and leaves nothing of its own installed.
class FreshPlatform : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // Each test gets new doubles; the previous test's were destroyed in OnTestEnd.
        platform = std::make_unique<TestPlatform>();
        // Small word lists of the tests' own, read in no time under the sanitizers.
        setWordListFolderForTests(TEST_WORD_LISTS);
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // The doubles are destroyed before the word-list folder is cleared.
        platform.reset();
        setWordListFolderForTests({});
    }
};

}  // namespace

TestPlatform& testPlatform() {
    return *platform;
}
RecordingOpener& harnessOpener() {
    return platform->opener;
}
RecordingEncoder& harnessEncoder() {
    return platform->encoder;
}
RecordingMusic& harnessMusic() {
    return platform->music;
}

// Appends a listener that gtest then owns.
void installTestPlatform() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshPlatform);
}
