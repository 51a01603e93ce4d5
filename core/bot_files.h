#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/folder_lock.h"
#include "core/pronunciations.h"
#include "core/settings_file.h"
#include "core/speech_record.h"

// The files of the bot being edited, each read and written here alone: its folder and the lock on
// it, the phrase list (phrases.txt) as its file holds it, the settings (vars.txt), what its speech
// was made from and its own voice (speech.txt), its pronunciations (pronunciations.txt), and the
// real words near its keywords for the player (nearwords.txt). The
// speech of each row (n.mp3 and n.txt) is made by the generation in the paths given here; rows
// that only moved in the list take their files along. While no bot is open, nothing is read or
// written.
class BotFiles {
public:
    BotFiles() = default;
    BotFiles(const BotFiles&) = delete;
    BotFiles& operator=(const BotFiles&) = delete;

    // Opens the bot `name` of flash/bots instead of the one open before, and takes the lock on
    // its folder: false, and no bot open, when another copy of the program holds it. Finishes a
    // move of its files that was cut short, reads what its speech was made from (a record that
    // cannot be read counts as none, and rows whose files are gone as not made), and removes the
    // WAV files that a generation which did not finish left behind.
    bool open(const std::string& name);
    // No bot is open any more; its lock is released.
    void close();
    bool isOpen() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    // flash/bots/{bot}/, and the files of phrase row n in it ("n.mp3", with `extension` ".mp3").
    std::string folder() const;
    std::string rowFile(int n, const char* extension) const;

    // The phrase list as its file holds it (none without the file). A file that holds more than
    // the entries show (bytes that are not UTF-8, a NUL) is kept in a backup at the first write.
    std::vector<std::string> readList();
    // Before the first write over a list file that could not be read whole: keeps its bytes in
    // a backup beside it, whose path is returned (empty: no backup was needed).
    std::string keepIncompleteList();
    // Writes the list and takes it as the list written. Raises the errors of WriteFileText.
    void writeList(const std::vector<std::string>& entries);
    // Brings the real words near the keywords of the list as written (nearwords.txt, for the
    // player) in step with it, in the language of the bot's voice (its token's Language). A
    // failure is raised once: while the same failure lasts it is not raised again, and the
    // player matches with what the file held.
    void updateNearWords(const std::string& voiceLanguage);
    const std::vector<std::string>& writtenList() const { return written_; }

    // The pieces of the settings file (nothing without the file); raises its read error.
    std::optional<std::vector<std::string>> readSettings() const;
    void writeSettings(const BotSettings& settings) const;

    // Reads the pronunciations and speaks with them from now on; returns the lines that were
    // left out. Raises the file's error, and keeps the list in use as it was, when it cannot be
    // read.
    std::vector<std::string> readPronunciations();
    // Stores the list and speaks with it from now on; returns the backup of a file that did not
    // read back whole (empty: none). Raises the errors of writePronunciations.
    std::string storePronunciations(const PronunciationList& list);
    const PronunciationList& pronunciations() const { return pronunciations_; }
    // What the engine is given for a phrase: the bot's pronunciations applied.
    std::string spoken(const std::string& phrase) const { return pronouncer_.spoken(phrase); }
    // What the speech of a row holding `entry` would be made from, with `voice`.
    SpeechSource sourceOf(const std::string& entry, const SpeechVoice& voice) const;

    const SpeechRecord& record() const { return record_; }
    // The voice, rate and volume the bot speaks with from now on; written when they changed.
    // True when the voice itself changed (it may speak another language).
    bool keepVoice(const std::optional<std::string>& voice, int rate, int volume);
    // The speech of each row of `entries` (the list as the grid shows it) with `voice`: made
    // from what the row says now, out of date, or not made.
    std::vector<RowSpeech> rowStates(const std::vector<std::string>& entries,
                                     const SpeechVoice& voice) const;
    // Gives the rows of the list as written the speech files of rows that were made from just
    // what they say now (they moved when rows above them came or went).
    void matchSpeechToList(const SpeechVoice& voice);
    // Before a row's files are made anew: its record no longer says what they were made from.
    void forgetRow(int n);
    // After: what they were made from, or that they are not made.
    void recordRow(int n, const SpeechSource& source, bool made);

private:
    void useList(const std::vector<std::string>& entries);
    void usePronunciations(PronunciationList list);
    std::string spokenOfEntry(const std::string& entry) const;

    std::string name_;
    FolderLock lock_;
    std::vector<std::string> written_;
    std::vector<std::string> writtenSpoken_;  // what each entry of `written_` is spoken as
    bool incompleteList_ = false;
    std::string nearWordsFailure_;  // the failure of nearwords.txt last raised
    SpeechRecord record_;
    PronunciationList pronunciations_;
    Pronouncer pronouncer_;
};
