#pragma once
// A broken property ends the run the way a sanitizer finding does, with the
// input saved by libFuzzer as a crash file.
#include <cstdio>
#include <cstdlib>

#define N5_FUZZ_CHECK(condition)                                                               \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (false)
