#include "platform/xml/detail/Parser.h"

#include "platform/xml/detail/EntityBound.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Schemas.h"

#include <QStringDecoder>

#include <libxml/entities.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace qx::xml::detail {

namespace {

enum class SourceEncoding { Utf8, Utf16LE, Utf16BE, Latin1 };

SourceEncoding detectEncoding(const QByteArray& d, int* skip) {
  *skip = 0;
  auto at = [&](int i) { return i < d.size() ? static_cast<unsigned char>(d[i]) : 0x100u; };
  if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    *skip = 3;
    return SourceEncoding::Utf8;
  }
  if (at(0) == 0xFF && at(1) == 0xFE) {
    *skip = 2;
    return SourceEncoding::Utf16LE;
  }
  if (at(0) == 0xFE && at(1) == 0xFF) {
    *skip = 2;
    return SourceEncoding::Utf16BE;
  }
  if (at(0) == '<' && at(1) == 0) return SourceEncoding::Utf16LE;
  if (at(0) == 0 && at(1) == '<') return SourceEncoding::Utf16BE;
  // An 8-bit declaration other than UTF-8: read the line as Latin-1 rather than guess.
  const QByteArray head = d.left(200).toLower();
  if (head.startsWith("<?xml") && head.contains("encoding") && !head.contains("utf-8") && !head.contains("utf8"))
    return SourceEncoding::Latin1;
  return SourceEncoding::Utf8;
}

QString decode(const QByteArray& d, qsizetype maxBytes = -1) {
  int skip = 0;
  const SourceEncoding enc = detectEncoding(d, &skip);
  const QByteArray part = d.mid(skip, maxBytes < 0 ? -1 : maxBytes);
  switch (enc) {
    case SourceEncoding::Utf16LE:
      return QStringDecoder(QStringConverter::Utf16LE).decode(part);
    case SourceEncoding::Utf16BE:
      return QStringDecoder(QStringConverter::Utf16BE).decode(part);
    case SourceEncoding::Latin1:
      return QString::fromLatin1(part);
    case SourceEncoding::Utf8:
      break;
  }
  return QString::fromUtf8(part);
}

QString sourceLine(const QByteArray& data, int line) {
  if (line <= 0 || data.isEmpty()) return {};
  const QString text = decode(data);
  qsizetype start = 0;
  for (int i = 1; i < line; ++i) {
    start = text.indexOf(u'\n', start);
    if (start < 0) return {};
    ++start;
  }
  qsizetype end = text.indexOf(u'\n', start);
  if (end < 0) end = text.size();
  QString l = text.mid(start, end - start);
  if (l.endsWith(u'\r')) l.chop(1);
  return l;
}

// The text between "<?xml" and "?>" of the source, as written.
QString declarationContent(const QByteArray& data) {
  const QString head = decode(data, 1024);
  if (!head.startsWith(QLatin1String("<?xml"))) return {};
  const qsizetype end = head.indexOf(QLatin1String("?>"));
  if (end < 0) return {};
  return head.mid(5, end - 5).trimmed();
}

bool isBlank(const xmlChar* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
  return true;
}

// Drops text nodes that hold only white space, except where xml:space="preserve" applies.
void stripBlankText(xmlDocPtr doc) {
  std::vector<std::pair<xmlNodePtr, bool>> stack;
  stack.emplace_back(reinterpret_cast<xmlNodePtr>(doc), false);
  while (!stack.empty()) {
    auto [parent, preserve] = stack.back();
    stack.pop_back();
    for (xmlNodePtr c = parent->children; c;) {
      xmlNodePtr next = c->next;
      if (c->type == XML_TEXT_NODE) {
        if (!preserve && isBlank(c->content)) {
          xmlUnlinkNode(c);
          xmlFreeNode(c);
        }
      } else if (c->type == XML_ELEMENT_NODE && c->children) {
        bool p = preserve;
        for (xmlAttrPtr a = c->properties; a; a = a->next)
          if (a->ns && xmlStrEqual(a->name, BAD_CAST "space") && xmlStrEqual(a->ns->href, XML_XML_NAMESPACE) &&
              a->children && a->children->content) {
            if (xmlStrEqual(a->children->content, BAD_CAST "preserve"))
              p = true;
            else if (xmlStrEqual(a->children->content, BAD_CAST "default"))
              p = false;
          }
        stack.emplace_back(c, p);
      }
      c = next;
    }
  }
}

// libxml2, when it does not substitute entities, keeps "&" of a namespace name in its internal
// form "&#38;" (a value cannot hold that text otherwise); namespace names get their "&" back.
// True when some namespace name needs escaping when written.
bool fixNamespaceNames(xmlDocPtr doc) {
  bool unusual = false;
  walkElements(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
    for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) {
      if (ns->href && xmlStrstr(ns->href, BAD_CAST "&#38;")) {
        QByteArray href(reinterpret_cast<const char*>(ns->href));
        href.replace("&#38;", "&");
        xmlFree(const_cast<xmlChar*>(ns->href));
        ns->href = xmlStrdup(xc(href));
      }
      unusual |= namespaceNeedsEscape(ns->href);
    }
  });
  return unusual;
}

// Whether the source can declare namespaces at all (a cheap search instead of a tree walk).
bool mayDeclareNamespaces(const QByteArray& data) {
  int skip = 0;
  const SourceEncoding enc = detectEncoding(data, &skip);
  if (enc == SourceEncoding::Utf16LE || enc == SourceEncoding::Utf16BE) return true;
  return data.contains("xmlns");
}

std::vector<xmlNodePtr> entityReferences(xmlDocPtr doc) {
  std::vector<xmlNodePtr> refs;
  if (doc->intSubset || doc->extSubset)
    walk(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
      if (n->type == XML_ENTITY_REF_NODE) refs.push_back(n);
    });
  return refs;
}

// Replaces references to internal entities by their text, as a DOM shows them, so that
// XPath, XSLT and the saved text see plain content. References to external entities stay as
// they are: their content is never fetched. False when the expansion would exceed the budget
// (bytes of text and nodes made).
bool expandInternalEntities(xmlDocPtr doc, std::vector<xmlNodePtr> refs, qint64 budget) {
  if (refs.empty()) return true;
  auto collect = [&](xmlNodePtr root) {
    walk(root, [&](xmlNodePtr n) {
      if (n->type == XML_ENTITY_REF_NODE) refs.push_back(n);
      budget -= 1 + (n->type == XML_TEXT_NODE ? xmlStrlen(n->content) : 0);
    });
  };
  std::vector<xmlNodePtr> parents;
  while (!refs.empty()) {
    xmlNodePtr r = refs.back();
    refs.pop_back();
    xmlEntityPtr ent = xmlGetDocEntity(doc, r->name);
    if (!ent || ent->etype != XML_INTERNAL_GENERAL_ENTITY) continue;
    xmlNodePtr list = nullptr;
    if (ent->children)
      list = xmlDocCopyNodeList(doc, ent->children);
    else if (ent->content && *ent->content)
      list = xmlStringGetNodeList(doc, ent->content);
    for (xmlNodePtr c = list; c; c = c->next) collect(c);
    if (budget < 0) {
      xmlFreeNodeList(list);
      return false;
    }
    xmlNodePtr parent = r->parent;
    for (xmlNodePtr c = list; c;) {
      xmlNodePtr next = c->next;
      c->parent = parent;
      c->next = r;
      c->prev = r->prev;
      if (r->prev)
        r->prev->next = c;
      else
        parent->children = c;
      r->prev = c;
      c = next;
    }
    xmlUnlinkNode(r);
    xmlFreeNode(r);
    parents.push_back(parent);
  }
  // Neighbouring text becomes one text node again.
  for (xmlNodePtr p : parents)
    for (xmlNodePtr c = p->children; c && c->next;) {
      if (c->type == XML_TEXT_NODE && c->next->type == XML_TEXT_NODE && c->name == c->next->name) {
        xmlNodePtr second = c->next;
        xmlNodeAddContent(c, second->content);
        xmlUnlinkNode(second);
        xmlFreeNode(second);
      } else {
        c = c->next;
      }
    }
  return true;
}

void addDeclarationNode(xmlDocPtr doc, const QByteArray& data) {
  QString content = declarationContent(data);
  if (content.isEmpty()) {
    content = QStringLiteral("version=\"%1\"").arg(toQString(doc->version ? doc->version : BAD_CAST "1.0"));
    if (doc->encoding) content += QStringLiteral(" encoding=\"%1\"").arg(toQString(doc->encoding));
    if (doc->standalone >= 0) content += doc->standalone ? QStringLiteral(" standalone=\"yes\"") : QStringLiteral(" standalone=\"no\"");
  }
  const QByteArray c = content.toUtf8();
  xmlNodePtr pi = xmlNewDocPI(doc, BAD_CAST "xml", xc(c));
  if (!pi) throw std::bad_alloc();
  pi->parent = reinterpret_cast<xmlNodePtr>(doc);
  pi->next = doc->children;
  if (doc->children)
    doc->children->prev = pi;
  else
    doc->last = pi;
  doc->children = pi;
}

// xmlCtxtReadMemory without its copy of the whole input: the parser takes the caller's bytes
// in chunks, as it reads a file, into a buffer it keeps small.
struct ChunkReader {
  const char* next;
  qsizetype left;
};

int readChunk(void* context, char* buffer, int length) {
  auto* r = static_cast<ChunkReader*>(context);
  const int n = int(std::min<qsizetype>(length, r->left));
  std::memcpy(buffer, r->next, size_t(n));
  r->next += n;
  r->left -= n;
  return n;
}

xmlDocPtr readInChunks(xmlParserCtxtPtr ctxt, const QByteArray& data, const char* url, const char* encoding,
                      int options) {
  ChunkReader reader{data.constData(), data.size()};
  return xmlCtxtReadIO(ctxt, readChunk, nullptr, &reader, url, encoding, options);
}

}  // namespace

ParseError makeParseError(const Message* m, const QString& fallback, int fallbackCode, const QByteArray& source,
                          const QString& url) {
  ParseError e;
  e.url = url;
  if (m) {
    e.errorCode = m->code > 0 ? m->code : fallbackCode;
    e.reason = m->text.isEmpty() ? fallback : m->text;
    e.line = m->line;
    e.linepos = m->column;
  } else {
    e.errorCode = fallbackCode;
    e.reason = fallback;
  }
  if (e.line > 0) e.srcText = sourceLine(source, e.line);
  return e;
}

xmlDocPtr parseTree(const QByteArray& data, const QString& url, bool decodedText, const ParseSettings& settings,
                    ParseError& error, bool* unusualNamespaces) {
  ErrorScope scope;
  if (unusualNamespaces) *unusualNamespaces = false;
  error = ParseError{};
  if (data.size() > INT_MAX) {
    error = makeParseError(nullptr, QStringLiteral("the document is too large"), XML_ERR_NO_MEMORY, {}, url);
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw std::bad_alloc();
  int options = XML_PARSE_NONET;
  if (settings.resolveExternals) options |= XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR;
  if (decodedText) options |= XML_PARSE_IGNORE_ENC;
  const QByteArray u = url.toUtf8();
  xmlDocPtr doc;
  {
    DtdLoadPermit permit(settings.resolveExternals ? ctxt : nullptr);
    doc = readInChunks(ctxt, data, url.isEmpty() ? nullptr : u.constData(), decodedText ? "UTF-8" : nullptr, options);
  }
  const bool wellFormed = ctxt->wellFormed;
  xmlFreeParserCtxt(ctxt);
  if (!doc || !wellFormed) {
    if (doc) xmlFreeDoc(doc);
    const Message* m = scope.first(XML_ERR_FATAL);
    if (!m) m = scope.first(XML_ERR_ERROR);
    error = makeParseError(m, QStringLiteral("the document could not be parsed"), XML_ERR_DOCUMENT_EMPTY, data, url);
    return nullptr;
  }
  dropIdTables(doc);
  if (settings.resolveExternals && doc->intSubset && (doc->intSubset->SystemID || doc->intSubset->ExternalID) &&
      !doc->extSubset) {
    const QString id = toQString(doc->intSubset->SystemID ? doc->intSubset->SystemID : doc->intSubset->ExternalID);
    xmlFreeDoc(doc);
    error = makeParseError(nullptr, QStringLiteral("the document type definition \"%1\" could not be loaded").arg(id),
                           XML_IO_LOAD_ERROR, data, url);
    return nullptr;
  }
  // Bounded before anything reads the tree: validation expands entity references as it goes.
  if (!entityExpansionFits(doc, entityExpansionLimit(data.size()))) {
    xmlFreeDoc(doc);
    error = makeParseError(nullptr,
                           QStringLiteral("the document's entity references expand to more than %1 MB, the most a "
                                          "document of its size may hold")
                               .arg(entityExpansionLimit(data.size()) >> 20),
                           XML_ERR_ENTITY_LOOP, data, url);
    return nullptr;
  }
  if (settings.validateOnParse) {
    ParseError v;
    if (settings.schemas && !settings.schemas->entries.empty())
      v = validateWithSchemas(*settings.schemas, doc, data);
    else if (hasUsableDtd(doc))
      v = validateWithDtd(doc, data);
    if (v.errorCode != 0) {
      xmlFreeDoc(doc);
      v.url = url;
      error = v;
      return nullptr;
    }
  }
  if (!expandInternalEntities(doc, entityReferences(doc), 8 * qint64(data.size()) + (16 << 20))) {
    xmlFreeDoc(doc);
    error = makeParseError(nullptr, QStringLiteral("the entities of the document expand beyond the allowed size"),
                           XML_ERR_ENTITY_LOOP, data, url);
    return nullptr;
  }
  if (mayDeclareNamespaces(data) && fixNamespaceNames(doc) && unusualNamespaces) *unusualNamespaces = true;
  if (!settings.preserveWhiteSpace) stripBlankText(doc);
  if (doc->standalone != -1) addDeclarationNode(doc, data);
  return doc;
}

bool loadInto(DocCore* core, const QByteArray& data, const QString& url, bool decodedText) {
  ParseSettings s;
  s.preserveWhiteSpace = core->preserveWhiteSpace;
  s.validateOnParse = core->validateOnParse;
  s.resolveExternals = core->resolveExternals;
  s.schemas = core->schemas;
  ParseError err;
  bool unusual = false;
  if (xmlDocPtr t = parseTree(data, url, decodedText, s, err, &unusual)) {
    installTree(core, t);
    treeOf(t)->unusualNamespaces = unusual;
    core->parseError = ParseError{};
    return true;
  }
  installTree(core, newEmptyTree());
  core->parseError = err;
  return false;
}

}  // namespace qx::xml::detail
