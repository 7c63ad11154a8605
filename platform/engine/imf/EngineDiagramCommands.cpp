// The engine's commands on the current diagram and its selection: aligning, distributing,
// restacking and sizing symbols, the zoom of its view, selecting, the grid, printing, deleting
// the diagram, renaming a symbol and opening its attributes.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/DiagramPrinting.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/areas/DiagramAreaSupport.h"

#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QHash>
#include <QSet>

#include <functional>

namespace qx::engine {
// The file's own namespace keeps its using-directive out of the sources it is compiled with.
namespace diagramcommands {

using namespace imf;

namespace {

// A refusal of the engine told to the user, who chose the command.
qint32 told(const QString& caption, const Error& e) {
  // The message box is the only place this reason appears: the callers pass on just the code
  // returned below.
  qx::win::MsgBox(e.message, qx::win::vbExclamation, caption);
  // The user has already been told, so the command counts as handled and whoever ran it gets no
  // error to report a second time.
  return IME_OK;
}

// Shared frame of the commands that rearrange the selection: it finds the current diagram, hands
// its handle and selected symbols to change, and shows a refusal under caption. IME_NOPERMISSION
// comes back only when no diagram is open; a change that was refused still answers IME_OK, because
// told has dealt with it.
qint32 arrange(const QString& caption, const std::function<bool(qint32, const QList<qint32>&, Error*)>& change) {
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = h ? state().diagram(h) : nullptr;
  if (!d) return IME_NOPERMISSION;
  Error e;
  return change(h, d->selection, &e) ? IME_OK : told(caption, e);
}

// Renames the one selected symbol with the name the user types.
qint32 renameSelected() {
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = h ? state().diagram(h) : nullptr;
  // Exactly one symbol must be selected. With none, with several, or with a handle the document
  // does not know, s stays null and the command is refused.
  const DiagramSymbol* s = d && d->selection.size() == 1 ? d->document.symbol(d->selection.first()) : nullptr;
  if (!s) return IME_NOPERMISSION;
  // The handle is kept for use after the prompt, so that the rename finds the symbol again by
  // handle and does not lean on the pointer s while a dialog has been open.
  const qint32 symbol = s->handle;
  const MetaType* t = metamodel() ? metamodel()->type(kSymbolClass, s->type()) : nullptr;
  qx::ui::PromptRequest ask;
  ask.caption = QStringLiteral("Rename");
  // Without a metamodel, or for a type it does not know, the prompt falls back to the plain word
  // "symbol".
  ask.prompt = QStringLiteral("New name of the %1:").arg(t ? t->name : QStringLiteral("symbol"));
  ask.initial = s->record.item.name;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  const QString name = answer.text.trimmed();
  // The typed name is trimmed before it is compared, so adding only blanks around the old name
  // changes nothing. An emptied field differs from a non-empty old name and goes on to
  // DiagramOps::rename, which has to accept or refuse it.
  if (!answer.confirmed || name == ask.initial) return IME_OK;
  Error e;
  // The rename runs inside DiagramOps::recorded under the label "Rename"; when that answers false,
  // the reason in e is shown to the user.
  if (!DiagramOps::recorded(h, QStringLiteral("Rename"), [&](Error* err) { return DiagramOps::rename(h, symbol, name, err); }, &e))
    return told(ask.caption, e);
  return IME_OK;
}

// Opens the attribute dialog of the one selected symbol.
qint32 symbolProperties() {
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = h ? state().diagram(h) : nullptr;
  const DiagramSymbol* s = d && d->selection.size() == 1 ? d->document.symbol(d->selection.first()) : nullptr;
  if (!s) return IME_NOPERMISSION;
  // Only handles are passed: editItemAttributes looks the diagram and the symbol up again and
  // works out for itself whether they may be changed.
  return editItemAttributes(h, s->handle);
}

// Deletes the current diagram from the encyclopedia once the user agrees.
qint32 deleteCurrentDiagram() {
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = h ? state().diagram(h) : nullptr;
  if (!d) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Delete Diagram");
  // The name is copied now because the failure message below needs it after the removal has been
  // tried, when d should no longer be relied on.
  const QString name = d->document.record().item.name;
  // No is the default button, so pressing Enter by habit deletes nothing. Any answer but Yes ends
  // the command without an error.
  if (qx::win::MsgBox(QStringLiteral("Delete the diagram \"%1\" with its symbols from the encyclopedia?").arg(name),
                      qx::win::vbYesNo | qx::win::vbQuestion | qx::win::vbDefaultButton2, caption) != qx::win::vbYes)
    return IME_OK;
  const qint32 rc = diagramarea::remove(h);
  if (rc != IME_OK)
    qx::win::MsgBox(QStringLiteral("The diagram \"%1\" could not be deleted: it is in use or locked.").arg(name),
                    qx::win::vbExclamation, caption);
  // Both outcomes answer IME_OK, since a failed removal has already been explained in the message
  // box.
  return IME_OK;
}

// The zoom of the current diagram's view, changed by the command.
qint32 zoomView(qint32 command) {
  using Fit = DiagramView::Fit;
  // The zoom belongs to the view and not to the document, so a diagram that has no view is refused
  // here.
  DiagramView* view = DiagramView::ofDiagram(state().currentDiagram());
  if (!view) return IME_NOPERMISSION;
  // The steps must stay in ascending order: zooming in takes the first larger one and zooming out
  // the last smaller one. The ends match the range the zoom dialog accepts.
  constexpr qint32 steps[] = {10, 25, 50, 75, 100, 150, 200, 300, 400, 600, 800, 1000};
  const qint32 now = view->zoom();
  qint32 percent = now;
  switch (command) {
    case kCommandZoomIn:
    case kCommandZoomInToolbar:
      // From 100 this gives 150, and from an in-between zoom such as 110 also 150. At 1000 no step
      // is larger, so percent keeps the present zoom and nothing happens.
      for (const qint32 s : steps)
        if (s > now) {
          percent = s;
          break;
        }
      break;
    case kCommandZoomOut:
    case kCommandZoomOutToolbar:
      // There is no break here on purpose: each smaller step overwrites the one before, so the
      // largest of them remains. From 110 that is 100, from 100 it is 75, and at 10 the zoom
      // stays.
      for (const qint32 s : steps)
        if (s < now) percent = s;
      break;
    case kCommandActualSize: percent = 100; break;
    case kCommandWholeDiagram:
    // The fitted percentage is only worked out here; it is applied at the end like that of the
    // other commands.
    case kCommandFitToWindow: percent = view->fittedZoom(Fit::Page); break;
    // The view does the whole fit itself, so this case returns at once and skips the setZoom
    // below.
    case kCommandZoomToSelection: view->zoomToFit(Fit::Selection); return IME_OK;
    // Whatever is not named above, such as the two zoom dialog commands, asks for a number. A new
    // row for zoomView therefore needs its own case, or it opens this prompt.
    default: {
      qx::ui::PromptRequest ask;
      ask.caption = QStringLiteral("Zoom");
      ask.prompt = QStringLiteral("Zoom in percent (10 to 1000):");
      ask.initial = QString::number(now);
      const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
      if (!answer.confirmed) return IME_OK;
      bool number = false;
      // A percent sign is dropped before the conversion, so "75%" and "75" both give 75.
      percent = answer.text.trimmed().remove(u'%').toInt(&number);
      // Text that is no number, 9 and 1001 are all refused with the same message, and the zoom
      // stays as it was.
      if (!number || percent < 10 || percent > 1000) {
        qx::win::MsgBox(QStringLiteral("Type a zoom from 10 to 1000 percent."), qx::win::vbExclamation, ask.caption);
        return IME_OK;
      }
    }
  }
  // Choosing the zoom already in force leaves the view untouched.
  if (percent != now) view->setZoom(percent);
  return IME_OK;
}

// The symbols the selection command selects in the current diagram.
qint32 selectInDiagram(qint32 command) {
  const qint32 h = state().currentDiagram();
  const OpenDiagram* d = h ? state().diagram(h) : nullptr;
  if (!d) return IME_NOPERMISSION;
  const DiagramDocument& doc = d->document;
  // Two kinds of number are in play: the selection holds symbol handles, while the ends of a line
  // are kept as item ids. The ids of the selected symbols are gathered here so that the line ends
  // can be compared with them.
  QSet<qint32> types, selectedIds;
  for (const qint32 s : d->selection)
    if (const DiagramSymbol* symbol = doc.symbol(s)) {
      types.insert(symbol->type());
      selectedIds.insert(symbol->ddId());
    }
  // The nodes at the other ends of the lines that touch a selected node.
  QSet<qint32> connected;
  for (const DiagramSymbol& s : doc.symbols())
    if (s.isLine()) {
      // An end of 0 is not attached to a symbol and is left out. For a line from 7 to 9 with 7
      // selected, 9 is added; the second test does the same from the other end. Selecting only the
      // line adds neither.
      if (selectedIds.contains(s.fromSymbol) && s.toSymbol) connected.insert(s.toSymbol);
      if (selectedIds.contains(s.toSymbol) && s.fromSymbol) connected.insert(s.fromSymbol);
    }
  // The new selection is built up completely before it is set, because the loop still asks the old
  // one which symbols are selected.
  QList<qint32> wanted;
  for (const DiagramSymbol& s : doc.symbols()) {
    const bool selected = d->selection.contains(s.handle);
    bool take = false;
    switch (command) {
      case kCommandSelectAllSymbols:
      case kCommandSelectSymbols: take = !s.isLine(); break;
      case kCommandSelectAllLines:
      case kCommandSelectSymbols + 1: take = s.isLine(); break;
      case kCommandSelectSymbols + 2: take = types.contains(s.type()); break;
      // The present selection is kept and the neighbours are added, so repeating the command
      // spreads the selection one line further each time. The joining lines are not picked up by
      // this themselves.
      case kCommandSelectSymbols + 3: take = selected || connected.contains(s.ddId()); break;
      case kCommandSelectSymbols + 4: take = !selected; break;
      default: take = false; break;  // clear the selection, select none
    }
    if (take) wanted << s.handle;
  }
  // This replaces the old selection. For the clearing commands wanted is empty, which leaves
  // nothing selected.
  DiagramOps::setSelection(h, wanted);
  return IME_OK;
}

// Looks up the edge or centre line and the caption by command id, then lets arrange carry it out.
// The caption serves both as the title of a refusal and as the label given to DiagramOps::align.
qint32 alignSelection(qint32 command) {
  using A = DiagramOps::Alignment;
  static const QHash<qint32, std::pair<A, const char*>> alignments{
      {290, {A::Left, "Align Left"}}, {291, {A::Centre, "Align Centre"}}, {292, {A::Right, "Align Right"}},
      {293, {A::Top, "Align Top"}},   {294, {A::Middle, "Align Middle"}}, {295, {A::Bottom, "Align Bottom"}}};
  // The result is used without a check for a missing entry, so each command whose row points here
  // must also have an entry in alignments.
  const auto it = alignments.constFind(command);
  const QString caption = QLatin1String(it->second);
  const A how = it->first;
  return arrange(caption, [&](qint32 h, const QList<qint32>& selection, Error* e) {
    return DiagramOps::align(h, selection, how, caption, e);
  });
}

// The command id is unused, as this function has a single row; the parameter is there to fit the
// signature the table asks for.
qint32 distribute(qint32) {
  return arrange(QStringLiteral("Distribute Evenly"), [](qint32 h, const QList<qint32>& selection, Error* e) {
    return DiagramOps::distribute(h, selection, QStringLiteral("Distribute Evenly"), e);
  });
}

// Splits four commands into two flags: front gives the direction, and oneStep tells a single step
// from going all the way. Bring Forward sets both, Send to Back neither. A further command needs a
// caption too, or its messages would have an empty title.
qint32 restack(qint32 command) {
  const bool front = command == kCommandBringToFront || command == kCommandBringForward;
  const bool oneStep = command == kCommandBringForward || command == kCommandSendBackward;
  static const QHash<qint32, QString> captions{{kCommandBringToFront, QStringLiteral("Bring to Front")},
                                               {kCommandSendToBack, QStringLiteral("Send to Back")},
                                               {kCommandBringForward, QStringLiteral("Bring Forward")},
                                               {kCommandSendBackward, QStringLiteral("Send Backward")}};
  const QString caption = captions.value(command);
  return arrange(caption, [&](qint32 h, const QList<qint32>& selection, Error* e) {
    return DiagramOps::restack(h, selection, front, caption, e, oneStep);
  });
}

// Each flag is off only for the command that names the other dimension: Same Width gives width
// true and height false, Same Height the reverse, and Same Size leaves both true.
qint32 matchSize(qint32 command) {
  const bool width = command != kCommandSameHeight, height = command != kCommandSameWidth;
  const QString caption = command == kCommandSameWidth    ? QStringLiteral("Same Width")
                          : command == kCommandSameHeight ? QStringLiteral("Same Height")
                                                          : QStringLiteral("Same Size");
  return arrange(caption, [&](qint32 h, const QList<qint32>& selection, Error* e) {
    return DiagramOps::matchSize(h, selection, width, height, caption, e);
  });
}

// Reads the present setting and stores its opposite. The states are refreshed afterwards because
// the change comes from here and the menus and bars have to follow it.
qint32 toggleGrid(qint32) {
  const qint32 current = state().currentDiagram();
  DiagramOps::setGridShown(current, !DiagramOps::gridShown(current));
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// Works as toggleGrid does, but on the snapping; the two settings are switched independently, so
// symbols can snap to a grid that is not shown.
qint32 toggleSnapToGrid(qint32) {
  const qint32 current = state().currentDiagram();
  DiagramOps::setSnapToGrid(current, !DiagramOps::snapsToGrid(current));
  EngineMenus::instance().updateStates();
  return IME_OK;
}

// No row carries a rule, an offReason or a checked function, so when a command is available rests
// on the metamodel's menus. Functions shared by several rows tell them apart by the id they are
// given; the lambdas wrap functions that need no id.
constexpr EngineCommandRow kDiagramCommands[] = {
    // Arranging the selection.
    {kCommandAlignLeft, alignSelection},
    {291, alignSelection},
    {292, alignSelection},
    {293, alignSelection},
    {294, alignSelection},
    {kCommandAlignBottom, alignSelection},
    {kCommandDistribute, distribute},
    {kCommandBringToFront, restack},
    {kCommandSendToBack, restack},
    {kCommandBringForward, restack},
    {kCommandSendBackward, restack},
    {kCommandSameWidth, matchSize},
    {kCommandSameHeight, matchSize},
    {kCommandSameSize, matchSize},
    // The view.
    {kCommandZoomIn, zoomView},
    {kCommandZoomOut, zoomView},
    {kCommandZoomInToolbar, zoomView},
    {kCommandZoomOutToolbar, zoomView},
    {kCommandActualSize, zoomView},
    {kCommandWholeDiagram, zoomView},
    {kCommandFitToWindow, zoomView},
    {kCommandZoomToSelection, zoomView},
    {kCommandZoomDialog, zoomView},
    {kCommandZoomDialogToolbar, zoomView},
    // Selecting.
    {kCommandSelectAllSymbols, selectInDiagram},
    {kCommandSelectAllLines, selectInDiagram},
    {kCommandClearSelection, selectInDiagram},
    {kCommandSelectSymbols, selectInDiagram},
    {552, selectInDiagram},
    {553, selectInDiagram},
    {554, selectInDiagram},
    {555, selectInDiagram},
    {kCommandSelectNone, selectInDiagram},
    // The grid.
    {kCommandShowGrid, toggleGrid},
    {kCommandSnapToGrid, toggleSnapToGrid},
    // Printing.
    {kCommandPrint, [](qint32) { return printDiagram(state().currentDiagram()); }},
    {kCommandPrintPreview, [](qint32) { return previewDiagram(state().currentDiagram()); }},
    {kCommandPrintSetup, [](qint32) { return setUpDiagramPage(state().currentDiagram()); }},
    {kCommandPageSetup, [](qint32) { return setUpDiagramPage(state().currentDiagram()); }},
    // Managing.
    {kCommandDeleteDiagram, [](qint32) { return deleteCurrentDiagram(); }},
    {kCommandRename, [](qint32) { return renameSelected(); }},
    {kCommandSymbolProperties, [](qint32) { return symbolProperties(); }},
};

}  // namespace

}  // namespace diagramcommands

// The returned span only points at the table. That is sound because the table is a constant that
// lives as long as the program.
EngineCommandTable diagramCommands() { return diagramcommands::kDiagramCommands; }

}  // namespace qx::engine
