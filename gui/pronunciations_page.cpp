// The bot's pronunciations: how it says the words of its phrases, edited from the Speech page and
// applied to every rendering of a phrase (the generation's two passes and "Play preview").
#include <QComboBox>
#include <QPushButton>

#include "core/bot_files.h"
#include "core/errors.h"
#include "core/pronunciations.h"
#include "core/text16.h"
#include "core/workspace_paths.h"
#include "engine/SpeechLib_TLB.h"
#include "gui/errorreport.h"
#include "gui/main.h"
#include "gui/pronunciations_editor.h"

void TfrmTextToSpeech::LoadPronunciations(bool tellLeftOut) {
    if (!BotFiles1->isOpen()) return;
    // A file that cannot be read leaves the list in use as it was.
    const std::vector<std::string> problems = BotFiles1->readPronunciations();
    if (tellLeftOut && !problems.empty()) {
        std::string text = format(
            "Some lines of the pronunciations of the bot \"%s\" were left "
            "out; they are kept in a backup when the list is next stored:",
            botName().c_str());
        for (const std::string& p : problems) text += "\n" + p;
        queueMessage(Dialogs::Kind::Warning, text);
    }
}

void TfrmTextToSpeech::ButtonPronunciationsClick(QObject*) {
    if (!BotFiles1->isOpen()) throw AppError(errkind::kEdit, "Please choose a bot first");
    const std::string bot = botName();
    // The list is read again: what the file holds is what is edited, and a file that cannot be
    // read is told before anything could be written over it. Lines left out were told when the
    // bot was chosen.
    LoadPronunciations(false);
    // The editor is modal for the window, without an event loop of its own: closed, it goes.
    auto* editor = new PronunciationsEditor(
        this, bot, BotFiles1->pronunciations(),
        [this](const std::string& spoken) { speakPreview(spoken); },
        [this, bot](const PronunciationList& list) {
            const std::string backup = BotFiles1->storePronunciations(list);
            showSpeechState();  // the rows whose spoken text changed are out of date
            if (!backup.empty())
                queueMessage(Dialogs::Kind::Warning,
                             format("The pronunciations of the bot \"%s\" held lines that were "
                                    "left out. Its original content was kept in \"%s\".",
                                    bot.c_str(), backup.c_str()));
        });
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // What "Listen" said ends with the editor.
    connect(editor, &QDialog::finished, this,
            [this] { SpVoice->Speak(u"", SVSFPurgeBeforeSpeak); });
    editor->open();
}
