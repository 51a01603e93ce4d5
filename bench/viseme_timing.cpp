// How well the mouth of a voice that gives no phonemes (SVOX Pico) keeps in step with its speech.
//
// Such a voice gets its visemes as Pico's do: libespeak-ng's phonemes of the same text, warped
// onto the voice's audio (alignedVisemes). Here that is done for voices whose true phone times
// are known, and the boundaries are set against the truth:
//   English  Flite's voices (slt, a woman, like Pico; kal16, a man), whose phones and their ends
//            come from the utterance's Segment relation;
//   German   an MBROLA voice of libespeak-ng (mb-de5, a woman; mb-de6, a man) when its data is
//            installed, with the times of its phoneme events (which come some 30 ms after the
//            sound they belong to: "late by" shows it); else libespeak-ng's own German at
//            another pace (a weaker test: its phonemes are the reference's).
// The visemes of both are paired by their shapes (an edit alignment of the two sequences); each
// pair but the first gives one boundary, the start of the viseme. Beside the warping, the same
// figures for the phonemes merely stretched to the length of the audio show what it adds.
// Printed per voice: the mean, median and 90th percentile of the boundary errors, the share
// within 80 ms, the share of true visemes paired, the largest gap between a log's durations and
// its audio, and the mean signed error. Targets: mean boundary error at most 40 ms, at least 90 %
// of boundaries within 80 ms; the durations of each log add up to the audio.
//
// Usage: viseme_timing [--each]   (--each: the figures of every sentence)
#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/text16.h"
#include "core/visemes.h"
#include "engine/SpeechLib_TLB.h"
#include "phrases.h"
#include "platform/espeak_synth.h"
#include "platform/flite_synth.h"

namespace {

struct Marks {
    std::vector<int> ids;
    std::vector<double> startsMs;
};

Marks marksOf(const std::vector<VisemeMark>& visemes, int rate) {
    Marks m;
    for (const VisemeMark& v : visemes) {
        m.ids.push_back(static_cast<int>(v.viseme));
        m.startsMs.push_back(1000.0 * static_cast<double>(v.sample) / rate);
    }
    return m;
}

// The boundary errors in ms (positive: `guess` is late) of the visemes of `guess` paired with
// those of `truth` by shape; `paired` counts the true visemes that found a partner.
std::vector<double> boundaryErrors(const Marks& guess, const Marks& truth, size_t& paired) {
    const size_t n = guess.ids.size(), m = truth.ids.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (guess.ids[i - 1] == truth.ids[j - 1] ? 0 : 2)});
    std::vector<double> errors;
    paired = 0;
    for (size_t i = n, j = m; i > 0 && j > 0;) {
        if (guess.ids[i - 1] == truth.ids[j - 1] && d[i][j] == d[i - 1][j - 1]) {
            ++paired;
            if (j > 1) errors.push_back(guess.startsMs[i - 1] - truth.startsMs[j - 1]);
            --i, --j;
        } else if (d[i][j] == d[i - 1][j] + 1) {
            --i;
        } else if (d[i][j] == d[i][j - 1] + 1) {
            --j;
        } else {
            --i, --j;
        }
    }
    return errors;
}

// libespeak-ng's phonemes of the text merely stretched to the length of the audio.
std::vector<VisemeMark> stretchedVisemes(const std::string& voice, const std::string& text,
                                         size_t samples, int rate) {
    Rendering r = renderSpeech(voice, 175, 100, text);
    for (PhonemeMark& p : r.phonemes)
        p.sample = static_cast<int64_t>(std::llround(
            double(p.sample) * double(samples) / double(std::max<size_t>(1, r.samples.size()))));
    return visemesOf(r.phonemes, static_cast<int64_t>(samples), rate);
}

struct Tally {
    std::vector<double> errors;
    size_t paired = 0, truths = 0;
    int worstSumMs = 0;  // the largest gap between a log's durations and its audio

    void add(const std::vector<VisemeMark>& guess, const std::vector<VisemeMark>& truth,
             size_t samples, int rate) {
        size_t p = 0;
        const std::vector<double> e = boundaryErrors(marksOf(guess, rate), marksOf(truth, rate), p);
        errors.insert(errors.end(), e.begin(), e.end());
        paired += p;
        truths += truth.size();
        int sum = 0;
        for (const VisemeMark& v : guess) sum += v.durationMs;
        const int audio = static_cast<int>(std::lround(1000.0 * double(samples) / rate));
        worstSumMs = std::max(worstSumMs, std::abs(sum - audio));
    }
    void print(const char* label) const {
        std::vector<double> sorted = errors;
        double signedSum = 0;
        for (double& e : sorted) signedSum += e, e = std::fabs(e);
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        size_t within = 0;
        for (const double e : sorted) sum += e, within += e <= 80.0;
        const double n = std::max<double>(1, double(sorted.size()));
        const auto at = [&](double q) {
            return sorted.empty() ? 0.0
                                  : sorted[static_cast<size_t>(q * double(sorted.size() - 1))];
        };
        std::printf(
            "  %-12s %6zu boundaries  mean %5.1f ms  median %5.1f ms  90th %6.1f ms  "
            "within 80 ms %5.1f %%  paired %5.1f %%  log vs audio %d ms  late by %+.1f ms\n",
            label, sorted.size(), sum / n, at(0.5), at(0.9), 100.0 * double(within) / n,
            100.0 * double(paired) / double(std::max<size_t>(1, truths)), worstSumMs,
            signedSum / n);
    }
};

bool installed(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

Ref<ISpeechObjectToken> fliteVoice(Synthesiser& flite, const char* name) {
    for (auto& token : flite.voices())
        if (toUtf8(token->GetDescription(0)) == name) return token;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const bool each = argc > 1 && std::strcmp(argv[1], "--each") == 0;
    std::printf(
        "Viseme boundaries of warped libespeak-ng phonemes against true phone times\n"
        "(targets: mean at most 40 ms, at least 90 %% within 80 ms)\n\n");

    const auto flite = makeFliteSynthesiser();
    for (const char* name : {"Flite slt", "Flite kal16"}) {
        const Ref<ISpeechObjectToken> voice = fliteVoice(*flite, name);
        if (!voice) continue;
        Tally warped, stretched;
        for (const char* text : kEnglishSentences) {
            const RenderedSpeech speech = flite->render(*voice, 0, 100, text);
            const auto guess =
                alignedVisemes("gmw/en-US+f5", 175, text, speech.samples, speech.sampleRate);
            warped.add(guess, speech.visemes, speech.samples.size(), speech.sampleRate);
            stretched.add(
                stretchedVisemes("gmw/en-US+f5", text, speech.samples.size(), speech.sampleRate),
                speech.visemes, speech.samples.size(), speech.sampleRate);
            if (each) {
                Tally one;
                one.add(guess, speech.visemes, speech.samples.size(), speech.sampleRate);
                one.print(text);
            }
        }
        std::printf("English, %s, %zu sentences:\n", name, std::size(kEnglishSentences));
        warped.print("warped");
        stretched.print("stretched");
    }
    // All the sentences as one text of about a minute: the long way of the warping.
    if (const Ref<ISpeechObjectToken> voice = fliteVoice(*flite, "Flite slt")) {
        std::string text;
        for (const char* sentence : kEnglishSentences) text += std::string(sentence) + " ";
        const RenderedSpeech speech = flite->render(*voice, 0, 100, text);
        Tally warped;
        warped.add(alignedVisemes("gmw/en-US+f5", 175, text, speech.samples, speech.sampleRate),
                   speech.visemes, speech.samples.size(), speech.sampleRate);
        std::printf("English, Flite slt, the sentences as one text of %.0f s:\n",
                    double(speech.samples.size()) / speech.sampleRate);
        warped.print("warped");
    }

    struct German {
        const char* target;
        const char* label;
        int rate;
    };
    std::vector<German> germans;
    for (const char* mbrola : {"de5", "de6"})
        if (installed(std::string("/usr/share/mbrola/") + mbrola + "/" + mbrola))
            germans.push_back({mbrola[2] == '5' ? "mb/mb-de5" : "mb/mb-de6",
                               mbrola[2] == '5' ? "MBROLA de5" : "MBROLA de6", 175});
    if (germans.empty()) {
        std::printf(
            "\n(No MBROLA German voice: install Debian's mbrola and mbrola-de5 for a German "
            "truth made from recordings.)\n");
        germans.push_back({"gmw/de", "libespeak-ng German at 230 words a minute", 230});
    }
    for (const German& g : germans) {
        Tally warped, stretched;
        for (const char* text : kGermanSentences) {
            const Rendering target = renderSpeech(g.target, g.rate, 100, text);
            const auto truth = visemesOf(
                target.phonemes, static_cast<int64_t>(target.samples.size()), target.sampleRate);
            const auto guess =
                alignedVisemes("gmw/de+f5", 175, text, target.samples, target.sampleRate);
            warped.add(guess, truth, target.samples.size(), target.sampleRate);
            stretched.add(
                stretchedVisemes("gmw/de+f5", text, target.samples.size(), target.sampleRate),
                truth, target.samples.size(), target.sampleRate);
            if (each) {
                Tally one;
                one.add(guess, truth, target.samples.size(), target.sampleRate);
                one.print(text);
            }
        }
        std::printf("\nGerman, %s, %zu sentences:\n", g.label, std::size(kGermanSentences));
        warped.print("warped");
        stretched.print("stretched");
    }
    return 0;
}
