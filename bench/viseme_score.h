/*
 * Scores how closely a sequence of viseme ids agrees with the ids the CMU pronouncing dictionary
 * gives for the same phrase. Dictionary::load must run first; phonesOf then splits a phrase with
 * wordsOf and joins each word's phones, idsOfPhones maps them to shapes, and scoreOf condenses
 * both sequences and compares them by edit distance. Score averages many such results into a
 * percentage.
 */
#pragma once
// What the benchmarks of the English voices share: how well the visemes of speech agree with the
// CMU pronouncing dictionary.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/visemes.h"
#include "phrases.h"

namespace bench {

// Silence dropped, repeats collapsed.
inline std::vector<int> condensed(const std::vector<int>& ids) {
    std::vector<int> out;
    // Ids of 0 or below are dropped before the repeat check, so repeats across silence also merge:
    // {3,3,0,3,5} gives {3,5}.
    for (const int id : ids)
        if (id > 0 && (out.empty() || out.back() != id)) out.push_back(id);
    return out;
}

template <class T>
size_t editDistance(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // A single rolling row is used, so the previous row's value at j-1 has to be saved before
        // it is overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The words of a phrase, in lower case, as the dictionary writes them.
inline std::vector<std::string> wordsOf(const std::string& phrase) {
    std::vector<std::string> words;
    std::string word;
    // The appended space ends the last word so that it is pushed too.
    for (const char c : phrase + " ") {
        // An apostrophe counts only inside a word, so "don't" stays one word and a leading quote
        // is dropped.
        if (std::isalpha(static_cast<unsigned char>(c)) || (c == '\'' && !word.empty())) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

struct Dictionary {
    std::map<std::string, std::vector<std::string>> phones;  // the first pronunciation

    bool load(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string word, phone;
            fields >> word;
            // Lines whose word holds '(' are alternative pronunciations; together with the check
            // below, only a word's first entry is kept.
            if (word.empty() || word.find('(') != std::string::npos) continue;
            std::vector<std::string>& out = phones[word];
            if (!out.empty()) continue;
            while (fields >> phone) out.push_back(phone);
        }
        // False when the file cannot be opened or yields no words.
        return !phones.empty();
    }

    // The dictionary's phones of a phrase; false when a word is not in it.
    bool phonesOf(const std::string& phrase, std::vector<std::string>& out) const {
        out.clear();
        for (const std::string& word : wordsOf(phrase)) {
            const auto it = phones.find(word);
            // The phones of the words before the missing one stay in out.
            if (it == phones.end()) return false;
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
        return true;
    }
};

inline std::vector<int> idsOfPhones(const std::vector<std::string>& phones) {
    std::vector<int> ids;
    for (const std::string& phone : phones) ids.push_back(visemeOfCmuPhone(phone));
    return ids;
}

struct Score {
    double sum = 0;
    int count = 0;
    void add(double s) { sum += s, ++count; }
    // Gives 0 when nothing was added, not a division by zero.
    double percent() const { return count ? 100.0 * sum / count : 0; }
};

inline double scoreOf(const std::vector<int>& heard, const std::vector<int>& expected) {
    const std::vector<int> a = condensed(heard), b = condensed(expected);
    // With no expected shapes, only an empty heard sequence scores 1.
    if (b.empty()) return a.empty() ? 1 : 0;
    // For expected {3,5,7} and heard {3,7}, the distance is 1, giving 1 - 1/3 ≈ 0.67; the score
    // goes below zero when the distance exceeds the expected length.
    return 1.0 - double(editDistance(a, b)) / double(b.size());
}

}  // namespace bench
