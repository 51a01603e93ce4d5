// The encoder's command line and the warning about phrases without their MP3 file.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/encoder.h"
#include "core/installed.h"
#include "tests/support/files.h"

// encoderArguments appends "lame.exe" to the folder and passes the WAV and MP3 paths through
// unchanged. Blanks stay inside a single argument.
TEST(Encoder, ItsArgumentsAreItsOwnNameAndTheTwoPaths) {
    const auto args = encoderArguments("/opt/my bots/", "/opt/my bots/flash/bots/b/0.wav",
                                       "/opt/my bots/flash/bots/b/0.mp3");
    EXPECT_EQ(args,
              (std::vector<std::string>{"/opt/my bots/lame.exe", "/opt/my bots/flash/bots/b/0.wav",
                                        "/opt/my bots/flash/bots/b/0.mp3"}));
    const std::string longFolder = "/" + std::string(300, 'x') + "/";
    // The folder is 302 characters long ("/", 300 'x', "/"); only its first 255 are kept before
    // "lame.exe" is appended.
    EXPECT_EQ(encoderArguments(longFolder, "a", "b")[0], longFolder.substr(0, 255) + "lame.exe");
}

TEST(Encoder, TheWarningNamesThePhrasesFilesAndNotesThoseMadeDespiteTheirExitCode) {
    EncoderOutcome made, failed;
    made.started = failed.started = true;
    made.exitCode = 1;
    failed.wroteFile = false;
    // Of three outcomes, only `failed` lacks a file. An unnamed phrase is counted as "1 phrase",
    // and both `made` outcomes are noted despite exit code 1.
    EXPECT_EQ(
        encoderFailureMessage({made, failed, made}, 3),
        "1 of 3 phrases have no new MP3 file:\n1 phrase: the encoder wrote no MP3 file.\nNote: "
        "2 phrases have their new MP3 file, although the encoder ended with exit code 1.");

    // Each reason names its phrases by their files, the first five of many; a full disk is told.
    std::vector<EncoderOutcome> outcomes;
    for (int n = 0; n < 8; ++n) {
        EncoderOutcome o = failed;
        o.mp3 = "/w/flash/bots/b/" + std::to_string(n) + ".mp3";
        // All eight have no file, and the sixth also has exit code 1 and a full-disk reason.
        o.exitCode = n == 6 ? 1 : 0;
        if (n == 6) o.noRoom = "No space left on device";
        outcomes.push_back(o);
    }
    // Alone, the sixth gets one line naming its file, its exit code, the missing file and the
    // noRoom text in parentheses.
    EXPECT_EQ(encoderFailureMessage({outcomes[6]}, 8),
              "1 of 8 phrases have no new MP3 file:\n6.mp3: the encoder ended with exit code 1 and "
              "wrote no MP3 file: the disk has no room for it (No space left on device).");
    outcomes.erase(outcomes.begin() + 6);
    // The seven that remain share one reason, so they are grouped: five file names, then "and 2
    // more".
    EXPECT_EQ(encoderFailureMessage(outcomes, 7),
              "7 of 7 phrases have no new MP3 file:\n0.mp3, 1.mp3, 2.mp3, 3.mp3, 4.mp3 and 2 more: "
              "the encoder wrote no MP3 file.");
}

namespace {
// Writes a frame of MPEG audio at the MP3 path, as the encoder would, whatever its input.
class FrameWriter final : public EncoderSpawner {
public:
    // Ignores the program and the limits, and writes 417 bytes starting with an MPEG frame header
    // to arguments[2], the MP3 path in encoderArguments.
    EncoderOutcome run(const std::string&, const std::vector<std::string>& arguments,
                       const EncoderLimits&) override {
        std::string frame(417, '\0');
        frame.replace(0, 4, "\xFF\xFB\x90\x64", 4);
        writeFile(arguments[2], frame);
        EncoderOutcome outcome;
        outcome.started = true;
        return outcome;
    }
};
}  // namespace

TEST(Encoder, AnMp3OfASilentWaveIsNoSpeechAndALinkAtItsPathIsNotWrittenThrough) {
    TempDir dir;
    FrameWriter writer;
    const Install<EncoderSpawner> install(&writer);
    const std::string wav = dir.path() + "0.wav", mp3 = dir.path() + "0.mp3";
    const auto encode = [&] {
        return encodeMp3File("lame.exe", encoderArguments(dir.path(), wav, mp3), mp3, {});
    };
    // encodeMp3File rejects the result as "no sound": the frame is deleted and the outcome is not
    // made.
    writeFile(wav, std::string(44, 'h'));  // the header, no samples: a phrase of blanks
    EncoderOutcome outcome = encode();
    EXPECT_EQ(outcome.invalid, "it holds no sound: the phrase gave no speech");
    EXPECT_FALSE(outcome.made());
    EXPECT_FALSE(std::filesystem::exists(mp3));

    writeFile(wav, std::string(46, 'h'));
    writeFile(dir.path() + "elsewhere", "kept");
    // The MP3 path is a link to another file. Afterwards it is a regular file and "elsewhere"
    // still reads "kept", so the output replaced the link.
    std::filesystem::create_symlink(dir.path() + "elsewhere", mp3);
    outcome = encode();
    EXPECT_TRUE(outcome.made());
    EXPECT_FALSE(std::filesystem::is_symlink(mp3));
    EXPECT_EQ(readFile(dir.path() + "elsewhere"), "kept");
}

TEST(Encoder, AnEncoderThatWroteNothingOnAFullDiskIsToldSo) {
    struct WritesNothing final : EncoderSpawner {
        EncoderOutcome run(const std::string&, const std::vector<std::string>&,
                           const EncoderLimits&) override {
            EncoderOutcome outcome;
            outcome.started = true;
            outcome.exitCode = 1;
            return outcome;
        }
    } spawner;
    const Install<EncoderSpawner> install(&spawner);
    TempDir dir;
    const std::string wav = dir.path() + "6.wav", mp3 = dir.path() + "6.mp3";
    writeFile(wav, std::string(20000, 'w'));
    const auto encode = [&] {
        return encodeMp3File("lame.exe", encoderArguments(dir.path(), wav, mp3), mp3, {});
    };
    // Without a size limit, noRoom stays empty: the failure is the encoder's own.
    EXPECT_EQ(encode().noRoom, "");  // a disk with room: the encoder failed for its own reasons
    EncoderOutcome outcome;
    {
        // The 1000-byte limit is below the 20000-byte wave. encodeMp3File then reports "File too
        // large" as noRoom, and the folder afterwards holds only the wave, so it leaves no file
        // behind.
        const FileSizeLimit limit(1000);  // as a disk with less room than the wave needs
        ASSERT_TRUE(limit.set());
        outcome = encode();
    }
    EXPECT_FALSE(outcome.made());
    EXPECT_EQ(outcome.mp3, mp3);
    EXPECT_EQ(outcome.noRoom, "File too large");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"6.wav"});
}
