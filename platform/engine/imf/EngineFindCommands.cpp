// Saving a diagram under a new name, duplicating, pasting specially, copying links, exporting pictures and definitions, finding symbols, properties and counts, the engine's windows and addresses on items.
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/ItemLink.h"
#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/FileStore.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/areas/DiagramAreaSupport.h"

#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QMimeData>
#include <QSet>
#include <QUrl>

#include <optional>

namespace qx::engine {
// The file's own namespace keeps its using-directive out of the sources it is compiled with.
namespace findcommands {

using namespace imf;

namespace {

// The address (a web or mail address, or a file) kept with a symbol among its fields, or with
// the diagram among the diagram's fields when no symbol is selected.
constexpr qint32 kAddressField = 1500;

constexpr qint32 kSaveDiagramAs = 72, kDuplicate = 170, kPasteSpecial = 80, kCopyLink = 846;
constexpr qint32 kExportPicture = 341, kExportDefinitions = 340;
// Find Symbol and Find Next Symbol share the search kept by lastFind. Find Next and Find Previous
// take their text from the search toolbar instead and leave that search alone.
constexpr qint32 kFindSymbol = 137, kFindNextSymbol = 91, kFindNext = 816, kFindPrevious = 841;
// Two ids for one command: both rows run diagramProperties.
constexpr qint32 kDiagramProperties = 151, kDiagramPropertiesToolbar = 255;
constexpr qint32 kEncyclopediaInformation = 44, kEncyclopediaStatistics = 54, kDiagramStatistics = 5888;
constexpr qint32 kRefreshEditDialogs = 261, kRefreshLinks = 238;
constexpr qint32 kEncyclopediaBrowser = 60, kDefinitionList = 73, kDiagramList = 61, kOutputWindow = 174;
constexpr qint32 kAddAddress = 2000, kOpenAddress = 161, kEditAddress = 191, kRemoveAddress = 282;
constexpr qint32 kCopyAddress = 197, kSendMail = 129;

constexpr qint32 kDuplicateStep = 20;  // a duplicate lands this much lower and further right

qint32 currentHandle() { return state().currentDiagram(); }
OpenDiagram* current() {
  // Handle 0 means no active diagram. A null result is also possible for a handle the state does
  // not know, so callers test the pointer and not the handle.
  const qint32 h = currentHandle();
  return h ? state().diagram(h) : nullptr;
}

// Null for an empty selection as well as for several symbols. linkedItem and addressHolder read
// that as a sign to fall back to the diagram or to give up, depending on the count.
const DiagramSymbol* singleSelected() {
  const OpenDiagram* d = current();
  return d && d->selection.size() == 1 ? d->document.symbol(d->selection.first()) : nullptr;
}

void status(const QString& text) { state().callHost(QStringLiteral("StatusTextCallback"), {1, text}); }

// The user has been told, so the command counts as handled and IME_OK goes back to the caller even
// though nothing was done.
qint32 told(const QString& caption, const QString& text) {
  qx::win::MsgBox(text, qx::win::vbExclamation, caption);
  return IME_OK;
}

QString typeName(qint32 itemClass, qint32 type) {
  // Without a metamodel, or for a type it does not know, the text is the number, as in "type 12",
  // so messages and counts still have something to show.
  const MetaType* t = metamodel() ? metamodel()->type(itemClass, type) : nullptr;
  return t ? t->name : QStringLiteral("type %1").arg(type);
}

// ---- files and the clipboard ------------------------------------------------------------------

// Save Diagram As: a stored copy under the name the user gives, opened in the place of the
// diagram, which is closed as last saved.
qint32 saveDiagramAs(qint32) {
  const qint32 h = currentHandle();
  OpenDiagram* d = current();
  ModelStore* store = diagramarea::store();
  if (!d || !store) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Save Diagram As");
  qx::ui::PromptRequest ask;
  ask.caption = caption;
  ask.prompt = QStringLiteral("Name of the copy of the diagram \"%1\":").arg(d->document.record().item.name);
  ask.initial = QStringLiteral("Copy of ") + d->document.record().item.name;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  const QString name = answer.text.trimmed();
  if (!answer.confirmed) return IME_OK;
  // Taken while d is certain to be valid. Further down the diagram may be closed, after which d
  // must not be used.
  const qint32 type = d->document.type();
  if (name.isEmpty()) return told(caption, QStringLiteral("Type a name for the copy."));
  // The name has to be free among diagrams of the same type; a diagram of another type may have
  // it.
  if (store->findByName(kDiagramClass, type, name))
    return told(caption, QStringLiteral("A %1 named \"%2\" exists already.").arg(typeName(kDiagramClass, type), name));
  qint32 copy = 0;
  const qint32 rc = diagramarea::saveAs(h, type, name, copy, nullptr);
  if (rc != IME_OK) return told(caption, QStringLiteral("The copy \"%1\" could not be saved (code %2).").arg(name).arg(rc));
  // saveAs may hand back the same handle, and closing it then would close the copy just made. The
  // second test covers a diagram that is no longer open.
  if (copy != h && state().diagram(h)) state().closeDiagram(h);
  // The copy becomes the active diagram only if it is really open under its handle.
  if (state().diagram(copy)) state().setCurrentDiagram(copy);
  status(QStringLiteral("Saved as \"%1\".").arg(name));
  return IME_OK;
}

// Duplicate: the selected symbols placed again beside themselves, depicting the same
// definitions, as one change; the copies are selected.
qint32 duplicate(qint32) {
  const qint32 h = currentHandle();
  const OpenDiagram* d = current();
  if (!d || d->selection.isEmpty()) return IME_NOPERMISSION;
  // The symbols are gathered as values before anything is placed, so the new ones cannot get into
  // the list that is being placed.
  const QList<DiagramSymbol> copies = DiagramView::symbolsToCopy(d->document, d->selection);
  QList<qint32> made;
  Error e;
  const bool ok = DiagramOps::recorded(
      h, QStringLiteral("Duplicate"),
      [&](Error* err) {
        made = DiagramView::placeCopies(h, copies, QPoint(kDuplicateStep, kDuplicateStep), err);
        // An empty list means nothing was placed and makes the recorded step fail. The error may
        // then have no text, hence the fallback message below.
        return !made.isEmpty();
      },
      &e);
  if (!ok) return told(QStringLiteral("Duplicate"), e.message.isEmpty() ? QStringLiteral("The symbols could not be duplicated.") : e.message);
  // Because the copies become the selection, running the command again continues from them: the
  // first copy lands at 20, 20 from the original and the next at 40, 40.
  DiagramOps::setSelection(h, made);
  return IME_OK;
}

QString duplicateOff(qint32) {
  const OpenDiagram* d = current();
  // Tests what would be copied and not the bare selection: a line selected without the symbols at
  // its ends gives an empty list. Without a diagram no reason is given here, as the row's own
  // conditions cover that.
  if (d && DiagramView::symbolsToCopy(d->document, d->selection).isEmpty())
    return QStringLiteral("Select the symbols to duplicate: a line is duplicated with the symbols at both its ends.");
  return {};
}

// The clipboard; none in a process without a GUI (an automation server run headless).
QClipboard* clipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }

bool clipboardHasPicture() {
  // Both the clipboard and its data can be null, and either counts as no picture.
  const QMimeData* data = clipboard() ? clipboard()->mimeData() : nullptr;
  return data && data->hasImage();
}

// A name for a definition of the type that no other one has: the name, then "name 2", "name 3"...
QString freeDefinitionName(ModelStore& store, qint32 type, const QString& name) {
  QString candidate = name;
  // Names are compared within the definition type. If "Order" and "Order 2" are taken, the loop
  // tries both and ends with "Order 3".
  for (qint32 n = 2; store.findByName(kDefinitionClass, type, candidate); ++n) candidate = name + u' ' + QString::number(n);
  return candidate;
}

// Each pasted symbol that depicts a definition gets a new definition of its own: a copy of the
// definition's properties under a free name, which the symbol takes.
bool giveNewDefinitions(qint32 h, const QList<qint32>& made, Error* err) {
  // Runs as the follow-up of a paste and gets the handles of the symbols just made. A false
  // result, with the reason in err where there is one, tells the paste that it failed.
  ModelStore* store = diagramarea::store();
  OpenDiagram* d = state().diagram(h);
  if (!store || !d) return false;
  // Keeps symbols that shared a definition sharing its copy: three pasted symbols of one
  // definition lead to one new definition, not three.
  QHash<qint32, qint32> copyOf;  // a definition -> its new copy, once per paste
  for (const qint32 symbol : made) {
    const DiagramSymbol* s = d->document.symbol(symbol);
    // Symbols that depict nothing are left as pasted.
    if (!s || !s->definitionId) continue;
    // A value of 0 means this definition has not been copied yet in this paste.
    qint32 fresh = copyOf.value(s->definitionId);
    QString name;
    if (!fresh) {
      ItemRecord original;
      if (!store->read(s->definitionId, &original, err)) return false;
      ItemRecord record;
      // The free name is settled against the store at this moment, so a copy saved earlier in the
      // loop is already taken into account.
      name = freeDefinitionName(*store, original.item.type, original.item.name);
      if (!store->prepareNew(kDefinitionClass, original.item.type, name, &record, err)) return false;
      // The properties that isItemProperty names are left out, so that they do not overwrite what
      // prepareNew has set up for the new item.
      for (const PropertyBag::Entry& property : original.properties.entries())
        if (!ModelStore::isItemProperty(property.name)) record.properties.set(property.name, property.value);
      // The id is taken, remembered and announced only after the save has succeeded, so neither
      // the map nor a listener gets to know a definition that was not stored.
      if (!store->save(record, err)) return false;
      fresh = record.item.ddId;
      copyOf.insert(s->definitionId, fresh);
      notifyNewObject(fresh);
    } else {
      ItemRecord record;
      // The second and later symbols of a definition read the name back from the stored copy,
      // since the free name was worked out in an earlier round.
      if (!store->read(fresh, &record, err)) return false;
      name = record.item.name;
    }
    // Points the symbol at the copy first and then gives it the copy's name, so the two agree. The
    // id is captured by value.
    if (!DiagramOps::change(h, symbol, [fresh](DiagramSymbol& t, Error*) { t.definitionId = fresh; return true; }, err) ||
        !DiagramOps::rename(h, symbol, name, err))
      return false;
  }
  return true;
}

// The clipboard's picture stored in the encyclopedia's files and shown on each selected node.
bool pastePicture(qint32 h, Error* err) {
  // Called inside a recorded step of pasteSpecial, which turns a false result into the message to
  // the user.
  Encyclopedia* e = ency();
  const OpenDiagram* d = state().diagram(h);
  if (!e || !d) return false;
  const QMimeData* data = clipboard() ? clipboard()->mimeData() : nullptr;
  const QImage picture = data ? qvariant_cast<QImage>(data->imageData()) : QImage();
  // The clipboard belongs to the whole desktop and may have changed since the list of choices was
  // built, so the picture is tested again here.
  if (picture.isNull()) {
    return fail(err, ErrorCode::InvalidValue, QStringLiteral("The clipboard holds no picture."));
  }
  QByteArray png;
  {
    // The inner block ends the buffer's life before the bytes in png are handed to the file store.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
  }
  FileStore files(e->connection(), e->currentWorkspace());
  // The first free number is used: with Pasted1.png and Pasted2.png stored, the new file is
  // Pasted3.png.
  qint32 n = 1;
  while (files.exists(QStringLiteral("Pasted%1.png").arg(n))) ++n;
  const QString name = QStringLiteral("Pasted%1.png").arg(n);
  // The file is written before any symbol changes, so a failed write leaves the symbols without a
  // name that leads nowhere.
  if (!files.write(name, png, err)) return false;
  return DiagramOps::changeSymbols(
      h, DiagramOps::nodesAmong(h, d->selection),
      [&name](DiagramSymbol& s, Error*) {
        // The symbol keeps the name of the file and not the picture itself, so all the selected
        // nodes share one stored file.
        s.record.properties.set(QStringLiteral("SymDepiction"), name);
        return true;
      },
      QStringLiteral("Paste Picture"), err);
}

// Paste Special: the copied symbols as symbols of the same definitions or of new ones, or the
// clipboard's picture on the selected nodes.
qint32 pasteSpecial(qint32) {
  const qint32 h = currentHandle();
  DiagramView* view = DiagramView::ofDiagram(h);
  const OpenDiagram* d = current();
  if (!view || !d) return IME_NOPERMISSION;
  // These numbers go into the list with the items and come back as answer.number, so the switch
  // does not depend on which items were offered or in what order.
  enum { kSame = 1, kNew = 2, kPicture = 3 };
  qx::ui::PromptRequest ask;
  ask.kind = qx::ui::PromptRequest::List;
  ask.caption = QStringLiteral("Paste Special");
  ask.prompt = QStringLiteral("Paste the clipboard as:");
  // The list offers only what can work now: the two symbol choices need symbols that can be
  // pasted, and the picture needs both a picture on the clipboard and a selected node.
  if (view->canPaste()) {
    ask.items << qMakePair(QStringLiteral("Symbols of the same definitions"), qint32(kSame))
              << qMakePair(QStringLiteral("Symbols with new definitions"), qint32(kNew));
  }
  if (clipboardHasPicture() && !DiagramOps::nodesAmong(h, d->selection).isEmpty())
    ask.items << qMakePair(QStringLiteral("Picture on the selected symbols"), qint32(kPicture));
  // Nothing to offer means the command should have been off; pasteSpecialOff tests the same
  // conditions and gives the reason in words.
  if (ask.items.isEmpty()) return IME_NOPERMISSION;
  ask.initial = ask.items.first().first;
  const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
  if (!answer.confirmed) return IME_OK;
  Error e;
  bool ok = false;
  switch (answer.number) {
    // The empty second argument means no follow-up on the pasted symbols, so they go on depicting
    // the definitions they were copied with.
    case kSame: ok = view->pasteAs(QStringLiteral("Paste Special"), {}); break;
    case kNew:
      // The handle is captured by value, and pasteAs passes the handles of the new symbols to
      // giveNewDefinitions.
      ok = view->pasteAs(QStringLiteral("Paste Special"),
                         [h](const QList<qint32>& made, Error* err) { return giveNewDefinitions(h, made, err); });
      break;
    case kPicture: ok = DiagramOps::recorded(h, QStringLiteral("Paste Picture"), [h](Error* err) { return pastePicture(h, err); }, &e); break;
    default: return IME_OK;
  }
  // Only the picture branch fills e. For the two symbol choices it stays empty, and the general
  // sentence is shown.
  if (!ok) return told(ask.caption, e.message.isEmpty() ? QStringLiteral("The diagram did not take what the clipboard holds.") : e.message);
  return IME_OK;
}

QString pasteSpecialOff(qint32) {
  const qint32 h = currentHandle();
  const DiagramView* view = DiagramView::ofDiagram(h);
  const OpenDiagram* d = current();
  if (!view || !d) return QStringLiteral("The diagram is not shown in a window.");
  // Symbols that can be pasted are enough by themselves. The picture is looked at afterwards,
  // because it also needs a node to go on.
  if (view->canPaste()) return {};
  if (clipboardHasPicture())
    return DiagramOps::nodesAmong(h, d->selection).isEmpty() ? QStringLiteral("Select the symbols to show the clipboard's picture on.") : QString();
  return QStringLiteral("The clipboard holds no symbols copied from a diagram of this type and no picture.");
}

// The item a link or an address names: the one selected symbol's definition, else the diagram.
ItemLink linkedItem() {
  const OpenDiagram* d = current();
  ItemLink link;
  link.encyclopedia = ency() ? ency()->displayName() : QString();
  const DiagramSymbol* s = singleSelected();
  ItemRecord r;
  // All these tests have to pass for the definition to be named. A symbol that depicts nothing, or
  // a definition that cannot be read, leads to the diagram being named instead.
  if (s && s->definitionId && diagramarea::store() && diagramarea::store()->read(s->definitionId, &r)) {
    link.itemClass = kDefinitionClass;
    link.type = r.item.type;
    link.id = r.item.ddId;
    link.name = r.item.name;
  } else if (d) {
    // With no diagram either, link.id keeps its initial value; copyLink tests it before it uses
    // the link.
    link.itemClass = kDiagramClass;
    link.type = d->document.type();
    link.id = d->document.ddId();
    link.name = d->document.record().item.name;
  }
  return link;
}

qint32 copyLink(qint32) {
  const ItemLink link = linkedItem();
  // Also ends here when the process has no clipboard, as in a headless run.
  if (!link.id || !clipboard()) return IME_NOPERMISSION;
  clipboard()->setText(itemLinkText(link));
  status(QStringLiteral("The link to \"%1\" is on the clipboard.").arg(link.name));
  return IME_OK;
}

QString copyLinkOff(qint32) {
  const OpenDiagram* d = current();
  // A diagram that has not been saved yet has no stored item for a link to lead to.
  if (d && d->document.record().item.isNew()) return QStringLiteral("Save the diagram first: a link names a stored item.");
  return {};
}

// The document showing only the selected symbols (the lines among them): the others are
// hidden in a copy (removing a pool would take the tasks in it along). The whole diagram when
// nothing is selected.
DiagramDocument exportedPart(const OpenDiagram& d) {
  // A full copy of the document, so that hiding symbols for the export does not touch the open
  // diagram.
  DiagramDocument part = d.document;
  if (d.selection.isEmpty()) return part;
  QSet<qint32> kept;
  for (const DiagramSymbol& s : DiagramView::symbolsToCopy(d.document, d.selection)) kept.insert(s.handle);
  // Walks the original and changes the copy. The handles are the same in both, so the symbol
  // looked up in the copy exists.
  for (const DiagramSymbol& s : d.document.symbols())
    if (!kept.contains(s.handle)) part.symbol(s.handle)->data.hidden = true;
  return part;
}

// Export > Picture: PNG, JPEG, BMP or SVG of the diagram, or of the selection when symbols are
// selected, through the diagram's picture export.
qint32 exportPicture(qint32) {
  const OpenDiagram* d = current();
  if (!d || !metamodel()) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Export Picture");
  QString path;
  if (engineDialogs().saveFile(caption, QStringLiteral("PNG picture (*.png);;JPEG picture (*.jpg *.jpeg);;BMP picture (*.bmp);;SVG drawing (*.svg)"),
                               QStringLiteral("png"), &path) != EngineDialogs::Answer::Ok)
    return IME_OK;
  // The suffix of the chosen path decides the format, not the filter picked in the dialog. It is
  // lowered first, so "PLAN.PNG" is written as PNG.
  const QString suffix = QFileInfo(path).suffix().toLower();
  static const QMap<QString, QByteArray> formats{{QStringLiteral("png"), "PNG"},  {QStringLiteral("jpg"), "JPEG"},
                                                 {QStringLiteral("jpeg"), "JPEG"}, {QStringLiteral("bmp"), "BMP"},
                                                 {QStringLiteral("svg"), "SVG"}};
  // Tested before anything is drawn. A path without a suffix gives an empty string here and is
  // refused as well.
  if (!formats.contains(suffix))
    return told(caption, QStringLiteral("Pictures are written as .png, .jpg, .bmp or .svg files; \"%1\" is none of them.").arg(QFileInfo(path).fileName()));
  // Kept in a named variable so that it lives at least as long as the export object built on it.
  const DiagramDocument part = exportedPart(*d);
  const DiagramExport out(part, *metamodel());
  // SVG has a writer of its own; the other formats share writeImage and differ in the format name.
  const qint32 rc = formats.value(suffix) == "SVG" ? out.writeSvg(path) : out.writeImage(path, 100, formats.value(suffix));
  // This code has its own message because the user can do something about it. All other failures
  // are reported as a file that could not be written.
  if (rc == IME_BITMAPTOOBIG)
    return told(caption, QStringLiteral("The picture would be too large; select fewer symbols or export it as SVG."));
  if (rc != IME_OK) return told(caption, QStringLiteral("The picture could not be written to \"%1\".").arg(path));
  status(QStringLiteral("The picture is written to %1.").arg(QFileInfo(path).fileName()));
  return IME_OK;
}

// The definitions the selected symbols depict, each once, in drawing order.
QList<qint32> selectedDefinitions() {
  const OpenDiagram* d = current();
  QList<qint32> ids;
  if (!d) return ids;
  // Walks the document and not the selection, which is what gives drawing order. With symbols
  // depicting 7, 9 and 7 the result is 7, 9.
  for (const DiagramSymbol& s : d->document.symbols())
    if (d->selection.contains(s.handle) && s.definitionId && !ids.contains(s.definitionId)) ids << s.definitionId;
  return ids;
}

// Import/Export Definitions: the selection's definitions written as the classes XML file the
// XML module reads (and imports when the file is dropped on the program), by the shell's export.
qint32 exportDefinitions(qint32) {
  // The same list decides in exportDefinitionsOff whether the command is on, so an empty one here
  // is just refused.
  const QList<qint32> ids = selectedDefinitions();
  ModelStore* store = diagramarea::store();
  if (ids.isEmpty() || !store) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Export Definitions");
  QString path;
  if (engineDialogs().saveFile(caption, QStringLiteral("Classes XML (*.xml)"), QStringLiteral("xml"), &path) !=
      EngineDialogs::Answer::Ok)
    return IME_OK;
  QStringList items;  // "id,class,type,name" for each
  for (const qint32 id : ids) {
    ItemRecord r;
    // A definition that cannot be read is left out of the list. The name stands last, so a comma
    // in it does not shift the three numbers before it.
    if (store->read(id, &r)) items << QStringLiteral("%1,%2,%3,%4").arg(id).arg(r.item.itemClass).arg(r.item.type).arg(r.item.name);
  }
  const QVariant done = state().callHost(QStringLiteral("ExportDefinitionsXml"), {items.join(u'\n'), path});
  // An invalid answer counts as failure just like a code other than 0.
  if (!done.isValid() || done.toInt() != 0)
    return told(caption, QStringLiteral("The definitions could not be written to \"%1\".").arg(path));
  status(QStringLiteral("%1 definitions written to %2.").arg(ids.size()).arg(QFileInfo(path).fileName()));
  return IME_OK;
}

QString exportDefinitionsOff(qint32) {
  return selectedDefinitions().isEmpty() ? QStringLiteral("None of the selected symbols depicts a definition.") : QString();
}

// ---- finding ----------------------------------------------------------------------------------

struct SymbolSearch {
  // May be empty, which matches any name; a search by type alone depends on that.
  QString pattern;   // a name pattern ("*" for any run of characters); contains when no "*"
  qint32 type = 0;   // 0: any type
  // The stored id of the diagram that was searched. findNextSymbolOff compares it with the active
  // diagram; findNext itself does not look at it.
  qint32 diagram = 0;
};
// One search for the whole process, whichever diagram is active. findSymbol replaces it; the other
// commands only read it.
SymbolSearch& lastFind() {
  static SymbolSearch s;
  return s;
}

bool matches(const SymbolSearch& search, const DiagramSymbol& s) {
  if (search.type && s.type() != search.type) return false;
  const QString& name = s.record.item.name;
  // A pattern with "*" goes to NamePattern. Plain text is looked for anywhere in the name without
  // regard to case, so "ord" finds "Work Order".
  if (search.pattern.contains(u'*')) return NamePattern(search.pattern).matches(name);
  return name.contains(search.pattern, Qt::CaseInsensitive);
}

// Selects the next (or previous) symbol after the selected one that the search finds, going
// round the diagram once, and scrolls it into view. False when none is found.
bool findNext(const SymbolSearch& search, bool forward) {
  const qint32 h = currentHandle();
  OpenDiagram* d = current();
  if (!d) return false;
  const auto& symbols = d->document.symbols();
  const qint32 count = qint32(symbols.size());
  // Leaves early for an empty diagram, since the remainder below would otherwise divide by 0.
  if (!count) return false;
  // Without a selection the start lies just outside the list, so that the first step lands on an
  // end: -1 goes forward to 0, and a count of 5 goes back to 4.
  qint32 start = forward ? -1 : count;
  // With several symbols selected, the search goes on from the last one forward and from the first
  // one backward.
  if (!d->selection.isEmpty()) start = d->document.zOrderOf(forward ? d->selection.last() : d->selection.first());
  // Takes exactly count steps, so the start symbol comes last and is found again when it is the
  // only match.
  for (qint32 step = 1; step <= count; ++step) {
    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again. With 5 symbols, forward from 4 gives 5 % 5 = 0, and backward from 0 gives -1,
    // then 4.
    const qint32 at = ((start + (forward ? step : -step)) % count + count) % count;
    const DiagramSymbol& s = symbols[std::size_t(at)];
    if (!matches(search, s)) continue;
    DiagramOps::setSelection(h, {s.handle});
    // Loops over a copy of the observer list, so the loop stays sound if an observer comes or goes
    // during makeVisible.
    for (DiagramObserver* o : QList<DiagramObserver*>(d->observers)) o->makeVisible(s.handle);
    status(QStringLiteral("Found \"%1\".").arg(s.record.item.name));
    return true;
  }
  return false;
}

qint32 findSymbol(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Find Symbol");
  qx::ui::PromptRequest name;
  name.caption = caption;
  name.prompt = QStringLiteral("Name of the symbol (\"*\" stands for any characters):");
  name.initial = lastFind().pattern;
  const qx::ui::PromptAnswer typed = qx::ui::PromptService::show(name);
  // Cancelling either prompt ends here or below, before lastFind is written, so the earlier search
  // stays available to Find Next Symbol.
  if (!typed.confirmed) return IME_OK;
  // The types of the diagram's symbols, by name.
  QMap<QString, qint32> types;
  // The map drops repeats and sorts by name, so a type used by twenty symbols is listed once.
  for (const DiagramSymbol& s : d->document.symbols()) types.insert(typeName(kSymbolClass, s.type()), s.type());
  qx::ui::PromptRequest type;
  type.kind = qx::ui::PromptRequest::List;
  type.caption = caption;
  type.prompt = QStringLiteral("Type of the symbol:");
  // Number 0 is the value SymbolSearch.type uses for any type, so the answer can be stored as it
  // is.
  type.items << qMakePair(QStringLiteral("Any type"), qint32(0));
  for (auto it = types.cbegin(); it != types.cend(); ++it) type.items << qMakePair(it.key(), it.value());
  type.initial = type.items.first().first;
  const qx::ui::PromptAnswer chosen = qx::ui::PromptService::show(type);
  if (!chosen.confirmed) return IME_OK;
  SymbolSearch& search = lastFind();
  // Stored before the search runs, so the pattern is offered again next time even when nothing was
  // found.
  search = SymbolSearch{typed.text.trimmed(), chosen.number, d->document.ddId()};
  if (!findNext(search, true))
    return told(caption, QStringLiteral("No symbol of the diagram is named like \"%1\".").arg(search.pattern));
  return IME_OK;
}

qint32 findNextSymbol(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  // The search goes on from the present selection and round the end of the list, so repeated runs
  // cycle through the matches.
  if (!findNext(lastFind(), true))
    return told(QStringLiteral("Find Next Symbol"), QStringLiteral("No other symbol is named like \"%1\".").arg(lastFind().pattern));
  return IME_OK;
}

QString findNextSymbolOff(qint32) {
  const OpenDiagram* d = current();
  if (!d) return {};
  // A search by type alone leaves the pattern empty, so both have to be unset before the search
  // counts as not made.
  if (lastFind().pattern.isEmpty() && !lastFind().type) return QStringLiteral("Find a symbol first (Find Symbol).");
  if (lastFind().diagram != d->document.ddId()) return QStringLiteral("The last Find Symbol looked in another diagram.");
  return {};
}

// The text of the search toolbar's last search, from the shell.
QString lastSearchText() {
  // The shell is asked each time and no copy is kept. An invalid answer turns into an empty text,
  // which the callers take as no search.
  const QVariant text = state().callHost(QStringLiteral("LastSearchText"));
  return text.toString().trimmed();
}

qint32 findInSearch(qint32 command) {
  const QString text = lastSearchText();
  if (text.isEmpty() || !current()) return IME_NOPERMISSION;
  // Builds a search for any type on the spot and does not store it, so the toolbar's search does
  // not disturb Find Next Symbol. The command id decides the direction.
  if (!findNext(SymbolSearch{text, 0, 0}, command == kFindNext))
    return told(command == kFindNext ? QStringLiteral("Find Next") : QStringLiteral("Find Previous"),
                QStringLiteral("No symbol of the diagram is named like \"%1\".").arg(text));
  return IME_OK;
}

QString findInSearchOff(qint32) {
  return lastSearchText().isEmpty() ? QStringLiteral("Search for a name in the search box first.") : QString();
}

// ---- properties and counts ----------------------------------------------------------------

qint32 diagramProperties(qint32) {
  const qint32 h = currentHandle();
  if (!current()) return IME_NOPERMISSION;
  return editItemAttributes(h, 0);
}

// Item counts by class and type, "Type: n" lines sorted by type name.
QString countsText(const QHash<std::pair<qint32, qint32>, qint32>& counts, qint32 itemClass) {
  // Adds up under the type's name, so types that share a name appear as one line with their sum.
  // The map also does the sorting.
  QMap<QString, qint32> byName;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.key().first == itemClass) byName[typeName(itemClass, it.key().second)] += it.value();
  QStringList lines;
  for (auto it = byName.cbegin(); it != byName.cend(); ++it) lines << QStringLiteral("  %1: %2").arg(it.key()).arg(it.value());
  // An empty class still gives a line, so the heading above it is not left without content.
  return lines.isEmpty() ? QStringLiteral("  none") : lines.join(u'\n');
}

// How many items of each class and type the encyclopedia's workspace holds.
bool countItems(QHash<std::pair<qint32, qint32>, qint32>* counts, qint32* total) {
  ModelStore* store = diagramarea::store();
  if (!store) return false;
  *total = 0;
  // Returning true keeps the visit going. The total is reset beforehand but the hash is not, so
  // callers pass an empty one.
  return store->visitItems(ItemFilter{}, ModelStore::ItemColumns::Listing, [&](const Item& item) {
    ++(*counts)[{item.itemClass, item.type}];
    ++*total;
    return true;
  });
}

qint32 encyclopediaInformation(qint32) {
  Encyclopedia* e = ency();
  if (!e) return IME_NOPERMISSION;
  QHash<std::pair<qint32, qint32>, qint32> counts;
  qint32 total = 0;
  countItems(&counts, &total);
  qint32 diagrams = 0, definitions = 0, symbols = 0;
  // Whatever is neither a diagram nor a definition is counted as a symbol. The conditional picks
  // the variable itself, and the addition then applies to it.
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    (it.key().first == kDiagramClass ? diagrams : it.key().first == kDefinitionClass ? definitions : symbols) += it.value();
  // The number serves as the text until a name for the workspace is found.
  QString workspace = QString::number(e->currentWorkspace());
  if (const auto w = e->workspace(e->currentWorkspace())) workspace = w->name;
  // The first arg call fills %1 to %5 together; the later ones each fill the lowest marker left,
  // %6 to %9. The order of the calls therefore has to follow the numbering in the text.
  const QString text = QStringLiteral("Encyclopedia: %1\nLocation: %2\nWorkspace: %3%4\nUser: %5\nSchema version: %6\n"
                                      "Diagrams: %7\nDefinitions: %8\nSymbols: %9")
                           .arg(e->displayName(), e->isServer() ? QStringLiteral("server database") : e->path(), workspace,
                                e->isWorkspaceWritable() ? QString() : QStringLiteral(" (read-only)"), e->userName())
                           .arg(e->schemaVersion())
                           .arg(diagrams)
                           .arg(definitions)
                           .arg(symbols);
  qx::win::MsgBox(text, qx::win::vbInformation, QStringLiteral("Encyclopedia Information"));
  return IME_OK;
}

qint32 encyclopediaStatistics(qint32) {
  Encyclopedia* e = ency();
  if (!e) return IME_NOPERMISSION;
  QHash<std::pair<qint32, qint32>, qint32> counts;
  qint32 total = 0;
  // A failed count is reported, as a table of zeros would look like an empty encyclopedia.
  if (!countItems(&counts, &total)) return told(QStringLiteral("Encyclopedia Statistics"), QStringLiteral("The encyclopedia could not be read."));
  const QString text = QStringLiteral("%1: %2 items\n\nDiagrams:\n%3\n\nDefinitions:\n%4\n\nSymbols:\n%5\n")
                           .arg(e->displayName())
                           .arg(total)
                           .arg(countsText(counts, kDiagramClass), countsText(counts, kDefinitionClass), countsText(counts, kSymbolClass));
  state().callHost(QStringLiteral("ShowOutputWindow"), {QStringLiteral("Encyclopedia Statistics"), text});
  return IME_OK;
}

qint32 diagramStatistics(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  QHash<std::pair<qint32, qint32>, qint32> counts;
  qint32 nodes = 0, lines = 0, depicting = 0;
  // Goes through the open document and not the store, so symbols that have not been saved yet are
  // counted as well.
  for (const DiagramSymbol& s : d->document.symbols()) {
    ++counts[{kSymbolClass, s.type()}];
    // A symbol counts either as a node or as a line, so the figures shown as Symbols and Lines add
    // up to all symbols of the diagram.
    ++(s.isLine() ? lines : nodes);
    if (s.definitionId) ++depicting;
  }
  const QString text = QStringLiteral("%1 (%2)\n\nSymbols: %3\nLines: %4\nDepicting definitions: %5\n\nBy type:\n%6\n")
                           .arg(d->document.record().item.name, typeName(kDiagramClass, d->document.type()))
                           .arg(nodes)
                           .arg(lines)
                           .arg(depicting)
                           .arg(countsText(counts, kSymbolClass));
  state().callHost(QStringLiteral("ShowOutputWindow"), {QStringLiteral("Diagram Statistics"), text});
  return IME_OK;
}

qint32 refreshEditDialogs(qint32) {
  EngineMenus::instance().updateEditDialogs();
  status(QStringLiteral("The Edit Dialogs menu lists the definition types again."));
  return IME_OK;
}

// Refresh Links: the active diagram's symbols read again what they depict and open (the
// definitions' names, the child diagrams), and the diagram is drawn again.
qint32 refreshLinks(qint32) {
  const qint32 h = currentHandle();
  OpenDiagram* d = current();
  ModelStore* store = diagramarea::store();
  if (!d || !store) return IME_NOPERMISSION;
  qint32 gone = 0;
  // Counts links and not symbols: a symbol whose definition and child diagram are both gone adds
  // 2. Such links are reported and left as they are.
  for (const DiagramSymbol& s : d->document.symbols()) {
    if (s.definitionId && !store->exists(s.definitionId)) ++gone;
    if (s.childDiagramId && !store->exists(s.childDiagramId)) ++gone;
  }
  // Called even when links lead nowhere, so that the symbols with good links are still brought up
  // to date.
  DiagramOps::changedAll(h);
  status(gone ? QStringLiteral("Links refreshed: %1 of them name items that no longer exist.").arg(gone)
              : QStringLiteral("Links refreshed."));
  return IME_OK;
}

// ---- windows ---------------------------------------------------------------------------------

// The names of the items of a class, "name (type)" a line, sorted by name.
QString itemList(qint32 itemClass) {
  ModelStore* store = diagramarea::store();
  QStringList lines;
  // Without a store the result is the same as for a class with no items: an empty text.
  if (!store) return {};
  ItemFilter filter;
  filter.itemClass = itemClass;
  store->visitItems(filter, ModelStore::ItemColumns::Listing, [&](const Item& item) {
    // A tab separates name and type. The sort below compares whole lines without regard to case,
    // so items with the same name follow each other by type.
    lines << QStringLiteral("%1\t%2").arg(item.name, typeName(itemClass, item.type));
    return true;
  });
  lines.sort(Qt::CaseInsensitive);
  return lines.join(u'\n');
}

qint32 showWindow(qint32 command) {
  switch (command) {
    case kEncyclopediaBrowser: state().callHost(QStringLiteral("ShowBrowser"), {1}); break;
    case kDefinitionList: state().callHost(QStringLiteral("ShowOutputWindow"), {QStringLiteral("Definition List"), itemList(kDefinitionClass)}); break;
    case kDiagramList: state().callHost(QStringLiteral("ShowOutputWindow"), {QStringLiteral("Diagram List"), itemList(kDiagramClass)}); break;
    // Output Window, and any id without a case of its own, ends here with an empty text.
    default: state().callHost(QStringLiteral("ShowOutputWindow"), {QStringLiteral("Output"), QString()}); break;
  }
  return IME_OK;
}

// ---- addresses -------------------------------------------------------------------------------

// The address of the one selected symbol, or of the diagram when none is selected.
struct AddressHolder {
  // The handle is kept and not a pointer, so the holder can outlive a prompt; holderName looks the
  // symbol up again.
  qint32 symbol = 0;  // 0: the diagram
  QString address;
};
std::optional<AddressHolder> addressHolder() {
  const OpenDiagram* d = current();
  // Empty when no single holder can be named. addressOff turns the case of several symbols into
  // words.
  if (!d || d->selection.size() > 1) return std::nullopt;
  if (const DiagramSymbol* s = singleSelected()) return AddressHolder{s->handle, s->fields.value(kAddressField)};
  // The diagram's address is kept under the same field number as a symbol's, but among the
  // document's own fields.
  return AddressHolder{0, d->document.fields().value(kAddressField)};
}

QString holderName(const AddressHolder& holder) {
  const OpenDiagram* d = current();
  // Falls back to the diagram's name when the holder is the diagram, and also when the symbol is
  // no longer in the document.
  const DiagramSymbol* s = holder.symbol && d ? d->document.symbol(holder.symbol) : nullptr;
  return s ? QStringLiteral("the symbol \"%1\"").arg(s->record.item.name)
           : QStringLiteral("the diagram \"%1\"").arg(d ? d->document.record().item.name : QString());
}

// An address the commands keep: a web address (http, https), a mail address (mailto:, or a
// bare "name@host") or a file path.
QString addressProblem(const QString& address) {
  if (address.isEmpty()) return QStringLiteral("Type an address.");
  if (address.size() > 2048) return QStringLiteral("The address is longer than 2048 characters.");
  // Line breaks and tabs belong to this category too, so an address is kept to one line.
  for (const QChar c : address)
    if (c.category() == QChar::Other_Control) return QStringLiteral("The address holds a control character.");
  const QString scheme = QUrl(address).scheme().toLower();
  // A scheme of one letter is let through because a path such as C:\plans\a.pdf parses with the
  // scheme "c". A bare "name@host" or a path without a colon has no scheme and passes as well.
  if (scheme.size() > 1 && scheme != u"http" && scheme != u"https" && scheme != u"mailto" && scheme != u"file")
    return QStringLiteral("Only web (http, https) and mail (mailto) addresses and files are kept; \"%1:\" is neither.").arg(scheme);
  return {};
}

bool storeAddress(const AddressHolder& holder, const QString& address, const QString& text, Error* e) {
  const qint32 h = currentHandle();
  if (holder.symbol)
    return DiagramOps::changeSymbols(
        h, {holder.symbol},
        [&address](DiagramSymbol& s, Error*) {
          // An empty address removes the field, so having no address is expressed in one way only.
          if (address.isEmpty()) s.fields.remove(kAddressField);
          else s.fields.insert(kAddressField, address);
          return true;
        },
        text, e);
  OpenDiagram* d = current();
  // The diagram's own fields do not go through changeSymbols, so this branch marks the document as
  // changed and refreshes the command states itself.
  if (address.isEmpty()) d->document.fields().remove(kAddressField);
  else d->document.fields().insert(kAddressField, address);
  d->document.markDirty();
  EngineMenus::instance().updateStates();
  return true;
}

qint32 editAddress(qint32 command) {
  const std::optional<AddressHolder> holder = addressHolder();
  if (!holder) return IME_NOPERMISSION;
  const QString caption = command == kAddAddress ? QStringLiteral("Add Address") : QStringLiteral("Edit Address");
  qx::ui::PromptRequest ask;
  ask.caption = caption;
  ask.prompt = QStringLiteral("Address of %1 (a web or mail address, or a file):").arg(holderName(*holder));
  ask.initial = holder->address;
  // Repeats until the address is accepted, the user cancels or nothing was typed.
  for (;;) {
    const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
    if (!answer.confirmed) return IME_OK;
    const QString address = answer.text.trimmed();
    if (const QString problem = addressProblem(address); !problem.isEmpty()) {
      told(caption, problem);
      // Asking again needs someone who can correct the answer. Without a presenter the same text
      // could come back each time and the loop would not end.
      if (address.isEmpty() || !qx::ui::PromptService::hasPresenter()) return IME_OK;
      // Puts the refused text back in the prompt so that it can be corrected instead of typed
      // anew.
      ask.initial = address;
      continue;
    }
    // An unchanged address ends the command without a change, so the diagram is not marked as
    // changed for nothing.
    if (address == holder->address) return IME_OK;
    Error e;
    if (!storeAddress(*holder, address, caption, &e)) return told(caption, e.message);
    status(QStringLiteral("The address of %1 is %2.").arg(holderName(*holder), address));
    return IME_OK;
  }
}

qint32 removeAddress(qint32) {
  const std::optional<AddressHolder> holder = addressHolder();
  if (!holder || holder->address.isEmpty()) return IME_NOPERMISSION;
  Error e;
  // An empty address is how storeAddress is told to remove the field.
  if (!storeAddress(*holder, QString(), QStringLiteral("Remove Address"), &e)) return told(QStringLiteral("Remove Address"), e.message);
  status(QStringLiteral("The address of %1 is removed.").arg(holderName(*holder)));
  return IME_OK;
}

qint32 copyAddress(qint32) {
  const std::optional<AddressHolder> holder = addressHolder();
  if (!holder || holder->address.isEmpty() || !clipboard()) return IME_NOPERMISSION;
  clipboard()->setText(holder->address);
  status(QStringLiteral("The address is on the clipboard."));
  return IME_OK;
}

bool isMailAddress(const QString& address) {
  return address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) ||
         (address.contains(u'@') && !address.contains(u'/') && !address.contains(u':'));
}

// Open Address: the desktop opens the web address, the mail address or the existing file, by
// the shell's checked opener (never through a command line).
qint32 openAddress(qint32) {
  const std::optional<AddressHolder> holder = addressHolder();
  if (!holder || holder->address.isEmpty()) return IME_NOPERMISSION;
  const QString caption = QStringLiteral("Open Address");
  QString target = holder->address;
  // A bare mail address gets its scheme here, so that it is recognised below and not taken for a
  // file name.
  if (isMailAddress(target) && !target.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) target.prepend(QStringLiteral("mailto:"));
  const QUrl url(target);
  // A file address becomes a plain path, so the tests below treat both ways of writing a file
  // alike.
  if (url.scheme().compare(u"file", Qt::CaseInsensitive) == 0) target = url.toLocalFile();
  // Read again from target, because the line above may have replaced the address with a path.
  const QString scheme = QUrl(target).scheme().toLower();
  const bool web = scheme == u"http" || scheme == u"https" || scheme == u"mailto";
  // A relative path is refused because it would depend on the folder the program happens to run
  // in.
  if (!web && !QFileInfo(target).isAbsolute())
    return told(caption, QStringLiteral("\"%1\" names no web or mail address and no file by its whole path.").arg(target));
  if (!web && !QFileInfo::exists(target)) return told(caption, QStringLiteral("The file \"%1\" does not exist.").arg(target));
  // The host's answer is read in steps: invalid means there is no opener, 1 means the address was
  // turned down, and any other value but 0 means the desktop failed.
  const QVariant opened = state().callHost(QStringLiteral("OpenItemAddress"), {target});
  if (!opened.isValid()) return told(caption, QStringLiteral("Addresses cannot be opened here."));
  if (opened.toInt() == 1) return told(caption, QStringLiteral("\"%1\" is not an address the program opens.").arg(target));
  if (opened.toInt() != 0) return told(caption, QStringLiteral("The desktop did not open \"%1\".").arg(target));
  return IME_OK;
}

// Send Mail: the desktop's mail composer with a message about the item, to the item's mail
// address when it has one.
qint32 sendMail(qint32) {
  const OpenDiagram* d = current();
  if (!d) return IME_NOPERMISSION;
  const std::optional<AddressHolder> holder = addressHolder();
  QString to;
  // Skips the 7 characters of "mailto:", so mailto:name@host gives name@host. If the address is
  // not a mail address, the recipient stays empty for the user to fill in.
  if (holder && isMailAddress(holder->address)) to = holder->address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive) ? holder->address.mid(7) : holder->address;
  const ItemLink link = linkedItem();
  // Percent encoding leaves only ASCII, so the conversion from Latin-1 loses nothing. Subject and
  // body are encoded before they go to the host, which keeps characters such as & from breaking
  // the message address apart.
  const QString subject = QString::fromLatin1(QUrl::toPercentEncoding(link.name));
  const QString body = QString::fromLatin1(QUrl::toPercentEncoding(
      QStringLiteral("%1 \"%2\" in %3:\r\n%4").arg(typeName(link.itemClass, link.type), link.name, link.encyclopedia, itemLinkText(link))));
  // The "@" is exempt from the encoding so that the recipient stays readable as name@host.
  const QVariant sent = state().callHost(QStringLiteral("ComposeMail"), {QString::fromLatin1(QUrl::toPercentEncoding(to, "@")), subject, body});
  if (!sent.isValid() || sent.toInt() != 0) return told(QStringLiteral("Send Mail"), QStringLiteral("The desktop has no mail program that took the message."));
  return IME_OK;
}

QString addressOff(qint32 command) {
  const OpenDiagram* d = current();
  if (!d) return {};
  // Has to come before the holder is used: with several symbols selected addressHolder is empty,
  // and the messages below read from it.
  if (d->selection.size() > 1) return QStringLiteral("Select one symbol, or none for the diagram's address.");
  const std::optional<AddressHolder> holder = addressHolder();
  const bool has = holder && !holder->address.isEmpty();
  // Add needs an item without an address and the other commands need one with an address, so for a
  // single item either Add or the others are on.
  if (command == kAddAddress && has) return QStringLiteral("%1 has an address already; edit it.").arg(holderName(*holder));
  if (command != kAddAddress && !has) return QStringLiteral("%1 has no address.").arg(holderName(*holder));
  return {};
}

QString sendMailOff(qint32) {
  const OpenDiagram* d = current();
  return d && d->selection.size() > 1 ? QStringLiteral("Select one symbol, or none to send the diagram.") : QString();
}

// Runs a command, then brings the engine's command states up to date: what it changed (the
// diagram, its selection, an address, the clipboard) turns other commands on or off.
template <qint32 (*Run)(qint32)>
qint32 updated(qint32 command) {
  // The command to run is a template argument and not a captured value, so each instance is a
  // plain function that fits into a constexpr row. The states are refreshed after a refused or
  // cancelled command too.
  const qint32 rc = Run(command);
  EngineMenus::instance().updateStates();
  return rc;
}

// Each row wraps its function in updated, so commands here need not refresh the menus themselves.
// A new row without the wrapper would leave other commands' states as they were before it ran.
constexpr EngineCommandRow kRows[] = {
    // Files and the clipboard.
    {kSaveDiagramAs, updated<saveDiagramAs>, "encyclopedia writable diagram"},
    {kDuplicate, updated<duplicate>, "diagram writable selection", duplicateOff},
    {kPasteSpecial, updated<pasteSpecial>, "diagram writable", pasteSpecialOff},
    {kCopyLink, updated<copyLink>, "diagram", copyLinkOff},
    {kExportPicture, updated<exportPicture>, "diagram"},
    {kExportDefinitions, updated<exportDefinitions>, "diagram selection", exportDefinitionsOff},
    // Finding.
    {kFindSymbol, updated<findSymbol>, "diagram"},
    {kFindNextSymbol, updated<findNextSymbol>, "diagram", findNextSymbolOff},
    {kFindNext, updated<findInSearch>, "diagram", findInSearchOff},
    {kFindPrevious, updated<findInSearch>, "diagram", findInSearchOff},
    // Properties and counts.
    {kDiagramProperties, updated<diagramProperties>, "diagram"},
    {kDiagramPropertiesToolbar, updated<diagramProperties>, "diagram"},
    {kEncyclopediaInformation, updated<encyclopediaInformation>, "encyclopedia"},
    {kEncyclopediaStatistics, updated<encyclopediaStatistics>, "encyclopedia"},
    {kDiagramStatistics, updated<diagramStatistics>, "diagram"},
    {kRefreshEditDialogs, updated<refreshEditDialogs>, "encyclopedia"},
    {kRefreshLinks, updated<refreshLinks>, "diagram"},
    // Windows.
    {kEncyclopediaBrowser, updated<showWindow>, "encyclopedia"},
    {kDefinitionList, updated<showWindow>, "encyclopedia"},
    {kDiagramList, updated<showWindow>, "encyclopedia"},
    {kOutputWindow, updated<showWindow>},
    // Addresses.
    {kAddAddress, updated<editAddress>, "diagram writable", addressOff},
    {kOpenAddress, updated<openAddress>, "diagram", addressOff},
    {kEditAddress, updated<editAddress>, "diagram writable", addressOff},
    {kRemoveAddress, updated<removeAddress>, "diagram writable", addressOff},
    {kCopyAddress, updated<copyAddress>, "diagram", addressOff},
    {kSendMail, updated<sendMail>, "diagram", sendMailOff},
};

}  // namespace

}  // namespace findcommands

// The way in from other sources, as the rows and the commands are in an unnamed namespace. The
// array has static storage, so it stays valid after the call.
EngineCommandTable findCommands() { return findcommands::kRows; }

}  // namespace qx::engine
