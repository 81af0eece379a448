// The window backend under SDL's dummy video driver: a window that SDL
// draws in memory, and keyboard events pushed into SDL's queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "display/display_backend.h"
#include "display/snapshot.h"
#include "support/key_text.h"
#include "support/scoped_environment.h"

namespace {

// Holds one backend per test and the SDL window behind it, so that a test can push events into
// SDL's queue and read back the pixels drawn. Until start() has run, window_ is null and the
// helpers below cannot be used.
class WindowBackendTest : public ::testing::Test {
  protected:
    // Makes a forced backend unless the test has already put one in backend_, which lets a test
    // change settings before the window exists. The window is found by trying ids 1 to 999 and
    // taking the first that SDL knows, so no other window may be open. A failed ASSERT here leaves
    // only this helper; the test itself goes on.
    void start() {
        if (backend_ == nullptr) backend_ = make_window_backend(DriverChoice::forced);
        ASSERT_NE(backend_, nullptr);
        StartResult result = backend_->start(KeyInput::from_backend);
        ASSERT_TRUE(result.started()) << result.failure_reason;
        for (Uint32 id = 1; id < 1000 && window_ == nullptr; ++id)
            window_ = SDL_GetWindowFromID(id);
        ASSERT_NE(window_, nullptr);
    }

    // The colour shown at the centre of screen point (x, y).
    std::uint32_t shown_at(int x_px, int y_px) {
        // The whole output is read back, one 32-bit value per pixel, which is why the pitch is
        // width * 4.
        SDL_Renderer* renderer = SDL_GetRenderer(window_);
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(),
                                       width * 4),
                  0)
            << SDL_GetError();
        // The scale is taken from the width alone and no offset is added, so this holds only while
        // the picture fills the window. At 960 pixels the scale is 3, and point (10, 20) is read
        // at pixel (31, 61).
        const int scale = width / screen_width_px;
        return pixels[static_cast<std::size_t>(y_px * scale + scale / 2) * width + x_px * scale +
                      scale / 2] &
               0xFFFFFFu;
    }

    // Packs a colour as 0xRRGGBB, the form shown_at returns once it has masked off the unused top
    // byte.
    static std::uint32_t rgb_of(PaletteColour colour) {
        return static_cast<std::uint32_t>(channel_byte(colour.red)) << 16 |
               static_cast<std::uint32_t>(channel_byte(colour.green)) << 8 |
               channel_byte(colour.blue);
    }

    // Polls without waiting until no key is left, which also makes the backend work through events
    // that give no key. The end of the input must return at once: the backend reports it again at
    // every later poll, so the loop would never finish.
    std::string keys_until_none() {
        std::string keys;
        for (;;) {
            Key key = backend_->poll_key(std::chrono::milliseconds(0));
            if (key.is_none()) return keys;
            if (key.is_input_ended()) return keys + "<ended>";
            keys += key_text(key);
        }
    }

    // Members are destroyed in reverse order, so this has to stay declared above backend_.
    ScopedEnvironment dummy_driver_{{"SDL_VIDEODRIVER", "dummy"}};
    // Stopped when it goes, before the driver's variable is restored.
    std::unique_ptr<DisplayBackend> backend_;
    // Borrowed from SDL; the fixture never destroys it.
    SDL_Window* window_ = nullptr;
};

TEST_F(WindowBackendTest, AnAutomaticChoiceRefusesTheDummyDriver) {
    // A local backend is used because start() forces the driver and asserts success, while here
    // the refusal is the expected result.
    std::unique_ptr<DisplayBackend> backend = make_window_backend(DriverChoice::automatic);
    StartResult result = backend->start(KeyInput::from_backend);
    EXPECT_EQ(result.failure_reason, "no graphical display (SDL video driver dummy)");
}

TEST_F(WindowBackendTest, WindowIsTheLargestWholeMultipleThatFitsAndCarriesTheTitle) {
    // The title is set before there is a window, so the backend has to keep it until start()
    // creates one; start() uses this backend as it is.
    backend_ = make_window_backend(DriverChoice::forced);
    backend_->set_title("zorvanik - PICTURE.DAT");
    start();
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    // The dummy driver's desktop is 1024x768.
    EXPECT_EQ(width, 960);
    // 1024 / 320 is 3.2 and 768 / 200 is 3.84; both round down to 3, which gives 3 * 320 by 3 *
    // 200.
    EXPECT_EQ(height, 600);
    EXPECT_STREQ(SDL_GetWindowTitle(window_), "zorvanik - PICTURE.DAT");
    backend_->set_title("zorvanik - OTHER.DAT");
    EXPECT_STREQ(SDL_GetWindowTitle(window_), "zorvanik - OTHER.DAT");
}

TEST_F(WindowBackendTest, PresentShowsThePointsAndAPaletteChangeRecoloursThem) {
    start();
    ScreenModel model;
    // Entries 40 and 15 are red and white in the palette that a new ScreenModel starts with.
    model.set_point(10, 20, 40);
    model.set_point(319, 199, 15);
    backend_->present(model);
    EXPECT_EQ(shown_at(10, 20), 0xFF0000u);
    EXPECT_EQ(shown_at(319, 199), 0xFFFFFFu);
    EXPECT_EQ(shown_at(0, 0), 0u);

    // No point changes between the two calls of present, so the new colour appears only if a
    // palette change alone causes a redraw.
    model.set_palette_entry(40, {1, 32, 63});
    backend_->present(model);
    EXPECT_EQ(shown_at(10, 20), rgb_of({1, 32, 63}));
    // Channels run from 0 to 63 and are widened to bytes: 1 becomes 4, 32 becomes 130 and 63
    // becomes 255. The literal is checked as well because rgb_of relies on channel_byte and would
    // share a mistake in it.
    EXPECT_EQ(shown_at(10, 20), 0x0482FFu);
}

TEST_F(WindowBackendTest, StatusTextThatThePaletteHidesShowsInWhiteOnBlack) {
    start();
    struct Case {
        PaletteColour text;
        PaletteColour background;
        std::uint32_t glyph_shown;
        std::uint32_t background_shown;
    };
    // Glyphs take entry 15 and their background entry 0. Only when the two are too close to read
    // does white on black replace them, and then only in the text's cells.
    const Case cases[] = {
        {{63, 63, 0}, {0, 0, 20}, 0xFFFF00u, 0x000051u},  // readable: its own colours
        {{0, 0, 0}, {0, 0, 0}, 0xFFFFFFu, 0u},            // a palette from past the end
        {{0, 20, 0}, {0, 0, 0}, 0xFFFFFFu, 0u},           // dark green on black
    };
    // Two cells of text, a blank between them; a point of entry 0 and one
    // of entry 15 of the picture beside the text.
    const GlyphRows bar{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    ScreenModel model;
    model.draw_cell(19, 20, bar, '|');
    model.draw_cell(19, 21, GlyphRows{}, ' ');
    model.draw_cell(19, 22, bar, '|');
    model.set_point(9, 8, 15);
    // One model and one window go through all the cases, so each present must also undo what the
    // case before it showed.
    for (const Case& c : cases) {
        model.set_palette_entry(15, c.text);
        model.set_palette_entry(0, c.background);
        backend_->present(model);
        // Cells count from 1 and are 8 pixels square, so row 19, column 20 starts at x (20 - 1) *
        // 8 = 152 and y (19 - 1) * 8 = 144. The glyph byte 0x80 lights just the leftmost pixel of
        // a row: x 152 is the bar and x 153 its background.
        EXPECT_EQ(shown_at(152, 144), c.glyph_shown);
        EXPECT_EQ(shown_at(153, 144), c.background_shown);
        EXPECT_EQ(shown_at(164, 147), c.background_shown) << "the blank inside the text";
        EXPECT_EQ(shown_at(168, 151), c.glyph_shown);
        // The picture keeps its palette colours.
        EXPECT_EQ(shown_at(9, 8), rgb_of(c.text));
        EXPECT_EQ(shown_at(10, 8), rgb_of(c.background));
    }
}

TEST_F(WindowBackendTest, AResizedWindowShowsTheLargestWholeFactorCentred) {
    start();
    ScreenModel model;
    model.set_point(0, 0, 15);
    model.set_point(319, 199, 15);
    // The width would allow a factor of 2, but 300 / 200 allows only 1, and the smaller one
    // decides.
    SDL_SetWindowSize(window_, 700, 300);
    keys_until_none();  // takes the resize
    backend_->present(model);
    SDL_Renderer* renderer = SDL_GetRenderer(window_);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    ASSERT_EQ(width, 700);
    ASSERT_EQ(height, 300);
    // shown_at does not fit here: it would take 700 / 320 = 2 as the scale and ignore the margins.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    ASSERT_EQ(
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4),
        0);
    auto at = [&](int x, int y) {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
    };
    // 1x at (190, 50): the corners' points are single pixels, black around.
    EXPECT_EQ(at(190, 50), 0xFFFFFFu);
    EXPECT_EQ(at(191, 50), 0u);
    EXPECT_EQ(at(189, 50), 0u);
    // The last point lies at 190 + 319 = 509 and 50 + 199 = 249.
    EXPECT_EQ(at(509, 249), 0xFFFFFFu);
    EXPECT_EQ(at(508, 249), 0u);
    EXPECT_EQ(at(0, 0), 0u);
}

TEST_F(WindowBackendTest, KeyboardEventsBecomeKeysEachOnce) {
    start();
    struct Case {
        const char* what;
        SDL_Scancode scancode;
        SDL_Keycode sym;
        Uint16 mod;
        const char* text;  // the text input that follows the press, if any
        std::string keys;
    };
    // Keys without a character are written as a 0 byte and a PC code, so Up is 0 and then H. The
    // string is built by length because a plain "\0" literal would convert to an empty string.
    const std::string zero(1, '\0');
    // A press and the text that follows it must give one key, not two. Plain typing, Shift and
    // AltGr yield the text; Ctrl and left Alt yield their own code and the text is dropped. A
    // character outside the PC's set, such as the euro sign, gives nothing, while e acute becomes
    // 0x82.
    const Case cases[] = {
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", "a"},
        {"shift a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", "A"},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, zero + "H"},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, nullptr, zero + "P"},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, zero + "K"},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, nullptr, zero + "M"},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, nullptr, zero + "G"},
        {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, nullptr, zero + "O"},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, nullptr, zero + "I"},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, nullptr, zero + "Q"},
        {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, nullptr, zero + "R"},
        {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, zero + "S"},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, zero + ";"},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, nullptr, zero + "D"},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, nullptr, zero + "\x85"},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, nullptr, zero + "\x86"},
        {"keypad 8, Num Lock off", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, nullptr, zero + "H"},
        {"keypad 8, Num Lock on", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8", "8"},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, "\r"},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, "\b"},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, "\x1b"},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, nullptr, "\t"},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, nullptr, zero + "\x0f"},
        {"Ctrl+A with its text", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, "a", "\x01"},
        {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RCTRL, nullptr, zero + "s"},
        {"left Alt+X with its text", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, "x", zero + "-"},
        {"left Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, "1", zero + "x"},
        {"AltGr+Q typing @", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@", "@"},
        {"e acute", SDL_SCANCODE_2, SDLK_2, KMOD_NONE, "\xC3\xA9", "\x82"},
        {"a character without a PC code", SDL_SCANCODE_E, SDLK_e, KMOD_NONE, "\xE2\x82\xAC", ""},
        {"a lone Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, ""},
    };
    for (const Case& c : cases) {
        SDL_Event press{};
        press.type = SDL_KEYDOWN;
        press.key.state = SDL_PRESSED;
        press.key.keysym.scancode = c.scancode;
        press.key.keysym.sym = c.sym;
        // Pushing an event does not change SDL's own keyboard state, so the modifiers reach the
        // backend only through this field.
        press.key.keysym.mod = c.mod;
        ASSERT_EQ(SDL_PushEvent(&press), 1) << SDL_GetError();
        // The text is queued before the first poll, so the backend meets the press and its text
        // together, in the order SDL sends them.
        if (c.text != nullptr) {
            SDL_Event text{};
            text.type = SDL_TEXTINPUT;
            SDL_strlcpy(text.text.text, c.text, sizeof text.text.text);
            ASSERT_EQ(SDL_PushEvent(&text), 1) << SDL_GetError();
        }
        EXPECT_EQ(keys_until_none(), c.keys) << c.what;
    }
}

TEST_F(WindowBackendTest, KeysWaitInOrderAndClosingTheWindowEndsTheInput) {
    start();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "q+", sizeof text.text.text);
    // One text event carries two characters; each poll returns one, and the second must wait
    // inside the backend.
    SDL_PushEvent(&text);
    EXPECT_EQ(backend_->poll_key(std::chrono::milliseconds(10)), character_key('q'));
    EXPECT_EQ(backend_->poll_key(std::chrono::milliseconds(0)), character_key('+'));
    EXPECT_TRUE(backend_->poll_key(std::chrono::milliseconds(0)).is_none());

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&close);
    EXPECT_EQ(backend_->poll_key(std::chrono::milliseconds(0)), input_ended_key());
    // The close event is already used up, so the backend must remember that the input has ended
    // and go on saying so.
    EXPECT_EQ(backend_->poll_key(std::chrono::milliseconds(0)), input_ended_key());
}

// The display asks whether a key waits before it shows a picture, and
// which one before it draws a view; asking takes no key and loses none.
TEST_F(WindowBackendTest, AskingWhetherAKeyWaitsTakesNoKey) {
    start();
    EXPECT_FALSE(backend_->key_waiting());
    EXPECT_TRUE(backend_->peek_key().is_none());
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "dD", sizeof text.text.text);
    SDL_PushEvent(&text);
    EXPECT_TRUE(backend_->key_waiting());
    EXPECT_EQ(backend_->peek_key(), character_key('d'));
    EXPECT_EQ(backend_->peek_key(), character_key('d'));
    EXPECT_TRUE(backend_->key_waiting());
    // After four looks at the queue both keys still come out, once each and in order.
    EXPECT_EQ(keys_until_none(), "dD");
    EXPECT_FALSE(backend_->key_waiting());
    EXPECT_TRUE(backend_->peek_key().is_none());

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window_);
    SDL_PushEvent(&close);
    // At the end of the input the two questions part: key_waiting says yes, so that a caller goes
    // on to poll and learns of the end, while peek_key has no key to show.
    EXPECT_TRUE(backend_->key_waiting());
    // The end of the keys is no key to look ahead at.
    EXPECT_TRUE(backend_->peek_key().is_none());
    EXPECT_EQ(backend_->poll_key(std::chrono::milliseconds(0)), input_ended_key());
}

}  // namespace
