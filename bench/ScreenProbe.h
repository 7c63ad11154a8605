#pragma once
// What the probes of the program's timings on an X server (run under Xvfb) share: the screen's
// pixels read as the user would see them, the wait until the screen has settled, the user's
// keys and clicks sent through xdotool, and an installation of the program of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qx::bench {

// The root window's pixels.
class ScreenPixels {
 public:
  ScreenPixels() {
    int number = 0;
    c_ = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
    screen_ = it.data;
  }
  ~ScreenPixels() { xcb_disconnect(c_); }
  ScreenPixels(const ScreenPixels&) = delete;
  ScreenPixels& operator=(const ScreenPixels&) = delete;

  bool ok() const { return screen_ != nullptr; }
  int width() const { return screen_->width_in_pixels; }
  int height() const { return screen_->height_in_pixels; }

  // The pixels of the whole screen, or empty when they cannot be read.
  QByteArray grab() const {
    xcb_get_image_cookie_t cookie = xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen_->root, 0, 0, screen_->width_in_pixels,
                                                  screen_->height_in_pixels, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c_, cookie, nullptr);
    if (!reply) return {};
    QByteArray bytes(reinterpret_cast<const char*>(xcb_get_image_data(reply)), xcb_get_image_data_length(reply));
    std::free(reply);
    return bytes;
  }

  // Pixels as grab() returns them, as an image (a 24-bit screen keeps 32 bits a pixel).
  QImage image(const QByteArray& pixels) const {
    if (pixels.size() < qsizetype(width()) * height() * 4) return {};
    return QImage(reinterpret_cast<const uchar*>(pixels.constData()), width(), height(), QImage::Format_RGB32).copy();
  }

  // The smallest rectangle holding every pixel that differs between two grabs.
  QRect changed(const QByteArray& a, const QByteArray& b) const {
    if (a.size() != b.size() || a.size() < qsizetype(width()) * height() * 4) return QRect(0, 0, width(), height());
    const auto* p = reinterpret_cast<const quint32*>(a.constData());
    const auto* q = reinterpret_cast<const quint32*>(b.constData());
    int left = width(), right = -1, top = height(), bottom = -1;
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x)
        if ((p[y * width() + x] ^ q[y * width() + x]) & 0xffffff) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
  }

 private:
  xcb_connection_t* c_ = nullptr;
  const xcb_screen_t* screen_ = nullptr;
};

// One change of the screen while it settles: when it was seen, and where.
struct ScreenChange {
  double ms = 0;
  QRect area;
};

// Reads the screen every few milliseconds from now until it has not changed for `quietMs`
// (or `timeoutMs` have passed); `clock` counts from the user's action. With `awaited` given,
// the quiet time counts only from a change at least that large (a window shown or gone), so
// that a program busy before it shows anything is waited for. Returns the changes seen, the
// last one being when the screen settled.
inline QList<ScreenChange> settle(const ScreenPixels& screen, const QElapsedTimer& clock, QByteArray before, int quietMs = 300,
                                  int timeoutMs = 20000, QSize awaited = {}) {
  QList<ScreenChange> changes;
  bool counting = !awaited.isValid();
  double last = clock.nsecsElapsed() / 1e6;
  for (;;) {
    const QByteArray now = screen.grab();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (now != before) {
      const ScreenChange change{ms, screen.changed(before, now)};
      changes << change;
      if (change.area.width() >= awaited.width() && change.area.height() >= awaited.height()) counting = true;
      before = now;
      last = ms;
    } else if ((counting && ms - last >= quietMs) || ms >= timeoutMs) {
      break;
    }
    QThread::usleep(1000);
  }
  return changes;
}

// The user's mouse and keys, sent through the X server's test extension: each call returns
// once the server has taken the events, so that a clock started just before it counts from the
// user's action (xdotool, a process of its own, would add its start-up to every time).
class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  bool ok() const { return display_ != nullptr; }
  bool moveTo(QPoint at);
  // `count` clicks of the left button where the pointer is (2: a double-click).
  bool click(int count = 1);
  // Keys as xdotool names them, joined by '+' ("ctrl+z", "Return", "Delete").
  bool key(const QString& keys);

 private:
  void* display_ = nullptr;  // Xlib's Display (ScreenProbeInput.cpp)
};

// xdotool with these arguments; false when it failed.
inline bool xdotool(const QStringList& arguments) {
  QProcess p;
  p.start(QStringLiteral("xdotool"), arguments);
  return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The first visible window whose name matches the pattern, waited for up to `timeoutMs`; 0
// when none came.
inline qulonglong waitForWindow(const QString& namePattern, int timeoutMs = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern});
    p.waitForFinished(10000);
    const QList<QByteArray> ids = p.readAllStandardOutput().split('\n');
    if (!ids.isEmpty() && !ids.first().trimmed().isEmpty()) return ids.first().trimmed().toULongLong();
    QThread::msleep(50);
  }
  return 0;
}

// A temporary installation of the program: machine root, home and temporary folder in a folder
// of its own, set in this process's environment for the programs it starts, and the program
// registered. Settings given are written before the first start (section/key = value).
class Installation {
 public:
  explicit Installation(const char* name) : root_(QDir::tempPath() + u'/' + QLatin1String(name) + QStringLiteral("-XXXXXX")) {
    for (const auto& [var, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "home/.config"},
                                   std::pair{"XDG_DATA_HOME", "home/.local/share"}, std::pair{"XDG_CACHE_HOME", "home/.cache"},
                                   std::pair{"XDG_STATE_HOME", "home/.local/state"}, std::pair{"TMPDIR", "tmp"},
                                   std::pair{"QX_MACHINE_ROOT", "machine"}}) {
      QDir().mkpath(root_.path() + u'/' + QLatin1String(sub));
      qputenv(var, QFile::encodeName(root_.path() + u'/' + QLatin1String(sub)));
    }
    qputenv("QX_EVENT_LOG", QFile::encodeName(root_.path() + QStringLiteral("/events.log")));
    qputenv("QT_QPA_PLATFORM", "xcb");
  }

  QString path() const { return root_.path(); }

  // Registers the program; false when that failed.
  bool registerProgram(const QString& program) {
    QProcess registration;
    registration.start(program, {QStringLiteral("-regserver")});
    return registration.waitForFinished(120000) && registration.exitCode() == 0;
  }

  // The user's settings file of the program, as the registration made it.
  QString settingsFile() const {
    return root_.path() + QStringLiteral("/home/.local/share/Vantorin/Modelhall/qxmodeler.ini");
  }

  // Writes settings into the user's settings file (after the registration).
  void setSettings(const QList<std::pair<QString, QString>>& keyValues) const {
    QSettings ini(settingsFile(), QSettings::IniFormat);
    for (const auto& [key, value] : keyValues) ini.setValue(key, value);
  }

 private:
  QTemporaryDir root_;
};

// A program started and ended by the probe.
class Started {
 public:
  Started(const QString& program, const QStringList& arguments) {
    p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p_.start(program, arguments);
  }
  ~Started() {
    p_.terminate();
    if (!p_.waitForFinished(5000)) {
      p_.kill();
      p_.waitForFinished(5000);
    }
  }
  bool running() const { return p_.state() != QProcess::NotRunning; }

 private:
  QProcess p_;
};

}  // namespace qx::bench
