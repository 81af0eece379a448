#pragma once

#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/scan_progress.h"

// Where the bytes of a file repeat row after row: the first, coarse search
// for pictures. The file is sampled in short windows; in each, every row
// length from 8 to 1024 is tried by comparing the window with the bytes one
// row further on. Runs of windows that agree on a row length become regions.

inline constexpr int smallest_width_px = 8;
inline constexpr int largest_width_px = 1024;
// A direct-colour row of 1024 pixels is 2048 bytes long.
inline constexpr int largest_period_bytes = 2 * largest_width_px;

// How alike two pixels at one row length apart are taken to be.
enum class Likeness {
    index,   // bytes within a tolerance (palettes often put like colours side by side)
    colour,  // colour words whose three levels differ by 6 or less in sum
};

struct PeriodicRegion {
    ByteOffset first = 0;  // roughly where the repetition begins and ends
    ByteOffset last = 0;
    int period_bytes = 0;
    int windows = 0;  // how many sample windows agreed
};

// Sampling windows: `window_pixels` compared at every period, one window
// every `window_stride_bytes`.
struct PeriodScanSettings {
    int window_pixels = 256;
    ByteOffset window_stride_bytes = 1024;
};

// Regions of the whole file where bytes repeat at a period of 8 to 1024
// bytes, or (where every other byte has its top bit clear, as the high bytes
// of colour words have) an even period up to 2048 bytes.
std::vector<PeriodicRegion> find_byte_periodic_regions(FileBytes bytes,
                                                       const PeriodScanSettings& settings,
                                                       const PassProgress& progress);

// How far apart two index bytes may be and still count as alike, for the
// bytes from `first` on: 2, or 0 where there are few different values (a
// picture of 16 colours), whose bytes are within 2 by chance too often.
int index_tolerance_at(FileBytes bytes, ByteOffset first, int count);

// For each period from `smallest` to `largest` pixels, how many of the
// `count` pixels from `first` on are alike the pixel one period further
// (pixels of `bytes_per_pixel` bytes, compared as `likeness` says).
// Periods that would read past the end of `bytes` count 0.
void count_alike_at_periods(FileBytes bytes, ByteOffset first, int count, Likeness likeness,
                            int smallest, int largest, std::vector<int>& counts);

// The best period for a stretch of bytes, measured over up to `samples`
// windows spread over it: the one at which most pixels are alike the pixel
// one row further. A period whose half (or third) does as nearly well is
// taken instead, since rows two apart are also alike.
int best_period_over(FileBytes bytes, ByteOffset first, ByteOffset last, Likeness likeness,
                     int samples);
