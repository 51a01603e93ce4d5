// How well an outside speech recogniser, trained on people's speech, understands each English
// voice: Debian's pocketsphinx (its US English model) transcribes the project's own sentences as
// each voice of every synthesiser speaks them, and the word error rate (words substituted, left
// out or added, over the words of the sentences) is printed per voice, beside the agreement of
// the voice's visemes with the CMU pronouncing dictionary on the same sentences (as
// viseme_agreement reckons it). The lower the error rate, the closer the voice comes to a person;
// the English sample bot speaks with the best of them.
//
// Usage: intelligibility [recogniser]   (default: pocketsphinx_continuous, from Debian's
//        pocketsphinx, with the model of pocketsphinx-en-us)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "core/text16.h"
#include "core/visemes.h"
#include "core/wav.h"
#include "platform/espeak_synth.h"
#include "platform/flite_synth.h"
#include "platform/pico_synth.h"
#include "viseme_score.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr int kRecogniserRate = 16000;

// Speech at another sample rate: windowed-sinc interpolation, low-passed below the lower of the
// two Nyquist frequencies.
std::vector<int16_t> resampled(const std::vector<int16_t>& in, int from, int to) {
    if (from == to) return in;
    const double ratio = double(to) / from, cutoff = std::min(1.0, ratio) * 0.95;
    constexpr int kTaps = 24;  // each side, at the lower rate
    const double reach = kTaps / cutoff;
    std::vector<int16_t> out(static_cast<size_t>(double(in.size()) * ratio));
    for (size_t n = 0; n < out.size(); ++n) {
        const double centre = double(n) / ratio;
        const auto first = static_cast<int64_t>(std::ceil(centre - reach));
        const auto last = static_cast<int64_t>(std::floor(centre + reach));
        double sum = 0;
        for (int64_t k = std::max<int64_t>(first, 0);
             k <= last && k < static_cast<int64_t>(in.size()); ++k) {
            const double x = (double(k) - centre) * cutoff;
            const double sinc =
                x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double window =
                0.5 + 0.5 * std::cos(std::numbers::pi * (double(k) - centre) / reach);
            sum += in[static_cast<size_t>(k)] * cutoff * sinc * window;
        }
        out[n] = static_cast<int16_t>(std::clamp(std::lround(sum), -32768L, 32767L));
    }
    return out;
}

void writeWavFile(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    out << wavHeader(rate, static_cast<uint32_t>(samples.size() * 2));
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * 2));
}

// What the recogniser hears in a 16 kHz WAV file, in lower-case words.
std::vector<std::string> recognise(const std::string& recogniser, const std::string& wav) {
    const std::string command = recogniser + " -infile '" + wav + "' -logfn /dev/null 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string heard;
    char buffer[4096];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) heard.append(buffer, n);
    ::pclose(pipe);
    return wordsOf(heard);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string recogniser = argc > 1 ? argv[1] : "pocketsphinx_continuous";
    const std::string dictionaryPath = "/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict";
    Dictionary dictionary;
    if (!dictionary.load(dictionaryPath)) {
        std::fprintf(stderr, "%s cannot be read (Debian's pocketsphinx-en-us has it).\n",
                     dictionaryPath.c_str());
        return 1;
    }
    const fs::path folder =
        fs::temp_directory_path() / ("parlomat-intelligibility-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string wav = (folder / "speech.wav").string();
    {
        // The recogniser must be there: a sentence it cannot hear at all would count as silence.
        writeWavFile(wav, std::vector<int16_t>(kRecogniserRate / 2), kRecogniserRate);
        const std::string probe = recogniser + " -infile '" + wav + "' -logfn /dev/null";
        if (std::system((probe + " >/dev/null 2>&1").c_str()) != 0) {
            std::fprintf(stderr, "%s cannot be run (Debian's pocketsphinx has it).\n",
                         recogniser.c_str());
            fs::remove_all(folder);
            return 1;
        }
    }
    std::printf("Word error rate of %s (US English model) on %zu sentences, per English voice\n\n",
                recogniser.c_str(), std::size(kEnglishSentences));
    std::printf("%-34s %-10s %8s %18s\n", "voice", "vendor", "errors", "viseme agreement");

    const std::unique_ptr<Synthesiser> synthesisers[] = {
        makeEspeakSynthesiser(), makeFliteSynthesiser(), makePicoSynthesiser()};
    std::string best;
    double bestRate = 2;
    for (const auto& synthesiser : synthesisers) {
        for (const Ref<ISpeechObjectToken>& voice : synthesiser->voices()) {
            if (toUtf8(voice->GetAttribute(u"Language")).rfind("en", 0) != 0) continue;
            const std::string name = toUtf8(voice->GetDescription(0));
            size_t errors = 0, words = 0;
            double agreement = 0;
            int scored = 0;
            for (const char* sentence : kEnglishSentences) {
                const RenderedSpeech speech = synthesiser->render(*voice, 0, 100, sentence);
                writeWavFile(wav, resampled(speech.samples, speech.sampleRate, kRecogniserRate),
                             kRecogniserRate);
                const std::vector<std::string> truth = wordsOf(sentence);
                errors += editDistance(recognise(recogniser, wav), truth);
                words += truth.size();
                std::vector<std::string> phones;
                if (dictionary.phonesOf(sentence, phones)) {
                    std::vector<int> heard;
                    for (const VisemeMark& v : speech.visemes) heard.push_back(int(v.viseme));
                    agreement += scoreOf(heard, idsOfPhones(phones));
                    ++scored;
                }
            }
            const double rate = double(errors) / double(words);
            std::printf("%-34s %-10s %7.1f%% %17.1f%%\n", name.c_str(),
                        toUtf8(voice->GetAttribute(u"Vendor")).c_str(), 100 * rate,
                        scored ? 100 * agreement / scored : 0.0);
            std::fflush(stdout);
            if (rate < bestRate) bestRate = rate, best = name;
        }
    }
    fs::remove_all(folder);
    std::printf("\nUnderstood best: %s (%.1f %% of the words wrong)\n", best.c_str(),
                100 * bestRate);
    return 0;
}
