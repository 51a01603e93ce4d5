// "Generate Speech", "Play preview" and the MP3 encoder.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "core/encoder.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/speech_generation.h"
#include "gui/main.h"
#include "gui/value_list_editor.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/support.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {

// Collects every text the form passes to its trace callback, so tests can count or search entries
// such as "Done". It lives at namespace scope for the whole run, so the fixture clears it itself.
std::vector<std::string> traces;
// Handed to the TfrmTextToSpeech constructor as its trace callback; every call appends, and
// nothing is dropped until traces is cleared.
void keepTrace(const std::string& text) {
    traces.push_back(text);
}

// Members are built in declaration order, so the scripted engine, the workspace (whose path holds
// a blank and a non-ASCII letter) and the dialog recorder exist before start creates the form. frm
// is declared last, so it is destroyed first.
struct Generation : ::testing::Test {
    ScriptedEngineScope engine;
    TempWorkspace workspace{"work space ü/"};
    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmTextToSpeech> frm;

    // Drops traces left by any earlier test.
    Generation() { traces.clear(); }

    // Must run before any helper that touches frm. It writes the bot's phrases file before the
    // form is built, shows the form on page index 2, and then clears the traces that construction
    // produced. The default bot name holds a quote character.
    void start(const std::string& phrases, const std::string& bot = "Mein \"Bot\"") {
        workspace.addBot(bot);
        writeFile(workspace.bot(bot) + "phrases.txt", phrases);
        frm = std::make_unique<TfrmTextToSpeech>(&keepTrace);
        frm->show();
        frm->PageControl1->setCurrentIndex(2);
        traces.clear();
    }
    // Resolves a name inside the folder of the bot the form has selected; for example,
    // file("0.mp3") gives workspace.bot(frm->botName()) + "0.mp3", so frm must already be set.
    std::string file(const std::string& name) const { return workspace.bot(frm->botName()) + name; }
    // Clicks "Generate Speech" and waits until the generation has ended.
    void generate() { generateWith(*frm, frm->ButtonGenerateSpeech); }
    // The six controls a running generation must disable; ButtonPlay is checked on its own in the
    // first test.
    std::vector<QWidget*> sixControls() const {
        return {frm->ButtonGenerateSpeech, frm->ComboBoxBots,       frm->ButtonAdd,
                frm->ButtonAddPhrase,      frm->ButtonDeletePhrase, frm->ButtonTest};
    }
    // True only if each of the six controls is enabled; used after a run to check that they were
    // given back.
    bool allEnabled() const {
        for (QWidget* w : sixControls())
            if (!w->isEnabled()) return false;
        return true;
    }
    // The phrase being made is heard.
    bool heard(size_t phrases) const { return engine.engine->played.size() == phrases; }
};

}  // namespace

TEST_F(Generation, GenerateSpeechHoldsTheControlsMakesEveryPhraseAndGivesThemBack) {
    // The lines are a key whose value has a blank and a tab around it, an empty line, and a line
    // without '=', all with CRLF endings; the rendered list below shows that they give three
    // phrases.
    start("a= \tHallo Welt \r\n\r\nOhne Gleichheitszeichen\r\n");
    writeFile(file("7.mp3"), "older");
    // With endAudibleAtOnce false, the first phrase's audible stream stays open, so the action
    // below can inspect the form while that phrase is being heard.
    engine.engine->endAudibleAtOnce = false;
    bool held = false;
    std::string status;
    // The action runs once the engine has played one phrase, that is, during the first phrase of
    // the run.
    const OnceWhen during([&] { return heard(1); },
                          [&] {
                              held = std::none_of(sixControls().begin(), sixControls().end(),
                                                  [](QWidget* w) { return w->isEnabled(); }) &&
                                     !frm->ButtonPlay->isEnabled();
                              // The click lands on a disabled button, so it must not start a
                              // preview; rendered() later holds only the three phrases.
                              QTest::mouseClick(frm->ButtonPlay, Qt::LeftButton);  // held
                              status = frm->LabelStatus->text().toStdString();
                              // This is restored before stream 1 is ended, so the remaining
                              // phrases end at once and generate() can return.
                              engine.engine->endAudibleAtOnce = true;
                              engine.engine->endStream(1);
                          });
    generate();
    EXPECT_TRUE(held);
    EXPECT_EQ(status, "Please wait!");
    EXPECT_EQ(frm->LabelStatus->text(), "Completed!");
    EXPECT_FALSE(frm->LabelStatusText->isHidden());
    EXPECT_TRUE(allEnabled());
    // Trimmed for the generation; an empty phrase is spoken as empty text; each rendered once.
    EXPECT_EQ(engine.engine->rendered(),
              (std::vector<std::u16string>{u"Hallo Welt", u"", u"Ohne Gleichheitszeichen"}));
    EXPECT_EQ(engine.engine->heard(), engine.engine->rendered());
    // Files are named by row index counted from zero, giving 0.mp3 to 2.mp3.
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(exists(file(std::to_string(n) + ".mp3"))) << n;
    EXPECT_EQ(readFile(file("7.mp3")), "older");  // rows beyond the list stay
    // The program folder's encoder got its own name and the two paths, blanks kept.
    const auto& calls = harnessEncoder().calls;
    ASSERT_EQ(calls.size(), 3u);
    // Row index 2 is the third phrase, so the third encoder call ends with 2.wav and 2.mp3; the
    // blank in the workspace path stays inside single arguments.
    const std::string base = workspace.bot(frm->botName()) + "2";
    EXPECT_EQ(calls[2].arguments, (std::vector<std::string>{workspace.path() + "lame.exe",
                                                            base + ".wav", base + ".mp3"}));
    // One "Done" trace is expected for each of the three phrases.
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "Done"), 3);
    // After the run, the voice no longer has an output stream set.
    EXPECT_EQ(frm->SpVoice->AudioOutputStream(), nullptr);

    // An empty list writes nothing and completes.
    frm->ValueListEditor1->setStrings({});
    generate();
    EXPECT_EQ(frm->LabelStatus->text(), "Completed!");
    // The count stays at the three requests of the first run, so an empty list sends nothing to
    // the engine.
    EXPECT_EQ(engine.engine->requests.size(), 3u);
}

TEST_F(Generation, PlayPreviewSpeaksTheSelectedPhraseUntrimmedAndLogsNothing) {
    // The first value keeps its blank, tab and trailing blank, because a preview sends it without
    // trimming.
    start("a= \tHallo \r\nOhne\r\n");
    engine.engine->visemes = {{11, 120}};
    // Rows here are counted from 1, so row 1 is " \tHallo " and row 2 is "Ohne".
    frm->ValueListEditor1->setRow(1);
    QTest::mouseClick(frm->ButtonPlay, Qt::LeftButton);
    frm->ValueListEditor1->setRow(2);
    QTest::mouseClick(frm->ButtonPlay, Qt::LeftButton);
    // Lets queued events run, so the end of the first preview is handled before the checks.
    QApplication::processEvents();
    // Both rendered as they stand; the second ended the first before it could be heard.
    EXPECT_EQ(engine.engine->rendered(), (std::vector<std::u16string>{u" \tHallo ", u"Ohne"}));
    EXPECT_EQ(engine.engine->heard(), std::vector<std::u16string>{u"Ohne"});
    // Only phrases.txt is in the bot folder: a preview writes no WAV or MP3 file.
    EXPECT_EQ(listFolder(workspace.bot(frm->botName())), std::vector<std::string>{"phrases.txt"});
}

TEST_F(Generation, APreviewEndsWithTheNextOneWithStopAndWhenAGenerationBegins) {
    start("=one\r\n=two\r\n");
    engine.engine->endAudibleAtOnce = false;  // a long preview: it ends only when it is ended
    const auto& purges = engine.engine->purges;
    frm->ValueListEditor1->setRow(1);
    QTest::mouseClick(frm->ButtonPlay, Qt::LeftButton);
    // After Play, Play and Stop, the purge log has one, two and then three entries, so each
    // preview start and each stop purges once.
    EXPECT_EQ(purges, std::vector<size_t>{0});
    EXPECT_TRUE(frm->ButtonStop->isEnabled());
    QTest::mouseClick(frm->ButtonPlay, Qt::LeftButton);  // the first ends before the second
    EXPECT_EQ(purges, (std::vector<size_t>{0, 1}));
    QApplication::processEvents();
    // The end of the first preview, delivered by processEvents, must not disable Stop while the
    // second one plays.
    EXPECT_TRUE(frm->ButtonStop->isEnabled());  // the end of the first is not the second's
    QTest::mouseClick(frm->ButtonStop, Qt::LeftButton);
    EXPECT_EQ(purges, (std::vector<size_t>{0, 1, 2}));
    QApplication::processEvents();
    // Once the purge from Stop has been handled, Stop is disabled again.
    EXPECT_FALSE(frm->ButtonStop->isEnabled());

    // A generation ends the preview first and waits for nothing of it.
    QTest::mouseClick(frm->ButtonPlay, Qt::LeftButton);
    engine.engine->endAudibleAtOnce = true;
    generate();
    // The Play click and the generation each add one purge, five in all.
    EXPECT_EQ(purges.size(), 5u);
    EXPECT_EQ(purges.back(), 3u);  // before the first phrase's file pass
    EXPECT_EQ(frm->LabelStatus->text(), "Completed!");
}

TEST_F(Generation, PlayPreviewOnAnEmptyListIsAnIndexError) {
    start("");
    QTest::mouseClick(frm->ButtonPlay, Qt::LeftButton);
    // With no rows, the selected index 0 is out of range; the error box quotes that index and no
    // request reaches the engine.
    EXPECT_EQ(dialogs.shown(), std::vector<std::string>{"Error: List index out of bounds (0)"});
    EXPECT_TRUE(engine.engine->requests.empty());
}

TEST_F(Generation, TheGridsKeysNeitherInsertNorDeleteRowsWhileItRuns) {
    start("=one\r\n=two\r\n=three\r\n");
    engine.engine->endAudibleAtOnce = false;
    ValueListEditor* grid = frm->ValueListEditor1;
    const OnceWhen during([&] { return heard(1); },
                          [&] {
                              grid->setFocus();
                              grid->setCurrentIndex(grid->model()->index(1, 1));
                              // Ctrl+Delete and Insert are pressed on row index 1 mid-run;
                              // afterwards the row count must still be 3 and no dialog may have
                              // appeared.
                              QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
                              QTest::keyClick(grid, Qt::Key_Insert);
                              engine.engine->endAudibleAtOnce = true;
                              engine.engine->endStream(1);
                          });
    generate();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(frm->LabelStatus->text(), "Completed!");
    EXPECT_EQ(grid->count(), 3);
    // Afterwards they do again, and a deletion is written.
    grid->setCurrentIndex(grid->model()->index(1, 1));
    // Once the run has ended, the same keys work again: deleting row index 1 removes "=two", and
    // phrases.txt is rewritten at once with CRLF endings.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(readFile(workspace.bot(frm->botName()) + "phrases.txt"), "=one\r\n=three\r\n");
}

TEST_F(Generation, AMissingEncoderIsCountedAndToldAtTheEnd) {
    // With real in scope, the run looks for lame.exe in workspace.path(), which this test never
    // creates, so both phrases fail.
    const ProcessEncoder real;
    start("=one\r\n=two\r\n");
    generate();
    EXPECT_EQ(frm->LabelStatus->text(), "Completed with errors!");
    EXPECT_TRUE(allEnabled());
    // Both failed names are joined with "and" in a single warning that counts 2 of 2.
    EXPECT_EQ(dialogs.shown(),
              std::vector<std::string>{
                  "Warning: 2 of 2 phrases have no new MP3 file:\n0.mp3 and 1.mp3: the "
                  "encoder \"" +
                  workspace.path() + "lame.exe\" was not found."});
    EXPECT_FALSE(exists(file("0.wav")));  // deleted all the same
    // The phrase's .txt file is still written, even though its MP3 file is missing.
    EXPECT_TRUE(exists(file("1.txt")));
    EXPECT_NE(std::find(traces.begin(), traces.end(), "Error calling encoder"), traces.end());
}

// Started from another folder, the program runs its own encoder, never one that the working
// folder holds; without its own, the phrases fail and the warning says that it was not found.
TEST_F(Generation, TheEncoderIsTheProgramFoldersWhateverTheWorkingFolder) {
    const ProcessEncoder real;
    start("=one\r\n");
    TempDir elsewhere;
    const std::string ran = workspace.path() + "ran";
    // A script named lame.exe in the working folder appends "elsewhere" to ran; the final check
    // proves it never ran.
    writeFile(elsewhere.path() + "lame.exe", "#!/bin/sh\necho elsewhere >> '" + ran + "'\n");
    // owner_all makes that script executable, so only its location keeps it from being chosen.
    fs::permissions(elsewhere.path() + "lame.exe", fs::perms::owner_all);
    workspace.fakeEncoder("echo own >> '" + ran + "'; " + TempWorkspace::kWritesMp3);
    const fs::path home = fs::current_path();
    // The working folder becomes elsewhere for all four runs and is restored afterwards.
    fs::current_path(elsewhere.path());
    // Four runs in total: with the program folder's own encoder, speaking aloud and silently, then
    // the same two runs without it.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        // The own encoder is removed once, before the first run without it.
        if (!own) fs::remove(workspace.path() + "lame.exe");
        for (const bool aloud : {true, false}) {
            frm->CheckBoxSpeakAloud->setChecked(aloud);
            dialogs.shown().clear();
            generate();
            if (own) {
                EXPECT_EQ(frm->LabelStatus->text(), "Completed!");
            } else {
                EXPECT_EQ(dialogs.shown(),
                          std::vector<std::string>{"Warning: 1 of 1 phrases have no new MP3 "
                                                   "file:\n0.mp3: the encoder \"" +
                                                   workspace.path() + "lame.exe\" was not found."});
            }
        }
    }
    fs::current_path(home);
    // Exactly two "own" lines, one from each run that had the own encoder, and no "elsewhere"
    // line.
    EXPECT_EQ(readFile(ran), "own\nown\n");
}

TEST_F(Generation, EncoderOutcomesAreToldAsTheyHappened) {
    const ProcessEncoder real;  // scripts stand in for the encoder
    const std::string mp3 = TempWorkspace::kWritesMp3;
    const std::string none = "1 of 1 phrases have no new MP3 file:\n0.mp3: ";
    struct Case {
        std::string script;
        std::string warning;  // empty: none, and "Completed!"
        bool mp3Stays;
    };
    // Each script replaces lame.exe; $1 is the WAV path and $2 the MP3 path, matching the argument
    // order seen in the first test.
    const Case cases[] = {
        {"exit 1", none + "the encoder ended with exit code 1 and wrote no MP3 file.", false},
        {"exit 0", none + "the encoder wrote no MP3 file.", false},
        {"cp \"$1\" \"$2\"; exit 3",
         none + "the encoder ended with exit code 3 and wrote a file that is not MP3 audio (it "
                "holds no MPEG audio frame); it was removed.",
         false},
        {"printf 'not audio at all' > \"$2\"",
         none + "the encoder wrote a file that is not MP3 audio (it holds no MPEG audio frame); it "
                "was removed.",
         false},
        {"printf '\\377\\373\\220\\144' > \"$2\"; head -c 99 /dev/zero >> \"$2\"",
         none + "the encoder wrote a file that is not MP3 audio (its frames end in the middle of "
                "a frame); it was removed.",
         false},
        {mp3 + "; exit 1", "", true},  // a valid file: made, whatever the exit code
    };
    start("=one\r\n");
    // Each case removes 0.mp3 first, so a file left by the previous case cannot pass as this
    // case's output.
    for (const auto& [script, warning, mp3Stays] : cases) {
        dialogs.shown().clear();
        std::filesystem::remove(file("0.mp3"));
        workspace.fakeEncoder(script);
        generate();
        EXPECT_EQ(frm->LabelStatus->text(),
                  warning.empty() ? "Completed!" : "Completed with errors!")
            << script;
        EXPECT_EQ(dialogs.shown(), warning.empty()
                                       ? std::vector<std::string>{}
                                       : std::vector<std::string>{"Warning: " + warning})
            << script;
        EXPECT_EQ(exists(file("0.mp3")), mp3Stays) << script;
    }
    // Not executable: it cannot be started.
    fs::permissions(workspace.path() + "lame.exe", fs::perms::owner_read | fs::perms::owner_write);
    dialogs.shown().clear();
    generate();
    EXPECT_EQ(dialogs.shown(),
              std::vector<std::string>{"Warning: 1 of 1 phrases have no new MP3 file:\n0.mp3: the "
                                       "encoder \"" +
                                       workspace.path() +
                                       "lame.exe\" could not be started (Permission denied)."});
    // traces is not cleared between cases, so this entry can come from any earlier run in this
    // test.
    EXPECT_NE(std::find(traces.begin(), traces.end(), "exit code=1"), traces.end());
}

TEST_F(Generation, ClosingTheWindowStopsTheGenerationAfterThePhraseAndThenCloses) {
    start("=one\r\n");
    engine.engine->endAudibleAtOnce = false;
    bool visibleAfterClose = false;
    const OnceWhen during([&] { return heard(1); },
                          [&] {
                              // Closing while a phrase is still being made leaves the window open
                              // until the run ends.
                              frm->close();
                              visibleAfterClose = frm->isVisible();
                              engine.engine->endStream(1);
                          });
    generate();
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(frm->LabelStatus->text(), "Completed!");
    // Lets the deferred close run after the generation has returned.
    QApplication::processEvents();
    EXPECT_FALSE(frm->isVisible());  // closed once the generation ended
}

TEST_F(Generation, AnEncoderThatHangsIsEndedSoonAfterStopOrClosingAndLeavesNoFile) {
    const ProcessEncoder real;
    const std::string started = workspace.path() + "started";
    // The script marks that it started, writes a partial 0.mp3, then sleeps for 60 seconds, so the
    // form has to end it for generate() to return soon.
    workspace.fakeEncoder("printf x > '" + started + "'; printf partial > \"$2\"; exec sleep 60");
    start("=one\r\n=two\r\n");
    // The first pass stops with the Stop button, the second by closing the window.
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing);
        fs::remove(started);
        dialogs.shown().clear();
        // Shows the window at the start of each pass.
        frm->show();
        const OnceWhen hung([&] { return exists(started); },
                            [&] { closing ? (void)frm->close() : frm->ButtonStop->click(); });
        generate();
        // Both the partial 0.mp3 and 0.wav must be gone, and the warning counts only the one
        // phrase that was attempted.
        EXPECT_EQ(frm->LabelStatus->text(), "Stopped with errors!");
        EXPECT_FALSE(exists(file("0.mp3")));
        EXPECT_FALSE(exists(file("0.wav")));
        EXPECT_FALSE(exists(file("1.mp3")));  // the phrase after the stop is not made
        if (closing) {
            EXPECT_TRUE(dialogs.shown().empty());  // the window is gone: no box
            QApplication::processEvents();
            EXPECT_FALSE(frm->isVisible());
        } else {
            EXPECT_EQ(
                dialogs.shown(),
                std::vector<std::string>{
                    "Warning: 1 of 1 phrases have no new MP3 file:\n0.mp3: the encoder did not "
                    "finish within 3 seconds of the stop and was stopped."});
        }
    }
}
