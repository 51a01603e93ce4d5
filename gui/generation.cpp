// "Generate Speech", "Generate changed", "Stop" and "Play preview" of the main window: the
// handlers start the generation job and show what its signals tell.
#include <cmath>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "core/bot_files.h"
#include "core/dialogs.h"
#include "core/errors.h"
#include "core/options_file.h"
#include "core/phrase_file.h"
#include "core/progress.h"
#include "core/text16.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/speech_generation.h"
#include "gui/layout.h"
#include "gui/main.h"
#include "gui/value_list_editor.h"

namespace {

// Whether each phrase is spoken aloud while it is made is remembered in the workspace.
constexpr const char* kSpeakAloudOption = "speakaloud";
constexpr const char* kStopping = "Stopping after this phrase...";
// The stream of the preview still heard, on "Stop", which ends it (0: none).
constexpr const char* kPreviewStream = "previewStream";

// While a generation runs, closing the window stops it after the phrase being made, and the
// window closes once it has ended.
class CloseGuard : public QObject {
public:
    CloseGuard(QWidget* window, SpeechGeneration* generation, std::function<void()> stop)
        : QObject(window), window_(window), generation_(generation), stop_(std::move(stop)) {
        setObjectName(kHandlerFilter);
        window->installEventFilter(this);
    }
    // Whether the window was closed during the generation that has just ended; asked once.
    bool takeCloseRequest() { return std::exchange(closeRequested_, false); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == window_ && event->type() == QEvent::Close && generation_->running()) {
            closeRequested_ = true;
            stop_();
            event->ignore();
            return true;
        }
        return false;
    }

private:
    QWidget* window_;
    SpeechGeneration* generation_;
    std::function<void()> stop_;
    bool closeRequested_ = false;
};

CloseGuard* closeGuardOf(const QWidget* window) {
    return window->findChild<CloseGuard*>(kHandlerFilter, Qt::FindDirectChildrenOnly);
}

}  // namespace

void TfrmTextToSpeech::createGenerationControls() {
    using namespace layout;
    Label15 = label(TabSheet3, "Label15", "Click on the button to generate the bot's speech!",
                    {19, 280, 225, 25}, kWordWrap);
    ButtonGenerateSpeech =
        button(TabSheet3, "ButtonGenerateSpeech", "Generate Speech", {51, 312, 105, 25});
    wire(ButtonGenerateSpeech, &QPushButton::clicked, &TfrmTextToSpeech::ButtonGenerateSpeechClick);
    LabelStatusText =
        label(TabSheet3, "LabelStatusText", "Status:", {11, 360, 48, 16}, kLarge | kRed);
    LabelStatusText->hide();
    LabelStatus = label(TabSheet3, "LabelStatus", "", {75, 360, 185, 20}, kLarge | kRed | kFixed);
    wire(ButtonPlay, &QPushButton::clicked, &TfrmTextToSpeech::ButtonPlayClick);

    CheckBoxSpeakAloud = new QCheckBox("Speak each phrase aloud while generating", TabSheet3);
    CheckBoxSpeakAloud->setObjectName("CheckBoxSpeakAloud");
    CheckBoxSpeakAloud->move(11, 250);
    CheckBoxSpeakAloud->adjustSize();
    CheckBoxSpeakAloud->setChecked(readOption(kSpeakAloudOption) != "0");
    wire(CheckBoxSpeakAloud, &QCheckBox::clicked, &TfrmTextToSpeech::CheckBoxSpeakAloudClick);

    LabelSpeechState = label(TabSheet3, "LabelSpeechState", "", {440, 252, 215, 30}, kWordWrap);
    ButtonGenerateChanged =
        button(TabSheet3, "ButtonGenerateChanged", "Generate changed", {440, 284, 120, 25});
    ButtonGenerateChanged->setEnabled(false);
    wire(ButtonGenerateChanged, &QPushButton::clicked,
         &TfrmTextToSpeech::ButtonGenerateChangedClick);
    ProgressGeneration = new QProgressBar(TabSheet3);
    ProgressGeneration->setObjectName("ProgressGeneration");
    ProgressGeneration->setGeometry(440, 318, 215, 18);
    ProgressGeneration->setAccessibleName("Progress of the generation");
    ProgressGeneration->setFormat("%v of %m");
    ProgressGeneration->setRange(0, 1);
    ProgressGeneration->setValue(0);
    ProgressGeneration->setTextVisible(false);
    LabelProgress = label(TabSheet3, "LabelProgress", "", {440, 339, 215, 28}, kFixed);
    ButtonStop = button(TabSheet3, "ButtonStop", "Stop", {440, 369, 75, 25});
    ButtonStop->setEnabled(false);
    wire(ButtonStop, &QPushButton::clicked, &TfrmTextToSpeech::ButtonStopClick);
}

void TfrmTextToSpeech::createGenerationJob() {
    SpeechGeneration1 = new SpeechGeneration(*SpVoice, *SpFileStream1, this);
    SpeechGeneration1->setObjectName("SpeechGeneration1");
    new CloseGuard(this, SpeechGeneration1, [this] { ButtonStopClick(ButtonStop); });
    connect(SpeechGeneration1, &SpeechGeneration::progressed, this,
            [this](int done, int total, int making, const QString& phrase) {
                showProgress(done, total, making, phrase.toStdString());
            });
    connect(SpeechGeneration1, &SpeechGeneration::finished, this,
            [this] { runReported([this] { generationFinished(); }); });
}

void TfrmTextToSpeech::ButtonGenerateSpeechClick(QObject*) {
    startGeneration(false);
}

void TfrmTextToSpeech::ButtonGenerateChangedClick(QObject*) {
    startGeneration(true);
}

void TfrmTextToSpeech::ButtonStopClick(QObject*) {
    if (!SpeechGeneration1->running()) {
        // A preview being heard ends at once.
        SpVoice->Speak(u"", SVSFPurgeBeforeSpeak);
        return;
    }
    SpeechGeneration1->stop();  // after the phrase it is making
    ButtonStop->setEnabled(false);
    LabelProgress->setText(kStopping);
}

void TfrmTextToSpeech::CheckBoxSpeakAloudClick(QObject*) {
    writeOption(kSpeakAloudOption, CheckBoxSpeakAloud->isChecked() ? "1" : "0");
}

void TfrmTextToSpeech::showProgress(int done, int total, int making, const std::string& phrase) {
    ProgressGeneration->setRange(0, std::max(total, 1));
    ProgressGeneration->setValue(done);
    ProgressGeneration->setTextVisible(true);
    const int left = static_cast<int>(std::lround(
        estimatedSecondsLeft(SpeechGeneration1->started(), steadySeconds(), done, total)));
    QString line;
    if (done >= total) {
        line = QString::fromStdString(format("%d of %d phrases made", done, total));
    } else if (SpeechGeneration1->running() && SpeechGeneration1->stopRequested()) {
        line = kStopping;
    } else {
        // The phrase takes what room the line leaves, cut with "..." when it needs more.
        const QFontMetrics metrics = LabelProgress->fontMetrics();
        line = QString::fromStdString(format("Phrase %d of %d: ", making + 1, total));
        const int room = LabelProgress->width() - metrics.horizontalAdvance(line);
        line += metrics.elidedText("\"" + QString::fromStdString(phrase) + "\"", Qt::ElideMiddle,
                                   std::max(room, 20));
    }
    LabelProgress->setText(line + "\n" + QString::fromStdString(timeLeftText(done, left)));
}

void TfrmTextToSpeech::holdControls(bool held) {
    // "Play preview" is held too: a preview spoken meanwhile would be heard in the middle of the
    // phrase being made. So is the choice of speaking aloud. Rows are neither inserted nor
    // deleted: each phrase is read when its turn comes, and its files are named by its row.
    QWidget* const controls[] = {ButtonGenerateSpeech, ComboBoxBots,          ButtonAdd,
                                 ButtonAddPhrase,      ButtonDeletePhrase,    ButtonTest,
                                 ButtonPlay,           ButtonGenerateChanged, CheckBoxSpeakAloud,
                                 ButtonPronunciations};
    for (QWidget* c : controls) c->setEnabled(!held);
    ButtonStop->setEnabled(held);
    ValueListEditor1->setRowsHeld(held);
}

void TfrmTextToSpeech::startGeneration(bool changedOnly) {
    if (!BotFiles1->isOpen() || SpeechGeneration1->running()) return;  // nothing for no bot
    // A preview still heard ends: the generation speaks now, and waits for nothing else.
    SpVoice->Speak(u"", SVSFPurgeBeforeSpeak);
    LabelStatusText->show();
    LabelStatus->setText("Please wait!");
    const SpeechVoice voice = voiceNow();
    BotFiles1->matchSpeechToList(voice);  // the files match the list first
    std::vector<int> rows;
    const std::vector<RowSpeech> states = BotFiles1->rowStates(ValueListEditor1->Strings(), voice);
    for (size_t n = 0; n < states.size(); ++n)
        if (!changedOnly || states[n] != RowSpeech::kCurrent) rows.push_back(static_cast<int>(n));
    holdControls(true);
    SpeechGeneration::Request request{BotFiles1.get(),
                                      rows,
                                      CheckBoxSpeakAloud->isChecked(),
                                      [this] { return voiceNow(); },
                                      [this](int row) { return ValueListEditor1->entry(row); },
                                      [this](const std::string& text) { Trace(text); }};
    SpeechGeneration1->start(std::move(request));
    showProgress(
        0, static_cast<int>(rows.size()), 0,
        rows.empty() ? std::string() : trimmed(phraseOf(ValueListEditor1->entry(rows[0]))));
}

void TfrmTextToSpeech::generationFinished() {
    // The controls come back; a failure is said on the status line and then reported as any
    // error is. A close asked for meanwhile is carried out now, and shows no box.
    const SpeechGeneration& g = *SpeechGeneration1;
    const bool closing = closeGuardOf(this)->takeCloseRequest();
    holdControls(false);
    ProgressGeneration->setRange(0, 1);
    ProgressGeneration->setValue(0);
    ProgressGeneration->setTextVisible(false);
    LabelProgress->clear();
    const bool stopped = g.end() == SpeechGeneration::End::kStopped;
    const bool allMade = std::all_of(g.outcomes().begin(), g.outcomes().end(),
                                     [](const EncoderOutcome& o) { return o.made(); });
    LabelStatus->setText(g.end() == SpeechGeneration::End::kFailed ? "Generation failed!"
                         : allMade ? (stopped ? "Stopped!" : "Completed!")
                                   : (stopped ? "Stopped with errors!" : "Completed with errors!"));
    runReported([this] { matchSpeechFiles(); });
    if (closing) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    if (g.end() == SpeechGeneration::End::kFailed) {
        if (!closing) std::rethrow_exception(g.failure());
        try {
            std::rethrow_exception(g.failure());
        } catch (const std::exception& error) {
            Trace(error.what());
        }
    } else if (!allMade && !closing) {
        queueMessage(Dialogs::Kind::Warning,
                     encoderFailureMessage(g.outcomes(), static_cast<int>(g.outcomes().size())));
    }
}

void TfrmTextToSpeech::SpVoiceEndStream(QObject*, int StreamNumber, const QVariant&) {
    if (StreamNumber != ButtonStop->property(kPreviewStream).toInt()) return;
    ButtonStop->setProperty(kPreviewStream, 0);
    if (!SpeechGeneration1->running()) ButtonStop->setEnabled(false);
}

void TfrmTextToSpeech::speakPreview(const std::string& spoken) {
    // The preview before it ends: one is heard at a time, and "Stop" ends it.
    const int stream = SpVoice->Speak(toUtf16(spoken), SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    ButtonStop->setProperty(kPreviewStream, stream);
    ButtonStop->setEnabled(true);
}

void TfrmTextToSpeech::ButtonPlayClick(QObject*) {
    const std::string phrase = phraseOf(ValueListEditor1->entry(ValueListEditor1->Row() - 1));
    speakPreview(spokenPhrase(phrase));
}
