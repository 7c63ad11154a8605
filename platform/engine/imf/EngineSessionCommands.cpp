// The engine's commands on the encyclopedia and its diagrams as a whole.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramServices.h"
#include "platform/engine/diagram/DiagramServicesImpl.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"

#include <QCoreApplication>

namespace qx::engine {
// The file's own namespace keeps its using-directive out of the sources it is compiled with.
namespace sessioncommands {

using namespace imf;

namespace {

// Lays the current diagram out afresh: nodes placed, lines routed between them.
qint32 layoutCurrentDiagram() {
  const qint32 h = EngineState::instance().currentDiagram();
  OpenDiagram* d = h ? EngineState::instance().diagram(h) : nullptr;
  if (!d) return IME_NOPERMISSION;
  if (!diagramServices()) installDiagramServices();
  DiagramArrangement result;
  Error e;
  if (!diagramServices()->place(d->document, 0, &result, &e)) return IME_ERROR;
  return DiagramOps::arrange(h, result.rects, result.lines, &e) ? IME_OK : IME_ERROR;
}

// Saves the current diagram (or every open diagram with unsaved changes): the same save as
// the IMF member's, so a new diagram gets its id and the shell hears of it.
qint32 saveDiagrams(bool all) {
  EngineState& s = EngineState::instance();
  QList<qint32> handles;
  if (all) {
    for (qint32 h : s.openDiagrams())
      if (const OpenDiagram* d = s.diagram(h); d && d->document.isDirty()) handles << h;
  } else {
    const qint32 h = s.currentDiagram();
    if (!h || !s.diagram(h)) return IME_NOPERMISSION;
    handles << h;
  }
  for (qint32 h : handles) {
    qint32 id = 0;
    Error e;
    if (!s.saveDiagram(h, &id, &e)) return IME_DIAGSAVEFAILED;
  }
  // The status line says what was saved: a save that had nothing to write says so too.
  s.callHost(QStringLiteral("StatusTextCallback"),
             {1, handles.isEmpty() ? QCoreApplication::translate("EngineMenus", "No diagram has unsaved changes.")
                                   : QCoreApplication::translate("EngineMenus", "Saved: %n diagram(s).", nullptr,
                                                                 int(handles.size()))});
  return IME_OK;
}

// Closes the open encyclopedia once the shell agrees (it may ask to save first; a non-zero
// answer keeps it open): every diagram goes, then the shell hears EncyClose.
qint32 closeEncyclopedia() {
  EngineState& s = EngineState::instance();
  if (!s.encyclopedia()) return IME_NOPERMISSION;
  QVariantList args{0};
  s.callHost(QStringLiteral("EncyAboutToChange"), args);
  if (args.value(0).toInt() != 0) return IME_OK;
  s.closeEncyclopedia();
  return IME_OK;
}

qint32 redraw(qint32) {
  DiagramOps::changedAll(state().currentDiagram());
  state().callHost(QStringLiteral("StatusTextCallback"),
                   {1, QCoreApplication::translate("EngineMenus", "The diagram is drawn again.")});
  return IME_OK;
}

qint32 showAnalyticDepiction(qint32) {
  DiagramOps::changedAll(state().currentDiagram());
  state().callHost(QStringLiteral("StatusTextCallback"),
                   {1, QCoreApplication::translate("EngineMenus",
                                                   "The diagram is drawn again with the analytics' depictions.")});
  return IME_OK;
}

constexpr EngineCommandRow kSessionCommands[] = {
    // The shell shows its About box after this.
    {kCommandAbout, [](qint32) { return qint32(IME_OK); }},
    // The shell's open-encyclopedia road, with the defaults of its own command.
    {kCommandOpenEncyclopedia,
     [](qint32) {
       state().callHost(QStringLiteral("ShowOpenEncy"), {QString(), true, false, false, -1, 0});
       return qint32(IME_OK);
     }},
    {kCommandLayoutDiagram, [](qint32) { return layoutCurrentDiagram(); }},
    {kCommandCloseEncyclopedia, [](qint32) { return closeEncyclopedia(); }},
    {kCommandSaveDiagram, [](qint32) { return saveDiagrams(false); }},
    {kCommandSaveAll, [](qint32) { return saveDiagrams(true); }},
    {kCommandRedraw, redraw},
    {kCommandShowAnalyticDepiction, showAnalyticDepiction},
};

}  // namespace

}  // namespace sessioncommands

EngineCommandTable engineSessionCommands() { return sessioncommands::kSessionCommands; }

}  // namespace qx::engine
