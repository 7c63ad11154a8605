/*
 * Routes the engine's calls by member name: two window members get a fresh QXDisplay object, four
 * callback members go to their function pointers, and the rest go to QXUI. An unset callback falls
 * back to callShell under its twin's name with the same arguments. A ComError ends as a log line
 * and an empty QVariant, while a callback without a result answers 0.
 */
#include "platform/engine/services/ShellHost.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QLoggingCategory>

namespace qx::engine {

Q_LOGGING_CATEGORY(lcShell, "qx.engine.shell")

ShellHost& ShellHost::instance() {
  // Allocated once and not deleted here, so no destructor drops the QXUI reference at exit;
  // release() has to.
  static ShellHost* host = new ShellHost;
  return *host;
}

// Not final: a call made afterwards finds qxui_ empty and creates the object again.
void ShellHost::release() {
  qxui_.reset();
  openDiagramWindow = nullptr;
  findWindow = nullptr;
  statusText = nullptr;
  statusPanel = nullptr;
}

QVariant ShellHost::callShell(const QString& member, QVariantList& args) {
  try {
    // Created on the first call and kept for later ones; a failed attempt leaves qxui_ empty, so
    // the next call tries again.
    if (!qxui_) qxui_ = qx::com::tryCreateObject(QStringLiteral("qxmodeler.QXUI"));
    if (!qxui_) return QVariant();
    return qx::com::call(qxui_, member, args);
  } catch (const qx::com::ComError& e) {
    qCWarning(lcShell, "The shell's %s failed: %s", qPrintable(member), qPrintable(e.description()));
    return QVariant();
  }
}

QVariant ShellHost::showOutputWindow(const QString& caption, const QString& text) {
  constexpr qint32 kDocked = 16;  // docked beside the other output windows
  try {
    const qx::com::Ptr<qx::com::Object> display = qx::com::tryCreateObject(QStringLiteral("QXModeler.QXDisplay"));
    if (!display) return QVariant();
    qx::com::call(display, "StartLog", {caption, QString(), 0, kDocked, 0});
    qx::com::call(display, "LogText", {text});
    qx::com::call(display, "StopLog", {1});
    return 0;
  } catch (const qx::com::ComError& e) {
    qCWarning(lcShell, "The output window failed: %s", qPrintable(e.description()));
    return QVariant();
  }
}

QVariant ShellHost::showReportWindow(const QString& caption, const QString& document) {
  try {
    const qx::com::Ptr<qx::com::Object> display = qx::com::tryCreateObject(QStringLiteral("QXModeler.QXDisplay"));
    if (!display) return QVariant();
    const QVariant loaded = qx::com::call(display, "LoadGridFromReportXML", {document, false, caption, QString()});
    // Success is answered as 0, not true, and a false from the grid turns into the same empty
    // answer as an error.
    return loaded.toBool() ? QVariant(0) : QVariant();
  } catch (const qx::com::ComError& e) {
    qCWarning(lcShell, "The report window failed: %s", qPrintable(e.description()));
    return QVariant();
  }
}

QVariant ShellHost::call(const QString& member, QVariantList& args) {
  // value(i) past the end gives an empty QVariant, so a missing argument reads as 0.
  auto arg = [&](int i) { return args.value(i).toInt(); };
  if (member == QLatin1String("ShowOutputWindow")) return showOutputWindow(args.value(0).toString(), args.value(1).toString());
  if (member == QLatin1String("ShowReportWindow")) return showReportWindow(args.value(0).toString(), args.value(1).toString());
  if (member == QLatin1String("OpenDiagramWindowCallback")) {
    if (!openDiagramWindow) return callShell(QStringLiteral("CreateDiagramWindow"), args);
    qint32 hwnd = arg(0);
    const qint32 rc = openDiagramWindow(&hwnd, arg(1), arg(2));
    // The new window's handle goes back to the caller through the first argument, which may be
    // missing.
    if (!args.isEmpty()) args[0] = hwnd;
    return rc;
  }
  if (member == QLatin1String("FindWindowCallback")) {
    if (!findWindow) return callShell(QStringLiteral("ActivateDiagramWindow"), args);
    return findWindow(arg(0));
  }
  if (member == QLatin1String("StatusTextCallback")) {
    if (!statusText) return callShell(QStringLiteral("SetStatusText"), args);
    const QString text = args.value(1).toString();
    // Named so that the UTF-8 buffer outlives the callback, which gets a bare pointer into it.
    const QByteArray bytes = text.toUtf8();
    statusText(arg(0), text.isEmpty() ? nullptr : bytes.constData());
    return 0;
  }
  if (member == QLatin1String("SetStatusPanelState")) {
    if (!statusPanel) return callShell(QStringLiteral("SetPanelState"), args);
    statusPanel(arg(0), arg(1));
    return 0;
  }
  return callShell(member, args);
}

}  // namespace qx::engine
