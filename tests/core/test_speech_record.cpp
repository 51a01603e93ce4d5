/*
 * Checks a bot folder's speech record: its text form and how that text is parsed, how each wanted
 * phrase compares with its recorded row, and the plan of file moves when rows shift. It also
 * checks the journaled move itself and how it is finished after a kill, the removal of leftover
 * wave files, and the summary sentence. The helpers build records row by row. The move tests work
 * in a temporary folder that holds numbered .mp3 and .txt files and a speech.txt record. The kill
 * test forks a child so that SIGKILL can cut a move short after any step callback.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/speech_record.h"
#include "tests/support/files.h"

namespace {
// The defaults (voice "V", rate 0, volume 100) equal the voice the planning tests want by default,
// so rows made here match unless a test changes the voice.
SpeechSource said(const std::string& phrase, const std::string& voice = "V", int rate = 0,
                  int volume = 100) {
    return {phrase, voice, rate, volume};
}
// Rows are assigned by number into the map, so rows may skip numbers (as 7 and 12 do below) and a
// later pair with the same number replaces an earlier one.
SpeechRecord madeOf(std::vector<std::pair<int, SpeechSource>> rows) {
    SpeechRecord r;
    for (auto& [n, s] : rows) r.rows[n] = s;
    return r;
}
}  // namespace

// The text is three header lines, then one tab-separated line per row: number, voice, rate,
// volume, phrase. The phrase comes last, so the tab and equals sign inside row 12's phrase survive
// the round trip.
TEST(SpeechRecord, ReadsBackWhatItWritesAndSkipsWhatItCannotRead) {
    SpeechRecord record =
        madeOf({{0, said("Hallo!")}, {12, said("Tab\tin it = too", "Für Ü", -3, 40)}});
    record.voice = "English (America)";
    record.rate = 2;
    record.volume = 80;
    const std::string text = speechRecordText(record);
    EXPECT_EQ(text,
              "voice=English (America)\nrate=2\nvolume=80\n0\tV\t0\t100\tHallo!\n"
              "12\tFür Ü\t-3\t40\tTab\tin it = too\n");
    EXPECT_EQ(parseSpeechRecord(text), record);
    // Each line here is expected to be dropped: an empty row number, a negative row, a rate that
    // is not a number, and a rate header that is not a number. The result equals a default record.
    EXPECT_EQ(parseSpeechRecord("x\t\t\t\ty\n-1\tV\t0\t0\tp\n3\tV\tfast\t0\tp\nrate=quick\n"),
              SpeechRecord{});
    // A CRLF ending is expected not to leak into the phrase.
    EXPECT_EQ(parseSpeechRecord("4\tV\t0\t100\tp\r\n").rows.at(4).phrase, "p");
}

TEST(SpeechRecord, EachRowIsCurrentStaleOrMissingAndRowsThatOnlyMovedTakeTheirFilesAlong) {
    const SpeechRecord record =
        madeOf({{0, said("a")}, {1, said("b")}, {2, said("c")}, {3, said("d")}, {7, said("old")}});
    using R = RowSpeech;
    using M = std::vector<SpeechMove>;
    // Each wanted phrase is compared with the recorded row at its own index. The same phrase with
    // the same voice, rate and volume is current; any difference makes it stale; no row makes it
    // missing. "B" differs from "b" only in case and is stale, and index 4 has no row (the record
    // jumps to 7), so it is missing.
    const auto states = [&](std::vector<std::string> list, SpeechVoice voice = {"V", 0, 100}) {
        return rowSpeech(record, WantedSpeech{list, voice});
    };
    EXPECT_EQ(states({"a", "B", "c", "d", "e"}),
              (std::vector<R>{R::kCurrent, R::kStale, R::kCurrent, R::kCurrent, R::kMissing}));
    // A change to the voice name, the rate or the volume alone makes an otherwise matching row
    // stale.
    for (const SpeechVoice& other : {SpeechVoice{"W", 0, 100}, {"V", 1, 100}, {"V", 0, 99}})
        EXPECT_EQ(states({"a"}, other), std::vector<R>{R::kStale});
    // needed() is expected to count stale and missing rows together: one of each here, so 2.
    EXPECT_EQ(countSpeech(states({"a", "B", "c", "d", "e"})).needed(), 2);

    const auto moves = [&](std::vector<std::string> list, const std::string& voice = "V") {
        return planSpeechMoves(record, WantedSpeech{list, {voice, 0, 100}});
    };
    EXPECT_EQ(moves({"a", "b", "c", "d"}), M{});
    // Deleting "b" moves c and d up one row; row 0 needs no move.
    EXPECT_EQ(moves({"a", "c", "d"}), (M{{2, 1}, {3, 2}}));                      // "b" deleted
    EXPECT_EQ(moves({"a", "new", "b", "c", "d"}), (M{{1, 2}, {2, 3}, {3, 4}}));  // inserted
    // A swap gives two moves that form a cycle, which is why the move passes through temporary
    // names (see the step count in the kill test).
    EXPECT_EQ(moves({"b", "a", "c", "d"}), (M{{1, 0}, {0, 1}}));                 // swapped
    // A row that has no index in the list, like 7, can still give its files to a new index whose
    // phrase matches it.
    EXPECT_EQ(moves({"a", "b", "c", "d", "old"}), (M{{7, 4}}));                  // beyond the end
    EXPECT_EQ(moves({"a", "a", "c", "d"}), M{});  // row 0 still needs its files
    EXPECT_EQ(moves({"a", "c", "d"}, "W"), M{});  // another voice: nothing fits
}

TEST(SpeechRecord, MovedFilesLandUnderTheirNewRowsAndTheRecordFollows) {
    TempDir dir;
    SpeechRecord record = madeOf({{0, said("a")}, {1, said("b")}, {2, said("c")}});
    for (const char* n : {"0", "1", "2"})
        for (const char* kind : {".mp3", ".txt"})
            writeFile(dir.path() + n + kind, std::string(n) + kind);
    // The moves swap rows 0 and 1 and send row 2 to 5. Each file holds its old name as content, so
    // the reads below show where it came from.
    moveSpeechFiles(dir.path(), {{1, 0}, {0, 1}, {2, 5}}, record);
    EXPECT_EQ(readFile(dir.path() + "0.mp3"), "1.mp3");
    EXPECT_EQ(readFile(dir.path() + "1.txt"), "0.txt");
    EXPECT_EQ(readFile(dir.path() + "5.mp3"), "2.mp3");
    EXPECT_FALSE(exists(dir.path() + "2.mp3"));
    EXPECT_FALSE(exists(dir.path() + ".speech-moves"));
    const SpeechRecord moved = madeOf({{0, said("b")}, {1, said("a")}, {5, said("c")}});
    EXPECT_EQ(record, moved);
    EXPECT_EQ(parseSpeechRecord(readFile(dir.path() + "speech.txt")), moved);

    // Removing only 5.txt is enough for row 5 to be dropped, so a row is expected to need both of
    // its files.
    std::remove((dir.path() + "5.txt").c_str());
    dropRowsWithoutFiles(dir.path(), record);
    EXPECT_EQ(record, madeOf({{0, said("b")}, {1, said("a")}}));
}

// The program killed at every step of a move (a row deleted above six rows, or one inserted):
// at the next load the move is finished, every row's files are the ones its record names, and no
// temporary file stays.
TEST(SpeechRecord, AMoveCutShortAtAnyStepIsFinishedAtTheNextLoad) {
    const std::vector<std::pair<const char*, std::vector<SpeechMove>>> plans = {
        {"row 0 deleted", {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}}},
        {"a row inserted at 0", {{5, 6}, {4, 5}, {3, 4}, {2, 3}, {1, 2}, {0, 1}}},
    };
    for (const auto& [what, moves] : plans) {
        // The steps: the journal, the files to their temporary names, the journal again, the
        // files to their rows, the record. Killed after each of them, or not at all.
        const size_t steps = 1 + 2 * moves.size() + 1 + 2 * moves.size() + 1;
        // kill runs to steps + 1 so that the last pass is never cut short. For the deletion plan,
        // steps = 1 + 10 + 1 + 10 + 1 = 23, so kill = 24 never fires; for the insertion plan it is
        // 27.
        for (size_t kill = 1; kill <= steps + 1; ++kill) {
            SCOPED_TRACE(std::string(what) + ", killed after step " + std::to_string(kill));
            TempDir dir;
            SpeechRecord record;
            for (int n = 0; n < 6; ++n) {
                record.rows[n] = said("phrase " + std::to_string(n));
                for (const char* kind : {".mp3", ".txt"})
                    writeFile(dir.path() + std::to_string(n) + kind, "phrase " + std::to_string(n));
            }
            writeFile(dir.path() + "speech.txt", speechRecordText(record));
            // The move runs in a forked child, so SIGKILL ends it with no destructors or flushes;
            // the parent then plays the next load.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                size_t done = 0;
                SpeechRecord mine = record;
                moveSpeechFiles(dir.path(), moves, mine, [&] {
                    // The callback counts steps and kills the child right after step number kill;
                    // _exit(0) is reached only when kill is past the last step.
                    if (++done == kill) ::kill(::getpid(), SIGKILL);
                });
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            std::optional<SpeechRecord> finished = finishSpeechMoves(dir.path());
            // A record comes back only when the child was killed after some step; after a full run
            // there is nothing to finish, and the record is read from speech.txt.
            EXPECT_EQ(finished.has_value(), kill <= steps);
            SpeechRecord now =
                finished ? *finished : parseSpeechRecord(readFile(dir.path() + "speech.txt"));
            dropRowsWithoutFiles(dir.path(), now);
            // Once its journal is written, the move is complete.
            SpeechRecord after = record;
            // All sources are erased before any target is written, so a row that is both a source
            // and a target ends up holding the phrase moved into it.
            for (const SpeechMove& m : moves) after.rows.erase(m.from);
            for (const SpeechMove& m : moves) after.rows[m.to] = record.rows.at(m.from);
            EXPECT_EQ(now, after);
            EXPECT_EQ(parseSpeechRecord(readFile(dir.path() + "speech.txt")), after);
            for (const auto& [n, source] : now.rows)
                for (const char* kind : {".mp3", ".txt"})
                    EXPECT_EQ(readFile(dir.path() + std::to_string(n) + kind), source.phrase) << n;
            // No dot-named entry, such as the .speech-moves journal, may remain.
            for (const std::string& name : listFolder(dir.path()))
                EXPECT_TRUE(name[0] != '.') << name;
        }
    }
}

TEST(SpeechRecord, TheWaveFilesOfAStoppedGenerationAreRemovedAndNothingElse) {
    TempDir dir;
    for (const char* name : {"0.wav", "12.wav", "3.mp3", "3.txt", "intro.wav", "0.wav.bak"})
        writeFile(dir.path() + name, "x");
    ::symlink("/etc/hostname", (dir.path() + "7.wav").c_str());
    removeLeftoverWaves(dir.path());
    EXPECT_EQ(listFolder(dir.path()),
              (std::vector<std::string>{"0.wav.bak", "3.mp3", "3.txt", "intro.wav"}));
}

TEST(SpeechRecord, TheCountSaysWhatNeedsToBeMade) {
    const std::pair<SpeechCount, std::string> cases[] = {
        {{0, 0}, "All 5 phrases have their speech."},
        {{1, 0}, "1 phrase of 5 needs its speech made: 1 has none."},
        {{2, 3}, "5 phrases of 5 need their speech made: 2 have none, 3 are out of date."},
        {{0, 1}, "1 phrase of 5 needs its speech made: 1 is out of date."},
    };
    for (const auto& [count, text] : cases) EXPECT_EQ(speechCountText(count, 5), text);
    // With no phrases, or just one, the sentence changes form instead of saying "0 of 0" or "1 of
    // 1".
    EXPECT_EQ(speechCountText({}, 0), "The bot has no phrases yet.");
    EXPECT_EQ(speechCountText({}, 1), "The phrase has its speech.");
}
