#include "platform/engine/imf/EncyclopediaOpening.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/imf/EngineSession.h"
#include "platform/engine/imf/EnterpriseCatalogue.h"
#include "platform/engine/imf/Login.h"

#include "platform/xml/Document.h"

#include <QFileInfo>
#include <QHash>

namespace qx::engine {
namespace {

// Display name (folded) -> location, for the encyclopedias opened in this run.
QHash<QString, QString>& known() {
  static QHash<QString, QString> names;
  return names;
}

OpenOutcome failed(qint32 rc, const QString& message) { return OpenOutcome{rc, 0, message}; }

// The stored file that describes who may do what in an encyclopedia.
const QString kAccessControlMap = QStringLiteral("AccessControlMap.xml");

// The access-control map of a new encyclopedia: its administrators' role and the group of all
// users, and for every diagram and definition type what each may do. Access is given per
// encyclopedia (a user it admits may change what a writable workspace holds), so both have
// every right on every type.
QByteArray accessControlMap(Encyclopedia& ency) {
  xml::Document doc = xml::Document::create();
  xml::Node root = doc.createElement(QStringLiteral("AccessControlMap"));
  root.setAttribute(QStringLiteral("Encyclopedia"), ency.displayName());
  doc.appendChild(root);
  const QList<QPair<QString, QString>> holders = {{QStringLiteral("Role"), QStringLiteral("Administrators")},
                                                  {QStringLiteral("Group"), QStringLiteral("Everyone")}};
  for (const auto& [kind, name] : holders) {
    xml::Node n = doc.createElement(kind);
    n.setAttribute(QStringLiteral("Name"), name);
    root.appendChild(n);
  }
  for (qint32 itemClass : {kDiagramClass, kDefinitionClass}) {
    for (const MetaType* t : ency.metamodel().types(itemClass)) {
      xml::Node type = doc.createElement(QStringLiteral("Type"));
      type.setAttribute(QStringLiteral("Class"), QString::number(itemClass));
      type.setAttribute(QStringLiteral("Number"), QString::number(t->number));
      type.setAttribute(QStringLiteral("Name"), t->name);
      for (const auto& [kind, name] : holders) {
        xml::Node access = doc.createElement(QStringLiteral("Access"));
        access.setAttribute(kind, name);
        for (const char* right : {"Create", "Read", "Update", "Delete"})
          access.setAttribute(QLatin1String(right), QStringLiteral("T"));
        type.appendChild(access);
      }
      root.appendChild(type);
    }
  }
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + root.xml()).toUtf8();
}

// The status word of a new encyclopedia. One on a server that the machine's enterprise catalogue
// lists is reached through the catalogue (1) and made in the format its reader reads (4); the
// shell registers it in the catalogue when it opens it.
constexpr qint32 kStatusEnterpriseManager = 1;
constexpr qint32 kStatusLibNet = 4;

bool markCatalogued(Encyclopedia& ency, const QString& location, Error* err) {
  QString why;
  const std::shared_ptr<CatalogueData> catalogue = readEnterpriseCatalogue(enterpriseCataloguePath(), &why);
  if (!why.isEmpty()) qWarning("%s", qPrintable(why));  // a damaged catalogue lists no server
  if (!catalogue || catalogue->serversOf(location).isEmpty()) return true;
  const qint32 status = ency.property(QStringLiteral("StatusWord")).toInt() | kStatusEnterpriseManager | kStatusLibNet;
  return ency.setProperty(QStringLiteral("StatusWord"), QString::number(status), err);
}

}  // namespace

OpenOutcome openEncyclopediaAt(const QString& location, qint32 workspaceId, bool readOnly) {
  if (location.trimmed().isEmpty()) return failed(IME_SETPATHFAILED, QStringLiteral("No encyclopedia was named."));
  EngineState& state = EngineState::instance();
  OpenOptions options;
  options.readOnly = readOnly;
  options.auditId = state.auditId();
  options.workspaceId = workspaceId;
  Error err;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::open(location, options, &err);
  if (!ency) return failed(imfResult(err, IME_ENCYOPENFAILED, IME_ENCYOPENFAILED), err.message);
  const LoginReply login = Login::instance().admit(*ency);
  if (!login.ok()) return OpenOutcome{IME_NOPERMISSION, login.error, login.text};
  ency->setChangeRequest(EngineSession::instance().changeRequest);
  const QString displayName = ency->displayName();
  // A server encyclopedia is known again by the connection that reached it.
  const QString reachedBy = ency->isServer() ? ency->connectionString() : ency->path();
  if (!state.adoptEncyclopedia(std::move(ency), &err)) return failed(imfResult(err, IME_ENCYOPENFAILED), err.message);
  known().insert(displayName.toCaseFolded(), reachedBy);
  return {};
}

OpenOutcome createEncyclopediaAt(const QString& location) {
  if (location.trimmed().isEmpty())
    return failed(IME_INVALIDOUTPUTFILE, QStringLiteral("No place was named for the new encyclopedia."));
  CreateOptions options;
  options.auditId = EngineState::instance().auditId();
  Error err;
  std::unique_ptr<Encyclopedia> ency = Encyclopedia::create(location, options, &err);
  if (!ency) {
    if (err.code == ErrorCode::FileExists) return failed(IME_FILEALREADYEXISTS, err.message);
    return failed(imfResult(err, IME_ENCYOPENFAILED, IME_ENCYOPENFAILED), err.message);
  }
  if (!options.auditId.isEmpty() && !ency->setUser(User{options.auditId, QString(), QString(), QString()}, &err))
    return failed(imfResult(err), err.message);
  if (!ency->files().write(kAccessControlMap, accessControlMap(*ency), &err)) return failed(imfResult(err), err.message);
  if (!markCatalogued(*ency, location, &err)) return failed(imfResult(err), err.message);
  return {};
}

OpenOutcome openEncyclopediaByDisplayName(const QString& displayName, qint32 workspaceId) {
  QString file = known().value(displayName.trimmed().toCaseFolded());
  if (file.isEmpty()) {
    // The sample encyclopedia is known by its display name from the start.
    Error err;
    OpenOptions probe;
    probe.readOnly = true;
    if (auto sample = Encyclopedia::open(sampleEncyclopediaPath(), probe, &err))
      if (sample->displayName().compare(displayName.trimmed(), Qt::CaseInsensitive) == 0) file = sample->path();
  }
  if (file.isEmpty())
    return failed(IME_ENCYOPENFAILED, QStringLiteral("No encyclopedia is known by the name \"%1\".").arg(displayName));
  return openEncyclopediaAt(file, workspaceId);
}

void forgetKnownEncyclopedias() { known().clear(); }

}  // namespace qx::engine
