#include "platform/pico_synth.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/text16.h"
#include "core/visemes.h"
#include "engine/voice_order.h"
#include "platform/espeak_synth.h"

// The part of Pico's interface used here, as its header declares it. The library is loaded at run
// time, so the program builds without its development files; where they are installed, the
// declarations are checked against them.
struct pico_system;
struct pico_resource;
struct pico_engine;

namespace {

using Status = int;
using Text = const unsigned char*;
using Message = char[200];
struct Api {
    Status (*initialize)(void*, unsigned, pico_system**);
    Status (*terminate)(pico_system**);
    Status (*getSystemStatusMessage)(pico_system*, Status, Message);
    Status (*loadResource)(pico_system*, Text, pico_resource**);
    Status (*unloadResource)(pico_system*, pico_resource**);
    Status (*getResourceName)(pico_system*, pico_resource*, Message);
    Status (*createVoiceDefinition)(pico_system*, Text);
    Status (*addResourceToVoiceDefinition)(pico_system*, Text, Text);
    Status (*releaseVoiceDefinition)(pico_system*, Text);
    Status (*newEngine)(pico_system*, Text, pico_engine**);
    Status (*disposeEngine)(pico_system*, pico_engine**);
    Status (*resetEngine)(pico_engine*, int);
    Status (*putTextUtf8)(pico_engine*, Text, short, short*);
    Status (*getData)(pico_engine*, void*, short, short*, short*);
    Status (*getEngineStatusMessage)(pico_engine*, Status, Message);
};
constexpr Status kOk = 0, kStepIdle = 200, kStepBusy = 201;
constexpr int kResetFull = 0;

}  // namespace

#if __has_include(<picoapi.h>)
#include <picoapi.h>
#include <picodefs.h>
static_assert(std::is_same_v<decltype(&pico_initialize), decltype(Api::initialize)>);
static_assert(std::is_same_v<decltype(&pico_terminate), decltype(Api::terminate)>);
static_assert(
    std::is_same_v<decltype(&pico_getSystemStatusMessage), decltype(Api::getSystemStatusMessage)>);
static_assert(std::is_same_v<decltype(&pico_loadResource), decltype(Api::loadResource)>);
static_assert(std::is_same_v<decltype(&pico_unloadResource), decltype(Api::unloadResource)>);
static_assert(std::is_same_v<decltype(&pico_getResourceName), decltype(Api::getResourceName)>);
static_assert(
    std::is_same_v<decltype(&pico_createVoiceDefinition), decltype(Api::createVoiceDefinition)>);
static_assert(std::is_same_v<decltype(&pico_addResourceToVoiceDefinition),
                             decltype(Api::addResourceToVoiceDefinition)>);
static_assert(
    std::is_same_v<decltype(&pico_releaseVoiceDefinition), decltype(Api::releaseVoiceDefinition)>);
static_assert(std::is_same_v<decltype(&pico_newEngine), decltype(Api::newEngine)>);
static_assert(std::is_same_v<decltype(&pico_disposeEngine), decltype(Api::disposeEngine)>);
static_assert(std::is_same_v<decltype(&pico_resetEngine), decltype(Api::resetEngine)>);
static_assert(std::is_same_v<decltype(&pico_putTextUtf8), decltype(Api::putTextUtf8)>);
static_assert(std::is_same_v<decltype(&pico_getData), decltype(Api::getData)>);
static_assert(
    std::is_same_v<decltype(&pico_getEngineStatusMessage), decltype(Api::getEngineStatusMessage)>);
static_assert(sizeof(Message) == sizeof(pico_Retstring));
static_assert(kOk == PICO_OK && kStepIdle == PICO_STEP_IDLE && kStepBusy == PICO_STEP_BUSY);
static_assert(kResetFull == PICO_RESET_FULL);
#endif

namespace {

// Pico's languages: the prefix of their data files, the voice's description and Language, and
// the libespeak-ng voice whose phonemes are warped onto its speech (a woman's, like Pico's).
struct Language {
    const char* files;
    const char* description;
    const char* tag;
    const char* espeakVoice;
};
constexpr Language kLanguages[] = {
    {"de-DE", kNaturalGermanVoice, "de-de", "gmw/de+f5"},
    {"en-US", "Pico English (America)", "en-us", "gmw/en-US+f5"},
    {"en-GB", "Pico English (Great Britain)", "en-gb", "gmw/en+f5"},
    {"es-ES", "Pico Spanish (Spain)", "es-es", "roa/es+f5"},
    {"fr-FR", "Pico French (France)", "fr-fr", "roa/fr+f5"},
    {"it-IT", "Pico Italian (Italy)", "it-it", "roa/it+f5"},
};
constexpr int kSampleRate = 16000;
// The memory Pico works in: one language's data (at most 1.5 MB) and its engine (1 MB).
constexpr unsigned kMemorySize = 6u << 20;

class PicoToken final : public ISpeechObjectToken {
public:
    PicoToken(const Language& language, std::string textFile, std::string signalFile)
        : language_(language), textFile_(std::move(textFile)), signalFile_(std::move(signalFile)) {}
    std::u16string GetDescription(int) const override { return toUtf16(language_.description); }
    std::u16string GetAttribute(const std::u16string& attribute) const override {
        const std::string a = toUtf8(attribute);
        if (a == "Name") return toUtf16(language_.description);
        if (a == "Vendor") return u"SVOX";
        if (a == "Gender") return u"Female";
        if (a == "Language") return toUtf16(language_.tag);
        return {};
    }
    const Language& language() const { return language_; }
    const std::string& textFile() const { return textFile_; }
    const std::string& signalFile() const { return signalFile_; }

private:
    const Language& language_;
    std::string textFile_, signalFile_;
};

// The library, its system and the one engine it allows, made for one language at a time. Pico
// keeps global state: it is used from the GUI thread only.
class Pico {
public:
    // Null when the library cannot be loaded or lacks a function.
    static std::unique_ptr<Pico> load(const std::string& library) {
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        Api api{};
        const auto bind = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(handle, name));
            return function != nullptr;
        };
        const bool complete =
            bind(api.initialize, "pico_initialize") && bind(api.terminate, "pico_terminate") &&
            bind(api.getSystemStatusMessage, "pico_getSystemStatusMessage") &&
            bind(api.loadResource, "pico_loadResource") &&
            bind(api.unloadResource, "pico_unloadResource") &&
            bind(api.getResourceName, "pico_getResourceName") &&
            bind(api.createVoiceDefinition, "pico_createVoiceDefinition") &&
            bind(api.addResourceToVoiceDefinition, "pico_addResourceToVoiceDefinition") &&
            bind(api.releaseVoiceDefinition, "pico_releaseVoiceDefinition") &&
            bind(api.newEngine, "pico_newEngine") &&
            bind(api.disposeEngine, "pico_disposeEngine") &&
            bind(api.resetEngine, "pico_resetEngine") &&
            bind(api.putTextUtf8, "pico_putTextUtf8") && bind(api.getData, "pico_getData") &&
            bind(api.getEngineStatusMessage, "pico_getEngineStatusMessage");
        if (!complete) {
            ::dlclose(handle);
            return nullptr;
        }
        return std::unique_ptr<Pico>(new Pico(handle, api));
    }
    ~Pico() {
        release();
        if (system_) api_.terminate(&system_);
        ::dlclose(handle_);
    }
    Pico(const Pico&) = delete;
    Pico& operator=(const Pico&) = delete;

    // Makes the engine speak the language of `voice`, loading its data in place of the last's.
    void use(const PicoToken& voice) {
        if (current_ == &voice.language() && engine_) return;
        release();
        if (!system_) {
            memory_ = std::make_unique<char[]>(kMemorySize);
            check(api_.initialize(memory_.get(), kMemorySize, &system_));
        }
        check(api_.loadResource(system_, text(voice.textFile()), &textData_), voice.textFile());
        check(api_.loadResource(system_, text(voice.signalFile()), &signalData_),
              voice.signalFile());
        Message textName{}, signalName{};
        check(api_.getResourceName(system_, textData_, textName));
        check(api_.getResourceName(system_, signalData_, signalName));
        check(api_.createVoiceDefinition(system_, text(kVoiceName)));
        defined_ = true;
        check(api_.addResourceToVoiceDefinition(system_, text(kVoiceName), text(textName)));
        check(api_.addResourceToVoiceDefinition(system_, text(kVoiceName), text(signalName)));
        check(api_.newEngine(system_, text(kVoiceName), &engine_));
        current_ = &voice.language();
    }

    // Renders `markup` (UTF-8) with the engine of the language in use: 16-bit samples at 16 kHz.
    std::vector<int16_t> speak(const std::string& markup) {
        checkEngine(api_.resetEngine(engine_, kResetFull));
        std::vector<int16_t> samples;
        // The text goes in with its terminating zero, which makes the engine speak what it holds;
        // it takes what fits, and the rest after its output has been fetched.
        const auto* next = reinterpret_cast<Text>(markup.c_str());
        size_t left = markup.size() + 1;
        int16_t buffer[256];
        for (int stalled = 0; left > 0;) {
            short taken = 0;
            const auto chunk = static_cast<short>(std::min<size_t>(left, 32767));
            checkEngine(api_.putTextUtf8(engine_, next, chunk, &taken));
            taken = std::clamp<short>(taken, 0, chunk);
            next += taken;
            left -= static_cast<size_t>(taken);
            // An engine that neither takes text nor gives speech would hold the program for ever.
            stalled = taken > 0 ? 0 : stalled + 1;
            if (stalled > 100) {
                release();
                raiseEngineError("SVOX Pico stopped taking the text.");
            }
            Status status = kStepBusy;
            while (status == kStepBusy) {
                short received = 0, type = 0;
                status = api_.getData(engine_, buffer, sizeof buffer, &received, &type);
                if (status != kStepBusy && status != kStepIdle) checkEngine(status);
                samples.insert(samples.end(), buffer, buffer + std::max<short>(received, 0) / 2);
            }
        }
        return samples;
    }

private:
    static constexpr const char* kVoiceName = "Parlomat";

    Pico(void* handle, const Api& api) : handle_(handle), api_(api) {}
    static Text text(const std::string& s) { return reinterpret_cast<Text>(s.c_str()); }
    static Text text(const char* s) { return reinterpret_cast<Text>(s); }

    // Raises the engine error of a failure; with the data file `file` whose reading failed.
    void check(Status status, const std::string& file = {}) {
        if (status == kOk) return;
        Message message{};
        api_.getSystemStatusMessage(system_, status, message);
        release();
        raiseEngineError(file.empty() ? "SVOX Pico cannot speak: " + std::string(message)
                                      : "SVOX Pico cannot read its data \"" + file +
                                            "\": " + std::string(message));
    }
    void checkEngine(Status status) {
        if (status == kOk) return;
        Message message{};
        api_.getEngineStatusMessage(engine_, status, message);
        release();  // an engine that failed is made anew for the next rendering
        raiseEngineError("SVOX Pico cannot speak the text: " + std::string(message));
    }
    // Lets go of the engine and the language data.
    void release() {
        if (engine_) api_.disposeEngine(system_, &engine_);
        if (defined_) api_.releaseVoiceDefinition(system_, text(kVoiceName));
        if (signalData_) api_.unloadResource(system_, &signalData_);
        if (textData_) api_.unloadResource(system_, &textData_);
        engine_ = nullptr;
        signalData_ = textData_ = nullptr;
        defined_ = false;
        current_ = nullptr;
    }

    void* const handle_;
    const Api api_;
    std::unique_ptr<char[]> memory_;
    pico_system* system_ = nullptr;
    pico_resource *textData_ = nullptr, *signalData_ = nullptr;
    bool defined_ = false;
    pico_engine* engine_ = nullptr;
    const Language* current_ = nullptr;
};

// The two data files of each language in `folder`, when both are there.
std::vector<Ref<ISpeechObjectToken>> voicesIn(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::vector<Ref<ISpeechObjectToken>> voices;
    for (const Language& language : kLanguages) {
        const std::string prefix = std::string(language.files) + "_";
        const bool text = std::find(names.begin(), names.end(), prefix + "ta.bin") != names.end();
        const auto signal = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return n.size() > prefix.size() + 7 && n.rfind(prefix, 0) == 0 &&
                   n.compare(n.size() - 7, 7, "_sg.bin") == 0;
        });
        if (text && signal != names.end())
            voices.emplace_back(
                new PicoToken(language, folder + prefix + "ta.bin", folder + *signal));
    }
    return voices;
}

// Pico reads markup in its text: a "<" followed by a letter, a "/" or a blank may begin a tag
// that changes the voice, plays a file or writes one. A word joiner (U+2060) after each "<" keeps
// every tag from being one; Pico still says the sign as it would.
std::string withoutMarkup(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == '<') out += "\xE2\x81\xA0";
    }
    return out;
}

class PicoSynthesiser final : public Synthesiser {
public:
    PicoSynthesiser(std::unique_ptr<Pico> pico, std::vector<Ref<ISpeechObjectToken>> voices)
        : pico_(std::move(pico)), voices_(std::move(voices)) {}

    std::vector<Ref<ISpeechObjectToken>> voices() override { return voices_; }
    int naturalness(const ISpeechObjectToken&) const override { return 2; }

    RenderedSpeech render(const ISpeechObjectToken& voice, int rate, int volume,
                          const std::string& text) override {
        const auto* token = dynamic_cast<const PicoToken*>(&voice);
        if (!token || !pico_) raiseEngineError("The voice is not one of this engine's.");
        pico_->use(*token);
        // The rate sets Pico's speed, in percent of its own pace, as words per minute to 175.
        const int wpm = wordsPerMinute(rate);
        const int speed = std::clamp(static_cast<int>(std::lround(100.0 * wpm / 175.0)), 20, 500);
        const std::string plain = text.substr(0, text.find('\0'));
        RenderedSpeech speech;
        speech.sampleRate = kSampleRate;
        speech.samples = pico_->speak("<speed level=\"" + std::to_string(speed) + "\">" +
                                      withoutMarkup(plain) + "</speed>");
        if (volume != 100) {
            for (int16_t& s : speech.samples) s = static_cast<int16_t>(s * volume / 100);
        }
        speech.visemes =
            alignedVisemes(token->language().espeakVoice, wpm, plain, speech.samples, kSampleRate);
        return speech;
    }

private:
    std::unique_ptr<Pico> pico_;
    std::vector<Ref<ISpeechObjectToken>> voices_;
};

}  // namespace

std::unique_ptr<Synthesiser> makePicoSynthesiser(const std::string& library,
                                                 const std::string& dataFolder) {
    std::unique_ptr<Pico> pico = Pico::load(library);
    std::vector<Ref<ISpeechObjectToken>> voices;
    if (pico) voices = voicesIn(dataFolder);
    return std::make_unique<PicoSynthesiser>(std::move(pico), std::move(voices));
}
