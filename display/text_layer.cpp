/*
 * Draws characters at the text position and steps it on; the wrap after column 40 waits for the
 * next character, so a full row does not scroll at once.
 */
#include "display/text_layer.h"

#include "display/font.h"

void TextLayer::write_glyph(std::uint8_t code) {
    if (position_.column > text_columns) end_line();
    model_.draw_cell(position_.row, position_.column, glyph_of(code), code);
    ++position_.column;
}

void TextLayer::end_line() {
    position_.column = 1;
    if (position_.row >= text_window_rows) {
        model_.scroll_text_window();
        position_.row = text_window_rows;
    } else {
        ++position_.row;
    }
}

void TextLayer::clear_window() { model_.clear_text_window(); }
