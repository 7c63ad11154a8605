// The lifecycle-link exports of qxdesign: the provider flags the shell keeps in step with its
// consumer, the Recent External Links popup, and the redraw of link marks.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/CallJournal.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/imf/EngineMenus.h"

using namespace qx::engine;

namespace {

// A non-zero value is stored as 1, so 5 and -1 both switch the flag on. An injected call leaves
// the switch as it was.
void setFlag(const char* name, qint32 EngineSwitches::*flag, int32_t value) {
  EngineCall call(name, {qint32(value)});
  if (call.injected()) return;
  EngineState::instance().switches().*flag = value != 0 ? 1 : 0;
  call.done(0);
}

// Tells the diagram's observers to repaint; the document itself is not changed. An unknown handle
// is recorded as result 1.
void redraw(const char* name, int32_t hDgm, int32_t symbolFlag) {
  EngineCall call(name, {qint32(hDgm), qint32(symbolFlag)});
  if (call.injected()) return;
  OpenDiagram* d = EngineState::instance().diagram(hDgm);
  if (!d) {
    call.done(1);
    return;
  }
  // Both lists are copied, so an observer that detaches or changes the selection while it is
  // called cannot upset the loop.
  const QList<DiagramObserver*> observers = d->observers;
  const QList<qint32> selection = d->selection;
  for (DiagramObserver* o : observers) {
    // With symbols 4 and 9 selected, a non-zero flag repaints those two; flag 0 or an empty
    // selection resets the whole diagram.
    if (symbolFlag == 0 || selection.isEmpty()) o->diagramReset();
    else o->symbolsChanged(selection);
  }
  call.done(0);
}

}  // namespace

void SetFlagForOSLCAMProvider(int32_t flag) { setFlag("SetFlagForOSLCAMProvider", &EngineSwitches::oslcAMProvider, flag); }
void SetFlagForOSLCCMProvider(int32_t flag) { setFlag("SetFlagForOSLCCMProvider", &EngineSwitches::oslcCMProvider, flag); }
void SetFlagForOSLCRMProvider(int32_t flag) { setFlag("SetFlagForOSLCRMProvider", &EngineSwitches::oslcRMProvider, flag); }
void SetFlagForOSLCGCProvider(int32_t flag) { setFlag("SetFlagForOSLCGCProvider", &EngineSwitches::oslcGCProvider, flag); }
void SetFlagForOSLCAnyProvider(int32_t flag) {
  setFlag("SetFlagForOSLCAnyProvider", &EngineSwitches::oslcAnyProvider, flag);
}
void SetFlagForOSLCGCEnabled(int32_t flag) { setFlag("SetFlagForOSLCGCEnabled", &EngineSwitches::oslcGCEnabled, flag); }

void DeleteOSLCMenuEntry() {
  EngineCall call("DeleteOSLCMenuEntry");
  if (call.injected()) return;
  EngineMenus::instance().clearRecentLinks();
  call.done(0);
}

// A null caption is taken as empty text, both in the journal and for the menu.
void AddOSLCMenuEntry(const char* caption) {
  const QString text = QString::fromLocal8Bit(caption ? caption : "");
  EngineCall call("AddOSLCMenuEntry", {text});
  if (call.injected()) return;
  // The export returns nothing, so a refused entry shows up solely as result 1 in the journal.
  call.done(EngineMenus::instance().addRecentLink(text) ? 0 : 1);
}

void InvalidateOSLCSelectedEntity(int32_t hDgm, int32_t symbolFlag) { redraw("InvalidateOSLCSelectedEntity", hDgm, symbolFlag); }

// Takes the same path as InvalidateOSLCSelectedEntity under its own journal name; no link data is
// changed here.
void RemoveOSLCLinkForDiagramSymbol(int32_t hDgm, int32_t symbolFlag) {
  redraw("RemoveOSLCLinkForDiagramSymbol", hDgm, symbolFlag);
}
