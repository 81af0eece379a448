#pragma once

#include <cstddef>
#include <vector>

#include "zorvanik-find/candidate.h"
#include "zorvanik-find/listed_chunks.h"

// Stretches of a file that the bytes around them set apart, where a
// picture may lie whole that the period scan does not see (its bytes alike
// along its rows, or noise through a few colours):
// - between two runs of at least `padding_bytes` zeros (or a run and the
//   file's start or end), less the zeros;
// - a run of bytes all below 16, 32 or 64 and without such padding, at
//   most half of them zero: the indices of a picture of few colours among
//   data that uses every value.
// Each at least `shortest` and at most `longest` bytes long, in file order,
// one of those found twice (by two bounds) within a few bytes.
std::vector<ListedChunk> set_apart_stretches(FileBytes bytes, std::size_t shortest,
                                             std::size_t longest);

inline constexpr std::size_t padding_bytes = 64;
