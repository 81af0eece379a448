#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes that look like nothing in particular, the same on every run.
inline std::string scattered_bytes(std::size_t count, std::uint32_t seed) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}
