// Time from process start to the first paint of a program's first window on an X server
// (run under Xvfb: `xvfb-run -a qx_first_paint [runs]`). The screen is read before the start
// and then every few milliseconds; the first read that differs is the first paint. Each
// program runs the given number of times (5 by default) in a temporary, registered
// installation; the medians of qxmodeler and of a bare Qt program showing a main window are
// printed.
//
// `qx_first_paint --login [runs]` times a log-in instead: the program is started on a model of
// 2,000 definitions, 3,000 relations and a diagram of 200 symbols (`-Encyclopedia <file>`),
// the password is typed into the log-in window and OK pressed (Return); the time runs from
// that key to the last change of the screen before it stays unchanged for 300 ms (the
// encyclopedia open, its explorer shown), plus the time from the double-click on the diagram's
// entry in the explorer to the last change of the screen (the diagram painted). It needs a
// 1280x1024 screen without a window manager:
// `xvfb-run -a -s "-screen 0 1280x1024x24" qx_first_paint --login [runs]`. QX_PROBE_VERBOSE
// lists each change of the screen (when and where); QX_PROBE_SHOTS=<folder> keeps pictures.
#include "bench/BenchMedian.h"
#include "bench/ScreenProbe.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/Login.h"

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

const QString kAuditId = QStringLiteral("BENCH");
const QString kPassword = QStringLiteral("bench-password-1");
constexpr qint32 kDiagramType = 2, kNodeType = 50;  // application systems
const int kDefinitions = 2000, kRelations = 3000, kNodes = 200;

// The model of the log-in's timing, in a new encyclopedia at `file`: 2,000 definitions, a
// diagram of 200 symbols in rows of 20, each symbol depicting a definition and having 14 others
// attached as comments (3,000 relations), and the user with the password. False when it could
// not be made.
bool makeModel(const QString& file) {
  using namespace qx::engine;
  CreateOptions options;
  options.auditId = kAuditId;
  Error err;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::create(file, options, &err);
  if (!ency) return false;
  ModelStore& store = ency->store();
  const MetaType* node = ency->metamodel().type(kSymbolClass, kNodeType);
  if (!node || !node->definedByType) return false;
  QList<ItemRecord> definitions;
  for (int i = 0; i < kDefinitions; ++i) {
    ItemRecord rec;
    if (!store.prepareNew(kDefinitionClass, node->definedByType, QStringLiteral("System %1").arg(i), &rec, &err)) return false;
    definitions << rec;
  }
  if (!store.saveAll(definitions, &err)) return false;
  DiagramDocument doc;
  if (!doc.create(store, kDiagramType, QStringLiteral("Systems"), &err)) return false;
  const int commentsEach = (kRelations - kNodes) / kNodes;
  for (int i = 0; i < kNodes; ++i) {
    DiagramSymbol* s = doc.addSymbol(store, kNodeType, QStringLiteral("System %1").arg(i), &err);
    if (!s) return false;
    setSymbolRect(s->data, QRect((i % 20) * 220 + 40, (i / 20) * 170 + 40, 160, 110));
    s->definitionId = definitions[i].item.ddId;
    for (int c = 0; c < commentsEach; ++c)
      s->commentIds << definitions[(kNodes + i * commentsEach + c) % kDefinitions].item.ddId;
  }
  if (!doc.save(store, &err)) return false;
  const QString hash = Login::hashPassword(kPassword);
  return !hash.isEmpty() && ency->setUser(User{kAuditId, hash, QString(), QString()}, &err);
}

// Saves the screen as <folder>/<name>.png when QX_PROBE_SHOTS names a folder (to see what the
// probe saw).
void shot(const qx::bench::ScreenPixels& screen, const QString& name) {
  const QString folder = qEnvironmentVariable("QX_PROBE_SHOTS");
  if (!folder.isEmpty()) screen.image(screen.grab()).save(folder + u'/' + name + QStringLiteral(".png"));
}

// Where the views explorer shows, in a main window placed as a new installation places it on a
// 1280x1024 screen without a window manager: the folders Applications and Application
// Architecture, then the diagram's entry in the latter.
const QPoint kFolders[] = {{147, 326}, {199, 339}};
const QPoint kDiagramEntry{220, 352};
// The log-in window's fields.
const QPoint kAuditIdField{703, 391}, kPasswordField{703, 419};

void doubleClick(QPoint at) {
  qx::bench::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                      QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
}

int loginMain(int runs, bool verbose) {
  using namespace qx::bench;
  ScreenPixels screen;
  if (!screen.ok() || screen.width() != 1280 || screen.height() != 1024) {
    std::fprintf(stderr, "qx_first_paint: no X server of 1280x1024 (run it under xvfb-run -s \"-screen 0 1280x1024x24\")\n");
    return 2;
  }
  Input input;
  Installation install("qx_login_paint");
  // QX_PROBE_PROGRAM: another build of the program (a copy of an earlier one, to compare).
  const QString program = qEnvironmentVariableIsSet("QX_PROBE_PROGRAM") ? qEnvironmentVariable("QX_PROBE_PROGRAM")
                                                                        : QString::fromUtf8(QX_PROGRAM);
  if (!install.registerProgram(program)) {
    std::fprintf(stderr, "qx_first_paint: the program could not be registered\n");
    return 2;
  }
  // A user past the first start: no set-up wizard, no tip of the day.
  install.setSettings({{QStringLiteral("Wizard/QXWizardInvoked"), QStringLiteral("Y")},
                       {QStringLiteral("Modelhall/QTEnabled"), QStringLiteral("F")}});
  const QString model = install.path() + QStringLiteral("/model.qxe");
  if (!makeModel(model)) {
    std::fprintf(stderr, "qx_first_paint: the model could not be made\n");
    return 2;
  }
  std::vector<double> totals, logins, opens;
  for (int i = 0; i < runs; ++i) {
    const QByteArray blank = screen.grab();
    Started run(program, {QStringLiteral("-Encyclopedia"), model});
    const qulonglong login = waitForWindow(QStringLiteral("^Log In$"));
    if (!login) {
      std::fprintf(stderr, "qx_first_paint: no log-in window came\n");
      return 1;
    }
    QElapsedTimer clock;
    clock.start();
    settle(screen, clock, blank);
    // The audit id, then the password, each in its field clicked, then OK (Return).
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(login)});
    for (const auto& [field, text] : {std::pair{kAuditIdField, kAuditId}, std::pair{kPasswordField, kPassword}}) {
      xdotool({QStringLiteral("mousemove"), QString::number(field.x()), QString::number(field.y()), QStringLiteral("click"),
               QStringLiteral("1"), QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
      xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), text});
    }
    clock.start();
    settle(screen, clock, screen.grab(), 100);
    shot(screen, QStringLiteral("login-%1-typed").arg(i));
    QByteArray before = screen.grab();
    clock.start();
    input.key(QStringLiteral("Return"));
    // The log-in window goes when the open is done.
    QList<ScreenChange> changes = settle(screen, clock, before, 300, 20000, QSize(300, 200));
    if (changes.isEmpty() || changes.last().ms >= 20000) {
      std::fprintf(stderr, "qx_first_paint: the log-in did not end\n");
      return 1;
    }
    const double loggedIn = changes.last().ms;
    if (verbose)
      for (const ScreenChange& c : changes)
        std::printf("  log-in: %.0f ms, %d,%d %dx%d\n", c.ms, c.area.x(), c.area.y(), c.area.width(), c.area.height());
    shot(screen, QStringLiteral("login-%1-in").arg(i));
    // The diagram, opened from the views explorer: Applications and Application Architecture
    // unfolded (not timed), then the diagram's entry double-clicked.
    for (const QPoint at : kFolders) {
      before = screen.grab();
      doubleClick(at);
      clock.start();
      if (settle(screen, clock, before).isEmpty()) {
        std::fprintf(stderr, "qx_first_paint: the explorer's folder at %d,%d did not open\n", at.x(), at.y());
        return 1;
      }
    }
    before = screen.grab();
    clock.start();
    input.moveTo(kDiagramEntry);
    input.click(2);
    changes = settle(screen, clock, before);
    // The diagram's window covers most of the main window's middle.
    if (std::none_of(changes.cbegin(), changes.cend(), [](const ScreenChange& c) { return c.area.width() >= 500; })) {
      std::fprintf(stderr, "qx_first_paint: the diagram did not open\n");
      return 1;
    }
    shot(screen, QStringLiteral("login-%1-diagram").arg(i));
    if (verbose)
      for (const ScreenChange& c : changes)
        std::printf("  open: %.0f ms, %d,%d %dx%d\n", c.ms, c.area.x(), c.area.y(), c.area.width(), c.area.height());
    logins.push_back(loggedIn);
    opens.push_back(changes.last().ms);
    totals.push_back(loggedIn + changes.last().ms);
  }
  const auto line = [](const char* what, const std::vector<double>& times) {
    std::printf("%s: median %.0f ms of %zu runs (", what, median(times), times.size());
    for (size_t i = 0; i < times.size(); ++i) std::printf(i ? " %.0f" : "%.0f", times[i]);
    std::printf(")\n");
  };
  line("log-in to the diagram painted", totals);
  line("  OK to the explorer shown and settled", logins);
  line("  the diagram's double-click to it painted and settled", opens);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1 && qstrcmp(argv[1], "--login") == 0) return loginMain(argc > 2 ? std::max(1, std::atoi(argv[2])) : 5, qEnvironmentVariableIsSet("QX_PROBE_VERBOSE"));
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
