/*
 * Validates a tree against compiled schemas or its own DTD and turns the outcome into a
 * ParseError, empty when the tree is valid. Both routes open an ErrorScope before calling libxml2,
 * so that the first collected error can be reported afterwards.
 */
#include "platform/xml/detail/Schemas.h"

#include "platform/xml/detail/Core.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Parser.h"

#include <libxml/valid.h>

namespace qx::xml::detail {

// Each compiled schema goes before its document, because it still refers to that document.
SchemaSet::~SchemaSet() {
  for (Entry& e : entries) {
    if (e.schema) xmlSchemaFree(e.schema);
    if (e.doc) xmlFreeDoc(e.doc);
  }
}

ParseError validateWithSchemas(const SchemaSet& set, xmlDocPtr doc, const QByteArray& source) {
  ErrorScope scope;
  xmlNodePtr root = xmlDocGetRootElement(doc);
  if (!root) return makeParseError(nullptr, QStringLiteral("the document has no element"), XML_SCHEMAV_NOROOT, {}, {});
  const QString ns = root->ns && root->ns->href ? toQString(root->ns->href) : QString();
  const SchemaSet::Entry* entry = nullptr;
  // The search runs to the end, so the last of several entries for one namespace wins; a root
  // without a namespace needs an entry whose ns is empty.
  for (const SchemaSet::Entry& e : set.entries)
    if (e.ns == ns || (e.ns.isEmpty() && ns.isEmpty())) entry = &e;
  if (!entry)
    return makeParseError(nullptr, QStringLiteral("there is no schema for the namespace \"%1\" of the document element").arg(ns),
                          XML_SCHEMAV_CVC_ELT_1, {}, {});
  xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(entry->schema);
  if (!v) throw std::bad_alloc();
  int r;
  {
    DeclarationHider hide(doc);
    r = xmlSchemaValidateDoc(v, doc);
  }
  xmlSchemaFreeValidCtxt(v);
  dropIdTables(doc);
  // Zero means valid here; a positive error code and -1 for an internal failure both give an
  // error.
  if (r == 0) return {};
  const Message* m = scope.first(XML_ERR_ERROR);
  return makeParseError(m, QStringLiteral("the document is not valid"), XML_SCHEMAV_INTERNAL, source, {});
}

ParseError validateWithDtd(xmlDocPtr doc, const QByteArray& source) {
  ErrorScope scope;
  xmlValidCtxtPtr v = xmlNewValidCtxt();
  if (!v) throw std::bad_alloc();
  int ok;
  {
    DeclarationHider hide(doc);
    ok = xmlValidateDocument(v, doc);
  }
  xmlFreeValidCtxt(v);
  dropIdTables(doc);
  // The reverse of the schema call: 1 means valid and 0 invalid.
  if (ok) return {};
  const Message* m = scope.first(XML_ERR_ERROR);
  return makeParseError(m, QStringLiteral("the document is not valid"), XML_DTD_UNKNOWN_ELEM, source, {});
}

}  // namespace qx::xml::detail
