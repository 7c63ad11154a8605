// libFuzzer target: loads arbitrary bytes (as a file's bytes or as decoded text), then
// re-serialises, walks, selects, copies and changes the document. A document the layer
// writes must load again.
#include "platform/xml/Document.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/XslTemplate.h"
#include "platform/xml/detail/Access.h"
#include "platform/xml/detail/Parser.h"

#include <cstdint>
#include <cstdlib>

using namespace qx::xml;

namespace {

void exercise(Document& d) {
  const QString text = d.xml();
  Document again = Document::create();
  again.setPreserveWhiteSpace(true);
  again.setValidateOnParse(false);
  if (!again.loadXML(text)) {
    // The layer wrote something it cannot read back.
    std::abort();
  }
  Node root = d.documentElement();
  if (root.isNull()) return;
  NodeList all = d.selectNodes("//node() | //@*");
  for (const Node& n : all) {
    (void)n.nodeName();
    (void)n.text();
    if (n.nodeType() == NodeType::Element) (void)n.attributes().length();
  }
  Node copy = root.cloneNode(true);
  Node first = root.firstChild();
  if (!first.isNull()) {
    root.removeChild(first);
    (void)first.xml();
    copy.appendChild(first);
  }
  Document other = Document::create();
  other.appendChild(copy);
  (void)other.xml();
  root.setText(QStringLiteral("x"));
  (void)d.xml();
}

const XslTemplate& identity() {
  static const XslTemplate t = [] {
    Document d = Document::create();
    d.loadXML(QStringLiteral(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates select='@*|node()'/></xsl:copy>"
        "</xsl:template></xsl:stylesheet>"));
    return XslTemplate::compile(d);
  }();
  return t;
}

void transform(const XslTemplate& t, const Node& input) {
  XslProcessor p = t.createProcessor();
  p.setInput(input);
  p.addParameter(QStringLiteral("p"), QStringLiteral("v"));
  if (p.transform()) (void)p.output();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  try {
    if (flags & 16) {
      // Source and style sheet, split at the first NUL.
      const qsizetype cut = bytes.indexOf('\0');
      if (cut < 0) return 0;
      Document source = Document::create();
      Document style = Document::create();
      if (!source.loadXML(QString::fromUtf8(bytes.left(cut))) || !style.loadXML(QString::fromUtf8(bytes.mid(cut + 1))))
        return 0;
      transform(XslTemplate::compile(style), source);
      return 0;
    }
    Document d = Document::create();
    d.setPreserveWhiteSpace(flags & 1);
    d.setValidateOnParse(flags & 2);
    const bool ok = (flags & 4) ? detail::loadInto(detail::NodeAccess::core(d), bytes, QStringLiteral("/nonexistent/fuzz.xml"), false)
                                : d.loadXML(QString::fromUtf8(bytes));
    if (ok) {
      if (flags & 8) transform(identity(), d);
      exercise(d);
    }
  } catch (const Error&) {
    // Raised errors are the layer's answer to bad input; only crashes and aborts count.
  }
  return 0;
}
