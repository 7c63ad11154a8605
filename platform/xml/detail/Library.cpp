/*
 * Routes what libxml2 and libxslt report, and the external resources they ask for, through state
 * kept per thread. The innermost ErrorScope receives the messages, and its presence also decides
 * whose loading rules apply: without one, a request goes to the loader installed earlier. The
 * permit objects open the entity loader for a while and restore the previous state when destroyed.
 * Scopes and permits must therefore end in reverse order of creation, on the thread that made
 * them.
 */
#include "platform/xml/detail/Library.h"

#include "platform/xml/Error.h"
#include "platform/xml/ForbiddenCharacters.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace qx::xml::detail {

namespace {

thread_local ErrorScope* tScope = nullptr;
thread_local xmlParserCtxtPtr tDtdCtxt = nullptr;
thread_local bool tLocalFiles = false;
thread_local bool tThreadReady = false;

// The loaders that were installed before the layer's; code outside the layer keeps them.
xmlExternalEntityLoader gOuterEntityLoader = nullptr;
xsltDocLoaderFunc gOuterDocLoader = nullptr;

// A scope keeps this many messages at most: a bad document can raise very many.
constexpr std::size_t kMaxMessages = 64;

QString trimmed(QString s) {
  while (!s.isEmpty() && (s.back() == u'\n' || s.back() == u'\r')) s.chop(1);
  return s;
}

// Copies each string, since the xmlError belongs to the library and is reused for the next
// message. Parser errors carry their column in int2.
void structuredHandler(void*, xmlErrorPtr e) {
  if (!tScope || !e) return;
  Message m;
  m.code = e->code;
  m.level = e->level;
  m.domain = e->domain;
  m.line = e->line;
  m.column = e->int2;
  m.text = trimmed(QString::fromUtf8(e->message ? e->message : ""));
  m.file = QString::fromUtf8(e->file ? e->file : "");
  tScope->add(std::move(m));
}

void genericHandler(void*, const char* fmt, ...) {
  if (!tScope) return;
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  tScope->addGenericText(QString::fromUtf8(buf));
}

bool isNetworkUrl(const char* url) {
  if (!url) return false;
  const QByteArray u(url);
  const int colon = u.indexOf(':');
  if (colon <= 1) return false;  // no scheme, or a drive letter
  for (int i = 0; i < colon; ++i) {
    const char c = u[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      return false;
  }
  return !u.left(colon).toLower().startsWith("file");
}

// Every external resource the parsers ask for passes here. General external entities are
// never loaded; the DTD is loaded only for a parse that was given a DtdLoadPermit; schema
// imports only under a LocalFilePermit; network resources never.
xmlParserInputPtr entityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
  if (!tScope && gOuterEntityLoader) return gOuterEntityLoader(url, id, ctxt);
  // inSubset is non-zero only while the parser is inside the DTD, so an entity referenced in
  // content is refused even under a permit. The null test matters because tDtdCtxt is null without
  // a permit and would equal a null ctxt.
  const bool allowed = tLocalFiles || (ctxt != nullptr && ctxt == tDtdCtxt && ctxt->inSubset != 0);
  if (allowed && url && !isNetworkUrl(url)) return xmlNoNetExternalEntityLoader(url, id, ctxt);
  // Recorded as a warning, so a search for errors passes over the refusal.
  if (tScope) {
    Message m;
    m.code = XML_IO_LOAD_ERROR;
    m.level = XML_ERR_WARNING;
    m.domain = XML_FROM_IO;
    m.text = QStringLiteral("external resource not loaded: %1").arg(QString::fromUtf8(url ? url : id ? id : ""));
    tScope->add(std::move(m));
  }
  return nullptr;
}

void initThread() {
  if (tThreadReady) return;
  xmlSetStructuredErrorFunc(nullptr, structuredHandler);
  xmlSetGenericErrorFunc(nullptr, genericHandler);
  tThreadReady = true;
}

// Loads documents for libxslt (xsl:import, xsl:include, document()): local files only, parsed
// with the same safe options as every other document (no network, no external entities).
xmlDocPtr xsltDocumentLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* transformCtxt, xsltLoadType type) {
  if (!tScope && gOuterDocLoader) return gOuterDocLoader(uri, dict, options, transformCtxt, type);
  if (!uri || isNetworkUrl(reinterpret_cast<const char*>(uri))) return nullptr;
  // The context is a transformation only for document(); for imports and includes it is a style
  // sheet, so the cast must stay behind this test.
  if (type == XSLT_LOAD_DOCUMENT && transformCtxt) {
    auto* tctxt = static_cast<xsltTransformContextPtr>(transformCtxt);
    if (tctxt->sec && xsltCheckRead(static_cast<xsltSecurityPrefsPtr>(tctxt->sec), tctxt, uri) == 0) return nullptr;
  }
  const QString path = localPath(QString::fromUtf8(reinterpret_cast<const char*>(uri)));
  if (path.isEmpty()) return nullptr;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray data = f.readAll();
  // The parser takes the length as an int.
  if (data.size() > INT_MAX) return nullptr;
  xmlParserCtxtPtr pctxt = xmlNewParserCtxt();
  if (!pctxt) return nullptr;
  if (dict) {
    // Imported style sheets share the importing style sheet's dictionary.
    if (pctxt->dict) xmlDictFree(pctxt->dict);
    // The extra reference balances the one that freeing the parser context drops.
    pctxt->dict = dict;
    xmlDictReference(dict);
  }
  // Passing the URI as the base lets relative references inside the document resolve. CDATA
  // sections become plain text nodes.
  xmlDocPtr doc = xmlCtxtReadMemory(pctxt, data.constData(), int(data.size()), reinterpret_cast<const char*>(uri),
                                    nullptr, XML_PARSE_NONET | XML_PARSE_NOCDATA);
  if (doc && !pctxt->wellFormed) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  xmlFreeParserCtxt(pctxt);
  return doc;
}

}  // namespace

void ensureInitialised() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    // These defaults reach threads started later; initThread sets the handlers of a thread that
    // already has its own.
    xmlThrDefSetStructuredErrorFunc(nullptr, structuredHandler);
    xmlThrDefSetGenericErrorFunc(nullptr, genericHandler);
    // The layer's loaders apply to the layer's own calls (those run inside an ErrorScope).
    gOuterEntityLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(entityLoader);
    xsltInit();
    xsltSetGenericErrorFunc(nullptr, genericHandler);
    // Saved before the replacement; read afterwards, it would be xsltDocumentLoader itself, which
    // would then call itself without end outside a scope.
    gOuterDocLoader = xsltDocDefaultLoader;
    xsltSetLoaderFunc(xsltDocumentLoader);
    // Style sheets may read local files (imports, document()) but never write files, create
    // folders or use the network; the layer writes transformation output itself.
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
    // The preferences are not freed here, because libxslt keeps the pointer as its default.
    xsltSetDefaultSecurityPrefs(prefs);
  });
  initThread();
}

ErrorScope::ErrorScope() : outer_(nullptr) {
  ensureInitialised();
  outer_ = tScope;
  tScope = this;
}

ErrorScope::~ErrorScope() { tScope = outer_; }

void ErrorScope::add(Message m) {
  if (messages_.size() < kMaxMessages) messages_.push_back(std::move(m));
}

// libxslt may send one message in several pieces, so text waits for its line break: "bad " then
// "name\nnext" adds "bad name" and leaves "next" pending. Code -1 makes makeParseError use its
// fallback code.
void ErrorScope::addGenericText(const QString& text) {
  pendingGeneric_ += text;
  qsizetype nl;
  while ((nl = pendingGeneric_.indexOf(u'\n')) >= 0) {
    const QString line = pendingGeneric_.left(nl).trimmed();
    pendingGeneric_.remove(0, nl + 1);
    if (line.isEmpty()) continue;
    Message m;
    m.code = -1;
    m.level = XML_ERR_ERROR;
    m.text = line;
    add(std::move(m));
  }
}

const Message* ErrorScope::first(int minLevel) const {
  for (const Message& m : messages_)
    if (m.level >= minLevel) return &m;
  return nullptr;
}

// Fatal is asked for separately because first(XML_ERR_ERROR) would return an ordinary error that
// arrived earlier. A generic line still without its line break is the last resort before the
// fallback.
QString ErrorScope::firstErrorText(const QString& fallback) const {
  if (const Message* m = first(XML_ERR_FATAL)) return m->text;
  if (const Message* m = first(XML_ERR_ERROR)) return m->text;
  if (!pendingGeneric_.trimmed().isEmpty()) return pendingGeneric_.trimmed();
  return fallback;
}

// A null context, as parseTree passes when externals are not resolved, suspends any outer permit.
DtdLoadPermit::DtdLoadPermit(xmlParserCtxtPtr ctxt) : outer_(tDtdCtxt) { tDtdCtxt = ctxt; }
DtdLoadPermit::~DtdLoadPermit() { tDtdCtxt = outer_; }

LocalFilePermit::LocalFilePermit() : outer_(tLocalFiles) { tLocalFiles = true; }
LocalFilePermit::~LocalFilePermit() { tLocalFiles = outer_; }

// The existence test comes first because a backslash can be part of a file name on Unix; otherwise
// "a\b.xsd" becomes "a/b.xsd".
QString localPath(const QString& fileOrUrl) {
  if (fileOrUrl.isEmpty()) return {};
  if (fileOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return QUrl(fileOrUrl).toLocalFile();
  if (isNetworkUrl(fileOrUrl.toUtf8().constData())) return {};
  if (fileOrUrl.contains(u'\\') && !QFileInfo::exists(fileOrUrl)) {
    QString p = fileOrUrl;
    p.replace(u'\\', u'/');
    return p;
  }
  return fileOrUrl;
}

// The message names the offending UTF-16 unit in at least four hex digits: a character of value 1
// is shown as U+0001.
QByteArray documentText(const QString& text) {
  const qsizetype bad = firstForbiddenCharacter(text);
  if (bad >= 0)
    throw Error(Error::InvalidArgument,
                QStringLiteral("the text holds a character that XML does not allow (U+%1)")
                    .arg(QString::number(text.at(bad).unicode(), 16).toUpper().rightJustified(4, u'0')));
  return text.toUtf8();
}

QString toQString(const xmlChar* s) {
  if (!s) return {};
  QString r = QString::fromUtf8(reinterpret_cast<const char*>(s));
  if (r.isNull()) r = QStringLiteral("");
  return r;
}

// len counts bytes of UTF-8, not characters.
QString toQString(const xmlChar* s, int len) {
  if (!s) return {};
  QString r = QString::fromUtf8(reinterpret_cast<const char*>(s), len);
  if (r.isNull()) r = QStringLiteral("");
  return r;
}

}  // namespace qx::xml::detail
