// The files of the bot being edited, without a window.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/bot_files.h"
#include "core/errors.h"
#include "core/near_words.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace {
// Each test gets a fresh workspace and a BotFiles with no bot open; voice is the one rows are made
// and checked in.
struct Bot : ::testing::Test {
    TempWorkspace workspace;
    BotFiles bot;
    const SpeechVoice voice{"Anna", 0, 100};
    std::string file(const std::string& name) const { return workspace.bot("bot") + name; }
    // Gives row n what a finished generation leaves: its .mp3 holding "speech of" and the phrase,
    // so that a moved file can be told by its content, its .txt, and its line in the record.
    void made(int n, const std::string& said) {
        writeFile(file(std::to_string(n) + ".mp3"), "speech of " + said);
        writeFile(file(std::to_string(n) + ".txt"), "");
        bot.recordRow(n, {said, voice.voice, voice.rate, voice.volume}, true);
    }
};
}  // namespace

TEST_F(Bot, OpeningTakesTheLockFinishesWhatWasLeftAndReadsTheRecord) {
    workspace.addBot("bot");
    // The record names voice Ben and has two rows; only row 0 gets its .mp3 and .txt below.
    writeFile(file("speech.txt"), "voice=Ben\n0\tAnna\t0\t100\tHallo\n1\tAnna\t0\t100\tgone\n");
    writeFile(file("0.mp3"), "x");
    writeFile(file("0.txt"), "");
    // A .wav with no row must be gone once the bot is opened.
    writeFile(file("7.wav"), "left by a generation that was killed");
    ASSERT_TRUE(bot.open("bot"));
    EXPECT_EQ(bot.record().voice, "Ben");
    EXPECT_EQ(bot.record().rows.size(), 1u);  // row 1 has no files
    EXPECT_FALSE(exists(file("7.wav")));
    // While the first BotFiles holds the lock, a second cannot open the same bot and stays closed;
    // after close it can.
    BotFiles other;  // another copy of the program
    EXPECT_FALSE(other.open("bot"));
    EXPECT_FALSE(other.isOpen());
    bot.close();
    EXPECT_TRUE(other.open("bot"));
    // Nothing is read or written for no bot.
    bot.writeList({"a=b"});
    bot.writeSettings({"h", "p", "b", "c", "k", "Silence"});
    EXPECT_TRUE(bot.readList().empty());
    // Writing with no bot open leaves only the one bot folder under flash/bots.
    EXPECT_EQ(listFolder(workspace.path() + "flash/bots"), std::vector<std::string>{"bot"});
}

TEST_F(Bot, TheListSettingsAndPronunciationsAreReadAndWrittenHere) {
    workspace.addBot("bot");
    // Eleven bytes, one of them not valid UTF-8, so the length is passed with the literal.
    const std::string damaged("k=\xFC\r\nl=ok\r\n", 11);
    writeFile(file("phrases.txt"), damaged);
    writeFile(file("pronunciations.txt"), "GmbH=G m b H\r\n");
    ASSERT_TRUE(bot.open("bot"));
    EXPECT_EQ(bot.readList().size(), 0u);  // not UTF-8: shown as nothing, kept at the first write
    // The first call returns the path of the backup it made; the second finds nothing left to keep
    // and returns empty.
    EXPECT_EQ(bot.keepIncompleteList(), file("phrases.txt.bak"));
    EXPECT_EQ(bot.keepIncompleteList(), "");
    bot.writeList({"k=Die GmbH", "l=ok"});
    EXPECT_EQ(readFile(file("phrases.txt")), "k=Die GmbH\r\nl=ok\r\n");
    EXPECT_EQ(readFile(file("phrases.txt.bak")), damaged);

    // With no settings file yet, the result is nullopt.
    EXPECT_EQ(bot.readSettings(), std::nullopt);
    bot.writeSettings({"Frag", "Frage:", "Los", "Anna", "garden.jpg", "Silence"});
    // Six values are written and five keyed lines come back; the sixth is not among them.
    EXPECT_EQ(bot.readSettings(),
              (std::vector<std::string>{"hint=Frag", "prompt=Frage:", "button=Los", "char=Anna",
                                        "back=garden.jpg"}));

    bot.readPronunciations();
    // The key is dropped and GmbH in the phrase is replaced by its pronunciation.
    EXPECT_EQ(bot.sourceOf("k=Die GmbH", voice).phrase, "Die G m b H");
    // A file that cannot be read leaves the list in use as it was.
    fs::remove(file("pronunciations.txt"));
    // A folder under the file's name makes the next read fail.
    fs::create_directory(file("pronunciations.txt"));
    EXPECT_NE(errorMessageOf([&] { bot.readPronunciations(); }), "(no error)");
    EXPECT_EQ(bot.spoken("GmbH"), "G m b H");
}

TEST_F(Bot, RowsAreMarkedByWhatTheirSpeechWasMadeFromAndMovedRowsTakeTheirFiles) {
    workspace.addBot("bot");
    ASSERT_TRUE(bot.open("bot"));
    bot.writeList({"=eins", "=zwei", "=drei"});
    made(0, "eins");
    made(1, "zwei");
    made(2, "drei");
    using R = RowSpeech;
    // A row beyond the record has no speech and is missing.
    EXPECT_EQ(bot.rowStates({"=eins", "=zwei", "=drei", "=vier"}, voice),
              (std::vector<R>{R::kCurrent, R::kCurrent, R::kCurrent, R::kMissing}));
    // A row the grid shows otherwise (its write failed) is out of date; so is every row in
    // another voice.
    EXPECT_EQ(bot.rowStates({"=eins", "=ZWEI", "=drei"}, voice),
              (std::vector<R>{R::kCurrent, R::kStale, R::kCurrent}));
    EXPECT_EQ(bot.rowStates({"=eins"}, {"Ben", 0, 100}), std::vector<R>{R::kStale});

    // "zwei" deleted: "drei" takes its files from row 2 to row 1.
    bot.writeList({"=eins", "=drei"});
    bot.matchSpeechToList(voice);
    EXPECT_EQ(readFile(file("1.mp3")), "speech of drei");
    EXPECT_EQ(bot.rowStates({"=eins", "=drei"}, voice), (std::vector<R>{R::kCurrent, R::kCurrent}));
    EXPECT_EQ(readFile(file("speech.txt")), "0\tAnna\t0\t100\teins\n1\tAnna\t0\t100\tdrei\n");
    // forgetRow drops row 1's line from the record.
    bot.forgetRow(1);
    EXPECT_EQ(readFile(file("speech.txt")), "0\tAnna\t0\t100\teins\n");
}

TEST_F(Bot, ANearWordsFileThatCannotBeWrittenIsToldOnceAndTheListIsWrittenAllTheSame) {
    // Word lists are read from the test data here and reset at the end of the test.
    setWordListFolderForTests(TEST_WORD_LISTS);
    workspace.addBot("bot");
    ASSERT_TRUE(bot.open("bot"));
    // A folder where nearwords.txt must be written makes that write fail.
    fs::create_directory(file("nearwords.txt"));
    bot.writeList({"contact=Write to us."});
    EXPECT_EQ(errorMessageOf([&] { bot.updateNearWords("en-us"); }),
              "Cannot create file \"" + file("nearwords.txt") + "\". Is a directory");
    bot.writeList({"contact email=Write to us."});
    // The folder is still there, but the second update reports nothing: the failure is told once,
    // and the list is written all the same.
    EXPECT_EQ(errorMessageOf([&] { bot.updateNearWords("en-us"); }), "(no error)");
    EXPECT_EQ(readFile(file("phrases.txt")), "contact email=Write to us.\r\n");
    setWordListFolderForTests({});
}
