// The selected bot's speech on the pages: its own voice, rate and volume, and the rows whose
// speech is missing or out of date, marked on the grid and counted on the Speech and Publish
// pages.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "core/bot_files.h"
#include "core/text16.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/speech_generation.h"
#include "gui/main.h"
#include "gui/value_list_editor.h"

namespace {
// The voice, rate and volume that start-up chose, kept on their controls, for a bot without a
// voice of its own.
constexpr const char* kStartValue = "startValue";
}  // namespace

SpeechVoice TfrmTextToSpeech::voiceNow() const {
    const Ref<ISpeechObjectToken> token = SpVoice->Voice();
    return {token ? toUtf8(token->GetDescription(0)) : std::string(), SpVoice->Rate(),
            SpVoice->Volume()};
}

std::string TfrmTextToSpeech::spokenPhrase(const std::string& phrase) const {
    return BotFiles1->spoken(phrase);
}

void TfrmTextToSpeech::keepStartVoice() {
    ListBoxVoices->setProperty(kStartValue, ListBoxVoices->currentRow());
    tbRate->setProperty(kStartValue, tbRate->value());
    tbVolume->setProperty(kStartValue, tbVolume->value());
}

void TfrmTextToSpeech::LoadBotSpeech() {
    // A generation's status belongs to the bot it was for.
    LabelStatus->clear();
    LabelStatusText->hide();
    if (!BotFiles1->isOpen()) return;
    // A list of pronunciations that cannot be read is told; the phrases are spoken as written.
    runReported([this] { LoadPronunciations(); });

    // The bot speaks with its own voice, or with the one that start-up chose. Put on the page,
    // it is not written back.
    const SpeechRecord& r = BotFiles1->record();
    int row = ListBoxVoices->property(kStartValue).toInt();
    if (r.voice)
        for (int i = 0; i < ListBoxVoices->count(); ++i)
            if (ListBoxVoices->item(i)->text().toStdString() == *r.voice) row = i;
    if (row >= 0 && row < ListBoxVoices->count() && row != ListBoxVoices->currentRow()) {
        const QSignalBlocker blocker(ListBoxVoices);
        ListBoxVoices->setCurrentRow(row);
        showVoice();
    }
    const auto put = [this](QSlider* bar, int value, void (TfrmTextToSpeech::*shown)()) {
        if (bar->value() == value) return;
        {
            const QSignalBlocker blocker(bar);
            bar->setValue(value);
        }
        (this->*shown)();
    };
    put(tbRate, r.rate.value_or(tbRate->property(kStartValue).toInt()),
        &TfrmTextToSpeech::showRate);
    put(tbVolume, r.volume.value_or(tbVolume->property(kStartValue).toInt()),
        &TfrmTextToSpeech::showVolume);
}

void TfrmTextToSpeech::rememberBotVoice() {
    if (!BotFiles1->isOpen()) return;
    const QListWidgetItem* item = ListBoxVoices->currentItem();
    const std::optional<std::string> voice =
        item ? std::optional(item->text().toStdString()) : std::nullopt;
    // The marks and counts follow the new voice whether or not the record can be written.
    try {
        // Another voice may speak another language: the player's real words follow it.
        if (BotFiles1->keepVoice(voice, tbRate->value(), tbVolume->value()))
            BotFiles1->updateNearWords(voiceLanguage(SpVoice));
    } catch (...) {
        showSpeechState();
        throw;
    }
    showSpeechState();
}

void TfrmTextToSpeech::matchSpeechFiles() {
    // The files of rows that only moved go with them (not while a generation makes them); the
    // marks are shown whether or not they could be moved (a full disk), and the error after.
    std::exception_ptr failure;
    if (!SpeechGeneration1->running()) {
        try {
            BotFiles1->matchSpeechToList(voiceNow());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    showSpeechState();
    if (failure) std::rethrow_exception(failure);
}

void TfrmTextToSpeech::showSpeechState() {
    if (!BotFiles1->isOpen()) return;
    // Each row of the grid as it stands, against the files of its row number: a row whose text
    // has not reached the phrase list file (a write that failed) is not shown as made from it.
    const std::vector<RowSpeech> rows =
        BotFiles1->rowStates(ValueListEditor1->Strings(), voiceNow());
    std::vector<RowMark> marks;
    marks.reserve(rows.size());
    for (const RowSpeech r : rows)
        marks.push_back(r == RowSpeech::kCurrent   ? RowMark::kNone
                        : r == RowSpeech::kMissing ? RowMark::kMissing
                                                   : RowMark::kStale);
    ValueListEditor1->setRowMarks(std::move(marks));
    const SpeechCount count = countSpeech(rows);
    const QString text =
        QString::fromStdString(speechCountText(count, static_cast<int>(rows.size())));
    LabelSpeechState->setText(text);
    LabelPublishSpeechState->setText(text);
    ButtonGenerateChanged->setEnabled(count.needed() > 0 && !SpeechGeneration1->running());
}
