/*
 * Finds, for the keywords of a bot's entries, the dictionary words a player may mean instead.
 * keywordSpellings splits each keyword into words and folds them to lower case without accents,
 * once with umlauts kept and once written out. WordList loads a system word list folded the same
 * way, and its near finds words a few edits away or longer words beginning with the given one.
 * updateNearWords writes these as key=value lines into the bot folder. It keeps per-folder static
 * state between calls so that an edit re-spells only the keywords it changed, and it rewrites the
 * file only when its content would differ.
 */
#include "core/near_words.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "core/fileio.h"
#include "core/phrase_file.h"

namespace {

// Setting the 0x20 bit maps upper-case ASCII onto lower case, so one range test covers both cases.
bool isAsciiLetter(unsigned char c) {
    return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// Merges runs of the same byte: "kommittee" becomes "komite".
std::string collapsed(const std::string& s) {
    std::string out;
    for (const char c : s)
        if (out.empty() || out.back() != c) out += c;
    return out;
}

bool isHyphen(QChar c) {
    return c == u'-' || c == QChar(0x2010) || c == QChar(0x2011);
}
bool inWord(QChar c) {
    return c.isLetterOrNumber() || c.isMark();
}

// The text before the first "=", or empty when there is none, so an entry without "=" has no
// keyword.
std::string_view keywordView(const std::string& entry) {
    const size_t eq = entry.find('=');
    return eq == std::string::npos ? std::string_view() : std::string_view(entry).substr(0, eq);
}

void addUnique(std::vector<std::string>& list, std::string item) {
    // Keeps the first-seen order and drops repeats.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// Joined directly to a list's file name, so it must end with "/".
std::string wordListFolder = "/usr/share/dict/";

}  // namespace

void setWordListFolderForTests(const std::string& folder) {
    // An empty folder restores the system default.
    wordListFolder = folder.empty() ? "/usr/share/dict/" : folder;
}

std::optional<WordListChoice> wordListOf(const std::string& voiceLanguage) {
    // Lower case with hyphens: "en_GB" gives "en-gb", primary "en", region "gb", and so
    // british-english.
    QString tag = QString::fromStdString(voiceLanguage).toLower().replace(u'_', u'-');
    // eSpeak NG names some languages with their family first ("gmw/de").
    tag = tag.section(u'/', -1);
    const QString primary = tag.section(u'-', 0, 0);
    if (primary == u"de") return WordListChoice{"de", wordListFolder + "ngerman"};
    if (primary == u"en") {
        const QString region = tag.section(u'-', 1, 1);
        const bool british = region == u"gb" || region == u"uk" || region == u"ie" ||
                             region == u"au" || region == u"nz" || region == u"za";
        return WordListChoice{"en",
                              wordListFolder + (british ? "british-english" : "american-english")};
    }
    if (primary == u"fr") return WordListChoice{"fr", wordListFolder + "french"};
    if (primary == u"es") return WordListChoice{"es", wordListFolder + "spanish"};
    if (primary == u"it") return WordListChoice{"it", wordListFolder + "italian"};
    // Any other language has no list; updateNearWords then removes the near-words file.
    return std::nullopt;
}

namespace {

// The folding of a letter of Latin-1 (U+00C0..U+00FF), upper or lower case: its letters without
// accents; "" for a character that is no letter. Umlauts are handled by the caller.
const char* latinLetter(unsigned code) {
    static const char* const kLetters[64] = {
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};
    return code >= 0xC0 && code <= 0xFF ? kLetters[code - 0xC0] : "";
}

// The folding of words of ASCII and Latin-1 letters without Qt; nothing for other words.
std::optional<std::string> foldedLatin(const std::string& utf8, bool umlautsWrittenOut) {
    // The result is nullopt to hand the word to Qt. It is an empty string for a word holding a
    // character that is no letter, which foldedWord returns as is.
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            // A digit or sign makes the whole word unfoldable: "mp3" gives "", and
            // keywordSpellings then drops it.
            if (!isAsciiLetter(c)) return std::string();
            out += static_cast<char>(c | 0x20);
            continue;
        }
        // In UTF-8 only two-byte sequences led by 0xC3 encode U+00C0..U+00FF; any other non-ASCII
        // byte goes to Qt.
        if ((c != 0xC3) || i + 1 >= utf8.size()) return std::nullopt;
        // The lead byte 0xC3 carries 3 × 64 = 0xC0, so the code point is 0xC0 plus the low six
        // bits of the next byte.
        const unsigned code = 0xC0 + (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        // Thorn and eth are folded differently by Unicode: left to Qt.
        if (code == 0xD0 || code == 0xDE || code == 0xF0 || code == 0xFE) return std::nullopt;
        // Used only to find umlauts in either case: upper-case letters below 0xE0 move up by 0x20
        // (0xDC to 0xFC), while 0xDF has no such partner.
        const unsigned lower = code < 0xE0 && code != 0xDF ? code + 0x20 : code;
        // With umlauts written out, "Müller" folds to "mueller"; without, the table gives
        // "muller".
        if (umlautsWrittenOut && (lower == 0xE4 || lower == 0xF6 || lower == 0xFC)) {
            out += lower == 0xE4 ? "ae" : lower == 0xF6 ? "oe" : "ue";
            continue;
        }
        const char* letter = latinLetter(code);
        // An entry of "" marks a character that is no letter and makes the whole word unfoldable.
        if (!*letter) return std::string();
        out += letter;
    }
    return out;
}

}  // namespace

std::string foldedWord(const std::string& utf8, bool umlautsWrittenOut) {
    // Takes the quick Latin-1 path first; only its nullopt falls through to Qt.
    if (const auto latin = foldedLatin(utf8, umlautsWrittenOut)) return *latin;
    // Composing first lets the replacements below match single precomposed characters before
    // decomposition strips the remaining accents.
    QString s = QString::fromStdString(utf8).normalized(QString::NormalizationForm_C).toLower();
    s.replace(QChar(0xDF), QStringLiteral("ss"))
        .replace(QChar(0xE6), QStringLiteral("ae"))
        .replace(QChar(0x153), QStringLiteral("oe"));
    if (umlautsWrittenOut)
        s.replace(QChar(0xE4), QStringLiteral("ae"))
            .replace(QChar(0xF6), QStringLiteral("oe"))
            .replace(QChar(0xFC), QStringLiteral("ue"));
    // Decomposition splits an accented letter into its base letter and combining marks, which the
    // loop drops: "é" becomes "e".
    s = s.normalized(QString::NormalizationForm_D);
    QString out;
    for (const QChar c : s) {
        if (c.isMark()) continue;
        // Any character that is neither a mark nor a letter (a digit, a space) makes the whole
        // result empty.
        if (!c.isLetter()) return {};
        out += c;
    }
    return out.toStdString();
}

std::vector<std::string> keywordSpellings(const std::vector<std::string>& entries) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    // Spellings are collected over all entries, deduplicated by seen, in first-seen order.
    for (const std::string& entry : entries) {
        const std::string_view keyword = keywordView(entry);
        if (keyword.empty()) continue;
        const QString text =
            QString::fromUtf8(keyword.data(), static_cast<qsizetype>(keyword.size()))
                .normalized(QString::NormalizationForm_C)
                .toLower();
        // Example: "E-Mail-Adresse" gives the parts "e", "mail" and "adresse" and the joined
        // "emailadresse". After folding, "e" is dropped as too short.
        for (qsizetype i = 0; i < text.size();) {
            if (!inWord(text[i])) {
                ++i;
                continue;
            }
            // A word: runs of letters, marks and digits joined by single hyphens.
            std::vector<std::string> parts;
            for (;;) {
                const qsizetype start = i;
                while (i < text.size() && inWord(text[i])) ++i;
                parts.push_back(text.mid(start, i - start).toStdString());
                // A hyphen joins only when a word character follows it, so a trailing or doubled
                // hyphen ends the word.
                if (i + 1 < text.size() && isHyphen(text[i]) && inWord(text[i + 1])) {
                    ++i;
                    continue;
                }
                break;
            }
            std::vector<std::string> spellings;
            if (parts.size() > 1) {
                std::string joined;
                for (const std::string& part : parts) joined += part;
                spellings.push_back(joined);
            }
            for (const std::string& part : parts) addUnique(spellings, part);
            for (const std::string& spelling : spellings) {
                // Each spelling is folded both with umlauts kept and with them written out, so
                // both forms can be looked up.
                for (const bool written : {false, true}) {
                    std::string folded = foldedWord(spelling, written);
                    // Length is counted in UTF-16 units of the folded word, not in bytes; an empty
                    // fold counts 0 and is dropped.
                    if (QString::fromStdString(folded).size() < 4) continue;
                    if (seen.insert(folded).second) out.push_back(std::move(folded));
                }
            }
        }
    }
    return out;
}

// Restricted Damerau–Levenshtein distance over bytes, in which swapping two neighbours counts as
// one edit, capped: any result above limit returns limit + 1. "haus" and "hasu" are 1 apart
// through the swap.
int editsApart(const std::string& a, const std::string& b, int limit) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    // Lengths more than limit apart need more than limit insertions.
    if (std::abs(n - m) > limit) return limit + 1;
    constexpr int kShort = 64;
    // Three rows are kept because a swap looks back two rows. For b under 64 bytes they live on
    // the stack; longer ones use the heap buffer.
    std::vector<int> buffer(m < kShort ? 0 : 3 * (m + 1));
    int rows[3][kShort];
    int* before = m < kShort ? rows[0] : buffer.data();
    int* previous = m < kShort ? rows[1] : buffer.data() + m + 1;
    int* row = m < kShort ? rows[2] : buffer.data() + 2 * (m + 1);
    for (int j = 0; j <= m; ++j) previous[j] = j;
    for (int i = 1; i <= n; ++i) {
        row[0] = i;
        int least = i;
        for (int j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = std::min(d, before[j - 2] + 1);
            row[j] = d;
            least = std::min(least, d);
        }
        // Once every cell of a row exceeds limit, the distance does too, so the remaining rows are
        // skipped.
        if (least > limit) return limit + 1;
        // Rotates the rows without copying: the row just filled becomes previous, and the old
        // previous becomes before.
        std::swap(before, previous);
        std::swap(previous, row);
    }
    // After the last rotation previous holds row n, so previous[m] is the distance.
    return std::min(previous[m], limit + 1);
}

WordList::WordList(const std::string& text, bool compounds) : compounds_(compounds) {
    // Each line is stored folded both ways, so a spelling with or without written-out umlauts
    // finds it.
    for (const std::string& line : splitLines(text)) {
        // Possessives ("Anna's") and words with hyphens are more than one word to the player.
        if (line.empty() || line.find_first_of("'- ") != std::string::npos) continue;
        for (const bool written : {false, true}) {
            std::string folded = foldedWord(line, written);
            if (!folded.empty()) words_.insert(std::move(folded));
        }
    }
    // sorted_ is not changed after this, so the pointers into it that byFirst_ keeps stay valid.
    sorted_.assign(words_.begin(), words_.end());
    std::sort(sorted_.begin(), sorted_.end());
    // Candidates are grouped by first byte, each with its collapsed form computed once; only
    // non-empty folds were stored, so word[0] exists.
    for (const std::string& word : sorted_) byFirst_[word[0]].push_back({&word, collapsed(word)});
}

// True when word is start plus a derivation ending or plus a further listed word: with start
// "kosten", "kostenlos" matches through "los" and an empty ending.
bool WordList::compound(const std::string& word, const std::string& start) const {
    const std::string rest = word.substr(start.size());
    // Words made of it with an ending that keeps its topic: kontaktieren, preislich, kostenlos.
    for (const char* made : {"ier", "lich", "isch", "los", "bar"}) {
        if (!rest.starts_with(made)) continue;
        const std::string ending = rest.substr(std::string_view(made).size());
        for (const char* e :
             {"", "e", "en", "em", "er", "es", "n", "t", "te", "ten", "st", "ung", "ungen"})
            if (ending == e) return true;
    }
    for (const char* link : {"", "s", "es", "n", "en", "e", "er"}) {
        const std::string_view l(link);
        // With the empty link and start "preis", "preisliste" is a compound when "liste" is in the
        // list; a rest shorter than four bytes is never taken as a word.
        if (rest.size() >= l.size() + 4 && rest.starts_with(l) && has(rest.substr(l.size())))
            return true;
    }
    return false;
}

// Answers from the near_ cache when the word was asked before; otherwise computes the answer and
// stores it there.
const std::vector<std::string>& WordList::near(const std::string& word) const {
    const auto known = near_.find(word);
    if (known != near_.end()) return known->second;
    std::vector<std::string> found;
    // Words of 8 bytes or more allow two edits, shorter ones one.
    const int allowed = word.size() >= 8 ? 2 : 1;
    const std::string single = collapsed(word);
    // Only list words with the same first byte are compared, so a slip in the first letter finds
    // nothing here.
    const auto first = byFirst_.find(word.empty() ? '\0' : word[0]);
    if (first != byFirst_.end()) {
        for (const auto& [w, wSingle] : first->second) {
            if (*w == word) continue;
            // Collapsed forms make doubled letters free: "komitee" and "kommittee" are 2 edits
            // apart but both collapse to "komite".
            if (editsApart(*w, word, allowed) <= allowed ||
                editsApart(wSingle, single, allowed) <= allowed)
                found.push_back(*w);
        }
    }
    // For words of five bytes or more, a binary search finds every longer list word that begins
    // with it; with compounds_ set, those compound accepts are left out.
    if (word.size() >= 5) {
        for (auto it = std::lower_bound(sorted_.begin(), sorted_.end(), word);
             it != sorted_.end() && it->starts_with(word); ++it) {
            if (it->size() > word.size() && !(compounds_ && compound(*it, word)))
                found.push_back(*it);
        }
    }
    // A word can be found by both searches, so the result is sorted and made unique before it is
    // cached.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return near_.emplace(word, std::move(found)).first->second;
}

std::string nearWordsText(const std::string& language, const std::vector<std::string>& spellings,
                          const WordList& words) {
    // A language line, then one CRLF-ended "spelling=word word" line for each spelling that has
    // any near word.
    std::string text = "language=" + language + "\r\n";
    for (const std::string& spelling : spellings) {
        const std::vector<std::string>& near = words.near(spelling);
        if (near.empty()) continue;
        text += spelling + "=";
        for (size_t i = 0; i < near.size(); ++i) text += (i ? " " : "") + near[i];
        text += "\r\n";
    }
    return text;
}

void updateNearWords(const std::string& folder, const std::vector<std::string>& entries,
                     const std::string& voiceLanguage) {
    // What each bot folder's file was last made from: the list, and each entry's keyword with
    // its spellings, so that a keystroke looks again only at the keyword it changed.
    struct Made {
        std::string list;
        std::string keywordText;           // every entry's keyword, one after another
        std::vector<size_t> keywordStart;  // where each begins, and the end
        std::vector<std::vector<std::string>> spellings;
        std::map<std::string, int> counts;  // how many keywords have each spelling
        size_t size() const { return keywordStart.empty() ? 0 : keywordStart.size() - 1; }
        std::string_view keyword(size_t i) const {
            return std::string_view(keywordText)
                .substr(keywordStart[i], keywordStart[i + 1] - keywordStart[i]);
        }
    };
    // These maps live across calls: made keyed by bot folder, lists by word-list path.
    static std::map<std::string, Made> made;
    static std::map<std::string, std::unique_ptr<WordList>> lists;
    static std::unordered_map<std::string, std::vector<std::string>> spelt;  // keyword: spellings
    const auto spellingsOf = [](std::string_view keyword) {
        // The keyword cache is dropped whole once it holds more than a million keywords, which
        // bounds its memory.
        if (spelt.size() > 1000000) spelt.clear();
        const auto [it, added] = spelt.try_emplace(std::string(keyword));
        // keywordSpellings takes entries, so the keyword gets an "=" to form one.
        if (added) it->second = keywordSpellings({it->first + "="});
        return it->second;
    };

    const std::string path = folder + kNearWordsFile;
    const std::optional<WordListChoice> choice = wordListOf(voiceLanguage);
    const std::string list = choice ? choice->path : std::string();
    Made& last = made[folder];
    // Counts are adjusted per spelling and erased at zero, so the keys of counts are the spellings
    // of the current keywords.
    const auto count = [&last](const std::vector<std::string>& spellings, int by) {
        for (const std::string& spelling : spellings)
            if ((last.counts[spelling] += by) == 0) last.counts.erase(spelling);
    };
    // The keywords that changed: all of them when rows came or went, else those whose entry no
    // longer begins with its keyword and "=" (a keyword never holds "=").
    std::vector<size_t> changes;
    // A different row count, which includes the first call for a folder, respells every row.
    if (last.size() != entries.size()) {
        last.spellings.assign(entries.size(), {});
        last.counts.clear();
        for (size_t i = 0; i < entries.size(); ++i) changes.push_back(i);
    } else {
        for (size_t i = 0; i < entries.size(); ++i) {
            const std::string& entry = entries[i];
            const std::string_view was = last.keyword(i);
            // A quick test that builds no view: the entry still starts with the old keyword and
            // "=". Only when it fails is the keyword cut out and compared; an entry without "="
            // compares an empty keyword.
            const bool same = entry.size() > was.size() && entry[was.size()] == '=' &&
                              std::memcmp(entry.data(), was.data(), was.size()) == 0;
            if (!same && keywordView(entry) != was) changes.push_back(i);
        }
    }
    const bool changed = last.list != list || !changes.empty();
    if (!changes.empty()) {
        for (const size_t i : changes) {
            count(last.spellings[i], -1);
            last.spellings[i] = spellingsOf(keywordView(entries[i]));
            count(last.spellings[i], 1);
        }
        // The keywords from the first change on are stored anew.
        const size_t first = last.size() == entries.size() ? changes.front() : 0;
        // keywordStart begins with 0, so keyword(i) can take the span between neighbouring starts.
        if (first == 0) last.keywordStart.assign(1, 0);
        last.keywordText.resize(last.keywordStart[first]);
        last.keywordStart.resize(first + 1);
        for (size_t i = first; i < entries.size(); ++i) {
            last.keywordText += keywordView(entries[i]);
            last.keywordStart.push_back(last.keywordText.size());
        }
    }
    last.list = list;
    // Nothing changed and the file is still there (or, without a word list, still gone).
    if (!changed && filePresent(path) == !list.empty()) return;

    // The list must also exist as a regular file; otherwise the file is removed, and any failure
    // to remove is ignored.
    if (!choice || !std::filesystem::is_regular_file(list)) {
        // No word list for the bot's language: the player matches without one.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return;
    }
    // Each word list is parsed once per path and kept for later calls; German lists get compound
    // filtering in near.
    std::unique_ptr<WordList>& words = lists[list];
    if (!words)
        words = std::make_unique<WordList>(ReadFileText(list, true), choice->language == "de");
    std::vector<std::string> spellings;
    // counts is ordered, so the spellings come out sorted and each appears once.
    for (const auto& [spelling, keywords] : last.counts) spellings.push_back(spelling);
    const std::string text = nearWordsText(choice->language, spellings, *words);
    try {
        // An unchanged file is not written again.
        if (filePresent(path) && ReadFileText(path) == text) return;
    } catch (const std::exception&) {
        // A file that cannot be read (a link) is replaced.
    }
    try {
        WriteFileText(path, text);
    } catch (...) {
        // The fresh record starts with no keywords and no list, so the next call does the whole
        // work again.
        made.erase(folder);  // tried again at the next change
        throw;
    }
}
