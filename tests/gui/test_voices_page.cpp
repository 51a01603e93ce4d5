// The Speech page's voices, rate and volume; the shell open request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/shell.h"
#include "core/text16.h"
#include "engine/SpeechLib_TLB.h"
#include "gui/main.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/support.h"
#include "tests/support/test_platform.h"

namespace {

// Copies each row's text in order, so a list is compared whole; an empty list gives an empty
// vector.
std::vector<std::string> lines(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}

struct VoicesPage : ::testing::Test {
    ScriptedEngineScope engine;
    TempWorkspace workspace;
    ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(VoicesPage, IsLaidOutWithItsControls) {
    TfrmTextToSpeech frm;
    EXPECT_EQ(frm.Label13->text(), "4. Generate your bot's speech!");
    EXPECT_EQ(frm.tbRate->parentWidget(), frm.gbAttrs);
    EXPECT_EQ(frm.tbRate->minimum(), -10);
    EXPECT_EQ(frm.tbRate->maximum(), 10);
    EXPECT_EQ(frm.tbVolume->minimum(), 0);
    EXPECT_EQ(frm.tbVolume->maximum(), 100);
    EXPECT_EQ(frm.tbVolume->tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(frm.ButtonAddVoices->text(), "Additional voices");
}

TEST_F(VoicesPage, WithoutVoicesRateAndVolumeAreStillShown) {
    TfrmTextToSpeech frm;  // the scripted engine lists no voices, rate 0, volume 100
    EXPECT_EQ(frm.ListBoxVoices->count(), 0);
    EXPECT_EQ(frm.lstEngineInfo->count(), 0);
    // Rate 0: the bar does not move and its handler does not run. Volume 100: the bar moves,
    // and its handler writes the value back.
    EXPECT_EQ(engine.engine->calls, std::vector<std::string>{"volume 100"});
    EXPECT_EQ(frm.tbRate->value(), 0);
    EXPECT_EQ(frm.lblRate->text(), "0");
    EXPECT_EQ(frm.tbVolume->value(), 100);
    EXPECT_EQ(frm.lblVolume->text(), "100");
}

// The bar's clamped value wins over the engine's: 15 becomes 10 on the bar and on the label, and
// the handler then carries the 10 into the engine; volume 40 is in range and shown as read.
TEST_F(VoicesPage, TheEnginesRateAndVolumeAreReadAndClampedByTheBars) {
    engine.rate = 15;  // beyond the bar's range
    engine.volume = 40;
    TfrmTextToSpeech frm;
    EXPECT_EQ(frm.tbRate->value(), 10);
    EXPECT_EQ(frm.lblRate->text(), "10");
    EXPECT_EQ(frm.SpVoice->Rate(), 10);  // the bar's handler wrote its position back
    EXPECT_EQ(frm.tbVolume->value(), 40);
    EXPECT_EQ(frm.lblVolume->text(), "40");
}

TEST_F(VoicesPage, TheFirstVoiceIsChosenAndItsAttributesShown) {
    // The names hold non-ASCII text, so UTF-16 must reach the list and the attribute lines intact;
    // the third token has an empty string for every attribute.
    engine.tokens = {scriptedVoice(u"Günther – 中文", u"de"), scriptedVoice(u"Other")};
    engine.tokens.push_back(
        Ref<ISpeechObjectToken>(new ScriptedToken(u"Blank", u"", u"", u"", u"")));
    TfrmTextToSpeech frm;
    EXPECT_EQ(lines(frm.ListBoxVoices),
              (std::vector<std::string>{"Günther – 中文", "Other", "Blank"}));
    EXPECT_EQ(frm.ListBoxVoices->currentRow(), 0);
    // The voice is set once, before the volume is written.
    EXPECT_EQ(engine.engine->calls,
              (std::vector<std::string>{"voice Günther – 中文", "volume 100"}));
    EXPECT_EQ(lines(frm.lstEngineInfo),
              (std::vector<std::string>{"Name: Günther – 中文", "Vendor: Test vendor",
                                        "Gender: Female", "Language: de"}));

    // A click chooses a voice at once; empty attributes give empty lines.
    QListWidget* list = frm.ListBoxVoices;
    // The click lands on the centre of row 2's rectangle inside the viewport, which is where the
    // list takes mouse input.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(engine.engine->voice().get(), engine.tokens[2].get());
    EXPECT_EQ(lines(frm.lstEngineInfo),
              (std::vector<std::string>{"Name: ", "Vendor: ", "Gender: ", "Language: "}));
    list->setFocus();
    // The Up key moves the list from row 2 to row 1, and the engine's voice follows the current
    // row just as it does after a click.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(engine.engine->voice().get(), engine.tokens[1].get());
}

// The design's voice in any letter case; else SVOX Pico's German voice; else the first.
TEST_F(VoicesPage, ThePreferredVoiceIsTheDesignsElsePicosGerman) {
    // Each case lists the voices and the row expected: in case 3 the design's voice at row 2 wins
    // over Pico's German at row 1, and in case 4 "Pico German" without its region does not match,
    // so row 0 is used.
    const struct {
        std::vector<const char16_t*> voices;
        int chosen;
    } cases[] = {
        {{u"First", u"scansoft STEFFI_full_22khz"}, 1},
        {{u"First", u"Pico German (Germany)"}, 1},
        {{u"First", u"Pico German (Germany)", u"ScanSoft Steffi_Full_22kHz"}, 2},
        {{u"First", u"Pico English (America)", u"Pico German"}, 0},
    };
    for (const auto& c : cases) {
        engine.tokens.clear();
        for (const char16_t* voice : c.voices) engine.tokens.push_back(scriptedVoice(voice));
        // Each case's last voice differs, so it names the failing case.
        SCOPED_TRACE(toUtf8(c.voices.back()));
        TfrmTextToSpeech frm;
        EXPECT_EQ(frm.ListBoxVoices->currentRow(), c.chosen);
        EXPECT_EQ(engine.engine->voice().get(), engine.tokens[static_cast<size_t>(c.chosen)].get());
        EXPECT_EQ(lines(frm.lstEngineInfo)[0],
                  "Name: " + toUtf8(c.voices[static_cast<size_t>(c.chosen)]));
    }
}

// The first row is set as the default, the volume is written, and then the preferred voice, the
// same token, is set again, which makes three calls.
TEST_F(VoicesPage, ThePreferredVoiceListedFirstIsSetTwice) {
    engine.tokens = {scriptedVoice(u"ScanSoft Steffi_Full_22kHz"), scriptedVoice(u"Other")};
    TfrmTextToSpeech frm;
    EXPECT_EQ(engine.engine->calls,
              (std::vector<std::string>{"voice ScanSoft Steffi_Full_22kHz", "volume 100",
                                        "voice ScanSoft Steffi_Full_22kHz"}));
    EXPECT_EQ(frm.ListBoxVoices->currentRow(), 0);
    EXPECT_EQ(frm.lstEngineInfo->count(), 4);
}

// Right steps the rate from 0 to 1, Home goes to the minimum of -10, and PageDown lowers the
// volume from 100 by one page step of 10.
TEST_F(VoicesPage, MovingABarSetsTheEngineAtOnce) {
    TfrmTextToSpeech frm;
    frm.tbRate->setFocus();
    QTest::keyClick(frm.tbRate, Qt::Key_Right);
    EXPECT_EQ(engine.engine->rate(), 1);
    EXPECT_EQ(frm.lblRate->text(), "1");
    QTest::keyClick(frm.tbRate, Qt::Key_Home);
    EXPECT_EQ(engine.engine->rate(), -10);
    EXPECT_EQ(frm.lblRate->text(), "-10");
    frm.tbVolume->setFocus();
    QTest::keyClick(frm.tbVolume, Qt::Key_PageDown);
    EXPECT_EQ(engine.engine->volume(), 90);
    EXPECT_EQ(frm.lblVolume->text(), "90");
}

TEST_F(VoicesPage, EveryEntryReleasesItsReferenceWithTheWindow) {
    engine.tokens = {scriptedVoice(u"A"), scriptedVoice(u"B")};
    // Counted before the window exists, so only the references the window takes are compared.
    const int before = engine.tokens[1]->references();
    {
        TfrmTextToSpeech frm;
        EXPECT_EQ(engine.tokens[1]->references(), before + 2);  // the engine's list, the entry
    }
    // Destroying the window gives back every reference it took for the list.
    EXPECT_EQ(engine.tokens[1]->references(), before);
}

TEST_F(VoicesPage, AdditionalVoicesOpensTheWorkspacesPageAboutVoices) {
    TfrmTextToSpeech frm;
    QTest::mouseClick(frm.ButtonAddVoices, Qt::LeftButton);
    EXPECT_EQ(harnessOpener().targets,
              std::vector<std::string>{"file://" + workspace.path() + "help/voices.html"});
    EXPECT_TRUE(dialogs.shown().empty());
}
