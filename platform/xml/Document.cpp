/*
 * Puts a DOM interface over a libxml2 tree. A Document is a counted handle to a DocCore, which
 * holds the tree, the last parse error and the load and selection properties, so a change through
 * one handle shows in the others. Nearly every method first goes through core(), which throws on
 * an empty handle. The loads turn their input into bytes or a ParseSource and end in loadInto, or
 * in loadFailure when the input cannot be read; saving streams the serialised tree to a file. The
 * create methods check names and text before libxml2 builds a node, which belongs to this document
 * but has no parent yet.
 */
#include "platform/xml/Document.h"

#include "platform/xml/detail/Access.h"
#include "platform/xml/detail/Library.h"
#include "platform/xml/detail/Parser.h"
#include "platform/xml/detail/Schemas.h"
#include "platform/xml/detail/Serializer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace qx::xml {

using namespace detail;

namespace {

// With qualified set, one colon between two names is allowed, as in "a:b". The result is the name
// in UTF-8, the form libxml2 takes.
QByteArray validName(const QString& name, bool qualified) {
  const QByteArray n = name.toUtf8();
  if ((qualified ? xmlValidateQName(xc(n), 0) : xmlValidateName(xc(n), 0)) != 0)
    throw Error(Error::InvalidName, QStringLiteral("not a valid XML name: ") + name);
  return n;
}

// The libxml2 constructors return null when memory runs out; throwing here keeps that from looking
// like an ordinary empty node.
Node wrap(xmlNodePtr n) {
  if (!n) throw std::bad_alloc();
  return NodeAccess::wrap(n);
}

// A failed load also replaces the old content: the tree becomes empty before the error is
// recorded. The result is always false, so callers can return the call itself.
bool loadFailure(DocCore* core, int code, const QString& reason, const QString& url) {
  installTree(core, newEmptyTree());
  core->parseError = ParseError{};
  core->parseError.errorCode = code;
  core->parseError.reason = reason;
  core->parseError.url = url;
  return false;
}

}  // namespace

Document::Document(DocCore* core) {
  if (core) {
    retain(core);
    d_ = core;
  }
}

// The new handle shares the core the node belongs to; nothing is copied. An empty node leaves an
// empty handle, on which later calls throw EmptyObject.
Document::Document(const Node& documentNode) {
  xmlNodePtr n = NodeAccess::raw(documentNode);
  if (!n) return;
  if (!isDocNode(n)) throw Error(Error::WrongNodeType, QStringLiteral("the node is not a document"));
  d_ = coreOf(n);
  retain(d_);
}

Document Document::create() { return Document(newCore()); }

DocCore* Document::core() const {
  if (!d_) throw Error(Error::EmptyObject, QStringLiteral("the document is empty"));
  return d_;
}

bool Document::load(const QString& fileOrUrl) {
  DocCore* c = core();
  const QString path = localPath(fileOrUrl);
  if (path.isEmpty())
    return loadFailure(c, XML_IO_NETWORK_ATTEMPT, QStringLiteral("only local files can be loaded"), fileOrUrl);
  const QFileInfo info(path);
  if (info.isDir()) return loadFailure(c, XML_IO_LOAD_ERROR, QStringLiteral("the path is a folder"), fileOrUrl);
  QFile f(path);
  // Unbuffered: the parser reads the file in chunks of its own, straight into its buffer.
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return loadFailure(c, XML_IO_LOAD_ERROR, QStringLiteral("the file cannot be opened: ") + f.errorString(), fileOrUrl);
  auto readFailure = [&] {
    return loadFailure(c, XML_IO_LOAD_ERROR, QStringLiteral("the file cannot be read: ") + f.errorString(), fileOrUrl);
  };
  if (f.isSequential()) {
    // A pipe or a device is read whole first: it cannot be read again for an error's line.
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) return readFailure();
    return loadInto(c, data, info.absoluteFilePath(), false);
  }
  ParseSource source(&f);
  const bool loaded = loadInto(c, source, info.absoluteFilePath(), false);
  // Checked after the parse, because the parser pulls the data itself and a read that fails midway
  // may look like the end of the file. The read failure overrides the parser's result, and
  // whatever was loaded is dropped.
  if (source.readFailed()) return readFailure();
  return loaded;
}

bool Document::loadBytes(const QByteArray& data) { return loadInto(core(), data, {}, false); }

bool Document::loadXML(const QString& text) {
  DocCore* c = core();
  QStringView t = text;
  // A byte order mark left in decoded text would stand before the XML declaration, which must come
  // first.
  if (t.startsWith(QChar(0xFEFF))) t = t.sliced(1);
  ParseSource source(t);
  return loadInto(c, source, {}, true);
}

bool Document::save(const QString& path, QString* errorText) const {
  DocCore* c = core();
  auto fail = [&](const QString& why) {
    if (errorText) *errorText = why;
    return false;
  };
  const QString p = localPath(path);
  if (p.isEmpty()) return fail(QStringLiteral("only local files can be written"));
  // QSaveFile writes to a temporary file and puts it in place of the old one in commit(), so each
  // failure before that leaves the old file untouched.
  QSaveFile f(p);
  // Unbuffered: the serialiser hands over its text in chunks of its own.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(f.errorString());
  // The text goes to the file as it is made; the file replaces the old one only when whole.
  if (!serializeTo(reinterpret_cast<xmlNodePtr>(c->doc), DeclarationForm::Utf8, &f)) {
    const QString why = f.errorString();
    f.cancelWriting();
    return fail(why);
  }
  if (!f.commit()) return fail(f.errorString());
  return true;
}

// Serialises into memory and compares sizes first, so a file of another length is not read. If the
// file is absent or unreadable, or the serialising fails, control falls through to save(), which
// then reports the reason.
bool Document::saveUnlessSame(const QString& path, QString* errorText) const {
  const QString p = localPath(path);
  QFile existing(p);
  if (!p.isEmpty() && existing.open(QIODevice::ReadOnly)) {
    QBuffer wanted;
    wanted.open(QIODevice::WriteOnly);
    if (serializeTo(reinterpret_cast<xmlNodePtr>(core()->doc), DeclarationForm::Utf8, &wanted) &&
        existing.size() == wanted.data().size() && existing.readAll() == wanted.data())
      return true;
  }
  return save(path, errorText);
}

ParseError Document::parseError() const { return core()->parseError; }

Node Document::documentElement() const { return NodeAccess::wrap(xmlDocGetRootElement(core()->doc)); }

void Document::setDocumentElement(const Node& element) {
  // Called only for its exception: an empty handle is reported before the element is looked at.
  core();
  if (element.isNull() || element.nodeType() != NodeType::Element)
    throw Error(Error::WrongNodeType, QStringLiteral("the document element must be an element"));
  Node root = documentElement();
  if (root.isNull())
    appendChild(element);
  else
    replaceChild(element, root);
}

Node Document::doctype() const {
  xmlDocPtr d = core()->doc;
  // The DTD counts only while it is a child of this document; the intSubset pointer alone does not
  // prove that.
  if (!d->intSubset || d->intSubset->parent != d) return {};
  return NodeAccess::wrap(reinterpret_cast<xmlNodePtr>(d->intSubset));
}

// A prefix gets no namespace here: "a:b" becomes the whole name of an element whose namespace is
// null. createNode with a URI splits the name instead.
Node Document::createElement(const QString& tagName) {
  xmlDocPtr d = core()->doc;
  const QByteArray n = validName(tagName, true);
  return wrap(xmlNewDocNode(d, nullptr, xc(n), nullptr));
}

Node Document::createNode(NodeType type, const QString& name, const QString& namespaceURI) {
  xmlDocPtr d = core()->doc;
  switch (type) {
    case NodeType::Element:
    case NodeType::Attribute: {
      const QByteArray q = validName(name, true);
      const QByteArray uri = documentText(namespaceURI);
      const qsizetype colon = q.indexOf(':');
      // For "a:b" the colon is at 1, which gives prefix "a" and local name "b"; for "b" it is -1,
      // so the prefix is empty and the local name is all of "b".
      const QByteArray prefix = colon > 0 ? q.left(colon) : QByteArray();
      const QByteArray local = colon > 0 ? q.mid(colon + 1) : q;
      // Without a URI the name is not split, and a prefix stays part of it.
      if (uri.isEmpty())
        return type == NodeType::Element ? createElement(name) : createAttribute(name);
      noteNamespace(d, xc(uri));
      if (prefix == "xml" && uri != reinterpret_cast<const char*>(XML_XML_NAMESPACE))
        throw Error(Error::InvalidArgument, QStringLiteral("the prefix xml belongs to the XML namespace"));
      if (type == NodeType::Element) {
        Node el = wrap(xmlNewDocNode(d, nullptr, xc(local), nullptr));
        xmlNodePtr e = NodeAccess::raw(el);
        // libxml2 predefines the prefix xml and xmlNewNs refuses to declare it, so the existing
        // declaration is looked up.
        if (prefix == "xml") {
          e->ns = xmlSearchNs(d, e, BAD_CAST "xml");
        } else {
          e->ns = xmlNewNs(e, xc(uri), prefix.isEmpty() ? nullptr : xc(prefix));
          if (!e->ns) throw std::bad_alloc();
        }
        return el;
      }
      // A default namespace does not apply to attributes, so one without a prefix could not be
      // written out as belonging to the URI.
      if (prefix.isEmpty())
        throw Error(Error::InvalidArgument, QStringLiteral("an attribute in a namespace needs a prefix: ") + name);
      Node at = wrap(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(d, xc(local), nullptr)));
      // In libxml2 namespace declarations live on elements, and this attribute has none yet, so
      // its namespace needs separate handling.
      setDetachedNamespace(reinterpret_cast<xmlAttrPtr>(NodeAccess::raw(at)), xc(uri), xc(prefix));
      return at;
    }
    // For the kinds from here on the URI is ignored, and the name too, except as the target of a
    // processing instruction. The nodes start with empty content.
    case NodeType::Text: return createTextNode({});
    case NodeType::CDATASection: return createCDATASection({});
    case NodeType::Comment: return createComment({});
    case NodeType::ProcessingInstruction: return createProcessingInstruction(name, {});
    default: throw Error(Error::WrongNodeType, QStringLiteral("nodes of this kind cannot be created"));
  }
}

Node Document::createAttribute(const QString& name) {
  xmlDocPtr d = core()->doc;
  const QByteArray n = validName(name, true);
  return wrap(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(d, xc(n), nullptr)));
}

Node Document::createTextNode(const QString& data) {
  xmlDocPtr d = core()->doc;
  const QByteArray v = documentText(data);
  return wrap(xmlNewDocTextLen(d, xc(v), int(v.size())));
}

Node Document::createCDATASection(const QString& data) {
  xmlDocPtr d = core()->doc;
  const QByteArray v = documentText(data);
  return wrap(xmlNewCDataBlock(d, xc(v), int(v.size())));
}

Node Document::createComment(const QString& data) {
  xmlDocPtr d = core()->doc;
  const QByteArray v = documentText(data);
  // XML forbids "--" inside a comment, and a final "-" would run into the closing mark as "--->".
  if (v.contains("--") || v.endsWith('-'))
    throw Error(Error::InvalidArgument, QStringLiteral("a comment cannot contain \"--\" or end with \"-\""));
  return wrap(xmlNewDocComment(d, xc(v)));
}

Node Document::createProcessingInstruction(const QString& target, const QString& data) {
  xmlDocPtr d = core()->doc;
  const QByteArray t = validName(target, false);
  const QByteArray v = documentText(data);
  // "?>" in the data would end the instruction early, and the rest would be read as content.
  if (v.contains("?>")) throw Error(Error::InvalidArgument, QStringLiteral("a processing instruction cannot contain \"?>\""));
  return wrap(xmlNewDocPI(d, xc(t), xc(v)));
}

Node Document::importNode(const Node& node, bool deep) {
  xmlDocPtr d = core()->doc;
  xmlNodePtr n = checked(NodeAccess::raw(node));
  if (isDocNode(n) || n->type == XML_DTD_NODE)
    throw Error(Error::WrongNodeType, QStringLiteral("documents and document types cannot be imported"));
  // For libxml2, 1 copies the whole subtree, while 2 copies the node with its attributes and
  // namespaces but without its children.
  xmlNodePtr copy = xmlDocCopyNode(n, d, deep ? 1 : 2);
  if (!copy) throw Error(Error::InvalidArgument, QStringLiteral("the node cannot be copied"));
  // The flag is only ever added: once either tree has it, this document keeps it.
  treeOf(d)->unusualNamespaces |= treeOf(n->doc)->unusualNamespaces;
  if (n->type == XML_ATTRIBUTE_NODE) {
    auto* from = reinterpret_cast<xmlAttrPtr>(n);
    // The copied attribute has no element to find its namespace on, so URI and prefix are taken
    // from the source.
    if (from->ns) setDetachedNamespace(reinterpret_cast<xmlAttrPtr>(copy), from->ns->href, from->ns->prefix);
  }
  dropIdTables(d);
  return NodeAccess::wrap(copy);
}

bool Document::preserveWhiteSpace() const { return core()->preserveWhiteSpace; }
void Document::setPreserveWhiteSpace(bool on) { core()->preserveWhiteSpace = on; }
bool Document::validateOnParse() const { return core()->validateOnParse; }
void Document::setValidateOnParse(bool on) { core()->validateOnParse = on; }
bool Document::resolveExternals() const { return core()->resolveExternals; }
void Document::setResolveExternals(bool on) { core()->resolveExternals = on; }

void Document::setProperty(const QString& name, const QString& value) {
  DocCore* c = core();
  if (name.compare(QLatin1String("SelectionLanguage"), Qt::CaseInsensitive) == 0) {
    if (value.compare(QLatin1String("XPath"), Qt::CaseInsensitive) != 0 &&
        value.compare(QLatin1String("XSLPattern"), Qt::CaseInsensitive) != 0)
      throw Error(Error::InvalidArgument, QStringLiteral("unknown selection language: ") + value);
    // Stored as the caller spelled it, so getProperty returns that same spelling although the
    // comparison ignores case.
    c->selectionLanguage = value;
    return;
  }
  if (name.compare(QLatin1String("SelectionNamespaces"), Qt::CaseInsensitive) == 0) {
    // \G ties each match to the current position, so stray text between declarations stops the
    // loop instead of being skipped; \2 demands the same quote that opened the value. For
    // "xmlns:a='urn:a' xmlns:b='urn:b'" the matches end at 15 and 31 and give the pairs (a, urn:a)
    // and (b, urn:b).
    static const QRegularExpression decl(QStringLiteral(R"(\G\s*xmlns(?::([^\s=]+))?\s*=\s*(["'])(.*?)\2)"));
    std::vector<std::pair<QByteArray, QByteArray>> list;
    qsizetype pos = 0;
    while (pos < value.size()) {
      const QRegularExpressionMatch m = decl.match(value, pos);
      if (!m.hasMatch()) break;
      pos = m.capturedEnd();
      const QByteArray prefix = m.captured(1).toUtf8();
      if (prefix.isEmpty()) continue;  // XPath 1.0 has no default namespace for names
      if (xmlValidateNCName(xc(prefix), 0) != 0)
        throw Error(Error::InvalidArgument, QStringLiteral("not a valid prefix: ") + m.captured(1));
      list.emplace_back(prefix, m.captured(3).toUtf8());
    }
    // Whatever the loop could not match is an error, unless it is only white space.
    if (!value.mid(pos).trimmed().isEmpty())
      throw Error(Error::InvalidArgument, QStringLiteral("malformed namespace declarations: ") + value);
    // Both fields change only after the whole value has passed, so a malformed one leaves the
    // earlier text and list in force and in step.
    c->selectionNamespaces = value;
    c->namespaces = std::move(list);
    return;
  }
  throw Error(Error::UnknownProperty, QStringLiteral("unknown property: ") + name);
}

QString Document::getProperty(const QString& name) const {
  DocCore* c = core();
  if (name.compare(QLatin1String("SelectionLanguage"), Qt::CaseInsensitive) == 0) return c->selectionLanguage;
  if (name.compare(QLatin1String("SelectionNamespaces"), Qt::CaseInsensitive) == 0) return c->selectionNamespaces;
  throw Error(Error::UnknownProperty, QStringLiteral("unknown property: ") + name);
}

SchemaCache Document::schemas() const {
  SchemaCache s;
  s.d_ = core()->schemas;
  return s;
}

void Document::setSchemas(const SchemaCache& cache) { core()->schemas = cache.d_; }

// Schemas win over a DTD, but a cache without entries counts as none. With neither, the result is
// an error rather than "valid". The result is only returned; the parse error of the last load
// stays as it was.
ParseError Document::validate() const {
  DocCore* c = core();
  if (c->schemas && !c->schemas->entries.empty()) return validateWithSchemas(*c->schemas, c->doc);
  if (hasUsableDtd(c->doc)) return validateWithDtd(c->doc);
  ParseError e;
  e.errorCode = XML_DTD_NO_DTD;
  e.reason = QStringLiteral("there is no schema or DTD to validate against");
  return e;
}

}  // namespace qx::xml
