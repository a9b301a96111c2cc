// Where a device draws and how a finished frame reaches the screen.
#pragma once
#include <QImage>
#include <QSize>
#include <functional>
#include <memory>
#include <string>

class QWidget;
class QEvent;

namespace platform::gl {
class Surface {
 public:
  virtual ~Surface() = default;
  virtual bool MakeCurrent() = 0;
  virtual void Present() = 0;
  virtual QSize PixelSize() const = 0;
  virtual QImage Grab() = 0;
  // Follows a new size of the area it lives in (in the area's own units); true when it did.
  virtual bool Resize(QSize) { return false; }
  // Keep a copy of every presented frame (for tests and screenshots; costs a read-back).
  bool capture = false;
  std::function<void()> onExposed;
  std::function<void(QEvent*)> onInput;
};

// The system's OpenGL in a native child window of area. Nothing when no context can be made.
std::unique_ptr<Surface> CreateWindowSurface(QWidget* area, std::string* why);
// Mesa's software rasteriser off-screen, shown in a child widget of area.
std::unique_ptr<Surface> CreateSoftwareSurface(QWidget* area, std::string* why);
}  // namespace platform::gl
