#pragma once

#include <string>

// The paths of the workspace, each the program folder (worked out anew at every use) followed by
// its relative path; nothing is normalised or created on the way.

// The entry of the music list that stands for no music.
inline constexpr const char* kSilence = "Silence";

// flash/, the folder that the user copies to the web server; without the "/" at its end, as the
// file manager is asked to show it.
std::string flashFolder();
std::string flashFolderUnterminated();
// flash/bots, flash/chars, flash/backs, flash/music: the catalogues' folders (no "/" at the end).
std::string botsFolder();
std::string charactersFolder();
std::string backgroundsFolder();
std::string musicFolder();

// flash/bots/{bot}/ (the bot object, core/bot_files, names the files in it).
std::string botFolder(const std::string& bot);

// flash/chars/{character}/preview.jpg, flash/backs/{file}, flash/music/{file}.
std::string characterPreviewPath(const std::string& character);
std::string backgroundPath(const std::string& file);
std::string musicPath(const std::string& file);

// flash/tts.html, the test page, and flash/tts-data.js, its data script.
std::string testPagePath();
std::string playerDataPath();

// options.txt, the workspace's options; help/voices.html, the page about more voices.
std::string optionsPath();
std::string voicesHelpPath();
