/*
 * Compiles schemas and holds them as entries of namespace, document copy and compiled schema.
 * Adding by file loads a document and hands it to the overload that takes a node, which compiles a
 * private copy and swaps it in through remove(). An entry owns both its document and its schema,
 * and they are freed together.
 */
#include "platform/xml/SchemaCache.h"

#include "platform/xml/Document.h"
#include "platform/xml/detail/Access.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Schemas.h"

#include <libxml/schemasInternals.h>

namespace qx::xml {

using namespace detail;

SchemaCache SchemaCache::create() {
  SchemaCache c;
  c.d_ = std::make_shared<SchemaSet>();
  return c;
}

void SchemaCache::add(const QString& namespaceURI, const Node& schema) {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the schema cache is empty"));
  xmlDocPtr copy = privateDocumentCopy(checked(NodeAccess::raw(schema)));
  // The scope has to exist before the parse, since firstErrorText() takes the failure message from
  // it.
  ErrorScope scope;
  LocalFilePermit permit;
  xmlSchemaParserCtxtPtr p = xmlSchemaNewDocParserCtxt(copy);
  if (!p) {
    xmlFreeDoc(copy);
    throw std::bad_alloc();
  }
  xmlSchemaPtr s = xmlSchemaParse(p);
  xmlSchemaFreeParserCtxt(p);
  if (!s) {
    xmlFreeDoc(copy);
    throw Error(Error::SchemaFailed, scope.firstErrorText(QStringLiteral("the schema cannot be compiled")));
  }
  // A schema without a target namespace gives an empty string here and matches only an empty
  // namespaceURI; one for urn:a added as urn:b raises.
  const QString target = s->targetNamespace ? toQString(s->targetNamespace) : QString();
  if (target != namespaceURI && !(target.isEmpty() && namespaceURI.isEmpty())) {
    xmlSchemaFree(s);
    xmlFreeDoc(copy);
    throw Error(Error::SchemaFailed,
                QStringLiteral("the schema's target namespace is \"%1\", not \"%2\"").arg(target, namespaceURI));
  }
  // The old entry goes only after the new schema has compiled and matched, so a failed add()
  // leaves the set as it was.
  remove(namespaceURI);
  d_->entries.push_back(SchemaSet::Entry{namespaceURI, copy, s});
}

void SchemaCache::add(const QString& namespaceURI, const QString& fileOrUrl) {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the schema cache is empty"));
  Document doc = Document::create();
  doc.setValidateOnParse(false);
  if (!doc.load(fileOrUrl))
    throw Error(Error::SchemaFailed, QStringLiteral("the schema cannot be loaded: ") + doc.parseError().reason);
  add(namespaceURI, doc);
}

void SchemaCache::remove(const QString& namespaceURI) {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the schema cache is empty"));
  auto& list = d_->entries;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->ns == namespaceURI || (it->ns.isEmpty() && namespaceURI.isEmpty())) {
      // The compiled schema can point into its document, so it is freed first. add() keeps one
      // entry per namespace, so the search ends here, before the erased iterator could be used
      // again.
      xmlSchemaFree(it->schema);
      xmlFreeDoc(it->doc);
      list.erase(it);
      return;
    }
}

int SchemaCache::length() const { return d_ ? int(d_->entries.size()) : 0; }

QString SchemaCache::namespaceURI(int index) const {
  if (!d_ || index < 0 || std::size_t(index) >= d_->entries.size()) return {};
  return d_->entries[std::size_t(index)].ns;
}

}  // namespace qx::xml
