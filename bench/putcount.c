/* Counts the frames a program shows when its GL presents through Mesa's software path, as
 * Wine's Direct3D does on llvmpipe (an LD_PRELOAD shim does not see Wine's glXSwapBuffers):
 * preloaded, it wraps XShmPutImage and XPutImage and counts the images put of at least
 * PUTCOUNT_FRAME_PIXELS pixels (default 300000: a band of 1024 x 384) and less than
 * PUTCOUNT_SCREEN_PIXELS (default 700000). It also notes the first image of at least
 * PUTCOUNT_SCREEN_PIXELS: the whole screen, as a window that covers it is first painted (a
 * frame is drawn in the band, never over the whole screen). Into the file PUTCOUNT_OUT, now
 * and then and at the end: "<frames> <first frame> <last frame> <first whole screen>", times
 * in seconds since the process started (-1 when there was none). */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static long frames, framePixels = 300000, screenPixels = 700000;
static double start, first = -1, last = -1, screen = -1;

static double Now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

__attribute__((constructor)) static void Begin(void) {
  start = Now();
  if (getenv("PUTCOUNT_FRAME_PIXELS")) framePixels = atol(getenv("PUTCOUNT_FRAME_PIXELS"));
  if (getenv("PUTCOUNT_SCREEN_PIXELS")) screenPixels = atol(getenv("PUTCOUNT_SCREEN_PIXELS"));
}

static void Report(void) {
  const char* out = getenv("PUTCOUNT_OUT");
  if (!out) return;
  FILE* f = fopen(out, "w");
  if (!f) return;
  fprintf(f, "%ld %.3f %.3f %.3f\n", frames, first < 0 ? -1 : first - start, last < 0 ? -1 : last - start,
          screen < 0 ? -1 : screen - start);
  fclose(f);
}

static void Count(unsigned w, unsigned h) {
  const long pixels = (long)w * (long)h;
  const double now = Now();
  if (pixels >= screenPixels) {
    if (screen < 0) {
      screen = now;
      Report();
    }
    return;
  }
  if (pixels < framePixels) return;
  last = now;
  if (frames++ == 0) first = last;
  if (frames % 16 == 1) Report();
}

typedef int (*ShmPut)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
int XShmPutImage(Display* d, Drawable dr, GC gc, XImage* im, int sx, int sy, int dx, int dy, unsigned w, unsigned h,
                 Bool event) {
  static ShmPut real;
  if (!real) real = (ShmPut)dlsym(RTLD_NEXT, "XShmPutImage");
  const int r = real(d, dr, gc, im, sx, sy, dx, dy, w, h, event);
  Count(w, h);
  return r;
}

typedef int (*Put)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
int XPutImage(Display* d, Drawable dr, GC gc, XImage* im, int sx, int sy, int dx, int dy, unsigned w, unsigned h) {
  static Put real;
  if (!real) real = (Put)dlsym(RTLD_NEXT, "XPutImage");
  const int r = real(d, dr, gc, im, sx, sy, dx, dy, w, h);
  Count(w, h);
  return r;
}

__attribute__((destructor)) static void End(void) { Report(); }
