#include "platform/xml/detail/Parser.h"

#include "platform/xml/detail/EntityBound.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Schemas.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <libxml/dict.h>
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
  // Every name of the tree is in its dictionary: without "space" there, no attribute needs a look.
  const bool maySetSpace = !doc->dict || xmlDictExists(doc->dict, BAD_CAST "space", 5);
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
        for (xmlAttrPtr a = maySetSpace ? c->properties : nullptr; a; a = a->next)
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
bool mayDeclareNamespaces(ParseSource& source) {
  int skip = 0;
  const SourceEncoding enc = detectEncoding(source.head(), &skip);
  if (enc == SourceEncoding::Utf16LE || enc == SourceEncoding::Utf16BE) return true;
  return source.mentionsXmlns();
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

// Bytes kept from the start of a source: the encoding and the XML declaration are read there.
constexpr qsizetype kHeadSize = 4096;
// Characters of a string encoded at a time where they do not go straight into the parser's
// buffer.
constexpr qsizetype kPieceLength = 16384;
// Reads of at least this many bytes end where no name does (ParseSource::next).
constexpr qsizetype kNameSafeRead = 64;

// Whether a read may end after the byte: an ASCII byte other than a letter, a digit or one of
// "_:.-" ends any name it follows (the bytes of a multi-byte UTF-8 character are all above ASCII;
// input libxml2 converts from another encoding may be cut anywhere), except "?" and "/", which
// begin the two-byte ends "?>" and "/>".
bool endsRead(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80 || u == '?' || u == '/') return false;
  return !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == ':' ||
           u == '.' || u == '-');
}

// Whether "xmlns" occurs in the bytes; a search for its first letter finds the few candidates
// fast.
bool containsXmlns(const char* bytes, qsizetype n) {
  const char* end = bytes + n;
  for (const char* p = bytes; end - p >= 5; ++p) {
    p = static_cast<const char*>(std::memchr(p, 'x', size_t(end - p - 4)));
    if (!p) return false;
    if (std::memcmp(p, "xmlns", 5) == 0) return true;
  }
  return false;
}

}  // namespace

void dropBlankText(xmlDocPtr doc) { stripBlankText(doc); }

void addXmlDeclaration(xmlDocPtr doc, const QByteArray& head) { addDeclarationNode(doc, head); }

ParseSource::ParseSource(const QByteArray& bytes) : kind_(Kind::Bytes), bytes_(bytes) {}

ParseSource::ParseSource(QStringView text) : kind_(Kind::Text), text_(text) {}

ParseSource::ParseSource(QFile* file) : kind_(Kind::File), file_(file) {}

bool ParseSource::tooLarge() const {
  switch (kind_) {
    case Kind::Bytes: return bytes_.size() > INT_MAX;
    case Kind::File: return file_->size() > INT_MAX;
    case Kind::Text: break;
  }
  // Every character is one byte of UTF-8 at least, three at most (a pair of surrogates four).
  if (text_.size() > INT_MAX) return true;
  if (text_.size() <= INT_MAX / 3) return false;
  return QStringView(text_).toUtf8().size() > INT_MAX;
}

bool ParseSource::readFailed() const { return failed_; }

qsizetype ParseSource::next(char* buffer, qsizetype length) {
  if (failed_ || length <= 0) return failed_ ? -1 : 0;
  // What the last read held back comes first.
  qsizetype n = std::min(length, held_.size());
  std::memcpy(buffer, held_.constData(), size_t(n));
  held_.remove(0, n);
  if (n < length && !atEnd_) {
    const qsizetype m = nextOfSource(buffer + n, length - n);
    if (m < 0) return -1;
    if (m == 0) atEnd_ = true;
    n += m;
  }
  if (n == 0) return 0;
  // libxml2 (2.9) misreads a long name of multi-byte characters when a read ends inside it
  // (the parse fails, "not proper UTF-8"), and a processing instruction with such a target when
  // a read ends between its "?" and ">" ("space expected"): a read ends after the last end of
  // markup or white space, and the rest waits for the next one. Reads of a few bytes (the
  // encoding's detection) and the last one are handed out whole.
  if (!atEnd_ && length >= kNameSafeRead) {
    qsizetype end = n;
    while (end > kNameSafeRead / 2 && !endsRead(buffer[end - 1])) --end;
    if (end > kNameSafeRead / 2 && end < n) {
      held_.prepend(buffer + end, n - end);
      n = end;
    }
  }
  note(buffer, n);
  return n;
}

qsizetype ParseSource::nextOfSource(char* buffer, qsizetype length) {
  qsizetype n = 0;
  switch (kind_) {
    case Kind::Bytes:
      n = std::min(length, bytes_.size() - pos_);
      std::memcpy(buffer, bytes_.constData() + pos_, size_t(n));
      pos_ += n;
      break;
    case Kind::Text:
      n = nextOfText(buffer, length);
      break;
    case Kind::File:
      n = file_->read(buffer, length);
      if (n < 0) {
        failed_ = true;
        return -1;
      }
      break;
  }
  return n;
}

qsizetype ParseSource::nextOfText(char* buffer, qsizetype length) {
  if (piecePos_ == bytes_.size()) {
    if (pos_ == text_.size()) return 0;
    // A piece never ends between the two halves of a surrogate pair, so the pieces together
    // are the string's UTF-8.
    auto pieceEnd = [&](qsizetype most) {
      qsizetype end = std::min(pos_ + std::max<qsizetype>(most, 0), text_.size());
      if (end > pos_ && end < text_.size() && text_[end - 1].isHighSurrogate() && text_[end].isLowSurrogate()) --end;
      return end;
    };
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype end = pieceEnd(length / 3 - 1);  // what surely fits (requiredSpace)
    if (end > pos_ && encoder.requiredSpace(end - pos_) <= length) {
      // Straight into the parser's buffer. A lone surrogate, which this encoder writes
      // as U+FFFD where QString::toUtf8 writes '?', sends the piece the other way.
      const QStringView piece = text_.sliced(pos_, end - pos_);
      char* written = encoder.appendToBuffer(buffer, piece);
      pos_ = end;
      if (!encoder.hasError()) return written - buffer;
      bytes_ = piece.toUtf8();
    } else {
      const qsizetype other = pieceEnd(kPieceLength);
      bytes_ = text_.sliced(pos_, other - pos_).toUtf8();
      pos_ = other;
    }
    piecePos_ = 0;
  }
  const qsizetype n = std::min(length, bytes_.size() - piecePos_);
  std::memcpy(buffer, bytes_.constData() + piecePos_, size_t(n));
  piecePos_ += n;
  return n;
}

void ParseSource::note(const char* bytes, qsizetype n) {
  if (head_.size() < kHeadSize) head_.append(bytes, std::min(n, kHeadSize - head_.size()));
  size_ += n;
  if (xmlns_) return;
  // "xmlns" across the end of the last chunk and the start of this one.
  char joint[8];
  const int first = int(std::min<qsizetype>(n, 4));
  std::memcpy(joint, tail_, size_t(tailSize_));
  std::memcpy(joint + tailSize_, bytes, size_t(first));
  xmlns_ = containsXmlns(joint, tailSize_ + first) || containsXmlns(bytes, n);
  const int keep = int(std::min<qsizetype>(tailSize_ + first, 4));
  if (n >= 4) {
    std::memcpy(tail_, bytes + n - 4, 4);
  } else {
    std::memmove(tail_, joint + tailSize_ + first - keep, size_t(keep));
  }
  tailSize_ = keep;
}

int ParseSource::read(void* context, char* buffer, int length) {
  return int(static_cast<ParseSource*>(context)->next(buffer, length));
}

void ParseSource::readToEnd() {
  char scratch[16384];
  while (next(scratch, sizeof scratch) > 0) {
  }
}

const QByteArray& ParseSource::head() {
  if (head_.size() < kHeadSize) readToEnd();
  return head_;
}

qint64 ParseSource::size() {
  readToEnd();
  return size_;
}

bool ParseSource::mentionsXmlns() {
  if (!xmlns_) readToEnd();
  return xmlns_;
}

QByteArray ParseSource::whole() {
  switch (kind_) {
    case Kind::Bytes: return bytes_;
    case Kind::Text: return text_.toUtf8();
    case Kind::File: break;
  }
  if (!file_->seek(0)) return {};
  return file_->readAll();
}

namespace {

// The error with the line it names taken from the source.
ParseError withSourceLine(ParseError e, ParseSource& source) {
  if (e.line > 0) e.srcText = sourceLine(source.whole(), e.line);
  return e;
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

xmlDocPtr parseTree(ParseSource& source, const QString& url, bool decodedText, const ParseSettings& settings,
                    ParseError& error, bool* unusualNamespaces) {
  ErrorScope scope;
  if (unusualNamespaces) *unusualNamespaces = false;
  error = ParseError{};
  if (source.tooLarge()) {
    error = makeParseError(nullptr, QStringLiteral("the document is too large"), XML_ERR_NO_MEMORY, {}, url);
    return nullptr;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) throw std::bad_alloc();
  // Short texts (attribute values above all) are kept inside their nodes rather than in
  // allocations of their own; what is parsed is the same.
  int options = XML_PARSE_NONET | XML_PARSE_COMPACT;
  if (settings.resolveExternals) options |= XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR;
  if (decodedText) options |= XML_PARSE_IGNORE_ENC;
  const QByteArray u = url.toUtf8();
  xmlDocPtr doc;
  {
    DtdLoadPermit permit(settings.resolveExternals ? ctxt : nullptr);
    doc = xmlCtxtReadIO(ctxt, ParseSource::read, nullptr, &source, url.isEmpty() ? nullptr : u.constData(),
                        decodedText ? "UTF-8" : nullptr, options);
  }
  const bool wellFormed = ctxt->wellFormed;
  xmlFreeParserCtxt(ctxt);
  if (!doc || !wellFormed) {
    if (doc) xmlFreeDoc(doc);
    const Message* m = scope.first(XML_ERR_FATAL);
    if (!m) m = scope.first(XML_ERR_ERROR);
    error = withSourceLine(
        makeParseError(m, QStringLiteral("the document could not be parsed"), XML_ERR_DOCUMENT_EMPTY, {}, url), source);
    return nullptr;
  }
  dropIdTables(doc);
  if (settings.resolveExternals && doc->intSubset && (doc->intSubset->SystemID || doc->intSubset->ExternalID) &&
      !doc->extSubset) {
    const QString id = toQString(doc->intSubset->SystemID ? doc->intSubset->SystemID : doc->intSubset->ExternalID);
    xmlFreeDoc(doc);
    error = makeParseError(nullptr, QStringLiteral("the document type definition \"%1\" could not be loaded").arg(id),
                           XML_IO_LOAD_ERROR, {}, url);
    return nullptr;
  }
  const qint64 sourceSize = source.size();
  // Bounded before anything reads the tree: validation expands entity references as it goes.
  if (!entityExpansionFits(doc, entityExpansionLimit(sourceSize))) {
    xmlFreeDoc(doc);
    error = makeParseError(nullptr,
                           QStringLiteral("the document's entity references expand to more than %1 MB, the most a "
                                          "document of its size may hold")
                               .arg(entityExpansionLimit(sourceSize) >> 20),
                           XML_ERR_ENTITY_LOOP, {}, url);
    return nullptr;
  }
  if (settings.validateOnParse) {
    ParseError v;
    if (settings.schemas && !settings.schemas->entries.empty())
      v = validateWithSchemas(*settings.schemas, doc);
    else if (hasUsableDtd(doc))
      v = validateWithDtd(doc);
    if (v.errorCode != 0) {
      xmlFreeDoc(doc);
      v.url = url;
      error = withSourceLine(v, source);
      return nullptr;
    }
  }
  if (!expandInternalEntities(doc, entityReferences(doc), 8 * sourceSize + (16 << 20))) {
    xmlFreeDoc(doc);
    error = makeParseError(nullptr, QStringLiteral("the entities of the document expand beyond the allowed size"),
                           XML_ERR_ENTITY_LOOP, {}, url);
    return nullptr;
  }
  if (mayDeclareNamespaces(source) && fixNamespaceNames(doc) && unusualNamespaces) *unusualNamespaces = true;
  if (!settings.preserveWhiteSpace) stripBlankText(doc);
  if (doc->standalone != -1) addDeclarationNode(doc, source.head());
  return doc;
}

bool loadInto(DocCore* core, ParseSource& source, const QString& url, bool decodedText) {
  ParseSettings s;
  s.preserveWhiteSpace = core->preserveWhiteSpace;
  s.validateOnParse = core->validateOnParse;
  s.resolveExternals = core->resolveExternals;
  s.schemas = core->schemas;
  ParseError err;
  bool unusual = false;
  if (xmlDocPtr t = parseTree(source, url, decodedText, s, err, &unusual)) {
    installTree(core, t);
    treeOf(t)->unusualNamespaces = unusual;
    core->parseError = ParseError{};
    return true;
  }
  installTree(core, newEmptyTree());
  core->parseError = err;
  return false;
}

bool loadInto(DocCore* core, const QByteArray& data, const QString& url, bool decodedText) {
  ParseSource source(data);
  return loadInto(core, source, url, decodedText);
}

}  // namespace qx::xml::detail
