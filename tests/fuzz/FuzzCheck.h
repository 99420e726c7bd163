#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz target checks: when it does not hold the run stops, so the fuzzer keeps the
// input and the corpus replay in `make test` fails.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
