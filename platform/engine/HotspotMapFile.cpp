/*
 * Collects the symbols of one open diagram into memory and writes them as XML once the whole
 * collection has succeeded. The first pass of build enumerates the symbols, adds lines at once and
 * queues nodes with their embedding depth; the second reopens the queued nodes by id, deepest
 * first. Both passes go through addSymbol, which computes the rectangle and gathers the child
 * diagrams, and save then only prints the collected list, so build has to run before it.
 * ImfHotspotReader supplies the data by calling members by name and picking the results out of the
 * argument list.
 */
#include "platform/engine/HotspotMapFile.h"

#include "platform/com/Dispatch.h"
#include "platform/engine/FaultInjection.h"
#include "platform/vb/Conversions.h"

#include <QFile>
#include <QList>
#include <QXmlStreamWriter>

#include <algorithm>

namespace qx::engine {
namespace {

// Symbol and diagram fields, relation types of the engine.
constexpr qint32 SYMFLD_TYPE = 0;
constexpr qint32 SYMFLD_LOC = 2;
constexpr qint32 SYMFLD_SIZE = 3;
constexpr qint32 SYMFLD_FLAGS_SYMBOLNATURE = 4;
constexpr qint32 SYMFLD_NAMESIZE = 19;
constexpr qint32 SYMFLD_NAMELOC = 20;
constexpr qint32 SYMFLD_NAME = 23;
constexpr qint32 SYMFLD_DDIDENTITY = 42;
constexpr qint32 DIAGFLD_CGRAPHNAME = 0;
constexpr qint32 DIAGFLD_DDDIAGRAM_DDIDENTITY = 2;
constexpr qint32 DIAGFLD_IGRAPHTYPE = 11;
constexpr qint32 RELSHOWTO = 4;
constexpr qint32 RELISEMBEDDEDBY = 29;

// Buffer sizes handed with each field read.
constexpr qint32 kGeometryMax = 500;
constexpr qint32 kIdentityMax = 255;
// Also the size given for the type number reads, not only for names.
constexpr qint32 kNameMax = 81;

// Embedding deeper than this is taken as a loop.
constexpr int kDepthLimit = 256;

struct Rect {
  qint32 left = 0, top = 0, right = 0, bottom = 0;
};

struct DiagramEntry {
  qint32 ddId = 0;
  QString name;
  qint32 type = 0;
  Rect marker;
};

struct SymbolEntry {
  qint32 ddId = 0;
  QString name;
  qint32 type = 0;
  Rect rect;
  QList<DiagramEntry> diagrams;
};

// A node waiting for the second pass.
struct QueuedNode {
  qint32 ddId = 0;
  qint32 depth = 0;
};

// Halves go to the even neighbour, as in VB: at scale 0.5 the marker offsets 6.5 and 11.5 become 6
// and 12, which turns a symbol at Left 80, Top 45 into a marker at Left 86, Top 33.
qint32 round(double v) { return qint32(qx::vb::Round(v)); }

// A value read as a number as VB reads it; plain decimal texts and integers, the engine's
// usual answers, without the general conversion.
qint32 longOf(const QVariant& v) {
  if (v.metaType().id() == QMetaType::Int) return v.toInt();
  if (v.metaType().id() == QMetaType::QString) {
    bool ok = false;
    const qint32 n = v.toString().toInt(&ok);
    if (ok) return n;
  }
  // Reached by other variant types and by texts that toInt refuses, such as "1.5" or an empty
  // text.
  return qx::vb::CLng(v);
}

qint32 longOf(const QString& text) { return longOf(QVariant(text)); }

double doubleOf(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  return ok ? n : qx::vb::CDbl(text);
}

// The nature flags: the hexadecimal digits after "0x".
qint64 natureFlags(const QString& nature) {
  bool ok = false;
  const qint64 flags = QStringView(nature).mid(2).toLongLong(&ok, 16);
  // A text with anything but hexadecimal digits after the prefix fails the strict parse and is
  // left to Val, which gets the digits behind VB's own &H prefix.
  return ok ? flags : qint64(qx::vb::Val(QStringLiteral("&H") + nature.mid(2)));
}

// An element of the map; false when it cannot be made.
bool createElement() { return passFaultPoint(kHotspotElementFault, nullptr); }

class MapBuilder {
 public:
  MapBuilder(HotspotReader& reader, qint32 handle, qint32 left, qint32 top, double scale)
      : m_reader(reader), m_handle(handle), m_left(left), m_top(top), m_scale(scale) {}

  // Both passes; false when an element could not be made.
  bool build() {
    // A failure here skips the enumeration, so the queue stays empty and the second pass has
    // nothing to do.
    bool failed = !createElement();  // the root
    QList<QueuedNode> queue;
    qint32 maxDepth = 0;
    qint32 previous = 0;
    while (!failed) {
      qint32 found = 0;
      // Each call continues after the id of the one before, starting from 0; a non-zero result
      // ends the enumeration.
      if (m_reader.findSymbol(m_handle, previous, found) != 0) break;
      qint32 symbol = 0;
      if (m_reader.openSymbol(m_handle, found, symbol) == 0) {
        const QString nature = symbolField(symbol, SYMFLD_FLAGS_SYMBOLNATURE, kGeometryMax);
        const qint64 flags = natureFlags(nature);
        // True when no bit other than 2 and 8 is set, so 0, 2, 8 and 10 are nodes. A value of 1
        // gives 1 & 10 = 0 and is not; a value of 3 is neither node nor line and is left out of
        // the map.
        const bool node = (flags & 10) == flags;
        if (node) {
          const qint32 id = longOf(symbolField(symbol, SYMFLD_DDIDENTITY, kIdentityMax));
          const qint32 depth = embeddingDepth(id);
          // Only the id is kept, because the symbol is closed below; the second pass opens it
          // again by that id.
          queue.append({id, depth});
          maxDepth = std::max(maxDepth, depth);
        } else if (nature == QLatin1String("0x0001")) {
          const qint32 id = longOf(symbolField(symbol, SYMFLD_DDIDENTITY, kIdentityMax));
          if (addSymbol(symbol, id, true)) failed = true;
        }
        // Also reached after a failed addSymbol, since the flag only ends the loop at its next
        // test; every opened symbol is closed.
        m_reader.closeSymbol(m_handle, symbol);
      }
      // Advances even when the symbol could not be opened; otherwise the search would start from
      // the same place again.
      previous = found;
    }
    // Goes through the whole queue once per depth, so nodes of equal depth keep the order they
    // were found in: depths 2, 3, 2 come out as the second node, then the first and the third.
    for (qint32 depth = maxDepth; depth >= 0; --depth) {
      for (const QueuedNode& n : std::as_const(queue)) {
        if (n.depth != depth) continue;
        qint32 symbol = 0;
        // A node that cannot be reopened is left out without failing the map.
        if (m_reader.openSymbolById(m_handle, n.ddId, symbol) != 0) continue;
        if (addSymbol(symbol, n.ddId, false)) failed = true;
        m_reader.closeSymbol(m_handle, symbol);
      }
    }
    return !failed;
  }

  bool save(const QString& fileName) const {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QXmlStreamWriter w(&file);
    w.writeStartElement(QStringLiteral("Hotspotmap"));
    for (const SymbolEntry& s : m_symbols) {
      w.writeStartElement(QStringLiteral("Symbol"));
      writeAttributes(w, s.ddId, s.name, s.type, s.rect);
      for (const DiagramEntry& d : s.diagrams) {
        // The attributes written next still belong to this element; the writer closes it by itself
        // when the following element starts or ends.
        w.writeEmptyElement(QStringLiteral("Diagram"));
        writeAttributes(w, d.ddId, d.name, d.type, d.marker);
      }
      w.writeEndElement();
    }
    w.writeEndElement();
    return !w.hasError() && file.error() == QFileDevice::NoError;
  }

 private:
  static void writeAttributes(QXmlStreamWriter& w, qint32 id, const QString& name, qint32 type, const Rect& r) {
    w.writeAttribute(QStringLiteral("DDID"), QString::number(id));
    w.writeAttribute(QStringLiteral("Name"), name);
    w.writeAttribute(QStringLiteral("TypeNumber"), QString::number(type));
    w.writeAttribute(QStringLiteral("Left"), QString::number(r.left));
    w.writeAttribute(QStringLiteral("Top"), QString::number(r.top));
    w.writeAttribute(QStringLiteral("Right"), QString::number(r.right));
    w.writeAttribute(QStringLiteral("Bottom"), QString::number(r.bottom));
  }

  QString symbolField(qint32 symbol, qint32 field, qint32 max) const {
    QString value;
    // The result code is not passed on: a read that leaves the value alone gives an empty text.
    m_reader.symbolField(m_handle, symbol, field, value, max);
    return value;
  }

  QString diagramField(qint32 diagram, qint32 field, qint32 max) const {
    QString value;
    m_reader.diagramField(diagram, field, value, max);
    return value;
  }

  // How deeply the node is embedded: 2 when nothing embeds it, one more per level; a loop of
  // embeddings stops at the limit.
  qint32 embeddingDepth(qint32 id) const {
    // The list grows with each embedding item found while counter walks along it, so the result is
    // the list's final length plus one. A free node gives 2; a node in a box that lies in another
    // box gives a list of three and the result 4. In a loop the list keeps growing until counter
    // reaches 256.
    QList<qint32> ids{id};
    qint32 counter = 1;
    while (counter <= ids.size() && counter < kDepthLimit) {
      qint32 previous = 0;
      // Taken as a copy, because the append below may move the list's storage.
      const qint32 of = ids[counter - 1];
      for (;;) {
        qint32 found = 0;
        if (m_reader.findRelatedId(previous, RELISEMBEDDEDBY, of, found) != 0) break;
        previous = found;
        ids.append(previous);
      }
      ++counter;
    }
    return counter;
  }

  // One symbol's element with its child diagrams; true when an element could not be made.
  bool addSymbol(qint32 symbol, qint32 id, bool isLine) {
    if (!createElement()) return true;
    SymbolEntry s;
    s.ddId = id;
    s.name = symbolField(symbol, SYMFLD_NAME, kNameMax);
    s.type = longOf(symbolField(symbol, SYMFLD_TYPE, kNameMax));
    // A line is represented by the box of its name, a node by its own box.
    const QString location = symbolField(symbol, isLine ? SYMFLD_NAMELOC : SYMFLD_LOC, kGeometryMax);
    const QString size = symbolField(symbol, isLine ? SYMFLD_NAMESIZE : SYMFLD_SIZE, kGeometryMax);
    const QString blank = QStringLiteral(" ");
    // Both fields are texts of two numbers with a blank between; a text without a blank would
    // serve as both numbers.
    const double x = doubleOf(splitPair(location, blank, true));
    const double y = doubleOf(splitPair(location, blank, false));
    const double cx = doubleOf(splitPair(size, blank, true));
    const double cy = doubleOf(splitPair(size, blank, false));
    const double k = m_scale;
    // The location is the right bottom corner, and the size is taken off to get the left top one.
    // With location "270 160", size "100 50", origin (10, 20) and scale 0.5, Left is (270 - 100 -
    // 10) * 0.5 = 80, Top 45, Right 130 and Bottom 70.
    s.rect = {round((x - cx - m_left) * k), round((y - cy - m_top) * k), round((x - m_left) * k),
              round((y - m_top) * k)};
    // A box 20 units square standing above the symbol's top edge.
    const Rect marker{s.rect.left + round(k * 13), s.rect.top - round(k * 23), s.rect.left + round(k * 33),
                      s.rect.top - round(k * 3)};

    bool failed = false;
    qint32 previous = 0;
    while (!failed) {
      qint32 child = 0;
      if (m_reader.findRelatedId(previous, RELSHOWTO, id, child) != 0) break;
      qint32 diagram = 0;
      // A child diagram that cannot be opened is passed over; one that was opened is closed below
      // whether or not its element could be made.
      if (m_reader.openDiagram(child, diagram) == 0) {
        if (createElement()) {
          DiagramEntry d;
          d.ddId = longOf(diagramField(diagram, DIAGFLD_DDDIAGRAM_DDIDENTITY, kIdentityMax));
          d.name = diagramField(diagram, DIAGFLD_CGRAPHNAME, kNameMax);
          d.type = longOf(diagramField(diagram, DIAGFLD_IGRAPHTYPE, kNameMax));
          // All child diagrams of a symbol get the same marker box.
          d.marker = marker;
          s.diagrams.append(d);
        } else {
          failed = true;
        }
        m_reader.closeDiagram(diagram);
      }
      previous = child;
    }
    // Appended even when a child failed; the failure makes build return false, so the incomplete
    // list is never saved.
    m_symbols.append(std::move(s));
    return failed;
  }

  // Held by reference: the reader must outlive the builder.
  HotspotReader& m_reader;
  qint32 m_handle;
  qint32 m_left;
  qint32 m_top;
  double m_scale;
  QList<SymbolEntry> m_symbols;
};

}  // namespace

// The member writes its results into args, which is why the callers keep the list and read their
// slot afterwards.
qint32 ImfHotspotReader::call(const char* member, QVariantList& args) const {
  return longOf(qx::com::call(m_imf, member, args));
}

// The found id comes back in the last slot. It is read whatever the result code says, and the map
// builder uses it only after a 0.
qint32 ImfHotspotReader::findSymbol(qint32 handle, qint32 previous, qint32& found) {
  QVariantList args{handle, previous, QString(), 0, 0};
  const qint32 rc = call("QXFindSymbol", args);
  found = longOf(args[4]);
  return rc;
}

qint32 ImfHotspotReader::openSymbol(qint32 handle, qint32 id, qint32& symbol) {
  QVariantList args{handle, id, 0};
  const qint32 rc = call("QXOpenSymbol", args);
  symbol = longOf(args[2]);
  return rc;
}

qint32 ImfHotspotReader::openSymbolById(qint32 handle, qint32 id, qint32& symbol) {
  QVariantList args{handle, id, 0};
  const qint32 rc = call("QXOpenSymbolById", args);
  symbol = longOf(args[2]);
  return rc;
}

// The text comes back in slot 3, ahead of the size limit.
qint32 ImfHotspotReader::symbolField(qint32 handle, qint32 symbol, qint32 field, QString& value, qint32 max) {
  QVariantList args{handle, symbol, field, QString(), max};
  const qint32 rc = call("QXGetSymbolField", args);
  value = qx::vb::CStr(args[3]);
  return rc;
}

qint32 ImfHotspotReader::closeSymbol(qint32 handle, qint32 symbol) {
  QVariantList args{handle, symbol};
  return call("QXCloseSymbol", args);
}

qint32 ImfHotspotReader::findRelatedId(qint32 previous, qint32 relation, qint32 id, qint32& found) {
  QVariantList args{previous, relation, id, 0};
  const qint32 rc = call("QXFindRelatedId", args);
  found = longOf(args[3]);
  return rc;
}

// Takes no handle of the exported diagram; the handle it returns in slot 1 is what diagramField
// and closeDiagram expect.
qint32 ImfHotspotReader::openDiagram(qint32 id, qint32& diagram) {
  QVariantList args{id, 0};
  const qint32 rc = call("QXOpenDiagram", args);
  diagram = longOf(args[1]);
  return rc;
}

qint32 ImfHotspotReader::diagramField(qint32 diagram, qint32 field, QString& value, qint32 max) {
  QVariantList args{diagram, field, QString(), max};
  const qint32 rc = call("QXGetDiagramField", args);
  value = qx::vb::CStr(args[2]);
  return rc;
}

qint32 ImfHotspotReader::closeDiagram(qint32 diagram) {
  QVariantList args{diagram};
  return call("QXCloseDiagram", args);
}

bool writeHotspotMapFile(HotspotReader& reader, qint32 handle, qint32 left, qint32 top, double scale,
                         const QString& fileName) {
  MapBuilder builder(reader, handle, left, top, scale);
  // The file is opened, and thereby emptied, only after a complete build, so a failed build leaves
  // an existing file as it was.
  return builder.build() && builder.save(fileName);
}

QString splitPair(const QString& text, const QString& separator, bool first) {
  // Only the first separator splits: "a b c" gives "a" and "b c".
  const qsizetype at = text.indexOf(separator);
  if (at < 0) return text;
  return first ? text.left(at) : text.mid(at + separator.size());
}

}  // namespace qx::engine
