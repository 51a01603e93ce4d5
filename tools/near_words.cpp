// Writes a bot folder's nearwords.txt, the real words near its keywords that the HTML5 player
// uses to tell a typo from another word, from the folder's phrases.txt and a language, for bots
// that are made or changed without the wizard:
//
//   near_words BOT_FOLDER LANGUAGE      (LANGUAGE: de, en, en-gb, fr, es, it)
//
// A language without a word list installed removes the file; the player then matches as it does
// for bots without one.
#include <cstdio>
#include <exception>
#include <string>

#include "core/fileio.h"
#include "core/near_words.h"
#include "core/phrase_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: near_words BOT_FOLDER LANGUAGE (de, en, en-gb, fr, es, it)\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.ends_with('/')) folder += '/';
    const std::string language = argv[2];
    try {
        const auto entries = decodePhraseList(ReadFileText(folder + "phrases.txt"));
        const auto choice = wordListOf(language);
        updateNearWords(folder, entries, language);
        if (!choice) {
            std::printf("No word list for the language \"%s\": %s%s is left out.\n",
                        language.c_str(), folder.c_str(), kNearWordsFile);
        } else if (!filePresent(folder + kNearWordsFile)) {
            std::printf("The word list %s is not installed: %s%s is left out.\n",
                        choice->path.c_str(), folder.c_str(), kNearWordsFile);
        } else {
            std::printf("%s%s written from %s.\n", folder.c_str(), kNearWordsFile,
                        choice->path.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
