/*
 * Implements the Win32 windows, system controls, canvas and message loop declared in
 * platform/win32/ui.h. Every Window is created with one registered class, whose procedure finds
 * the Window object through GWLP_USERDATA (stored on WM_NCCREATE from the creation parameter) and
 * turns messages into calls of the object's std::function handlers. A paint handler draws on a
 * DibCanvas, a 32-bit top-down DIB section that starts filled with the window's background and is
 * copied to the window in one BitBlt. Fonts and solid brushes are created once per style or colour
 * and kept for the process. Controls are the system's BUTTON, COMBOBOX and SCROLLBAR classes,
 * whose notifications reach the parent Window's onCommand and onScroll.
 */
#include "platform/win32/ui.h"

#include <vector>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/win32/windows_api.h"

#include <windowsx.h>

namespace platform::win32 {
namespace {
// The class name that the Window constructor creates every window with.
constexpr wchar_t kWindowClass[] = L"TessarinWindow";

// WindowHandle carries the HWND's value, so this cast recovers the handle.
HWND H(WindowHandle handle) {
  return reinterpret_cast<HWND>(handle);
}

// Looks up the font by face, height, underline and Japanese flag, and creates it on the first
// request. Text colour and layout flags are not part of the key because they are applied per draw.
HFONT FontOf(const TextStyle& style) {
  // Fonts live for the process: a handful of styles, made once each.
  static std::map<std::tuple<std::string, int, bool, bool>, HFONT> fonts;
  const auto key = std::make_tuple(style.face, style.pixelHeight, style.underline, style.japanese);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  LOGFONTW f{};
  // A negative height asks GDI for that character height in pixels, leaving out internal leading.
  // For example, 12 becomes -12, and 0 or less becomes -1.
  f.lfHeight = -std::max(1, style.pixelHeight);
  f.lfWeight = FW_NORMAL;
  f.lfUnderline = style.underline ? TRUE : FALSE;
  // With the Shift-JIS charset, the font mapper prefers a face with Japanese glyphs when the named
  // face is missing.
  f.lfCharSet = style.japanese ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  f.lfQuality = DEFAULT_QUALITY;
  const std::wstring face = Wide(style.face);
  // The LOGFONTW is zeroed and at most LF_FACESIZE-1 characters are copied, so the face name
  // always ends in a terminator; longer names are cut.
  wcsncpy(f.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&f);
  fonts.emplace(key, font);
  return font;
}

COLORREF Ref(Colour c) {
  return RGB(c.r, c.g, c.b);
}

// DT_NOPREFIX shows '&' literally. Without wrap the text is one clipped line, and DT_PATH_ELLIPSIS
// replaces its middle with an ellipsis when it does not fit.
UINT TextFormat(const TextStyle& style) {
  return DT_NOPREFIX | DT_TOP | (style.centred ? DT_CENTER : DT_LEFT) | (style.wrap ? DT_WORDBREAK : DT_SINGLELINE) |
         (style.elideMiddle ? DT_PATH_ELLIPSIS : 0);
}

// A 32-bit picture of the window's client area, painted in memory and shown in one step.
class DibCanvas : public Canvas {
 public:
  // Both sizes are at least 1, so a 0×0 client area (a minimised window) still gets a valid 1×1
  // bitmap.
  DibCanvas(int width, int height, Colour background) : width_(std::max(1, width)), height_(std::max(1, height)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    // The negative height makes the bitmap top-down: row 0 is the top row and pixel (x, y) is
    // pixels_[y * width_ + x].
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // A memory DC compatible with the screen holds the DIB section, so GDI text and direct pixel
    // writes land in the same memory.
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<uint32_t*>(bits);
    old_ = SelectObject(dc_, bitmap_);
    // With a transparent background mode, DrawTextW paints only the glyphs over what is already
    // filled.
    SetBkMode(dc_, TRANSPARENT);
    Fill({0, 0, width_, height_}, background);
  }
  ~DibCanvas() override {
    // The original bitmap is selected back first, because a bitmap still selected into a DC cannot
    // be deleted.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void ShowOn(HDC target) { BitBlt(target, 0, 0, width_, height_, dc_, 0, 0, SRCCOPY); }

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  void Fill(const Bounds& a, Colour colour) override {
    // GDI may batch drawing, so GdiFlush finishes pending text drawing before the memory is
    // written directly; otherwise a later flush could overwrite these pixels.
    GdiFlush();
    // A 32-bit BI_RGB pixel is 0x00RRGGBB in a uint32_t (bytes B, G, R, unused in memory).
    const uint32_t value = uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b;
    // The area is clipped to the canvas; an area with zero or negative width or height writes
    // nothing.
    for (int y = std::max(0, a.y); y < std::min(height_, a.y + a.height); ++y)
      for (int x = std::max(0, a.x); x < std::min(width_, a.x + a.width); ++x) pixels_[size_t(y) * width_ + x] = value;
  }

  void Text(const Bounds& a, std::string_view utf8, const TextStyle& style) override {
    const std::wstring text = Wide(utf8);
    // The font from the cache is selected only for this call, and the previous font is restored
    // afterwards; the cached font is never deleted.
    HGDIOBJ old = SelectObject(dc_, FontOf(style));
    SetTextColor(dc_, Ref(style.colour));
    RECT r{a.x, a.y, a.x + a.width, a.y + a.height};
    DrawTextW(dc_, text.c_str(), int(text.size()), &r, TextFormat(style));
    SelectObject(dc_, old);
  }

  void Picture(const Bounds& a, const Pixels& picture) override {
    // An empty picture or area returns at once, so Sample never sees a zero width or height.
    if (picture.empty() || a.width <= 0 || a.height <= 0) return;
    GdiFlush();
    for (int y = std::max(0, a.y); y < std::min(height_, a.y + a.height); ++y)
      for (int x = std::max(0, a.x); x < std::min(width_, a.x + a.width); ++x) {
        // Each canvas pixel centre is mapped to picture coordinates. For example, a 2-pixel-wide
        // picture in a 4-pixel area maps x = 0..3 to -0.25, 0.25, 0.75 and 1.25; Sample clamps the
        // ends to 0 and 1.
        const uint32_t src = Sample(picture, (x - a.x + 0.5) * picture.width / a.width - 0.5,
                                    (y - a.y + 0.5) * picture.height / a.height - 0.5);
        uint32_t& dst = pixels_[size_t(y) * width_ + x];
        // The picture's alpha is treated as straight, not premultiplied: 255 replaces the
        // destination and 0 leaves it unchanged.
        const uint32_t alpha = src >> 24;
        uint32_t out = 0;
        for (int c = 0; c < 3; ++c) {
          const uint32_t s = (src >> (8 * c)) & 0xFF, d = (dst >> (8 * c)) & 0xFF;
          // Adding 127 before dividing by 255 rounds to nearest. For example, s = 255, d = 0 and
          // alpha = 128 give (32640 + 127) / 255 = 128.
          out |= ((s * alpha + d * (255 - alpha) + 127) / 255) << (8 * c);
        }
        // Only the three colour bytes are written, so the canvas's unused top byte stays 0.
        dst = out;
      }
  }

  void Frame(const Bounds& a, Colour colour) override {
    // The four one-pixel edges lie inside the area; each corner is filled twice, which changes
    // nothing.
    Fill({a.x, a.y, a.width, 1}, colour);
    Fill({a.x, a.y + a.height - 1, a.width, 1}, colour);
    Fill({a.x, a.y, 1, a.height}, colour);
    Fill({a.x + a.width - 1, a.y, 1, a.height}, colour);
  }

  void DottedFrame(const Bounds& a) override {
    GdiFlush();
    // Only pixels with an even x + y are darkened, so the dots form one checkerboard. The dots
    // along different edges stay in step, and a corner drawn twice stays one dot.
    auto dot = [this](int x, int y) {
      if (x >= 0 && y >= 0 && x < width_ && y < height_ && (x + y) % 2 == 0) pixels_[size_t(y) * width_ + x] = 0;
    };
    for (int x = a.x; x < a.x + a.width; ++x) dot(x, a.y), dot(x, a.y + a.height - 1);
    for (int y = a.y; y < a.y + a.height; ++y) dot(a.x, y), dot(a.x + a.width - 1, y);
  }

 private:
  // The picture at a point between its pixels, bilinear, its edge pixels repeated.
  static uint32_t Sample(const Pixels& p, double fx, double fy) {
    // Clamping to the outermost pixel centres repeats the edge pixels for coordinates outside the
    // picture. Because it clamps to the last pixel, x1 never steps past the picture's edge.
    fx = std::clamp(fx, 0.0, double(p.width - 1));
    fy = std::clamp(fy, 0.0, double(p.height - 1));
    // For example, fx = 1.25 gives x0 = 1, x1 = 2 and tx = 0.25: three parts pixel 1 and one part
    // pixel 2.
    const int x0 = int(fx), y0 = int(fy), x1 = std::min(x0 + 1, p.width - 1), y1 = std::min(y0 + 1, p.height - 1);
    const double tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) { return p.argb[size_t(y) * size_t(p.width) + size_t(x)]; };
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
      auto ch = [c](uint32_t v) { return double((v >> (8 * c)) & 0xFF); };
      const double top = ch(at(x0, y0)) * (1 - tx) + ch(at(x1, y0)) * tx;
      const double bottom = ch(at(x0, y1)) * (1 - tx) + ch(at(x1, y1)) * tx;
      // All four channels, alpha included, are interpolated separately and rounded to the nearest
      // integer before being packed back.
      out |= uint32_t(std::lround(top * (1 - ty) + bottom * ty)) << (8 * c);
    }
    return out;
  }

  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* pixels_ = nullptr;
};

// The colour and mask bitmaps of an icon or a cursor made from a picture with alpha.
HICON MakeIcon(const Pixels& picture, bool icon, int hotX, int hotY) {
  // The copy below takes argb.size() words, so argb must hold width × height pixels, top row
  // first.
  if (picture.empty()) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.width;
  // The negative height makes the DIB top-down, matching the row order of the picture.
  header.bV5Height = -picture.height;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  HDC screen = GetDC(nullptr);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  // The screen DC is needed only to create the DIB section and is released at once.
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return nullptr;
  std::memcpy(bits, picture.argb.data(), picture.argb.size() * 4);
  HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, nullptr);
  // The first field marks icon or cursor; the system ignores the hot spot for an icon.
  ICONINFO info{icon ? TRUE : FALSE, DWORD(hotX), DWORD(hotY), mask, colour};
  HICON made = CreateIconIndirect(&info);
  // CreateIconIndirect makes its own copies of the bitmaps, so both are deleted whether or not the
  // icon was made.
  DeleteObject(mask);
  DeleteObject(colour);
  return made;
}

HBRUSH BrushOf(Colour c) {
  static std::map<COLORREF, HBRUSH> brushes;
  // try_emplace makes a single search serve both the lookup and the insert. The brush is created
  // only when the colour was not yet present. Brushes are kept for the process, because a
  // WM_CTLCOLOR* reply hands the brush to the control to paint with.
  auto [it, added] = brushes.try_emplace(Ref(c), nullptr);
  if (added) it->second = CreateSolidBrush(Ref(c));
  return it->second;
}
}  // namespace

// The one window procedure of our windows: each message to the window's handler.
struct WindowProcedure {
  static LRESULT CALLBACK Run(HWND h, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE brings the constructor's this pointer, so from here on handle_ is known and
    // later messages find the object.
    if (message == WM_NCCREATE) {
      auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
      window->handle_ = reinterpret_cast<WindowHandle>(h);
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    // Messages before WM_NCCREATE, and after the destructor has cleared the pointer, go to
    // DefWindowProcW.
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (window == nullptr) return DefWindowProcW(h, message, w, l);
    return Handle(*window, h, message, w, l);
  }

  // A handler may end the window (or the process): nothing of it is used after the call.
  static LRESULT Handle(Window& window, HWND h, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (window.onKeyDown) {
          window.onKeyDown(int(w));
          // A handled WM_SYSKEYDOWN still reaches DefWindowProcW, so system keys such as Alt+F4
          // keep working.
          if (message == WM_KEYDOWN) return 0;
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_XBUTTONDOWN:
        // A click gives this window the focus only if it is a keyboard stop.
        if ((GetWindowLongW(h, GWL_STYLE) & WS_TABSTOP) != 0) SetFocus(h);
        if (window.onMouseDown) window.onMouseDown(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
      case WM_MOUSEMOVE:
        if (window.onMouseMove) window.onMouseMove(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        return 0;
      case WM_ERASEBKGND:
        return 1;  // every pixel is painted by WM_PAINT
      case WM_PAINT:
        Paint(window, h);
        return 0;
      case WM_CLOSE:
        if (window.onClose) {
          // With a handler, DefWindowProcW is not called, so the window stays until the handler
          // destroys it; without one, the default destroys the window.
          window.onClose();
          return 0;
        }
        break;
      case WM_DESTROY:
        // Because the destructor clears the object pointer first, this handler runs only for a
        // destruction that Window's destructor did not start.
        if (window.onDestroyed) window.onDestroyed();
        return 0;
      case WM_TIMER:
        if (window.onTimer) window.onTimer(int(w));
        return 0;
      case WM_DISPLAYCHANGE:
        if (window.onDisplayChange) window.onDisplayChange();
        break;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        if (window.onFocus) window.onFocus(message == WM_SETFOCUS);
        // The whole client area is invalidated, so the focus dots are drawn or erased on the next
        // paint.
        InvalidateRect(h, nullptr, FALSE);
        return 0;
      case WM_GETDLGCODE: {
        // lParam points at the message the dialog manager is checking, and may be null.
        // DLGC_WANTMESSAGE keeps IsDialogMessageW from using that key for navigation.
        const MSG* asked = reinterpret_cast<const MSG*>(l);
        if (window.wantsKey && asked != nullptr && asked->message == WM_KEYDOWN && window.wantsKey(int(asked->wParam)))
          return DLGC_WANTMESSAGE;
        return 0;
      }
      case WM_COMMAND:
        if (window.onCommand) {
          window.onCommand(LOWORD(w), HIWORD(w));
          return 0;
        }
        break;
      case DM_GETDEFID:
        // The dialog manager asks this on Return; the answer packs the command id with
        // DC_HASDEFID.
        if (window.defaultCommand) return MAKELRESULT(window.defaultCommand(), DC_HASDEFID);
        break;
      case WM_HSCROLL:
        if (window.onScroll) {
          // lParam is the scroll bar control's handle, LOWORD(w) the request (kLineLeft ...) and
          // HIWORD(w) the thumb position.
          window.onScroll(static_cast<WindowHandle>(l), LOWORD(w), HIWORD(w));
          return 0;
        }
        break;
      case WM_SETCURSOR:
        // wParam is the window under the cursor. A cursor of 0 falls through to DefWindowProcW,
        // which shows the class's arrow.
        if (window.cursorOver)
          if (CursorHandle cursor = window.cursorOver(static_cast<WindowHandle>(w))) {
            ::SetCursor(reinterpret_cast<HCURSOR>(cursor));
            return TRUE;
          }
        break;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
        // wParam is the control's DC and lParam the control. The returned brush fills the
        // control's background, and SetBkColor matches its text background to it.
        if (window.controlBackground)
          if (std::optional<Colour> colour = window.controlBackground(static_cast<WindowHandle>(l))) {
            SetBkColor(reinterpret_cast<HDC>(w), Ref(*colour));
            return reinterpret_cast<LRESULT>(BrushOf(*colour));
          }
        break;
      default:
        break;
    }
    return DefWindowProcW(h, message, w, l);
  }

  static void Paint(Window& window, HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // With onExpose, BeginPaint/EndPaint only validate the area so WM_PAINT stops arriving;
    // onPaint is then never called.
    if (window.onExpose) {
      EndPaint(h, &ps);
      window.onExpose();  // the device draws the whole area
      return;
    }
    RECT client;
    GetClientRect(h, &client);
    // The whole client area is repainted each time, ignoring ps.rcPaint. Without onPaint, only the
    // background is shown.
    DibCanvas canvas(client.right, client.bottom, window.background_);
    if (window.onPaint) window.onPaint(canvas);
    canvas.ShowOn(dc);
    EndPaint(h, &ps);
  }
};

namespace {
void RegisterWindowClass() {
  // A function-local static runs the registration once, on the first Window; later calls do
  // nothing. No background brush is set, because WM_ERASEBKGND is never left to the default.
  static const bool registered = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &WindowProcedure::Run;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.lpszClassName = kWindowClass;
    return RegisterClassExW(&c) != 0;
  }();
  (void)registered;
}
}  // namespace

int TextWidth(std::string_view utf8, const TextStyle& style) {
  // The text is measured as one line with the cached font on the screen DC. size stays {0, 0} if
  // the call fails.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(style));
  const std::wstring text = Wide(utf8);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

bool FontShows(std::string_view utf8, const TextStyle& style) {
  const std::wstring text = Wide(utf8);
  std::vector<WORD> glyphs(text.size());
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(style));
  // GGI_MARK_NONEXISTING_GLYPHS sets 0xFFFF for each character the font lacks. Each UTF-16 unit is
  // checked, so empty text gives true unless the call fails.
  const DWORD n = GetGlyphIndicesW(dc, text.c_str(), int(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (n == GDI_ERROR) return false;
  for (WORD g : glyphs)
    if (g == 0xFFFF) return false;
  return true;
}

Window::Window(const Options& o) : background_(o.background) {
  RegisterWindowClass();
  // WS_CLIPCHILDREN keeps the parent's blit off its child windows.
  DWORD style = WS_CLIPCHILDREN | (o.visible ? WS_VISIBLE : 0);
  DWORD extended = WS_EX_CONTROLPARENT;  // the dialog manager's Tab reaches the controls inside
  int x = o.bounds.x, y = o.bounds.y, width = o.bounds.width, height = o.bounds.height;
  switch (o.kind) {
    case Kind::Popup: style |= WS_POPUP; break;
    case Kind::Dialog: {
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      extended |= WS_EX_DLGMODALFRAME;
      RECT r{0, 0, width, height};
      // The size given is the client area's, so the window is grown by the caption and frame that
      // AdjustWindowRectEx reports. x and y stay those of the outer window.
      AdjustWindowRectEx(&r, style, FALSE, extended);
      width = r.right - r.left;
      height = r.bottom - r.top;
      break;
    }
    case Kind::Child:
      style |= WS_CHILD | WS_CLIPSIBLINGS | (o.keyboardStop ? WS_TABSTOP : 0);
      if (!o.container) extended = 0;  // a stop of its own (or none), with nothing inside to reach
      break;
  }
  // The handle is stored during creation through the this parameter, not from the return value.
  // Creation messages find every handler still empty, because handlers can only be assigned after
  // the constructor returns.
  CreateWindowExW(extended, kWindowClass, Wide(o.caption).c_str(), style, x, y, width, height, H(o.parent), nullptr,
                  GetModuleHandleW(nullptr), this);
}

Window::~Window() {
  HWND h = H(handle_);
  // IsWindow skips a window already destroyed, for example by WM_CLOSE without a handler.
  if (h != nullptr && IsWindow(h)) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);  // no handler runs for a window being taken down
    DestroyWindow(h);
  }
}

void Window::SetBounds(const Bounds& b) {
  // The size here is the outer window's, unlike the Dialog constructor's client size.
  SetWindowPos(H(handle_), nullptr, b.x, b.y, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

Bounds Window::ClientSize() const {
  RECT r{};
  GetClientRect(H(handle_), &r);
  return {0, 0, r.right, r.bottom};
}

void Window::Show() {
  ShowWindow(H(handle_), SW_SHOWNORMAL);
  // UpdateWindow sends WM_PAINT directly instead of waiting for the queue, so the window is
  // painted before this returns.
  UpdateWindow(H(handle_));
}

void Window::Hide() {
  ShowWindow(H(handle_), SW_HIDE);
}

void Window::MakeTopmost() {
  SetWindowPos(H(handle_), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Window::Focus() {
  SetFocus(H(handle_));
}

bool Window::HasFocus() const {
  return GetFocus() == H(handle_);
}

void Window::SetKeyboardStop(bool stop) {
  const LONG style = GetWindowLongW(H(handle_), GWL_STYLE);
  SetWindowLongW(H(handle_), GWL_STYLE, stop ? style | WS_TABSTOP : style & ~LONG(WS_TABSTOP));
}

void Window::Repaint() {
  // FALSE asks for no erase; the window is painted on its next WM_PAINT.
  InvalidateRect(H(handle_), nullptr, FALSE);
}

void Window::StartTimer(int id, int milliseconds) {
  // Reusing an id replaces that timer. Each tick reaches onTimer with the id.
  SetTimer(H(handle_), UINT_PTR(id), UINT(milliseconds), nullptr);
}

void Window::StopTimer(int id) {
  KillTimer(H(handle_), UINT_PTR(id));
}

void Window::SetIcon(const Pixels& picture) {
  // One icon serves both the big and the small slot, and nothing is sent if the picture gives no
  // icon.
  if (HICON icon = MakeIcon(picture, true, 0, 0)) {
    SendMessageW(H(handle_), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(H(handle_), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

void Window::BecomeChildOf(WindowHandle host) {
  // The style gains the child bit and keeps every other but the pop-up bit, which a child
  // cannot have (Windows leaves a window with both a pop-up); then the host becomes the parent.
  const LONG style = GetWindowLongW(H(handle_), GWL_STYLE);
  SetWindowLongW(H(handle_), GWL_STYLE, (style & ~LONG(WS_POPUP)) | LONG(WS_CHILD));
  SetParent(H(handle_), H(host));
}

void Window::Close() {
  // Posted, not sent, so the close runs from the message loop after the caller returns, through
  // onClose or the default destruction.
  PostMessageW(H(handle_), WM_CLOSE, 0, 0);
}

Control::Control(Kind kind, const Window& parent, int id, const Bounds& b, std::string_view text, const TextStyle& font)
    : kind_(kind) {
  const wchar_t* systemClass = L"BUTTON";
  // The control id travels as the HMENU argument, as Win32 does for child windows, and comes back
  // as LOWORD(w) of WM_COMMAND.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  int height = b.height;
  switch (kind) {
    case Kind::PushButton: style |= BS_PUSHBUTTON; break;
    case Kind::DefaultButton: style |= BS_DEFPUSHBUTTON; break;
    // BS_3STATE does not change state on a click; the owner must call SetCheck after each
    // kButtonClicked.
    case Kind::CheckBox: style |= BS_3STATE; break;
    case Kind::EditableList:
      systemClass = L"COMBOBOX";
      style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      height = b.height + 200;  // the drop-down list's room
      break;
    case Kind::HorizontalScrollBar:
      systemClass = L"SCROLLBAR";
      style |= SBS_HORZ;
      break;
  }
  // The parent Window receives this control's WM_COMMAND, WM_HSCROLL, WM_SETCURSOR and
  // WM_CTLCOLOR* messages.
  HWND h = CreateWindowExW(0, systemClass, Wide(text).c_str(), style, b.x, b.y, b.width, height, H(parent.Handle()),
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), GetModuleHandleW(nullptr), nullptr);
  handle_ = reinterpret_cast<WindowHandle>(h);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(font)), TRUE);
  if (kind == Kind::EditableList) {
    // The field is as high as its place; the list's items as high as the font needs.
    SendMessageW(h, CB_SETITEMHEIGHT, WPARAM(-1), LPARAM(std::max(1, b.height - 6)));
  }
}

Control::~Control() {
  // Destroying the parent window destroys its controls too, so IsWindow guards a handle that is
  // already gone.
  if (handle_ != 0 && IsWindow(H(handle_))) DestroyWindow(H(handle_));
}

void Control::Enable(bool enabled) {
  EnableWindow(H(handle_), enabled ? TRUE : FALSE);
}

bool Control::Enabled() const {
  return IsWindowEnabled(H(handle_)) != FALSE;
}

void Control::Focus() {
  SetFocus(H(handle_));
}

bool Control::HasFocus() const {
  HWND focus = GetFocus();
  // For the editable list, the focus sits in its child edit field, so IsChild also counts.
  return focus != nullptr && (focus == H(handle_) || IsChild(H(handle_), focus));
}

bool Control::Holds(WindowHandle window) const {
  return window == handle_ || IsChild(H(handle_), H(window));
}

void Control::SetCheck(int state) {
  // Any state other than 1 or 2 unchecks the box.
  SendMessageW(H(handle_), BM_SETCHECK, WPARAM(state == 1 ? BST_CHECKED : state == 2 ? BST_INDETERMINATE : BST_UNCHECKED), 0);
}

int Control::Check() const {
  const LRESULT state = SendMessageW(H(handle_), BM_GETCHECK, 0, 0);
  return state == BST_CHECKED ? 1 : state == BST_INDETERMINATE ? 2 : 0;
}

void Control::AddItem(std::string_view text) {
  // The temporary wide string lives until the call returns. Without CBS_SORT, the item is appended
  // at the end.
  SendMessageW(H(handle_), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
}

int Control::FindItem(std::string_view text) const {
  // WPARAM(-1) searches the whole list. The match is whole-string and not case-sensitive.
  const LRESULT found = SendMessageW(H(handle_), CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(Wide(text).c_str()));
  return found == CB_ERR ? -1 : int(found);
}

void Control::SelectItem(int index) {
  SendMessageW(H(handle_), CB_SETCURSEL, WPARAM(index), 0);
}

void Control::SetEditText(std::string_view text) {
  SetWindowTextW(H(handle_), Wide(text).c_str());
}

std::string Control::EditText() const {
  const int length = GetWindowTextLengthW(H(handle_));
  // The buffer has room for the terminator GetWindowTextW writes, and the resize drops it again.
  std::wstring text(size_t(length) + 1, L'\0');
  GetWindowTextW(H(handle_), text.data(), length + 1);
  text.resize(size_t(length));
  return Utf8(text);
}

void Control::SetRange(int minimum, int maximum, int page) {
  minimum_ = minimum;
  maximum_ = maximum;
  page_ = std::max(1, page);
  // The system's bar stops a page short of its maximum: the range is widened by that much, so
  // the thumb reaches every value from minimum to maximum.
  SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, minimum, maximum + page_ - 1, UINT(page_), 0, 0};
  // For example, minimum 0, maximum 100 and page 10 give a system range of 0..109. The highest
  // thumb position is then 109 - 10 + 1 = 100.
  SetScrollInfo(H(handle_), SB_CTL, &info, TRUE);
}

void Control::SetPosition(int position) {
  // The clamp uses the caller's range, not the widened one, so the position stays within
  // minimum..maximum.
  SetScrollPos(H(handle_), SB_CTL, std::clamp(position, minimum_, maximum_), TRUE);
}

int Control::Position() const {
  return GetScrollPos(H(handle_), SB_CTL);
}

int Control::Follow(int request, int) {
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  // SIF_ALL also fills nTrackPos, the thumb's position while it is dragged.
  GetScrollInfo(H(handle_), SB_CTL, &info);
  int position = info.nPos;
  switch (request) {
    case kLineLeft: position -= 1; break;
    case kLineRight: position += 1; break;
    case kPageLeft: position -= page_; break;
    case kPageRight: position += page_; break;
    case kThumbPosition:
    // Requests not listed (kEndScroll) keep the current position.
    case kThumbTrack: position = info.nTrackPos; break;
    case kLeftEnd: position = minimum_; break;
    case kRightEnd: position = maximum_; break;
    default: break;
  }
  // The result is clamped. For example, position 95 with page 10 and kPageRight gives 105, which
  // is stored and returned as 100.
  SetPosition(position);
  return Position();
}

int RunMessageLoop(WindowHandle dialog, const std::function<bool()>& done) {
  MSG message;
  // done is checked again only after each message is handled, so a done that becomes true without
  // any message waits for the next one.
  while (!(done && done())) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW returns 0 on WM_QUIT, with Quit's code in wParam.
    if (got == 0) return int(message.wParam);
    if (got < 0) return -1;
    // IsDialogMessageW handles Tab, the arrows, Return and Escape for the dialog and its children,
    // and dispatches the message itself.
    if (dialog != 0 && IsWindow(H(dialog)) && IsDialogMessageW(H(dialog), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

void PutPaintOnScreen() {
  // Looking at the queue without taking anything from it is what lets the system put what was
  // painted on the screen (Wine does it there); no message is handled.
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

void Quit(int code) {
  // Posts WM_QUIT, whose code RunMessageLoop returns.
  PostQuitMessage(code);
}

CursorHandle MakeCursor(const Pixels& picture, int hotX, int hotY) {
  // HICON and HCURSOR are the same handle type; false makes the hot spot count.
  return reinterpret_cast<CursorHandle>(MakeIcon(picture, false, hotX, hotY));
}

// The cursor holds only until the next WM_SETCURSOR, where cursorOver can set it again.
void SetCursor(CursorHandle cursor) {
  ::SetCursor(reinterpret_cast<HCURSOR>(cursor));
}

void UseDevicePixels() {
  using SetAware = BOOL(WINAPI*)();
  // The function is looked up at run time, so the program still loads where user32 lacks it; then
  // nothing happens.
  if (HMODULE user = GetModuleHandleW(L"user32.dll"))
    if (auto aware = reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDPIAware"))))
      aware();
}

void EnableInput(WindowHandle window, bool enabled) {
  // A disabled window gets no mouse or keyboard input until it is enabled again.
  EnableWindow(H(window), enabled ? TRUE : FALSE);
}
}  // namespace platform::win32
