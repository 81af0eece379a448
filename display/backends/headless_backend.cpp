#include <cstdio>
#include <cstdlib>
#include <thread>

#include "display/display_backend.h"
#include "display/snapshot.h"
#include "terminal/terminal_keyboard.h"

namespace {

// The model alone, for scripts and tests. When ZORVANIK_SNAPSHOT names a
// file, the picture is written there as the graphics screen is left. The
// keys come from the terminal when standard input is one (a run with only
// the output in a file), else from the display's redirected input.
class HeadlessBackend final : public DisplayBackend {
  public:
    StartResult start(KeyInput keys) override {
        const char* path = std::getenv("ZORVANIK_SNAPSHOT");
        snapshot_path_ = path != nullptr ? path : "";
        keys_from_terminal_ = keys == KeyInput::from_backend && keyboard_.start();
        return {};
    }

    void present(const ScreenModel& model) override { model_ = &model; }

    Key poll_key(std::chrono::milliseconds wait) override {
        if (keys_from_terminal_) return keyboard_.poll_key(wait);
        // No keys come from here; waiting keeps an idle key loop cool.
        if (wait.count() > 0) std::this_thread::sleep_for(wait);
        return {};
    }

    Key peek_key() override { return keys_from_terminal_ ? keyboard_.peek_key() : Key{}; }

    void take_signal_keys_as_keys() override { keyboard_.take_signal_keys_as_keys(); }

    void stop() override {
        keyboard_.stop();
        if (snapshot_path_.empty() || model_ == nullptr) return;
        std::string failure = write_snapshot(*model_, snapshot_path_);
        if (!failure.empty()) {
            std::fprintf(stderr, "display: cannot write the snapshot %s: %s\n",
                         snapshot_path_.c_str(), failure.c_str());
        }
    }

  private:
    TerminalKeyboard keyboard_;
    bool keys_from_terminal_ = false;
    std::string snapshot_path_;
    const ScreenModel* model_ = nullptr;
};

}  // namespace

std::unique_ptr<DisplayBackend> make_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}
