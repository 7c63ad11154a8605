/*
 * Puts diagrams into the shell's windows and keeps the engine's handles in step with them. open
 * and create first turn aside the external types, which go to the shell's external editor; other
 * diagrams are opened in EngineState and passed to intoWindow, which exchanges the engine handle
 * for that of the window. The state lives in EngineState, and the calls to the shell keep a fixed
 * order.
 */
#include "platform/engine/diagram/DiagramWindows.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

namespace qx::engine {

namespace {
EngineState& state() { return EngineState::instance(); }

// The diagram type when it is one of the external editor's (null for the others).
const MetaType* externalType(qint32 type) {
  // Without an encyclopedia the answer is null too, so callers treat the type as an ordinary one.
  Encyclopedia* ency = state().encyclopedia();
  const MetaType* t = ency ? ency->metamodel().type(kDiagramClass, type) : nullptr;
  return t && t->vox ? t : nullptr;
}

// A diagram of an external type is drawn in the shell's external editor, not in a diagram
// window: the shell is asked to open it there (while the object model opens the diagram
// itself, the shell leaves that to it). The engine keeps nothing open for such a diagram: its
// handle is its id.
qint32 intoExternalEditor(const MetaType& type, qint32 ddId, const QString& name, bool readOnly, Error* err) {
  QVariantList args{type.name, name, ddId, readOnly, 0};
  const QVariant rc = state().callHost(QStringLiteral("OpenExternalDiagram"), args);
  // A shell that returns nothing counts as having opened the drawing; only a valid, non-zero
  // answer is a failure.
  if (rc.isValid() && rc.toInt() != 0)
    return fail(err, ErrorCode::NotPermitted, QStringLiteral("The drawing \"%1\" could not be opened.").arg(name)), 0;
  return ddId;
}
}  // namespace

// Takes a diagram already open in the engine. On failure it is closed here, so callers have
// nothing to clean up.
qint32 DiagramWindows::intoWindow(qint32 engineHandle, qint32 type, qint32 flags, Error* err) {
  state().callHost(QStringLiteral("QXIsBusy"), {1});
  // The shell writes the window's handle over the leading 0, so the list must be a variable that
  // can be read after the call.
  QVariantList args{0, type, flags};
  state().callHost(QStringLiteral("OpenDiagramWindowCallback"), args);
  const qint32 window = args.value(0).toInt();
  Error e;
  if (window <= 0 || !state().attachWindow(engineHandle, window, &e)) {
    state().closeDiagram(engineHandle);
    state().callHost(QStringLiteral("QXIsBusy"), {2});
    // When the shell gave no window, attachWindow was not tried and e is still blank, so a message
    // is supplied.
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
  if (Encyclopedia* ency = state().encyclopedia()) {
    Item item;
    Error e;
    // A failed read is not reported from here: it falls through to openDiagram, which gets the
    // caller's err.
    if (ency->store().read(ddId, &item, &e) && item.itemClass == kDiagramClass)
      if (const MetaType* t = externalType(item.type)) return intoExternalEditor(*t, ddId, item.name, mode == kReadOnly, err);
  }
  // Looked up before openDiagram, so no second window is made. The existing window keeps its own
  // mode; mode and flags are not applied to it.
  if (const qint32 window = state().findDiagramWindow(ddId)) return activate(window, err) ? window : 0;
  const bool readOnly = mode == kReadOnly;
  const qint32 h = state().openDiagram(ddId, !readOnly, 0, err);
  if (!h) return 0;
  OpenDiagram* d = state().diagram(h);
  // Set before intoWindow, whose notifications can lead others to look at the diagram.
  d->viewOnly = readOnly;
  return intoWindow(h, d->document.type(), flags, err);
}

qint32 DiagramWindows::create(const QString& name, qint32 type, qint32 flags, Error* err) {
  if (const MetaType* t = externalType(type)) {
    // Stored at once: the external editor works on stored diagrams.
    DiagramDocument doc;
    // The encyclopedia cannot be null here, because externalType finds a type only when there is
    // one.
    ModelStore& store = state().encyclopedia()->store();
    if (!doc.create(store, type, name, err) || !doc.save(store, err)) return 0;
    return intoExternalEditor(*t, doc.record().item.ddId, name, false, err);
  }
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
  // Loops over a copy, so a change to the observers during a call does not upset it. showWindow
  // stands left of the ||, so each observer is called even after one has answered.
  for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) shown = o->showWindow(code) || shown;
  if (!shown) return fail(err, ErrorCode::NotPermitted, QStringLiteral("The diagram's window did not answer."));
  return true;
}

void DiagramWindows::closeAll() {
  for (qint32 h : state().openDiagrams()) {
    // Looked up again for each handle, so one that has gone meanwhile is skipped. Diagrams open
    // without a window stay open.
    OpenDiagram* d = state().diagram(h);
    if (d && d->windowHandle) state().closeDiagram(h);
  }
}

}  // namespace qx::engine
