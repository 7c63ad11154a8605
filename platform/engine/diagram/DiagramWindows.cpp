#include "platform/engine/diagram/DiagramWindows.h"

#include "platform/engine/ModelStore.h"

namespace qx::engine {

namespace {
EngineState& state() { return EngineState::instance(); }
}  // namespace

qint32 DiagramWindows::intoWindow(qint32 engineHandle, qint32 type, qint32 flags, Error* err) {
  state().callHost(QStringLiteral("QXIsBusy"), {1});
  QVariantList args{0, type, flags};
  state().callHost(QStringLiteral("OpenDiagramWindowCallback"), args);
  const qint32 window = args.value(0).toInt();
  Error e;
  if (window <= 0 || !state().attachWindow(engineHandle, window, &e)) {
    state().closeDiagram(engineHandle);
    state().callHost(QStringLiteral("QXIsBusy"), {2});
    if (e.code == ErrorCode::None)
      e = Error{ErrorCode::NotPermitted, QStringLiteral("The shell gave no window for the diagram."), 0};
    return fail(err, e), 0;
  }
  state().setCurrentDiagram(window);
  state().callHost(QStringLiteral("ShowToolbox"), {true});
  state().callHost(QStringLiteral("DiagramOpen"), {window});
  state().callHost(QStringLiteral("DiagramViewChanged"), {window});
  state().callHost(QStringLiteral("QXIsBusy"), {2});
  return window;
}

qint32 DiagramWindows::open(qint32 ddId, qint32 mode, qint32 flags, Error* err) {
  if (const qint32 window = state().findDiagramWindow(ddId)) return activate(window, err) ? window : 0;
  const bool readOnly = mode == kReadOnly;
  const qint32 h = state().openDiagram(ddId, !readOnly, 0, err);
  if (!h) return 0;
  OpenDiagram* d = state().diagram(h);
  d->viewOnly = readOnly;
  return intoWindow(h, d->document.type(), flags, err);
}

qint32 DiagramWindows::create(const QString& name, qint32 type, qint32 flags, Error* err) {
  const qint32 h = state().createDiagram(name, type, 0, err);
  return h ? intoWindow(h, type, flags, err) : 0;
}

bool DiagramWindows::activate(qint32 handle, Error* err) {
  OpenDiagram* d = state().diagram(handle);
  if (!d || !d->windowHandle)
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("Diagram %1 is not open in a window.").arg(handle));
  const qint32 window = d->windowHandle;
  state().setCurrentDiagram(window);
  state().callHost(QStringLiteral("FindWindowCallback"), {window});
  return true;
}

bool DiagramWindows::show(qint32 handle, qint32 code, Error* err) {
  OpenDiagram* d = state().diagram(handle);
  if (!d || !d->windowHandle)
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("Diagram %1 is not open in a window.").arg(handle));
  if (code < 0 || code > 11) return fail(err, ErrorCode::InvalidValue, QStringLiteral("No show code %1.").arg(code));
  bool shown = false;
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) shown = o->showWindow(code) || shown;
  if (!shown) return fail(err, ErrorCode::NotPermitted, QStringLiteral("The diagram's window did not answer."));
  return true;
}

void DiagramWindows::closeAll() {
  for (qint32 h : state().openDiagrams()) {
    OpenDiagram* d = state().diagram(h);
    if (d && d->windowHandle) state().closeDiagram(h);
  }
}

}  // namespace qx::engine
