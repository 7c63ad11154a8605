/*
 * Turns an open encyclopedia into a folder of linked HTML pages. Launch() finds the encyclopedia
 * and the folder, and publishHtmlSite() checks the folder and runs a SiteWriter once. The writer
 * loads all diagrams and definitions before it writes anything, because whether a name becomes a
 * link depends on the complete set of items that have a page. It then writes the index and one
 * page per item, and a diagram's page first gets its SVG drawn, read back and rewritten with
 * links. The first failure ends the run with its reason in the error text.
 */
#include "platform/engine/components/HtmlPublisher.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramServices.h"
#include "platform/engine/diagram/DiagramServicesImpl.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/win/MessageBox.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>

#include <algorithm>

namespace qx::engine {

QX_REGISTER_CLASS(HtmlPublisher, "QXHtml.clsHtml", "{6E0C2B8A-4F1D-4B57-9C2E-3A7D5B1E8F42}")

namespace {

const QString kTitle = QStringLiteral("Publish as HTML");
// Only diagrams and definitions get pages; symbols turn up in relations and in the symbol list of
// a diagram.
constexpr qint32 kDiagramClass = 1, kSymbolClass = 2, kDefinitionClass = 3;

QString esc(const QString& text) { return text.toHtmlEscaped(); }
// The index, the relations and the links inside the drawings all take the page name from here, so
// they agree with the file that writeItemPage() writes.
QString pageOf(qint32 ddId) { return QStringLiteral("item-%1.html").arg(ddId); }
QString pictureOf(qint32 ddId) { return QStringLiteral("diagram-%1.svg").arg(ddId); }

// The head of every page: UTF-8, a small style sheet of its own (nothing outside the site).
QString pageStart(const QString& title) {
  // The only placeholder is the title: the percent sign of max-width:100% is followed by a
  // semicolon, so arg() leaves it alone.
  return QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n"
             "<style>body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse}"
             "td,th{border:1px solid #bbb;padding:2px 8px;text-align:left;vertical-align:top}"
             "object{max-width:100%;border:1px solid #ddd}</style>\n</head>\n<body>\n")
      .arg(esc(title));
}
const QString kPageEnd = QStringLiteral("</body>\n</html>\n");

// QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
// write leaves an earlier page of that name as it was.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return true;
  *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
  return false;
}

class SiteWriter {
 public:
  // Holds references to the encyclopedia and its store, which must outlive the writer. Only the
  // last extension is dropped from the title: "shop.v2.db" gives "shop.v2".
  SiteWriter(Encyclopedia& ency, const QDir& folder)
      : ency_(ency), store_(ency.store()), folder_(folder), title_(QFileInfo(ency.path()).completeBaseName()) {
    if (title_.isEmpty()) title_ = QStringLiteral("Encyclopedia");
  }

  // Loads first, then writes. The lists are appended to and not cleared, so a writer is good for
  // one call. The count covers HTML pages only: 3 diagrams and 5 definitions give 9 with the
  // index, and the SVG files are not counted.
  bool write(qint32* pages, QString* error) {
    Error err;
    for (const qint32 itemClass : {kDiagramClass, kDefinitionClass}) {
      QList<ItemRecord> records;
      ItemFilter filter;
      filter.itemClass = itemClass;
      if (!store_.readAll(filter, &records, &err)) return failed(err, error);
      for (ItemRecord& r : records) {
        // The name has to be copied before the next step moves the record away.
        paged_.insert(r.item.ddId, r.item.name);
        items_.append(std::move(r));
      }
    }
    if (!writeIndex(error)) return false;
    for (const ItemRecord& r : std::as_const(items_))
      if (!writeItemPage(r, error)) return false;
    *pages = qint32(items_.size()) + 1;
    return true;
  }

 private:
  // Makes sure a failed read gives a text, since an empty message from the store would tell the
  // user nothing.
  bool failed(const Error& err, QString* error) {
    *error = err.message.isEmpty() ? QStringLiteral("The encyclopedia could not be read.") : err.message;
    return false;
  }
  QString typeName(qint32 itemClass, qint32 type) const {
    // A type the metamodel does not know still gets a readable name, such as "Type 7".
    const MetaType* t = ency_.metamodel().type(itemClass, type);
    return t ? t->name : QStringLiteral("Type %1").arg(type);
  }
  // A link to the item's page, or its name alone when it has none.
  QString linkTo(qint32 ddId, const QString& name) const {
    const QString text = esc(name.isEmpty() ? QStringLiteral("(unnamed)") : name);
    // Both values go in through one arg() call, so a name that itself contains "%1" or "%2" is not
    // taken for a placeholder.
    return paged_.contains(ddId) ? QStringLiteral("<a href=\"%1\">%2</a>").arg(pageOf(ddId), text) : text;
  }

  bool writeIndex(QString* error) {
    // Sections by class and type name, items by name within them.
    QMap<QString, QList<const ItemRecord*>> sections;
    // The map sorts by its key, so "1|..." puts all diagrams before the definitions under "3|...",
    // with type names in order inside each class. Types of one class that share a name share a
    // section. The pointers lead into items_, which must not change while they are used.
    for (const ItemRecord& r : std::as_const(items_))
      sections[QStringLiteral("%1|%2").arg(r.item.itemClass).arg(typeName(r.item.itemClass, r.item.type))].append(&r);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QString html = pageStart(title_);
    html += QStringLiteral("<h1>%1</h1>\n").arg(esc(title_));
    for (auto it = sections.begin(); it != sections.end(); ++it) {
      auto& list = it.value();
      // Names that differ only in case, such as "Order" and "order", compare equal; the stable
      // sort keeps them in the order the store gave.
      std::stable_sort(list.begin(), list.end(), [&](const ItemRecord* a, const ItemRecord* b) {
        return collator.compare(a->item.name, b->item.name) < 0;
      });
      // A section comes into being only when a record is added, so there is a first one, and its
      // class and type name hold for the whole section.
      const ItemRecord& first = *list.first();
      html += QStringLiteral("<h2>%1 (%2)</h2>\n<ul>\n")
                  .arg(esc(typeName(first.item.itemClass, first.item.type)),
                       first.item.itemClass == kDiagramClass ? QStringLiteral("diagrams") : QStringLiteral("definitions"));
      for (const ItemRecord* r : list) html += QStringLiteral("<li>%1</li>\n").arg(linkTo(r->item.ddId, r->item.name));
      html += QStringLiteral("</ul>\n");
    }
    html += kPageEnd;
    return writeFile(folder_.filePath(QStringLiteral("index.html")), html.toUtf8(), error);
  }

  // The related item as the page shows it: a symbol stands for the diagram it lies on.
  QString relatedText(qint32 ddId) {
    // Returns finished HTML: each branch escapes its own text, and the caller must not escape it
    // again. An item that cannot be read is shown by its id.
    if (paged_.contains(ddId)) return linkTo(ddId, paged_.value(ddId));
    Item item;
    if (!store_.read(ddId, &item)) return QStringLiteral("item %1").arg(ddId);
    if (item.itemClass == kSymbolClass && item.diagramId != 0)
      return QStringLiteral("%1 symbol %2 on %3")
          .arg(esc(typeName(kSymbolClass, item.type)), esc(item.name), linkTo(item.diagramId, paged_.value(item.diagramId)));
    return esc(item.name);
  }

  // Collects the whole page in memory and writes it last, so a failure while reading leaves no
  // half-written page. For a diagram the SVG is already on disk by then.
  bool writeItemPage(const ItemRecord& r, QString* error) {
    const Item& item = r.item;
    const QString type = typeName(item.itemClass, item.type);
    QString html = pageStart(item.name);
    html += QStringLiteral("<p><a href=\"index.html\">%1</a></p>\n<h1>%2</h1>\n<p>%3 %4</p>\n")
                .arg(esc(title_), esc(item.name), esc(type),
                     item.itemClass == kDiagramClass ? QStringLiteral("diagram") : QStringLiteral("definition"));
    if (item.itemClass == kDiagramClass && !writeDiagram(item.ddId, &html, error)) return false;

    html += QStringLiteral("<h2>Properties</h2>\n<table>\n");
    // Escaping comes before the line breaks are put in, or the tags would be escaped too: "a<b", a
    // newline and "c" become "a&lt;b<br/>c".
    const auto row = [&html](const QString& name, const QString& value) {
      html += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n").arg(esc(name), esc(value).replace(u'\n', QStringLiteral("<br/>")));
    };
    row(QStringLiteral("Updated by"), item.auditId);
    row(QStringLiteral("Update Date"), item.updateDate);
    for (const PropertyBag::Entry& e : r.properties.entries()) row(e.name, e.value);
    html += QStringLiteral("</table>\n");

    QString relations;
    Error err;
    // These two are the cursor through the relations: they start at 0 and 0, and each call is
    // handed the pair that the one before gave back.
    qint32 relType = 0, other = 0;
    while (store_.nextRelation(item.ddId, relType, other, &relType, &other, &err)) {
      const MetaRelationType* rt = ency_.metamodel().relationType(relType);
      relations += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n")
                       .arg(esc(rt ? rt->name : QStringLiteral("Relation %1").arg(relType)), relatedText(other));
    }
    // The loop ends in the same way at the last relation and at an error; only the code tells them
    // apart.
    if (err.code != ErrorCode::None) return failed(err, error);
    html += QStringLiteral("<h2>Relations</h2>\n");
    html += relations.isEmpty() ? QStringLiteral("<p>None.</p>\n") : QStringLiteral("<table>\n%1</table>\n").arg(relations);
    html += kPageEnd;
    return writeFile(folder_.filePath(pageOf(item.ddId)), html.toUtf8(), error);
  }

  // The diagram's SVG beside the page, each symbol a link to the page of what it depicts or
  // opens; the page shows the picture and lists the symbols.
  bool writeDiagram(qint32 ddId, QString* html, QString* error) {
    // The drawing services may not be installed yet when publishing starts, so they are installed
    // on demand.
    if (!diagramServices()) installDiagramServices();
    DiagramServices* drawing = diagramServices();
    DiagramDocument document;
    Error err;
    if (!document.load(store_, ddId, &err)) return failed(err, error);
    const QString picture = folder_.filePath(pictureOf(ddId));
    if (drawing->writeSvg(document, picture) != 0) {
      *error = QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(picture));
      return false;
    }
    // The drawing service writes only to a path, so the picture is read back here, given its links
    // and written again under the same name.
    QFile file(picture);
    if (!file.open(QIODevice::ReadOnly)) {
      *error = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(picture), file.errorString());
      return false;
    }
    QByteArray svg = file.readAll();
    file.close();

    QString symbols;
    QHash<qint32, qint32> targets;  // symbol id -> page's item id
    for (const DiagramSymbol& s : document.symbols()) {
      // The definition wins over the child diagram, and 0 means no link. With definition 12 and
      // child diagram 40 both having pages the target is 12; if 12 has none it is 40.
      const qint32 target = paged_.contains(s.definitionId) ? s.definitionId
                            : paged_.contains(s.childDiagramId) ? s.childDiagramId
                                                                : 0;
      if (target) targets.insert(s.ddId(), target);
      // Lines are listed only when they lead somewhere; other symbols are listed even without a
      // link.
      if (s.isLine() && !target) continue;
      // A link to a definition shows the definition's name, while a link to a child diagram shows
      // the symbol's own. The extra test of target matters because a symbol without definition or
      // target would have 0 on both sides.
      symbols += QStringLiteral("<li>%1: %2</li>\n")
                     .arg(esc(typeName(kSymbolClass, s.type())),
                          s.definitionId == target && target ? linkTo(target, paged_.value(target))
                          : target                             ? linkTo(target, s.record.item.name)
                                                               : esc(s.record.item.name));
    }
    linkSymbols(&svg, targets);
    if (!writeFile(picture, svg, error)) return false;

    *html += QStringLiteral("<h2>Diagram</h2>\n<p><object data=\"%1\" type=\"image/svg+xml\">%2</object></p>\n")
                 .arg(pictureOf(ddId), esc(paged_.value(ddId)));
    if (!symbols.isEmpty()) *html += QStringLiteral("<h2>Symbols</h2>\n<ul>\n%1</ul>\n").arg(symbols);
    return true;
  }

  // Wraps each symbol's group of the SVG (from its start to the next symbol's, or to the end of
  // the drawing) in a link; the groups follow one another at the top level of the drawing.
  static void linkSymbols(QByteArray* svg, const QHash<qint32, qint32>& targets) {
    // Must match, letter for letter and in attribute order, how the drawing service opens a
    // symbol's group; otherwise no group is found and the drawing stays without links.
    static const QByteArray marker = "<g class=\"qx-symbol\" id=\"qx-";
    struct Span {
      qsizetype from, to;
      qint32 target;
    };
    // The positions are all taken from the unchanged text first; inserting during the search would
    // shift those still to come.
    QList<Span> spans;
    for (qsizetype at = svg->indexOf(marker); at >= 0;) {
      const qsizetype idFrom = at + marker.size();
      const qint32 id = svg->mid(idFrom, svg->indexOf('"', idFrom) - idFrom).toInt();
      qsizetype next = svg->indexOf(marker, idFrom);
      // The last group ends at the closing svg tag. If that is missing, the position is -1 and the
      // test below drops the span.
      const qsizetype to = next >= 0 ? next : svg->lastIndexOf("</svg>");
      if (targets.contains(id) && to > at) spans.append({at, to, targets.value(id)});
      at = next;
    }
    // Works from the back, and in each span from its end, so that earlier positions stay valid.
    // With spans 100-200 and 200-300 the inserts go to 300, 200, 200 and 100, and the first link's
    // end lands ahead of the second link's start.
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
      svg->insert(it->to, "</a>\n");
      const QByteArray page = pageOf(it->target).toUtf8();
      // Viewers differ in which of the two link attributes they know, so both are written. The
      // drawing sits in an object element, and without "_top" the page would open inside that
      // frame.
      svg->insert(it->from, "<a xlink:href=\"" + page + "\" href=\"" + page + "\" target=\"_top\">\n");
    }
  }

  Encyclopedia& ency_;
  ModelStore& store_;
  QDir folder_;
  QString title_;  // the encyclopedia's file name without its extension
  QList<ItemRecord> items_;
  // Filled completely before the first page is written; an id found here is what makes a name a
  // link.
  QHash<qint32, QString> paged_;  // items with a page: id -> name
};

}  // namespace

bool publishHtmlSite(Encyclopedia& encyclopedia, const QString& folder, qint32* pages, QString* error) {
  const QFileInfo info(folder);
  if (folder.isEmpty() || !info.isDir()) {
    *error = QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder));
    return false;
  }
  // The absolute path keeps the site in one place even if the working directory changes during the
  // run.
  return SiteWriter(encyclopedia, QDir(info.absoluteFilePath())).write(pages, error);
}

// Both kinds of outcome meet in the error text: empty means success, anything else is raised or
// shown depending on ShowMessages.
void HtmlPublisher::Launch() {
  QString error;
  QString folder;
  qint32 pages = 0;
  Encyclopedia* ency = EngineState::instance().encyclopedia();
  if (!ency) {
    error = QStringLiteral("No encyclopedia is open.");
  } else {
    // A cancelled choice ends here without a message or an error, whatever ShowMessages says.
    if (engineDialogs().chooseFolder(QStringLiteral("Publish the encyclopedia as HTML into"), &folder) != EngineDialogs::Answer::Ok)
      return;
    // From here on only an empty error text marks success, so a failure that brought no text is
    // given one.
    if (publishHtmlSite(*ency, folder, &pages, &error))
      error.clear();
    else if (error.isEmpty())
      error = QStringLiteral("The site could not be written.");
  }
  // A caller without messages hears only of failures; success returns silently.
  if (!ShowMessages) {
    if (!error.isEmpty()) throw qx::com::ComError(qx::com::vbObjectError + 1, error, QStringLiteral("QXHtml.clsHtml"));
    return;
  }
  if (error.isEmpty())
    qx::win::MsgBox(QStringLiteral("%1 pages were written to %2; open index.html there.")
                        .arg(pages)
                        .arg(QDir::toNativeSeparators(folder)),
                    qx::win::vbInformation, kTitle);
  else
    qx::win::MsgBox(error, qx::win::vbExclamation, kTitle);
}

}  // namespace qx::engine
