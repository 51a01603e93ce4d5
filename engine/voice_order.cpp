/*
 * Reads the user's language from the locale and orders voices by a key tuple of group, negated
 * naturalness and region; the stable sort of positions keeps voices with equal keys in their given
 * order.
 */
#include "engine/voice_order.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <numeric>
#include <tuple>

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string primaryOf(const std::string& tag) {
    return tag.substr(0, tag.find('-'));
}

}  // namespace

std::string localeLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string tag(value);
        // Encoding and modifier go: "de_DE.UTF-8@euro" becomes "de_DE".
        tag = tag.substr(0, tag.find_first_of(".@"));
        // C or POSIX in the first variable set gives "en-us" without reading the rest.
        if (tag == "C" || tag == "POSIX") break;
        return lower(tag);
    }
    return "en-us";
}

std::vector<size_t> voiceListOrder(const std::vector<VoiceRank>& voices,
                                   const std::string& userLanguage) {
    const std::string user = lower(userLanguage), primary = primaryOf(user);
    // Smaller sorts first: the group, then how natural (negated), then the region.
    const auto key = [&](const VoiceRank& voice) {
        const std::string language = lower(voice.language);
        // An empty user tag puts no voice in the first group, not even voices without a language.
        if (!primary.empty() && primaryOf(language) == primary) {
            // With user "de-de": "de-de" gets 0, "de" gets 1 and "de-at" gets 2.
            const int region = language == user ? 0 : language == primary ? 1 : 2;
            return std::tuple(0, -voice.naturalness, region);
        }
        if (voice.naturalness > 0) return std::tuple(1, -voice.naturalness, 0);
        return std::tuple(2, 0, 0);
    };
    std::vector<size_t> order(voices.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return key(voices[a]) < key(voices[b]); });
    return order;
}
