#pragma once
// Parsing of files and texts into trees, with the layer's safe options, white-space
// handling, the XML declaration node and validation on load.
#include "platform/xml/Error.h"
#include "platform/xml/detail/Core.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace qx::xml::detail {

struct DocCore;
struct Message;

struct ParseSettings {
  bool preserveWhiteSpace = false;
  bool validateOnParse = true;
  bool resolveExternals = false;
  std::shared_ptr<SchemaSet> schemas;
};

// A new tree (not yet given to a core), or null with the error filled in. decodedText: data
// is UTF-8 that came from a decoded string, so its declared encoding is ignored.
xmlDocPtr parseTree(const QByteArray& data, const QString& url, bool decodedText, const ParseSettings& settings,
                    ParseError& error, bool* unusualNamespaces = nullptr);
// Parses into the core: its tree is replaced by the result, or by an empty tree on failure;
// its parseError is set either way.
bool loadInto(DocCore* core, const QByteArray& data, const QString& url, bool decodedText);

// A parse error made from a collected message, with the failing line taken from the source.
ParseError makeParseError(const Message* m, const QString& fallback, int fallbackCode, const QByteArray& source,
                          const QString& url);

}  // namespace qx::xml::detail
