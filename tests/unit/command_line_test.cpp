/*
 * Lays out arguments as main receives them and checks the single text read_command_line makes of
 * them: joined by blanks, without leading blanks, a-z upper-cased.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string read_of(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    // The pointers in argv lead into this string and the arguments, so both must live until the
    // call returns.
    std::string program = "velbrum";
    argv.push_back(program.data());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The count takes in the program name but not the closing null: two arguments give 3.
    return read_command_line(static_cast<int>(arguments.size() + 1), argv.data());
}

TEST(CommandLine, JoinsSkipsLeadingBlanksAndUpperCasesLetters) {
    struct Case {
        std::vector<std::string> arguments;
        std::string text;
    };
    const Case cases[] = {
        {{}, ""},
        {{""}, ""},
        {{"   "}, ""},
        {{"  game.dat"}, "GAME.DAT"},
        {{"pic.dat"}, "PIC.DAT"},
        {{"two", "words"}, "TWO WORDS"},
        {{"", "x"}, "X"},
        {{"trailing  "}, "TRAILING  "},
        {{"d\xe9j\xe0-vu_1.b\x01n"}, "D\xe9J\xe0-VU_1.B\x01N"},  // only a-z change
    };
    for (const Case& c : cases) EXPECT_EQ(read_of(c.arguments), c.text);
}

}  // namespace
