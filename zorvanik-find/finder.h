#pragma once

#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/scan_progress.h"

// The whole search: palettes and periodic regions first, then for each
// region its exact rows, its best palette and a score. Best first; pictures
// that share most of their bytes with a better one are left out.
std::vector<Candidate> find_pictures(FileBytes bytes, const ScanProgress& progress = {});
