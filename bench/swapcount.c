/* Counts the frames a program presents: preloaded, it wraps glXSwapBuffers and
 * eglSwapBuffers (newer screen-saver hacks draw through EGL) and writes the
 * count, the time of the first presented frame (seconds since the process started) and the
 * time of the last one to the file named by SWAPCOUNT_OUT when the process ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SwapFn)(void*, unsigned long);
static long frames;
static double start, first, last;

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

__attribute__((constructor)) static void Begin(void) { start = Now(); }

static void Report(void) {
  const char* out = getenv("SWAPCOUNT_OUT");
  if (!out) return;
  FILE* f = fopen(out, "w");
  if (!f) return;
  fprintf(f, "%ld %.3f %.3f\n", frames, first - start, last - start);
  fclose(f);
}

__attribute__((destructor)) static void End(void) { Report(); }

void glXSwapBuffers(void* display, unsigned long drawable) {
  static SwapFn real;
  if (!real) real = (SwapFn)dlsym(RTLD_NEXT, "glXSwapBuffers");
  real(display, drawable);
  last = Now();
  if (frames++ == 0) first = last;
  Report(); /* a process that ends with _exit still leaves its count */
}

typedef unsigned (*EglSwapFn)(void*, void*);
unsigned eglSwapBuffers(void* display, void* surface) {
  static EglSwapFn real;
  if (!real) real = (EglSwapFn)dlsym(RTLD_NEXT, "eglSwapBuffers");
  unsigned r = real(display, surface);
  last = Now();
  if (frames++ == 0) first = last;
  Report();
  return r;
}
