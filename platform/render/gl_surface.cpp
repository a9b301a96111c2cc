/*
 * Gives the renderer a place to draw in one of two ways. WindowSurface draws through a Qt OpenGL
 * context into a native child window and shows frames by swapping buffers; SoftwareSurface draws
 * through an EGL context on Mesa's surfaceless platform into an offscreen framebuffer and shows
 * each frame as an image painted by a widget. Both pass the drawing area's exposure and input
 * events to the Surface callbacks. Because the two libraries do not see each other's contexts, the
 * file-wide currentSurface records which surface was made current last, and each MakeCurrent
 * releases the other library's context first. The factory functions return null, with a reason,
 * when creation fails.
 */
#include "platform/render/gl_surface.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <QExposeEvent>
#include <QOpenGLContext>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace platform::gl {
namespace {

// The surface whose context was made current last: a window context and a software one can
// both exist, and neither library knows about the other's.
const void* currentSurface = nullptr;

// Hands key and mouse events to the drawing area's handlers; true when it took the event.
bool ForwardInput(QEvent* e, const std::function<void(QEvent*)>& onInput) {
  // Without a handler the event is declined, so the Qt base class still processes it.
  switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      if (!onInput) return false;
      onInput(e);
      return true;
    default:
      return false;
  }
}

// Reads the framebuffer currently bound for reading. GL rows run bottom first, so the image is
// mirrored, and converting to RGB32 makes every pixel opaque.
QImage ReadBack(int width, int height) {
  QImage image(width, height, QImage::Format_RGBA8888);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  return image.mirrored().convertToFormat(QImage::Format_RGB32);
}

// The native child window the system's OpenGL draws into.
class GlWindow : public QWindow {
 public:
  std::function<void()> onExposed;
  std::function<void(QEvent*)> onInput;

 protected:
  // Hiding also sends an expose event; the isExposed check means only a visible window asks for a
  // frame.
  void exposeEvent(QExposeEvent*) override {
    if (isExposed() && onExposed) onExposed();
  }
  bool event(QEvent* e) override { return ForwardInput(e, onInput) || QWindow::event(e); }
};

class WindowSurface : public Surface {
 public:
  bool Create(QWidget* area, std::string* why) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    // This matches the software surface's colour buffer, which is also RGB only.
    format.setAlphaBufferSize(0);  // no destination alpha: a DESTALPHA blend factor counts as 1
    format.setDepthBufferSize(24);
    format.setSwapInterval(1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    window_ = new GlWindow;
    window_->setSurfaceType(QSurface::OpenGLSurface);
    window_->setFormat(format);
    window_->onExposed = [this] {
      if (onExposed) onExposed();
    };
    window_->onInput = [this](QEvent* e) {
      if (onInput) onInput(e);
    };
    container_ = QWidget::createWindowContainer(window_, area);
    container_->setGeometry(0, 0, area->width(), area->height());
    container_->setFocusPolicy(Qt::NoFocus);
    container_->show();
    // Sized before create so the native window starts at the area's size.
    window_->resize(area->size());  // the container would only size it once shown
    window_->create();
    context_.setFormat(format);
    if (!context_.create()) {
      *why = "no OpenGL context";
      return false;
    }
    if (!context_.makeCurrent(window_)) {
      *why = "the OpenGL context cannot be made current";
      return false;
    }
    // A driver may hand out alpha despite the request; such a surface is refused because DESTALPHA
    // blending would then read real alpha.
    if (context_.format().alphaBufferSize() > 0) {
      *why = "only a back buffer with alpha";
      return false;
    }
    return true;
  }
  ~WindowSurface() override {
    if (QOpenGLContext::currentContext() == &context_) context_.doneCurrent();
    if (currentSurface == this) currentSurface = nullptr;
    // Deleting the container also destroys the window it wraps, so window_ is not deleted
    // separately.
    delete container_;  // owns window_
  }
  bool MakeCurrent() override {
    // Fast path when this surface's context is already current; a stray Qt release of the context
    // makes the full switch run again.
    if (currentSurface == this && QOpenGLContext::currentContext() == &context_) return true;
    if (QOpenGLContext::currentContext() == &context_) context_.doneCurrent();
    // One current context per thread, whichever library made it: release a software one first.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
      eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    bool ok = context_.makeCurrent(window_);
    currentSurface = ok ? this : nullptr;
    return ok;
  }
  void Present() override {
    // Read before the swap, since the back buffer's content is undefined afterwards.
    if (capture) last_ = ReadBack(PixelSize().width(), PixelSize().height());  // the back buffer, before the swap
    context_.swapBuffers(window_);
  }
  // In device pixels: an 800x600 window at ratio 1.5 gives 1200x900.
  QSize PixelSize() const override { return window_->size() * window_->devicePixelRatio(); }
  bool Resize(QSize size) override {
    container_->setGeometry(0, 0, size.width(), size.height());
    window_->resize(size);
    return true;
  }
  // The last captured frame, or a null image when capture was off for every Present.
  QImage Grab() override { return last_; }

 private:
  GlWindow* window_ = nullptr;
  QWidget* container_ = nullptr;
  QOpenGLContext context_;
  QImage last_;
};

// Shows the software device's frames.
class ImageView : public QWidget {
 public:
  // Opaque painting lets paintEvent skip background erasing; mouse tracking delivers moves without
  // a pressed button.
  explicit ImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }
  QImage image;
  std::function<void()> onExposed;
  std::function<void(QEvent*)> onInput;
  // Set only while Present repaints, so that repaint does not schedule another frame.
  bool presenting = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (image.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(0, 0, image);
    // A repaint from outside runs a frame, after this paint has finished.
    if (!presenting && onExposed) QTimer::singleShot(0, this, [this] { onExposed(); });
  }
  bool event(QEvent* e) override { return ForwardInput(e, onInput) || QWidget::event(e); }
};

class SoftwareSurface : public Surface {
 public:
  // The offscreen buffers are sized once, from the area's size in device pixels at creation.
  bool Create(QWidget* area, std::string* why) {
    view_ = new ImageView(area);
    view_->setGeometry(0, 0, area->width(), area->height());
    view_->onExposed = [this] {
      if (onExposed) onExposed();
    };
    view_->onInput = [this](QEvent* e) {
      if (onInput) onInput(e);
    };
    view_->show();
    size_ = area->size() * area->devicePixelRatioF();
    // The software rasteriser, whatever drivers the machine has.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // A surfaceless display has no window surface, so every frame is drawn into the framebuffer
    // made below.
    display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) {
      *why = "no EGL display for the software rasteriser";
      return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      *why = "EGL without desktop OpenGL";
      return false;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display_, configAttribs, &config, 1, &count);
    // When no config matches, the context is created without one.
    context_ = eglCreateContext(display_, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    if (context_ == EGL_NO_CONTEXT) {
      *why = "no EGL context";
      return false;
    }
    // framebuffer_ is still 0 here, so MakeCurrent binds only the context.
    if (!MakeCurrent()) {
      *why = "the EGL context cannot be made current";
      return false;
    }
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, size_.width(), size_.height());
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size_.width(), size_.height());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      *why = "incomplete frame buffer";
      return false;
    }
    return true;
  }
  // The context must be current to delete its GL objects; it is released before being destroyed.
  ~SoftwareSurface() override {
    if (context_ != EGL_NO_CONTEXT) {
      if (MakeCurrent()) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
      }
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    if (currentSurface == this) currentSurface = nullptr;
    delete view_;
  }
  bool MakeCurrent() override {
    if (currentSurface != this || eglGetCurrentContext() != context_) {
      // A Qt context current on this thread is released first; only one context can be current per
      // thread.
      if (QOpenGLContext* other = QOpenGLContext::currentContext()) other->doneCurrent();
      if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) return false;
      currentSurface = this;
    }
    // Rebinds the offscreen framebuffer on every call, so drawing after MakeCurrent lands there
    // whatever framebuffer other code left bound.
    if (framebuffer_) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
  }
  void Present() override {
    if (!MakeCurrent()) return;
    view_->image = ReadBack(size_.width(), size_.height());
    view_->presenting = true;
    // repaint paints synchronously, so the frame is on screen before Present returns.
    view_->repaint();
    view_->presenting = false;
  }
  QSize PixelSize() const override { return size_; }
  QImage Grab() override { return view_->image; }

 private:
  ImageView* view_ = nullptr;
  QSize size_;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
};
}  // namespace

// Null when creation fails; the half-made surface is destroyed on return, with why holding the
// reason.
std::unique_ptr<Surface> CreateWindowSurface(QWidget* area, std::string* why) {
  auto s = std::make_unique<WindowSurface>();
  if (!s->Create(area, why)) return nullptr;
  return s;
}

std::unique_ptr<Surface> CreateSoftwareSurface(QWidget* area, std::string* why) {
  auto s = std::make_unique<SoftwareSurface>();
  if (!s->Create(area, why)) return nullptr;
  return s;
}
}  // namespace platform::gl
