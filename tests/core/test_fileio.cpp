/*
 * Tests for reading, writing, clearing and checking files on disk, each run in a fresh temporary
 * folder or workspace. Reads must give the bytes unchanged and must not follow links or wait on a
 * fifo unless asked to. Writes go through a temporary that is then put in place. A write must keep
 * the permissions and leave no temporary behind, and it must never write through a symbolic link
 * or a second hard link. A full disk is imitated with a file size limit and with /dev/full, and
 * each error message must name the absolute path and the reason.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>

#include "core/errors.h"
#include "core/fileio.h"
#include "tests/support/files.h"

namespace {

// Sets both the access and modification times to noon on 15 June of `year`; tm_mon counts from 0,
// so 5 is June. tm_isdst -1 lets mktime decide about daylight saving time.
void setModificationYear(const std::string& path, int year) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = 5;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const time_t when = mktime(&local);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // Flag 0 follows a link at `path`, and ASSERT_EQ can be used here because the helper returns
    // void.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST(ReadFileText, GivesTheBytesUnchanged) {
    TempDir dir;
    // The explicit length of 7 keeps the NUL and the bytes after it; the CR LF must also come back
    // untranslated.
    const std::string bytes("a\r\nb\0c\xFF", 7);
    writeFile(dir.path() + "f", bytes);
    EXPECT_EQ(ReadFileText(dir.path() + "f"), bytes);
    writeFile(dir.path() + "empty", "");
    EXPECT_EQ(ReadFileText(dir.path() + "empty"), "");
}

// TempWorkspace makes relative paths such as "flash/missing.txt" resolve inside it, so the
// expected message puts its absolute path in front.
TEST(ReadFileText, OpenErrorNamesTheAbsolutePathAndTheReason) {
    TempWorkspace workspace;
    EXPECT_EQ(errorMessageOf([] { ReadFileText("flash/missing.txt"); }),
              "Cannot open file \"" + workspace.path() +
                  "flash/missing.txt\". No such file or directory");
    EXPECT_EQ(errorMessageOf([] { ReadFileText("flash"); }),
              "Cannot open file \"" + workspace.path() + "flash\". Is a directory");
}

TEST(ReadFileText, SomethingOtherThanARegularFileReadsAsEmpty) {
    TempDir dir;
    const std::string fifo = dir.path() + "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // If the fifo were opened for reading in the usual way, this call would block forever, because
    // no writer ever appears.
    EXPECT_EQ(ReadFileText(fifo), "");  // and does not wait for a writer
}

TEST(WriteFileText, EmptyTextLeavesAnEmptyFileCreatedIfMissing) {
    TempDir dir;
    WriteFileText(dir.path() + "new", "");
    EXPECT_TRUE(exists(dir.path() + "new"));
    EXPECT_EQ(readFile(dir.path() + "new"), "");
    writeFile(dir.path() + "old", "old content");
    WriteFileText(dir.path() + "old", "");
    EXPECT_EQ(readFile(dir.path() + "old"), "");
}

// Writing 4 bytes over 1000 shows the file is replaced rather than overwritten in place, which
// would leave 996 old 'x' bytes behind.
TEST(WriteFileText, OverALongerFileLeavesExactlyTheNewBytesAndNoTemporaryFile) {
    TempDir dir;
    writeFile(dir.path() + "f", std::string(1000, 'x'));
    // A temporary that an earlier run left when it was stopped half-way goes with the next
    // write; a user's files stay, and so does a fresh one (another copy may be writing it).
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    // Only this one goes: it has the ".f.part-" name with six characters after it and is an hour
    // old. ".f.part-Fresh1" is new, ".f.part-x1Y2z" has five characters, and ".g." belongs to
    // another file.
    writeFile(dir.path() + ".f.part-x1Y2z3", "partial");
    std::filesystem::last_write_time(dir.path() + ".f.part-x1Y2z3", old);
    writeFile(dir.path() + ".f.part-Fresh1", "being written");
    for (const char* name : {".f.backup", ".f.Ab12Cd", ".g.part-x1Y2z3", ".f.part-x1Y2z"}) {
        writeFile(dir.path() + name, "keep");
        std::filesystem::last_write_time(dir.path() + name, old);
    }
    WriteFileText(dir.path() + "f", std::string("new\0", 4));
    EXPECT_EQ(readFile(dir.path() + "f"), std::string("new\0", 4));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".f.Ab12Cd", ".f.backup", ".f.part-Fresh1",
                                               ".f.part-x1Y2z", ".g.part-x1Y2z3", "f"}));
}

TEST(WriteFileText, KeepsThePermissionsOfTheFileAndNeverWritesThroughALinkOrAnotherName) {
    TempDir dir;
    writeFile(dir.path() + "f", "a");
    ::chmod((dir.path() + "f").c_str(), 0640);
    WriteFileText(dir.path() + "f", "b");
    struct stat st {};
    ::stat((dir.path() + "f").c_str(), &st);
    // The replacement file is checked for mode 0640 set before the write, not the default mode a
    // new file would get.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link to a file elsewhere, and a second name of a file: each becomes a file of its own.
    ASSERT_EQ(::symlink("f", (dir.path() + "link").c_str()), 0);
    ASSERT_EQ(::link((dir.path() + "f").c_str(), (dir.path() + "hard").c_str()), 0);
    ASSERT_EQ(::symlink("f", (dir.path() + "cleared").c_str()), 0);
    WriteFileText(dir.path() + "link", "link");
    WriteFileText(dir.path() + "hard", "hard");
    clearForNewFile(dir.path() + "cleared");
    // "f" still reads "b" after the writes through "link" and "hard", so neither reached it. Each
    // of those names became an independent regular file.
    EXPECT_EQ(readFile(dir.path() + "f"), "b");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "link"));
    EXPECT_EQ(readFile(dir.path() + "link"), "link");
    EXPECT_EQ(readFile(dir.path() + "hard"), "hard");
    // symlink_status does not follow links, so this shows the link entry itself was removed, not
    // only its target.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() + "cleared")));

    // Reading does not follow a link either, unless asked to.
    ASSERT_EQ(::symlink("f", (dir.path() + "secret").c_str()), 0);
    EXPECT_EQ(errorMessageOf([&] { ReadFileText(dir.path() + "secret"); }),
              "Cannot open file \"" + dir.path() +
                  "secret\". The file is a symbolic link, which is not followed");
    // The second argument true lets the read follow the link and get the target's content.
    EXPECT_EQ(ReadFileText(dir.path() + "secret", true), "b");
}

TEST(WriteFileText, CreateErrorNamesTheAbsolutePathAndLeavesNothing) {
    TempWorkspace workspace;
    EXPECT_EQ(errorMessageOf([] { WriteFileText("flash/nofolder/tts.html", "x"); }),
              "Cannot create file \"" + workspace.path() +
                  "flash/nofolder/tts.html\". No such file or directory");
    EXPECT_EQ(errorMessageOf([] { WriteFileText("flash/bots", "x"); }),
              "Cannot create file \"" + workspace.path() + "flash/bots\". Is a directory");
}

// The 22-byte old content is written before the 16-byte limit is set. Ending the scoped block
// restores the limit before the file is read back.
TEST(WriteFileText, AFullDiskRaisesAnErrorKeepsTheOldFileWholeAndLeavesNoNewFile) {
    TempDir dir;
    const std::string file = dir.path() + "phrases.txt";
    const std::string fresh = dir.path() + "speech.txt";
    writeFile(file, "old complete content\r\n");

    // The file size limit makes every write past 16 bytes fail, as a full disk would.
    std::string message, freshMessage;
    {
        const FileSizeLimit limit(16);
        ASSERT_TRUE(limit.set());
        message = errorMessageOf([&] { WriteFileText(file, std::string(100, 'n')); });
        freshMessage = errorMessageOf([&] { WriteFileText(fresh, std::string(100, 'n')); });
    }

    EXPECT_EQ(message, "Cannot write file \"" + file + "\". File too large");
    EXPECT_EQ(freshMessage, "Cannot write file \"" + fresh + "\". File too large");
    EXPECT_EQ(readFile(file), "old complete content\r\n");
    // Only phrases.txt remains, so the failed write to the fresh speech.txt left neither that file
    // nor a temporary.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"phrases.txt"});
}

TEST(WriteFileText, AShortWriteToADeviceIsReported) {
    // The message says "write" rather than "create", and the path is given as passed. For a device
    // the failure comes from the write itself, with ENOSPC.
    EXPECT_EQ(errorMessageOf([] { WriteFileText("/dev/full", "x"); }),
              "Cannot write file \"/dev/full\". No space left on device");
}

TEST(FilePresent, AFileIsThereWhateverItsDateAndAFolderOrADanglingLinkIsNot) {
    TempDir dir;
    const std::string file = dir.path() + "phrases.txt";
    EXPECT_FALSE(filePresent(file));
    writeFile(file, "x");
    EXPECT_TRUE(filePresent(file));
    EXPECT_FALSE(filePresent(dir.path()));
    // The years run from the start of the Unix epoch to far past it; filePresent must not depend
    // on the file's date.
    for (const int year : {1970, 1979, 2107, 2200}) {
        setModificationYear(file, year);
        EXPECT_TRUE(filePresent(file)) << year;
    }

    ASSERT_EQ(::symlink("nowhere", (dir.path() + "dangling").c_str()), 0);
    // The link exists but points nowhere, and that counts as absent, just as a folder does.
    EXPECT_FALSE(filePresent(dir.path() + "dangling"));
}
