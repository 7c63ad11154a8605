/*
 * Runs a compiled style sheet over an input node and keeps the result in two forms. transform()
 * clears the old output, lets applyStylesheet() build a result tree and has writeResult() turn it
 * into encoded bytes and UTF-8 text, which the output methods then read from the shared state.
 * adoptResultTree() is the other way out: it puts a result tree straight into a document, but only
 * when writing and parsing it again would give the same tree.
 */
#include "platform/xml/XslProcessor.h"

#include "platform/xml/detail/Access.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Parser.h"
#include "platform/xml/detail/Schemas.h"
#include "platform/xml/detail/Xslt.h"

#include <QSaveFile>

#include <libxml/parserInternals.h>
#include <libxslt/imports.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltutils.h>

#include <optional>

namespace qx::xml {

using namespace detail;

namespace {

// Write callback for a libxml2 output buffer; returning len reports that the whole block was
// taken.
int appendToArray(void* ctx, const char* buf, int len) {
  static_cast<QByteArray*>(ctx)->append(buf, len);
  return len;
}

// No encoding counts as UTF-8, the default of XML output.
bool isUtf8(const xmlChar* encoding) {
  return !encoding || xmlStrcasecmp(encoding, BAD_CAST "UTF-8") == 0 || xmlStrcasecmp(encoding, BAD_CAST "UTF8") == 0;
}

// Whether the content reads back the same after writing and parsing: no character that XML
// cannot hold (control characters other than TAB, LF and CR, U+FFFE, U+FFFF), and none of the
// sequences a comment or processing instruction cannot hold.
bool storable(const xmlChar* s, xmlElementType type) {
  if (!s) return true;
  for (const xmlChar* p = s; *p; ++p) {
    // Testing single bytes is enough, because the bytes of a multi-byte UTF-8 character are all
    // 0x80 or above.
    if (*p < 0x20 && *p != '\t' && *p != '\n' && *p != '\r') return false;
    // U+FFFE is EF BF BE in UTF-8 and U+FFFF is EF BF BF. The terminating zero stops the
    // comparison before it can read past the end.
    if (p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) return false;
  }
  if (type == XML_COMMENT_NODE) {
    const int n = xmlStrlen(s);
    // A final hyphen would run into the comment's closing mark, so the content "a-" is refused
    // just like "a--b".
    return !xmlStrstr(s, BAD_CAST "--") && (n == 0 || s[n - 1] != '-');
  }
  if (type == XML_PI_NODE) return !xmlStrstr(s, BAD_CAST "?>");
  return true;
}

// Neighbouring text nodes become one and empty ones go, as a parse reads them; false when the
// tree holds a node a written and parsed text would not give back as it is.
bool normaliseResultTree(xmlDocPtr doc) {
  int elements = 0;
  for (xmlNodePtr c = doc->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) ++elements;
    else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) return false;
  }
  // Top-level text was refused above; a result with no element or with two is not a well-formed
  // document either.
  if (elements != 1) return false;
  bool ok = true;
  walk(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
    if (!ok) return;
    switch (n->type) {
      case XML_DOCUMENT_NODE:
        break;
      case XML_ELEMENT_NODE:
        // Once the tree is installed, getAnchor() reads _private as an Anchor, so a value left
        // there by someone else rules the tree out. Namespaces are refused altogether, which
        // adoptResultTree() relies on when it sets unusualNamespaces.
        if (n->ns || n->nsDef || n->_private) ok = false;
        break;
      case XML_ATTRIBUTE_NODE:
        if (n->ns || n->_private) ok = false;
        break;
      case XML_TEXT_NODE:
        // The name is compared by pointer: libxslt marks text with output escaping disabled by a
        // different name string, and such text may read back as markup.
        if (n->name != xmlStringText || !storable(n->content, n->type) || n->_private) ok = false;
        break;
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        if (!storable(n->content, n->type) || n->_private) ok = false;
        if (n->type == XML_PI_NODE && xmlStrcasecmp(n->name, BAD_CAST "xml") == 0) ok = false;
        break;
      default:
        ok = false;
    }
  });
  // Up to here the tree has only been read, so a refused result is unchanged and can still be
  // written as text.
  if (!ok) return false;
  walkElements(reinterpret_cast<xmlNodePtr>(doc), [](xmlNodePtr e) {
    for (xmlNodePtr c = e->children; c;) {
      xmlNodePtr next = c->next;
      if (c->type == XML_TEXT_NODE) {
        // Later neighbours are folded into the first node: "a", "", "b" become one node "ab". The
        // link after a node is read before that node is freed.
        while (next && next->type == XML_TEXT_NODE) {
          xmlNodePtr after = next->next;
          xmlNodeAddContent(c, next->content);
          xmlUnlinkNode(next);
          xmlFreeNode(next);
          next = after;
        }
        if (!c->content || !*c->content) {
          xmlUnlinkNode(c);
          xmlFreeNode(c);
        }
      }
      c = next;
    }
  });
  return true;
}

}  // namespace

// On false the result still belongs to the caller, unchanged; on true the core owns it and the
// caller must not free it.
bool detail::adoptResultTree(DocCore* core, xmlDocPtr result, xsltStylesheetPtr style) {
  if (result->type != XML_DOCUMENT_NODE || result->intSubset || result->extSubset) return false;
  const xmlChar* method = nullptr;
  const xmlChar* encoding = nullptr;
  const xmlChar* doctypePublic = nullptr;
  const xmlChar* doctypeSystem = nullptr;
  int omitDeclaration = -1;
  int standalone = -1;
  int indent = -1;
  // These macros go through the style sheet and its imports in order of precedence and take the
  // first value that is set. A number that is set nowhere stays -1.
  XSLT_GET_IMPORT_PTR(method, style, method)
  XSLT_GET_IMPORT_PTR(encoding, style, encoding)
  XSLT_GET_IMPORT_PTR(doctypePublic, style, doctypePublic)
  XSLT_GET_IMPORT_PTR(doctypeSystem, style, doctypeSystem)
  XSLT_GET_IMPORT_INT(omitDeclaration, style, omitXmlDeclaration)
  XSLT_GET_IMPORT_INT(standalone, style, standalone)
  XSLT_GET_IMPORT_INT(indent, style, indent)
  if (method && !xmlStrEqual(method, BAD_CAST "xml")) return false;
  // Indenting adds white space as it writes, which a document that keeps white space keeps.
  if (doctypePublic || doctypeSystem || indent == 1) return false;
  // Here one sheet that names CDATA elements is enough, so the whole import chain is searched
  // instead of taking the first value.
  for (xsltStylesheetPtr s = style; s; s = xsltNextImport(s))
    if (s->cdataSection) return false;
  // Loading validates against the document's schemas; that stays with loading.
  if (core->validateOnParse && core->schemas && !core->schemas->entries.empty()) return false;
  if (!encoding) encoding = result->encoding;
  if (!encoding && result->charset != XML_CHAR_ENCODING_UTF8) return false;
  // The last test, because it changes the tree when it succeeds; no refusal may follow it.
  if (!normaliseResultTree(result)) return false;
  // Runs after the merge, so a blank piece next to other text is already part of that text.
  if (!core->preserveWhiteSpace) dropBlankText(result);
  // Both 0 and -1 (not set) lead to a declaration. With encoding UTF-8 and standalone 1 it holds
  // version="1.0" encoding="UTF-8" standalone="yes".
  if (omitDeclaration != 1) {
    // The declaration the output method writes first.
    QByteArray head = "<?xml version=\"" + QByteArray(reinterpret_cast<const char*>(result->version ? result->version : BAD_CAST "1.0")) + '"';
    if (encoding) {
      const QByteArray e(reinterpret_cast<const char*>(encoding));
      head += e.contains('"') ? " encoding='" + e + "'" : " encoding=\"" + e + '"';
    }
    if (standalone == 0) head += " standalone=\"no\"";
    if (standalone == 1) head += " standalone=\"yes\"";
    head += "?>\n";
    addXmlDeclaration(result, head);
  }
  dropIdTables(result);
  installTree(core, result);
  // Must follow installTree(), which creates the TreeInfo that treeOf() returns.
  treeOf(result)->unusualNamespaces = false;
  core->parseError = ParseError{};
  return true;
}

// The compiled sheet is shared with the template and its other processors; input, parameters and
// output are separate for this one.
XslProcessor::XslProcessor(std::shared_ptr<CompiledStylesheet> style) : d_(std::make_shared<ProcessorState>()) {
  d_->style = std::move(style);
}

void XslProcessor::setInput(const Node& input) {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the processor is empty"));
  d_->input = input;
}

Node XslProcessor::input() const { return d_ ? d_->input : Node(); }

void XslProcessor::addParameter(const QString& name, const QString& value, const QString& namespaceURI) {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the processor is empty"));
  const QByteArray n = name.toUtf8();
  if (xmlValidateNCName(xc(n), 0) != 0) throw Error(Error::InvalidName, QStringLiteral("not a valid parameter name: ") + name);
  // The key is the form libxslt takes for qualified names: p in namespace urn:x becomes {urn:x}p.
  // Adding the same key again replaces the value.
  const QByteArray key = namespaceURI.isEmpty() ? n : "{" + namespaceURI.toUtf8() + "}" + n;
  for (auto& p : d_->params)
    if (p.first == key) {
      p.second = value.toUtf8();
      return;
    }
  d_->params.emplace_back(key, value.toUtf8());
}

// Returns a tree the caller must free, or null with *error set. An empty input or an unsuitable
// node type raises instead.
xmlDocPtr detail::applyStylesheet(const ProcessorState& state, QString* error) {
  xmlNodePtr in = checked(NodeAccess::raw(state.input));
  xsltStylesheetPtr style = state.style->style;

  ErrorScope scope;
  xmlDocPtr src;
  bool temporary = false;
  if (isDocNode(in)) {
    src = reinterpret_cast<xmlDocPtr>(in);
  } else {
    if (in->type == XML_ATTRIBUTE_NODE || in->type == XML_DTD_NODE)
      throw Error(Error::WrongNodeType, QStringLiteral("this kind of node cannot be transformed"));
    // A subtree is transformed as a document of its own.
    src = xmlNewDoc(BAD_CAST "1.0");
    if (!src) throw std::bad_alloc();
    temporary = true;
    xmlNodePtr copy = xmlDocCopyNode(in, src, 1);
    if (!copy) {
      xmlFreeDoc(src);
      throw std::bad_alloc();
    }
    if (copy->type == XML_ELEMENT_NODE)
      xmlDocSetRootElement(src, copy);
    else
      xmlAddChild(reinterpret_cast<xmlNodePtr>(src), copy);
    // The copy keeps the source's URL, so relative references in it resolve against the same
    // place.
    if (in->doc && in->doc->URL) src->URL = xmlStrdup(in->doc->URL);
  }

  xmlDocPtr result = nullptr;
  // Stays true when no transform context can be created, so that case is reported as a failure
  // too.
  bool failed = true;
  {
    // The declaration node is taken out of the user's own document for the run. The block ends
    // before the error handling, so the node is back on success and on failure.
    std::optional<DeclarationHider> hide;
    if (!temporary) hide.emplace(src);
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style, src);
    if (ctxt) {
      // Quoting passes the value as a plain string; unquoted, libxslt would evaluate a value such
      // as a/b as an XPath expression.
      for (const auto& [name, value] : state.params) xsltQuoteOneUserParam(ctxt, xc(name), xc(value));
      result = xsltApplyStylesheetUser(style, src, nullptr, nullptr, nullptr, ctxt);
      // A stopped run can still leave a partial result, so the context state counts as well; that
      // result is freed below.
      failed = !result || ctxt->state != XSLT_STATE_OK;
      xsltFreeTransformContext(ctxt);
    }
  }
  // The context refers to the source tree, so the temporary document goes only after the context
  // has been freed.
  if (temporary) xmlFreeDoc(src);
  if (failed) {
    if (result) xmlFreeDoc(result);
    *error = scope.firstErrorText(QStringLiteral("the transformation failed"));
    return nullptr;
  }
  return result;
}

// Fills bytes in the encoding of the output method and utf8 with the same text in UTF-8. When that
// encoding is UTF-8 the result is written only once and shared.
void detail::writeResult(xmlDocPtr result, xsltStylesheetPtr style, QByteArray* bytes, QByteArray* utf8) {
  xmlChar* text = nullptr;
  int len = 0;
  xsltSaveResultToString(&text, &len, result, style);
  if (text) {
    *bytes = QByteArray(reinterpret_cast<const char*>(text), len);
    xmlFree(text);
  }
  const xmlChar* encoding = nullptr;
  XSLT_GET_IMPORT_PTR(encoding, style, encoding)
  if (isUtf8(encoding)) {
    *utf8 = *bytes;
  } else if (xmlOutputBufferPtr buf = xmlOutputBufferCreateIO(appendToArray, nullptr, utf8, nullptr)) {
    // The same result without an encoder: UTF-8, for output() as text.
    xsltSaveResultTo(buf, result, style);
    // Closing flushes what is still buffered into utf8.
    xmlOutputBufferClose(buf);
  }
}

bool XslProcessor::transform() {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the processor is empty"));
  // Cleared before the run, so a failed or raising transform() does not leave the output of an
  // earlier one.
  d_->bytes.clear();
  d_->utf8.clear();
  d_->error.clear();
  xmlDocPtr result = applyStylesheet(*d_, &d_->error);
  if (!result) return false;
  writeResult(result, d_->style->style, &d_->bytes, &d_->utf8);
  xmlFreeDoc(result);
  return true;
}

QString XslProcessor::errorText() const { return d_ ? d_->error : QString(); }

QString XslProcessor::output() const { return d_ ? QString::fromUtf8(d_->utf8) : QString(); }

QByteArray XslProcessor::outputBytes() const { return d_ ? d_->bytes : QByteArray(); }

bool XslProcessor::saveOutput(const QString& path) const {
  if (!d_ || d_->bytes.isEmpty()) return false;
  const QString p = localPath(path);
  if (p.isEmpty()) throw Error(Error::IoFailed, QStringLiteral("only local files can be written: ") + path);
  // QSaveFile writes to a temporary file and replaces the target on commit(), so a failure on the
  // way leaves an existing file as it was.
  QSaveFile f(p);
  if (!f.open(QIODevice::WriteOnly) || f.write(d_->bytes) != d_->bytes.size() || !f.commit())
    throw Error(Error::IoFailed, QStringLiteral("the output cannot be written to %1: %2").arg(path, f.errorString()));
  return true;
}

}  // namespace qx::xml
