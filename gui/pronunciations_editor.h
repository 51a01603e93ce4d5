#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "core/pronunciations.h"

class QPushButton;
class QTableWidget;

// The editor of a bot's pronunciations: a grid of written and spoken forms, "Add", "Delete",
// and "Listen", which speaks the selected row's spoken form. The list is stored when the editor
// closes, however it is closed; an entry that cannot be stored, or a store that fails, is told
// and keeps the editor open with everything typed; closing it again after a store that failed
// stores once more and leaves, telling nothing again, so that a user can always leave (a bot
// folder that went away).
class PronunciationsEditor : public QDialog {
public:
    PronunciationsEditor(QWidget* parent, const std::string& bot, const PronunciationList& list,
                         std::function<void(const std::string& spoken)> listen,
                         std::function<void(const PronunciationList&)> store);

    QTableWidget* GridPronunciations;
    QPushButton* ButtonAddPronunciation;
    QPushButton* ButtonDeletePronunciation;
    QPushButton* ButtonListen;
    QPushButton* ButtonClosePronunciations;

    // The list as the grid holds it: each cell trimmed, rows left wholly empty left out.
    PronunciationList list() const;

    void done(int result) override;

private:
    void addRow(const std::string& written, const std::string& spoken);
    std::function<void(const std::string&)> listen_;
    std::function<void(const PronunciationList&)> store_;
    // The list whose store failed, until the next close.
    std::optional<PronunciationList> unstored_;
};
