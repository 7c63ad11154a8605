// Cut, copy and paste of symbols in the diagram control. The symbols copied stay in this
// process; the clipboard carries a mark of that copy (the private format "QXCFSymbols"), so
// that a later copy by any program ends it, and the symbols' picture and names for other
// programs.
#include "platform/engine/diagramview/DiagramView.h"

#include "platform/engine/diagramview/DiagramItem.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/DataObject.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSet>

namespace qx::engine {

namespace {

constexpr qint32 kPasteStep = 20;  // each paste of one copy lands this much lower and further right

// The single copy this process holds. The symbols carry ids of definitions and child diagrams,
// which mean something only in the encyclopedia they came from, so canPaste compares that pointer
// and the diagram type before anything is pasted.
struct CopiedSymbols {
  const Encyclopedia* encyclopedia = nullptr;
  qint32 diagramType = 0;
  QList<DiagramSymbol> symbols;  // nodes first, then the lines between them
  QByteArray mark;               // what the clipboard holds while this copy is on it
  qint32 pastes = 0;
};

CopiedSymbols& copied() {
  static CopiedSymbols c;
  return c;
}

qint32 symbolsFormat() {
  static const qint32 format = qx::win::RegisterClipboardFormat(QStringLiteral("QXCFSymbols"));
  return format;
}

// The copy counts only while the clipboard still carries its exact mark. Finding the format alone
// is not enough, since another process or an earlier copy can have put it there.
bool clipboardHoldsCopy() {
  const CopiedSymbols& c = copied();
  if (c.symbols.isEmpty()) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const qx::win::DataObject object(data);
  return data && object.GetFormat(symbolsFormat()) && object.GetData(symbolsFormat()).toByteArray() == c.mark;
}

}  // namespace

// Gives null for a handle of 0 or less, for a diagram without a window, and for a window that is
// not a DiagramView, where the qobject_cast fails.
DiagramView* DiagramView::ofDiagram(qint32 diagramHandle) {
  const OpenDiagram* d = diagramHandle > 0 ? EngineState::instance().diagram(diagramHandle) : nullptr;
  if (!d || !d->windowHandle) return nullptr;
  return qobject_cast<DiagramView*>(qx::ui::windowFromHandle(qx::ui::HWND(d->windowHandle)));
}

void DiagramView::selectAll() {
  const OpenDiagram* d = diagram();
  if (!d) return;
  QList<qint32> all;
  for (const DiagramSymbol& s : d->document.symbols()) all << s.handle;
  DiagramOps::setSelection(diagram_, all);
}

bool DiagramView::copySelection() {
  const OpenDiagram* d = diagram();
  if (!d || d->selection.isEmpty()) return false;
  const QList<DiagramSymbol> chosen = symbolsToCopy(d->document, d->selection);
  QList<DiagramSymbol> nodes, lines;
  for (const DiagramSymbol& s : chosen) (s.isLine() ? lines : nodes) << s;
  // A selection can come out empty here, for example a lone line whose nodes were not selected.
  // Leaving before the clipboard is touched keeps the previous copy usable.
  if (nodes.isEmpty() && lines.isEmpty()) return false;

  // The picture: the copied symbols alone, as drawn here at 100 %.
  QRectF area;
  QSet<qint32> shown;
  QStringList names;
  for (const QList<DiagramSymbol>* part : {&nodes, &lines})
    for (const DiagramSymbol& s : *part) {
      shown.insert(s.handle);
      if (const DiagramItem* item = items_.value(s.handle)) area |= item->sceneBoundingRect();
      if (!s.record.item.name.isEmpty()) names << s.record.item.name;
    }
  auto* mime = new QMimeData;
  if (!area.isEmpty()) {
    area.adjust(-4, -4, 4, 4);
    QImage picture(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QList<DiagramItem*> hidden;
    // Rendering the scene draws every visible item in the area, so the items not copied are hidden
    // for the moment. Only those that were visible are noted, so that hidden ones stay hidden
    // afterwards.
    for (auto it = items_.cbegin(); it != items_.cend(); ++it)
      if (!shown.contains(it.key()) && it.value()->isVisible()) {
        it.value()->setVisible(false);
        hidden << it.value();
      }
    // Selection marks would show in the picture as well, so they are taken off and put back after
    // rendering.
    QList<DiagramItem*> marked;
    for (qint32 h : std::as_const(shown))
      if (DiagramItem* item = items_.value(h); item && item->isMarked()) {
        item->setMarked(false);
        marked << item;
      }
    {
      QPainter p(&picture);
      p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
      // Source and target have the same size, so the picture does not depend on the view's zoom.
      scene_->render(&p, QRectF(QPointF(0, 0), area.size()), area);
    }
    for (DiagramItem* item : std::as_const(hidden)) item->setVisible(true);
    for (DiagramItem* item : std::as_const(marked)) item->setMarked(true);
    mime->setImageData(picture);
  }
  mime->setText(names.join(QLatin1Char('\n')));

  static quint64 serial = 0;
  CopiedSymbols& c = copied();
  c.encyclopedia = EngineState::instance().encyclopedia();
  c.diagramType = d->document.type();
  c.symbols = nodes + lines;
  c.pastes = 0;
  // The process id sets this copy apart from one made by another running instance, the serial from
  // earlier copies here: the third copy in process 4711 is marked "4711:3".
  c.mark = QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(++serial);
  qx::win::setDataObjectData(*mime, symbolsFormat(), c.mark);
  // The clipboard takes ownership of the mime object, so the mark must be in it by now. The stored
  // copy is also complete before this call, so whatever reacts to the clipboard's change finds
  // canPaste answering for the new copy.
  QGuiApplication::clipboard()->setMimeData(mime);
  return true;
}

bool DiagramView::cutSelection() {
  if (!copySelection()) return false;
  OpenDiagram* d = diagram();
  // Taken by value, because removing symbols can change the diagram's own selection during the
  // loop.
  const QList<qint32> selection = d->selection;
  const qint32 dgm = diagram_;
  return record(tr("Cut"), [&](Error* e) {
    for (qint32 h : selection) {
      OpenDiagram* now = EngineState::instance().diagram(dgm);
      // A handle whose symbol is already gone is skipped; only a removal that fails ends the step
      // with false.
      if (now && now->document.symbol(h) && !DiagramOps::remove(dgm, h, e)) return false;
    }
    return true;
  });
}

bool DiagramView::canPaste() const {
  const OpenDiagram* d = diagram();
  const CopiedSymbols& c = copied();
  return d && c.encyclopedia == EngineState::instance().encyclopedia() && c.diagramType == d->document.type() && clipboardHoldsCopy();
}

// canPaste compares encyclopedias by address, and a newly opened one could get the address of one
// closed before. Emptying the copy rules that out, whatever mark the clipboard still holds.
void DiagramView::forgetCopiedSymbols() {
  CopiedSymbols& c = copied();
  c = CopiedSymbols();
}

QList<DiagramSymbol> DiagramView::symbolsToCopy(const DiagramDocument& document, const QList<qint32>& selection) {
  QSet<qint32> chosen;
  // Only the low 16 bits are matched with symbol handles: 0x00010005 chooses the symbol with
  // handle 5.
  for (qint32 h : selection) chosen.insert(h & 0xFFFF);
  // Nodes in drawing order, then the lines whose connected ends are all among them.
  QList<DiagramSymbol> nodes, lines;
  QSet<qint32> nodeIds;
  for (const DiagramSymbol& s : document.symbols())
    if (!s.isLine() && chosen.contains(s.handle)) {
      nodes << s;
      nodeIds.insert(s.ddId());
    }
  // Needs the complete set of node ids, hence a second pass. An end of 0 is unconnected and does
  // not count against the line; a line from A to B is dropped when only A is chosen.
  for (const DiagramSymbol& s : document.symbols())
    if (s.isLine() && chosen.contains(s.handle) && (!s.fromSymbol || nodeIds.contains(s.fromSymbol)) &&
        (!s.toSymbol || nodeIds.contains(s.toSymbol)))
      lines << s;
  return nodes + lines;
}

// Expects nodes before lines, as symbolsToCopy orders them, because a line looks up the copies of
// its nodes in nodeOf. Any failure gives an empty list, which pasteAs passes on to record as
// false.
QList<qint32> DiagramView::placeCopies(qint32 dgm, const QList<DiagramSymbol>& symbols, const QPoint& offset, Error* e) {
  QList<qint32> made;
  QHash<qint32, qint32> nodeOf;  // id of a copied node -> handle of its copy
  for (const DiagramSymbol& from : symbols) {
    qint32 h = 0;
    if (from.isLine()) {
      // An unconnected end finds nothing in nodeOf and is passed on as 0.
      h = DiagramOps::createLine(dgm, from.type(), from.record.item.name, nodeOf.value(from.fromSymbol),
                                 nodeOf.value(from.toSymbol), e);
    } else {
      h = DiagramOps::createSymbol(dgm, from.type(), from.record.item.name, symbolRect(from.data), e);
      nodeOf.insert(from.ddId(), h);
    }
    if (!h) return {};
    made << h;
    // The copy keeps the look, the fields and what the symbol depicts; ids and connections
    // are its own.
    const bool kept = DiagramOps::change(
        dgm, h,
        [&from](DiagramSymbol& s, Error*) {
          s.data = from.data;
          s.fields = from.fields;
          // With fewer than two points there is no path to take over, so the new line keeps the
          // points it was created with.
          if (from.isLine() && from.points.size() >= 2) s.points = from.points;
          s.definitionId = from.definitionId;
          s.childDiagramId = from.childDiagramId;
          s.commentIds = from.commentIds;
          s.objectiveIds = from.objectiveIds;
          return true;
        },
        e);
    if (!kept) return {};
  }
  // The offset comes last because copying data above puts each symbol back on the original's
  // rectangle.
  if (!DiagramOps::moveBy(dgm, made, offset, e)) return {};
  return made;
}

bool DiagramView::paste() { return pasteAs(tr("Paste"), {}); }

// The finish function runs inside the same record call as the placing, so its changes belong to
// the same undo step, and its false fails the whole paste.
bool DiagramView::pasteAs(const QString& text, const std::function<bool(const QList<qint32>&, Error*)>& finish) {
  if (!canPaste()) return false;
  CopiedSymbols& c = copied();
  const qint32 dgm = diagram_;
  // A task copied at (40, 40) lands at (60, 60) on the first paste and at (80, 80) on the second.
  const QPoint offset(kPasteStep * (c.pastes + 1), kPasteStep * (c.pastes + 1));
  QList<qint32> made;
  const bool ok = record(text, [&](Error* e) {
    made = placeCopies(dgm, c.symbols, offset, e);
    return !made.isEmpty() && (!finish || finish(made, e));
  });
  if (!ok) return false;
  // Counted only on success, so a refused paste leaves no gap before the next one.
  ++c.pastes;
  DiagramOps::setSelection(dgm, made);
  return true;
}

}  // namespace qx::engine
