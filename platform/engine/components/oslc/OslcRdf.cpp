#include "platform/engine/components/oslc/OslcRdf.h"

#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"

#include <QStringBuilder>

namespace qx::oslc {

using qx::xml::Node;
using qx::xml::NodeType;

struct RdfParse {
  RdfGraph& graph;
  QUrl base;
  int blank = 0;

  static QString uri(const Node& n) { return n.namespaceURI() % n.baseName(); }

  // The rdf: attributes of an element, read in one pass (null when absent).
  struct RdfAttributes {
    QString about, resource, nodeID, parseType;
  };
  static RdfAttributes rdfAttributes(const Node& element) {
    RdfAttributes out;
    const qx::xml::NamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.length(); ++i) {
      const Node a = attributes.item(i);
      if (a.namespaceURI() != ns::rdf) continue;
      const QString name = a.baseName();
      if (name == u"about") out.about = a.nodeValue();
      else if (name == u"resource") out.resource = a.nodeValue();
      else if (name == u"nodeID") out.nodeID = a.nodeValue();
      else if (name == u"parseType") out.parseType = a.nodeValue();
    }
    return out;
  }

  // An absolute reference (one with a scheme) is taken as it is; others are resolved.
  static bool hasScheme(const QString& reference) {
    for (const QChar c : reference) {
      if (c == u':') return true;
      if (!c.isLetterOrNumber() && c != u'+' && c != u'-' && c != u'.') return false;
    }
    return false;
  }
  QString resolve(const QString& reference) const {
    return hasScheme(reference) ? reference : base.resolved(QUrl(reference)).toString();
  }

  // The resource of that id (made when new), by its place in the graph. A place stays valid
  // while nested nodes add resources, so a node's id is looked up once, not at every property;
  // a node without type or properties adds no resource.
  qsizetype resource(const QString& id) {
    // One hash of the id: the slot is made when new (the count tells).
    const qsizetype known = graph.m_index.size();
    qsizetype& slot = graph.m_index[id];
    if (graph.m_index.size() == known) return slot;
    slot = graph.m_resources.size();
    graph.m_resources.append(RdfResource{id, {}, {}, {}});
    return slot;
  }
  RdfResource& of(const QString& id, qsizetype& index) {
    if (index < 0) index = resource(id);
    return graph.m_resources[index];
  }

  // The first element child of a node, and the next element after one (null at the end):
  // walked in place, without a list of the children.
  static Node firstElement(const Node& parent) {
    Node c = parent.firstChild();
    while (c && c.nodeType() != NodeType::Element) c = c.nextSibling();
    return c;
  }
  static Node nextElement(const Node& element) {
    Node c = element.nextSibling();
    while (c && c.nodeType() != NodeType::Element) c = c.nextSibling();
    return c;
  }

  static QList<Node> elements(const Node& parent) {
    QList<Node> out;
    for (Node c = parent.firstChild(); c; c = c.nextSibling())
      if (c.nodeType() == NodeType::Element) out.append(c);
    return out;
  }

  QString nodeId(const Node& element) {
    const RdfAttributes a = rdfAttributes(element);
    if (!a.about.isNull()) return resolve(a.about);
    if (!a.nodeID.isNull()) return QStringLiteral("_:") + a.nodeID;
    return QStringLiteral("_:b%1").arg(++blank);
  }

  // A node element: its id after its properties are read.
  QString node(const Node& element) {
    const QString id = nodeId(element);
    static const QString description = ns::rdf + QStringLiteral("Description");
    qsizetype index = -1;
    if (const QString type = uri(element); type != description) of(id, index).types.append(type);
    properties(id, index, element);
    return id;
  }

  // `index`: the place of the resource `id`, -1 until it is made.
  void properties(const QString& id, qsizetype& index, const Node& element) {
    static const QString rdfType = ns::rdf + QStringLiteral("type");
    for (Node p = firstElement(element); p; p = nextElement(p)) {
      const QString property = uri(p);
      const RdfAttributes a = rdfAttributes(p);
      if (!a.resource.isNull()) {
        QString object = resolve(a.resource);
        if (property == rdfType) of(id, index).types.append(std::move(object));
        else of(id, index).links.append({property, std::move(object)});
        continue;
      }
      if (a.parseType == u"Resource") {
        const QString inner = QStringLiteral("_:b%1").arg(++blank);
        qsizetype innerIndex = resource(inner);
        properties(inner, innerIndex, p);
        of(id, index).links.append({property, inner});
        continue;
      }
      if (Node n = firstElement(p)) {
        for (; n; n = nextElement(n)) {
          QString object = node(n);
          of(id, index).links.append({property, std::move(object)});
        }
        continue;
      }
      of(id, index).literals.append({property, p.text()});
    }
  }
};

bool RdfGraph::read(const QByteArray& data, const QUrl& base, QString* reason) {
  m_resources.clear();
  m_index.clear();
  auto failed = [&](const QString& why) {
    if (reason) *reason = why;
    m_resources.clear();
    m_index.clear();
    return false;
  };
  qx::xml::Document document = qx::xml::Document::create();
  document.setValidateOnParse(false);
  if (!document.loadXML(QString::fromUtf8(data)))
    return failed(QStringLiteral("The answer of %1 is no well-formed XML: %2")
                      .arg(base.toDisplayString(), document.parseError().reason.trimmed()));
  if (document.doctype())
    return failed(QStringLiteral("The answer of %1 has a document type declaration, which is not accepted.")
                      .arg(base.toDisplayString()));
  const Node root = document.documentElement();
  if (!root || RdfParse::uri(root) != ns::rdf + QStringLiteral("RDF"))
    return failed(QStringLiteral("The answer of %1 is no RDF/XML document.").arg(base.toDisplayString()));
  RdfParse parse{*this, base};
  for (const Node& n : RdfParse::elements(root)) parse.node(n);
  return true;
}

const RdfResource* RdfGraph::find(const QString& id) const {
  auto it = m_index.constFind(id);
  return it == m_index.constEnd() ? nullptr : &m_resources[*it];
}

QList<const RdfResource*> RdfGraph::ofType(const QString& type) const {
  QList<const RdfResource*> out;
  for (const RdfResource& r : m_resources)
    if (r.hasType(type)) out.append(&r);
  return out;
}

}  // namespace qx::oslc
