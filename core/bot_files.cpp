/*
 * Keeps the open bot's folder lock and in-memory copies of its phrase list, speech record and
 * pronunciations in step with the files on disk. open takes the folder lock before anything is
 * read, and close resets all state; most other methods do nothing while no name is set. written_
 * and writtenSpoken_ run in parallel, one spoken form per written entry: useList maintains them
 * and usePronunciations rebuilds the spoken forms when the pronouncer changes. rowStates compares
 * the record against those spoken forms, and keepVoice, forgetRow and recordRow write the record
 * back after changing it.
 */
#include "core/bot_files.h"

#include <algorithm>

#include "core/fileio.h"
#include "core/near_words.h"
#include "core/phrase_file.h"
#include "core/workspace_paths.h"

namespace {
constexpr const char* kPhraseList = "phrases.txt";
constexpr const char* kSettings = "vars.txt";
}  // namespace

bool BotFiles::open(const std::string& name) {
    // The previous bot is dropped first, so a lock that cannot be taken leaves no bot open rather
    // than the old one.
    close();
    if (!lock_.take(botFolder(name))) return false;
    // name_ is set only once the lock is held; isOpen and folder() both depend on it.
    name_ = name;
    const std::string dir = folder();
    removeLeftoverWaves(dir);
    try {
        // A move of the files that was cut short is finished first; it writes the record.
        if (auto finished = finishSpeechMoves(dir)) {
            record_ = std::move(*finished);
        } else if (const std::string path = speechRecordPathIn(dir); filePresent(path)) {
            // A parse that throws lands in the catch below, leaving record_ empty as close() reset
            // it.
            record_ = parseSpeechRecord(ReadFileText(path));
        }
    } catch (const std::exception&) {
        // A record that cannot be read: the speech counts as not made, and is made anew.
    }
    // Runs even after a failed read, so whatever record was loaded loses rows whose files are
    // gone; open returns true either way.
    dropRowsWithoutFiles(dir, record_);
    return true;
}

void BotFiles::close() {
    lock_.release();
    name_.clear();
    written_.clear();
    writtenSpoken_.clear();
    incompleteList_ = false;
    nearWordsFailure_.clear();
    record_ = {};
    pronunciations_.clear();
    pronouncer_ = {};
}

std::string BotFiles::folder() const {
    return botFolder(name_);
}

// Row 3 with ".mp3" gives folder() + "3.mp3"; folder() ends with the separator.
std::string BotFiles::rowFile(int n, const char* extension) const {
    return folder() + std::to_string(n) + extension;
}

std::vector<std::string> BotFiles::readList() {
    // Clears the written list first (an empty input drops every entry), so a closed bot or missing
    // file leaves no stale list.
    useList({});
    incompleteList_ = false;
    if (!isOpen()) return {};
    const std::string path = folder() + kPhraseList;
    if (!filePresent(path)) return {};
    bool complete = true;
    // decodePhraseList clears `complete` when the bytes hold more than the entries; the flag makes
    // keepIncompleteList back the file up before its first overwrite.
    std::vector<std::string> entries = decodePhraseList(ReadFileText(path), &complete);
    incompleteList_ = !complete;
    useList(entries);
    return entries;
}

std::string BotFiles::keepIncompleteList() {
    if (!incompleteList_) return {};
    const std::string path = folder() + kPhraseList;
    const std::string backup = freeBackupName(path);
    // The raw bytes are copied rather than re-encoded entries, so what could not be decoded
    // survives. The flag is cleared only after the write returned, so a throwing write leaves the
    // backup still due.
    WriteFileText(backup, ReadFileText(path));
    incompleteList_ = false;
    return backup;
}

void BotFiles::writeList(const std::vector<std::string>& entries) {
    if (!isOpen()) return;
    // useList runs only after the write returned, so a throwing write leaves written_ as the file
    // last held it.
    WriteFileText(folder() + kPhraseList, encodePhraseList(entries));
    useList(entries);
}

void BotFiles::updateNearWords(const std::string& voiceLanguage) {
    if (!isOpen()) return;
    try {
        ::updateNearWords(folder(), written_, voiceLanguage);
        nearWordsFailure_.clear();
    } catch (const std::exception& error) {
        // A repeat of the last failure is swallowed, so a lasting failure is raised once; a
        // success clears the message, so the next failure is raised again.
        if (error.what() == nearWordsFailure_) return;
        nearWordsFailure_ = error.what();
        throw;
    }
}

void BotFiles::useList(const std::vector<std::string>& entries) {
    // Only the entries that changed are spoken anew: those between the part both lists begin
    // with and the part they end with.
    const size_t shorter = std::min(written_.size(), entries.size());
    // head is the length of the common prefix and tail of the common suffix, capped at shorter -
    // head so they never overlap. For written [a,b,c,d] and entries [a,x,c,d], head is 1 and tail
    // 2, so only index 1 is spoken anew.
    size_t head = 0, tail = 0;
    while (head < shorter && written_[head] == entries[head]) ++head;
    while (tail < shorter - head &&
           written_[written_.size() - 1 - tail] == entries[entries.size() - 1 - tail])
        ++tail;
    // Same size: only the middle band is replaced in place, and the other spoken forms stay as
    // they were.
    if (written_.size() == entries.size()) {
        for (size_t n = head; n < entries.size() - tail; ++n) {
            written_[n] = entries[n];
            writtenSpoken_[n] = spokenOfEntry(entries[n]);
        }
        return;
    }
    // Sizes differ: a new vector is built from the kept prefix, the freshly spoken middle and the
    // kept suffix. For written [a,b,c] and entries [a,z,z,c], head is 1, tail is 1, and indices 1
    // and 2 are spoken anew.
    std::vector<std::string> spoken;
    spoken.reserve(entries.size());
    spoken.insert(spoken.end(), writtenSpoken_.begin(),
                  writtenSpoken_.begin() + static_cast<std::ptrdiff_t>(head));
    for (size_t n = head; n < entries.size() - tail; ++n)
        spoken.push_back(spokenOfEntry(entries[n]));
    spoken.insert(spoken.end(), writtenSpoken_.end() - static_cast<std::ptrdiff_t>(tail),
                  writtenSpoken_.end());
    written_ = entries;
    writtenSpoken_ = std::move(spoken);
}

std::string BotFiles::spokenOfEntry(const std::string& entry) const {
    // The phrase part of the entry, trimmed, with pronunciations applied; the cache and the
    // comparisons in rowStates both use it, so they agree.
    return pronouncer_.spoken(trimmed(phraseOf(entry)));
}

std::optional<std::vector<std::string>> BotFiles::readSettings() const {
    if (!isOpen()) return std::nullopt;
    const std::string path = folder() + kSettings;
    if (!filePresent(path)) return std::nullopt;
    return settingsPieces(decodeFileText(ReadFileText(path)).text);
}

void BotFiles::writeSettings(const BotSettings& settings) const {
    if (!isOpen()) return;
    WriteFileText(folder() + kSettings, encodeFileText(settingsText(settings)));
}

std::vector<std::string> BotFiles::readPronunciations() {
    if (!isOpen()) return {};
    std::vector<std::string> problems;
    usePronunciations(::readPronunciations(folder(), &problems));
    return problems;
}

std::string BotFiles::storePronunciations(const PronunciationList& list) {
    // The file is written before the list is taken into use, so a throwing write leaves the
    // pronouncer unchanged.
    const std::string backup = writePronunciations(folder(), list);
    usePronunciations(list);
    return backup;
}

void BotFiles::usePronunciations(PronunciationList list) {
    pronunciations_ = std::move(list);
    pronouncer_ = Pronouncer(pronunciations_);
    // Every written entry is spoken anew, since any of them may sound different under the new
    // list.
    for (size_t n = 0; n < written_.size(); ++n) writtenSpoken_[n] = spokenOfEntry(written_[n]);
}

SpeechSource BotFiles::sourceOf(const std::string& entry, const SpeechVoice& voice) const {
    return {spokenOfEntry(entry), voice.voice, voice.rate, voice.volume};
}

bool BotFiles::keepVoice(const std::optional<std::string>& voice, int rate, int volume) {
    // Returns false both while closed and when nothing changed, so the record is written only on a
    // real change. A rate change alone is written but returns false.
    if (!isOpen() || (record_.voice == voice && record_.rate == rate && record_.volume == volume))
        return false;
    const bool otherVoice = record_.voice != voice;
    record_.voice = voice;
    record_.rate = rate;
    record_.volume = volume;
    writeSpeechRecord(folder(), record_);
    return otherVoice;
}

std::vector<RowSpeech> BotFiles::rowStates(const std::vector<std::string>& entries,
                                           const SpeechVoice& voice) const {
    return rowSpeech(record_, entries.size(), [&](size_t row, const SpeechSource& made) {
        // A row counts as current only if it was made with this voice and from the phrase the row
        // would be spoken as now.
        if (!madeWith(made, voice)) return false;
        // A row as written is spoken as it was worked out then; one that the grid shows
        // otherwise (its write failed) is worked out now.
        if (row < written_.size() && written_[row] == entries[row])
            return made.phrase == writtenSpoken_[row];
        return made.phrase == spokenOfEntry(entries[row]);
    });
}

void BotFiles::matchSpeechToList(const SpeechVoice& voice) {
    if (!isOpen()) return;
    // planSpeechMoves matches files in the record to what the written rows now want;
    // moveSpeechFiles carries out those moves and updates record_.
    moveSpeechFiles(folder(), planSpeechMoves(record_, WantedSpeech{writtenSpoken_, voice}),
                    record_);
}

void BotFiles::forgetRow(int n) {
    // erase returns how many rows it removed, so the record is written only when the row was in
    // it.
    if (isOpen() && record_.rows.erase(n) > 0) writeSpeechRecord(folder(), record_);
}

void BotFiles::recordRow(int n, const SpeechSource& source, bool made) {
    if (!isOpen()) return;
    if (made)
        record_.rows[n] = source;
    else
        record_.rows.erase(n);
    // A record that cannot be written raises: what it says is what the bot's files are taken
    // for at the next start.
    writeSpeechRecord(folder(), record_);
}
