#pragma once
// One transformation with a compiled style sheet: an input node, parameters, and the output
// of the last transform() as text or as the bytes the output method writes.
#include "platform/xml/Node.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace qx::xml {

namespace detail {
struct CompiledStylesheet;
struct ProcessorState;
}

class XslProcessor {
 public:
  XslProcessor() = default;  // empty handle

  bool isNull() const { return !d_; }
  void setInput(const Node& input);  // a document, or a node taken as a document of its own
  Node input() const;
  // A top-level xsl:param of the style sheet, given as a string value.
  void addParameter(const QString& name, const QString& value, const QString& namespaceURI = {});

  // Runs the transformation; false when it failed (errorText() says why), the output is then
  // empty. Raises Error::EmptyObject without an input.
  bool transform();
  QString errorText() const;
  QString output() const;         // the result as text
  QByteArray outputBytes() const; // the result as the output method writes it, in its encoding
  // Writes outputBytes() to the file, replacing it; writes nothing and returns false when the
  // output is empty. Raises Error::IoFailed when the file cannot be written.
  bool saveOutput(const QString& path) const;

 private:
  explicit XslProcessor(std::shared_ptr<detail::CompiledStylesheet> style);
  std::shared_ptr<detail::ProcessorState> d_;
  friend class XslTemplate;
};

}  // namespace qx::xml
