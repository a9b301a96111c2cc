// A small X client for the tests that run the real program:
//   x_helper window <caption> <width> <height>  maps a window with that caption, prints its id,
//                                               and lives until killed
//   x_helper grab                               exits 0 when it could grab the keyboard, 1 when not
//   x_helper children <window id>              prints the ids of the window's children
//   x_helper viewable <window id>              exits 0 when the window is mapped and viewable
//   x_helper hold-keyboard                      grabs the keyboard, prints "held", lives until killed
//   x_helper popup <rgb> [w h]                  maps an override-redirect window of that colour
//                                               at 40,40 (200x150 unless given), prints its id,
//                                               lives until killed
//   x_helper keylog <file>                      maps a window that takes the focus and appends
//                                               every key it receives to the file
//   x_helper unmap <window id>                  unmaps a window (any client may)
//   x_helper map <window id>                    maps it again
//   x_helper pointer-visible                   exits 0 when the pointer's image has a visible
//                                               pixel, 1 when it is wholly transparent
//   x_helper find <caption>                    prints the id of a window with that caption,
//                                               searching the Composite overlay window too
//   x_helper move <id> <x> <y> <w> <h>         moves and resizes any window
//   x_helper reparent <id> <parent id>         puts any window into another
//   x_helper destroy <id>                      destroys any window
//   x_helper forge <count> <caption>           makes that many unmapped windows with the caption
//                                               and _NET_WM_PID set to the next process ids,
//                                               prints "made", lives until killed
//   x_helper lock-group <n>                    switches the keyboard to its layout n (0 the first),
//                                               as a layout-switching key does
//   x_helper press <keycode>...                presses and releases each key by its code, in
//                                               whatever layout is current (xdotool picks its own)
//   x_helper wm-name <id>                      prints the window's WM_NAME decoded to UTF-8
//   x_helper raise-storm <rgb>                 maps a full-screen override-redirect window of
//                                               that colour and raises it every millisecond
//   x_helper send-keys <id> <text>             sends made-up key presses and releases for each
//                                               letter of the text, then Return, with XSendEvent:
//                                               to the window's maker, and to the root window
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d || argc < 2) return 2;
  std::string mode = argv[1];
  if (mode == "window" && argc == 5) {
    int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 60, w, h, 0, 0, 0x203040);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, win, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(argv[2]), int(std::strlen(argv[2])));
    XStoreName(d, win, argv[2]);
    XMapWindow(d, win);
    XSync(d, False);
    std::printf("%lu\n", win);
    std::fflush(stdout);
    for (;;) {
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
      }
      usleep(20000);
    }
  }
  auto live = [&] {
    for (;;) {
      while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
      }
      usleep(20000);
    }
  };
  if (mode == "hold-keyboard") {
    if (XGrabKeyboard(d, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) return 1;
    XSync(d, False);
    std::printf("held\n");
    std::fflush(stdout);
    live();
  }
  if (mode == "popup" && (argc == 3 || argc == 5)) {
    const unsigned w = argc == 5 ? unsigned(std::atoi(argv[3])) : 200, h = argc == 5 ? unsigned(std::atoi(argv[4])) : 150;
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = std::strtoul(argv[2], nullptr, 0);
    Window win = XCreateWindow(d, DefaultRootWindow(d), argc == 5 ? 0 : 40, argc == 5 ? 0 : 40, w, h, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, win);
    XSync(d, False);
    std::printf("%lu\n", win);
    std::fflush(stdout);
    live();
  }
  if (mode == "keylog" && argc == 3) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a focus asked too early is asked again
    Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 300, 200, 0, 0, 0x406080);
    XStoreName(d, win, "keylog");  // found by name, to be given the focus
    XSelectInput(d, win, KeyPressMask | StructureNotifyMask);
    XMapWindow(d, win);
    XSync(d, False);
    for (;;) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify || e.type == ReparentNotify || e.type == ConfigureNotify)
        XSetInputFocus(d, win, RevertToParent, CurrentTime);
      if (e.type == KeyPress) {
        char text[16] = {0};
        KeySym sym;
        XLookupString(&e.xkey, text, sizeof text - 1, &sym, nullptr);
        if (FILE* f = std::fopen(argv[2], "a")) {
          std::fprintf(f, "%s", text[0] ? text : "?");
          std::fclose(f);
        }
      }
    }
  }
  if (mode == "map" && argc == 3) {
    XMapWindow(d, Window(std::strtoul(argv[2], nullptr, 0)));
    XSync(d, False);
    return 0;
  }
  if (mode == "unmap" && argc == 3) {
    XUnmapWindow(d, Window(std::strtoul(argv[2], nullptr, 0)));
    XSync(d, False);
    return 0;
  }
  if (mode == "grab") {
    int r = XGrabKeyboard(d, DefaultRootWindow(d), True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSync(d, False);
    return r == GrabSuccess ? 0 : 1;
  }
  if (mode == "children" && argc == 3) {
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, Window(std::strtoul(argv[2], nullptr, 0)), &root, &parent, &children, &n)) return 1;
    for (unsigned i = 0; i < n; ++i) std::printf("%lu\n", children[i]);
    return 0;
  }
  if (mode == "pointer-visible") {
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return 2;
    bool visible = false;
    for (int i = 0; i < image->width * image->height; ++i) visible |= (image->pixels[i] >> 24) != 0;
    XFree(image);
    return visible ? 0 : 1;
  }
  if (mode == "find" && argc == 3) {
    // Depth first over the root's tree; only when nothing is found there, over the overlay
    // window's (asking for the overlay maps it when nobody holds it, which changes focus).
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    auto search = [&](Window top) -> Window {
      std::vector<Window> pending = {top};
      while (!pending.empty()) {
        Window w = pending.back();
        pending.pop_back();
        char* name = nullptr;
        bool match = XFetchName(d, w, &name) && name && std::strcmp(name, argv[2]) == 0;
        if (name) XFree(name);
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        if (!match && XGetWindowProperty(d, w, netName, 0, 1024, False, AnyPropertyType, &type, &format, &n, &after, &data) ==
                          Success && data)
          match = std::string(reinterpret_cast<char*>(data), n) == argv[2];
        if (data) XFree(data);
        if (match) return w;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, w, &root, &parent, &children, &count)) {
          for (unsigned i = 0; i < count; ++i) pending.push_back(children[i]);
          if (children) XFree(children);
        }
      }
      return 0;
    };
    Window found = search(DefaultRootWindow(d));
    int event = 0, error = 0;
    if (!found && XCompositeQueryExtension(d, &event, &error)) {
      found = search(XCompositeGetOverlayWindow(d, DefaultRootWindow(d)));
      XCompositeReleaseOverlayWindow(d, DefaultRootWindow(d));
    }
    if (!found) return 1;
    std::printf("%lu\n", found);
    return 0;
  }
  if (mode == "move" && argc == 7) {
    XMoveResizeWindow(d, Window(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]), std::atoi(argv[4]),
                      unsigned(std::atoi(argv[5])), unsigned(std::atoi(argv[6])));
    XSync(d, False);
    return 0;
  }
  if (mode == "reparent" && argc == 4) {
    XReparentWindow(d, Window(std::strtoul(argv[2], nullptr, 0)), Window(std::strtoul(argv[3], nullptr, 0)), 0, 0);
    XSync(d, False);
    return 0;
  }
  if (mode == "destroy" && argc == 3) {
    XDestroyWindow(d, Window(std::strtoul(argv[2], nullptr, 0)));
    XSync(d, False);
    return 0;
  }
  if (mode == "forge" && argc == 4) {
    long next = 0;
    if (FILE* f = std::fopen("/proc/sys/kernel/ns_last_pid", "r")) {
      if (std::fscanf(f, "%ld", &next) != 1) next = 0;
      std::fclose(f);
    }
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False), utf8 = XInternAtom(d, "UTF8_STRING", False),
         netName = XInternAtom(d, "_NET_WM_NAME", False);
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
      Window win = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
      XStoreName(d, win, argv[3]);
      XChangeProperty(d, win, netName, utf8, 8, PropModeReplace, reinterpret_cast<unsigned char*>(argv[3]),
                      int(std::strlen(argv[3])));
      long pid = next + 1 + i;
      XChangeProperty(d, win, pidAtom, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
    }
    XSync(d, False);
    std::printf("made\n");
    std::fflush(stdout);
    live();
  }
  if (mode == "raise-storm" && argc == 3) {
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = std::strtoul(argv[2], nullptr, 0);
    Window win = XCreateWindow(d, DefaultRootWindow(d), 0, 0, unsigned(DisplayWidth(d, DefaultScreen(d))),
                               unsigned(DisplayHeight(d, DefaultScreen(d))), 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, win);
    XSync(d, False);
    std::printf("%lu\n", win);
    std::fflush(stdout);
    for (;;) {
      XRaiseWindow(d, win);
      XSync(d, False);
      usleep(1000);
    }
  }
  if (mode == "lock-group" && argc == 3) {
    XkbLockGroup(d, XkbUseCoreKbd, unsigned(std::atoi(argv[2])));
    XSync(d, False);
    return 0;
  }
  if (mode == "press" && argc >= 3) {
    for (int i = 2; i < argc; ++i) {
      const unsigned code = unsigned(std::atoi(argv[i]));
      XTestFakeKeyEvent(d, code, True, CurrentTime);
      XTestFakeKeyEvent(d, code, False, CurrentTime);
      XSync(d, False);
      usleep(30000);
    }
    return 0;
  }
  if (mode == "wm-name" && argc == 3) {
    std::setlocale(LC_ALL, "C.UTF-8");
    XTextProperty name{};
    if (!XGetWMName(d, Window(std::strtoul(argv[2], nullptr, 0)), &name)) return 1;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(d, &name, &list, &count) < Success || count < 1) return 1;
    std::printf("%s\n", list[0]);
    XFreeStringList(list);
    return 0;
  }
  if (mode == "send-keys" && argc == 4) {
    const Window target = Window(std::strtoul(argv[2], nullptr, 0));
    std::string keys = argv[3];
    std::vector<KeySym> syms;
    for (char c : keys) syms.push_back(KeySym(static_cast<unsigned char>(c)));
    syms.push_back(XK_Return);
    for (KeySym sym : syms) {
      for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(d, sym);
        e.xkey.time = CurrentTime;
        e.xkey.window = target;
        XSendEvent(d, target, False, 0, &e);  // no mask: to the client that made the window
        e.xkey.window = DefaultRootWindow(d);
        XSendEvent(d, DefaultRootWindow(d), True, KeyPressMask | KeyReleaseMask, &e);
      }
    }
    XSync(d, False);
    return 0;
  }
  if (mode == "viewable" && argc == 3) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, Window(std::strtoul(argv[2], nullptr, 0)), &a)) return 1;
    return a.map_state == IsViewable ? 0 : 1;
  }
  return 2;
}
