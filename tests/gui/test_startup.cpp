/*
 * Checks how the main speech window sets itself up when it is built, each test against a fresh
 * scripted engine, temporary workspace and dialog recorder held by the Startup fixture. A test
 * first shapes the workspace's flash folders and then constructs the window, because the bot box,
 * the catalogue boxes, the selection and the visibility of the pages are all read in the
 * constructor. The NewBot tests press "New bot..." with answers queued in the dialog recorder,
 * then check the folder made, the bot selected and the messages recorded. The last test expects a
 * missing or refusing engine to throw AppError out of the constructor.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "core/catalogue.h"
#include "core/errors.h"
#include "gui/main.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

// Copies every entry of the box in display order, so a whole list is compared in one EXPECT_EQ; an
// empty box gives an empty vector.
std::vector<std::string> items(const QComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
}

// As fixture members these are built before and destroyed after the test body, so they outlive any
// window a test creates as a local.
struct Startup : ::testing::Test {
    ScriptedEngineScope engine;
    TempWorkspace workspace;
    ScriptedDialogs dialogs;
};

}  // namespace

// The tabs are checked both by caption and by widget, because the sheets' names do not follow the
// tab order: TabSheet2 is tab 0 and TabSheet1 is tab 1.
TEST_F(Startup, FrameBotBarAndPagesAreLaidOut) {
    TfrmTextToSpeech frm;
    EXPECT_EQ(frm.windowTitle(), "Parlomat beta v1.0");
    EXPECT_FALSE(frm.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frm.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(frm.Label21->text(), "1. Select the bot you want to edit or create a new bot.");
    EXPECT_EQ(frm.Label3->text(), "Edit bot:");
    EXPECT_EQ(frm.ButtonAdd->text(), "New bot...");
    ASSERT_EQ(frm.PageControl1->count(), 4);
    const char* captions[] = {"2. Interface", "3. Phrases", "4. Speech", "5. Publish"};
    const QWidget* pages[] = {frm.TabSheet2, frm.TabSheet1, frm.TabSheet3, frm.TabSheet4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frm.PageControl1->tabText(i), captions[i]);
        EXPECT_EQ(frm.PageControl1->widget(i), pages[i]);
    }
    // Tab order, round the window's focus chain: the page control, the bot box, "New bot...".
    std::vector<QWidget*> order;
    // The walk starts at the page control and stops when the chain comes back to it, keeping only
    // the three widgets of interest in the order met, so other controls between them do not
    // matter.
    QWidget* w = frm.PageControl1;
    do {
        if (w == frm.PageControl1 || w == frm.ComboBoxBots || w == frm.ButtonAdd)
            order.push_back(w);
        w = w->nextInFocusChain();
    } while (w != frm.PageControl1);
    EXPECT_EQ(order, (std::vector<QWidget*>{frm.PageControl1, frm.ComboBoxBots, frm.ButtonAdd}));
}

// The labels are rendered with grab(), so the colour checked is the one actually painted, whatever
// set it; both status labels are first given something visible to draw.
TEST_F(Startup, HeadingsAreNavyAndTheStatusLineRedOnTheScreen) {
    workspace.addBot("bot");
    TfrmTextToSpeech frm;
    frm.LabelStatusText->show();
    frm.LabelStatus->setText("Completed!");
    // Only the low 24 bits are compared, so the alpha byte is ignored; one pixel of exactly the
    // wanted colour anywhere is enough, since antialiased glyph edges blend into other shades.
    const auto has = [](QLabel* label, QRgb wanted) {
        const QImage drawn = label->grab().toImage();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if ((drawn.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) return true;
        return false;
    };
    for (QLabel* heading : {frm.Label21, frm.Label14, frm.Label1, frm.Label13, frm.Label17})
        EXPECT_TRUE(has(heading, qRgb(0, 0, 128))) << heading->objectName().toStdString();
    for (QLabel* status : {frm.LabelStatusText, frm.LabelStatus})
        EXPECT_TRUE(has(status, qRgb(255, 0, 0))) << status->objectName().toStdString();
}

// The workspace starts with an empty bots folder, so nothing is selected (index -1), the pages
// stay hidden though still on tab 0, and no message is raised.
TEST_F(Startup, WithoutBotsThePagesAreHidden) {
    TfrmTextToSpeech frm;
    EXPECT_EQ(frm.ComboBoxBots->count(), 0);
    EXPECT_EQ(frm.ComboBoxBots->currentIndex(), -1);
    EXPECT_TRUE(frm.PageControl1->isHidden());
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(dialogs.shown().empty());
}

// With the bots folder itself gone, even an ordinary name such as "mybot" gets the warning, and
// the folder is not made again.
TEST_F(Startup, WithoutFlashBotsTheBoxIsEmptyAndEveryNewBotIsRefused) {
    fs::remove_all(workspace.path() + "flash/bots");
    TfrmTextToSpeech frm;
    EXPECT_EQ(frm.ComboBoxBots->count(), 0);
    EXPECT_TRUE(frm.PageControl1->isHidden());
    // Each click takes one queued answer; std::nullopt, used by the cancel test below, answers as
    // if the query were cancelled.
    dialogs.answers = {std::string("mybot")};
    QTest::mouseClick(frm.ButtonAdd, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(),
              std::vector<std::string>{"Warning: Invalid bot name - please choose another name"});
    EXPECT_FALSE(exists(workspace.path() + "flash/bots"));
}

TEST_F(Startup, WithBotsTheFirstOfTheListingIsSelectedAndPageOneShown) {
    // Mixed-case names and a plain file go in; the expected order comes from listCatalogue with
    // kFolderMask, so the box must show exactly that listing, whatever its sort, with its first
    // entry selected.
    for (const char* bot : {"Zeta", "alpha", "Mitte"}) workspace.addBot(bot);
    writeFile(workspace.path() + "flash/bots/stray.txt", "not a bot");
    TfrmTextToSpeech frm;
    const auto listing = listCatalogue(workspace.path() + "flash/bots", kFolderMask);
    EXPECT_EQ(items(frm.ComboBoxBots), listing);
    EXPECT_EQ(frm.ComboBoxBots->currentIndex(), 0);
    EXPECT_EQ(frm.botName(), listing[0]);
    EXPECT_FALSE(frm.PageControl1->isHidden());
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
}

// The music box is expected to hold three entries, "Silence" first, after one file and one
// subfolder are added there; unlike the bot box, none of these boxes selects an entry.
TEST_F(Startup, CataloguesAreFilledWithoutSelection) {
    fs::create_directory(workspace.path() + "flash/chars/Anna");
    writeFile(workspace.path() + "flash/backs/garden.jpg", "");
    writeFile(workspace.path() + "flash/music/a.mp3", "");
    fs::create_directory(workspace.path() + "flash/music/sub");
    TfrmTextToSpeech frm;
    EXPECT_EQ(items(frm.ComboBoxChars), std::vector<std::string>{"Anna"});
    EXPECT_EQ(items(frm.ComboBoxBacks), std::vector<std::string>{"garden.jpg"});
    ASSERT_EQ(frm.ComboBoxMusic->count(), 3);
    EXPECT_EQ(frm.ComboBoxMusic->itemText(0), "Silence");
    for (const QComboBox* box : {frm.ComboBoxChars, frm.ComboBoxBacks, frm.ComboBoxMusic})
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
}

TEST_F(Startup, MissingMusicFolderLeavesSilenceAlone) {
    fs::remove_all(workspace.path() + "flash/music");
    TfrmTextToSpeech frm;
    EXPECT_EQ(items(frm.ComboBoxMusic), std::vector<std::string>{"Silence"});
}

// Tab 2 is picked before the bot changes; the Down key moves the bot box from index 0 to 1, and
// the page control must keep tab 2 rather than go back to the first page.
TEST_F(Startup, PickingABotShowsThePagesAndKeepsTheActivePage) {
    workspace.addBot("one");
    workspace.addBot("two");
    TfrmTextToSpeech frm;
    frm.PageControl1->setCurrentIndex(2);
    frm.ComboBoxBots->setFocus();
    QTest::keyClick(frm.ComboBoxBots, Qt::Key_Down);
    EXPECT_EQ(frm.ComboBoxBots->currentIndex(), 1);
    EXPECT_FALSE(frm.PageControl1->isHidden());
    EXPECT_EQ(frm.PageControl1->currentIndex(), 2);
}

struct NewBot : Startup {};

// Run twice, so that a second cancel finds things as the first left them; each round checks the
// query's three strings, its 255-character limit, the folder and the selection.
TEST_F(NewBot, CancelCreatesNothingAndKeepsTheSelection) {
    workspace.addBot("existing");
    TfrmTextToSpeech frm;
    for (int times = 0; times < 2; ++times) {
        dialogs.answers = {std::nullopt};
        QTest::mouseClick(frm.ButtonAdd, Qt::LeftButton);
        EXPECT_EQ(dialogs.lastQuery, (std::vector<std::string>{"Add new bot", "Bot name", "test"}));
        EXPECT_EQ(dialogs.lastQueryMaxLength, 255);
        EXPECT_EQ(listFolder(workspace.path() + "flash/bots"),
                  std::vector<std::string>{"existing"});
        EXPECT_EQ(frm.botName(), "existing");
        EXPECT_TRUE(dialogs.shown().empty());
    }
}

// An empty or all-blank name gets the information message, not the warning given to names that
// cannot be folders; shown() is cleared so each round sees only its own message.
TEST_F(NewBot, AnEmptyOrBlankNameIsRefusedWithInformation) {
    TfrmTextToSpeech frm;
    for (const std::string name : {"", "   "}) {
        dialogs.shown().clear();
        dialogs.answers = {name};
        QTest::mouseClick(frm.ButtonAdd, Qt::LeftButton);
        EXPECT_EQ(dialogs.shown(), std::vector<std::string>{"Information: Invalid bot name"});
    }
    EXPECT_TRUE(fs::is_empty(workspace.path() + "flash/bots"));
}

TEST_F(NewBot, NamesThatWouldLeaveTheBotFolderAreRefused) {
    TfrmTextToSpeech frm;
    // The names hold a separator, are a dot entry, or, last, carry a NUL inside a five-byte string
    // that a C-string call would cut to "nul"; hence flash/escape and flash/nul are also checked.
    for (const std::string& name :
         std::vector<std::string>{"../escape", "a/b", ".", "..", std::string("nul\0x", 5)}) {
        dialogs.shown().clear();
        dialogs.answers = {name};
        QTest::mouseClick(frm.ButtonAdd, Qt::LeftButton);
        EXPECT_EQ(
            dialogs.shown(),
            std::vector<std::string>{"Warning: Invalid bot name - please choose another name"})
            << name;
    }
    EXPECT_TRUE(fs::is_empty(workspace.path() + "flash/bots"));
    EXPECT_FALSE(exists(workspace.path() + "flash/escape"));
    EXPECT_FALSE(exists(workspace.path() + "flash/nul"));
}

// Each folder is made with the name exactly as typed, including blanks at both ends, quotes, an
// umlaut, an ampersand and angle brackets, and the new bot becomes the selected one.
TEST_F(NewBot, NamesWithBlanksQuotesAndUmlautsAreCreatedAsTyped) {
    workspace.addBot("aaa");
    TfrmTextToSpeech frm;
    for (const std::string name : {" Mein Bot ", "Bär \"Bruno\"", "it's & <b>"}) {
        dialogs.answers = {name};
        QTest::mouseClick(frm.ButtonAdd, Qt::LeftButton);
        EXPECT_TRUE(fs::is_directory(workspace.bot(name))) << name;
        EXPECT_EQ(frm.botName(), name);
        EXPECT_FALSE(frm.PageControl1->isHidden());
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// The two names differ only in letter case; after the second, botName() must be that name as
// typed, not the earlier folder whose name matches it when case is ignored.
TEST_F(NewBot, ANameThatDiffersOnlyInCaseSelectsTheFolderMadeForIt) {
    TfrmTextToSpeech frm;
    for (const std::string name : {"HILFE", "hILFE"}) {
        dialogs.answers = {name};
        QTest::mouseClick(frm.ButtonAdd, Qt::LeftButton);
        EXPECT_TRUE(fs::is_directory(workspace.bot(name)));
        EXPECT_EQ(frm.botName(), name);
    }
}

// A name starting with a dot makes a folder that the bot listing leaves out, so no entry can be
// selected for it and the pages hide.
TEST_F(NewBot, AFolderTheListDoesNotShowLeavesNoBotAndHidesThePages) {
    workspace.addBot("shown");
    TfrmTextToSpeech frm;
    ASSERT_FALSE(frm.PageControl1->isHidden());
    dialogs.answers = {std::string(".hidden")};  // a hidden folder is not a bot
    QTest::mouseClick(frm.ButtonAdd, Qt::LeftButton);
    EXPECT_TRUE(fs::is_directory(workspace.bot(".hidden")));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(frm.ComboBoxBots->currentIndex(), -1);
    EXPECT_EQ(items(frm.ComboBoxBots), std::vector<std::string>{"shown"});
    EXPECT_TRUE(frm.PageControl1->isHidden());
    // Nothing is written for no bot, whatever a handler is asked to do.
    frm.ButtonAddPhraseClick(&frm);
    frm.ButtonGenerateSpeechClick(&frm);
    frm.ButtonTestClick(&frm);
    // listFolder includes dot entries, so ".hidden" appears here though the box leaves it out.
    EXPECT_EQ(listFolder(workspace.path() + "flash/bots"),
              (std::vector<std::string>{".hidden", "shown"}));
    EXPECT_TRUE(fs::is_empty(workspace.bot(".hidden")));
    EXPECT_FALSE(exists(workspace.path() + "flash/tts.html"));
}

TEST_F(Startup, AnEngineThatCannotBeReachedStopsTheWindowFromBeingCreated) {
    // Builds a window and destroys it at once, returning the application error text if the
    // constructor throws AppError and a fixed sentence if it does not, so a missing throw shows as
    // a readable mismatch.
    const auto applicationError = [] {
        try {
            TfrmTextToSpeech frm;
        } catch (const AppError& error) {
            return applicationErrorText(error);
        }
        return std::string("the window was created");
    };
    // No engine at all, and an engine that refuses the voice.
    {
        // With a null engine installed for this block, only the start and end of the text are
        // checked, since the test does not fix the part between them.
        const Install<SpeechEngine> none(nullptr);
        const std::string text = applicationError();
        EXPECT_TRUE(text.starts_with("Exception EngineError in module ")) << text;
        EXPECT_TRUE(text.ends_with(".\nThe speech engine is not available.")) << text;
    }
    // failToConnect makes the scripted engine fail to connect, which is expected to give the "not
    // installed" text rather than "not available".
    engine.failToConnect = true;
    EXPECT_TRUE(applicationError().ends_with(".\nThe speech engine is not installed."));
}
