/*
 * Checks on a real pseudo-terminal that RawMode sets what each mode asks for and puts back what it
 * found. The fixture opens both ends and records the terminal's settings before a test body runs;
 * the tests take a mode, read the settings back and compare them with that record. The settings
 * are given back in three ways: by give_back(), by undo_terminal_changes() and by the end of the
 * owner's scope. A pipe and an invalid descriptor stand for input that is no terminal.
 */
#include "terminal/raw_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "terminal/terminal_guard.h"

namespace {

// Both ends of a pseudo-terminal: the test types into `typing`, the mode
// is taken on `terminal`.
class RawModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The terminal end can be opened only after grantpt and unlockpt. O_NOCTTY keeps either
        // end from becoming the controlling terminal of the test process.
        typing_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(typing_, 0);
        ASSERT_EQ(grantpt(typing_), 0);
        ASSERT_EQ(unlockpt(typing_), 0);
        terminal_ = open(ptsname(typing_), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal_, 0);
        ASSERT_EQ(tcgetattr(terminal_, &found_), 0);
    }
    void TearDown() override {
        close(terminal_);
        close(typing_);
    }

    termios settings() const {
        termios now{};
        tcgetattr(terminal_, &now);
        return now;
    }
    bool same_as_found() const {
        termios now = settings();
        return now.c_lflag == found_.c_lflag && now.c_iflag == found_.c_iflag &&
               now.c_cc[VMIN] == found_.c_cc[VMIN] && now.c_cc[VQUIT] == found_.c_cc[VQUIT];
    }
    // Waits up to 50 ms, so a true answer comes at once and a false one costs the whole wait.
    bool input_waiting() const {
        pollfd waiting{terminal_, POLLIN, 0};
        return poll(&waiting, 1, 50) > 0;
    }

    int typing_ = -1;
    int terminal_ = -1;
    termios found_{};
};

TEST_F(RawModeTest, TakesEachModeFromTheSettingsFoundAndGivesThemBack) {
    RawMode mode;
    ASSERT_TRUE(mode.take(terminal_, TerminalMode::picture_keys));
    termios s = settings();
    EXPECT_EQ(s.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(s.c_lflag & ISIG, 0u);
    EXPECT_EQ(s.c_cc[VMIN], 0);

    mode.set(TerminalMode::picture_keys_signal_keys_as_keys);
    EXPECT_EQ(settings().c_lflag & ISIG, 0u);

    mode.set(TerminalMode::between_replies);
    s = settings();
    EXPECT_EQ(s.c_lflag, found_.c_lflag);
    // The local flags are as found here, so the quit key is switched off through its control
    // character and not through ISIG.
    EXPECT_EQ(s.c_cc[VQUIT], _POSIX_VDISABLE);

    mode.give_back();
    EXPECT_FALSE(mode.taken());
    EXPECT_TRUE(same_as_found());
}

TEST_F(RawModeTest, AnEndOfTheProgramGivesTheModeBackOnceForItsOwner) {
    RawMode mode;
    ASSERT_TRUE(mode.take(terminal_, TerminalMode::reply_keys));
    undo_terminal_changes();
    EXPECT_TRUE(same_as_found());
    // What someone sets after the end is not overwritten by the owner's
    // own give-back.
    termios later = found_;
    // A second give-back would write the found settings again and so undo this change.
    later.c_lflag &= static_cast<tcflag_t>(~ECHO);
    tcsetattr(terminal_, TCSANOW, &later);
    mode.give_back();
    EXPECT_EQ(settings().c_lflag & ECHO, 0u);
}

TEST_F(RawModeTest, TheQuietModeDiscardsWhatWasTypedAtItsEnd) {
    {
        RawMode mode;
        ASSERT_TRUE(mode.take(terminal_, TerminalMode::quiet, TypedAtEnd::discard));
        EXPECT_EQ(settings().c_lflag & (ECHO | ECHONL), 0u);
        // The carriage return acts as Enter: a terminal that reads by lines reports no input until
        // a line is complete.
        ASSERT_EQ(write(typing_, "ls\r", 3), 3);
        ASSERT_TRUE(input_waiting());
    }
    // The end of the inner scope has destroyed the RawMode; no give_back() was called.
    EXPECT_TRUE(same_as_found());
    EXPECT_FALSE(input_waiting());
}

TEST(RawMode, NoTerminalNoChange) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    RawMode mode;
    EXPECT_FALSE(mode.take(pipe_ends[0], TerminalMode::reply_keys));
    EXPECT_FALSE(mode.take(-1, TerminalMode::reply_keys));
    EXPECT_FALSE(mode.taken());
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

}  // namespace
