#pragma once

#include "display/display.h"
#include "support/scoped_environment.h"

// The display's services on the headless screen without a snapshot, from
// the text screen; back on the text screen when the value goes.
class HeadlessDisplay {
  public:
    HeadlessDisplay() { leave_graphics_screen(); }
    ~HeadlessDisplay() { leave_graphics_screen(); }
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

  private:
    static void leave_graphics_screen() {
        if (graphics_screen_model() != nullptr) enter_text_screen();
    }

    ScopedEnvironment environment_{{"ZORVANIK_DISPLAY", "headless"},
                                   {"ZORVANIK_SNAPSHOT", std::nullopt}};
};
