// How long the program's screen takes to settle after a user's click or key, seen from outside
// on an X server: `xvfb-run -a -s "-screen 0 1280x1024x24" qx_click_settle [runs]`. The program
// runs on a copy of the sample encyclopedia with its main window maximized (openbox manages the
// windows when it is installed; the positions below are those of a maximized window on a
// 1280x1024 screen). Each action is sent through xdotool; the screen is read every few
// milliseconds from just before it until it has not changed for 300 ms, and the time of the
// last change is the action's time (the first change is printed beside it). Each action runs
// `runs` times (3 by default); the medians are printed. QX_PROBE_VERBOSE lists every change
// (when and where), QX_PROBE_SHOTS=<folder> keeps a picture after each action.
#include "bench/BenchMedian.h"
#include "bench/ScreenProbe.h"

#include <QCoreApplication>
#include <QFile>
#include <QPoint>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::bench;

namespace {

const QString kPassword = QStringLiteral("probe-password-1");

Input& input() {
  static Input in;
  return in;
}

// Clicks at least this far apart, so that two clicks of two actions on one place are not taken
// for a double-click (400 ms on X11).
constexpr int kClickGapMs = 600;
QElapsedTimer& sinceClick() {
  static QElapsedTimer t;
  return t;
}
void awaitClickGap() {
  if (sinceClick().isValid() && sinceClick().elapsed() < kClickGapMs) QThread::msleep(kClickGapMs - sinceClick().elapsed());
}

// The pointer moved there, then `count` clicks.
bool click(QPoint at, int count = 1) {
  awaitClickGap();
  const bool done = input().moveTo(at) && input().click(count);
  sinceClick().start();
  return done;
}

bool key(const QString& keys) { return input().key(keys); }

void shot(const ScreenPixels& screen, const QString& name) {
  const QString folder = qEnvironmentVariable("QX_PROBE_SHOTS");
  if (!folder.isEmpty()) screen.image(screen.grab()).save(folder + u'/' + name + QStringLiteral(".png"));
}

// One action of the user: what makes it possible (not timed) and the action itself.
struct Action {
  const char* name;
  std::function<bool()> prepare;
  std::function<bool()> act;
  std::function<bool()> after;  // what the action changed put back (not timed)
  bool large = false;           // it changes most of the screen (a window opened)
  bool once = false;            // it runs once
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const bool verbose = qEnvironmentVariableIsSet("QX_PROBE_VERBOSE");
  ScreenPixels screen;
  if (!screen.ok() || screen.width() != 1280 || screen.height() != 1024) {
    std::fprintf(stderr, "qx_click_settle: no X server of 1280x1024 (run it under xvfb-run -s \"-screen 0 1280x1024x24\")\n");
    return 2;
  }
  Installation install("qx_click_settle");
  // QX_PROBE_PROGRAM: another build of the program (a copy of an earlier one, to compare).
  const QString program = qEnvironmentVariableIsSet("QX_PROBE_PROGRAM") ? qEnvironmentVariable("QX_PROBE_PROGRAM")
                                                                        : QString::fromUtf8(QX_PROGRAM);
  if (!install.registerProgram(program)) {
    std::fprintf(stderr, "qx_click_settle: the program could not be registered\n");
    return 2;
  }
  install.setSettings({{QStringLiteral("Wizard/QXWizardInvoked"), QStringLiteral("Y")},
                       {QStringLiteral("Modelhall/QTEnabled"), QStringLiteral("F")}});
  const QString sample = install.path() + QStringLiteral("/Sample.qxe");
  if (!QFile::copy(QString::fromUtf8(QX_SAMPLE), sample)) {
    std::fprintf(stderr, "qx_click_settle: the sample could not be copied\n");
    return 2;
  }
  // A window manager maximizes the main window as its settings ask.
  std::unique_ptr<Started> manager;
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (!openbox.isEmpty()) {
    manager = std::make_unique<Started>(openbox, QStringList{});
    QThread::msleep(500);
  }

  const QByteArray blank = screen.grab();
  Started run(program, {QStringLiteral("-Encyclopedia"), sample});
  const qulonglong login = waitForWindow(QStringLiteral("^Log In$"));
  if (!login) {
    std::fprintf(stderr, "qx_click_settle: no log-in window came\n");
    return 1;
  }
  QElapsedTimer clock;
  clock.start();
  settle(screen, clock, blank);
  // The sample's user sets its password at its first log-in; the window opens on the password.
  xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(login)});
  key(QStringLiteral("shift+Tab"));
  xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), QStringLiteral("SAMPLE")});
  key(QStringLiteral("Tab"));
  xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"), kPassword});
  const QByteArray typed = screen.grab();
  key(QStringLiteral("Return"));
  clock.start();
  settle(screen, clock, typed, 300, 20000, QSize(300, 200));
  // The sample has workspaces: the master one.
  if (const qulonglong choose = waitForWindow(QStringLiteral("^Choose a W"), 5000)) {
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(choose)});
    const QByteArray before = screen.grab();
    key(QStringLiteral("Return"));
    clock.start();
    settle(screen, clock, before, 500, 20000, QSize(300, 200));
  }
  shot(screen, QStringLiteral("logged-in"));

  // Where things are (a maximized main window on a 1280x1024 screen, the sample's explorer).
  const QPoint businessProcesses{10, 187};  // the folder's arrow
  const QPoint businessProcess{30, 200};    // its folder of diagrams' arrow
  const QPoint orderToCash{90, 213};        // the first diagram's entry
  const QPoint receiveOrder{546, 279};      // a symbol of that diagram
  const QPoint emptyDiagram{700, 850};      // the diagram's background
  const QPoint processFolder{30, 239};      // another folder's arrow, below the diagrams
  const QPoint zoomIn{622, 52}, fit{743, 52}, propertiesPane{197, 52};
  const QPoint closeProperties{1268, 141};  // the properties pane's close button
  const QPoint secondDiagram{90, 226};      // the entry below the first diagram's
  // The diagram the actions work on, opened once (the action "open a diagram" opens it again
  // after its window was closed).
  for (const auto& [at, count] : {std::pair{businessProcesses, 1}, std::pair{businessProcess, 1}, std::pair{orderToCash, 2}}) {
    const QByteArray before = screen.grab();
    clock.start();
    click(at, count);
    if (settle(screen, clock, before, 500).isEmpty()) {
      std::fprintf(stderr, "qx_click_settle: the sample's first diagram did not open from the explorer\n");
      return 1;
    }
  }
  const auto settled = [&] {
    clock.start();
    settle(screen, clock, screen.grab());
    return true;
  };
  int renames = 0;
  bool processOpen = false;
  const auto none = [] { return true; };
  // In this order: the actions that click the symbol before those that change the zoom.
  const Action actions[] = {
      {"select a symbol", [&] { return click(emptyDiagram); }, [&] { return click(receiveOrder); }, none},
      // The symbol deleted first; its deletion undone, redone, and undone again after.
      {"undo", [&] { return click(receiveOrder) && settled() && key(QStringLiteral("Delete")); },
       [&] { return key(QStringLiteral("ctrl+z")); }, none},
      {"redo", none, [&] { return key(QStringLiteral("ctrl+y")); }, [&] { return settled() && key(QStringLiteral("ctrl+z")); }},
      // The symbol's name edited in place (a double-click on it), then Return.
      {"rename", [&] {
         return click(emptyDiagram) && settled() && click(receiveOrder, 2) && settled() && key(QStringLiteral("ctrl+a")) &&
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("1"),
                         QStringLiteral("Receive Order %1").arg(++renames)}) && settled();
       },
       [&] { return key(QStringLiteral("Return")); }, none},
      {"open a pane", [&] { return click(closeProperties); }, [&] { return click(propertiesPane); }, none},
      {"expand an explorer folder", [&] { return !processOpen || click(processFolder); },
       [&] { return processOpen = click(processFolder); }, none},
      {"zoom in", [&] { return click(fit); }, [&] { return click(zoomIn); }, none},
      {"fit", [&] { return click(zoomIn); }, [&] { return click(fit); }, none},
      // The sample's second diagram, once per run of the probe: its window cannot be closed
      // again without the questions the probe does not answer.
      {"open a diagram", none, [&] { return click(secondDiagram, 2); }, none, true, true},
  };
  int status = 0;
  std::printf("%-28s %8s %8s   the last change (where)\n", "action", "settled", "first");
  for (const Action& action : actions) {
    std::vector<double> lasts, firsts;
    QRect lastArea;
    for (int i = 0; i < (action.once ? 1 : runs); ++i) {
      if (!action.prepare()) {
        std::fprintf(stderr, "qx_click_settle: %s could not be made ready\n", action.name);
        status = 1;
        break;
      }
      clock.start();
      settle(screen, clock, screen.grab());
      awaitClickGap();
      const QByteArray before = screen.grab();
      clock.start();
      const bool acted = action.act();
      const QList<ScreenChange> changes = settle(screen, clock, before, 300, 10000);
      if (!acted || changes.isEmpty() || (action.large && std::none_of(changes.cbegin(), changes.cend(), [](const ScreenChange& c) {
                                                       return c.area.width() >= 500 && c.area.height() >= 500;
                                                     }))) {
        std::fprintf(stderr, "qx_click_settle: %s changed nothing on the screen\n", action.name);
        status = 1;
        break;
      }
      if (verbose)
        for (const ScreenChange& c : changes)
          std::printf("  %s: %.0f ms, %d,%d %dx%d\n", action.name, c.ms, c.area.x(), c.area.y(), c.area.width(), c.area.height());
      shot(screen, QStringLiteral("%1-%2").arg(QLatin1String(action.name)).arg(i));
      lasts.push_back(changes.last().ms);
      firsts.push_back(changes.first().ms);
      lastArea = changes.last().area;
      action.after();
    }
    if (lasts.empty()) continue;
    std::printf("%-28s %5.0f ms %5.0f ms   %d,%d %dx%d (", action.name, median(lasts), median(firsts), lastArea.x(), lastArea.y(),
                lastArea.width(), lastArea.height());
    for (size_t i = 0; i < lasts.size(); ++i) std::printf(i ? " %.0f" : "%.0f", lasts[i]);
    std::printf(")\n");
  }
  return status;
}
