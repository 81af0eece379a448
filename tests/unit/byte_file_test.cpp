/*
 * Exercises numbered byte files against a real file system: names go in through open_for_bytes,
 * bytes are read and written at positions that start at 1, and refusals come back as error numbers
 * picked up by error_of. The tests set up files in a temporary directory, then compare what the
 * calls report with what is really on disk. Which numbers are open is state shared by the whole
 * process, so a number must be closed before it can be opened again. Checks that need other
 * permissions or mounts run in a forked child, which sends its findings back as text for the
 * parent to compare.
 */
#include "common/byte_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "common/failure.h"
#include "support/closed_files.h"
#include "support/process.h"
#include "support/raised_error.h"
#include "support/scoped_failure_handler.h"

namespace {

constexpr FileNumber one{1};
constexpr FileNumber two{2};
constexpr std::int32_t last_position = std::numeric_limits<std::int32_t>::max();

FilePosition at(std::int32_t position) { return FilePosition{position}; }

// Reads through the number under test, so one comparison covers both the size and the bytes. The
// size is taken once and positions run from 1 up to and including it: "game" has size 4 and is
// read at 1, 2, 3 and 4. An empty file gives an empty string.
std::string bytes_of(FileNumber number) {
    std::string bytes;
    const std::int32_t size = file_size(number);
    for (std::int32_t p = 1; p <= size; ++p)
        bytes += static_cast<char>(read_byte_at(number, at(p)));
    return bytes;
}

// Raised errors are observed as exceptions; every test ends with all files
// closed, so that the numbers are free for the next.
class ByteFile : public testing::Test {
  protected:
    // The name is appended as it stands, so its case and backslashes reach open_for_bytes
    // unchanged. The std::filesystem calls here are given forward slashes, since on this platform
    // a backslash is an ordinary character to them.
    std::string in_dir(const std::string& name) const { return dir.path() + "/" + name; }

  private:
    ScopedFailureHandler raised_errors_thrown_;

  protected:
    ScopedTempDir dir;

  private:
    // Members are destroyed in reverse order of declaration, so this one goes first, while the
    // directory and the failure handler still exist. Moving it above them would change that.
    ClosedFilesAtEnd closed_files_;
};

// A refused open must also leave its number unopened, which is why file_size is asked after each
// attempt and has to refuse the number too.
TEST_F(ByteFile, NamesAndNumbersRefusedBeforeTheFileSystemIsAsked) {
    struct Case {
        const char* name;
        std::int16_t number;
        ErrorNumber expected;
    };
    // Number 0 shows how far a name gets. "A.B\C" with 0 gives the number error, so the name
    // itself passed; "A+B" with 0 gives the name error, so the name was judged first. The empty
    // name is the odd one: it gets the number error although 1 is a good number.
    const Case cases[] = {
        {"", 1, ErrorNumber::bad_file_name_or_number},
        {"A*B", 1, ErrorNumber::bad_file_name},
        {"A?B", 1, ErrorNumber::bad_file_name},
        {"SUB\\A*", 1, ErrorNumber::bad_file_name},
        {"A+B.RAW", 1, ErrorNumber::bad_file_name},
        {"A;B", 1, ErrorNumber::bad_file_name},
        {"A|B", 1, ErrorNumber::bad_file_name},
        {"A\"B", 1, ErrorNumber::bad_file_name},
        {"A\037B", 1, ErrorNumber::bad_file_name},
        {"AB:C", 1, ErrorNumber::bad_file_name},
        {"NAME.V2.RAW", 1, ErrorNumber::bad_file_name},
        {".HIDDEN", 1, ErrorNumber::bad_file_name},
        {"...", 1, ErrorNumber::bad_file_name},
        {"A.B\\C", 0, ErrorNumber::bad_file_name_or_number},  // a dot in a directory is fine
        {"..\\X", 1, ErrorNumber::bad_file_name},
        {"A/../../X", 1, ErrorNumber::bad_file_name},
        {"/..", 1, ErrorNumber::bad_file_name},
        {"SCRN:", 1, ErrorNumber::bad_file_mode},
        {"scrn:", 1, ErrorNumber::bad_file_mode},
        {"Lpt1:", 1, ErrorNumber::bad_file_mode},
        {"KYBD:", 1, ErrorNumber::bad_file_mode},
        {"COM1:9600,N,8,1", 1, ErrorNumber::bad_file_mode},
        {"PIPE:", 1, ErrorNumber::device_unavailable},
        {"pipe:X", 1, ErrorNumber::device_unavailable},
        {"D:X", 1, ErrorNumber::device_unavailable},
        {"d:\\X", 1, ErrorNumber::device_unavailable},
        {"1:X", 1, ErrorNumber::device_unavailable},
        // The order of the checks: name rules, the drive, the number, and
        // only then the device word.
        {"D:A+B", 1, ErrorNumber::bad_file_name},
        {"A+B", 0, ErrorNumber::bad_file_name},
        {"D:X", 0, ErrorNumber::device_unavailable},
        {"SCRN:", 0, ErrorNumber::bad_file_name_or_number},
        {"PIPE:", 256, ErrorNumber::bad_file_name_or_number},
        {"X", 0, ErrorNumber::bad_file_name_or_number},
        {"X", 256, ErrorNumber::bad_file_name_or_number},
        {"X", -1, ErrorNumber::bad_file_name_or_number},
    };
    for (const Case& c : cases) {
        const FileNumber number{c.number};
        EXPECT_EQ(error_of([&] { open_for_bytes(c.name, number); }), c.expected) << c.name;
        EXPECT_EQ(error_of([&] { file_size(number); }), ErrorNumber::bad_file_name_or_number)
            << c.name;
    }
}

// Two refusals are told apart. A directory on the way that is absent, or is really a file as in
// FILE.DAT\X, gives path_not_found; a name that leads to a directory gives path_file_access_error.
// The directory is created as "sub" and asked for as "SUB", so the lookup without regard to case
// takes part here as well.
TEST_F(ByteFile, FileSystemRefusals) {
    std::filesystem::create_directory(in_dir("sub"));
    write_file(in_dir("FILE.DAT"), "x");
    struct Case {
        // An owning string, because in_dir returns a temporary that is gone once the table has
        // been built.
        std::string name;
        ErrorNumber expected;
    };
    const Case cases[] = {
        {in_dir("NODIR/X"), ErrorNumber::path_not_found},
        {in_dir("NODIR\\SUB\\X"), ErrorNumber::path_not_found},
        {in_dir("A*\\X"),
         ErrorNumber::path_not_found},  // a wildcard in a directory is a plain name
        {in_dir("FILE.DAT\\X"), ErrorNumber::path_not_found},
        {dir.path(), ErrorNumber::path_file_access_error},
        {in_dir("SUB"), ErrorNumber::path_file_access_error},
        {in_dir("SUB\\"), ErrorNumber::path_file_access_error},
        {in_dir("SUB\\X\\.."), ErrorNumber::path_file_access_error},
        {"/", ErrorNumber::path_file_access_error},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { open_for_bytes(c.name, one); }), c.expected) << c.name;
        EXPECT_EQ(error_of([&] { file_size(one); }), ErrorNumber::bad_file_name_or_number)
            << c.name;
    }
    // The refused opens must leave nothing behind: no directory made on the way to a file, and no
    // X from the name that steps back out of it.
    EXPECT_FALSE(std::filesystem::exists(in_dir("NODIR")));
    EXPECT_FALSE(std::filesystem::exists(in_dir("sub/X")));
}

TEST_F(ByteFile, MissingFileIsCreatedEmptyAndExistingOneKept) {
    open_for_bytes(in_dir("NEW.RAW"), one);
    EXPECT_EQ(file_size(one), 0);
    EXPECT_EQ(read_byte_at(one, at(1)), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(in_dir("NEW.RAW")));

    write_file(in_dir("TEN.DAT"), "0123456789");
    open_for_bytes(in_dir("TEN.DAT"), two);
    EXPECT_EQ(bytes_of(two), "0123456789");
}

// Position 1 replaces a byte and leaves the size at 10, and position 11, one past the end, makes
// it 11. Writing at 3 in an empty file fills positions 1 and 2 with zero bytes.
TEST_F(ByteFile, WritesReplaceBytesAndGrowTheFile) {
    write_file(in_dir("TEN.DAT"), "0123456789");
    open_for_bytes(in_dir("TEN.DAT"), one);
    write_byte_at(one, at(1), 'A');
    EXPECT_EQ(file_size(one), 10);
    EXPECT_EQ(read_file(in_dir("TEN.DAT")), "A123456789");
    write_byte_at(one, at(11), 'B');
    EXPECT_EQ(file_size(one), 11);
    EXPECT_EQ(read_file(in_dir("TEN.DAT")), "A123456789B");

    open_for_bytes(in_dir("GAP.RAW"), two);
    write_byte_at(two, at(3), 'C');
    EXPECT_EQ(file_size(two), 3);
    // The length is given because a string built from the literal alone would stop at its first
    // zero byte and be empty.
    EXPECT_EQ(read_file(in_dir("GAP.RAW")), std::string("\0\0C", 3));
}

// Reading past the end is no error and does not grow the file, which still has size 2 after a read
// at the highest position. A caller who must tell such a 0 from a stored zero byte has to ask
// file_size.
TEST_F(ByteFile, ReadsAtOrBeyondTheEndGiveZero) {
    write_file(in_dir("SMALL.DAT"), "ab");
    open_for_bytes(in_dir("SMALL.DAT"), one);
    EXPECT_EQ(read_byte_at(one, at(2)), 'b');
    EXPECT_EQ(read_byte_at(one, at(3)), 0);
    EXPECT_EQ(read_byte_at(one, at(last_position)), 0);
    EXPECT_EQ(file_size(one), 2);
}

// The bad position wins over a number that is not open (9) or out of range (0 and 300). The lowest
// 32-bit value is among the positions because taking 1 from it would overflow.
TEST_F(ByteFile, PositionsBelowOneAreRefusedBeforeTheNumber) {
    open_for_bytes(in_dir("A.DAT"), one);
    for (std::int32_t position : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
        for (FileNumber number : {one, FileNumber{9}, FileNumber{0}, FileNumber{300}}) {
            EXPECT_EQ(error_of([&] { read_byte_at(number, at(position)); }),
                      ErrorNumber::bad_record_number)
                << position << " " << number.value;
            EXPECT_EQ(error_of([&] { write_byte_at(number, at(position), 1); }),
                      ErrorNumber::bad_record_number)
                << position << " " << number.value;
        }
    }
    // None of the refused writes reached the file that was open.
    EXPECT_EQ(file_size(one), 0);
}

// A number that is merely free, such as two, gets the same error as 0, 256 and -1, which cannot be
// opened at all. In same_file the first number is open, so the refusal comes from the second.
TEST_F(ByteFile, NumbersThatAreNotOpen) {
    open_for_bytes(in_dir("A.DAT"), one);
    for (FileNumber number :
         {two, FileNumber{0}, FileNumber{255}, FileNumber{256}, FileNumber{-1}}) {
        EXPECT_EQ(error_of([&] { read_byte_at(number, at(1)); }),
                  ErrorNumber::bad_file_name_or_number)
            << number.value;
        EXPECT_EQ(error_of([&] { write_byte_at(number, at(1), 1); }),
                  ErrorNumber::bad_file_name_or_number)
            << number.value;
        EXPECT_EQ(error_of([&] { file_size(number); }), ErrorNumber::bad_file_name_or_number)
            << number.value;
        EXPECT_EQ(error_of([&] { same_file(one, number); }), ErrorNumber::bad_file_name_or_number)
            << number.value;
    }
}

TEST_F(ByteFile, OneFileUnderTwoNumbers) {
    open_for_bytes(in_dir("SHARED.DAT"), one);
    // A number in use is refused whatever the name. "SCRN:" would give bad_file_mode on a free
    // number, so this check comes before the device word.
    for (const std::string& name :
         {in_dir("SHARED.DAT"), in_dir("OTHER.DAT"), std::string("SCRN:")}) {
        EXPECT_EQ(error_of([&] { open_for_bytes(name, one); }), ErrorNumber::file_already_open)
            << name;
    }
    open_for_bytes(in_dir("SHARED.DAT"), two);
    write_byte_at(one, at(2), 'x');
    EXPECT_EQ(read_byte_at(two, at(2)), 'x');
    EXPECT_EQ(file_size(two), 2);
    write_byte_at(two, at(1), 'y');
    EXPECT_EQ(read_byte_at(one, at(1)), 'y');
    EXPECT_TRUE(same_file(one, two));

    // Number two has to be released first, or the open below would be refused with
    // file_already_open.
    close_file({two});
    open_for_bytes(in_dir("OTHER.DAT"), two);
    EXPECT_FALSE(same_file(one, two));
}

TEST_F(ByteFile, EveryAccessReachesTheFileAtOnce) {
    // Another program's writes are seen, and ours are in the file before
    // the call returns: nothing is held back, so nothing is lost when the
    // program ends on a failure.
    write_file(in_dir("LIVE.DAT"), "abc");
    open_for_bytes(in_dir("LIVE.DAT"), one);
    // This read comes before the outside write on purpose: if bytes were kept in memory, the next
    // read would still give 'a'.
    EXPECT_EQ(read_byte_at(one, at(1)), 'a');
    write_file(in_dir("LIVE.DAT"), "XYZW");
    EXPECT_EQ(read_byte_at(one, at(1)), 'X');
    EXPECT_EQ(file_size(one), 4);
    write_byte_at(one, at(5), 'v');
    EXPECT_EQ(read_file(in_dir("LIVE.DAT")), "XYZWv");
}

TEST_F(ByteFile, CloseOfNumbersThatAreNotOpenDoesNothing) {
    open_for_bytes(in_dir("A.DAT"), one);
    open_for_bytes(in_dir("B.DAT"), two);
    // The list mixes a free number, a duplicate and numbers out of range, and the one open number
    // in it is still closed. Two is not listed and stays open.
    close_file({FileNumber{7}, one, one, FileNumber{0}, FileNumber{300}});
    EXPECT_EQ(error_of([&] { file_size(one); }), ErrorNumber::bad_file_name_or_number);
    EXPECT_EQ(file_size(two), 0);
    // One is opened again so that the call without a list has two files to close. The last call
    // then finds nothing open and must be silent.
    open_for_bytes(in_dir("B.DAT"), one);
    close_file();
    for (FileNumber number : {one, two}) {
        EXPECT_EQ(error_of([&] { file_size(number); }), ErrorNumber::bad_file_name_or_number)
            << number.value;
    }
    close_file();
}

// /dev/full can be opened, but writes to it fail for lack of space, which gives the error without
// filling a disk. The other open file must stay usable.
TEST_F(ByteFile, DiskFullClosesTheFileAndFreesItsNumber) {
    open_for_bytes(in_dir("KEPT.DAT"), two);
    write_byte_at(two, at(1), 'k');
    open_for_bytes("/dev/full", one);
    EXPECT_EQ(error_of([&] { write_byte_at(one, at(1), 'x'); }), ErrorNumber::disk_full);
    EXPECT_EQ(error_of([&] { file_size(one); }), ErrorNumber::bad_file_name_or_number);
    EXPECT_EQ(read_byte_at(two, at(1)), 'k');
    // Opening succeeds only if the failed write gave the number back; otherwise it would raise
    // file_already_open.
    open_for_bytes("/dev/full", one);
}

TEST_F(ByteFile, SizeOf2GiBOrMoreOverflows) {
    // Sparse files: the size is all that is asked of them.
    open_for_bytes(in_dir("HUGE.DAT"), one);
    std::filesystem::resize_file(in_dir("HUGE.DAT"), 2147483647u);
    EXPECT_EQ(file_size(one), 2147483647);
    EXPECT_EQ(read_byte_at(one, at(last_position)), 0);
    // One byte more than a signed 32-bit size can hold: 2147483647 was still reported above,
    // 2147483648 is not. Reads go on working, since the highest position still lies inside the
    // file.
    std::filesystem::resize_file(in_dir("HUGE.DAT"), 2147483648u);
    EXPECT_EQ(error_of([&] { file_size(one); }), ErrorNumber::overflow);
    EXPECT_EQ(read_byte_at(one, at(last_position)), 0);
}

// Command lines arrive upper-cased while this file system tells case apart.
TEST_F(ByteFile, NamesAreFoundWithoutRegardToCase) {
    std::filesystem::create_directory(in_dir("sub"));
    // Three spellings of one name test the choice between several matches. Upper-case letters come
    // before lower-case ones in byte order, so Many.dat precedes mAny.dat, which precedes
    // many.DAT.
    const struct {
        const char* file;
        const char* bytes;
    } files[] = {
        {"game.dat", "lower"}, {"Mixed.Dat", "mixed"},     {"BOTH.DAT", "upper"},
        {"both.dat", "lower"}, {"many.DAT", "third"},      {"mAny.dat", "second"},
        {"Many.dat", "first"}, {"sub/Inner.bin", "inner"},
    };
    for (const auto& f : files) write_file(in_dir(f.file), f.bytes);

    // With the directory's own path in upper case too, the parts of the path above the file must
    // also be matched without regard to case. The cast to unsigned char is needed because toupper
    // is undefined for negative values.
    std::string upper_dir = dir.path();
    for (char& c : upper_dir) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case {
        std::string name;
        const char* bytes;
    };
    const Case cases[] = {
        {in_dir("GAME.DAT"), "lower"},
        {in_dir("MIXED.DAT"), "mixed"},
        {in_dir("BOTH.DAT"), "upper"},  // an exact match wins
        {in_dir("both.dat"), "lower"},
        {in_dir("MANY.DAT"), "first"},  // the first in byte order
        {in_dir("SUB\\INNER.BIN"), "inner"},
        {in_dir("Sub/inner.BIN"), "inner"},
        {upper_dir + "\\SUB\\INNER.BIN", "inner"},
    };
    for (const Case& c : cases) {
        open_for_bytes(c.name, one);
        EXPECT_EQ(bytes_of(one), c.bytes) << c.name;
        close_file({one});
    }

    // For a new file, existing directories are matched without regard to case while the last part
    // keeps its spelling: SUB\NEW.RAW becomes sub/NEW.RAW, and no second directory SUB appears.
    open_for_bytes(in_dir("SUB\\NEW.RAW"), one);
    open_for_bytes(upper_dir + "/FRESH.RAW", two);
    EXPECT_TRUE(std::filesystem::exists(in_dir("sub/NEW.RAW")));
    EXPECT_FALSE(std::filesystem::exists(in_dir("SUB")));
    EXPECT_TRUE(std::filesystem::exists(in_dir("FRESH.RAW")));
    EXPECT_FALSE(std::filesystem::exists(in_dir("fresh.raw")));
}

// Switches the working directory for the whole process and puts the old one back at the end of the
// scope. As a local in a test it is destroyed before the fixture, so the process has left the
// temporary directory by the time that goes away.
class CurrentDirectory {
  public:
    explicit CurrentDirectory(const std::string& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

// The prefix C: in either case is dropped and the rest taken as an ordinary name: a relative one
// starts at the current directory, a full path stands as it is. Steps such as ".." and "." work
// along the way.
TEST_F(ByteFile, DriveCIsThisFileSystem) {
    std::filesystem::create_directory(in_dir("sub"));
    write_file(in_dir("sub/game.dat"), "game");
    const CurrentDirectory inside(dir.path());
    for (const std::string& name :
         {std::string("C:SUB\\GAME.DAT"), std::string("c:sub/../sub/GAME.DAT"),
          "C:" + in_dir("SUB\\GAME.DAT"), std::string("SUB/./GAME.DAT")}) {
        open_for_bytes(name, one);
        EXPECT_EQ(bytes_of(one), "game") << name;
        close_file({one});
    }
}

// Runs `check` in a child process and gives back what it reported.
std::string run_in_child(const std::function<std::string()>& check) {
    int channel[2];
    if (pipe(channel) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const std::string seen = check();
        ssize_t ignored = write(channel[1], seen.data(), seen.size());
        (void)ignored;
        // Ends the child without running exit handlers or flushing output buffers copied from the
        // parent, which would otherwise appear twice.
        _exit(0);
    }
    // The parent must give up its own write end, or the read loop would never see the end of the
    // data and would hang.
    close(channel[1]);
    std::string seen;
    char buffer[256];
    ssize_t count;
    while ((count = read(channel[0], buffer, sizeof buffer)) > 0)
        seen.append(buffer, static_cast<std::size_t>(count));
    close(channel[0]);
    int status = 0;
    // Waiting comes after the reading: a child with more to say than the pipe holds would block in
    // write while the parent waited for it.
    waitpid(child, &status, 0);
    return seen;
}

// Root is refused nothing by permission bits, so the checks run in a child
// that has become an ordinary user, and report back what they saw.
std::string run_as_ordinary_user(const std::function<std::string()>& check) {
    return run_in_child([&]() -> std::string {
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
            const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
            // The order matters: groups go first and the user last, because a process that has
            // given up root may no longer change its groups. On failure the returned text matches
            // no expected result, so the test fails rather than running its checks as root.
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                return "cannot drop root";
        }
        return check();
    });
}

// Turns a call into text that can pass through the pipe: "ok", or the error number in decimal,
// such as "75".
std::string outcome_of(const std::function<void()>& call) {
    const std::optional<ErrorNumber> error = error_of(call);
    return error ? std::to_string(static_cast<int>(*error)) : "ok";
}

TEST_F(ByteFile, AccessFallsBackToWhatThePermissionsAllow) {
    // Lets the ordinary user pass through the temporary directory to the files in it.
    chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directory(in_dir("closed"));
    chmod(in_dir("closed").c_str(), 0555);
    struct Case {
        const char* file;
        std::optional<mode_t> mode;  // none: the file does not exist
        const char* seen;            // the open, a read at position 1, a write there
    };
    // Each mode gives owner, group and others the same bits, so the outcome is the same whether or
    // not the child owns the file. The 97 is the byte 'a' that was written beforehand.
    const Case cases[] = {
        {"READ.DAT", 0444, "open ok, read 97, write 75"},
        {"WRITE.DAT", 0222, "open ok, read 75, write ok"},
        {"NONE.DAT", 0000, "open 75"},
        {"closed/NEW.DAT", std::nullopt, "open 75"},
    };
    for (const Case& c : cases) {
        if (c.mode) {
            write_file(in_dir(c.file), "a");
            // Set after the writing, since a mode without write permission would stop an ordinary
            // user from filling the file.
            chmod(in_dir(c.file).c_str(), *c.mode);
        }
        const std::string seen = run_as_ordinary_user([&] {
            std::string opened = outcome_of([&] { open_for_bytes(in_dir(c.file), one); });
            if (opened != "ok") return "open " + opened;
            std::string read;
            // Unlike outcome_of, this keeps the byte that was read, and puts the error number in
            // its place if the read is refused.
            const std::optional<ErrorNumber> error =
                error_of([&] { read = std::to_string(read_byte_at(one, at(1))); });
            if (error) read = std::to_string(static_cast<int>(*error));
            return "open ok, read " + read + ", write " +
                   outcome_of([&] { write_byte_at(one, at(1), 'b'); });
        });
        EXPECT_EQ(seen, c.seen) << c.file;
    }
    EXPECT_EQ(read_file(in_dir("READ.DAT")), "a");
    EXPECT_EQ(read_file(in_dir("WRITE.DAT")), "b");
    EXPECT_FALSE(std::filesystem::exists(in_dir("closed/NEW.DAT")));
}

// A read-only mount is a write-protected medium, whether the output file
// is new (its creation is refused) or there already (the open falls back to
// reading and the first write is refused): 70 "Permission denied" both
// times. The mount lives in the child's own mount table.
TEST_F(ByteFile, ReadOnlyMountIsAWriteProtectedMedium) {
    const std::string mounted = in_dir("medium");
    std::filesystem::create_directory(mounted);
    const std::string seen = run_in_child([&]() -> std::string {
        // The steps build on each other: a separate mount table, then private propagation so that
        // new mounts do not spread to the parent, then a small file system to work on. This takes
        // privileges the test may lack, so failure here leads to a skip, while a failed remount
        // counts as a test failure.
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "no mount";
        // The old file has to be written before the remount, while the medium still accepts
        // writes.
        write_file(mounted + "/OLD.RAW", "a");
        if (mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "no remount";
        std::string result =
            "new " + outcome_of([&] { open_for_bytes(mounted + "/NEW.RAW", two); });
        // Uses the number of the open just refused, so that refusal must have left it free.
        open_for_bytes(mounted + "/OLD.RAW", two);
        result += ", old read " + std::to_string(read_byte_at(two, at(1)));
        result += ", old write " + outcome_of([&] { write_byte_at(two, at(1), 'b'); });
        // Several bytes in one call, at positions 2 to 4 beyond the one-byte file, must be refused
        // with the same error as a single byte.
        result += ", old write of three " + outcome_of([&] {
                      write_bytes_at(two, {{at(2), 1}, {at(3), 2}, {at(4), 3}});
                  });
        return result;
    });
    if (seen == "no mount") GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(seen, "new 70, old read 97, old write 70, old write of three 70");
}

}  // namespace
