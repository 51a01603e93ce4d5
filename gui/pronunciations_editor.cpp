/*
 * A dialog that edits a bot's pronunciations as rows of a Written and a Spoken cell, filled from
 * `list`. Listen hands the spoken form of the current row to `listen`. Every close goes through
 * `done`, which checks each non-empty row with pronunciationProblem and hands the list to `store`.
 * A list that was valid but failed to store is kept in `unstored_`; closing again with that same
 * list tries once more and closes whatever comes of it.
 */
#include "gui/pronunciations_editor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/errors.h"
#include "core/phrase_file.h"
#include "gui/errorreport.h"

namespace {
// A cell with no item reads as empty, and text is trimmed, so a cell holding only spaces also
// counts as empty.
std::string cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? trimmed(item->text().toStdString()) : std::string();
}
}  // namespace

PronunciationsEditor::PronunciationsEditor(QWidget* parent, const std::string& bot,
                                           const PronunciationList& list,
                                           std::function<void(const std::string&)> listen,
                                           std::function<void(const PronunciationList&)> store)
    : QDialog(parent), listen_(std::move(listen)), store_(std::move(store)) {
    setObjectName("PronunciationsEditor");
    setWindowTitle(QString::fromStdString("Pronunciations of " + bot));
    resize(520, 360);

    auto* hint = new QLabel(
        "How the bot says a word, a name or an abbreviation of its phrases. The phrases keep "
        "what is written; the speech says the spoken form.",
        this);
    hint->setWordWrap(true);

    GridPronunciations = new QTableWidget(0, 2, this);
    GridPronunciations->setObjectName("GridPronunciations");
    GridPronunciations->setAccessibleName("Pronunciations");
    GridPronunciations->setHorizontalHeaderLabels({"Written", "Spoken"});
    GridPronunciations->horizontalHeader()->setStretchLastSection(true);
    GridPronunciations->setColumnWidth(0, 180);
    GridPronunciations->setSelectionMode(QAbstractItemView::SingleSelection);
    // The given entries become rows in their order, even when both parts are empty.
    for (const Pronunciation& p : list) addRow(p.written, p.spoken);

    const auto makeButton = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // The accessible name is the caption without any '&' mnemonic marker.
        b->setAccessibleName(QString(text).remove('&'));
        return b;
    };
    ButtonAddPronunciation = makeButton("ButtonAddPronunciation", "Add");
    ButtonDeletePronunciation = makeButton("ButtonDeletePronunciation", "Delete");
    ButtonListen = makeButton("ButtonListen", "Listen");
    ButtonClosePronunciations = makeButton("ButtonClosePronunciations", "Close");
    ButtonClosePronunciations->setDefault(true);

    connect(ButtonAddPronunciation, &QPushButton::clicked, this, [this] {
        // The new row always goes at the end, not after the selection, and its Written cell opens
        // for editing at once.
        addRow({}, {});
        const int row = GridPronunciations->rowCount() - 1;
        GridPronunciations->setCurrentCell(row, 0);
        GridPronunciations->editItem(GridPronunciations->item(row, 0));
    });
    connect(ButtonDeletePronunciation, &QPushButton::clicked, this, [this] {
        const int row = GridPronunciations->currentRow();
        // With no current row (-1) Delete does nothing.
        if (row >= 0) GridPronunciations->removeRow(row);
    });
    connect(ButtonListen, &QPushButton::clicked, this, [this] {
        const int row = GridPronunciations->currentRow();
        // Only the trimmed Spoken cell is heard; no row, or an empty cell, leaves `listen_`
        // uncalled, and an error from it is reported instead of leaving the click handler.
        const std::string spoken = row >= 0 ? cellText(GridPronunciations, row, 1) : "";
        if (!spoken.empty()) runReported([&] { listen_(spoken); });
    });
    connect(ButtonClosePronunciations, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonAddPronunciation, ButtonDeletePronunciation, ButtonListen})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ButtonClosePronunciations);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(GridPronunciations);
    layout->addLayout(buttons);
}

void PronunciationsEditor::addRow(const std::string& written, const std::string& spoken) {
    const int row = GridPronunciations->rowCount();
    GridPronunciations->insertRow(row);
    GridPronunciations->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(written)));
    GridPronunciations->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(spoken)));
}

PronunciationList PronunciationsEditor::list() const {
    PronunciationList out;
    for (int row = 0; row < GridPronunciations->rowCount(); ++row) {
        Pronunciation p{cellText(GridPronunciations, row, 0), cellText(GridPronunciations, row, 1)};
        if (!p.written.empty() || !p.spoken.empty()) out.push_back(std::move(p));
    }
    return out;
}

// QDialog::accept and reject both end here, so Close, Escape and the window's close button all
// validate and store; returning without calling QDialog::done keeps the dialog open.
void PronunciationsEditor::done(int result) {
    // An edit still open in a cell counts: it is committed before the list is read.
    if (QWidget* editor = GridPronunciations->focusWidget(); editor && editor != GridPronunciations)
        GridPronunciations->setFocus();
    GridPronunciations->setCurrentItem(GridPronunciations->currentItem());
    const PronunciationList typed = list();
    // A store that failed was told once: closing again with the same list tries once more and
    // leaves whatever comes of it; a failure again keeps what the file holds.
    if (unstored_ && *unstored_ == typed) {
        try {
            store_(typed);
        } catch (const std::exception&) {
        }
        return QDialog::done(result);
    }
    bool valid = false;
    const bool stored = runReported([&] {
        // `number` counts only rows that are not wholly empty: with rows empty, good, bad, the
        // message names pronunciation 2.
        int number = 0;
        for (int row = 0; row < GridPronunciations->rowCount(); ++row) {
            const std::string written = cellText(GridPronunciations, row, 0);
            const std::string spoken = cellText(GridPronunciations, row, 1);
            if (written.empty() && spoken.empty()) continue;
            ++number;
            const std::string problem = pronunciationProblem(written, spoken);
            if (!problem.empty()) {
                // The cursor goes to the Written cell when that is empty, otherwise to the Spoken
                // cell.
                GridPronunciations->setCurrentCell(row, written.empty() ? 0 : 1);
                throw AppError(errkind::kEdit, format("Pronunciation %d cannot be kept. %s", number,
                                                      problem.c_str()));
            }
        }
        // Set before the store, so `valid` stays false when a row fails the check and `unstored_`
        // is then left unchanged.
        valid = true;
        try {
            store_(typed);
        } catch (const AppError& error) {
            // Only an AppError gets the retry note; any other exception from `store_` goes on
            // unchanged.
            throw AppError(error.kind(), std::string(error.what()) +
                                             ". Closing the editor again tries once more, and "
                                             "leaves without the list if it still cannot be "
                                             "stored");
        }
    });
    // The dialog closes only when runReported returns true; otherwise it stays open after the
    // error is reported.
    if (stored) return QDialog::done(result);
    if (valid) unstored_ = typed;
}
