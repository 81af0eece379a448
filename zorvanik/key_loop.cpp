#include "zorvanik/key_loop.h"

#include <string>

#include "display/display.h"
#include "zorvanik/inspector_state.h"
#include "zorvanik/palette_load.h"
#include "zorvanik/quit_path.h"
#include "zorvanik/replaced_view.h"
#include "zorvanik/status_lines.h"
#include "zorvanik/views.h"

namespace {

bool is_key(const Key& key, char command) { return key_character(key) == static_cast<std::uint8_t>(command); }

void move_palette_location(Working step) {
    inspector.palette_location = store_counter(inspector.palette_location + step);
    load_palette();
    print_palette_line();
}

void change_width(Working step) {
    inspector.width = store_single(inspector.width + step);
    print_width_line();
}

void move_header(Working step) { inspector.header = store_counter(inspector.header + step); }

Working rows_of(Working count) { return count * inspector.width; }

// What comes after a command: the clamp and redraw steps, the next pass
// at once, or the quit path.
enum class Then { clamp_and_redraw, next_pass, quit };

// Applies the row of the command table that the key matches, if any.
Then apply_command(const Key& key) {
    if (is_key(key, '+')) {
        move_palette_location(1);
        return Then::next_pass;
    }
    if (is_key(key, '-')) {
        move_palette_location(-1);
        return Then::next_pass;
    }
    if (is_key(key, '/')) {
        change_width(1);
    } else if (is_key(key, '*')) {
        change_width(-1);
    } else if (is_key(key, 'a')) {
        move_header(-20);
    } else if (is_key(key, 'd')) {
        move_header(20);
    } else if (is_key(key, 'w')) {
        move_header(-rows_of(10));
    } else if (is_key(key, 's')) {
        move_header(rows_of(10));
    } else if (is_key(key, 'x')) {
        move_header(rows_of(200));
    } else if (is_key(key, 'A')) {
        move_header(-1);
    } else if (is_key(key, 'D')) {
        move_header(1);
    } else if (is_key(key, 'W')) {
        move_header(-rows_of(1));
    } else if (is_key(key, 'S')) {
        move_header(rows_of(1));
    } else if (is_key(key, 'b') || is_key(key, 'B')) {
        draw_tile_view();
        return Then::next_pass;
    } else if (is_key(key, 'g') || is_key(key, 'G')) {
        // Neither loaded nor raised to 1 here: the next palette load does both.
        inspector.palette_location = inspector.header;
    } else if (is_key(key, 'q') || is_key(key, 'Q')) {
        return Then::quit;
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
