// What a fuzz target checks of the code it runs: a promise broken ends the run, naming the
// promise, so the saved input shows what went wrong.
#pragma once
#include <cstdio>

#define REQUIRE(promise)                                                                          \
  do {                                                                                           \
    if (!(promise)) {                                                                            \
      std::fprintf(stderr, "broken promise: %s (%s:%d)\n", #promise, __FILE__, __LINE__);        \
      __builtin_trap();                                                                          \
    }                                                                                            \
  } while (0)
