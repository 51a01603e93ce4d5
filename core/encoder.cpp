#include "core/encoder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>

#include "core/errors.h"
#include "core/fileio.h"
#include "core/mp3_check.h"
#include "core/paths.h"

std::string encoderProgram(const std::string& programFolder) {
    return programFolder + "lame.exe";
}

std::vector<std::string> encoderArguments(const std::string& programFolder, const std::string& wav,
                                          const std::string& mp3) {
    // The program folder enters the encoder's own name with at most 255 characters.
    return {programFolder.substr(0, 255) + "lame.exe", wav, mp3};
}

size_t encoderPaddingSamples(size_t samples, int sampleRate) {
    constexpr size_t kFrame = 576;
    constexpr size_t kLeastPadding = 47;  // the encoder's padding after a frame's last sample
    if (sampleRate <= 0 || sampleRate >= 32000) return 0;
    const size_t margin = (static_cast<size_t>(sampleRate) * 2 + 999) / 1000;
    // The padding is kLeastPadding plus what the last frame leaves free, a frame more when that
    // is less than kLeastPadding: speech that fills a few samples of its last frame only gets
    // silence until it fills kLeastPadding + margin of it.
    const size_t used = samples % kFrame;
    return used > 0 && used < kLeastPadding + margin ? kLeastPadding + margin - used : 0;
}

namespace {
struct timespec modifiedTime(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {0, 0};
    return st.st_mtim;
}
// Hours of speech at the encoder's highest bit rate.
constexpr long long kLargestMp3 = 256LL << 20;
// A WAV file of the speech engine that holds no sample is its header alone.
constexpr long long kWavHeaderBytes = 44;

// Why the folder of `file` has no room for `bytes` more (a full disk, a quota): the system's
// text, or empty when it has room.
std::string noRoomFor(const std::string& file, long long bytes) {
    // A file without a name (nothing is left behind, whatever happens), or a named one where
    // the file system cannot make those.
    const std::string folder = folderOf(file);
    std::string name;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != ENOSPC && errno != EDQUOT) {
        name = folder + ".room-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
    }
    if (fd < 0) return errno == ENOSPC || errno == EDQUOT ? systemErrorText(errno) : std::string();
    const int err = ::posix_fallocate(fd, 0, std::max<long long>(bytes, 1));
    ::close(fd);
    if (!name.empty()) ::unlink(name.c_str());
    return err == ENOSPC || err == EDQUOT || err == EFBIG ? systemErrorText(err) : std::string();
}
}  // namespace

namespace {
EncoderOutcome runAndJudge(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& mp3, const EncoderLimits& limits) {
    clearForNewFile(mp3);  // the encoder writes through whatever stands at the path
    const struct timespec before = modifiedTime(mp3);
    EncoderSpawner* spawner = Installed<EncoderSpawner>::get();
    EncoderOutcome outcome;
    if (spawner)
        outcome = spawner->run(program, arguments, limits);
    else
        outcome.startError = ENOSYS;
    outcome.program = program;
    outcome.mp3 = mp3;
    if (!outcome.started) return outcome;
    const struct timespec after = modifiedTime(mp3);
    outcome.wroteFile =
        after.tv_sec != 0 && (after.tv_sec != before.tv_sec || after.tv_nsec != before.tv_nsec);
    if (!outcome.wroteFile) return outcome;
    if (!outcome.killed) {
        try {
            struct stat st {};
            // A file larger than the speech of any phrase is not read whole to be judged.
            if (::lstat(mp3.c_str(), &st) == 0 && st.st_size > kLargestMp3)
                outcome.invalid =
                    format("it is larger than the speech of a phrase can be (%lld bytes)",
                           static_cast<long long>(st.st_size));
            else
                outcome.invalid = mp3Problem(ReadFileText(mp3));
            // From a WAV file of no samples (a phrase of only blanks), the encoder makes frames
            // of padding alone, which some decoders refuse and none plays as speech.
            struct stat wav {};
            if (outcome.invalid.empty() && arguments.size() == 3 &&
                ::lstat(arguments[1].c_str(), &wav) == 0 && S_ISREG(wav.st_mode) &&
                wav.st_size <= kWavHeaderBytes)
                outcome.invalid = "it holds no sound: the phrase gave no speech";
        } catch (const std::exception& error) {
            outcome.invalid = error.what();
        }
    }
    if (outcome.killed || !outcome.invalid.empty()) ::unlink(mp3.c_str());
    return outcome;
}
}  // namespace

EncoderOutcome encodeMp3File(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& mp3, const EncoderLimits& limits) {
    EncoderOutcome outcome = runAndJudge(program, arguments, mp3, limits);
    // An encoder that could not write its file on a full disk says so nowhere we can read.
    struct stat wav {};
    if (outcome.started && !outcome.made() && !outcome.killed && arguments.size() == 3 &&
        ::stat(arguments[1].c_str(), &wav) == 0)
        outcome.noRoom = noRoomFor(mp3, wav.st_size);
    return outcome;
}

namespace {

// The phrases a reason applies to, by their MP3 files: "6.mp3", "2.mp3 and 6.mp3", or the first
// five and how many more; outcomes without a file are counted as phrases.
std::string phrasesNamed(const std::vector<std::string>& files, int unnamed) {
    constexpr size_t kNamed = 5;
    std::vector<std::string> parts(files.begin(), files.begin() + std::min(files.size(), kNamed));
    const size_t more = files.size() - parts.size();
    if (more > 0) parts.push_back(format("%zu more", more));
    if (unnamed > 0) parts.push_back(format("%d phrase%s", unnamed, unnamed == 1 ? "" : "s"));
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

std::string failureReason(const EncoderOutcome& o) {
    const std::string ended = o.exitCode == 0
                                  ? std::string("the encoder")
                                  : format("the encoder ended with exit code %d and", o.exitCode);
    std::string reason;
    if (!o.started && o.startError == ENOENT)
        reason = format("the encoder \"%s\" was not found", o.program.c_str());
    else if (!o.started)
        reason = format("the encoder \"%s\" could not be started (%s)", o.program.c_str(),
                        systemErrorText(o.startError).c_str());
    else if (o.stopped)
        reason = format("the encoder did not finish within %d seconds of the stop and was stopped",
                        kEncoderStopGraceMs / 1000);
    else if (o.killed)
        reason = "the encoder did not finish within 10 minutes and was stopped";
    else if (!o.wroteFile)
        reason = ended + " wrote no MP3 file";
    else
        reason = format("%s wrote a file that is not MP3 audio (%s); it was removed", ended.c_str(),
                        o.invalid.c_str());
    if (!o.noRoom.empty()) reason += format(": the disk has no room for it (%s)", o.noRoom.c_str());
    return reason;
}

}  // namespace

std::string encoderFailureMessage(const std::vector<EncoderOutcome>& outcomes, int phrases) {
    struct Phrases {
        std::vector<std::string> files;
        int unnamed = 0;
    };
    std::map<std::string, Phrases> reasons;
    std::map<int, int> notes;  // made although the exit code was not 0: count by exit code
    size_t failed = 0;
    for (const EncoderOutcome& o : outcomes) {
        if (o.made()) {
            if (o.exitCode != 0) ++notes[o.exitCode];
            continue;
        }
        ++failed;
        Phrases& p = reasons[failureReason(o)];
        if (o.mp3.empty())
            ++p.unnamed;
        else
            p.files.push_back(fileNameOf(o.mp3));
    }
    std::string message = format("%zu of %d phrases have no new MP3 file:", failed, phrases);
    for (const auto& [reason, p] : reasons)
        message += format("\n%s: %s.", phrasesNamed(p.files, p.unnamed).c_str(), reason.c_str());
    for (const auto& [code, count] : notes)
        message += format(
            "\nNote: %d phrases have their new MP3 file, although the encoder ended "
            "with exit code %d.",
            count, code);
    return message;
}
