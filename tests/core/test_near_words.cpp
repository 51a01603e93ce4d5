#include <gtest/gtest.h>

#include <filesystem>

#include "core/fileio.h"
#include "core/near_words.h"
#include "tests/support/files.h"

namespace {

// A small language: the keyword "contact" among real words that the player could take for it.
const WordList kEnglish(
    "contact\ncontract\ncontacts\ncontactless\ncompact\ncontacted\nconduct\nAnna's\nE-Mail\n"
    "price\nprince\npriceless\nprices\nbeginner\nbegin\nbeginners\noccurrence\nocurrence\n",
    false);
const WordList kGerman(
    "Preis\nPreisliste\nListe\nPreise\nPreiselbeere\nReise\nKontakt\n"
    "kontaktieren\nKontaktlinse\nLinse\nMüll\nMull\nKassette\nKasse\n",
    true);

TEST(NearWords, TheRealWordsThePlayerCouldTakeForAKeywordWord) {
    const struct {
        const WordList& words;
        const char* keyword;
        std::vector<std::string> near;
    } cases[] = {
        // One edit, the first letter kept; longer words that begin with it; not itself, nor a
        // word two edits away ("compact").
        {kEnglish, "contact", {"contacted", "contactless", "contacts", "contract"}},
        {kEnglish, "price", {"priceless", "prices", "prince"}},
        // Doubled letters count as single ones; two edits in words of eight letters or more.
        {kEnglish, "beginer", {"beginner", "beginners"}},
        {kEnglish, "occurence", {"occurrence", "ocurrence"}},
        // German compounds of a word (Preisliste) or an ending that keeps the topic
        // (kontaktieren) are no false friends; a longer word that is neither (Preiselbeere: the
        // rest is no word of the list) is.
        {kGerman, "preis", {"preise", "preiselbeere"}},  // not "Reise": the first letter stays
        {kGerman, "kontakt", {}},
        {kGerman, "kasse", {"kassette"}},
        // Both spellings of an umlaut: left off and written out.
        {kGerman, "mull", {"muell"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.words.near(c.keyword), c.near) << c.keyword;
    // Possessives and words with hyphens are more than one word to the player.
    EXPECT_FALSE(kEnglish.has("anna's"));
    EXPECT_FALSE(kEnglish.has("e-mail"));
}

TEST(NearWords, KeywordSpellingsAreThoseThePlayerMatchesOtherThanExactly) {
    EXPECT_EQ(keywordSpellings({"Preis Kosten=a", "=greeting", "E-Mail Öffnungszeiten=b",
                                "no equals sign", "tea 12345 Straße=c", "preis=d"}),
              (std::vector<std::string>{"preis", "kosten", "email", "mail", "offnungszeiten",
                                        "oeffnungszeiten", "strasse"}));
}

TEST(NearWords, TheVoiceLanguageChoosesTheWordList) {
    const struct {
        const char* voice;
        const char* language;
        const char* list;
    } cases[] = {{"de", "de", "ngerman"},
                 {"en-gb", "en", "british-english"},
                 {"en-us", "en", "american-english"},
                 {"EN", "en", "american-english"},
                 {"gmw/de", "de", "ngerman"},
                 {"fr-fr", "fr", "french"},
                 {"es", "es", "spanish"},
                 {"it", "it", "italian"},
                 {"nl", "", ""},
                 {"", "", ""}};
    for (const auto& c : cases) {
        const auto choice = wordListOf(c.voice);
        EXPECT_EQ(choice ? choice->language : "", c.language) << c.voice;
        EXPECT_EQ(choice ? choice->path : "",
                  *c.list ? std::string("/usr/share/dict/") + c.list : "")
            << c.voice;
    }
}

TEST(NearWords, TheFileNamesItsLanguageAndOnlyWordsWithNeighbours) {
    EXPECT_EQ(nearWordsText("en", {"price", "zebra"}, kEnglish),
              "language=en\r\nprice=priceless prices prince\r\n");
}

// The file follows the phrase list and the voice's language; a language without a word list
// leaves the bot without one, so that the player matches as it does for bots made elsewhere.
TEST(NearWords, UpdateWritesOnlyWhatChangedAndRemovesTheFileWithoutAWordList) {
    if (!std::filesystem::exists("/usr/share/dict/american-english"))
        GTEST_SKIP() << "wamerican is not installed";
    TempDir dir;
    const std::string& folder = dir.path();
    const std::string file = folder + kNearWordsFile;
    updateNearWords(folder, {"price=a"}, "en-us");
    ASSERT_TRUE(filePresent(file));
    EXPECT_TRUE(ReadFileText(file).starts_with("language=en\r\nprice="));
    // A phrase changed, the keywords did not: the file stays as it is.
    WriteFileText(file, "kept");
    updateNearWords(folder, {"price=b"}, "en-us");
    EXPECT_EQ(ReadFileText(file), "kept");
    updateNearWords(folder, {"prices=b"}, "en-us");
    EXPECT_TRUE(ReadFileText(file).starts_with("language=en\r\nprices="));
    std::filesystem::remove(file);  // removed by hand: made again at the next write of the list
    updateNearWords(folder, {"prices=c"}, "en-us");
    EXPECT_TRUE(ReadFileText(file).starts_with("language=en\r\nprices="));
    updateNearWords(folder, {"prices=b"}, "nl");
    EXPECT_FALSE(filePresent(file));
}

}  // namespace
