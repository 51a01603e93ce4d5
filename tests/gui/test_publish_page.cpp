// The Publish page: embed code, test page, clipboard and the flash folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <optional>

#include "core/embed_code.h"
#include "core/mouths_manifest.h"
#include "gui/main.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/support.h"
#include "tests/support/test_platform.h"

namespace fs = std::filesystem;

namespace {
// The workspace folder name contains a space, so every expected path and error message carries
// one.
struct PublishPage : ::testing::Test {
    ScriptedEngineScope engine;
    TempWorkspace workspace{"my work/"};
    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmTextToSpeech> frm;

    // The bots are added before the window is constructed, which reads them.
    void start(const std::vector<std::string>& bots) {
        for (const auto& bot : bots) workspace.addBot(bot);
        frm = std::make_unique<TfrmTextToSpeech>();
        frm->show();
    }
    void select(const std::string& bot) {
        frm->ComboBoxBots->setCurrentIndex(
            frm->ComboBoxBots->findText(QString::fromStdString(bot)));
        // The change handler is called explicitly after setting the index, so the test does not
        // depend on the index change itself running it.
        runReported([this] { frm->ComboBoxBotsChange(frm->ComboBoxBots); });
    }
    std::string shownCode() const { return frm->RichEditHtml->toPlainText().toStdString(); }
    // The box's plain text has no carriage returns, so expected code is compared with each \r
    // removed. Files on disk are compared unchanged.
    static std::string withLf(std::string crlf) {
        std::string out;
        for (const char c : crlf)
            if (c != '\r') out += c;
        return out;
    }
};
}  // namespace

TEST_F(PublishPage, IsLaidOutInItsTabOrder) {
    start({"bot"});
    EXPECT_EQ(frm->Label17->text(), "5. Test and finally publish your bot!");
    EXPECT_EQ(frm->RichEditHtml->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(frm->ButtonCopyClipboard->text(), "Copy to clipboard");
    const std::vector<QWidget*> order = {frm->ButtonTest, frm->ButtonPublish, frm->RichEditHtml,
                                         frm->ButtonCopyClipboard};
    EXPECT_EQ(tabOrderOf(order), order);
}

TEST_F(PublishPage, EverySelectionShowsTheFragmentOfItsBot) {
    start({"Erster Bot", "zweiter"});
    // Only the second bot has a settings file; the expected code is built from the bot's name
    // alone either way.
    writeFile(workspace.bot("zweiter") + "vars.txt", "hint=x");
    select("Erster Bot");
    EXPECT_EQ(shownCode(), withLf(embedCode("Erster Bot", true, true)));
    select("zweiter");
    EXPECT_EQ(shownCode(), withLf(embedCode("zweiter", true, true)));
    select("Erster Bot");  // no settings file: the code is refreshed all the same
    // The bot's name goes into FlashVars as it stands, space included.
    EXPECT_NE(shownCode().find("FlashVars=\"bot=Erster Bot\"/>"), std::string::npos);
}

TEST_F(PublishPage, TestWritesThePageOfTheSelectedBotAndOpensIt) {
    start({"one", "two"});
    select("one");
    QTest::mouseClick(frm->ButtonTest, Qt::LeftButton);
    // Test writes flash/tts.html and hands that path to the opener.
    EXPECT_EQ(harnessOpener().targets,
              std::vector<std::string>{workspace.path() + "flash/tts.html"});
    select("two");
    QTest::mouseClick(frm->ButtonTest, Qt::LeftButton);
    // The second click rewrites the same file for the newly selected bot and opens it again.
    EXPECT_EQ(readFile(workspace.path() + "flash/tts.html"), embedCode("two", false, true));
    EXPECT_EQ(harnessOpener().targets.size(), 2u);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(PublishPage, ATestPageThatCannotBeWrittenIsReportedAndNotOpened) {
    start({"bot"});
    // Without the flash folder, the test page cannot be created.
    fs::remove_all(workspace.path() + "flash");
    QTest::mouseClick(frm->ButtonTest, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(),
              std::vector<std::string>{"Error: Cannot create file \"" + workspace.path() +
                                       "flash/tts.html\". No such file or directory."});
    EXPECT_TRUE(harnessOpener().targets.empty());
}

TEST_F(PublishPage, CopyToClipboardCopiesWhatTheBoxShowsEditsIncluded) {
    start({"bot"});
    frm->RichEditHtml->moveCursor(QTextCursor::End);
    // The typed text is appended after the generated code.
    QTest::keyClicks(frm->RichEditHtml, "<p>mine</p>");
    QTest::mouseClick(frm->ButtonCopyClipboard, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              withLf(embedCode("bot", true, true)) + "<p>mine</p>");
    EXPECT_EQ(frm->RichEditHtml->textCursor().selectedText().size(),
              frm->RichEditHtml->toPlainText().size());  // the selection stays on the whole text
}

TEST_F(PublishPage, PublishOpensTheFlashFolderWithoutATrailingSeparator) {
    start({"bot"});
    fs::create_directories(workspace.path() + "flash/chars/Anna/mouth");
    writeFile(workspace.path() + "flash/chars/Anna/mouth/0.png", "png");
    QTest::mouseClick(frm->ButtonPublish, Qt::LeftButton);
    // The folder is passed without a trailing separator, even though the flash folder now has
    // subfolders.
    EXPECT_EQ(harnessOpener().targets, std::vector<std::string>{workspace.path() + "flash"});
    // The folder to upload tells the HTML5 player which mouth pictures there are.
    EXPECT_EQ(readFile(workspace.path() + "flash/chars/mouths.js"),
              mouthsManifest({{"Anna", {0}}}));
}

TEST_F(PublishPage, TheHtml5PlayerIsOfferedRememberedAndGivenItsData) {
    start({"bot"});
    // The HTML5 player is ticked when no options file says otherwise.
    EXPECT_TRUE(frm->CheckBoxHtml5Player->isChecked());
    EXPECT_EQ(frm->CheckBoxHtml5Player->text(), "Use the HTML5 player (works in current browsers)");
    EXPECT_EQ(shownCode(), withLf(embedCode("bot", true, true)));
    writeFile(workspace.bot("bot") + "vars.txt", "hint=h");
    writeFile(workspace.bot("bot") + "phrases.txt", "=hi\r\n");
    writeFile(workspace.bot("bot") + "nearwords.txt", "language=de\r\n");
    writeFile(workspace.bot("bot") + "0.txt", "11 120\r\n");
    // An MP3 behind an ID3 tag of 2 bytes: the data script carries the start of its first frame.
    writeFile(workspace.bot("bot") + "0.mp3", std::string("ID3\4\0\0\0\0\0\2", 10) + "xxFRAME");
    writeFile(workspace.bot("bot") + "12.txt", "0 5\r\n");
    // Not among the expected entries below, so a file that is not one of the bot's data files is
    // left out.
    writeFile(workspace.bot("bot") + "notes.txt", "not a log");
    // A character folder without a mouth folder is listed with no pictures.
    fs::create_directories(workspace.path() + "flash/chars/Clara");

    QTest::mouseClick(frm->ButtonTest, Qt::LeftButton);
    ASSERT_EQ(harnessOpener().targets,
              std::vector<std::string>{workspace.path() + "flash/tts.html"});
    EXPECT_EQ(readFile(workspace.path() + "flash/tts.html"), embedCode("bot", false, true));
    EXPECT_EQ(readFile(workspace.path() + "flash/tts-data.js"),
              playerDataScript("bot", {{"vars.txt", "hint=h"},
                                       {"phrases.txt", "=hi\r\n"},
                                       {"nearwords.txt", "language=de\r\n"},
                                       {"0.txt", "11 120\r\n"},
                                       {"0.mp3", "RlJBTUU="},  // "FRAME" in base64
                                       {"12.txt", "0 5\r\n"}}));
    EXPECT_EQ(readFile(workspace.path() + "flash/chars/mouths.js"),
              mouthsManifest({{"Clara", {}}}));

    // Unticked: exactly the code for Flash, on the page and in the test page.
    QTest::mouseClick(frm->CheckBoxHtml5Player, Qt::LeftButton);
    EXPECT_EQ(shownCode(), withLf(embedCode("bot", true)));
    // Unticking writes the choice to the workspace's options file at once.
    EXPECT_EQ(readFile(workspace.path() + "options.txt"), "html5player=0\n");
    QTest::mouseClick(frm->ButtonTest, Qt::LeftButton);
    EXPECT_EQ(readFile(workspace.path() + "flash/tts.html"), embedCode("bot", false));
    frm.reset();
    // The new window is not shown; the choice and the code are already loaded by its constructor.
    frm = std::make_unique<TfrmTextToSpeech>();  // the choice is kept in the workspace
    EXPECT_FALSE(frm->CheckBoxHtml5Player->isChecked());
    EXPECT_EQ(shownCode(), withLf(embedCode("bot", true)));
}

TEST_F(PublishPage, TheOptionsFileKeepsItsOtherLines) {
    // Each case gives the options file before (no file when nullopt), the box's expected start
    // state, and the file after one click. The "a=1" case keeps its CRLF and blank line, changes
    // the key's line in place and ends the last line with LF. The duplicate case starts unticked
    // and leaves a single line. The "xhtml5player" line is not the key, so the box starts ticked
    // and a line is appended.
    const struct {
        std::optional<std::string> before;
        bool ticked;
        std::string after;  // after one click on the box
    } cases[] = {
        {std::nullopt, true, "html5player=0\n"},
        {"", true, "html5player=0\n"},
        {"html5player=1\n", true, "html5player=0\n"},
        {"html5player=0\n", false, "html5player=1\n"},
        {"html5player=0\r\n", false, "html5player=1\n"},
        {"theme=dark\n", true, "theme=dark\nhtml5player=0\n"},
        {"a=1\r\nhtml5player=0\n\nb=2", false, "a=1\r\nhtml5player=1\n\nb=2\n"},
        {"html5player=0\nhtml5player=1\n", false, "html5player=1\n"},
        {"xhtml5player=0\n", true, "xhtml5player=0\nhtml5player=0\n"},
    };
    workspace.addBot("bot");
    const std::string options = workspace.path() + "options.txt";
    for (const auto& c : cases) {
        // The file is removed first, so the nullopt case starts without one.
        fs::remove(options);
        if (c.before) writeFile(options, *c.before);
        frm = std::make_unique<TfrmTextToSpeech>();
        frm->show();
        EXPECT_EQ(frm->CheckBoxHtml5Player->isChecked(), c.ticked) << c.before.value_or("(none)");
        QTest::mouseClick(frm->CheckBoxHtml5Player, Qt::LeftButton);
        EXPECT_EQ(readFile(options), c.after) << c.before.value_or("(none)");
    }
    // A file dated before 1980 is read and kept all the same.
    writeFile(options, "theme=dark\nhtml5player=0\n");
    // The date is moved 60 years back from now; the theme line must survive the rewrite as well.
    fs::last_write_time(options, fs::file_time_type::clock::now() - std::chrono::years(60));
    frm = std::make_unique<TfrmTextToSpeech>();
    frm->show();
    EXPECT_FALSE(frm->CheckBoxHtml5Player->isChecked());
    QTest::mouseClick(frm->CheckBoxHtml5Player, Qt::LeftButton);
    EXPECT_EQ(readFile(options), "theme=dark\nhtml5player=1\n");
}
