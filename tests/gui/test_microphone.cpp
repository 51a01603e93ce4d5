// The microphone pictures, the drawing of visemes and the viseme log of the window.
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "core/viseme_log.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/speech_generation.h"
#include "gui/main.h"
#include "gui/microphone.h"
#include "gui/picture.h"
#include "tests/support/scripted_engine.h"
#include "tests/support/support.h"

namespace fs = std::filesystem;

namespace {

// The fifteen picture paths, relative to the workspace, in the order they are loaded. The picture
// at index i is picture number i. That is why damaging kFiles[i] leaves exactly i pictures loaded.
// One name contains spaces.
const char* const kFiles[] = {
    "res/mic.bmp",          "res/mic_mouth_2.bmp",     "res/mic_mouth_3.bmp",
    "res/mic_mouth_4.bmp",  "res/mic_mouth_5.bmp",     "res/mic_mouth_6.bmp",
    "res/mic_mouth_7.bmp",  "res/mic_mouth_8.bmp",     "res/mic_mouth_9.bmp",
    "res/mic_mouth_10.bmp", "res/mic_mouth_11.bmp",    "res/mic_mouth_12.bmp",
    "res/mic_mouth_13.bmp", "res/mic_eyes_narrow.bmp", "res/mic eyes closed.bmp",
};

// The fixture builds the window only in start(), so each test can first damage or replace files
// under res and then watch what the window's construction does with them.
struct Microphone : ::testing::Test {
    ScriptedEngineScope engine;
    TempWorkspace workspace;
    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmTextToSpeech> frm;

    // The bot is added before the window is constructed, because construction reads the workspace.
    // Index 2 selects the page that holds pbMic (TabSheet3). processEvents lets that page show
    // before any pixel is read.
    void start() {
        workspace.addBot("bot");
        frm = std::make_unique<TfrmTextToSpeech>();
        frm->show();
        frm->PageControl1->setCurrentIndex(2);
        QApplication::processEvents();
    }
    // The image is converted to ARGB32, the format composed() returns, so equality compares pixels
    // and not formats.
    QImage shown() const {
        return frm->pbMic->shown().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // What the box shows after the pictures given were drawn, in order, on the page.
    QImage composed(std::initializer_list<int> pictures) const {
        // The canvas starts transparent and is 128 by 128, the size of the box. Alpha left at 0
        // therefore means that no picture covered that pixel.
        QPixmap canvas(128, 128);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        for (const int p : pictures) frm->imgsMic->draw(painter, 0, 0, p);
        painter.end();
        return canvas.toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // Tests read shown() straight after this call with no event processing, so the window must
    // have redrawn the box by the time the engine's viseme call returns.
    void viseme(uint32_t id, int duration = 50, int stream = 1) const {
        engine.engine->viseme(id, duration, stream);
    }
    // The image is written as BMP whatever the file's extension. An ASSERT failure here returns
    // only from this helper, not from the calling test.
    void saveBitmap(const QImage& image, const char* file) const {
        ASSERT_TRUE(image.save(QString::fromStdString(workspace.path() + file), "BMP"));
    }
};

}  // namespace

TEST_F(Microphone, TheFifteenPicturesAreLoadedAndTheRestingMicrophoneIsShown) {
    start();
    EXPECT_EQ(frm->imgsMic->count(), 15);
    EXPECT_EQ(frm->pbMic->parentWidget(), frm->TabSheet3);
    // At rest the box holds picture 0 alone.
    EXPECT_EQ(shown(), composed({0}));
    // The mask: the bottom-left corner is transparent, the microphone's middle is not.
    EXPECT_EQ(qAlpha(shown().pixel(0, 127)), 0);
    EXPECT_EQ(qAlpha(shown().pixel(64, 50)), 255);
}

TEST_F(Microphone, EveryVisemeDrawsItsMouthAndBlinksOnTheRoundShapes) {
    start();
    // Every id from 0 to 22 is checked, and 255 as well.
    for (uint32_t id : {0u,  1u,  2u,  3u,  4u,  5u,  6u,  7u,  8u,  9u,  10u, 11u,
                        12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 255u}) {
        // The repaint brings back picture 0 alone. Without it, each mouth would be drawn over the
        // previous viseme's picture, since drawing keeps what was there before.
        frm->pbMic->repaint();  // back to the microphone at rest
        viseme(id);
        const int mouth = pictureForViseme(id);
        // Picture 14 is added only when the mouth is picture 2 or 8. For every other mouth, -1 is
        // passed, and the equality then requires that it adds nothing.
        const int eyes = (mouth == 2 || mouth == 8) ? 14 : -1;
        // The id is streamed so that a failure names the viseme.
        EXPECT_EQ(shown(), composed({0, mouth, eyes})) << id;
    }
    // The shapes a viewer must tell apart differ from the microphone at rest.
    for (int p = 1; p <= 12; ++p) EXPECT_NE(composed({0, p}), composed({0})) << p;
}

TEST_F(Microphone, APictureWithTransparentPartsKeepsWhatWasDrawnBefore) {
    start();
    viseme(2);  // wide open mouth, picture 11
    const QImage open = shown();
    viseme(8);  // picture 13: narrowed eyes only
    const QImage after = shown();
    // Picture 13 lands on top of the open mouth instead of replacing it.
    EXPECT_EQ(after, composed({0, 11, 13}));
    EXPECT_EQ(after.pixel(64, 74), open.pixel(64, 74));  // the mouth stays
    EXPECT_NE(after.pixel(51, 33), open.pixel(51, 33));  // the eyelids came
    frm->pbMic->repaint();
    // A repaint discards the composed state.
    EXPECT_EQ(shown(), composed({0}));  // a repaint shows the microphone at rest
}

// Although a voice token and a bot exist, the expectations require every list to stay empty.
// Start-up ends at the first missing picture, yet the pages stay visible.
TEST_F(Microphone, WithoutResTheStartStopsAtThePicturesAndTheWindowOpens) {
    fs::remove_all(workspace.path() + "res");
    engine.tokens = {scriptedVoice(u"A voice")};
    start();
    EXPECT_EQ(dialogs.shown(),
              std::vector<std::string>{"Error: Cannot open file \"" + workspace.path() +
                                       "res/mic.bmp\". No such file or directory."});
    EXPECT_EQ(frm->ListBoxVoices->count(), 0);
    EXPECT_EQ(frm->ComboBoxBots->count(), 0);
    EXPECT_EQ(frm->ComboBoxMusic->count(), 0);
    EXPECT_FALSE(frm->PageControl1->isHidden());
    EXPECT_EQ(frm->imgsMic->count(), 0);
}

TEST_F(Microphone, LoadingStopsAtTheFirstPictureThatFails) {
    // Each case starts from a full copy of res, damages one file, clears the captured dialogs and
    // builds a new window. It expects a single error and as many pictures as the damaged file's
    // index. The window is then dropped so that the next case constructs afresh.
    const auto failsWith = [&](const std::function<void()>& damage, const std::string& message,
                               int loaded) {
        fs::remove_all(workspace.path() + "res");
        fs::copy(STAGED_WORKSPACE "/res", workspace.path() + "res");
        damage();
        dialogs.shown().clear();
        start();
        EXPECT_EQ(dialogs.shown(), std::vector<std::string>{"Error: " + message}) << message;
        EXPECT_EQ(frm->imgsMic->count(), loaded) << message;
        frm.reset();
    };
    // Index 4 is removed, so pictures 0 to 3 load and the fifth file reports it is missing.
    failsWith(
        [&] { fs::remove(workspace.path() + kFiles[4]); },
        "Cannot open file \"" + workspace.path() + kFiles[4] + "\". No such file or directory.", 4);
    // Text in place of a bitmap.
    failsWith([&] { writeFile(workspace.path() + kFiles[2], "not a picture"); },
              "Bitmap image is not valid.", 2);
    // A valid BMP, but 64 by 64 where the box is 128 by 128. It is the last file, so 14 load
    // first.
    failsWith([&] { saveBitmap(QImage(64, 64, QImage::Format_RGB32), kFiles[14]); },
              "Invalid image size.", 14);
    failsWith(  // cut short: the rows at its end are missing
        [&] {
            // The first 5000 bytes of a valid picture are kept, so the header reads fine but the
            // pixel rows run out.
            writeFile(workspace.path() + kFiles[3],
                      readFile(workspace.path() + kFiles[0]).substr(0, 5000));
        },
        "Bitmap image is not valid.", 3);
    // PNG content under a .bmp name is refused as a bitmap.
    failsWith(
        [&] {
            QImage png(128, 128, QImage::Format_RGB32);
            png.fill(Qt::red);
            png.save(QString::fromStdString(workspace.path() + kFiles[1]), "PNG");
        },
        "Bitmap image is not valid.", 1);
}

// decodePlainBitmap must match Qt's BMP reader pixel for pixel on the files it accepts, and return
// a null image for those it leaves to Qt.
TEST(PlainBitmap, DecodesAsQtsReaderDoesOrLeavesItToIt) {
    TempDir dir;
    QImage odd(37, 19, QImage::Format_RGB32);  // rows that need padding
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 37; ++x) odd.setPixel(x, y, qRgb(x * 7, y * 13, (x + y) * 3));
    ASSERT_TRUE(odd.save(QString::fromStdString(dir.path() + "odd.bmp"), "BMP"));
    for (const std::string& path :
         {dir.path() + "odd.bmp", std::string(STAGED_WORKSPACE) + "/res/mic.bmp"}) {
        const std::string bytes = readFile(path);
        const QImage fast = decodePlainBitmap(bytes);
        ASSERT_FALSE(fast.isNull()) << path;
        // Qt's result is converted to RGB32, the format the decoded image is compared in.
        EXPECT_EQ(fast,
                  QImage(QString::fromStdString(path), "BMP").convertToFormat(QImage::Format_RGB32))
            << path;
    }
    // Rows from the top down (a negative height).
    std::string topDown = readFile(dir.path() + "odd.bmp");
    const int32_t height = -19;
    // Byte 22 is the height field: 14 bytes of file header, then 4 for the header size and 4 for
    // the width. memcpy writes in host byte order, which matches the file's little-endian field on
    // little-endian hosts.
    std::memcpy(topDown.data() + 22, &height, 4);
    EXPECT_EQ(decodePlainBitmap(topDown),
              decodePlainBitmap(readFile(dir.path() + "odd.bmp")).mirrored());
    // Anything else is left to Qt's reader.
    QImage mono(8, 8, QImage::Format_Mono);
    mono.fill(1);
    ASSERT_TRUE(mono.save(QString::fromStdString(dir.path() + "mono.bmp"), "BMP"));
    // A 1-bit file is not decoded here and gives a null image.
    EXPECT_TRUE(decodePlainBitmap(readFile(dir.path() + "mono.bmp")).isNull());
    EXPECT_TRUE(decodePlainBitmap("BM short").isNull());
    // The first 200 bytes hold the headers but not all 19 padded rows.
    EXPECT_TRUE(decodePlainBitmap(readFile(dir.path() + "odd.bmp").substr(0, 200)).isNull());
}

TEST_F(Microphone, MonochromeAndAlphaBitmapsTakeTheirMaskColours) {
    QImage mono(128, 128, QImage::Format_Mono);
    // With the colour table below, index 1 is white and index 0 is black.
    mono.fill(1);  // white
    for (int y = 100; y < 128; ++y)
        for (int x = 0; x < 40; ++x) mono.setPixel(x, y, 0);  // black, bottom-left among it
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    saveBitmap(mono, kFiles[13]);
    // At 160 by 140 this picture still loads, because the count stays 15, unlike the 64 by 64 one
    // above.
    QImage alpha(160, 140, QImage::Format_ARGB32);
    // The fill colour is also the bottom-left pixel's colour; its zero alpha is not what makes it
    // transparent, as the red block shows.
    alpha.fill(qRgba(10, 20, 30, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) alpha.setPixel(x, y, qRgba(200, 0, 0, 128));
    saveBitmap(alpha, kFiles[14]);
    start();
    ASSERT_EQ(frm->imgsMic->count(), 15);
    QPixmap canvas(128, 128);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    frm->imgsMic->draw(painter, 0, 0, 13);
    painter.end();
    const QImage drawn = canvas.toImage();
    EXPECT_EQ(qAlpha(drawn.pixel(60, 10)), 0);       // white: transparent
    EXPECT_EQ(drawn.pixel(10, 120), qRgb(0, 0, 0));  // black: drawn
    QPixmap second(128, 128);
    second.fill(Qt::transparent);
    QPainter p2(&second);
    frm->imgsMic->draw(p2, 0, 0, 14);
    p2.end();
    EXPECT_EQ(qAlpha(second.toImage().pixel(100, 100)), 0);  // the bottom-left colour
    EXPECT_EQ(qAlpha(second.toImage().pixel(10, 10)), 255);  // its own alpha does not count
}
