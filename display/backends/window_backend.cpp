#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <string_view>

#include "common/cp437.h"
#include "common/key_decoder.h"
#include "display/display_backend.h"
#include "display/readable_text.h"
#include "display/snapshot.h"
#include "display/window_layout.h"
#include "terminal/idle_terminal.h"
#include "terminal/monotonic_clock.h"

// The graphics screen in a window of its own: the model's points kept as an
// 8-bit surface with its palette, blitted to a streaming texture and scaled
// up by whole factors, nearest neighbour (see window_layout.h).

namespace {

struct NameOf {
    SDL_Scancode key;
    KeyName name;
};

// The keys that type no printable character, by position.
constexpr NameOf named_keys[] = {
    {SDL_SCANCODE_UP, KeyName::up},
    {SDL_SCANCODE_DOWN, KeyName::down},
    {SDL_SCANCODE_LEFT, KeyName::left},
    {SDL_SCANCODE_RIGHT, KeyName::right},
    {SDL_SCANCODE_HOME, KeyName::home},
    {SDL_SCANCODE_END, KeyName::end},
    {SDL_SCANCODE_PAGEUP, KeyName::page_up},
    {SDL_SCANCODE_PAGEDOWN, KeyName::page_down},
    {SDL_SCANCODE_INSERT, KeyName::insert},
    {SDL_SCANCODE_DELETE, KeyName::del},
    {SDL_SCANCODE_RETURN, KeyName::enter},
    {SDL_SCANCODE_KP_ENTER, KeyName::enter},
    {SDL_SCANCODE_BACKSPACE, KeyName::backspace},
    {SDL_SCANCODE_TAB, KeyName::tab},
    {SDL_SCANCODE_ESCAPE, KeyName::escape},
    {SDL_SCANCODE_F1, KeyName::f1},
    {SDL_SCANCODE_F2, KeyName::f2},
    {SDL_SCANCODE_F3, KeyName::f3},
    {SDL_SCANCODE_F4, KeyName::f4},
    {SDL_SCANCODE_F5, KeyName::f5},
    {SDL_SCANCODE_F6, KeyName::f6},
    {SDL_SCANCODE_F7, KeyName::f7},
    {SDL_SCANCODE_F8, KeyName::f8},
    {SDL_SCANCODE_F9, KeyName::f9},
    {SDL_SCANCODE_F10, KeyName::f10},
    {SDL_SCANCODE_F11, KeyName::f11},
    {SDL_SCANCODE_F12, KeyName::f12},
};

// The keypad's second meanings, while Num Lock is off.
constexpr NameOf keypad_keys[] = {
    {SDL_SCANCODE_KP_8, KeyName::up},      {SDL_SCANCODE_KP_2, KeyName::down},
    {SDL_SCANCODE_KP_4, KeyName::left},    {SDL_SCANCODE_KP_6, KeyName::right},
    {SDL_SCANCODE_KP_7, KeyName::home},    {SDL_SCANCODE_KP_1, KeyName::end},
    {SDL_SCANCODE_KP_9, KeyName::page_up}, {SDL_SCANCODE_KP_3, KeyName::page_down},
    {SDL_SCANCODE_KP_0, KeyName::insert},  {SDL_SCANCODE_KP_PERIOD, KeyName::del},
};

std::optional<KeyName> find_name(SDL_Scancode key, const auto& table) {
    for (const NameOf& entry : table) {
        if (entry.key == key) return entry.name;
    }
    return std::nullopt;
}

// A character of text input as a code of the PC character set.
std::optional<std::uint8_t> character_code(std::string_view utf8) {
    if (utf8.size() == 1 && static_cast<unsigned char>(utf8[0]) < 0x80) {
        return static_cast<std::uint8_t>(utf8[0]);
    }
    // The glyphs of the codes below 128 are not what a window types.
    if (std::optional<std::uint8_t> code = cp437_code_of(utf8); code && *code >= 128) return code;
    return std::nullopt;
}

// The UTF-8 sequences of a text, one character each.
std::deque<std::string_view> split_characters(std::string_view text) {
    std::deque<std::string_view> characters;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        while (at + length < text.size() &&
               (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
            ++length;
        }
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

// Turns the window's keyboard events into keys, each key once: a key that
// gives a character arrives as text input, which is taken, and as a key
// press, which is ignored; with Ctrl or left Alt held the key press makes
// the key and the text input that follows it is dropped. Right Alt is
// AltGr, whose text is the key.
class KeyTranslator {
  public:
    void translate(const SDL_Event& event, std::deque<Key>& keys) {
        if (event.type == SDL_KEYDOWN) {
            translate_press(event.key.keysym, keys);
        } else if (event.type == SDL_TEXTINPUT) {
            if (drop_next_text_) {
                drop_next_text_ = false;
                return;
            }
            for (std::string_view character : split_characters(event.text.text)) {
                if (std::optional<std::uint8_t> code = character_code(character)) {
                    keys.push_back(character_key(*code));
                }
            }
        }
    }

  private:
    void translate_press(const SDL_Keysym& key, std::deque<Key>& keys) {
        const bool control = (key.mod & KMOD_CTRL) != 0;
        const bool left_alt = (key.mod & KMOD_LALT) != 0;
        drop_next_text_ = control || left_alt;
        KeyModifiers held = KeyModifiers::none;
        if ((key.mod & KMOD_SHIFT) != 0) held = held | KeyModifiers::shift;
        if (control) held = held | KeyModifiers::ctrl;
        if (left_alt) held = held | KeyModifiers::alt;

        std::optional<KeyName> name = find_name(key.scancode, named_keys);
        if (!name && (key.mod & KMOD_NUM) == 0) name = find_name(key.scancode, keypad_keys);
        if (name) {
            push(named_key(*name, held), keys);
        } else if (left_alt && key.sym > 0 && key.sym < 128) {
            // Alt with a letter or digit: the PC's scan code of that key.
            push(character_key(static_cast<std::uint8_t>(key.sym), KeyModifiers::alt), keys);
        } else if (control && key.sym >= SDLK_a && key.sym <= SDLK_z) {
            // Ctrl with a letter types codes 1 to 26, and with [ \ ] 27 to 29.
            keys.push_back(character_key(static_cast<std::uint8_t>(key.sym - SDLK_a + 1)));
        } else if (control && key.sym >= SDLK_LEFTBRACKET && key.sym <= SDLK_RIGHTBRACKET) {
            keys.push_back(
                character_key(static_cast<std::uint8_t>(key.sym - SDLK_LEFTBRACKET + 27)));
        }
    }

    // Only keys that give a character or a scan code reach the key loop.
    static void push(Key key, std::deque<Key>& keys) {
        if (key_gives_code(key)) keys.push_back(key);
    }

    bool drop_next_text_ = false;
};

bool environment_set(const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && *value != '\0';
}

// Whether SDL_VIDEODRIVER names the driver (SDL takes one name there,
// exactly).
bool driver_asked_for(std::string_view driver) {
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    return asked != nullptr && driver == asked;
}

// The usable area of the display that shows the window (the first display
// before there is a window): the desktop without its panels, or the whole
// desktop where SDL cannot tell.
PixelSize usable_area(SDL_Window* window) {
    const int display = window != nullptr ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) return {usable.w, usable.h};
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) return {mode.w, mode.h};
    return {screen_width_px * 2, screen_height_px * 2};
}

// How long a new window waits for the window manager to tell its frame;
// a window without one (or a manager that never tells) waits this long.
constexpr Uint32 frame_wait_ms = 250;

// The window manager's frame, which it tells in an event soon after the
// window is shown (the events stay queued for the key poll); none where
// SDL cannot tell.
WindowBorders borders_of(SDL_Window* window) {
    const long long start_ms = monotonic_ms();
    for (;;) {
        WindowBorders borders;
        if (SDL_GetWindowBordersSize(window, &borders.top_px, &borders.left_px, &borders.bottom_px,
                                     &borders.right_px) != 0) {
            return {};
        }
        if (borders.top_px != 0 || borders.left_px != 0 || borders.bottom_px != 0 ||
            borders.right_px != 0 || monotonic_ms() - start_ms >= frame_wait_ms) {
            return borders;
        }
        SDL_Delay(5);
        SDL_PumpEvents();
    }
}

class WindowBackend final : public DisplayBackend {
  public:
    explicit WindowBackend(DriverChoice choice) : choice_(choice) {}
    ~WindowBackend() override { close(); }

    StartResult start(KeyInput keys) override {
        // The console's handlers own the signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // With only an X display named, SDL would also try Wayland, whose
        // library complains on standard error when there is none.
        if (choice_ == DriverChoice::automatic && !environment_set("WAYLAND_DISPLAY")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        } else {
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail(std::string("SDL: ") + SDL_GetError());
        video_started_ = true;
        const std::string_view driver = SDL_GetCurrentVideoDriver();
        // SDL falls back to drivers that show nothing when no display can
        // open; a window asked for then shows nothing and takes its keys
        // from nowhere. Only a window asked for by name takes such a
        // driver, and only where SDL_VIDEODRIVER names it.
        const bool shows_nothing = driver == "offscreen" || driver == "dummy";
        if (shows_nothing && (choice_ == DriverChoice::automatic || !driver_asked_for(driver))) {
            return fail("no graphical display (SDL video driver " + std::string(driver) + ")");
        }
        // The frame is known only once the window is shown: the window
        // opens for the usable area alone and shrinks when its frame would
        // not fit.
        const PixelSize first = initial_window_size(usable_area(nullptr), {});
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   first.width_px, first.height_px, SDL_WINDOW_RESIZABLE);
        if (window_ == nullptr) return fail(std::string("cannot open a window: ") + SDL_GetError());
        const PixelSize size = initial_window_size(usable_area(window_), borders_of(window_));
        if (size != first) {
            SDL_SetWindowSize(window_, size.width_px, size.height_px);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        SDL_SetWindowMinimumSize(window_, std::min(size.width_px, screen_width_px),
                                 std::min(size.height_px, screen_height_px));
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_ == nullptr)
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (renderer_ == nullptr)
            return fail(std::string("cannot draw in the window: ") + SDL_GetError());
        indexed_ = SDL_CreateRGBSurfaceWithFormat(0, screen_width_px, screen_height_px, 8,
                                                  SDL_PIXELFORMAT_INDEX8);
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              screen_width_px, screen_height_px);
        if (indexed_ == nullptr || texture_ == nullptr)
            return fail(std::string("SDL: ") + SDL_GetError());
        SDL_StartTextInput();
        redraw_ = true;
        if (keys == KeyInput::from_backend) idle_terminal_.start();
        return {};
    }

    void present(const ScreenModel& model) override {
        if (window_ == nullptr) return;
        const bool changed = !presented_once_ || model.change_count() != presented_count_;
        if (!changed && !redraw_) return;
        if (changed) {
            if (!presented_once_ || model.palette_changed_at() > presented_count_)
                copy_palette(model);
            if (!presented_once_ || model.points_changed_at() > presented_count_)
                copy_points(model);
            if (!blit_to_texture(model)) return;
            presented_count_ = model.change_count();
            presented_once_ = true;
        }
        // The window's drawing area in pixels, which differs from its size
        // in window units on displays of high density.
        PixelSize area{};
        if (SDL_GetRendererOutputSize(renderer_, &area.width_px, &area.height_px) != 0) return;
        const PixelRect picture = fit_picture(area);
        const SDL_Rect target{picture.x_px, picture.y_px, picture.width_px, picture.height_px};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
        redraw_ = false;
    }

    Key poll_key(std::chrono::milliseconds wait) override {
        if (closed_) return input_ended_key();
        SDL_Event event;
        while (keys_.empty() && SDL_PollEvent(&event) != 0) handle(event);
        if (keys_.empty() && !closed_ && wait.count() > 0 &&
            SDL_WaitEventTimeout(&event, static_cast<int>(wait.count())) != 0) {
            handle(event);
        }
        if (!keys_.empty()) {
            Key key = keys_.front();
            keys_.pop_front();
            return key;
        }
        return closed_ ? input_ended_key() : Key{};
    }

    bool key_waiting() override {
        if (closed_ || !keys_.empty()) return true;
        SDL_Event event;
        while (keys_.empty() && !closed_ && SDL_PollEvent(&event) != 0) handle(event);
        return closed_ || !keys_.empty();
    }

    Key peek_key() override {
        // A closed window ends the keys before any that wait.
        if (!key_waiting() || closed_) return {};
        return keys_.front();
    }

    void stop() override { close(); }

    void set_title(std::string_view title) override {
        if (title == title_ && window_ != nullptr) return;
        title_ = std::string(title);
        if (window_ != nullptr) SDL_SetWindowTitle(window_, title_.c_str());
    }

  private:
    StartResult fail(std::string reason) {
        close();
        return {std::move(reason)};
    }

    void close() {
        idle_terminal_.stop();
        if (texture_ != nullptr) SDL_DestroyTexture(texture_);
        if (indexed_ != nullptr) SDL_FreeSurface(indexed_);
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        if (window_ != nullptr) {
            SDL_StopTextInput();
            SDL_DestroyWindow(window_);
        }
        texture_ = nullptr;
        indexed_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        if (video_started_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            // Only a full quit lets go of what SDL shares between its parts
            // (its D-Bus connection among them).
            if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        }
        video_started_ = false;
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                closed_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
                // Whatever uncovered or resized the window wants the picture again.
                redraw_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_TEXTINPUT:
                translator_.translate(event, keys_);
                break;
            default:
                break;
        }
    }

    void copy_palette(const ScreenModel& model) {
        std::array<SDL_Color, palette_entries> colours{};
        for (int entry = 0; entry < palette_entries; ++entry) {
            PaletteColour colour = model.palette_entry(entry);
            colours[entry] = {channel_byte(colour.red), channel_byte(colour.green),
                              channel_byte(colour.blue), 255};
        }
        SDL_SetPaletteColors(indexed_->format->palette, colours.data(), 0, palette_entries);
    }

    void copy_points(const ScreenModel& model) {
        auto* rows = static_cast<std::uint8_t*>(indexed_->pixels);
        for (int y = 0; y < screen_height_px; ++y) {
            std::copy_n(model.points() + y * screen_width_px, screen_width_px,
                        rows + y * indexed_->pitch);
        }
    }

    // The indexed points in their palette colours, and the status text in
    // colours that can be read.
    bool blit_to_texture(const ScreenModel& model) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return false;
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(
            pixels, screen_width_px, screen_height_px, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
        bool done = target != nullptr && SDL_BlitSurface(indexed_, nullptr, target, nullptr) == 0;
        if (target != nullptr) SDL_FreeSurface(target);
        if (done) recolour_text(model, static_cast<std::uint8_t*>(pixels), pitch);
        SDL_UnlockTexture(texture_);
        return done;
    }

    // A cell of the text layer holds only its glyph's points (entry 15) and
    // background points (entry 0).
    static void recolour_text(const ScreenModel& model, std::uint8_t* pixels, int pitch) {
        const TextColours colours = readable_text_colours(model);
        const TextCellMask mask = cells_shown_readable(model, colours);
        const Uint32 glyph = 0xFF000000u | colours.foreground;
        const Uint32 background = 0xFF000000u | colours.background;
        for (int row = 1; row <= text_rows; ++row) {
            for (int column = 1; column <= text_columns; ++column) {
                if (!masked(mask, row, column)) continue;
                for (int y = (row - 1) * cell_size_px; y < row * cell_size_px; ++y) {
                    auto* line =
                        reinterpret_cast<Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch);
                    for (int x = (column - 1) * cell_size_px; x < column * cell_size_px; ++x) {
                        line[x] = model.point(x, y) == text_colour_index ? glyph : background;
                    }
                }
            }
        }
    }

    DriverChoice choice_;
    std::string title_ = "zorvanik";
    bool video_started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* indexed_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool presented_once_ = false;
    ChangeCount presented_count_ = 0;
    bool redraw_ = false;
    bool closed_ = false;
    KeyTranslator translator_;
    std::deque<Key> keys_;
    IdleTerminal idle_terminal_;
};

}  // namespace

std::unique_ptr<DisplayBackend> make_window_backend(DriverChoice choice) {
    return std::make_unique<WindowBackend>(choice);
}
