// The order of the voice list: the user's language first, the natural voices before the others.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/voice_order.h"

TEST(VoiceOrder, TheUsersLanguageAndTheNaturalVoicesComeFirstAndTheRestKeepsItsOrder) {
    // Each voice is a language tag and a rank; the comments give each voice's index.
    const std::vector<VoiceRank> voices = {
        {"af", 0},     // 0  libespeak-ng's voices, in the library's order
        {"de", 0},     // 1
        {"de", 0},     // 2  its female German voice
        {"en-gb", 0},  // 3
        {"en-us", 0},  // 4
        {"en-us", 0},  // 5
        {"fr-fr", 0},  // 6
        {"en-us", 0},  // 7  Flite's kal at 8 kHz
        {"en-us", 1},  // 8  Flite's slt
        {"de-de", 2},  // 9  SVOX Pico
        {"en-us", 2},  // 10
        {"en-gb", 2},  // 11
    };
    const struct {
        const char* user;
        std::vector<size_t> order;
    } cases[] = {
        {"de-de", {9, 1, 2, 10, 11, 8, 0, 3, 4, 5, 6, 7}},
        {"en-us", {10, 11, 8, 4, 5, 7, 3, 9, 0, 1, 2, 6}},
        {"EN_GB", {11, 10, 8, 3, 4, 5, 7, 9, 0, 1, 2, 6}},
        {"fr-ca", {6, 9, 10, 11, 8, 0, 1, 2, 3, 4, 5, 7}},
        {"ja-jp", {9, 10, 11, 8, 0, 1, 2, 3, 4, 5, 6, 7}},
    };
    // For "en-us", the English voices come first, ordered by rank (10 and 11, then 8, then 4, 5, 7
    // and 3), with the exact region ahead at equal rank. The rest follow by rank, ties in list
    // order (9, then 0, 1, 2, 6). "EN_GB" shows that case and the underscore do not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        EXPECT_EQ(voiceListOrder(voices, c.user), c.order);
    }
    EXPECT_TRUE(voiceListOrder({}, "de-de").empty());
}

TEST(VoiceOrder, TheUsersLanguageIsTheLocalesOrAmericanEnglish) {
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // The three variables are saved first and restored at the end, with absent ones unset again,
    // so later tests see the environment unchanged.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT", "de-de"},
        {"", "fr_CA.UTF-8@euro", "it_IT", "fr-ca"},
        {"", "", "pt_BR.UTF-8", "pt-br"},
        {"C", "", "de_DE.UTF-8", "en-us"},
        {"", "", "POSIX", "en-us"},
        {"", "", "", "en-us"},
    };
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.all, 1);
        ::setenv("LC_MESSAGES", c.messages, 1);
        ::setenv("LANG", c.lang, 1);
        // The first non-empty variable wins, in the order LC_ALL, LC_MESSAGES, LANG. Codeset and
        // @modifier are cut off, and "C" or "POSIX" there gives en-us without reading further.
        EXPECT_EQ(localeLanguage(), c.language) << c.all << " " << c.messages << " " << c.lang;
    }
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}
