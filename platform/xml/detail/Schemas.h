#pragma once
// The compiled schemas of a SchemaCache, and validation against schemas or the DTD.
#include "platform/xml/Error.h"

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <vector>

namespace qx::xml::detail {

struct SchemaSet {
  struct Entry {
    QString ns;
    xmlDocPtr doc = nullptr;  // the schema document the compiled schema refers to
    xmlSchemaPtr schema = nullptr;
  };
  std::vector<Entry> entries;

  SchemaSet() = default;
  SchemaSet(const SchemaSet&) = delete;
  SchemaSet& operator=(const SchemaSet&) = delete;
  ~SchemaSet();
};

// The first error, or errorCode 0. source is the parsed text when known (for srcText).
ParseError validateWithSchemas(const SchemaSet& set, xmlDocPtr doc, const QByteArray& source = {});
ParseError validateWithDtd(xmlDocPtr doc, const QByteArray& source = {});

}  // namespace qx::xml::detail
