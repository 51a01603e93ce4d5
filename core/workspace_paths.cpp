/*
 * Builds every workspace path by joining strings onto programFolder(), which is called again on
 * each use; flashFolder() adds the "/" that flashFolderUnterminated() leaves off, and each
 * catalogue folder appends its name to it.
 */
#include "core/workspace_paths.h"

#include "core/paths.h"

std::string flashFolderUnterminated() {
    return programFolder() + "flash";
}
std::string flashFolder() {
    return flashFolderUnterminated() + "/";
}
std::string botsFolder() {
    return flashFolder() + "bots";
}
std::string charactersFolder() {
    return flashFolder() + "chars";
}
std::string backgroundsFolder() {
    return flashFolder() + "backs";
}
std::string musicFolder() {
    return flashFolder() + "music";
}

// Unlike the catalogue folders, the bot folder ends with "/", so a file name can follow it
// directly.
std::string botFolder(const std::string& bot) {
    return botsFolder() + "/" + bot + "/";
}

std::string characterPreviewPath(const std::string& character) {
    return charactersFolder() + "/" + character + "/preview.jpg";
}
std::string backgroundPath(const std::string& file) {
    return backgroundsFolder() + "/" + file;
}
std::string musicPath(const std::string& file) {
    return musicFolder() + "/" + file;
}

std::string testPagePath() {
    return flashFolder() + "tts.html";
}
std::string playerDataPath() {
    return flashFolder() + "tts-data.js";
}

// The options and the help page sit in the program folder itself, beside flash/ rather than inside
// it.
std::string optionsPath() {
    return programFolder() + "options.txt";
}
std::string voicesHelpPath() {
    return programFolder() + "help/voices.html";
}
