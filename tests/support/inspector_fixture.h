#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "common/byte_file.h"
#include "common/failure.h"
#include "display/display.h"
#include "display/screen_model.h"
#include "support/closed_files.h"
#include "support/headless_display.h"
#include "support/memory_console.h"
#include "support/process.h"
#include "support/raised_error.h"
#include "support/scoped_failure_handler.h"
#include "zorvanik/inspector_state.h"

// The inspector's pieces on a data file opened under number 1 and the
// headless graphics screen, with the console's text going to the picture's
// text layer. Raised errors are thrown, so that a test can see them.
class InspectorFixture : public ::testing::Test {
  protected:
    InspectorFixture() {
        use_memory_console(80, 25);
        inspector = InspectorState{};
    }

    // Writes the data file, opens it and enters the graphics screen.
    void open_data(const std::string& bytes) {
        const std::string path = directory_.file("DATA.BIN");
        write_file(path, bytes);
        open_for_bytes(path, data_file);
        enter_graphics_screen();
    }

    const ScreenModel& screen() const { return *graphics_screen_model(); }

    // The characters the text layer shows on a row, columns `from` to `to`.
    std::string text_at(int row, int from, int to) const {
        std::string text;
        for (int column = from; column <= to; ++column) {
            std::optional<std::uint8_t> code = screen().cell_character(row, column);
            text += code ? static_cast<char>(*code) : '?';
        }
        return text;
    }

  private:
    ScopedFailureHandler raised_errors_thrown_;

  protected:
    ScopedTempDir directory_;

  private:
    ClosedFilesAtEnd closed_files_;
    // Left before the files are closed.
    HeadlessDisplay display_;

    // The keys are the tests' own: none waits on standard input, and every
    // view is drawn.
    struct EveryViewDrawn {
        EveryViewDrawn() { set_picture_skipping(PictureSkipping::show_every); }
        ~EveryViewDrawn() { set_picture_skipping(before); }
        PictureSkipping before = picture_skipping();
    } every_view_drawn_;
};
