#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// The real words near a bot's keywords, for the HTML5 player, kept in the bot folder in
// nearwords.txt beside the phrase list:
//   language=<xx>                   the language whose word forms the player knows (en, de ...)
//   <keyword word>=<word> <word>..  per keyword word (lower case, without accents), the real
//                                   words of the language that the player could take for it
// Lines end with CR LF; UTF-8. A question word that is one of a keyword word's real words is
// never a typo of it nor a longer word of it; one that is not may be matched with more edits.
// A bot without the file is matched as before it existed.

inline constexpr const char* kNearWordsFile = "nearwords.txt";

// The word list of a voice's language (the Language attribute of its token: "de", "en-gb",
// "en-us" ...): the language as the player names it and the Debian word list; nothing for a
// language without one.
struct WordListChoice {
    std::string language;  // "en", "de", "fr", "es", "it"
    std::string path;      // /usr/share/dict/...
};
std::optional<WordListChoice> wordListOf(const std::string& voiceLanguage);
// The folder of the word lists, "/usr/share/dict/" unless a test gives its own small lists.
void setWordListFolderForTests(const std::string& folder);

// A word in the player's spellings: lower case, without accents; "" when it holds a digit or a
// character that is no letter. `umlautsWrittenOut` gives ä, ö, ü as ae, oe, ue.
std::string foldedWord(const std::string& utf8, bool umlautsWrittenOut);

// The spellings of the keyword words of phrase list entries (keyword=phrase) that the player
// may match other than exactly: each word, a word with hyphens also joined and as its parts,
// without accents (umlauts left off and written out); four letters or more, without digits; in
// the order of their first appearance.
std::vector<std::string> keywordSpellings(const std::vector<std::string>& entries);

// The words of a language, from a word list of one word a line.
class WordList {
public:
    // `compounds`: the language writes compounds as one word (German); a longer word made of a
    // keyword word and another word of the list (Preisliste), or of it and an ending that keeps
    // its topic (kontaktieren, preislich, kostenlos), is then no false friend of the keyword word.
    WordList(const std::string& text, bool compounds);

    // The real words that the player could take for the keyword word `word` (one of
    // keywordSpellings): the same first letter and one edit apart (two in words of eight letters
    // or more), also once doubled letters are written single; and the longer words that begin
    // with it (words of five letters or more), compounds aside. Sorted; without `word`.
    const std::vector<std::string>& near(const std::string& word) const;

    bool has(const std::string& word) const { return words_.count(word) > 0; }
    size_t size() const { return words_.size(); }

private:
    bool compound(const std::string& word, const std::string& start) const;

    bool compounds_;
    std::unordered_set<std::string> words_;
    std::vector<std::string> sorted_;
    // The words by their first letter, each with its doubled letters written single.
    std::map<char, std::vector<std::pair<const std::string*, std::string>>> byFirst_;
    mutable std::map<std::string, std::vector<std::string>> near_;
};

// How many edits (a letter dropped, added or changed, two neighbours swapped) apart two words
// are, or limit + 1 when more than `limit`.
int editsApart(const std::string& a, const std::string& b, int limit);

// The text of nearwords.txt for the spellings, in `language`: the spellings without real words
// near them are left out.
std::string nearWordsText(const std::string& language, const std::vector<std::string>& spellings,
                          const WordList& words);

// Brings the bot folder's nearwords.txt (`folder` ends with "/") in step with the phrase list
// `entries` and the language of the bot's voice, its keyword words in alphabetical order.
// Looks again only at the keywords that changed since the last call for the folder, and writes
// only what changed; the word lists are
// read once per process. Where the language has no word list installed, the file is removed,
// and the player matches as it did without it. Raises the errors of WriteFileText.
void updateNearWords(const std::string& folder, const std::vector<std::string>& entries,
                     const std::string& voiceLanguage);
