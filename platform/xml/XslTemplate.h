#pragma once
// A compiled XSLT 1.0 style sheet, reusable for many transformations through processors.
// Style sheets may read local files (xsl:import, xsl:include, document()) but never write
// files, create folders or use the network.
#include "platform/xml/XslProcessor.h"

#include <memory>

namespace qx::xml {

class Node;
namespace detail {
struct CompiledStylesheet;
}

class XslTemplate {
 public:
  XslTemplate() = default;  // empty handle
  // Compiles a style sheet document (or its root element). Raises Error::TransformFailed with
  // the compiler's message when it is not a usable style sheet.
  static XslTemplate compile(const Node& stylesheet);

  bool isNull() const { return !d_; }
  XslProcessor createProcessor() const;

 private:
  std::shared_ptr<detail::CompiledStylesheet> d_;
};

}  // namespace qx::xml
