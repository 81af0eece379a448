#pragma once

// A function marked WIDE_LOOP is built twice on x86-64, once for processors
// with 32-byte vector instructions (AVX2) and once for all, and the loader
// picks the build the processor runs: the loops the compiler widens then go
// twice as wide where they can. Elsewhere it is built once, as any function.
#if defined(__GNUC__) && defined(__x86_64__)
#define WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_LOOP
#endif
