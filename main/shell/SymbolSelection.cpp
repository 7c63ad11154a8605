/*
 * Turns the engine's symbol events into changes to the active diagram window's collection of
 * selected symbols and into pending requests for the panes. ShowObjectIdentifier branches on the
 * event code and, when exactly one symbol is selected, lets showSingleSymbol ask the engine about
 * it and post the answers through SetPendingSelection and SetPendingRefBy. Flags in the menu and
 * command bar state ask for the style and menu refresh instead of doing it here. Engine and
 * collection steps are guarded separately, so a failed one leaves its local at the preset value
 * and the next still runs.
 */
#include "main/shell/SymbolSelection.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/DiagramWindowSelection.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/menus/MenusState.h"
#include "main/shell/DiagramWindowCallbacks.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"

#include <functional>

namespace qx::main {
namespace {

// Null when the main window is gone or its active form is no diagram; callers test for this before
// they treat the form as a DiagramWindowSelection.
QWidget* activeDiagramForm() {
  FQXMain* main = state().gMainForm.data();
  QWidget* form = main ? main->ActiveDiagramForm() : nullptr;
  return IsDiagramForm(form) ? form : nullptr;
}

// Symbol 57 gets the key "57:". Add and Remove have to build it alike, or a deselected symbol
// would not be found.
QString keyOf(qint32 symbol) { return QString::number(symbol) + QLatin1Char(':'); }

qint32 imf(const char* member, QVariantList& args) {
  return qx::vb::CLng(qx::com::call(state().gImfEngine, member, args));
}

// The one selected symbol: its kind and identity for the panes, and the id whose references
// the referenced-by pane shows.
void showSingleSymbol(qint32 diagram, qint32 symbol) {
  QString identity, type;
  qx::com::ignoreComError([&] {
    // The answer comes back in the argument list itself, so the list is a named variable and is
    // read at index 3 after the call.
    QVariantList a{diagram, symbol, 42, QString(), 20};
    imf("QXGetSymbolField", a);
    identity = a.value(3).toString();
  });
  qx::com::ignoreComError([&] {
    QVariantList a{diagram, symbol, 0, QString(), 20};
    imf("QXGetSymbolField", a);
    type = a.value(3).toString();
  });
  qx::com::ignoreComError([&] { SetPendingSelection(2, qx::vb::CLng(type), qx::vb::CLng(identity)); });
  // Starting at -1 makes a failed call count as no definition; only an answer of 0 takes the
  // definition path below.
  qint32 rc = -1, definition = 0;
  qx::com::ignoreComError([&] {
    QVariantList a{diagram, symbol, 0};
    rc = imf("QXGetSymbolDefinition", a);
    definition = qx::vb::CLng(a.value(2));
  });
  if (rc == 0) {
    qx::com::ignoreComError([&] { SetPendingRefBy(definition); });
    return;
  }
  qx::com::ignoreComError([&] {
    QVariantList a{diagram, symbol, QStringLiteral("Object Identifier"), QString(), 32765};
    imf("QXGetSymAttribute", a);
    const QString text = a.value(3).toString();
    if (qx::vb::IsNumeric(text)) {
      SetPendingRefBy(qx::vb::CLng(text));
    } else if (QWidget* refBy = LoadedDefaultForm(QStringLiteral("FIsReferencedBy"))) {
      paneOf<ReferencedByPane>(refBy).ClearRefBy(LocalString(740));
    }
  });
}

}  // namespace

SelectionPanes& selectionPanes() {
  static SelectionPanes panes;
  return panes;
}

void ShowObjectIdentifier(qint32 diagram, qint32 symbol, qint32 event) {
  if (event == kSymbolTransformed) {
    QWidget* form = activeDiagramForm();
    if (!form) return;
    // A failed read leaves 0 and ends the event without a refresh, unlike the -1 used for the
    // other two events.
    qint32 count = 0;
    qint32 only = 0;
    qx::com::ignoreComError([&] {
      const QVariant selected = paneOf<DiagramWindowSelection>(form).selectedSymbols();
      count = qx::vb::CLng(qx::com::get(selected, "Count"));
      if (count == 1) only = qx::vb::CLng(qx::com::call(selected, "Item", {1}));
    });
    if (count <= 0) return;
    if (count == 1 && only == symbol) showSingleSymbol(diagram, symbol);
    menusState().gSymbolStyleRefreshDue = true;
    commandBarsState().gMenusDirty = true;
    return;
  }
  if (event == kSymbolSelected) {
    QWidget* form = activeDiagramForm();
    if (!form) return;
    qint32 count = -1;
    qx::com::ignoreComError([&] {
      const QVariant selected = paneOf<DiagramWindowSelection>(form).selectedSymbols();
      // The third argument inserts before item 1, which keeps the newest first. An empty
      // collection has no item 1, so the first symbol is added without it. If Add raises an error
      // the count below stays -1 and no pane request is made.
      if (qx::vb::CLng(qx::com::get(selected, "Count")) == 0)
        qx::com::call(selected, "Add", {symbol, keyOf(symbol)});
      else
        qx::com::call(selected, "Add", {symbol, keyOf(symbol), 1});
      count = qx::vb::CLng(qx::com::get(selected, "Count"));
    });
    if (count == 1) showSingleSymbol(diagram, symbol);
    else if (count > 1) qx::com::ignoreComError([&] { SetPendingSelection(2, 0, -1); });
    menusState().gSymbolStyleRefreshDue = true;
    commandBarsState().gMenusDirty = true;
  } else if (event == kSymbolDeselected) {
    // Here -1 also counts as nothing selected: without an active diagram, or after a failed read,
    // the panes are cleared as well.
    qint32 count = -1;
    qx::com::ignoreComError([&] {
      QWidget* form = activeDiagramForm();
      if (!form) return;
      const QVariant selected = paneOf<DiagramWindowSelection>(form).selectedSymbols();
      // A symbol that is not listed is no error here.
      qx::com::ignoreComError([&] { qx::com::call(selected, "Remove", {keyOf(symbol)}); });
      count = qx::vb::CLng(qx::com::get(selected, "Count"));
    });
    menusState().gSymbolStyleRefreshDue = true;
    commandBarsState().gMenusDirty = true;
    if (count <= 0) {
      qx::com::ignoreComError([&] { ClearPanesForDeletedObject(); });
      selectionPanes() = {true, -2};
    }
  }
}

}  // namespace qx::main
