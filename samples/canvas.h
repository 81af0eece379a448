#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sample {

// A picture being drawn, `Pixel` per point, row by row from the top left.
// Everything that draws clips to the picture, so shapes may overhang it.
// Integer arithmetic only: the sample files must come out the same bytes
// on every machine, whatever its maths library.
template <typename Pixel>
class Canvas {
  public:
    Canvas(int width_px, int height_px, Pixel background)
        : width_px_(width_px),
          height_px_(height_px),
          pixels_(static_cast<std::size_t>(width_px) * height_px, background) {}

    int width_px() const { return width_px_; }
    int height_px() const { return height_px_; }
    const std::vector<Pixel>& pixels() const { return pixels_; }

    bool contains(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_px_ && y < height_px_;
    }
    Pixel at(int x, int y) const { return pixels_[index_of(x, y)]; }
    void put(int x, int y, Pixel pixel) {
        if (contains(x, y)) pixels_[index_of(x, y)] = pixel;
    }

    void fill_rectangle(int left, int top, int width_px, int height_px, Pixel pixel) {
        for (int y = top; y < top + height_px; ++y) {
            for (int x = left; x < left + width_px; ++x) put(x, y, pixel);
        }
    }

    void fill_circle(int centre_x, int centre_y, int radius_px, Pixel pixel) {
        for (int y = centre_y - radius_px; y <= centre_y + radius_px; ++y) {
            for (int x = centre_x - radius_px; x <= centre_x + radius_px; ++x) {
                const int dx = x - centre_x;
                const int dy = y - centre_y;
                if (dx * dx + dy * dy <= radius_px * radius_px) put(x, y, pixel);
            }
        }
    }

    // The triangle with corners (x0, y0), (x1, y1), (x2, y2), edges included.
    void fill_triangle(int x0, int y0, int x1, int y1, int x2, int y2, Pixel pixel) {
        const int left = std::min({x0, x1, x2});
        const int right = std::max({x0, x1, x2});
        const int top = std::min({y0, y1, y2});
        const int bottom = std::max({y0, y1, y2});
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                const long e0 = edge(x0, y0, x1, y1, x, y);
                const long e1 = edge(x1, y1, x2, y2, x, y);
                const long e2 = edge(x2, y2, x0, y0, x, y);
                const bool inside =
                    (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
                if (inside) put(x, y, pixel);
            }
        }
    }

    // A line one point wide from (x0, y0) to (x1, y1), both ends included.
    void draw_line(int x0, int y0, int x1, int y1, Pixel pixel) {
        const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
        const int dy = y1 > y0 ? y0 - y1 : y1 - y0;
        const int step_x = x0 < x1 ? 1 : -1;
        const int step_y = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            put(x0, y0, pixel);
            if (x0 == x1 && y0 == y1) return;
            const int doubled = 2 * error;
            if (doubled >= dy) {
                error += dy;
                x0 += step_x;
            }
            if (doubled <= dx) {
                error += dx;
                y0 += step_y;
            }
        }
    }

  private:
    std::size_t index_of(int x, int y) const { return static_cast<std::size_t>(y) * width_px_ + x; }
    static long edge(int ax, int ay, int bx, int by, int x, int y) {
        return static_cast<long>(bx - ax) * (y - ay) - static_cast<long>(by - ay) * (x - ax);
    }

    int width_px_;
    int height_px_;
    std::vector<Pixel> pixels_;
};

}  // namespace sample
