#include "platform/xml/XslProcessor.h"

#include "platform/xml/detail/Access.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Xslt.h"

#include <QSaveFile>

#include <libxslt/imports.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltutils.h>

#include <optional>

namespace qx::xml {

using namespace detail;

namespace {

int appendToArray(void* ctx, const char* buf, int len) {
  static_cast<QByteArray*>(ctx)->append(buf, len);
  return len;
}

bool isUtf8(const xmlChar* encoding) {
  return !encoding || xmlStrcasecmp(encoding, BAD_CAST "UTF-8") == 0 || xmlStrcasecmp(encoding, BAD_CAST "UTF8") == 0;
}

}  // namespace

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
  const QByteArray key = namespaceURI.isEmpty() ? n : "{" + namespaceURI.toUtf8() + "}" + n;
  for (auto& p : d_->params)
    if (p.first == key) {
      p.second = value.toUtf8();
      return;
    }
  d_->params.emplace_back(key, value.toUtf8());
}

bool XslProcessor::transform() {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the processor is empty"));
  xmlNodePtr in = checked(NodeAccess::raw(d_->input));
  d_->bytes.clear();
  d_->utf8.clear();
  d_->error.clear();
  xsltStylesheetPtr style = d_->style->style;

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
    if (in->doc && in->doc->URL) src->URL = xmlStrdup(in->doc->URL);
  }

  xmlDocPtr result = nullptr;
  bool failed = true;
  {
    std::optional<DeclarationHider> hide;
    if (!temporary) hide.emplace(src);
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style, src);
    if (ctxt) {
      for (const auto& [name, value] : d_->params) xsltQuoteOneUserParam(ctxt, xc(name), xc(value));
      result = xsltApplyStylesheetUser(style, src, nullptr, nullptr, nullptr, ctxt);
      failed = !result || ctxt->state != XSLT_STATE_OK;
      xsltFreeTransformContext(ctxt);
    }
  }
  if (temporary) xmlFreeDoc(src);
  if (failed) {
    if (result) xmlFreeDoc(result);
    d_->error = scope.firstErrorText(QStringLiteral("the transformation failed"));
    return false;
  }

  xmlChar* text = nullptr;
  int len = 0;
  xsltSaveResultToString(&text, &len, result, style);
  if (text) {
    d_->bytes = QByteArray(reinterpret_cast<const char*>(text), len);
    xmlFree(text);
  }
  const xmlChar* encoding = nullptr;
  XSLT_GET_IMPORT_PTR(encoding, style, encoding)
  if (isUtf8(encoding)) {
    d_->utf8 = d_->bytes;
  } else if (xmlOutputBufferPtr buf = xmlOutputBufferCreateIO(appendToArray, nullptr, &d_->utf8, nullptr)) {
    // The same result without an encoder: UTF-8, for output() as text.
    xsltSaveResultTo(buf, result, style);
    xmlOutputBufferClose(buf);
  }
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
  QSaveFile f(p);
  if (!f.open(QIODevice::WriteOnly) || f.write(d_->bytes) != d_->bytes.size() || !f.commit())
    throw Error(Error::IoFailed, QStringLiteral("the output cannot be written to %1: %2").arg(path, f.errorString()));
  return true;
}

}  // namespace qx::xml
