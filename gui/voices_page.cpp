// The Speech page ("4. Speech"): the voices of the engine, rate and volume.
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QUrl>

#include "core/shell.h"
#include "core/text16.h"
#include "core/workspace_paths.h"
#include "engine/SpeechLib_TLB.h"
#include "engine/voice_order.h"
#include "gui/layout.h"
#include "gui/main.h"

namespace {
// The voice that start-up chooses when the engine lists it, the first of these found: the natural
// German female voice the program was made for, else SVOX Pico's German voice.
constexpr const char* kPreferredVoices[] = {"ScanSoft Steffi_Full_22kHz", kNaturalGermanVoice};

// The token an entry of the voice list holds one reference to.
ISpeechObjectToken* tokenOf(const QListWidgetItem* item) {
    // The item holds the token's address as a quintptr, stored by StartVoices; casting it back
    // adds no reference, so the pointer is only good while the entry's own reference lasts.
    return reinterpret_cast<ISpeechObjectToken*>(item->data(Qt::UserRole).value<quintptr>());
}

// The rate bar (ticks, -10..10) pages by 5 and the volume bar (0..100) by 10. The bar starts at 0
// before createSpeechPage wires its handler, so setting it here runs no handler.
QSlider* trackBar(QWidget* parent, const char* name, QRect place, int min, int max, bool ticks) {
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setGeometry(place);
    bar->setRange(min, max);
    bar->setPageStep(ticks ? 5 : 10);
    bar->setTickPosition(ticks ? QSlider::TicksBelow : QSlider::NoTicks);
    bar->setTickInterval(1);
    bar->setValue(0);
    return bar;
}

// A label that sizes itself to its text, as the numbers beside the bars do.
void showNumber(QLabel* label, int value) {
    label->setText(QString::number(value));
    // lblRate and lblVolume are created with a 0×0 size, so adjustSize is what gives them room for
    // the number.
    label->adjustSize();
}
}  // namespace

// Builds the page's widgets at fixed positions and connects their handlers; it touches no engine,
// and the voice list stays empty until StartVoices fills it.
void TfrmTextToSpeech::createSpeechPage() {
    using namespace layout;
    Label13 = label(TabSheet3, "Label13", "4. Generate your bot's speech!", {11, 24, 212, 16},
                    kLarge | kNavy);
    Label2 = label(TabSheet3, "Label2", "Selected voice for generating speech:", {11, 56, 180, 13});
    ListBoxVoices = new QListWidget(TabSheet3);
    ListBoxVoices->setObjectName("ListBoxVoices");
    ListBoxVoices->setGeometry(13, 72, 212, 73);
    ListBoxVoices->setUniformItemSizes(true);
    Label2->setBuddy(ListBoxVoices);
    ListBoxVoices->setAccessibleName("Selected voice for generating speech");
    // Any change of the current row runs the handler, the keyboard's included; StartVoices blocks
    // this signal and calls the handler itself.
    wire(ListBoxVoices, &QListWidget::currentRowChanged, &TfrmTextToSpeech::ListBoxVoicesClick);
    Label18 =
        label(TabSheet3, "Label18", "Information about the selected voice:", {11, 158, 175, 13});
    lstEngineInfo = new QListWidget(TabSheet3);
    lstEngineInfo->setObjectName("lstEngineInfo");
    lstEngineInfo->setGeometry(11, 174, 217, 65);
    lstEngineInfo->setUniformItemSizes(true);
    Label18->setBuddy(lstEngineInfo);
    lstEngineInfo->setAccessibleName("Information about the selected voice");

    gbAttrs = new QGroupBox("Attributes for generated speech", TabSheet3);
    gbAttrs->setObjectName("gbAttrs");
    gbAttrs->setGeometry(299, 33, 249, 129);
    Label4 = label(gbAttrs, "Label4", "Rate:", {16, 32, 26, 13});
    tbRate = trackBar(gbAttrs, "tbRate", {56, 24, 161, 33}, -10, 10, true);
    Label4->setBuddy(tbRate);
    lblMinSpeed = label(gbAttrs, "lblMinSpeed", "-10", {65, 57, 15, 13}, kCentred);
    lblMaxSpeed = label(gbAttrs, "lblMaxSpeed", "10", {206, 56, 12, 13}, kCentred);
    lblRate = label(gbAttrs, "lblRate", "0", {216, 28, 0, 0});
    Label5 = label(gbAttrs, "Label5", "Volume:", {16, 88, 38, 13}, kCentred);
    tbVolume = trackBar(gbAttrs, "tbVolume", {56, 80, 161, 30}, 0, 100, false);
    Label5->setBuddy(tbVolume);
    lblMinVolume = label(gbAttrs, "lblMinVolume", "0", {61, 109, 6, 13}, kCentred);
    lblMaxVolume = label(gbAttrs, "lblMaxVolume", "100", {201, 109, 18, 13}, kCentred);
    lblVolume = label(gbAttrs, "lblVolume", "0", {216, 84, 0, 0});
    // Wired only after both bars hold 0, so their creation writes nothing to the engine.
    wire(tbRate, &QSlider::valueChanged, &TfrmTextToSpeech::tbRateChange);
    wire(tbVolume, &QSlider::valueChanged, &TfrmTextToSpeech::tbVolumeChange);

    Label24 = label(TabSheet3, "Label24", "Do you want more voices?", {299, 185, 151, 13}, kBold);
    Label25 = label(TabSheet3, "Label25",
                    "Click on the button to visit our website to find out more how to add "
                    "additional voices to this software.",
                    {299, 201, 241, 41}, kWordWrap);
    ButtonAddVoices =
        button(TabSheet3, "ButtonAddVoices", "Additional voices", {547, 202, 105, 25});
    wire(ButtonAddVoices, &QPushButton::clicked, &TfrmTextToSpeech::ButtonAddVoicesClick);
    ButtonPronunciations =
        button(TabSheet3, "ButtonPronunciations", "Pronunciations...", {557, 40, 95, 25});
    ButtonPronunciations->setAccessibleName("Pronunciations");
    ButtonPronunciations->setToolTip("How the bot says its names and words");
    wire(ButtonPronunciations, &QPushButton::clicked, &TfrmTextToSpeech::ButtonPronunciationsClick);
}

void TfrmTextToSpeech::StartVoices() {
    SpVoice->setEventInterests(SVEAllEvents);

    const Ref<ISpeechObjectTokens> voices = SpVoice->GetVoices(u"", u"");
    for (int i = 0; i < voices->Count(); ++i) {
        const Ref<ISpeechObjectToken> token = voices->Item(i);
        auto* item = new QListWidgetItem(QString::fromStdString(toUtf8(token->GetDescription(0))));
        // The entry keeps the raw address; the AddRef below keeps the token alive after the loop's
        // Ref goes out of scope, and ReleaseVoices gives that reference back.
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(token.get())));
        item->setSizeHint({0, 13});
        token->AddRef();  // the entry's own reference, released by FormDestroy
        // Keeps currentRowChanged from running ListBoxVoicesClick while the list is still being
        // filled.
        const QSignalBlocker blocker(ListBoxVoices);
        ListBoxVoices->addItem(item);
    }
    // The row is set with signals blocked and the handler is called once by hand. If row 0 were
    // already current, setCurrentRow would emit nothing and the first voice would never be
    // applied.
    if (ListBoxVoices->count() > 0) {
        {
            const QSignalBlocker blocker(ListBoxVoices);
            ListBoxVoices->setCurrentRow(0);
        }
        ListBoxVoicesClick(ListBoxVoices);
    }

    // Giving a bar a new position runs its change handler, which writes the value back.
    tbRate->setValue(SpVoice->Rate());
    // The label is set by hand because setValue emits nothing when the bar already holds the
    // value. For example, with an engine rate of 0 the handler never runs. A rate outside -10..10
    // is clamped by the bar, and the label shows the clamped value.
    showNumber(lblRate, tbRate->value());
    tbVolume->setValue(SpVoice->Volume());
    showNumber(lblVolume, tbVolume->value());

    // The order of kPreferredVoices decides, not the list order. If both voices are present, the
    // first name in kPreferredVoices wins even when the other comes first in the list. Matching is
    // on the whole description, ignoring case; the result is -1 when neither is found.
    const auto preferred = [this] {
        for (const char* voice : kPreferredVoices)
            for (int i = 0; i < ListBoxVoices->count(); ++i)
                if (ListBoxVoices->item(i)->text().compare(voice, Qt::CaseInsensitive) == 0)
                    return i;
        return -1;
    }();
    // With no preferred voice the first entry, chosen above, stays selected.
    if (preferred >= 0) {
        {
            const QSignalBlocker blocker(ListBoxVoices);
            ListBoxVoices->setCurrentRow(preferred);
        }
        ListBoxVoicesClick(ListBoxVoices);
    }
    // A bot that has no voice of its own speaks with this one.
    keepStartVoice();
}

void TfrmTextToSpeech::ListBoxVoicesClick(QObject*) {
    showVoice();
    // With no current item, as on an empty list, only the info list is cleared and nothing is
    // remembered.
    if (ListBoxVoices->currentItem()) rememberBotVoice();
}

void TfrmTextToSpeech::showVoice() {
    // Cleared first so that an empty selection leaves no lines of the previous voice.
    lstEngineInfo->clear();
    const QListWidgetItem* item = ListBoxVoices->currentItem();
    if (!item) return;
    const Ref<ISpeechObjectToken> token(tokenOf(item));  // held until the handler ends
    SpVoice->setVoice(token.get());
    // Each pair is an attribute key and its line, with %1 replaced by the value. An attribute the
    // token does not know gives an empty value, e.g. "Vendor: ".
    const std::pair<const char16_t*, const char*> lines[] = {{u"Name", "Name: %1"},
                                                             {u"Vendor", "Vendor: %1"},
                                                             {u"Gender", "Gender: %1"},
                                                             {u"Language", "Language: %1"}};
    for (const auto& [attribute, line] : lines) {
        const std::string value = toUtf8(token->GetAttribute(attribute));
        lstEngineInfo->addItem(QString(line).arg(QString::fromStdString(value)));
    }
}

void TfrmTextToSpeech::tbRateChange(QObject*) {
    // This also runs for the setValue calls in StartVoices, so the bot's voice settings are
    // written at start-up too.
    showRate();
    rememberBotVoice();
}

void TfrmTextToSpeech::showRate() {
    // The bar's -10..10 goes straight to the engine's rate; the volume bar's 0..100 goes straight
    // to its volume.
    SpVoice->setRate(tbRate->value());
    showNumber(lblRate, tbRate->value());
}

void TfrmTextToSpeech::tbVolumeChange(QObject*) {
    showVolume();
    rememberBotVoice();
}

void TfrmTextToSpeech::showVolume() {
    SpVoice->setVolume(tbVolume->value());
    showNumber(lblVolume, tbVolume->value());
}

void TfrmTextToSpeech::ButtonAddVoicesClick(QObject*) {
    // The page about more voices is part of the workspace, so that it is there offline.
    const QString page = QString::fromStdString(voicesHelpPath());
    // The local path becomes a fully encoded file URL, so a space in it reaches the shell as %20.
    shellOpen(QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded).toStdString());
}

void TfrmTextToSpeech::ReleaseVoices() {
    // Gives back the one reference per entry that StartVoices added with AddRef.
    for (int i = 0; i < ListBoxVoices->count(); ++i) tokenOf(ListBoxVoices->item(i))->Release();
}
