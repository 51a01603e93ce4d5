/*
 * Implements helpers that act for a user in GUI tests. ScriptedDialogs records messages and
 * answers input queries from a queue. RealBoxes installs Qt's dialogs and uses a 20 ms timer to
 * press Return on whichever modal message box is active, recording its title and text. OnceWhen
 * checks a condition at each event-loop turn and runs an action the first time it holds. The free
 * functions click widgets through QTest and run the event loop until a condition holds, waiting at
 * most ten minutes.
 */
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "core/errors.h"
#include "engine/speech_generation.h"
#include "gui/errorreport.h"
#include "gui/main.h"
#include "platform/qt_dialogs.h"

// Reports still queued are discarded rather than shown.
ScriptedDialogs::~ScriptedDialogs() {
    discardQueuedReports();
}

std::vector<std::string>& ScriptedDialogs::shown() {
    // Queued reports are shown first, so they appear in `shown_` before it is returned.
    showQueuedReports();
    return shown_;
}

void ScriptedDialogs::showMessage(Kind kind, const std::string& text) {
    // Any kind other than Information is labelled "Warning: ".
    shown_.push_back((kind == Kind::Information ? "Information: " : "Warning: ") + text);
}

void ScriptedDialogs::showErrorReport(const std::string& text) {
    shown_.push_back("Error: " + text);
}

void ScriptedDialogs::showApplicationError(const std::string& text) {
    shown_.push_back("Application Error: " + text);
}

bool ScriptedDialogs::inputQuery(const std::string& caption, const std::string& prompt,
                                 std::string& value, int maxLength) {
    // Recorded before answering, so it is set even when the query is cancelled.
    lastQuery = {caption, prompt, value};
    lastQueryMaxLength = maxLength;
    // An empty queue and a nullopt answer both act as Cancel, leaving `value` untouched.
    if (answers.empty()) return false;
    const auto answer = answers.front();
    answers.pop_front();
    if (!answer) return false;
    value = *answer;
    return true;
}

RealBoxes::RealBoxes()
    : qtDialogs_(makeQtDialogs()), install_(qtDialogs_.get()), timer_(new QTimer) {
    // Timers also fire inside a box's own nested event loop, so a box blocking in exec still gets
    // closed.
    QObject::connect(timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A user presses the key once the box is in front and has the keyboard.
        if (!box || !box->isVisible() || QApplication::activeWindow() != box) return;
        closed_.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        // Return goes to the focused widget, or to the box itself if nothing has focus.
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key_Return);
    });
    timer_->start(20);
}

RealBoxes::~RealBoxes() {
    // The timer goes first, so no key is sent while the object is being torn down.
    delete timer_;
    discardQueuedReports();
}

const std::vector<std::string>& RealBoxes::waitFor(size_t count) {
    QElapsedTimer clock;
    clock.start();
    // Keeps turning while fewer than `count` boxes are closed or a modal is still open, for at
    // most 60,000 ms.
    while ((closed_.size() < count || QApplication::activeModalWidget()) && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return closed_;
}

const std::vector<std::string>& RealBoxes::settle() {
    // The reports are queued through the event loop: a few turns show every one of them, and
    // each box that comes is closed before the next turn.
    for (int turn = 0; turn < 5; ++turn) {
        // Delivers events posted so far before processing the rest.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        // With the current count as target, this only waits for a box that is still open to close.
        waitFor(closed_.size());
    }
    return closed_;
}

OnceWhen::OnceWhen(std::function<bool()> ready, std::function<void()> action)
    : timer_(std::make_unique<QTimer>()) {
    QObject::connect(timer_.get(), &QTimer::timeout,
                     [this, ready = std::move(ready), action = std::move(action)] {
                         // `done_` guards against a timeout that fires again before stop takes
                         // effect.
                         if (done_ || !ready()) return;
                         done_ = true;
                         timer_->stop();
                         action();
                     });
    // An interval of 0 checks at every turn of the event loop.
    timer_->start(0);
}

OnceWhen::~OnceWhen() = default;

void generateWith(TfrmTextToSpeech& frm, QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits up to 600,000 ms, i.e. ten minutes, for the generation to stop running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frm.SpeechGeneration1->running(); }, 600000));
}

void clickAndWaitForDialog(QAbstractButton* button) {
    button->click();
    bool opened = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // `opened` latches once a modal has appeared. The wait ends only after a dialog has
            // come and gone; a click that opens nothing fails on the timeout.
            opened = opened || QApplication::activeModalWidget() != nullptr;
            return opened && QApplication::activeModalWidget() == nullptr;
        },
        600000));
}

std::vector<QWidget*> tabOrderOf(const std::vector<QWidget*>& widgets) {
    std::vector<QWidget*> order;
    // `widgets` must not be empty; the walk starts and ends at its first element.
    QWidget* w = widgets.front();
    do {
        if (std::find(widgets.begin(), widgets.end(), w) != widgets.end()) order.push_back(w);
        // The focus chain is circular. Widgets not in the list are skipped, and the result is in
        // visiting order.
        w = w->nextInFocusChain();
    } while (w != widgets.front());
    return order;
}
