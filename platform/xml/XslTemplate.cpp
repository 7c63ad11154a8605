/*
 * Compiles a style sheet from a private copy of its document and hands the result to processors.
 * Template and processors share it by count, so a processor stays usable after its template is
 * gone.
 */
#include "platform/xml/XslTemplate.h"

#include "platform/xml/detail/Access.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Xslt.h"

#include <libxslt/xslt.h>

namespace qx::xml {

using namespace detail;

// Freeing the style sheet also frees the document it was compiled from, which libxslt took over on
// success.
CompiledStylesheet::~CompiledStylesheet() {
  if (style) xsltFreeStylesheet(style);
}

std::shared_ptr<CompiledStylesheet> detail::compileStylesheet(const Node& stylesheet) {
  xmlDocPtr copy = privateDocumentCopy(checked(NodeAccess::raw(stylesheet)));
  ErrorScope scope;
  xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
  if (!style) {
    // On failure libxslt leaves the document to the caller.
    xmlFreeDoc(copy);
    throw Error(Error::TransformFailed, scope.firstErrorText(QStringLiteral("the style sheet cannot be compiled")));
  }
  // From here the shared object owns the style sheet and frees it with its last user.
  auto compiled = std::make_shared<CompiledStylesheet>();
  compiled->style = style;
  return compiled;
}

XslTemplate XslTemplate::compile(const Node& stylesheet) {
  XslTemplate t;
  t.d_ = compileStylesheet(stylesheet);
  return t;
}

XslProcessor XslTemplate::createProcessor() const {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the template has no style sheet"));
  return XslProcessor(d_);
}

}  // namespace qx::xml
