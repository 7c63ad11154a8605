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

}  // namespace qx::xml::detail
