#pragma once

#include <cstdio>
#include <cstdlib>

// Invariant failures must stop the run in both builds: libFuzzer keeps the
// input that aborted, and the corpus replay test fails on the abort. A plain
// assert would vanish wherever NDEBUG is defined (RelWithDebInfo).
#define FUZZ_CHECK(condition, what)                                                         \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", __FILE__, __LINE__, \
                         what, #condition);                                                \
            std::abort();                                                                  \
        }                                                                                  \
    } while (false)
