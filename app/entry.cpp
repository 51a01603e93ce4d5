// Program entry: the platform parts, the application, the main window, the message loop.
#include <QApplication>
#include <QMessageBox>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "core/dialogs.h"
#include "core/errors.h"
#include "gui/errorreport.h"
#include "gui/layout.h"
#include "gui/main.h"
#include "platform/platform.h"

namespace {

// With PARLOMAT_EXIT_WHEN_SHOWN set, the program ends as soon as its main window is first shown
// on the screen, saying so on standard output; a message box shown before that is written to
// standard error. The check that a build starts as a user starts it.
class ExitWhenShown final : public QObject {
public:
    explicit ExitWhenShown(const QWidget& window) : window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (const auto* box = qobject_cast<QMessageBox*>(watched))
                std::fprintf(stderr, "A message box was shown: %s\n", qUtf8Printable(box->text()));
        const auto* shown = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && shown && shown == window_.windowHandle() &&
            shown->isExposed() && !done_) {
            done_ = true;
            std::printf("The window \"%s\" is shown.\n", qUtf8Printable(shown->title()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    const QWidget& window_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    layout::applyApplicationLook();
    const RealPlatform platform;
    ReportQueue reports;

    std::unique_ptr<TfrmTextToSpeech> frmTextToSpeech;
    try {
        frmTextToSpeech = std::make_unique<TfrmTextToSpeech>();
    } catch (const std::exception& error) {
        dialogs().showApplicationError(applicationErrorText(error));
        return 1;
    }
    ExitWhenShown exitWhenShown(*frmTextToSpeech);
    if (qEnvironmentVariableIsSet("PARLOMAT_EXIT_WHEN_SHOWN"))
        application.installEventFilter(&exitWhenShown);
    frmTextToSpeech->show();
    QApplication::exec();
    frmTextToSpeech.reset();
    return 0;
}
