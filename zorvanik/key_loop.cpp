#include "zorvanik/key_loop.h"

#include <string>

#include "display/display.h"
#include "zorvanik/header_keys.h"
#include "zorvanik/inspector_state.h"
#include "zorvanik/palette_load.h"
#include "zorvanik/quit_path.h"
#include "zorvanik/replaced_view.h"
#include "zorvanik/status_lines.h"
#include "zorvanik/views.h"

namespace {

// Whether the key is the command's: its character, case-sensitively.
bool is_key(const Key& key, char command) {
    return key_character(key) == static_cast<std::uint8_t>(command);
}

void move_palette_location(Working step) {
    inspector.palette_location = store_counter(inspector.palette_location + step);
    load_palette();
    print_palette_line();
}

void change_width(Working step) {
    inspector.width = store_single(inspector.width + step);
    print_width_line();
}

void move_header(char key) {
    inspector.header = store_counter(inspector.header + *header_step(key, inspector.width));
}

// Neither loaded nor raised to 1 here: the next palette load does both.
void take_header_as_palette_location(char) { inspector.palette_location = inspector.header; }
void draw_tiles(char) { draw_tile_view(); }

// What comes after a command: the clamp and redraw steps, the next pass
// at once, or the quit path.
enum class Then { clamp_and_redraw, next_pass, quit };

struct Command {
    char key;
    void (*action)(char key);
    Then then;
};

// Each key names one row at most; a key in no row only clamps and redraws.
constexpr Command commands[] = {
    {'+', [](char) { move_palette_location(1); }, Then::next_pass},
    {'-', [](char) { move_palette_location(-1); }, Then::next_pass},
    {'/', [](char) { change_width(1); }, Then::clamp_and_redraw},
    {'*', [](char) { change_width(-1); }, Then::clamp_and_redraw},
    {'a', move_header, Then::clamp_and_redraw},
    {'d', move_header, Then::clamp_and_redraw},
    {'w', move_header, Then::clamp_and_redraw},
    {'s', move_header, Then::clamp_and_redraw},
    {'x', move_header, Then::clamp_and_redraw},
    {'A', move_header, Then::clamp_and_redraw},
    {'D', move_header, Then::clamp_and_redraw},
    {'W', move_header, Then::clamp_and_redraw},
    {'S', move_header, Then::clamp_and_redraw},
    {'b', draw_tiles, Then::next_pass},
    {'B', draw_tiles, Then::next_pass},
    {'g', take_header_as_palette_location, Then::clamp_and_redraw},
    {'G', take_header_as_palette_location, Then::clamp_and_redraw},
    {'q', [](char) {}, Then::quit},
    {'Q', [](char) {}, Then::quit},
};

// Applies the row of the command table that the key matches, if any.
Then apply_command(const Key& key) {
    for (const Command& command : commands) {
        if (!is_key(key, command.key)) continue;
        command.action(command.key);
        return command.then;
    }
    return Then::clamp_and_redraw;
}

}  // namespace

KeyOutcome handle_key(const Key& key) {
    switch (apply_command(key)) {
        case Then::quit:
            return KeyOutcome::quit;
        case Then::next_pass:
            return KeyOutcome::next_pass;
        case Then::clamp_and_redraw:
            break;
    }
    if (inspector.header < 0) inspector.header = 0;
    // A drawing leaves what it does not reach, so it is made only for a new
    // header, and left out only where the next key's view paints over it.
    if (inspector.header != inspector.previous_header) {
        inspector.previous_header = inspector.header;
        draw_linear_view_unless_replaced();
    }
    return KeyOutcome::next_pass;
}

void run_key_loop() {
    for (;;) {
        const Key key = poll_key();
        if (handle_key(key) == KeyOutcome::quit) take_quit_path();
    }
}
