#pragma once

#include "common/text_grid.h"
#include "display/screen_model.h"

// The text layer of the graphics screen: 40x25 cells drawn into the model,
// with the text window of rows 1 to 24. The console prints into it while
// the graphics screen is in use.
class TextLayer final : public TextGrid {
  public:
    explicit TextLayer(ScreenModel& model) : model_(model) {}

    int columns() const override { return text_columns; }
    int rows() const override { return text_rows; }
    TextPosition position() const override { return position_; }
    void set_position(TextPosition position) override { position_ = position; }

    void write_glyph(std::uint8_t code) override;
    void end_line() override;
    void clear_window() override;

  private:
    ScreenModel& model_;
    TextPosition position_{1, 1};
};
