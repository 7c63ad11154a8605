#include "platform/engine/components/oslc/ConsumerExport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/components/oslc/OslcDialogs.h"
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"

#include <QDir>
#include <QFileInfo>

namespace qx::oslc {
namespace {

constexpr qsizetype kMaxRecentLinks = 10;

// The configuration form's view of the providers.
class ProvidersForm : public ProviderForm {
 public:
  explicit ProvidersForm(Providers& providers) : m_providers(providers) {}
  QStringList catalogs() const override {
    QStringList out;
    for (const ProviderEntry& e : m_providers.entries()) out.append(e.catalog);
    return out;
  }
  QString addCatalog(const QString& url) override { return m_providers.add(url); }
  QString removeCatalog(const QString& url) override { return m_providers.remove(url); }
  QString testCatalog(const QString& url) override {
    QString reason;
    QList<OslcService> services;
    return m_providers.discover(url, nullptr, &services, &reason) ? QString() : reason;
  }

 private:
  Providers& m_providers;
};

}  // namespace

ConsumerExport::ConsumerExport(QObject* parent)
    : qx::com::Object(parent), m_http(std::make_unique<HttpClient>()), m_providers(std::make_unique<Providers>(*m_http)) {}

ConsumerExport::~ConsumerExport() = default;

void ConsumerExport::setLimits(const HttpLimits& limits) { m_http->setLimits(limits); }

bool ConsumerExport::notBuilt(const char* member, QVariant* error) {
  m_reason = QStringLiteral("%1: this version of the OSLC consumer does not do this yet.").arg(QLatin1String(member));
  if (error) *error = m_reason;
  else if (!QByteArray(member).startsWith("ShowOSLCLink")) qx::win::MsgBox(m_reason, qx::win::vbOKOnly);
  return false;
}

// Providers and session.

void ConsumerExport::ReadproviderconfigurationFile() {
  m_configurationRead = true;
  if (!m_providers->load(&m_reason)) qx::win::MsgBox(m_reason, qx::win::vbOKOnly);
}

bool ConsumerExport::hasDomain(const QString& domain) {
  if (!m_configurationRead) ReadproviderconfigurationFile();
  return m_providers->hasDomain(domain);
}

void ConsumerExport::OpenOSLCConfigureForm() {
  if (!m_configurationRead) ReadproviderconfigurationFile();
  ProvidersForm form(*m_providers);
  dialogs().configureProviders(form);
}

bool ConsumerExport::CheckIfAmProviderPresent() { return hasDomain(QStringLiteral("AM")); }
bool ConsumerExport::CheckIfCMProviderPresent() { return hasDomain(QStringLiteral("CM")); }
bool ConsumerExport::CheckIfRMProviderPresent() { return hasDomain(QStringLiteral("RM")); }
bool ConsumerExport::CheckIfGCProviderPresent() { return hasDomain(QStringLiteral("GC")); }
bool ConsumerExport::CheckIfAnyProviderConfigured() {
  if (!m_configurationRead) ReadproviderconfigurationFile();
  return !m_providers->entries().isEmpty();
}

bool ConsumerExport::ReadRecentLinkList(const QString& path) {
  m_recent.clear();
  if (path.size() <= 1 || !QFileInfo::exists(path)) return false;
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.load(path)) {
    m_reason = QStringLiteral("%1 cannot be read: %2").arg(path, document.parseError().reason);
    return false;
  }
  for (const qx::xml::Node& n : document.selectNodes(QStringLiteral("/RecentLinks/Link"))) {
    RecentLink link{n.getAttribute(QStringLiteral("title")), n.getAttribute(QStringLiteral("domain")),
                    n.getAttribute(QStringLiteral("url"))};
    if (isFetchableUrl(QUrl(link.url)) && m_recent.size() < kMaxRecentLinks) m_recent.append(link);
  }
  return true;
}

void ConsumerExport::WriteRecentLinkList(const QString& path) {
  if (path.size() <= 1) return;
  qx::xml::Document document = qx::xml::Document::create();
  qx::xml::Node root = document.createElement(QStringLiteral("RecentLinks"));
  document.appendChild(root);
  for (const RecentLink& link : m_recent) {
    qx::xml::Node n = document.createElement(QStringLiteral("Link"));
    n.setAttribute(QStringLiteral("title"), link.title);
    n.setAttribute(QStringLiteral("domain"), link.domain);
    n.setAttribute(QStringLiteral("url"), link.url);
    root.appendChild(n);
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!document.save(path, &m_reason)) qx::win::MsgBox(m_reason, qx::win::vbOKOnly);
}

void ConsumerExport::ClearSessionInformation() { m_http->clearSession(); }

qint32 ConsumerExport::GetRecentOSLCLinkCount() { return qint32(m_recent.size()); }

bool ConsumerExport::GetRecentOSLCTitleAtIndex(qint32 index, QVariant& title, QVariant& domain) {
  if (index < 0 || index >= m_recent.size()) return false;
  title = m_recent[index].title;
  domain = m_recent[index].domain;
  return true;
}

// Change requests and global configuration.

bool ConsumerExport::ConfigureOSLCCM() { return notBuilt("ConfigureOSLCCM"); }
qint32 ConsumerExport::GetOSLCConfiguredCRCount() { return 0; }
QString ConsumerExport::GetOSLCCRAtIndex(qint32) { return {}; }
bool ConsumerExport::SetOSLCCMDefinitionURLForCR(const QString&, QVariant& text1, QVariant& text2, QVariant& text3) {
  text1 = QString();
  text2 = QString();
  text3 = QString();
  return notBuilt("SetOSLCCMDefinitionURLForCR");
}
bool ConsumerExport::SelectGCContext() { return notBuilt("SelectGCContext"); }

// Links on diagrams and symbols.

bool ConsumerExport::CreateDiagramAMOSLCLink(qint32) { return notBuilt("CreateDiagramAMOSLCLink"); }
bool ConsumerExport::CreateDiagramRMOSLCLink(qint32) { return notBuilt("CreateDiagramRMOSLCLink"); }
bool ConsumerExport::CreateDiagramCMOSLCLink(qint32) { return notBuilt("CreateDiagramCMOSLCLink"); }
bool ConsumerExport::ShowDiagramIncomingLinks(qint32) { return notBuilt("ShowDiagramIncomingLinks"); }
bool ConsumerExport::CreateSymbolAMOSLCLink(qint32, qint32) { return notBuilt("CreateSymbolAMOSLCLink"); }
bool ConsumerExport::CreateSymbolCMOSLCLink(qint32, qint32) { return notBuilt("CreateSymbolCMOSLCLink"); }
bool ConsumerExport::CreateSymbolRMOSLCLink(qint32, qint32) { return notBuilt("CreateSymbolRMOSLCLink"); }
bool ConsumerExport::CreateSymbolAMOSLCLinkForMultipleSel(qint32, qint32, QVariant& context, QVariant& error) {
  context = QVariant();
  return notBuilt("CreateSymbolAMOSLCLinkForMultipleSel", &error);
}
bool ConsumerExport::CreateSymbolCMOSLCLinkForMultipleSel(qint32, qint32, QVariant& context, QVariant& error) {
  context = QVariant();
  return notBuilt("CreateSymbolCMOSLCLinkForMultipleSel", &error);
}
bool ConsumerExport::CreateSymbolRMOSLCLinkForMultipleSel(qint32, qint32, QVariant& context, QVariant& error) {
  context = QVariant();
  return notBuilt("CreateSymbolRMOSLCLinkForMultipleSel", &error);
}
QString ConsumerExport::GetLinkName(const QVariant&) { return {}; }
bool ConsumerExport::ShowSymbolIncomingLinks(qint32, qint32) { return notBuilt("ShowSymbolIncomingLinks"); }
bool ConsumerExport::PerformOSLCUnlinkForSymbol(qint32, qint32) { return notBuilt("PerformOSLCUnlinkForSymbol"); }
bool ConsumerExport::PerformOSLCUnlinkForDiagram(qint32) { return notBuilt("PerformOSLCUnlinkForDiagram"); }
bool ConsumerExport::CreateOSLCLinkFromRecent(qint32, qint32, QVariant& error) {
  return notBuilt("CreateOSLCLinkFromRecent", &error);
}
bool ConsumerExport::CreateSymbolOSLC(qint32, qint32, qint32, QVariant& error) {
  return notBuilt("CreateSymbolOSLC", &error);
}

// Links on explorer items.

bool ConsumerExport::CreateAMOSLCLink(qint32, qint32) { return notBuilt("CreateAMOSLCLink"); }
bool ConsumerExport::CreateRMOSLCLink(qint32, qint32) { return notBuilt("CreateRMOSLCLink"); }
bool ConsumerExport::CreateCMOSLCLink(qint32, qint32) { return notBuilt("CreateCMOSLCLink"); }
bool ConsumerExport::CreateAMOSLCLinkForMultipeSel(qint32, qint32, QVariant& context, QVariant& error) {
  context = QVariant();
  return notBuilt("CreateAMOSLCLinkForMultipeSel", &error);
}
bool ConsumerExport::CreateRMOSLCLinkForMultipeSel(qint32, qint32, QVariant& context, QVariant& error) {
  context = QVariant();
  return notBuilt("CreateRMOSLCLinkForMultipeSel", &error);
}
bool ConsumerExport::CreateCMOSLCLinkForMultipeSel(qint32, qint32, QVariant& context, QVariant& error) {
  context = QVariant();
  return notBuilt("CreateCMOSLCLinkForMultipeSel", &error);
}
bool ConsumerExport::CreateOSLCLinkFromRecentForDDID(qint32, qint32, qint32, QVariant& error) {
  return notBuilt("CreateOSLCLinkFromRecentForDDID", &error);
}
bool ConsumerExport::PerformOSLCUnlinkForExplorer(const QVariant&) { return notBuilt("PerformOSLCUnlinkForExplorer"); }
void ConsumerExport::ShowIncomingLinks(qint32, qint32) { notBuilt("ShowIncomingLinks"); }

// Hovers.

bool ConsumerExport::ShowOSLCLink(qint32, qint32, qint32, qint32) { return notBuilt("ShowOSLCLink"); }
bool ConsumerExport::ShowOSLCLinkForIdentifer(const QVariant&, qint32, qint32) {
  return notBuilt("ShowOSLCLinkForIdentifer");
}
bool ConsumerExport::ShowOSLCLinkForExplorerIdentifier(const QVariant&, qint32, qint32) {
  return notBuilt("ShowOSLCLinkForExplorerIdentifier");
}
bool ConsumerExport::ShowOSLCLinkForCRObjectHistory(const QString&, const QString&, const QString&, qint32, qint32) {
  return notBuilt("ShowOSLCLinkForCRObjectHistory");
}

}  // namespace qx::oslc

QX_REGISTER_CLASS(qx::oslc::ConsumerExport, "QXOSLCConsumer.ConsumerExport")
