#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "common/failure.h"
#include "quodex/conversion.h"
#include "support/closed_files.h"
#include "support/memory_console.h"
#include "support/process.h"
#include "support/raised_error.h"
#include "support/scoped_failure_handler.h"

namespace {

// A data file of `size` bytes that holds `tail` at its end and nothing but
// a hole before it, so that it costs no disk space.
void make_sparse_file(const std::string& path, off_t size, const std::string& tail) {
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(ftruncate(descriptor, size), 0);
    ASSERT_EQ(pwrite(descriptor, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(descriptor);
}

std::string bytes_at(const std::string& path, off_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    int descriptor = open(path.c_str(), O_RDONLY);
    ssize_t got = pread(descriptor, bytes.data(), count, offset);
    close(descriptor);
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

// Counts the progress lines in the bytes of redirected output.
int count_lines(const std::string& bytes) {
    int lines = 0;
    for (std::size_t at = 0; (at = bytes.find("% done...   \r\n", at)) != std::string::npos; ++at)
        ++lines;
    return lines;
}

class QuodexConversion : public ::testing::Test {
  private:
    ScopedFailureHandler raised_errors_thrown_;

  protected:
    ScopedTempDir directory_;

  private:
    ClosedFilesAtEnd closed_files_;
};

// Past 2^24 single precision can no longer step by 3 (the output position)
// or by 2 (the input position); both counters must stay exact there. The
// loop starts a few words before each limit, on files that end just past
// it.
TEST_F(QuodexConversion, CountersStayExactPastTwoToTheTwentyFour) {
    struct Case {
        const char* limit;
        std::int64_t first_input;  // odd: the high byte of a word
        off_t size;                // the data file ends here
    };
    const Case cases[] = {
        {"output position", 11'184'781, 11'184'831},  // red bytes 16,777,171 on
        {"input position", 16'777'181, 16'777'251},
        {"both, odd size", 16'777'181, 16'777'250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const std::string data = directory_.file("DATA.BIN");
        const std::string output = directory_.file("OUT.RAW");
        unlink(output.c_str());
        // Words from first_input to the end, each distinct: the word at
        // position p is (p * 7) & 0x7FFF.
        const std::int64_t words = (c.size - c.first_input + 2) / 2;
        std::string tail;
        for (std::int64_t p = c.first_input; p <= c.size; ++p) {
            const std::int64_t word_start = p - (p - c.first_input) % 2;
            const unsigned word = static_cast<unsigned>(word_start * 7) & 0x7FFFu;
            tail += static_cast<char>((p - c.first_input) % 2 == 0 ? word >> 8 : word & 0xFF);
        }
        make_sparse_file(data, c.size, tail);
        MemoryConsole& screen = use_memory_console(80, 25, {1, 1}, true);
        open_for_bytes(data, data_file);
        open_for_bytes(output, output_file);
        const std::int64_t first_red = (c.first_input - 1) / 2 * 3 + 1;
        convert_colour_words(
            {static_cast<Working>(c.first_input), static_cast<Working>(first_red)});
        close_file({data_file, output_file});

        std::string expected;
        for (std::int64_t w = 0; w < words; ++w) {
            const std::int64_t p = c.first_input + 2 * w;
            // The last word of an odd-sized file has no low byte in the file.
            const unsigned word = static_cast<unsigned>(p * 7) & 0x7FFFu;
            const unsigned low = p + 1 <= c.size ? (word & 0xFF) : 0;
            const unsigned stored = (word & 0xFF00u) | low;
            expected += static_cast<char>((stored & 31) * 8);
            expected += static_cast<char>(((stored >> 5) & 31) * 8);
            expected += static_cast<char>(((stored >> 10) & 31) * 8);
        }
        EXPECT_EQ(bytes_at(output, first_red - 1, expected.size() + 10), expected);
        EXPECT_EQ(count_lines(screen.bytes()), words);
    }
}

TEST_F(QuodexConversion, EndsWithOverflowWhenTheOutputPositionLeavesThirtyTwoBits) {
    // The red byte of this word would be at 2,147,483,647 (it fits); its
    // green byte would not. Nothing of the pixel is written.
    const std::string data = directory_.file("DATA.BIN");
    const std::string output = directory_.file("OUT.RAW");
    make_sparse_file(data, 4, std::string("\x7F\xFF\x7F\xFF", 4));
    use_memory_console(80, 25, {1, 1}, true);
    open_for_bytes(data, data_file);
    open_for_bytes(output, output_file);
    try {
        convert_colour_words({1, 2'147'483'647});
        FAIL() << "no failure";
    } catch (const RaisedError& raised) {
        EXPECT_EQ(raised.number, ErrorNumber::overflow);
    }
    close_file();
    EXPECT_EQ(read_file(output), "");
}

}  // namespace
