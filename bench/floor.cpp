// The floor of the display benchmark: a band the size of the display's, cleared and
// presented 100 times a second through the same path the display uses (a QWindow with its own
// OpenGL context, swapped from a precise 10 ms timer), inside a black full-screen window.
#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget screen(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
  const QSize size = QGuiApplication::primaryScreen()->size();
  screen.setGeometry(QRect(QPoint(0, 0), size));
  screen.setStyleSheet("background: black");
  QWindow* band = new QWindow;
  band->setSurfaceType(QSurface::OpenGLSurface);
  QWidget* container = QWidget::createWindowContainer(band, &screen);
  container->setGeometry(0, size.height() / 4, size.width(), size.height() / 2);
  screen.show();
  band->resize(container->size());
  band->create();
  QOpenGLContext context;
  context.create();
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!context.makeCurrent(band)) return;
    context.functions()->glClearColor(0, 0, 0, 1);
    context.functions()->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context.swapBuffers(band);
  });
  timer.start(10);
  return app.exec();
}
