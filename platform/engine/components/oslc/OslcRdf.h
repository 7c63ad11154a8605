#pragma once
// A small RDF/XML reader for provider answers: typed node elements, property elements,
// rdf:about, rdf:resource, rdf:nodeID and nested nodes (also rdf:parseType="Resource"), with
// relative references resolved against the document's address. Answers are parsed by the xml
// layer (no network, no external entities); a document type declaration is refused outright,
// so no entity is ever expanded.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>

namespace qx::oslc {

namespace ns {
inline const QString rdf = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
inline const QString rdfs = QStringLiteral("http://www.w3.org/2000/01/rdf-schema#");
inline const QString oslc = QStringLiteral("http://open-services.net/ns/core#");
inline const QString dcterms = QStringLiteral("http://purl.org/dc/terms/");
}  // namespace ns

struct RdfResource {
  QString id;  // its URI, or "_:n" for a blank node
  QStringList types;
  QList<std::pair<QString, QString>> links;     // property URI, resource id
  QList<std::pair<QString, QString>> literals;  // property URI, text

  QString literal(const QString& property) const { return first(literals, property); }
  QString link(const QString& property) const { return first(links, property); }
  QStringList linksOf(const QString& property) const {
    QStringList out;
    for (const auto& [p, o] : links)
      if (p == property) out.append(o);
    return out;
  }
  bool hasLink(const QString& property) const { return !link(property).isNull(); }
  bool hasType(const QString& type) const { return types.contains(type); }

 private:
  static QString first(const QList<std::pair<QString, QString>>& list, const QString& property) {
    for (const auto& [p, o] : list)
      if (p == property) return o;
    return {};
  }
};

class RdfGraph {
 public:
  // Replaces the graph by the document's; false with a reason when it is no RDF/XML.
  bool read(const QByteArray& data, const QUrl& base, QString* reason);

  const RdfResource* find(const QString& id) const;
  QList<const RdfResource*> ofType(const QString& type) const;
  const QList<RdfResource>& resources() const { return m_resources; }

 private:
  friend struct RdfParse;
  QList<RdfResource> m_resources;
  QHash<QString, qsizetype> m_index;
};

}  // namespace qx::oslc
