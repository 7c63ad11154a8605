#pragma once
// A set of compiled XSD schemas, one per target namespace, that documents are validated
// against (Document::setSchemas). Copies share the set. Imports and includes of a schema are
// read from local files beside it; nothing is fetched from the network.
#include "platform/xml/Error.h"

#include <QString>

#include <memory>

namespace qx::xml {

class Node;
namespace detail {
struct SchemaSet;
}

class SchemaCache {
 public:
  SchemaCache() = default;  // empty handle
  static SchemaCache create();

  bool isNull() const { return !d_; }
  // Compiles the schema (a document or a file) and keeps it under its target namespace, which
  // must equal namespaceURI (empty: no target namespace); replaces one of that namespace.
  // Raises Error::SchemaFailed when it does not load, compile or match.
  void add(const QString& namespaceURI, const Node& schema);
  void add(const QString& namespaceURI, const QString& fileOrUrl);
  void remove(const QString& namespaceURI);
  int length() const;
  QString namespaceURI(int index) const;

 private:
  std::shared_ptr<detail::SchemaSet> d_;
  friend class Document;
};

}  // namespace qx::xml
