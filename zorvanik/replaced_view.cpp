#include "zorvanik/replaced_view.h"

#include <string>

#include "display/display.h"
#include "zorvanik/header_keys.h"
#include "zorvanik/views.h"

namespace {

// Headers beyond these cannot be views in whole numbers; within them the
// stored step can end nothing.
constexpr Working header_limit = 2147483648.0L;

}  // namespace

std::optional<PositionCounter> header_after_key(const Key& key, PositionCounter header,
                                                float width) {
    const std::optional<Working> step = header_step(key, width);
    if (!step) return std::nullopt;
    const Working moved = header + *step;
    if (!(moved >= -header_limit && moved <= header_limit)) return std::nullopt;
    const PositionCounter stored = store_counter(moved);
    return stored < 0 ? PositionCounter{0} : stored;
}

Coverage next_view_coverage(PositionCounter header, PositionCounter next_header, float width,
                            std::int32_t size_bytes) {
    const std::optional<WholeView> view = whole_linear_view(header, width);
    const std::optional<WholeView> next = whole_linear_view(next_header, width);
    if (!view || !next) return Coverage::falls_short;
    // The same pixels per row put byte k of either view at the same point,
    // so the next one covers this one when it plots at least as many.
    return plotted_points(*next, size_bytes) >= plotted_points(*view, size_bytes)
               ? Coverage::covers
               : Coverage::falls_short;
}

void draw_linear_view_unless_replaced() {
    if (picture_skipping() == PictureSkipping::skip_replaced) {
        const std::optional<PositionCounter> next =
            header_after_key(peek_key(), inspector.header, inspector.width);
        // A key that leaves the header as it is draws nothing after it.
        if (next && *next != inspector.header) {
            const std::optional<WholeView> view =
                whole_linear_view(inspector.header, inspector.width);
            if (view) {
                const std::int32_t size_bytes = ask_linear_view_size();
                if (next_view_coverage(inspector.header, *next, inspector.width, size_bytes) ==
                    Coverage::covers) {
                    draw_covered_linear_view(*view, plotted_points(*view, size_bytes));
                    return;
                }
            }
        }
    }
    draw_linear_view();
}
