/*
 * Keeps the record of what each phrase row's speech files were made from, and moves those files
 * between rows when the list changes. parseSpeechRecord and speechRecordText turn speech.txt into
 * a SpeechRecord and back. rowSpeech and countSpeech compare the record with the wanted phrases
 * and voice, and planSpeechMoves picks spare files that can serve rows needing speech.
 * moveSpeechFiles carries the moves out in two phases behind a journal, and finishSpeechMoves
 * completes an interrupted move from that journal. The remaining functions clear leftover WAVs and
 * drop rows whose files are gone.
 */
#include "core/speech_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <unordered_map>

#include "core/catalogue.h"
#include "core/errors.h"
#include "core/fileio.h"

namespace {

// Splits on LF only. A trailing LF adds no empty last line, but an empty line in the middle is
// kept: "a\n\nb" gives "a", "", "b". An empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The whole text must be an int. "12x" and "5 " are rejected, and a value too large for int, such
// as "9999999999", makes stoi throw and ends as nothing. Texts over 10 characters are refused
// before stoi runs.
std::optional<int> number(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    size_t used = 0;
    try {
        const int n = std::stoi(text, &used);
        if (used == text.size()) return n;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The fields of a row line: n, voice, rate, volume, phrase (the rest of the line).
bool parseRow(const std::string& line, int& n, SpeechSource& source) {
    std::vector<std::string> fields;
    size_t at = 0;
    // Exactly four tabs must come before the phrase. Any further tabs stay inside the phrase,
    // since it is the rest of the line.
    for (int i = 0; i < 4; ++i) {
        const size_t tab = line.find('\t', at);
        if (tab == std::string::npos) return false;
        fields.push_back(line.substr(at, tab - at));
        at = tab + 1;
    }
    const auto row = number(fields[0]), rate = number(fields[2]), volume = number(fields[3]);
    // Only the row number is checked for range; rate and volume are taken as written.
    if (!row || *row < 0 || !rate || !volume) return false;
    n = *row;
    source = {line.substr(at), fields[1], *rate, *volume};
    return true;
}

// Uses the same field order as a row line, so two sources give equal keys exactly when they were
// made alike.
std::string key(const SpeechSource& s) {
    return s.voice + '\t' + std::to_string(s.rate) + '\t' + std::to_string(s.volume) + '\t' +
           s.phrase;
}

}  // namespace

// Rows come out in ascending row order because the map is ordered, and the output reads back
// through parseSpeechRecord.
std::string speechRecordText(const SpeechRecord& record) {
    std::string text;
    if (record.voice) text += "voice=" + *record.voice + "\n";
    if (record.rate) text += "rate=" + std::to_string(*record.rate) + "\n";
    if (record.volume) text += "volume=" + std::to_string(*record.volume) + "\n";
    for (const auto& [n, s] : record.rows)
        text += std::to_string(n) + '\t' + s.voice + '\t' + std::to_string(s.rate) + '\t' +
                std::to_string(s.volume) + '\t' + s.phrase + '\n';
    return text;
}

SpeechRecord parseSpeechRecord(const std::string& text) {
    SpeechRecord record;
    for (std::string line : linesOf(text)) {
        // Strips CR so that CRLF files read the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("voice=", 0) == 0) {
            record.voice = line.substr(6);
        } else if (line.rfind("rate=", 0) == 0) {
            // An unreadable value clears the rate rather than leaving the earlier one. A later
            // line for the same setting or row replaces an earlier one.
            record.rate = number(line.substr(5));
        } else if (line.rfind("volume=", 0) == 0) {
            record.volume = number(line.substr(7));
        } else {
            int n = 0;
            SpeechSource source;
            if (parseRow(line, n, source)) record.rows[n] = std::move(source);
        }
    }
    return record;
}

bool madeWith(const SpeechSource& made, const SpeechVoice& voice) {
    // The phrase is not compared; only voice, rate and volume are.
    return made.voice == voice.voice && made.rate == voice.rate && made.volume == voice.volume;
}

std::vector<RowSpeech> rowSpeech(const SpeechRecord& record, size_t rows,
                                 const WantsSpeech& wants) {
    std::vector<RowSpeech> states(rows, RowSpeech::kMissing);
    for (const auto& [n, made] : record.rows) {
        // Records for rows outside 0..rows-1 are ignored, and rows without a record stay kMissing.
        if (n < 0 || static_cast<size_t>(n) >= rows) continue;
        states[static_cast<size_t>(n)] =
            wants(static_cast<size_t>(n), made) ? RowSpeech::kCurrent : RowSpeech::kStale;
    }
    return states;
}

std::vector<RowSpeech> rowSpeech(const SpeechRecord& record, const WantedSpeech& wanted) {
    return rowSpeech(record, wanted.size(), [&wanted](size_t n, const SpeechSource& made) {
        return made.phrase == wanted.phrases[n] && madeWith(made, wanted.voice);
    });
}

SpeechCount countSpeech(const std::vector<RowSpeech>& rows) {
    SpeechCount count;
    for (const RowSpeech r : rows) {
        if (r == RowSpeech::kMissing) ++count.missing;
        if (r == RowSpeech::kStale) ++count.stale;
    }
    return count;
}

// For example, missing 1, stale 1 and rows 5 give "2 phrases of 5 need their speech made: 1 has
// none, 1 is out of date."
std::string speechCountText(const SpeechCount& count, int rows) {
    if (rows == 0) return "The bot has no phrases yet.";
    if (count.needed() == 0)
        return rows == 1 ? "The phrase has its speech."
                         : format("All %d phrases have their speech.", rows);
    const auto phrases = [](int n) { return format(n == 1 ? "%d phrase" : "%d phrases", n); };
    std::string text = format("%s of %d need%s speech made: ", phrases(count.needed()).c_str(),
                              rows, count.needed() == 1 ? "s its" : " their");
    if (count.missing > 0)
        text += format("%d %s none", count.missing, count.missing == 1 ? "has" : "have");
    if (count.missing > 0 && count.stale > 0) text += ", ";
    if (count.stale > 0)
        text += format("%d %s out of date", count.stale, count.stale == 1 ? "is" : "are");
    return text + ".";
}

// A stale row can be both a source and a target. If record row 3 says "hi", wanted[3] is "bye" and
// wanted[4] is "hi", the plan is {3,4}, and row 3 still needs new speech.
std::vector<SpeechMove> planSpeechMoves(const SpeechRecord& record, const WantedSpeech& wanted) {
    const std::vector<RowSpeech> state = rowSpeech(record, wanted);
    // The files that their own row does not need, by what they were made from.
    std::unordered_map<std::string, std::vector<int>> free;
    for (const auto& [n, made] : record.rows) {
        const bool needed = n >= 0 && static_cast<size_t>(n) < wanted.size() &&
                            state[static_cast<size_t>(n)] == RowSpeech::kCurrent;
        // Sources are pushed in ascending row order because record.rows is a map.
        if (!needed) free[key(made)].push_back(n);
    }
    std::vector<SpeechMove> moves;
    if (free.empty()) return moves;
    for (size_t n = 0; n < wanted.size(); ++n) {
        if (state[n] == RowSpeech::kCurrent) continue;
        // The key includes the voice settings, so files made with another voice never match.
        const auto it = free.find(key(wanted.at(n)));
        if (it == free.end() || it->second.empty()) continue;
        // The nearest source first: a row that moved by one takes the files beside it.
        auto& sources = it->second;
        // On a tie the lower row wins. For n=5 and sources {2,7,8} the distances are 3, 2 and 3,
        // so 7 is chosen.
        size_t best = 0;
        for (size_t i = 1; i < sources.size(); ++i)
            if (std::abs(sources[i] - static_cast<int>(n)) <
                std::abs(sources[best] - static_cast<int>(n)))
                best = i;
        moves.push_back({sources[best], static_cast<int>(n)});
        // Erasing the chosen source means no source serves two rows.
        sources.erase(sources.begin() + static_cast<ptrdiff_t>(best));
    }
    return moves;
}

namespace {

constexpr const char* kKinds[] = {".mp3", ".txt"};
constexpr const char* kJournal = ".speech-moves";
constexpr const char* kRecord = "speech.txt";

// `folder` must end with "/" because the name is joined directly onto it.
std::string rowFile(const std::string& folder, int n, const char* kind) {
    return folder + std::to_string(n) + kind;
}
std::string movingFile(const std::string& folder, int n, const char* kind) {
    return folder + ".moving-" + std::to_string(n) + kind;
}
bool entryExists(const std::string& path) {
    struct stat st {};
    // lstat looks at the entry itself, so a dangling symlink still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

// The record once every move has been made.
SpeechRecord recordAfter(const std::vector<SpeechMove>& moves, const SpeechRecord& record) {
    SpeechRecord after = record;
    // All sources are erased before any target is set. With moves {5,3},{3,4}, doing both in one
    // loop would set row 3 and then erase it. Targets read from the untouched `record`.
    for (const SpeechMove& m : moves) after.rows.erase(m.from);
    for (const SpeechMove& m : moves) after.rows[m.to] = record.rows.at(m.from);
    return after;
}

}  // namespace

std::string speechMovesText(int phase, const std::vector<SpeechMove>& moves,
                            const SpeechRecord& after) {
    // Layout: one phase line, one "move=from\tto" line per move, then the record's own lines.
    std::string text = "phase=" + std::to_string(phase) + "\n";
    for (const SpeechMove& m : moves)
        text += "move=" + std::to_string(m.from) + "\t" + std::to_string(m.to) + "\n";
    return text + speechRecordText(after);
}

std::optional<SpeechMovesJournal> parseSpeechMoves(const std::string& text) {
    SpeechMovesJournal journal;
    std::string rest;
    bool phased = false;
    for (const std::string& line : linesOf(text)) {
        // A later phase line overrides an earlier one, and only 1 or 2 is accepted.
        if (line.rfind("phase=", 0) == 0) {
            const auto phase = number(line.substr(6));
            if (!phase || (*phase != 1 && *phase != 2)) return std::nullopt;
            journal.phase = *phase;
            phased = true;
        } else if (line.rfind("move=", 0) == 0) {
            const size_t tab = line.find('\t');
            // Without a tab, `from` is read from an empty string, so the whole journal is
            // rejected.
            const auto from = number(line.substr(5, tab == std::string::npos ? 0 : tab - 5));
            const auto to = tab == std::string::npos ? std::nullopt : number(line.substr(tab + 1));
            if (!from || !to || *from < 0 || *to < 0) return std::nullopt;
            journal.moves.push_back({*from, *to});
        } else {
            // Every other line is taken as part of the record.
            rest += line + "\n";
        }
    }
    if (!phased) return std::nullopt;
    journal.after = parseSpeechRecord(rest);
    return journal;
}

void moveSpeechFiles(const std::string& folder, const std::vector<SpeechMove>& moves,
                     SpeechRecord& record, const std::function<void()>& afterStep) {
    if (moves.empty()) return;
    const auto step = [&] {
        if (afterStep) afterStep();
    };
    SpeechRecord after = recordAfter(moves, record);
    const std::string journal = folder + kJournal;
    // The journal is written before any rename, so if this throws no file has moved.
    WriteFileText(journal, speechMovesText(1, moves, after));
    step();
    std::set<int> failed;  // the moves whose files could not go to their temporary names
    // Every source goes to its temporary name before any row is written. A row that is both target
    // and source therefore gives up its own files before it is written over.
    for (const SpeechMove& m : moves)
        for (const char* kind : kKinds) {
            if (std::rename(rowFile(folder, m.from, kind).c_str(),
                            movingFile(folder, m.from, kind).c_str()) != 0)
                failed.insert(m.to);
            step();
        }
    for (const int to : failed) after.rows.erase(to);
    try {
        // Phase 2 marks that all sources have left their rows, so recovery must no longer rename
        // rows to temporary names.
        WriteFileText(journal, speechMovesText(2, moves, after));
    } catch (...) {
        // Nothing has reached a row yet: every file goes back to where it was.
        for (const SpeechMove& m : moves)
            for (const char* kind : kKinds)
                std::rename(movingFile(folder, m.from, kind).c_str(),
                            rowFile(folder, m.from, kind).c_str());
        ::unlink(journal.c_str());
        throw;
    }
    step();
    for (const SpeechMove& m : moves)
        for (const char* kind : kKinds) {
            // rename replaces an existing file at the target, so the row's old speech is lost. A
            // failure drops the target from the record.
            if (std::rename(movingFile(folder, m.from, kind).c_str(),
                            rowFile(folder, m.to, kind).c_str()) != 0)
                after.rows.erase(m.to);
            step();
        }
    // The caller's record is replaced before the write, so it matches the folder even if
    // writeSpeechRecord throws.
    record = after;
    writeSpeechRecord(folder, record);
    step();
    ::unlink(journal.c_str());
}

std::optional<SpeechRecord> finishSpeechMoves(const std::string& folder) {
    const std::string journal = folder + kJournal;
    // Without a journal there is nothing to finish, and the caller keeps its own record.
    if (!entryExists(journal)) return std::nullopt;
    std::optional<SpeechMovesJournal> j;
    try {
        j = parseSpeechMoves(ReadFileText(journal));
    } catch (const std::exception&) {
    }
    if (!j) {
        ::unlink(journal.c_str());  // no journal of ours: nothing can be finished from it
        return std::nullopt;
    }
    // Cut short in the first half: the sources that have not gone yet go now (no row has been
    // written over, so every source file still is what it was).
    if (j->phase == 1)
        for (const SpeechMove& m : j->moves)
            for (const char* kind : kKinds)
                if (!entryExists(movingFile(folder, m.from, kind)))
                    std::rename(rowFile(folder, m.from, kind).c_str(),
                                movingFile(folder, m.from, kind).c_str());
    // Then each file still under its temporary name goes to its row; a row that then lacks a
    // file is dropped from the record when it is loaded.
    for (const SpeechMove& m : j->moves)
        for (const char* kind : kKinds)
            if (entryExists(movingFile(folder, m.from, kind)) &&
                std::rename(movingFile(folder, m.from, kind).c_str(),
                            rowFile(folder, m.to, kind).c_str()) != 0)
                j->after.rows.erase(m.to);
    try {
        writeSpeechRecord(folder, j->after);
        ::unlink(journal.c_str());
    } catch (const std::exception&) {
        // The record cannot be written now: the journal stays, and the next load tries again.
    }
    // The record is returned even if writing it failed.
    return j->after;
}

std::string speechRecordPathIn(const std::string& folder) {
    return folder + kRecord;
}

void writeSpeechRecord(const std::string& folder, const SpeechRecord& record) {
    WriteFileText(speechRecordPathIn(folder), speechRecordText(record));
}

void removeLeftoverWaves(const std::string& folder) {
    // Deletes names of up to ten digits followed by ".wav", such as "12.wav". Names like "a.wav"
    // or ".wav" are left alone.
    for (const std::string& name : listCatalogue(folder, kFileMask | attr::kReparsePoint)) {
        const std::string digits = name.size() > 4 && name.ends_with(".wav")
                                       ? name.substr(0, name.size() - 4)
                                       : std::string();
        if (!digits.empty() && digits.size() <= 10 &&
            digits.find_first_not_of("0123456789") == std::string::npos)
            ::unlink((folder + name).c_str());
    }
}

void dropRowsWithoutFiles(const std::string& folder, SpeechRecord& record) {
    const std::vector<std::string> names = listCatalogue(folder, kFileMask);
    const std::set<std::string> present(names.begin(), names.end());
    for (auto it = record.rows.begin(); it != record.rows.end();) {
        const std::string n = std::to_string(it->first);
        // A row stays only when both of its files are present. erase returns the next iterator so
        // the loop can continue.
        if (present.count(n + ".mp3") && present.count(n + ".txt"))
            ++it;
        else
            it = record.rows.erase(it);
    }
}
