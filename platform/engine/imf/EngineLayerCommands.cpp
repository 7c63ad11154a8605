// Layers of the diagram, hiding and showing symbols, highlighting, panning and locking positions
// and the diagram. The layers, hidden symbols and locks live among the diagram's and the
// symbols' fields (DiagramLayers.h); each change is one undo step of the diagram's window.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/diagram/DiagramLayers.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/LayerFiles.h"
#include "platform/engine/imf/ToolsReports.h"
#include "platform/engine/Metamodel.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace qx::engine {
namespace layercommands {

using namespace imf;

namespace {

// ---- the commands' ids -------------------------------------------------------------------------

constexpr qint32 kNewLayer = 53, kLockDiagram = 55, kLockPosition = 103, kPreviousLayer = 104, kNextLayer = 105;
constexpr qint32 kHideOtherSymbols = 175, kShowAllSymbols = 176, kHideSymbol = 177, kShowHiddenSymbols = 178;
constexpr qint32 kUnlockPosition = 187, kLockLayers = 209, kHighlightConnected = 269, kHighlightLines = 272;
constexpr qint32 kNoHighlighting = 287, kPan = 351, kLayerManager = 404, kFrameworkLayers = 732, kAllLayers = 733;
constexpr qint32 kShowAllLayers = 811, kLayerProperties = 823, kHideOtherLayers = 847;
constexpr qint32 kExportLayers = 2681, kImportLayers = 2682, kLayerReport = 5884;

// Move to Layer 1 .. 14.
constexpr qint32 kMoveToLayer[] = {734, 735, 736, 737, 738, 739, 740, 742, 743, 744, 745, 746, 747, 748};
// Show Layer 1 .. 33 (the ids the toolbar file gives them).
constexpr qint32 kShowLayer[] = {749, 751, 754, 755, 756, 757, 759, 760, 762, 763, 764, 765, 766, 767, 775, 776, 777,
                                 778, 779, 780, 781, 782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 792, 793};
// Each layer number needs its own Show command, so the list must have exactly kMostLayers ids.
// Raising that limit stops the build until ids are added here, and the table at the end then needs
// matching rows.
static_assert(std::size(kShowLayer) == DiagramLayers::kMostLayers);

// The layer number is the id's place in the list plus one, so gaps between the ids do not matter:
// in kMoveToLayer the id 742 is the eighth entry and gives layer 8, although 741 is not in the
// list. The order of the entries is therefore part of their meaning.
qint32 layerOfCommand(const qint32* ids, size_t count, qint32 command) {
  for (size_t i = 0; i < count; ++i)
    if (ids[i] == command) return qint32(i) + 1;
  // 0 stands for "no such layer", as it does for freeNumber and neighbourLayer; the layers
  // themselves count from 1.
  return 0;
}
qint32 moveTarget(qint32 command) { return layerOfCommand(kMoveToLayer, std::size(kMoveToLayer), command); }
qint32 shownLayer(qint32 command) { return layerOfCommand(kShowLayer, std::size(kShowLayer), command); }

// ---- the current diagram -----------------------------------------------------------------------

OpenDiagram* current() {
  // Handle 0 means that no diagram is current. The result is also null when the state has no
  // diagram for the handle, so each command tests the pointer before it uses the document.
  const qint32 h = state().currentDiagram();
  return h ? state().diagram(h) : nullptr;
}

const QString kLockedReason = QStringLiteral("The diagram is locked: unlock it (Lock Diagram) to change it.");

// Why the current diagram cannot change now ("" when it can).
QString lockedReason() {
  // The answer is also empty when there is no current diagram, so an empty reason does not prove
  // that there is a diagram; callers that go on to read the document still test current()
  // themselves.
  const OpenDiagram* d = current();
  return d && DiagramLayers::diagramLocked(d->document) ? kLockedReason : QString();
}

// Shows the error to the user and still answers IME_OK: the command counts as handled, and its
// caller does not learn of the failure from the return code.
qint32 told(const QString& caption, const Error& e) {
  qx::win::MsgBox(e.message, qx::win::vbExclamation, caption);
  return IME_OK;
}

void statesFollow() { EngineMenus::instance().updateStates(); }

// The states follow a change of the diagram: a window's undo history tells the menus of a
// recorded change itself.
void statesFollowChange(qint32 h) {
  // Only a diagram without a window needs the refresh from here, since there is no window history
  // to report the change.
  if (!DiagramView::ofDiagram(h)) statesFollow();
}

// One change of the current diagram's layers, as one undo step named caption.
qint32 changeLayers(const QString& caption, const std::function<bool(DiagramDocument&, Error*)>& change) {
  // The handle is kept rather than the document's address, and the same handle serves the
  // recording, the change notice and the states afterwards.
  const qint32 h = state().currentDiagram();
  if (!current()) return IME_NOPERMISSION;
  Error e;
  // The change runs inside the recording, so everything it does to the document belongs to one
  // undo step. A change that returns false should fill the error, because its message is what the
  // user gets to read.
  const bool ok = DiagramOps::recorded(
      h, caption,
      [&](Error* err) {
        // The diagram is looked up again by its handle when the change runs; if it is gone the
        // change fails instead of working on an old pointer.
        OpenDiagram* d = state().diagram(h);
        return d && change(d->document, err);
      },
      &e);
  // This runs after a failed change too, so the views and menus are brought in line with whatever
  // state the diagram has then.
  DiagramOps::changedLayers(h);
  statesFollowChange(h);
  return ok ? IME_OK : told(caption, e);
}

// One change of several symbols (their fields or drawing data) as one undo step.
qint32 changeSymbols(const QString& caption, const QList<qint32>& symbols,
                     const std::function<bool(DiagramSymbol&, Error*)>& change) {
  const qint32 h = state().currentDiagram();
  if (!current()) return IME_NOPERMISSION;
  Error e;
  // An empty list counts as success without calling DiagramOps, so no undo step is asked for when
  // there is nothing to change. Show Hidden Symbols in a diagram without hidden symbols takes this
  // path.
  const bool ok = symbols.isEmpty() || DiagramOps::changeSymbols(h, symbols, change, caption, &e);
  DiagramOps::changedLayers(h);
  statesFollowChange(h);
  return ok ? IME_OK : told(caption, e);
}

// The layers with one changed by f.
void editLayer(DiagramDocument& doc, qint32 number, const std::function<void(DiagramLayer&)>& f) {
  // The layers are read as a copy, changed and written back as a whole, because changing the copy
  // alone leaves the document as it was. A number that no layer has calls f for none of them, and
  // the same list is written back.
  QList<DiagramLayer> layers = DiagramLayers::layers(doc);
  for (DiagramLayer& l : layers)
    if (l.number == number) f(l);
  DiagramLayers::setLayers(doc, layers);
}

// Gives the symbols' handles, which is what DiagramOps::changeSymbols takes, and not their ddId.
QList<qint32> symbolsOnLayer(const DiagramDocument& doc, qint32 number) {
  QList<qint32> out;
  for (const DiagramSymbol& s : doc.symbols())
    if (DiagramLayers::layerOf(s) == number) out << s.handle;
  return out;
}

// ---- the layer dialogs -------------------------------------------------------------------------

QWidget* owner() { return QApplication::activeWindow(); }

// The layer's name and switches ("dlgLayerProperties": txtName, chkShown, chkLocked, chkPrinted,
// cmdOK, cmdCancel); refuses a name another layer has. True when confirmed.
bool editLayerDialog(const QString& caption, const QList<DiagramLayer>& layers, DiagramLayer* layer) {
  // The layer serves as input and output: its values fill the fields, and it is written to only
  // after OK, so a cancelled dialog leaves the caller's copy as it was. The number is a plain
  // label and cannot be edited, which lets callers find the same layer again afterwards.
  QDialog dialog(owner());
  dialog.setObjectName(QStringLiteral("dlgLayerProperties"));
  dialog.setWindowTitle(caption);
  auto* form = new QFormLayout;
  auto* number = new QLabel(QString::number(layer->number));
  number->setObjectName(QStringLiteral("lblNumber"));
  auto* name = new QLineEdit(layer->name);
  name->setObjectName(QStringLiteral("txtName"));
  name->setMaxLength(int(DiagramLayers::kLongestName));
  auto* shown = new QCheckBox(QStringLiteral("&Shown"));
  shown->setObjectName(QStringLiteral("chkShown"));
  shown->setChecked(layer->shown);
  auto* locked = new QCheckBox(QStringLiteral("&Locked"));
  locked->setObjectName(QStringLiteral("chkLocked"));
  locked->setChecked(layer->locked);
  auto* printed = new QCheckBox(QStringLiteral("&Printed"));
  printed->setObjectName(QStringLiteral("chkPrinted"));
  printed->setChecked(layer->printed);
  auto* problem = new QLabel;
  problem->setObjectName(QStringLiteral("lblProblem"));
  form->addRow(QStringLiteral("Layer:"), number);
  form->addRow(QStringLiteral("&Name:"), name);
  form->addRow(shown);
  form->addRow(locked);
  form->addRow(printed);
  form->addRow(problem);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  // OK does not close the dialog by itself. The name is checked against the list first, and while
  // there is a problem the dialog stays open with the reason shown. The layer's own number goes
  // along so that its unchanged name is not taken for a clash with itself.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const QString why = DiagramLayers::nameProblem(layers, name->text(), layer->number);
    problem->setText(why);
    if (why.isEmpty()) dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // The lambdas above hold references to local variables, so they may run only while this function
  // does; the modal call returns before those variables go away.
  if (qx::ui::showModal(&dialog, owner()) != QDialog::Accepted) return false;
  layer->name = name->text().trimmed();
  layer->shown = shown->isChecked();
  layer->locked = locked->isChecked();
  layer->printed = printed->isChecked();
  return true;
}

// Picks a free number, lets the user edit the proposed layer, and only then changes the diagram.
// Cancelling answers IME_OK and leaves neither a layer nor an undo step.
qint32 newLayer(qint32) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QList<DiagramLayer> layers = DiagramLayers::layers(d->document);
  DiagramLayer layer;
  layer.number = DiagramLayers::freeNumber(layers);
  // Number 0 means that all the layer numbers are taken. The command's row in the table gives the
  // user the reason for the same case.
  if (!layer.number) return IME_NOPERMISSION;
  layer.name = QStringLiteral("Layer %1").arg(layer.number);
  if (!editLayerDialog(QStringLiteral("New Layer"), layers, &layer)) return IME_OK;
  return changeLayers(QStringLiteral("New Layer"), [&](DiagramDocument& doc, Error*) {
    // The list is read again from the document being changed; the one read before the dialog only
    // served to choose the number and check the name.
    QList<DiagramLayer> now = DiagramLayers::layers(doc);
    now << layer;
    DiagramLayers::setLayers(doc, now);
    // The new layer also becomes the current one. Being part of the same change, this is undone
    // together with the layer.
    doc.fields().insert(kDiagramCurrentLayerField, QString::number(layer.number));
    return true;
  });
}

// Works on the current layer only; other layers are edited through the Layer Manager or after
// making them current.
qint32 layerProperties(qint32) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QList<DiagramLayer> layers = DiagramLayers::layers(d->document);
  DiagramLayer layer = DiagramLayers::layer(d->document, DiagramLayers::currentLayer(d->document));
  // The copy from before the dialog shows whether OK changed anything. Without the comparison,
  // confirming an untouched dialog would leave an undo step that does nothing.
  const DiagramLayer before = layer;
  if (!editLayerDialog(QStringLiteral("Layer Properties"), layers, &layer) || layer == before) return IME_OK;
  return changeLayers(QStringLiteral("Layer Properties"), [&](DiagramDocument& doc, Error*) {
    // The whole layer is replaced by the edited copy. The dialog cannot change the number, so the
    // layer found by it is the one that was edited.
    editLayer(doc, layer.number, [&](DiagramLayer& l) { l = layer; });
    return true;
  });
}

// The Layer Manager ("dlgLayerManager"): the table tblLayers, one row per layer with its number,
// name (editable), Shown, Locked and Printed (check boxes) and how many symbols it holds; the
// buttons cmdNew (a row for a new layer), cmdDelete (the selected layer's symbols go to layer
// 1), cmdCurrent (the selected layer becomes the current one), cmdOK, cmdCancel. OK applies the
// whole table as one change.
qint32 layerManager(qint32) {
  // The table itself holds the state being edited: New, Delete and Make Current change only rows
  // and local variables, and the document is first written after OK. This is why Cancel has
  // nothing to put back.
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // Kept so that the diagram can be looked up again once the dialog has closed, instead of relying
  // on the pointer from before it.
  const qint32 h = state().currentDiagram();
  QList<DiagramLayer> layers = DiagramLayers::layers(d->document);
  // A working copy that Make Current changes; it reaches the document with OK.
  qint32 currentLayer = DiagramLayers::currentLayer(d->document);
  // Counted once, when the dialog opens. A row for a number without symbols shows 0, and deleting
  // a row does not add its count to layer 1 on screen.
  QHash<qint32, qint32> members;
  for (const DiagramSymbol& s : d->document.symbols()) ++members[DiagramLayers::layerOf(s)];

  QDialog dialog(owner());
  dialog.setObjectName(QStringLiteral("dlgLayerManager"));
  dialog.setWindowTitle(QStringLiteral("Layer Manager"));
  auto* table = new QTableWidget(0, 6);
  table->setObjectName(QStringLiteral("tblLayers"));
  table->setHorizontalHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Name"), QStringLiteral("Shown"),
                                    QStringLiteral("Locked"), QStringLiteral("Printed"), QStringLiteral("Symbols")});
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  auto check = [](bool on) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
  };
  // Leaves out the editable flag, so the number and the symbol count cannot be typed over, while
  // the name cell, made as a plain item, can.
  auto fixed = [](const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
  };
  auto addRow = [&](const DiagramLayer& l) {
    const int row = table->rowCount();
    table->insertRow(row);
    auto* number = fixed(QString::number(l.number) + (l.number == currentLayer ? QStringLiteral(" *") : QString()));
    // The number is kept as data beside the text because the current layer's text carries a mark,
    // such as "3 *", which does not convert back to a number. Code that needs a row's number reads
    // the data.
    number->setData(Qt::UserRole, l.number);
    table->setItem(row, 0, number);
    table->setItem(row, 1, new QTableWidgetItem(l.name));
    table->setItem(row, 2, check(l.shown));
    table->setItem(row, 3, check(l.locked));
    table->setItem(row, 4, check(l.printed));
    table->setItem(row, 5, fixed(QString::number(members.value(l.number))));
  };
  for (const DiagramLayer& l : std::as_const(layers)) addRow(l);
  // Rebuilds the layers from the cells, so it sees every edit made so far. Each layer starts from
  // a default one and gets just the five values read here; another property added to DiagramLayer
  // would have to be carried through the table too, or OK would reset it.
  auto rowLayers = [&] {
    QList<DiagramLayer> out;
    for (int r = 0; r < table->rowCount(); ++r) {
      DiagramLayer l;
      l.number = table->item(r, 0)->data(Qt::UserRole).toInt();
      l.name = table->item(r, 1)->text().trimmed();
      l.shown = table->item(r, 2)->checkState() == Qt::Checked;
      l.locked = table->item(r, 3)->checkState() == Qt::Checked;
      l.printed = table->item(r, 4)->checkState() == Qt::Checked;
      out << l;
    }
    return out;
  };
  auto* problem = new QLabel;
  problem->setObjectName(QStringLiteral("lblProblem"));
  auto* add = new QPushButton(QStringLiteral("&New"));
  add->setObjectName(QStringLiteral("cmdNew"));
  auto* remove = new QPushButton(QStringLiteral("&Delete"));
  remove->setObjectName(QStringLiteral("cmdDelete"));
  auto* makeCurrent = new QPushButton(QStringLiteral("Make &Current"));
  makeCurrent->setObjectName(QStringLiteral("cmdCurrent"));
  QObject::connect(add, &QPushButton::clicked, &dialog, [&] {
    DiagramLayer l;
    // The free number is sought among the rows of the table and not in the document, so rows added
    // but not yet confirmed count as taken, and the number of a deleted row can be given out
    // again.
    l.number = DiagramLayers::freeNumber(rowLayers());
    if (!l.number) {
      problem->setText(QStringLiteral("A diagram has at most %1 layers.").arg(DiagramLayers::kMostLayers));
      return;
    }
    // If the proposed name is refused, a plus sign is added until it is accepted: with "Layer 4"
    // in use for another layer the new row is called "Layer 4+".
    l.name = QStringLiteral("Layer %1").arg(l.number);
    while (!DiagramLayers::nameProblem(rowLayers(), l.name).isEmpty()) l.name += QLatin1Char('+');
    addRow(l);
    // Selects the new row, so that Delete and Make Current act on it next.
    table->selectRow(table->rowCount() - 1);
  });
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
    const int row = table->currentRow();
    // The row is -1 when the table has no current cell, and item() would then have nothing to
    // give.
    if (row < 0) return;
    // Layer 1 has to exist because it is where symbols without a layer field belong. The test is
    // on the number and not on the row's place.
    if (table->item(row, 0)->data(Qt::UserRole).toInt() == 1) {
      problem->setText(QStringLiteral("Layer 1 stays: it takes the symbols of deleted layers."));
      return;
    }
    table->removeRow(row);
  });
  QObject::connect(makeCurrent, &QPushButton::clicked, &dialog, [&] {
    const int row = table->currentRow();
    if (row < 0) return;
    // The row's number is remembered, and then the text of every number cell is written again, so
    // the star leaves the old row and stands on one row only.
    currentLayer = table->item(row, 0)->data(Qt::UserRole).toInt();
    for (int r = 0; r < table->rowCount(); ++r) {
      const qint32 n = table->item(r, 0)->data(Qt::UserRole).toInt();
      table->item(r, 0)->setText(QString::number(n) + (n == currentLayer ? QStringLiteral(" *") : QString()));
    }
  });
  auto* side = new QVBoxLayout;
  side->addWidget(add);
  side->addWidget(remove);
  side->addWidget(makeCurrent);
  side->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(table, 1);
  middle->addLayout(side);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
  // Each row is checked against the whole edited table, so two rows given the same name are caught
  // whichever was edited. The first problem is shown with its layer's number and the dialog stays
  // open; a table accepted here is applied without another check.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    const QList<DiagramLayer> edited = rowLayers();
    for (const DiagramLayer& l : edited) {
      const QString why = DiagramLayers::nameProblem(edited, l.name, l.number);
      if (!why.isEmpty()) {
        problem->setText(QStringLiteral("Layer %1: %2").arg(l.number).arg(why));
        return;
      }
    }
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(middle);
  layout->addWidget(problem);
  layout->addWidget(buttons);
  dialog.resize(560, 320);
  if (qx::ui::showModal(&dialog, owner()) != QDialog::Accepted) return IME_OK;
  // Read after the dialog has closed but while the table still exists; the change below uses this
  // list and not the one the dialog was opened with.
  const QList<DiagramLayer> edited = rowLayers();
  // The diagram may no longer be there when the dialog closes; then there is nothing to apply the
  // table to.
  if (!state().diagram(h)) return IME_OK;
  return changeLayers(QStringLiteral("Layer Manager"), [&](DiagramDocument& doc, Error* err) {
    // What was deleted follows from the numbers that remain, not from a record of clicks. If a
    // deleted number was given out again by New before OK, it counts as kept, and its symbols stay
    // on the new layer of that number.
    QSet<qint32> kept;
    for (const DiagramLayer& l : edited) kept.insert(l.number);
    // The symbols of deleted layers go to layer 1.
    QList<qint32> orphans;
    // The symbols are read from the document as it is now, so the counts shown in the dialog play
    // no part in deciding which ones move.
    for (const DiagramSymbol& s : doc.symbols())
      if (!kept.contains(DiagramLayers::layerOf(s))) orphans << s.handle;
    if (!orphans.isEmpty() &&
        !DiagramOps::changeSymbols(
            h, orphans, [](DiagramSymbol& s, Error*) { s.fields.remove(kSymbolLayerField); return true; },
            QStringLiteral("Layer Manager"), err))
      return false;
    // The document is fetched again after the symbols were changed, and the layers are written
    // last. If moving the symbols fails, the function has already returned false and the edited
    // layers are not written.
    DiagramDocument& now = state().diagram(h)->document;
    DiagramLayers::setLayers(now, edited);
    // A current layer that was deleted falls back to layer 1: with layers 1 and 3 left and 2 as
    // the current one, "1" is stored.
    now.fields().insert(kDiagramCurrentLayerField, QString::number(kept.contains(currentLayer) ? currentLayer : 1));
    return true;
  });
}

// ---- moving symbols between layers ----------------------------------------------------------------

qint32 moveToLayer(qint32 command) {
  // Moves the selection to the layer given by the command's place in kMoveToLayer, making that
  // layer first if needed. Both parts are one change, so a single undo takes back the symbols'
  // move and the new layer.
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 target = moveTarget(command);
  const qint32 h = state().currentDiagram();
  // A copy of the selection, since the change and the call to setSelection afterwards may alter
  // the diagram's own list.
  const QList<qint32> selection = d->selection;
  const QString caption = QStringLiteral("Move to Layer %1").arg(target);
  const qint32 rc = changeLayers(caption, [&](DiagramDocument& doc, Error* err) {
    // A layer not made yet is made with its number for a name.
    if (!DiagramLayers::hasLayer(doc, target)) {
      QList<DiagramLayer> layers = DiagramLayers::layers(doc);
      DiagramLayer l;
      l.number = target;
      // The name gets plus signs until it is free, because the user may have given another layer
      // this very name: if layer 2 is called "Layer 5", the new layer 5 becomes "Layer 5+".
      l.name = QStringLiteral("Layer %1").arg(target);
      while (!DiagramLayers::nameProblem(layers, l.name).isEmpty()) l.name += QLatin1Char('+');
      layers << l;
      DiagramLayers::setLayers(doc, layers);
    }
    return DiagramOps::changeSymbols(
        h, selection,
        [target](DiagramSymbol& s, Error*) {
          // Layer 1 is stored as the absence of the field, so a symbol that has no field lies on
          // layer 1. Moving to layer 8 writes "8"; moving back to 1 removes the entry instead of
          // writing "1".
          if (target == 1) s.fields.remove(kSymbolLayerField);
          else s.fields.insert(kSymbolLayerField, QString::number(target));
          return true;
        },
        caption, err);
  });
  // Symbols moved onto a locked or hidden layer are not selectable any more.
  if (OpenDiagram* now = state().diagram(h)) DiagramOps::setSelection(h, now->selection);
  return rc;
}

// Gives the reason why the command is off, or an empty string when it can run. The lock comes
// first because it holds whatever is selected. One selected symbol on another layer is enough to
// leave the command on.
QString moveOff(qint32 command) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  const qint32 target = moveTarget(command);
  if (!d) return QString();
  if (std::all_of(d->selection.cbegin(), d->selection.cend(), [&](qint32 s) {
        const DiagramSymbol* symbol = d->document.symbol(s);
        return symbol && DiagramLayers::layerOf(*symbol) == target;
      }))
    return QStringLiteral("The selected symbols are on layer %1 already.").arg(target);
  return QString();
}

// Checked when the whole selection lies on the command's layer. The test for an empty selection is
// needed because all_of is true for an empty list, and every Move command would show a check mark
// with nothing selected.
bool moveChecked(qint32 command) {
  const OpenDiagram* d = current();
  const qint32 target = moveTarget(command);
  return d && !d->selection.isEmpty() && std::all_of(d->selection.cbegin(), d->selection.cend(), [&](qint32 s) {
           const DiagramSymbol* symbol = d->document.symbol(s);
           return symbol && DiagramLayers::layerOf(*symbol) == target;
         });
}

// ---- showing and hiding layers -----------------------------------------------------------------

qint32 toggleLayer(qint32 command) {
  // The id's place in kShowLayer gives the layer, so 756, the fifth entry, stands for layer 5.
  // Numbers without a layer are refused here, as this command does not make layers.
  const qint32 number = shownLayer(command);
  const OpenDiagram* d = current();
  if (!d || !DiagramLayers::hasLayer(d->document, number)) return IME_NOPERMISSION;
  // Decided once before the change, so that the undo caption and the new state agree: a shown
  // layer 5 gives "Hide Layer 5" and ends up hidden.
  const bool show = !DiagramLayers::layer(d->document, number).shown;
  return changeLayers(QStringLiteral("%1 Layer %2").arg(show ? QStringLiteral("Show") : QStringLiteral("Hide")).arg(number),
                      [&](DiagramDocument& doc, Error*) {
                        editLayer(doc, number, [show](DiagramLayer& l) { l.shown = show; });
                        return true;
                      });
}

// A missing layer is reported before the lock, so its message appears even when the diagram is
// locked as well. Without a diagram the result is empty.
QString toggleLayerOff(qint32 command) {
  const qint32 number = shownLayer(command);
  const OpenDiagram* d = current();
  if (d && !DiagramLayers::hasLayer(d->document, number))
    return QStringLiteral("The diagram has no layer %1 (make it with New Layer...).").arg(number);
  return lockedReason();
}

// The layer must exist before its state is asked for; a number without a layer is unchecked.
bool layerShownChecked(qint32 command) {
  const OpenDiagram* d = current();
  const qint32 number = shownLayer(command);
  return d && DiagramLayers::hasLayer(d->document, number) && DiagramLayers::layer(d->document, number).shown;
}

// Looks at the layers' switches only; symbols hidden one by one do not count here, which is why
// showAllSymbolsOff asks for both.
bool allShown(const DiagramDocument& doc) {
  const QList<DiagramLayer> layers = DiagramLayers::layers(doc);
  return std::all_of(layers.cbegin(), layers.cend(), [](const DiagramLayer& l) { return l.shown; });
}

qint32 showAllLayers(qint32) {
  return changeLayers(QStringLiteral("Show All Layers"), [](DiagramDocument& doc, Error*) {
    QList<DiagramLayer> layers = DiagramLayers::layers(doc);
    for (DiagramLayer& l : layers) l.shown = true;
    DiagramLayers::setLayers(doc, layers);
    return true;
  });
}

QString showAllLayersOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  return d && allShown(d->document) ? QStringLiteral("Every layer of the diagram is shown.") : QString();
}

// All Layers: shows every layer; when all are shown, hides all but the current one.
qint32 allLayers(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // If at least one layer is hidden, this is the same as Show All Layers, including its undo
  // caption. Running the command twice on a partly hidden diagram therefore first shows everything
  // and then leaves only the current layer.
  if (!allShown(d->document)) return showAllLayers(0);
  const qint32 keep = DiagramLayers::currentLayer(d->document);
  return changeLayers(QStringLiteral("Hide Other Layers"), [keep](DiagramDocument& doc, Error*) {
    QList<DiagramLayer> layers = DiagramLayers::layers(doc);
    for (DiagramLayer& l : layers) l.shown = l.number == keep;
    DiagramLayers::setLayers(doc, layers);
    return true;
  });
}

bool allLayersChecked(qint32) {
  const OpenDiagram* d = current();
  return d && allShown(d->document);
}

// Gives an empty reason without a diagram, so callers may pass the result of current() untested.
QString onlyOneLayer(const OpenDiagram* d) {
  return d && DiagramLayers::layers(d->document).size() < 2 ? QStringLiteral("The diagram has only one layer.") : QString();
}

QString allLayersOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  // The single-layer reason applies only when the command would hide layers. While some layer is
  // hidden the command shows it, and that needs no second layer.
  return d && allShown(d->document) ? onlyOneLayer(d) : QString();
}

qint32 hideOtherLayers(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 keep = DiagramLayers::currentLayer(d->document);
  return changeLayers(QStringLiteral("Hide Other Layers"), [keep](DiagramDocument& doc, Error*) {
    QList<DiagramLayer> layers = DiagramLayers::layers(doc);
    // Sets the switch in both directions: the other layers are hidden, and the current one is
    // shown even if it was hidden. With layers 1, 2 and 3 where 2 is current but hidden, only 2 is
    // shown afterwards.
    for (DiagramLayer& l : layers) l.shown = l.number == keep;
    DiagramLayers::setLayers(doc, layers);
    return true;
  });
}

QString hideOtherLayersOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  if (!d) return QString();
  if (const QString one = onlyOneLayer(d); !one.isEmpty()) return one;
  const qint32 keep = DiagramLayers::currentLayer(d->document);
  const QList<DiagramLayer> layers = DiagramLayers::layers(d->document);
  // Compares each layer with the state the command would give it, so the command is off exactly
  // when running it would change no switch.
  if (std::all_of(layers.cbegin(), layers.cend(), [keep](const DiagramLayer& l) { return l.shown == (l.number == keep); }))
    return QStringLiteral("Only the current layer (%1) is shown already.").arg(keep);
  return QString();
}

// The framework of a diagram: its pools, lanes and frames, which the other symbols sit in.
// Which symbol types are framework, worked out once per metamodel (the states of the commands
// ask on every change of the diagram).
bool isFramework(const DiagramSymbol& s) {
  // The answers are remembered between calls and belong to the metamodel at this address. When
  // another one is in place they are cleared, since the same type number could have another shape
  // there. Answers given while there is no metamodel are all false, and go away in the same manner
  // once one appears.
  static const Metamodel* known = nullptr;
  static QHash<qint32, bool> types;
  const Metamodel* mm = metamodel();
  if (mm != known) {
    known = mm;
    types.clear();
  }
  const auto found = types.constFind(s.type());
  if (found != types.cend()) return *found;
  // A type the metamodel does not know, and any line type, leaves the shape empty and so is not
  // framework. That answer is remembered as well, so unknown types are not looked up again on each
  // call.
  const MetaType* t = mm ? mm->type(kSymbolClass, s.type()) : nullptr;
  const QString shape = t && !t->isLine ? t->drawing.shape.toLower() : QString();
  const bool framework = shape == QLatin1String("pool") || shape == QLatin1String("lane") || shape == QLatin1String("frame");
  types.insert(s.type(), framework);
  return framework;
}

// A set, because several pools or lanes on one layer should name that layer once.
QSet<qint32> frameworkLayers(const DiagramDocument& doc) {
  QSet<qint32> out;
  for (const DiagramSymbol& s : doc.symbols())
    if (isFramework(s)) out.insert(DiagramLayers::layerOf(s));
  return out;
}

// Both the check mark and the direction of the toggle. It is true only when there are framework
// layers and none of them is hidden; a diagram without framework symbols gives false, so an empty
// set is not taken for "all shown".
bool frameworkShown(qint32) {
  const OpenDiagram* d = current();
  if (!d) return false;
  const QSet<qint32> framework = frameworkLayers(d->document);
  if (framework.isEmpty()) return false;
  for (const DiagramLayer& l : DiagramLayers::layers(d->document))
    if (framework.contains(l.number) && !l.shown) return false;
  return true;
}

// Framework Layers: shows the layers that hold the diagram's framework, or hides them when
// they are all shown.
qint32 toggleFrameworkLayers(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // The layers and the direction are worked out before the change. If pools lie on layers 1 and 2
  // and only 2 is hidden, both are shown; the next run hides both. The switch belongs to the
  // layer, so the other symbols lying on it are affected too.
  const QSet<qint32> framework = frameworkLayers(d->document);
  const bool show = !frameworkShown(command);
  return changeLayers(show ? QStringLiteral("Show Framework Layers") : QStringLiteral("Hide Framework Layers"),
                      [&](DiagramDocument& doc, Error*) {
                        QList<DiagramLayer> layers = DiagramLayers::layers(doc);
                        for (DiagramLayer& l : layers)
                          if (framework.contains(l.number)) l.shown = show;
                        DiagramLayers::setLayers(doc, layers);
                        return true;
                      });
}

QString frameworkOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  // Asked on every change: each symbol type is looked at once (a diagram's symbols share few).
  qint32 lastType = -1;
  return d && std::none_of(d->document.symbols().cbegin(), d->document.symbols().cend(),
                           [&lastType](const DiagramSymbol& s) {
                             // Returning false for a repeated type is right because none_of would
                             // have stopped already had that type been framework. Only repeats in
                             // a row are skipped here; a type that comes back later is answered
                             // from what isFramework remembers.
                             if (s.type() == lastType) return false;
                             lastType = s.type();
                             return isFramework(s);
                           })
             ? QStringLiteral("The diagram has no framework symbols (pools, lanes or frames).")
             : QString();
}

// Previous and Next Layer: the layer before or after the current one becomes current (where
// new symbols go), and is shown.
qint32 neighbourLayer(const DiagramDocument& doc, bool next) {
  // Relies on the layers being listed in ascending order: the first larger number is the next
  // layer, and the last smaller one seen is the previous. With layers 1, 3 and 5 and 3 as the
  // current one, the results are 5 and 1. At either end the result is 0; it does not wrap around.
  const qint32 now = DiagramLayers::currentLayer(doc);
  qint32 found = 0;
  for (const DiagramLayer& l : DiagramLayers::layers(doc)) {
    if (next && l.number > now) return l.number;
    if (!next && l.number < now) found = l.number;
  }
  return found;
}

// Serves both commands; whatever is not kNextLayer steps backwards.
qint32 stepLayer(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 to = neighbourLayer(d->document, command == kNextLayer);
  if (!to) return IME_NOPERMISSION;
  const qint32 rc = changeLayers(command == kNextLayer ? QStringLiteral("Next Layer") : QStringLiteral("Previous Layer"),
                                 [to](DiagramDocument& doc, Error*) {
                                   // Showing the layer and making it current are one change, so
                                   // undo restores both. The layer is shown because new symbols go
                                   // there and would otherwise land on a hidden layer.
                                   editLayer(doc, to, [](DiagramLayer& l) { l.shown = true; });
                                   doc.fields().insert(kDiagramCurrentLayerField, QString::number(to));
                                   return true;
                                 });
  // The diagram is fetched again after the change, so the name in the status text comes from the
  // document as it is now.
  if (const OpenDiagram* now = current())
    state().callHost(QStringLiteral("StatusTextCallback"),
                     {1, QStringLiteral("Current layer: %1 %2").arg(to).arg(DiagramLayers::layer(now->document, to).name)});
  return rc;
}

QString stepLayerOff(qint32 command) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  // An empty reason is returned as soon as there is a layer to step to. Below this point there is
  // none, and the remaining tests only choose the best wording: a single layer is said to be the
  // only one, rather than the first or the last.
  if (!d || neighbourLayer(d->document, command == kNextLayer)) return QString();
  if (const QString one = onlyOneLayer(d); !one.isEmpty()) return one;
  return command == kNextLayer ? QStringLiteral("The current layer is the diagram's last.")
                               : QStringLiteral("The current layer is the diagram's first.");
}

// Lock Layers: every layer but the current one locked, or (when they are) every layer unlocked.
bool layersLocked(qint32) {
  // The current layer's own lock is not looked at. The size test matters because a diagram with
  // one layer has no other layers to lock, and all_of alone would call it locked.
  const OpenDiagram* d = current();
  if (!d) return false;
  const qint32 keep = DiagramLayers::currentLayer(d->document);
  const QList<DiagramLayer> layers = DiagramLayers::layers(d->document);
  return layers.size() > 1 &&
         std::all_of(layers.cbegin(), layers.cend(), [keep](const DiagramLayer& l) { return l.number == keep || l.locked; });
}

qint32 lockLayers(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const bool lock = !layersLocked(command);
  const qint32 keep = DiagramLayers::currentLayer(d->document);
  const qint32 h = state().currentDiagram();
  const qint32 rc = changeLayers(lock ? QStringLiteral("Lock Layers") : QStringLiteral("Unlock Layers"),
                                 [&](DiagramDocument& doc, Error*) {
                                   QList<DiagramLayer> layers = DiagramLayers::layers(doc);
                                   // Both directions are in this one expression. With layers 1, 2
                                   // and 3, 2 as the current one and only 1 locked, the first run
                                   // locks 1 and 3 and unlocks 2; the second run finds them locked
                                   // and clears every lock, including any set before by hand.
                                   for (DiagramLayer& l : layers) l.locked = lock && l.number != keep;
                                   DiagramLayers::setLayers(doc, layers);
                                   return true;
                                 });
  // Symbols of the layers now locked leave the selection.
  if (const OpenDiagram* now = state().diagram(h)) DiagramOps::setSelection(h, now->selection);
  return rc;
}

QString lockLayersOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  return onlyOneLayer(current());
}

// ---- the layer report and the layer files ---------------------------------------------------------

// Layer Report: what each layer holds, one row per symbol (and one per empty layer), in a grid
// window of the program.
qint32 layerReport(qint32) {
  // Only reads the diagram, so it makes no undo step and has no lock test; it can be run on a
  // locked diagram.
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const Metamodel* mm = metamodel();
  const QList<DiagramLayer> layers = DiagramLayers::layers(d->document);
  const ShownSymbols shown(d->document);
  tools::ReportTable table;
  table.name = QStringLiteral("Layer Report: %1").arg(d->document.record().item.name);
  table.columns = {QStringLiteral("Layer"),  QStringLiteral("Layer Name"), QStringLiteral("Layer State"),
                   QStringLiteral("Symbol"), QStringLiteral("Type"),       QStringLiteral("Symbol State")};
  // Each row carries the id, class and type of an item besides its texts. For a symbol this is the
  // symbol's own item; the row of an empty layer uses the diagram's, since there is no symbol to
  // name.
  auto row = [&table](const Item& item, const QStringList& values) {
    table.rows << tools::ReportTable::Row{item.ddId, item.itemClass, item.type, values};
  };
  for (const DiagramLayer& l : layers) {
    QStringList layerState;
    layerState << (l.shown ? QStringLiteral("shown") : QStringLiteral("hidden"));
    if (l.locked) layerState << QStringLiteral("locked");
    if (!l.printed) layerState << QStringLiteral("not printed");
    // Tells after the inner loop whether the layer held a symbol. If it did not, one "(empty)" row
    // is added so that the layer still appears in the report.
    bool any = false;
    for (const DiagramSymbol& s : d->document.symbols()) {
      if (DiagramLayers::layerOf(s) != l.number) continue;
      any = true;
      const MetaType* t = mm ? mm->type(kSymbolClass, s.type()) : nullptr;
      QStringList symbolState;
      // The symbol's own hidden flag is asked first. "not drawn" is left for a symbol that is not
      // hidden itself but that ShownSymbols does not show.
      symbolState << (s.data.hidden ? QStringLiteral("hidden") : shown.shows(s) ? QStringLiteral("shown") : QStringLiteral("not drawn"));
      if (DiagramLayers::positionLocked(s)) symbolState << QStringLiteral("locked in position");
      row(s.record.item, {QString::number(l.number), l.name, layerState.join(QStringLiteral(", ")), s.record.item.name,
                          t ? t->name : QString::number(s.type()), symbolState.join(QStringLiteral(", "))});
    }
    if (!any)
      row(d->document.record().item,
          {QString::number(l.number), l.name, layerState.join(QStringLiteral(", ")), QStringLiteral("(empty)"), QString(), QString()});
  }
  tools::showReport(table);
  return IME_OK;
}

// Writes the list of layers and the number of the current one; which symbols lie on them is not
// passed to the file. The diagram is not changed, so this works when it is locked, and a cancelled
// file dialog ends the command quietly.
qint32 exportLayers(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  QString path;
  if (engineDialogs().saveFile(QStringLiteral("Export Layers"), QStringLiteral("Layer files (*.qxlayers)"),
                               QStringLiteral("qxlayers"), &path) != EngineDialogs::Answer::Ok)
    return IME_OK;
  QString why;
  if (!writeLayerFile(path, DiagramLayers::layers(d->document), DiagramLayers::currentLayer(d->document), &why))
    qx::win::MsgBox(why, qx::win::vbExclamation, QStringLiteral("Export Layers"));
  return IME_OK;
}

qint32 importLayers(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  QString path;
  if (engineDialogs().openFile(QStringLiteral("Import Layers"), QStringLiteral("Layer files (*.qxlayers *.xml)"), &path) !=
      EngineDialogs::Answer::Ok)
    return IME_OK;
  LayerFile file;
  QString why;
  // The file is read completely before any change begins, so a file that cannot be read leaves the
  // diagram and its undo history alone.
  if (!readLayerFile(path, &file, &why)) {
    qx::win::MsgBox(QStringLiteral("The layers of \"%1\" were not imported: %2").arg(path, why), qx::win::vbExclamation,
                    QStringLiteral("Import Layers"));
    return IME_OK;
  }
  return changeLayers(QStringLiteral("Import Layers"), [&](DiagramDocument& doc, Error*) {
    // The file's layers replace those of their numbers; a layer the file lacks stays while it
    // holds symbols.
    QList<DiagramLayer> layers = file.layers;
    // Take a file with layers 1 and 2 and a diagram with 1 to 4 where only 1 and 3 hold symbols: 1
    // and 2 come from the file, 3 is kept and 4 is dropped. Layer 1 stays even when it is empty,
    // as it is the home of symbols without a layer field.
    QSet<qint32> numbers;
    for (const DiagramLayer& l : std::as_const(layers)) numbers.insert(l.number);
    for (const DiagramLayer& l : DiagramLayers::layers(doc))
      if (!numbers.contains(l.number) && (l.number == 1 || !symbolsOnLayer(doc, l.number).isEmpty())) {
        // The file's names win. A kept layer whose name is now in use gets plus signs until it is
        // free, and its number stays, so its symbols still find it.
        DiagramLayer kept = l;
        while (!DiagramLayers::nameProblem(layers, kept.name).isEmpty()) kept.name += QLatin1Char('+');
        layers << kept;
      }
    DiagramLayers::setLayers(doc, layers);
    // A file without a current layer gives 0 here, and the diagram's stored current layer is then
    // left alone.
    if (file.current) doc.fields().insert(kDiagramCurrentLayerField, QString::number(file.current));
    return true;
  });
}

// ---- hiding and showing symbols --------------------------------------------------------------------

bool anyHidden(const DiagramDocument& doc) {
  // This is the symbol's own flag. It is independent of its layer: a symbol can be flagged hidden
  // on a shown layer, or not flagged on a hidden one.
  return std::any_of(doc.symbols().cbegin(), doc.symbols().cend(), [](const DiagramSymbol& s) { return s.data.hidden; });
}

QList<qint32> hiddenSymbols(const DiagramDocument& doc) {
  QList<qint32> out;
  for (const DiagramSymbol& s : doc.symbols())
    if (s.data.hidden) out << s.handle;
  return out;
}

// The common end of Hide Symbol, Hide Other Symbols and Show Hidden Symbols. The flag is set in
// one undo step, and only when hiding is the selection trimmed afterwards; showing symbols does
// not add them to it.
qint32 setHidden(const QString& caption, const QList<qint32>& symbols, bool hidden) {
  const qint32 h = state().currentDiagram();
  const qint32 rc = changeSymbols(caption, symbols, [hidden](DiagramSymbol& s, Error*) {
    s.data.hidden = hidden;
    return true;
  });
  // A hidden symbol leaves the selection.
  if (OpenDiagram* d = state().diagram(h); d && hidden) {
    // A new list is built and handed to setSelection, rather than removing entries during the
    // loop. Handles that no longer have a symbol are dropped along with the hidden ones.
    QList<qint32> kept;
    for (qint32 s : d->selection)
      if (const DiagramSymbol* symbol = d->document.symbol(s); symbol && !symbol->data.hidden) kept << s;
    DiagramOps::setSelection(h, kept);
  }
  return rc;
}

qint32 hideSymbol(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  return setHidden(QStringLiteral("Hide Symbol"), d->selection, true);
}

qint32 hideOtherSymbols(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // Holds each symbol's ddId, not its handle, because a line names its two ends in fromSymbol and
  // toSymbol by that id. The list of symbols to hide below holds handles again, as changeSymbols
  // needs them.
  QSet<qint32> keptIds;
  for (qint32 s : d->selection)
    if (const DiagramSymbol* symbol = d->document.symbol(s)) keptIds.insert(symbol->ddId());
  QList<qint32> others;
  for (const DiagramSymbol& s : d->document.symbols()) {
    // Symbols already hidden are left out because hiding them again changes nothing. With nodes A
    // and B selected out of A, B and C, the line from A to B stays, while C and the line from B to
    // C are hidden. The rule does not work the other way: a selected line does not keep its end
    // nodes.
    if (keptIds.contains(s.ddId()) || s.data.hidden) continue;
    // A line between two kept nodes stays.
    if (s.isLine() && keptIds.contains(s.fromSymbol) && keptIds.contains(s.toSymbol)) continue;
    others << s.handle;
  }
  return setHidden(QStringLiteral("Hide Other Symbols"), others, true);
}

QString hideOtherSymbolsOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  // Compares counts only, so it takes each symbol to be in the selection at most once.
  if (d && d->selection.size() >= qsizetype(d->document.symbols().size()))
    return QStringLiteral("Every symbol of the diagram is selected.");
  return QString();
}

qint32 showHiddenSymbols(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  return setHidden(QStringLiteral("Show Hidden Symbols"), hiddenSymbols(d->document), false);
}

QString noHiddenOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  return d && !anyHidden(d->document) ? QStringLiteral("No symbol of the diagram is hidden.") : QString();
}

// Show All Symbols: the hidden symbols and every layer.
qint32 showAllSymbols(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const qint32 h = state().currentDiagram();
  // The handles are collected before the change begins, so the list to work through is fixed while
  // the flags are being cleared.
  const QList<qint32> hidden = hiddenSymbols(d->document);
  return changeLayers(QStringLiteral("Show All Symbols"), [&](DiagramDocument& doc, Error* err) {
    QList<DiagramLayer> layers = DiagramLayers::layers(doc);
    for (DiagramLayer& l : layers) l.shown = true;
    DiagramLayers::setLayers(doc, layers);
    // The layers are shown first and then the symbols' own flags are cleared, all within the one
    // recorded change. With no hidden symbols the second part is skipped and counts as success.
    return hidden.isEmpty() || DiagramOps::changeSymbols(
                                   h, hidden, [](DiagramSymbol& s, Error*) { s.data.hidden = false; return true; },
                                   QStringLiteral("Show All Symbols"), err);
  });
}

QString showAllSymbolsOff(qint32) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  // The command is off only when there is nothing to do in either respect; one hidden symbol or
  // one hidden layer is enough to leave it on.
  return d && !anyHidden(d->document) && allShown(d->document)
             ? QStringLiteral("Every symbol and every layer of the diagram is shown.")
             : QString();
}

// ---- highlighting and panning -----------------------------------------------------------------------

const QString kHighlight = QStringLiteral("Highlight");

// The text both stored as the mode and compared for the check mark. Any command other than the two
// named gives an empty string, which means no highlighting.
QString highlightOf(qint32 command) {
  return command == kHighlightConnected ? QStringLiteral("connected")
         : command == kHighlightLines   ? QStringLiteral("lines")
                                        : QString();
}

qint32 setHighlighting(qint32 command) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QString mode = highlightOf(command);
  // No highlighting is stored by removing the entry. The mode is kept in the open diagram's view
  // values and not in the document's fields, so setting it makes no undo step and does not mark
  // the document as changed.
  if (mode.isEmpty()) d->view.remove(kHighlight);
  else d->view.insert(kHighlight, mode);
  if (DiagramView* view = DiagramView::ofDiagram(state().currentDiagram())) view->highlightAround(0);
  // Called directly because no change was recorded, so no undo history will tell the menus.
  statesFollow();
  return IME_OK;
}

bool highlightingChecked(qint32 command) {
  const OpenDiagram* d = current();
  // A missing entry reads as an empty string, which equals what highlightOf gives for
  // kNoHighlighting. That is how the "none" command shows its check mark when no mode is stored.
  return d && d->view.value(kHighlight).toString() == highlightOf(command);
}

QString noWindowOff(qint32) {
  // Without a current diagram the reason is empty; the wording is only for a diagram that is open
  // but has no window.
  return current() && !DiagramView::ofDiagram(state().currentDiagram()) ? QStringLiteral("The diagram is not shown in a window.")
                                                                          : QString();
}

qint32 togglePan(qint32) {
  DiagramView* view = DiagramView::ofDiagram(state().currentDiagram());
  if (!view) return IME_NOPERMISSION;
  // Panning is a state of the window and not of the diagram, so it is neither recorded nor saved
  // from here, and the menu states are refreshed by hand.
  view->setPanning(!view->isPanning());
  statesFollow();
  return IME_OK;
}

bool panChecked(qint32) {
  const DiagramView* view = DiagramView::ofDiagram(state().currentDiagram());
  return view && view->isPanning();
}

// ---- locks ------------------------------------------------------------------------------------------

qint32 lockPosition(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // One function serves both commands; any id other than kLockPosition unlocks.
  const bool lock = command == kLockPosition;
  return changeSymbols(lock ? QStringLiteral("Lock Position") : QStringLiteral("Unlock Position"), d->selection,
                       [lock](DiagramSymbol& s, Error*) {
                         // A locked symbol has the field with "1", and an unlocked one has no such
                         // field, in the same way that layer 1 is stored by having no layer field.
                         if (lock) s.fields.insert(kSymbolPositionLockedField, QStringLiteral("1"));
                         else s.fields.remove(kSymbolPositionLockedField);
                         return true;
                       });
}

QString lockPositionOff(qint32 command) {
  if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
  const OpenDiagram* d = current();
  if (!d) return QString();
  const bool lock = command == kLockPosition;
  // The command is on when at least one selected symbol would change. With one locked and one free
  // symbol selected, both Lock Position and Unlock Position can be used; with two locked ones only
  // Unlock can.
  const bool any = std::any_of(d->selection.cbegin(), d->selection.cend(), [&](qint32 s) {
    const DiagramSymbol* symbol = d->document.symbol(s);
    return symbol && DiagramLayers::positionLocked(*symbol) != lock;
  });
  if (any) return QString();
  return lock ? QStringLiteral("The selected symbols are locked in position already.")
              : QStringLiteral("No selected symbol is locked in position.");
}

// Lock Diagram: read-only until unlocked (said in its window's caption). Kept with the diagram;
// not an undo step (the undo would itself change a locked diagram).
qint32 toggleDiagramLock(qint32) {
  OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // The field is changed directly and not through changeLayers, so the steps that come with a
  // recorded change are done here by hand: marking the document dirty, announcing the change and
  // refreshing the menus.
  if (DiagramLayers::diagramLocked(d->document)) d->document.fields().remove(kDiagramLockedField);
  else d->document.fields().insert(kDiagramLockedField, QStringLiteral("1"));
  d->document.markDirty();
  DiagramOps::changedLayers(state().currentDiagram());
  statesFollow();
  return IME_OK;
}

bool diagramLockedChecked(qint32) {
  const OpenDiagram* d = current();
  return d && DiagramLayers::diagramLocked(d->document);
}

// ---- the table -----------------------------------------------------------------------------------

constexpr const char* kWritable = "diagram writable";
constexpr const char* kWritableSelection = "diagram writable selection";

// The ids in these rows are written as numbers and must also stand in kMoveToLayer or kShowLayer.
// A row whose id is not in its list would get layer 0 from moveTarget or shownLayer.
#define QX_MOVE_ROW(id) {id, moveToLayer, kWritableSelection, moveOff, moveChecked}
#define QX_SHOW_ROW(id) {id, toggleLayer, kWritable, toggleLayerOff, layerShownChecked}

// Each row gives the id, the function to run, what the command needs, and optionally the reason it
// is off and its check mark; entries left out take their defaults. Functions shared by several ids
// tell them apart by the command they are passed. Lock Diagram gives no reason function, because
// lockedReason would speak against the very command that unlocks the diagram. Commands that leave
// the document alone ask only for "diagram".
constexpr EngineCommandRow kLayerCommands[] = {
    // Layers.
    {kNewLayer, newLayer, kWritable,
     [](qint32) -> QString {
       if (const QString locked = lockedReason(); !locked.isEmpty()) return locked;
       const OpenDiagram* d = current();
       // A free number of 0 means that the list is full, the same test newLayer makes before it
       // opens its dialog.
       return d && !DiagramLayers::freeNumber(DiagramLayers::layers(d->document))
                  ? QStringLiteral("A diagram has at most %1 layers.").arg(DiagramLayers::kMostLayers)
                  : QString();
     }},
    {kLayerProperties, layerProperties, kWritable, [](qint32) { return lockedReason(); }},
    {kLayerManager, layerManager, kWritable, [](qint32) { return lockedReason(); }},
    QX_MOVE_ROW(734), QX_MOVE_ROW(735), QX_MOVE_ROW(736), QX_MOVE_ROW(737), QX_MOVE_ROW(738), QX_MOVE_ROW(739),
    QX_MOVE_ROW(740), QX_MOVE_ROW(742), QX_MOVE_ROW(743), QX_MOVE_ROW(744), QX_MOVE_ROW(745), QX_MOVE_ROW(746),
    QX_MOVE_ROW(747), QX_MOVE_ROW(748),
    QX_SHOW_ROW(749), QX_SHOW_ROW(751), QX_SHOW_ROW(754), QX_SHOW_ROW(755), QX_SHOW_ROW(756), QX_SHOW_ROW(757),
    QX_SHOW_ROW(759), QX_SHOW_ROW(760), QX_SHOW_ROW(762), QX_SHOW_ROW(763), QX_SHOW_ROW(764), QX_SHOW_ROW(765),
    QX_SHOW_ROW(766), QX_SHOW_ROW(767), QX_SHOW_ROW(775), QX_SHOW_ROW(776), QX_SHOW_ROW(777), QX_SHOW_ROW(778),
    QX_SHOW_ROW(779), QX_SHOW_ROW(780), QX_SHOW_ROW(781), QX_SHOW_ROW(782), QX_SHOW_ROW(783), QX_SHOW_ROW(784),
    QX_SHOW_ROW(785), QX_SHOW_ROW(786), QX_SHOW_ROW(787), QX_SHOW_ROW(788), QX_SHOW_ROW(789), QX_SHOW_ROW(790),
    QX_SHOW_ROW(791), QX_SHOW_ROW(792), QX_SHOW_ROW(793),
    {kAllLayers, allLayers, kWritable, allLayersOff, allLayersChecked},
    {kFrameworkLayers, toggleFrameworkLayers, kWritable, frameworkOff, frameworkShown},
    {kShowAllLayers, showAllLayers, kWritable, showAllLayersOff},
    {kHideOtherLayers, hideOtherLayers, kWritable, hideOtherLayersOff},
    {kPreviousLayer, stepLayer, kWritable, stepLayerOff},
    {kNextLayer, stepLayer, kWritable, stepLayerOff},
    {kLockLayers, lockLayers, kWritable, lockLayersOff, layersLocked},
    {kLayerReport, layerReport, "diagram"},
    {kExportLayers, exportLayers, "diagram"},
    {kImportLayers, importLayers, kWritable, [](qint32) { return lockedReason(); }},
    // Hiding and showing symbols.
    {kHideSymbol, hideSymbol, kWritableSelection, [](qint32) { return lockedReason(); }},
    {kShowHiddenSymbols, showHiddenSymbols, kWritable, noHiddenOff},
    {kShowAllSymbols, showAllSymbols, kWritable, showAllSymbolsOff},
    {kHideOtherSymbols, hideOtherSymbols, kWritableSelection, hideOtherSymbolsOff},
    // Highlighting and panning.
    {kHighlightConnected, setHighlighting, "diagram", noWindowOff, highlightingChecked},
    {kHighlightLines, setHighlighting, "diagram", noWindowOff, highlightingChecked},
    {kNoHighlighting, setHighlighting, "diagram", noWindowOff, highlightingChecked},
    {kPan, togglePan, "diagram", noWindowOff, panChecked},
    // Locks.
    {kLockPosition, lockPosition, kWritableSelection, lockPositionOff},
    {kUnlockPosition, lockPosition, kWritableSelection, lockPositionOff},
    {kLockDiagram, toggleDiagramLock, kWritable, nullptr, diagramLockedChecked},
};

#undef QX_MOVE_ROW
#undef QX_SHOW_ROW

}  // namespace
}  // namespace layercommands

// The table is a constant with static storage, so what is returned here can be used for as long as
// the program runs.
EngineCommandTable layerCommands() { return layercommands::kLayerCommands; }

}  // namespace qx::engine
