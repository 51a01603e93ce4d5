// Writes nearwords.txt in bot folders, the real words near their keywords that the HTML5 player
// uses to tell a typo from another word, from each folder's phrases.txt and a language, for bots
// that are made or changed without the wizard:
//
//   near_words LANGUAGE BOT_FOLDER [BOT_FOLDER ...]    (LANGUAGE: de, en, en-gb, fr, es, it)
//
// A language without a word list installed removes the file; the player then matches as it does
// for bots without one. The word list is read once for all the folders.
#include <cstdio>
#include <exception>
#include <string>

#include "core/fileio.h"
#include "core/near_words.h"
#include "core/phrase_file.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: near_words LANGUAGE BOT_FOLDER [BOT_FOLDER ...] "
                     "(LANGUAGE: de, en, en-gb, fr, es, it)\n");
        return 2;
    }
    const std::string language = argv[1];
    const auto choice = wordListOf(language);
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        std::string folder = argv[i];
        if (!folder.ends_with('/')) folder += '/';
        try {
            updateNearWords(folder, decodePhraseList(ReadFileText(folder + "phrases.txt")),
                            language);
            if (!choice)
                std::printf("No word list for the language \"%s\": %s%s is left out.\n",
                            language.c_str(), folder.c_str(), kNearWordsFile);
            else if (!filePresent(folder + kNearWordsFile))
                std::printf("The word list %s is not installed: %s%s is left out.\n",
                            choice->path.c_str(), folder.c_str(), kNearWordsFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
