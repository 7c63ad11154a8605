#pragma once
// Internal state of compiled style sheets and processors.
#include "platform/xml/Node.h"

#include <QByteArray>
#include <QString>

#include <libxslt/xsltInternals.h>

#include <memory>
#include <utility>
#include <vector>

namespace qx::xml::detail {

struct CompiledStylesheet {
  xsltStylesheetPtr style = nullptr;  // owns its (copied) style sheet document
  CompiledStylesheet() = default;
  CompiledStylesheet(const CompiledStylesheet&) = delete;
  CompiledStylesheet& operator=(const CompiledStylesheet&) = delete;
  ~CompiledStylesheet();
};

struct ProcessorState {
  std::shared_ptr<CompiledStylesheet> style;
  Node input;
  std::vector<std::pair<QByteArray, QByteArray>> params;  // name ({uri}local), value
  QByteArray bytes;  // output in the output method's encoding
  QByteArray utf8;   // the same output in UTF-8
  QString error;
};

// Runs the processor's style sheet over its input: the result tree, which the caller frees,
// or null with the processor's message in error.
xmlDocPtr applyStylesheet(const ProcessorState& state, QString* error);
// The result as the output method writes it, in its encoding, and the same text in UTF-8.
void writeResult(xmlDocPtr result, xsltStylesheetPtr style, QByteArray* bytes, QByteArray* utf8);
// The compiled form of a style sheet document or its root element (see XslTemplate::compile).
std::shared_ptr<CompiledStylesheet> compileStylesheet(const Node& stylesheet);
// Makes the result tree the core's document as loading its written text would make it, without
// writing and parsing it; takes ownership and returns true. Returns false, the tree untouched,
// when the tree holds what only writing and parsing settle (another output method, a document
// type, indenting, CDATA or unescaped output, namespaces, characters XML cannot hold, text at the top).
bool adoptResultTree(DocCore* core, xmlDocPtr result, xsltStylesheetPtr style);

}  // namespace qx::xml::detail
