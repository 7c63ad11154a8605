// Time from process start to the first paint of a program's first window on an X server
// (run under Xvfb: `xvfb-run -a qx_first_paint [runs]`). The screen is read before the start
// and then every few milliseconds; the first read that differs is the first paint. Each
// program runs the given number of times (5 by default) in a temporary, registered
// installation; the medians of qxmodeler and of a bare Qt program showing a main window are
// printed.
#include "bench/BenchMedian.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace {

// The screen's pixels, or empty when they cannot be read.
QByteArray screenImage(xcb_connection_t* c, const xcb_screen_t* screen) {
  xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                screen->width_in_pixels, screen->height_in_pixels, ~0u);
  xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
  if (!reply) return {};
  QByteArray bytes(reinterpret_cast<const char*>(xcb_get_image_data(reply)), xcb_get_image_data_length(reply));
  std::free(reply);
  return bytes;
}

// Milliseconds from the start of `program` to the first change on the screen; negative when
// nothing changed within 20 seconds or the program ended first.
double firstPaint(xcb_connection_t* c, const xcb_screen_t* screen, const QString& program, const QStringList& arguments) {
  const QByteArray blank = screenImage(c, screen);
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer clock;
  clock.start();
  p.start(program, arguments);
  double ms = -1;
  while (clock.elapsed() < 20000) {
    if (screenImage(c, screen) != blank) {
      ms = clock.nsecsElapsed() / 1e6;
      break;
    }
    if (p.state() == QProcess::NotRunning) break;
    QThread::usleep(2000);
  }
  p.terminate();
  if (!p.waitForFinished(5000)) {
    p.kill();
    p.waitForFinished(5000);
  }
  // The next run starts on a blank screen again.
  QElapsedTimer settle;
  settle.start();
  while (screenImage(c, screen) != blank && settle.elapsed() < 5000) QThread::usleep(5000);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "qx_first_paint: no X server (run it under xvfb-run)\n");
    return 2;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;

  // An installation of its own: machine root, home and temporary folder, program registered.
  QTemporaryDir root(QDir::tempPath() + QStringLiteral("/qx_first_paint-XXXXXX"));
  for (const auto& [var, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                 std::pair{"XDG_DATA_HOME", "home/.local/share"}, std::pair{"XDG_CACHE_HOME", "home/.cache"},
                                 std::pair{"XDG_STATE_HOME", "home/.local/state"}, std::pair{"TMPDIR", "tmp"},
                                 std::pair{"QX_MACHINE_ROOT", "machine"}}) {
    QDir().mkpath(root.path() + u'/' + QLatin1String(sub));
    qputenv(var, QFile::encodeName(root.path() + u'/' + QLatin1String(sub)));
  }
  qputenv("QX_EVENT_LOG", QFile::encodeName(root.path() + QStringLiteral("/events.log")));
  qputenv("QT_QPA_PLATFORM", "xcb");
  QProcess registration;
  registration.start(QString::fromUtf8(QX_PROGRAM), {QStringLiteral("-regserver")});
  if (!registration.waitForFinished(120000) || registration.exitCode() != 0) {
    std::fprintf(stderr, "qx_first_paint: the program could not be registered\n");
    return 2;
  }

  const struct {
    const char* name;
    QString program;
    QStringList arguments;
  } programs[] = {{"bare Qt main window", QString::fromUtf8(QX_MINIMAL_WINDOW_PROGRAM), {QStringLiteral("--stay")}},
                  {"qxmodeler", QString::fromUtf8(QX_PROGRAM), {}}};
  int status = 0;
  for (const auto& p : programs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
      const double ms = firstPaint(c, screen, p.program, p.arguments);
      if (ms < 0) {
        std::fprintf(stderr, "qx_first_paint: %s painted nothing\n", p.name);
        status = 1;
        break;
      }
      times.push_back(ms);
    }
    std::printf("first paint, %s: median %.0f ms of %zu runs (", p.name, qx::bench::median(times), times.size());
    for (size_t i = 0; i < times.size(); ++i) std::printf(i ? " %.0f" : "%.0f", times[i]);
    std::printf(")\n");
  }
  xcb_disconnect(c);
  return status;
}
