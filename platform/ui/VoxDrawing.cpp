/*
 * Holds the operations on a drawing's element list and converts the list to and from its XML.
 * Writing goes straight through the elements in their order. Reading checks each element by
 * itself, through ElementReader, and then the connectors against the finished list, so that a
 * drawing that has been read keeps the rules on ids and ends.
 */
#include "platform/ui/VoxDrawing.h"

#include "platform/xml/Document.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace qx::ui {
namespace {

// Written to each drawing and compared as text on reading; a drawing with another version is
// refused.
constexpr const char* kVersion = "1";

// Ten significant digits: 40 is written as "40", while a third is cut to 0.3333333333 and so reads
// back slightly changed.
QString number(qreal v) { return QString::number(v, 'g', 10); }

// The names must stay the ones readElement accepts. Texts and connectors have element names of
// their own and never use this.
const char* kindName(VoxElement::Kind kind) {
  switch (kind) {
    case VoxElement::Rectangle: return "rectangle";
    case VoxElement::Ellipse: return "ellipse";
    default: return "";
  }
}

// Reads one element; false with the reason.
class ElementReader {
 public:
  explicit ElementReader(const qx::xml::Node& node) : node_(node) {}

  bool real(const char* name, qreal* value, QString* error) const {
    bool ok = false;
    *value = node_.getAttribute(QLatin1String(name)).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(*value)) return fail(QStringLiteral("its %1 is not a number").arg(QLatin1String(name)), error);
    return true;
  }
  bool id(const char* name, qint32* value, QString* error) const {
    bool ok = false;
    *value = node_.getAttribute(QLatin1String(name)).trimmed().toInt(&ok);
    // 0 is kept free to mean no element, as in the defaults of VoxElement.
    if (!ok || *value <= 0) return fail(QStringLiteral("its %1 is not a positive whole number").arg(QLatin1String(name)), error);
    return true;
  }
  // The result is false each time, so that a caller can set the reason and leave in one return.
  bool fail(const QString& what, QString* error) const {
    *error = QStringLiteral("<%1> %2.").arg(node_.nodeName(), what);
    return false;
  }

 private:
  qx::xml::Node node_;
};

// Checks what an element shows by itself. Whether its id is unique and a connector's ends exist is
// left to readVoxDrawing, which knows the other elements.
bool readElement(const qx::xml::Node& node, VoxElement* e, QString* error) {
  const ElementReader r(node);
  const QString name = node.nodeName();
  if (name == u"Shape") {
    const QString kind = node.getAttribute(QStringLiteral("kind"));
    if (kind == u"rectangle") e->kind = VoxElement::Rectangle;
    else if (kind == u"ellipse") e->kind = VoxElement::Ellipse;
    else return r.fail(QStringLiteral("has the unknown kind \"%1\"").arg(kind), error);
    qreal x = 0, y = 0, w = 0, h = 0;
    if (!r.real("x", &x, error) || !r.real("y", &y, error) || !r.real("width", &w, error) ||
        !r.real("height", &h, error))
      return false;
    // A shape of zero or negative width or height could not be seen or picked.
    if (w <= 0 || h <= 0) return r.fail(QStringLiteral("has no area"), error);
    e->rect = QRectF(x, y, w, h);
  } else if (name == u"Text") {
    e->kind = VoxElement::Text;
    qreal x = 0, y = 0;
    if (!r.real("x", &x, error) || !r.real("y", &y, error)) return false;
    e->rect = QRectF(x, y, 0, 0);
  } else if (name == u"Connector") {
    e->kind = VoxElement::Connector;
    if (!r.id("from", &e->from, error) || !r.id("to", &e->to, error)) return false;
  } else {
    return r.fail(QStringLiteral("is not part of a drawing"), error);
  }
  if (!r.id("id", &e->id, error)) return false;
  e->text = node.text();
  return true;
}

}  // namespace

const VoxElement* VoxDrawing::find(qint32 id) const {
  for (const VoxElement& e : elements)
    if (e.id == id) return &e;
  return nullptr;
}

VoxElement* VoxDrawing::find(qint32 id) {
  for (VoxElement& e : elements)
    if (e.id == id) return &e;
  return nullptr;
}

// One above the highest id in use: 1, 2 and 7 give 8, so gaps are not filled. An empty drawing
// starts at 1, and the highest id is given out again once its element is gone.
qint32 VoxDrawing::nextId() const {
  qint32 top = 0;
  for (const VoxElement& e : elements) top = std::max(top, e.id);
  return top + 1;
}

void VoxDrawing::remove(const QList<qint32>& ids) {
  // One pass is enough, since no connector can be the end of another. With connector 4 joining 1
  // and 2, removing 1 takes 4 along and leaves 2.
  const QSet<qint32> gone(ids.begin(), ids.end());
  elements.removeIf([&](const VoxElement& e) {
    return gone.contains(e.id) || (e.isConnector() && (gone.contains(e.from) || gone.contains(e.to)));
  });
}

QByteArray writeVoxDrawing(const VoxDrawing& drawing) {
  qx::xml::Document doc = qx::xml::Document::create();
  doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
  qx::xml::Node root = doc.createElement(QStringLiteral("Drawing"));
  root.setAttribute(QStringLiteral("version"), QLatin1String(kVersion));
  doc.setDocumentElement(root);
  for (const VoxElement& e : drawing.elements) {
    qx::xml::Node node;
    switch (e.kind) {
      case VoxElement::Rectangle:
      case VoxElement::Ellipse:
        node = doc.createElement(QStringLiteral("Shape"));
        node.setAttribute(QStringLiteral("id"), QString::number(e.id));
        node.setAttribute(QStringLiteral("kind"), QLatin1String(kindName(e.kind)));
        node.setAttribute(QStringLiteral("x"), number(e.rect.x()));
        node.setAttribute(QStringLiteral("y"), number(e.rect.y()));
        node.setAttribute(QStringLiteral("width"), number(e.rect.width()));
        node.setAttribute(QStringLiteral("height"), number(e.rect.height()));
        break;
      case VoxElement::Text:
        node = doc.createElement(QStringLiteral("Text"));
        node.setAttribute(QStringLiteral("id"), QString::number(e.id));
        node.setAttribute(QStringLiteral("x"), number(e.rect.x()));
        node.setAttribute(QStringLiteral("y"), number(e.rect.y()));
        break;
      case VoxElement::Connector:
        node = doc.createElement(QStringLiteral("Connector"));
        node.setAttribute(QStringLiteral("id"), QString::number(e.id));
        node.setAttribute(QStringLiteral("from"), QString::number(e.from));
        node.setAttribute(QStringLiteral("to"), QString::number(e.to));
        break;
    }
    // Without a label the element stays empty, which reads back as an empty text.
    if (!e.text.isEmpty()) node.appendChild(doc.createTextNode(e.text));
    root.appendChild(node);
  }
  // UTF-8, to agree with the encoding declared at the top.
  return doc.xml().toUtf8();
}

bool readVoxDrawing(const QByteArray& data, VoxDrawing* drawing, QString* error) {
  // Comes before the parser, which would refuse data without a root element.
  if (data.trimmed().isEmpty()) {
    *drawing = {};
    return true;
  }
  qx::xml::Document doc = qx::xml::Document::create();
  // Has to be set before loading, so that blanks in labels survive. Indentation between elements
  // may then turn up as text nodes, which the loop below skips.
  doc.setPreserveWhiteSpace(true);
  if (!doc.loadXML(QString::fromUtf8(data))) {
    // The line is named only when the parser knows one.
    const qx::xml::ParseError pe = doc.parseError();
    *error = pe.line > 0 ? QStringLiteral("Line %1: %2").arg(pe.line).arg(pe.reason) : pe.reason;
    return false;
  }
  const qx::xml::Node root = doc.documentElement();
  if (root.nodeName() != u"Drawing") {
    *error = QStringLiteral("The file holds <%1>, not a drawing.").arg(root.nodeName());
    return false;
  }
  if (root.getAttribute(QStringLiteral("version")) != QLatin1String(kVersion)) {
    *error = QStringLiteral("The drawing's version \"%1\" is not known.").arg(root.getAttribute(QStringLiteral("version")));
    return false;
  }
  // Collected apart from the result, so that an error half-way leaves the caller's drawing as it
  // was.
  VoxDrawing read;
  QSet<qint32> ids;
  for (const qx::xml::Node& node : root.childNodes()) {
    if (node.nodeType() != qx::xml::NodeType::Element) continue;
    VoxElement e;
    if (!readElement(node, &e, error)) return false;
    if (ids.contains(e.id)) {
      *error = QStringLiteral("The id %1 is used twice.").arg(e.id);
      return false;
    }
    ids.insert(e.id);
    read.elements << e;
  }
  // Needs the whole list, as a connector may stand before the elements it joins.
  for (const VoxElement& e : read.elements) {
    if (!e.isConnector()) continue;
    for (qint32 end : {e.from, e.to}) {
      const VoxElement* target = read.find(end);
      if (!target || target->isConnector()) {
        *error = QStringLiteral("Connector %1 joins %2, which is no shape or text of the drawing.").arg(e.id).arg(end);
        return false;
      }
    }
  }
  *drawing = read;
  return true;
}

}  // namespace qx::ui
