#include "platform/xml/detail/Serializer.h"

#include "platform/xml/detail/Core.h"
#include "platform/xml/detail/Library.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qx::xml::detail {

namespace {

int appendToArray(void* ctx, const char* buf, int len) {
  static_cast<QByteArray*>(ctx)->append(buf, len);
  return len;
}

// The UTF-8 text as it comes, in blocks that are never moved once written (no copy as it
// grows); the blocks grow from small to 1 MB, so that the text of a small node stays small.
struct Utf8Blocks {
  std::vector<QByteArray> blocks;
  qsizetype total = 0;
};

int appendToBlocks(void* ctx, const char* buf, int len) {
  auto* sink = static_cast<Utf8Blocks*>(ctx);
  sink->total += len;
  for (qsizetype left = len; left > 0;) {
    if (sink->blocks.empty() || sink->blocks.back().size() == sink->blocks.back().capacity()) {
      const qsizetype size = sink->blocks.empty() ? 4096 : std::min<qsizetype>(sink->blocks.back().capacity() * 2, 1 << 20);
      sink->blocks.emplace_back();
      sink->blocks.back().reserve(size);
    }
    QByteArray& block = sink->blocks.back();
    const qsizetype n = std::min(left, block.capacity() - block.size());
    block.append(buf, n);
    buf += n;
    left -= n;
  }
  return len;
}

int writeToDevice(void* ctx, const char* buf, int len) {
  return static_cast<QIODevice*>(ctx)->write(buf, len) == len ? len : -1;
}

// libxml2's output buffer over a sink: the text goes to the sink in the library's chunks.
class Output {
 public:
  Output(xmlOutputWriteCallback write, void* sink) : buf_(xmlOutputBufferCreateIO(write, nullptr, sink, nullptr)) {
    if (!buf_) throw std::bad_alloc();
  }
  ~Output() {
    if (buf_) xmlOutputBufferClose(buf_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  xmlOutputBufferPtr buf() const { return buf_; }
  void write(const QByteArray& s) { xmlOutputBufferWrite(buf_, int(s.size()), s.constData()); }
  // Flushes what is left; false when a write to the sink failed.
  bool finish() {
    const bool failed = buf_->error != 0;
    const int rc = xmlOutputBufferClose(buf_);
    buf_ = nullptr;
    return !failed && rc >= 0;
  }

 private:
  xmlOutputBufferPtr buf_;
};

QByteArray declarationText(xmlNodePtr pi, DeclarationForm form) {
  const QString content = toQString(pi->content);
  static const QRegularExpression item(QStringLiteral(R"(\G\s*([A-Za-z_][\w.-]*)\s*=\s*(["'])(.*?)\2)"));
  QStringList parts;
  qsizetype pos = 0;
  while (pos < content.size()) {
    const QRegularExpressionMatch m = item.match(content, pos);
    if (!m.hasMatch()) break;
    pos = m.capturedEnd();
    const QString name = m.captured(1);
    const QString quote = m.captured(2);
    QString value = m.captured(3);
    if (name == QLatin1String("encoding")) {
      if (form == DeclarationForm::WithoutEncoding) continue;
      if (value.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0 &&
          value.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0)
        value = QStringLiteral("UTF-8");
    }
    parts << name + u'=' + quote + value + quote;
  }
  if (!content.mid(pos).trimmed().isEmpty()) return "<?xml " + content.toUtf8() + "?>";
  return ("<?xml " + parts.join(u' ') + "?>").toUtf8();
}

// True when the element or a descendant uses a namespace declared above the element.
bool usesOuterNamespaces(xmlNodePtr el) {
  if (!el->parent || isDocNode(el->parent)) return false;
  std::unordered_set<xmlNsPtr> inside;
  bool uses = false;
  walk(el, [&](xmlNodePtr n) {
    if (n->type == XML_ELEMENT_NODE) {
      for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) inside.insert(ns);
      if (n->ns) uses = true;
    } else if (n->type == XML_ATTRIBUTE_NODE && reinterpret_cast<xmlAttrPtr>(n)->ns) {
      uses = true;
    }
  });
  if (!uses) return false;
  bool outer = false;
  auto check = [&](xmlNsPtr ns) {
    if (ns && !inside.count(ns) && !(ns->prefix && xmlStrEqual(ns->prefix, BAD_CAST "xml"))) outer = true;
  };
  walk(el, [&](xmlNodePtr n) {
    if (n->type == XML_ELEMENT_NODE)
      check(n->ns);
    else if (n->type == XML_ATTRIBUTE_NODE)
      check(reinterpret_cast<xmlAttrPtr>(n)->ns);
  });
  return outer;
}

// libxml2 writes namespace names as they are; one with markup characters (legal, as &amp; or
// &lt; in the source) would not read back. While the object lives, such names are replaced
// by their escaped form.
class NamespaceEscaper {
 public:
  explicit NamespaceEscaper(xmlNodePtr root) {
    // Only trees that were given such a name are searched.
    const TreeInfo* t = root->doc ? treeOf(root->doc) : nullptr;
    if (t && !t->unusualNamespaces) return;
    walkElements(root, [&](xmlNodePtr n) {
      for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next)
        if (namespaceNeedsEscape(ns->href)) {
          QByteArray e;
          for (const xmlChar* c = ns->href; *c; ++c) {
            switch (*c) {
              case '&': e += "&amp;"; break;
              case '<': e += "&lt;"; break;
              case '>': e += "&gt;"; break;
              case '\n': e += "&#10;"; break;
              case '\r': e += "&#13;"; break;
              case '\t': e += "&#9;"; break;
              default: e += char(*c);
            }
          }
          swapped_.emplace_back(ns, ns->href);
          ns->href = xmlStrdup(xc(e));
        }
    });
  }
  ~NamespaceEscaper() {
    for (auto& [ns, original] : swapped_) {
      xmlFree(const_cast<xmlChar*>(ns->href));
      ns->href = original;
    }
  }
  NamespaceEscaper(const NamespaceEscaper&) = delete;
  NamespaceEscaper& operator=(const NamespaceEscaper&) = delete;

 private:
  std::vector<std::pair<xmlNsPtr, const xmlChar*>> swapped_;
};

// The same for attribute declarations in an internal DTD subset: libxml2 writes default values
// with a raw "<" ("&" it keeps as "&#38;"), and a declaration whose invalid default value it
// dropped with no default at all; that one is written as #IMPLIED, what it now means.
class DefaultValueEscaper {
 public:
  explicit DefaultValueEscaper(xmlNodePtr dtd) {
    if (dtd->type != XML_DTD_NODE) return;
    for (xmlNodePtr c = dtd->children; c; c = c->next) {
      if (c->type != XML_ATTRIBUTE_DECL) continue;
      auto* decl = reinterpret_cast<xmlAttributePtr>(c);
      if (decl->def == XML_ATTRIBUTE_NONE && !decl->defaultValue) {
        decl->def = XML_ATTRIBUTE_IMPLIED;
        implied_.push_back(decl);
      }
      if (!decl->defaultValue || !xmlStrchr(decl->defaultValue, '<')) continue;
      QByteArray e(reinterpret_cast<const char*>(decl->defaultValue));
      e.replace("<", "&lt;");
      swapped_.emplace_back(decl, decl->defaultValue);
      decl->defaultValue = xmlStrdup(xc(e));
    }
  }
  ~DefaultValueEscaper() {
    for (auto& [decl, original] : swapped_) {
      xmlFree(const_cast<xmlChar*>(decl->defaultValue));
      decl->defaultValue = original;
    }
    for (xmlAttributePtr decl : implied_) decl->def = XML_ATTRIBUTE_NONE;
  }
  DefaultValueEscaper(const DefaultValueEscaper&) = delete;
  DefaultValueEscaper& operator=(const DefaultValueEscaper&) = delete;

 private:
  std::vector<std::pair<xmlAttributePtr, const xmlChar*>> swapped_;
  std::vector<xmlAttributePtr> implied_;
};

void dumpNode(Output& out, xmlNodePtr node) {
  if (node->type == XML_DTD_NODE) {
    DefaultValueEscaper escape(node);
    xmlNodeDumpOutput(out.buf(), node->doc, node, 0, 0, "UTF-8");
    return;
  }
  if (node->type == XML_ELEMENT_NODE && usesOuterNamespaces(node)) {
    // A copy declares the namespaces it needs on itself.
    xmlNodePtr copy = xmlDocCopyNode(node, node->doc, 1);
    if (!copy) throw std::bad_alloc();
    {
      NamespaceEscaper escape(copy);
      xmlNodeDumpOutput(out.buf(), node->doc, copy, 0, 0, "UTF-8");
    }
    xmlFreeNode(copy);
    return;
  }
  NamespaceEscaper escape(node);
  xmlNodeDumpOutput(out.buf(), node->doc, node, 0, 0, "UTF-8");
}

QByteArray attributeText(xmlAttrPtr a) {
  xmlBufferPtr b = xmlBufferCreate();
  if (!b) throw std::bad_alloc();
  xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
  xmlAttrSerializeTxtContent(b, a->doc, a, value ? value : BAD_CAST "");
  QByteArray escaped(reinterpret_cast<const char*>(xmlBufferContent(b)), xmlBufferLength(b));
  if (value) xmlFree(value);
  xmlBufferFree(b);
  return qualifiedName(reinterpret_cast<xmlNodePtr>(a)) + "=\"" + escaped + '"';
}

}  // namespace

namespace {

// The node's text through `out`: a document's children one to a line.
void dump(Output& out, xmlNodePtr node, DeclarationForm form) {
  if (isDocNode(node)) {
    for (xmlNodePtr c = node->children; c; c = c->next) {
      if (isDeclaration(c))
        out.write(declarationText(c, form));
      else
        dumpNode(out, c);
      out.write("\n");
    }
  } else {
    dumpNode(out, node);
  }
}

}  // namespace

QByteArray serialize(xmlNodePtr node, DeclarationForm form) {
  ErrorScope scope;
  if (node->type == XML_ATTRIBUTE_NODE) return attributeText(reinterpret_cast<xmlAttrPtr>(node));
  if (isDeclaration(node)) return declarationText(node, form);
  QByteArray bytes;
  Output out(appendToArray, &bytes);
  dump(out, node, form);
  if (!out.finish()) throw std::bad_alloc();  // only memory can fail here
  return bytes;
}

QString serializeText(xmlNodePtr node, DeclarationForm form) {
  if (node->type == XML_ATTRIBUTE_NODE || isDeclaration(node)) return QString::fromUtf8(serialize(node, form));
  ErrorScope scope;
  Utf8Blocks sink;
  Output out(appendToBlocks, &sink);
  dump(out, node, form);
  if (!out.finish()) throw std::bad_alloc();  // only memory can fail here
  // Decoded into one string: UTF-16 takes at most one unit for each byte of UTF-8.
  QString text(sink.total, Qt::Uninitialized);
  QStringDecoder decoder{QStringDecoder::Utf8};
  QChar* end = text.data();
  for (const QByteArray& block : sink.blocks) end = decoder.appendToBuffer(end, block);
  text.resize(end - text.constData());
  text.squeeze();
  return text;
}

bool serializeTo(xmlNodePtr node, DeclarationForm form, QIODevice* device) {
  if (node->type == XML_ATTRIBUTE_NODE || isDeclaration(node)) {
    const QByteArray text = serialize(node, form);
    return device->write(text) == text.size();
  }
  ErrorScope scope;
  Output out(writeToDevice, device);
  dump(out, node, form);
  return out.finish();
}

}  // namespace qx::xml::detail
