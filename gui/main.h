#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/speech_record.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class MediaPlayer;
class QSlider;
class QPushButton;
class QTabWidget;
class QVariant;
class BotFiles;
class ImageList;
class PaintBox;
class TSpFileStream;
class TSpVoice;
class SpeechGeneration;
class ValueListEditor;

// The main window: the five-step wizard. Its members are the controls of the layout under their
// names, the event handlers (control name plus event) and the private operations of each
// subsystem, which define them in their own source files (main.cpp, one file per page, and the
// files of the speech, generation and microphone components). Besides its controls it owns two
// components that hold what no control shows: the files of the selected bot (BotFiles1) and the
// generation of phrase audio (SpeechGeneration1), a job that the handlers start and whose signals
// they answer.
class TfrmTextToSpeech : public QWidget {
public:
    // Builds the layout, then runs FormCreate; an error inside FormCreate is reported and the
    // window opens all the same. An error while building the layout escapes. `onTrace` is
    // handed every text of the diagnostic trace (the tests follow the program's steps by it).
    explicit TfrmTextToSpeech(std::function<void(const std::string&)> onTrace = {});
    ~TfrmTextToSpeech() override;

    // Bot bar (step 1).
    QLabel* Label21;
    QLabel* Label3;
    QComboBox* ComboBoxBots;
    QPushButton* ButtonAdd;

    // Page control with the wizard's steps 2 to 5.
    QTabWidget* PageControl1;
    QWidget* TabSheet2;  // "2. Interface"
    QWidget* TabSheet1;  // "3. Phrases"
    QWidget* TabSheet3;  // "4. Speech"
    QWidget* TabSheet4;  // "5. Publish"

    // Interface page.
    QLabel* Label14;
    QGroupBox* GroupBox1;
    QLabel* Label6;
    QLabel* Label10;
    QLabel* Label11;
    QLineEdit* Edithint;
    QLineEdit* Editprompt;
    QLineEdit* Editbutton;
    QGroupBox* GroupBox2;
    QLabel* Label9;
    QComboBox* ComboBoxChars;
    QLabel* ImageChar;
    QLabel* Label7;
    QComboBox* ComboBoxBacks;
    QLabel* ImageBack;
    QLabel* Label8;
    QComboBox* ComboBoxMusic;
    MediaPlayer* MediaPlayer1;
    QLabel* Label22;
    QLabel* Label23;
    QPushButton* ButtonAddCustomFiles;

    // Phrases page.
    QLabel* Label1;
    ValueListEditor* ValueListEditor1;
    QPushButton* ButtonAddPhrase;
    QPushButton* ButtonDeletePhrase;
    QPushButton* ButtonPlay;
    QLabel* Label12;

    // Speech page: voices, rate and volume.
    QLabel* Label13;
    QLabel* Label2;
    QListWidget* ListBoxVoices;
    QLabel* Label18;
    QListWidget* lstEngineInfo;
    QGroupBox* gbAttrs;
    QLabel* Label4;
    QSlider* tbRate;
    QLabel* lblMinSpeed;
    QLabel* lblMaxSpeed;
    QLabel* lblRate;
    QLabel* Label5;
    QSlider* tbVolume;
    QLabel* lblMinVolume;
    QLabel* lblMaxVolume;
    QLabel* lblVolume;
    QLabel* Label24;
    QLabel* Label25;
    QPushButton* ButtonAddVoices;
    // How the bot says its words: opens the editor of its pronunciations.
    QPushButton* ButtonPronunciations;

    // Speech page: generation.
    QLabel* Label15;
    QPushButton* ButtonGenerateSpeech;
    QLabel* LabelStatusText;
    QLabel* LabelStatus;
    // Beside them: speaking each phrase aloud or not, the rows that need speech, "Generate
    // changed", and the progress of a generation with its "Stop".
    QCheckBox* CheckBoxSpeakAloud;
    QLabel* LabelSpeechState;
    QPushButton* ButtonGenerateChanged;
    QProgressBar* ProgressGeneration;
    QLabel* LabelProgress;
    QPushButton* ButtonStop;
    // The files of the selected bot: none open while no bot is selected.
    std::unique_ptr<BotFiles> BotFiles1;
    // "Generate Speech" and "Generate changed": what a generation is doing, and whether one runs.
    SpeechGeneration* SpeechGeneration1;

    // The talking microphone and its pictures.
    PaintBox* pbMic;
    ImageList* imgsMic;

    // Publish page.
    QLabel* Label17;
    QLabel* Label16;
    QPushButton* ButtonTest;
    QCheckBox* CheckBoxHtml5Player;
    QLabel* Label19;
    QPushButton* ButtonPublish;
    QLabel* Label20;
    QPlainTextEdit* RichEditHtml;
    QPushButton* ButtonCopyClipboard;
    QLabel* LabelPublishSpeechState;  // how many rows have no speech or speech out of date

    // Speech engine components.
    TSpVoice* SpVoice;
    TSpFileStream* SpFileStream1;

    // Handlers.
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void ComboBoxBotsChange(QObject* Sender);
    void ButtonAddClick(QObject* Sender);
    void ComboBoxCharsChange(QObject* Sender);
    void ComboBoxBacksChange(QObject* Sender);
    void ComboBoxMusicChange(QObject* Sender);
    void EditTextChange(QObject* Sender);
    void EdithintExit(QObject* Sender);
    void EditpromptExit(QObject* Sender);
    void EditbuttonExit(QObject* Sender);
    void ButtonAddCustomFilesClick(QObject* Sender);
    void ValueListEditor1SetEditText(QObject* Sender, int ACol, int ARow, const std::string& Value);
    void ButtonAddPhraseClick(QObject* Sender);
    void ButtonDeletePhraseClick(QObject* Sender);
    void ListBoxVoicesClick(QObject* Sender);
    void tbRateChange(QObject* Sender);
    void tbVolumeChange(QObject* Sender);
    void ButtonAddVoicesClick(QObject* Sender);
    void ButtonPronunciationsClick(QObject* Sender);
    void ButtonGenerateSpeechClick(QObject* Sender);
    void ButtonPlayClick(QObject* Sender);
    void SpVoiceEndStream(QObject* Sender, int StreamNumber, const QVariant& StreamPosition);
    void SpVoiceViseme(QObject* ASender, int StreamNumber, const QVariant& StreamPosition,
                       int Duration, uint32_t NextVisemeId, uint32_t Feature,
                       uint32_t CurrentVisemeId);
    void pbMicPaint(QObject* Sender);
    void ButtonTestClick(QObject* Sender);
    void ButtonCopyClipboardClick(QObject* Sender);
    void ButtonPublishClick(QObject* Sender);
    void CheckBoxHtml5PlayerClick(QObject* Sender);
    void ButtonGenerateChangedClick(QObject* Sender);
    void ButtonStopClick(QObject* Sender);
    void CheckBoxSpeakAloudClick(QObject* Sender);

    // The bot name: the text of the bot box (empty when no bot is selected).
    std::string botName() const;
    // The diagnostic trace: takes a text and does nothing with it but hand it to the window's
    // `onTrace`, when it was given one.
    void Trace(const std::string& text) const;

private:
    const std::function<void(const std::string&)> OnTrace;
    using Handler = void (TfrmTextToSpeech::*)(QObject*);
    // Connects a signal of a control to a handler, which then runs as the message loop runs it:
    // an error that escapes it reaches the default error report.
    template <class Control, class Signal>
    void wire(Control* control, Signal signal, Handler handler);

    void createFrame();
    void createBotBar();
    void createPages();
    void createInterfacePage();
    void createPhrasesPage();
    void createSpeechPage();
    void createGenerationControls();
    void createMicrophone();
    void createPublishPage();
    void createSpeechComponents();
    void createGenerationJob();

    // The voice steps of start-up, and the release of the voice list's references.
    void StartVoices();
    void ReleaseVoices();

    void LoadMouthPictures();
    // Starts "Generate Speech" (every row) or "Generate changed" (the rows that need it); the
    // controls that could change the rows or the voice are held until it has ended.
    void startGeneration(bool changedOnly);
    void generationFinished();
    void holdControls(bool held);
    // Shows `done` of `total` phrases made and the time left, with the phrase being made (the
    // `making`th, from 0) or, once a stop was asked for, that the generation is stopping.
    void showProgress(int done, int total, int making, const std::string& phrase);
    // Speaks `spoken` aloud as a preview, ending the one before.
    void speakPreview(const std::string& spoken);

    // The selected bot's speech: its voice put on the page at every bot selection, and the
    // rows whose speech is missing or out of date shown on the grid and counted on the Speech
    // and Publish pages.
    void LoadBotSpeech();
    void showSpeechState();
    // Gives the rows of the list as written the files of rows that only moved, and shows the
    // marks and counts.
    void matchSpeechFiles();
    // The voice, rate and volume the engine speaks with now.
    SpeechVoice voiceNow() const;
    // The text the engine is given for `phrase`: the bot's pronunciations applied.
    std::string spokenPhrase(const std::string& phrase) const;
    // Reads the selected bot's pronunciations; a file that cannot be read is told and leaves
    // the list in use as it was. Lines that were left out are told when `tellLeftOut`.
    void LoadPronunciations(bool tellLeftOut = true);
    // The voice of the selected list entry, and the rate and volume of the bars, set on the
    // engine and shown; and the voice, rate and volume of the page kept as the bot's own.
    void showVoice();
    void showRate();
    void showVolume();
    void rememberBotVoice();
    // The voice, rate and volume chosen at start-up are the ones of a bot without its own.
    void keepStartVoice();

    // The embed code of the selected bot: the fragment, or the whole test page.
    std::string BuildEmbedCode(bool fragment) const;

    // The settings file of the selected bot.
    void SaveBotSettings();
    void ApplyBotSettings();

    // The phrase list of the selected bot.
    void LoadPhraseList();
    void SavePhraseList();

    // Catalogues.
    void FillBotList();
    void FillCharacterList();
    void FillBackgroundList();
    void FillMusicList();
};

// The object name of the event filters that run handlers; they go first when the window goes.
inline constexpr const char* kHandlerFilter = "handlerFilter";

// The catalogue name lookup on the entries of a box: the first entry, from the top, that equals
// `name` as a whole without regard to letter case; -1 when there is none.
int catalogueIndexOf(const QComboBox* box, const std::string& name);

#include "gui/errorreport.h"

template <class Control, class Signal>
void TfrmTextToSpeech::wire(Control* control, Signal signal, Handler handler) {
    QObject::connect(control, signal, this,
                     [this, control, handler] { runReported([&] { (this->*handler)(control); }); });
}
