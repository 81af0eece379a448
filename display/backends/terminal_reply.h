#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The terminal's answers to the questions the terminal backend asks when
// it starts (what the terminal can draw), told apart from the keys that
// the user typed meanwhile, which are kept as they came.
//
// The device attributes (ESC [ c) are asked last: every terminal answers
// them, and in order, so once they are in, every other answer that is
// coming has come.
class TerminalReplies {
  public:
    // Bytes as read from the terminal; a reply cut at the end waits for
    // the rest.
    void feed(std::string_view bytes);
    // No more bytes are coming: what is held counts as typed.
    void give_up();

    bool attributes_came() const { return attributes_came_; }
    // The numbers of the device attributes reply (ESC [ ? 62 ; 4 c gives
    // 62 and 4).
    bool has_attribute(int attribute) const;
    // Sixel colour registers, from ESC [ ? 1 ; 0 ; n S.
    std::optional<int> colour_registers() const { return colour_registers_; }
    // The text area in pixels, from ESC [ 4 ; height ; width t.
    std::optional<int> area_width_px() const { return area_width_px_; }
    std::optional<int> area_height_px() const { return area_height_px_; }

    // The typed bytes so far, taken out.
    std::string take_typed();

  private:
    void parse(bool complete);
    // The length of the reply or key sequence at `at` (an ESC); 0 when it
    // is cut off by the end of what came.
    std::size_t take_sequence(std::size_t at, bool complete);

    std::string held_;
    std::string typed_;
    bool attributes_came_ = false;
    std::vector<int> attributes_;
    std::optional<int> colour_registers_;
    std::optional<int> area_width_px_;
    std::optional<int> area_height_px_;
};
