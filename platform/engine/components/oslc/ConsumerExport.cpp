/*
 * Lets the user pick change requests and a global configuration from configured OSLC providers,
 * keeps a list of recent links and shows link previews. One HTTP client carries the session and
 * the configuration context, and the provider list and the previews both run on it. The provider
 * configuration is read at the first question that needs it. Chosen change requests are cached for
 * one pair of encyclopedia and user and stored in an XML file that holds the choices of all such
 * pairs. Methods that fail mostly return false and leave the reason in m_reason.
 */
#include "platform/engine/components/oslc/ConsumerExport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/engine/components/oslc/OslcDialogs.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/engine/components/oslc/OslcPreview.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace qx::oslc {
namespace {

// The configuration form's view of the providers.
class ProvidersForm : public ProviderForm {
 public:
  // Holds only a reference, so the form must not outlive the Providers object;
  // OpenOSLCConfigureForm keeps it on the stack just for the dialog call.
  explicit ProvidersForm(Providers& providers) : m_providers(providers) {}
  QStringList catalogs() const override {
    QStringList out;
    for (const ProviderEntry& e : m_providers.entries()) out.append(e.catalog);
    return out;
  }
  QString addCatalog(const QString& url) override { return m_providers.add(url); }
  QString removeCatalog(const QString& url) override { return m_providers.remove(url); }
  // Runs a discovery of the catalog and drops the services found; an empty string means it worked,
  // anything else is the reason it did not.
  QString testCatalog(const QString& url) override {
    QString reason;
    QList<OslcService> services;
    return m_providers.discover(url, nullptr, &services, &reason) ? QString() : reason;
  }

 private:
  Providers& m_providers;
};

}  // namespace

// The providers and the previews are built on *m_http. Members are initialised in the order the
// class declares them, so m_http has to stay declared before those two.
ConsumerExport::ConsumerExport(QObject* parent)
    : qx::com::Object(parent),
      m_http(std::make_unique<HttpClient>()),
      m_providers(std::make_unique<Providers>(*m_http)),
      m_previews(std::make_unique<LinkPreviews>(*m_http)) {}

ConsumerExport::~ConsumerExport() {
  // The previews' requests end before the client they run on.
  m_previews.reset();
}

// Returns false in every case, so that a caller can record the reason, tell the user and leave
// with one return statement. A cancel is recorded but shows no message box.
bool ConsumerExport::fail(const QString& reason) {
  m_reason = reason;
  if (reason == cancelledReason()) return false;  // the user knows
  qx::win::MsgBox(reason, qx::win::vbOKOnly);
  return false;
}

// Call it after queryAll, since the number offered is asked of the providers at that moment. With
// 1200 offered and 500 listed the note names both numbers, written in the user's locale; with 500
// and 500 it is empty.
QString ConsumerExport::cutNote(qsizetype listed) const {
  const qsizetype offered = m_providers->offered();
  if (offered <= listed) return {};
  const QLocale locale;
  return QStringLiteral("The providers offer %1 resources; only the first %2 are listed.")
      .arg(locale.toString(offered), locale.toString(listed));
}

void ConsumerExport::setLimits(const HttpLimits& limits) { m_http->setLimits(limits); }

// Providers and session.

void ConsumerExport::ReadproviderconfigurationFile() {
  // Set before the load, so a file that cannot be read brings up its message once and not again at
  // every later provider check. A direct call of this method still reads the file anew.
  m_configurationRead = true;
  if (!m_providers->load(&m_reason)) qx::win::MsgBox(m_reason, qx::win::vbOKOnly);
}

// The checks for the single domains all come through here, so whichever is asked first triggers
// the reading of the configuration.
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

// The old list is dropped first, so every failure leaves it empty. A missing file returns false
// without a reason; one that cannot be parsed also sets m_reason, but no message is shown. A path
// of at most one character counts as no path.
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
    // Links whose address cannot be fetched are skipped and do not use up the limit; of the rest,
    // the first kMaxRecentLinks in file order are kept.
    if (isFetchableUrl(QUrl(link.url)) && m_recent.size() < kMaxRecentLinks) m_recent.append(link);
  }
  return true;
}

// Writes the whole list anew from m_recent, so links that were skipped at reading are not in the
// file afterwards.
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
  // The folder may not exist yet at the first save.
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!document.save(path, &m_reason)) qx::win::MsgBox(m_reason, qx::win::vbOKOnly);
}

// Drops what belongs to the session. The recent links stay, as they have their own
// ClearRecentLinks, and so does m_configurationRead, so the provider file is not read again
// because of this call.
void ConsumerExport::ClearSessionInformation() {
  m_http->clearSession();  // credentials and the configuration context
  m_providers->forgetDiscovery();
  m_previews->clear();
  m_gcTitle.clear();
  m_changeRequestsLoaded = false;  // read again from their file at the next use
  m_changeRequests.clear();
}

void ConsumerExport::ClearRecentLinks() { m_recent.clear(); }

qint32 ConsumerExport::GetRecentOSLCLinkCount() { return qint32(m_recent.size()); }

// Valid indexes run from 0 to GetRecentOSLCLinkCount() - 1; outside them title and domain are left
// untouched.
bool ConsumerExport::GetRecentOSLCTitleAtIndex(qint32 index, QVariant& title, QVariant& domain) {
  if (index < 0 || index >= m_recent.size()) return false;
  title = m_recent[index].title;
  domain = m_recent[index].domain;
  return true;
}

// Change requests and global configuration.

void ConsumerExport::setSessionKey(const QString& encyclopedia, const QString& user) {
  // From here on the given pair replaces the one asked from the engine, even if both texts are
  // empty.
  m_keySet = true;
  m_key = {encyclopedia, user};
}

// Without a set key the engine is asked at each call, which is how changeRequests() notices that
// another encyclopedia or user has become current.
std::pair<QString, QString> ConsumerExport::sessionKey() const {
  if (m_keySet) return m_key;
  return {imfText("QXGetEncyclopediaPath", 260), imfText("QXGetCurrentAuditId", 32)};
}

// The file lies beside the provider configuration. When that path is unknown the result is empty,
// which readChoices takes as no choices yet and saveChangeRequests refuses.
QString ConsumerExport::changeRequestFile() {
  const QString providers = Providers::configurationFile();
  return providers.isEmpty() ? QString() : QFileInfo(providers).dir().filePath(QStringLiteral("OSLCChangeRequests.xml"));
}

namespace {

using ChoiceMap = QList<std::pair<std::pair<QString, QString>, QList<ChangeRequest>>>;

// Every user's and encyclopedia's choice in the file; an unreadable file gives a reason.
bool readChoices(const QString& path, ChoiceMap* choices, QString* reason) {
  // No file yet is a success with no choices; otherwise the first save could never create it.
  if (path.isEmpty() || !QFileInfo::exists(path)) return true;
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.load(path)) {
    *reason = QStringLiteral("%1 cannot be read: %2").arg(path, document.parseError().reason);
    return false;
  }
  for (const qx::xml::Node& c : document.selectNodes(QStringLiteral("/OSLCChangeRequests/Choice"))) {
    QList<ChangeRequest> list;
    for (const qx::xml::Node& r : c.selectNodes(QStringLiteral("ChangeRequest"))) {
      ChangeRequest cr{r.getAttribute(QStringLiteral("identifier")), r.getAttribute(QStringLiteral("url")),
                       r.getAttribute(QStringLiteral("title"))};
      if (isFetchableUrl(QUrl(cr.url))) list.append(cr);
    }
    // A choice is kept even when its list is empty, so a save for one key carries the entries of
    // the others over.
    choices->append({{c.getAttribute(QStringLiteral("encyclopedia")), c.getAttribute(QStringLiteral("user"))}, list});
  }
  return true;
}

}  // namespace

// Returns the cached list while the key is unchanged and reloads it when the key differs. The
// reference points at the member itself, so its content changes with the next reload or
// ConfigureOSLCCM; copy the list if it must last.
const QList<ChangeRequest>& ConsumerExport::changeRequests() {
  const auto key = sessionKey();
  if (m_changeRequestsLoaded && key == m_loadedKey) return m_changeRequests;
  // Marked as loaded before reading, so an unreadable file gives an empty list and is not tried
  // again at each call for the same key.
  m_changeRequestsLoaded = true;
  m_loadedKey = key;
  m_changeRequests.clear();
  ChoiceMap choices;
  QString reason;
  if (!readChoices(changeRequestFile(), &choices, &reason)) m_reason = reason;
  // There is no break, so if the file held the same key twice the later entry would count.
  for (const auto& [k, list] : choices)
    if (k == key) m_changeRequests = list;
  return m_changeRequests;
}

// Saves m_changeRequests under m_loadedKey, so changeRequests() must have run before to set that
// key.
bool ConsumerExport::saveChangeRequests(QString* reason) {
  const QString path = changeRequestFile();
  if (path.isEmpty()) {
    *reason = QStringLiteral("The user's configuration folder is unknown.");
    return false;
  }
  ChoiceMap choices;
  // The file is shared by all keys, so it is read again and only the own entry replaced. If it
  // cannot be read the save stops here, since writing would wipe out the other entries.
  if (!readChoices(path, &choices, reason)) return false;
  // With entries for (E1, U1) and (E1, U2) and the loaded key (E1, U1), the first is removed and
  // written anew after the second, which leaves one entry per key.
  choices.removeIf([&](const auto& c) { return c.first == m_loadedKey; });
  choices.append({m_loadedKey, m_changeRequests});
  qx::xml::Document document = qx::xml::Document::create();
  qx::xml::Node root = document.createElement(QStringLiteral("OSLCChangeRequests"));
  document.appendChild(root);
  for (const auto& [key, list] : choices) {
    qx::xml::Node c = document.createElement(QStringLiteral("Choice"));
    c.setAttribute(QStringLiteral("encyclopedia"), key.first);
    c.setAttribute(QStringLiteral("user"), key.second);
    for (const ChangeRequest& cr : list) {
      qx::xml::Node r = document.createElement(QStringLiteral("ChangeRequest"));
      r.setAttribute(QStringLiteral("identifier"), cr.identifier);
      r.setAttribute(QStringLiteral("url"), cr.url);
      r.setAttribute(QStringLiteral("title"), cr.title);
      c.appendChild(r);
    }
    root.appendChild(c);
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  return document.save(path, reason);
}

bool ConsumerExport::ConfigureOSLCCM() {
  if (!hasDomain(QStringLiteral("CM"))) return fail(QStringLiteral("No change management provider is configured."));
  QList<QueryResult> found;
  QString reason;
  if (!m_providers->queryAll(QStringLiteral("CM"), &found, &reason)) return fail(reason);
  // Besides giving the choice to preselect, this call sets the key that saveChangeRequests stores
  // under.
  const QList<ChangeRequest>& current = changeRequests();
  PickRequest pick;
  pick.caption = QStringLiteral("Change Requests");
  pick.multiple = true;
  pick.note = cutNote(found.size());
  for (const QueryResult& r : found) {
    pick.titles.append(ChangeRequest{r.identifier, r.url, r.title}.text());
    // Results are matched with the present choice by address, as titles may change. The index is
    // that of the row just added: if the third result matches, titles holds three entries and 2 is
    // selected.
    if (std::any_of(current.begin(), current.end(), [&](const ChangeRequest& c) { return c.url == r.url; }))
      pick.selected.append(int(pick.titles.size() - 1));
  }
  if (!dialogs().pick(pick)) return false;  // cancelled: the list stays as it is
  // Built from the rows selected in the dialog alone, so confirming with none selected empties the
  // choice, and a request the providers no longer list drops out of it.
  QList<ChangeRequest> chosen;
  for (int i : pick.selected)
    if (i >= 0 && i < found.size()) chosen.append(ChangeRequest{found[i].identifier, found[i].url, found[i].title});
  m_changeRequests = chosen;
  if (!saveChangeRequests(&reason)) fail(reason);  // kept for the session all the same
  m_reason.clear();
  return true;
}

qint32 ConsumerExport::GetOSLCConfiguredCRCount() { return qint32(changeRequests().size()); }

QString ConsumerExport::GetOSLCCRAtIndex(qint32 index) {
  const QList<ChangeRequest>& list = changeRequests();
  if (index < 0 || index >= list.size()) return {};  // no change request: at most one character
  return list[index].text();
}

// Expects the text GetOSLCCRAtIndex gives and finds the request by comparing it with each one's
// text(). The first text handed back falls back to the title when the request has no identifier.
bool ConsumerExport::SetOSLCCMDefinitionURLForCR(const QString& cr, QVariant& text1, QVariant& text2, QVariant& text3) {
  for (const ChangeRequest& c : changeRequests())
    if (c.text() == cr) {
      text1 = c.identifier.isEmpty() ? c.title : c.identifier;
      text2 = c.url;
      text3 = c.title;
      return true;
    }
  // Not one of the chosen change requests: nothing is made up for it.
  text1 = QString();
  text2 = QString();
  text3 = QString();
  m_reason = QStringLiteral("%1 is not one of the chosen change requests.").arg(cr);
  return false;
}

bool ConsumerExport::SelectGCContext() {
  if (!hasDomain(QStringLiteral("GC"))) return fail(QStringLiteral("No global configuration provider is configured."));
  QList<QueryResult> found;
  QString reason;
  // The configurations are listed outside any configuration context.
  const QString context = m_http->configurationContext();
  m_http->setConfigurationContext({});
  const bool listed = m_providers->queryAll(QStringLiteral("GC"), &found, &reason);
  // Put back before the result is looked at, so that a failed query or a later cancel leaves the
  // user in the configuration they had.
  m_http->setConfigurationContext(context);
  if (!listed) return fail(reason);
  PickRequest pick;
  pick.caption = QStringLiteral("Global Configuration");
  pick.note = cutNote(found.size());
  for (const QueryResult& r : found) {
    pick.titles.append(r.title);
    // Marks the configuration in use, if there is one, so the dialog opens on it.
    if (r.url == context) pick.selected.append(int(pick.titles.size() - 1));
  }
  // Confirming without a selection counts as a cancel: it keeps the current context and does not
  // clear it.
  if (!dialogs().pick(pick) || pick.selected.isEmpty()) return false;
  const int i = pick.selected.first();
  if (i < 0 || i >= found.size()) return false;
  // The context lives in the HTTP client and only its title is kept here, so the two must be set
  // together.
  m_http->setConfigurationContext(found[i].url);
  m_gcTitle = found[i].title;
  m_reason.clear();
  return true;
}

// Derived from the client's context, not from a flag of its own, so clearing the session switches
// it off as well.
bool ConsumerExport::bGCEnabled() const { return !m_http->configurationContext().isEmpty(); }
QString ConsumerExport::sConfigurationContextTitle() const { return bGCEnabled() ? m_gcTitle : QString(); }

// The link members are in ConsumerLinks.cpp.

bool ConsumerExport::showPreview(const QStringList& urls, const QPoint& at) { return m_previews->show(urls, at); }

// The history keeps the three texts of the active change request: text 2 is its address (see
// SetOSLCCMDefinitionURLForCR); a change request known only by its identifier is looked up
// among the chosen ones.
bool ConsumerExport::ShowOSLCLinkForCRObjectHistory(const QString& text1, const QString& text2, const QString&,
                                                    qint32 x, qint32 y) {
  // A fetchable address in the second text wins. Only without one is the first text compared with
  // the identifier and the full text of the chosen requests, where the last match counts.
  QString url = isFetchableUrl(QUrl(text2)) ? text2 : QString();
  if (url.isEmpty() && !text1.trimmed().isEmpty())
    for (const ChangeRequest& c : changeRequests())
      if (c.identifier == text1 || c.text() == text1) url = c.url;
  if (url.isEmpty()) return false;
  return showPreview({url}, QPoint(x, y));
}

}  // namespace qx::oslc

// Makes the class creatable by this name; callers that create it by name depend on the exact
// string.
QX_REGISTER_CLASS(qx::oslc::ConsumerExport, "QXOSLCConsumer.ConsumerExport")
