/*
 * Finds the GUID of a diagram, symbol or definition through the repository engine, and reads and
 * writes the XML file that holds the item's links. The engine is called by member name with an
 * argument list that also carries the results back, so callers read their answers from fixed
 * positions in that list. Adding and removing both read the stored file, change the list in memory
 * and write the complete list again. Failures come back as false or an empty text, mostly with a
 * reason for the user.
 */
#include "platform/engine/components/oslc/OslcLinks.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/xml/Document.h"

#include <QRegularExpression>
#include <QUrl>

namespace qx::oslc {
namespace {

constexpr const char* kImfEngineClass = "{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}";
constexpr const char* kServicesEngineClass = "{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}";
constexpr qint32 kDiagramFieldDdIdentity = 2;   // DIAGFLD_DDDIAGRAM_DDIDENTITY
constexpr qint32 kSymbolFieldGuid = 124;        // SYMFLD_GUID_FOR_ENCYCOMP
constexpr qint32 kSystemFieldGuid = 14;         // the GUID system field of a definition
constexpr qint32 kImeFileNotFound = 202;        // IME_FILENOTFOUND
constexpr int kMaxField = 80;

// A creation that raises and one that yields nothing end alike: a null pointer and the same
// reason.
qx::com::Ptr<qx::com::Object> engine(const char* classId, QString* reason) {
  qx::com::Ptr<qx::com::Object> e;
  try {
    e = qx::com::tryCreateObject(QString::fromLatin1(classId));
  } catch (const std::exception&) {
  }
  if (!e) *reason = QStringLiteral("The repository engine is not available.");
  return e;
}

// A text result of the engine, cut at its first NUL and trimmed.
QString cut(const QVariant& v) {
  // The result sits in a buffer that was handed over filled with spaces, so what follows the NUL
  // is filler: "AB", NUL and spaces become "AB".
  QString text = v.toString();
  if (const qsizetype nul = text.indexOf(QChar(0)); nul >= 0) text.truncate(nul);
  return text.trimmed();
}

// A call whose failure is an engine code or an error raised: false with a reason.
bool engineCall(const qx::com::Ptr<qx::com::Object>& e, const char* member, QVariantList& args, QString* reason) {
  // Results are left in args. They count only when this returns true, which needs a return code of
  // 0.
  try {
    const int rc = qx::com::call(e, member, args).toInt();
    if (rc == 0) return true;
    *reason = QStringLiteral("The repository engine answered %1 to %2.").arg(rc).arg(QLatin1String(member));
  } catch (const std::exception& ex) {
    *reason = QString::fromUtf8(ex.what());
  }
  return false;
}

bool isGuid(const QString& text) {
  // Each brace is optional, so the forms with and without braces both pass; the functions that
  // build a URN or a file name strip them.
  static const QRegularExpression guid(QStringLiteral("^\\{?[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\}?$"));
  return guid.match(text).hasMatch();
}

QString checkedGuid(const QString& text, QString* reason) {
  // The text is returned as the engine gave it, with its braces and letter case.
  if (isGuid(text)) return text;
  *reason = QStringLiteral("The repository engine gives no GUID for this item.");
  return {};
}

bool writeLinks(const QString& guid, const QList<ItemLink>& links, QString* reason) {
  const auto services = engine(kServicesEngineClass, reason);
  if (!services) return false;
  // The third argument receives the engine code, so the list must outlive the call and is checked
  // afterwards. An error can thus come as an exception or as a code, and both are handled.
  QVariantList args{linkFileName(guid), itemLinksXml(guid, links), 0};
  try {
    qx::com::call(services, "WriteTextFile", args);
  } catch (const std::exception& ex) {
    *reason = QString::fromUtf8(ex.what());
    return false;
  }
  if (const int rc = args.value(2).toInt(); rc != 0) {
    *reason = QStringLiteral("The links cannot be stored in the encyclopedia (engine code %1).").arg(rc);
    return false;
  }
  return true;
}

}  // namespace

QString itemLinksXml(const QString& guid, const QList<ItemLink>& links) {
  qx::xml::Document document = qx::xml::Document::create();
  qx::xml::Node root = document.createElement(QStringLiteral("OSLCLinks"));
  // The root names the item for whoever reads the file; parseItemLinks does not look at it.
  root.setAttribute(QStringLiteral("item"), itemUrn(guid));
  document.appendChild(root);
  for (const ItemLink& link : links) {
    qx::xml::Node n = document.createElement(QStringLiteral("Link"));
    n.setAttribute(QStringLiteral("url"), link.url);
    n.setAttribute(QStringLiteral("title"), link.title);
    n.setAttribute(QStringLiteral("domain"), link.domain);
    root.appendChild(n);
  }
  return document.xml();
}

bool parseItemLinks(const QString& xml, QList<ItemLink>* links, QString* reason) {
  links->clear();
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.loadXML(xml)) {
    *reason = QStringLiteral("The stored links of the item cannot be read: %1").arg(document.parseError().reason);
    return false;
  }
  for (const qx::xml::Node& n : document.selectNodes(QStringLiteral("/OSLCLinks/Link"))) {
    ItemLink link{n.getAttribute(QStringLiteral("url")), n.getAttribute(QStringLiteral("title")),
                  n.getAttribute(QStringLiteral("domain"))};
    // Entries without a usable http or https address are left out. As addItemLinks and
    // removeItemLinks write back what was read here, such entries also vanish from the file at the
    // next change.
    if (isFetchableUrl(QUrl(link.url))) links->append(link);
  }
  return true;
}

QString imfText(const char* member, int max) {
  QString reason;
  const auto imf = engine(kImfEngineClass, &reason);
  if (!imf) return {};
  // The engine gets a text of max spaces as room for its answer, together with that length. The
  // same pattern is used for the fields below.
  QVariantList args{QString(max, u' '), max};
  return engineCall(imf, member, args, &reason) ? cut(args.value(0)) : QString();
}

// Works in two steps: the diagram's field gives the number of its definition, and itemGuid reads
// the GUID from that definition.
QString diagramGuid(qint32 diagram, QString* reason) {
  const auto imf = engine(kImfEngineClass, reason);
  if (!imf) return {};
  QVariantList args{diagram, kDiagramFieldDdIdentity, QString(kMaxField, u' '), kMaxField};
  if (!engineCall(imf, "QXGetDiagramField", args, reason)) return {};
  bool ok = false;
  const qint32 ddId = cut(args.value(2)).toInt(&ok);
  // A field that is empty, not a number or 0 means there is no stored definition to open.
  if (!ok || ddId <= 0) {
    *reason = QStringLiteral("The diagram has not been stored yet.");
    return {};
  }
  return itemGuid(ddId, reason);
}

QString symbolGuid(qint32 diagram, qint32 symbol, QString* reason) {
  const auto imf = engine(kImfEngineClass, reason);
  if (!imf) return {};
  // The symbol field holds the GUID itself, so no definition is opened here. The text comes back
  // in the fourth argument, index 3.
  QVariantList args{diagram, symbol, kSymbolFieldGuid, QString(kMaxField, u' '), kMaxField};
  if (!engineCall(imf, "QXGetSymbolField", args, reason)) return {};
  return checkedGuid(cut(args.value(3)), reason);
}

QString itemGuid(qint32 ddId, QString* reason) {
  const auto imf = engine(kImfEngineClass, reason);
  if (!imf) return {};
  // The second argument receives the handle of the opened definition, which the read and the close
  // both need.
  QVariantList open{ddId, 0};
  if (!engineCall(imf, "QXOpenDefinition", open, reason)) return {};
  QVariantList args{open.value(1), kSystemFieldGuid, QString(kMaxField, u' '), kMaxField};
  // The outcome is kept rather than returned at once, because the definition must be closed also
  // when the read fails.
  const bool read = engineCall(imf, "QXGetDefinitionSystemField", args, reason);
  QVariantList close{open.value(1)};
  // The close gets its own text, so that its failure does not overwrite the reason of the read.
  QString ignored;
  engineCall(imf, "QXCloseDefinition", close, &ignored);
  return read ? checkedGuid(cut(args.value(2)), reason) : QString();
}

// Brings a GUID to one spelling: "{0A1B…}" and "0a1b…" give the same URN. The text is not checked
// to be a GUID.
QString itemUrn(const QString& guid) {
  QString g = guid.toLower();
  g.remove(u'{').remove(u'}');
  return QStringLiteral("urn:uuid:") + g;
}

QString linkFileName(const QString& guid) {
  if (!isGuid(guid)) return {};
  // Upper case without braces, so every spelling of one GUID leads to the same file.
  QString g = guid.toUpper();
  g.remove(u'{').remove(u'}');
  return QStringLiteral("OSLCLinks\\") + g + QStringLiteral(".xml");
}

bool readItemLinks(const QString& guid, QList<ItemLink>* links, QString* reason) {
  links->clear();
  // checkedGuid is called for the reason it sets; its result is empty here, so this returns false.
  if (!isGuid(guid)) return !checkedGuid(guid, reason).isEmpty();
  const auto services = engine(kServicesEngineClass, reason);
  if (!services) return false;
  QVariantList args{linkFileName(guid), QString(), 0};
  try {
    qx::com::call(services, "ReadTextFile", args);
  } catch (const std::exception& ex) {
    *reason = QString::fromUtf8(ex.what());
    return false;
  }
  const int rc = args.value(2).toInt();
  // Success with an empty list, which lets addItemLinks create the file for the first link.
  if (rc == kImeFileNotFound) return true;  // not linked yet
  if (rc != 0) {
    *reason = QStringLiteral("The links cannot be read from the encyclopedia (engine code %1).").arg(rc);
    return false;
  }
  return parseItemLinks(args.value(1).toString(), links, reason);
}

bool addItemLinks(const QString& guid, const QList<ItemLink>& links, QString* reason) {
  QList<ItemLink> current;
  // Stops before writing, so a file that cannot be read is not replaced by one holding only the
  // new links.
  if (!readItemLinks(guid, &current, reason)) return false;
  // Links are compared by address alone: one already stored keeps its title and domain. Because
  // current grows during the loop, a repeated address within links is also added once.
  for (const ItemLink& link : links)
    if (std::none_of(current.begin(), current.end(), [&](const ItemLink& c) { return c.url == link.url; }))
      current.append(link);
  return writeLinks(guid, current, reason);
}

bool removeItemLinks(const QString& guid, const QStringList& urls, QString* reason) {
  QList<ItemLink> current;
  if (!readItemLinks(guid, &current, reason)) return false;
  // Addresses must match exactly as text. When the last link goes, a file without links is
  // written; it is not deleted.
  current.removeIf([&](const ItemLink& c) { return urls.contains(c.url); });
  return writeLinks(guid, current, reason);
}

}  // namespace qx::oslc
