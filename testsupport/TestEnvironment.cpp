/*
 * Gives the process one temporary root and each case a numbered folder below it, steering code
 * there through environment variables. isolateEnvironment must come first: without its root,
 * beginCase does nothing and testRoot is empty.
 */
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace qx::test {
namespace {
// Its destructor removes the root at process exit, and with it the last case's tree.
std::unique_ptr<QTemporaryDir> g_root;
QString g_case;  // the running case's tree, below the root
int g_cases = 0;

void pointEnvironmentAt(const QString& root) {
  const struct { const char* var; const char* sub; } vars[] = {
      {"HOME", "home"},
      {"XDG_CONFIG_HOME", "home/.config"},
      {"XDG_DATA_HOME", "home/.local/share"},
      {"XDG_CACHE_HOME", "home/.cache"},
      {"XDG_STATE_HOME", "home/.local/state"},
      {"TMPDIR", "tmp"},
      {"QX_MACHINE_ROOT", "machine"},
  };
  for (const auto& v : vars) {
    const QString dir = root + "/" + v.sub;
    // Also creates the root folder itself, which beginCase relies on: the first case's HOME
    // becomes case-1/home below the process's root.
    QDir().mkpath(dir);
    qputenv(v.var, QFile::encodeName(dir));
  }
}
}  // namespace

QString testRoot() {
  if (!g_case.isEmpty()) return g_case;
  return g_root ? g_root->path() : QString();
}

void isolateEnvironment() {
  // The template must be built before TMPDIR is redirected, since tempPath() reads that variable.
  g_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qxtest-XXXXXX");
  const QString root = g_root->path();
  pointEnvironmentAt(root);
  // No test reaches the user's session bus; a test that needs one starts its own.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(root) + "/no-session-bus");
}

void beginCase() {
  if (!g_root) return;
  if (!g_case.isEmpty()) QDir(g_case).removeRecursively();
  g_case = g_root->path() + "/case-" + QString::number(++g_cases);
  pointEnvironmentAt(g_case);
}

void writeTextFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  // A fixture that cannot be opened ends the whole test program, not just the case.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  f.write(content);
}

}  // namespace qx::test
