#pragma once
// QXOSLCConsumer.ConsumerExport: the lifecycle-link consumer that the shell calls by member
// name. It keeps the provider configuration (OslcProviders.h), the session's credentials (in
// memory only, OslcHttp.h), the recent-links list, whose file the caller names, the change
// requests chosen per user and encyclopedia (a file beside the provider configuration), the
// chosen global configuration (for the session) and the link previews (OslcPreview.h).
//
// A change request's text is "<identifier>: <title>" (the title alone when the provider gives
// no identifier); SetOSLCCMDefinitionURLForCR gives text 1 the identifier, text 2 the resource's
// address and text 3 its title.
//
// Every member answers; none raises to its caller. A member that fails answers False (or 0 / "")
// and gives the reason: in its error-text argument when it has one, else in a message to the
// user for a command (hovers stay silent; a pick the user cancels ends in silence).
//
// Links: a link command asks the user to pick resources of its domain (several at once) from
// the domain's query capabilities and keeps them with the item (OslcLinks.h); the resources
// linked go to the front of the recent-links list. The multiple-selection members ask at their
// first call and keep the choice in the link context: a list of texts, the domain, then the
// address and title of each resource; GetLinkName gives the titles. Removing links asks which of
// the item's links go. Incoming links are the resources of the configured providers that name
// the item's URN (dcterms:references); they are shown in the preview window at the mouse.
// Explorer identifiers (and the identifiers of the identifier hover) are definition ids.
#include "platform/com/Object.h"
#include "platform/engine/components/oslc/OslcLinks.h"
#include "platform/engine/components/oslc/OslcProviders.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

namespace qx::oslc {

class HttpClient;
class LinkPreviews;
struct HttpLimits;

struct RecentLink {
  QString title;
  QString domain;
  QString url;
};

// A change request as chosen; its text ("<identifier>: <title>") is also how the pickers list
// any resource.
struct ChangeRequest {
  QString identifier;
  QString url;
  QString title;
  QString text() const { return identifier.isEmpty() ? title : identifier + QStringLiteral(": ") + title; }
};

class ConsumerExport : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool bGCEnabled READ bGCEnabled)
  Q_PROPERTY(QString sConfigurationContextTitle READ sConfigurationContextTitle)

 public:
  explicit ConsumerExport(QObject* parent = nullptr);
  ~ConsumerExport() override;

  // Providers and session.
  Q_INVOKABLE void OpenOSLCConfigureForm();
  Q_INVOKABLE bool CheckIfAmProviderPresent();
  Q_INVOKABLE bool CheckIfCMProviderPresent();
  Q_INVOKABLE bool CheckIfRMProviderPresent();
  Q_INVOKABLE bool CheckIfGCProviderPresent();
  Q_INVOKABLE bool CheckIfAnyProviderConfigured();
  bool bGCEnabled() const;
  QString sConfigurationContextTitle() const;
  Q_INVOKABLE void ReadproviderconfigurationFile();
  Q_INVOKABLE bool ReadRecentLinkList(const QString& path);
  Q_INVOKABLE void WriteRecentLinkList(const QString& path);
  Q_INVOKABLE void ClearSessionInformation();
  Q_INVOKABLE qint32 GetRecentOSLCLinkCount();
  Q_INVOKABLE bool GetRecentOSLCTitleAtIndex(qint32 index, QVariant& title, QVariant& domain);
  Q_INVOKABLE void ClearRecentLinks();

  // Change requests and global configuration.
  Q_INVOKABLE bool ConfigureOSLCCM();
  Q_INVOKABLE qint32 GetOSLCConfiguredCRCount();
  Q_INVOKABLE QString GetOSLCCRAtIndex(qint32 index);
  Q_INVOKABLE bool SetOSLCCMDefinitionURLForCR(const QString& cr, QVariant& text1, QVariant& text2, QVariant& text3);
  Q_INVOKABLE bool SelectGCContext();

  // Links on diagrams and symbols.
  Q_INVOKABLE bool CreateDiagramAMOSLCLink(qint32 diagram);
  Q_INVOKABLE bool CreateDiagramRMOSLCLink(qint32 diagram);
  Q_INVOKABLE bool CreateDiagramCMOSLCLink(qint32 diagram);
  Q_INVOKABLE bool ShowDiagramIncomingLinks(qint32 diagram);
  Q_INVOKABLE bool CreateSymbolAMOSLCLink(qint32 diagram, qint32 symbol);
  Q_INVOKABLE bool CreateSymbolCMOSLCLink(qint32 diagram, qint32 symbol);
  Q_INVOKABLE bool CreateSymbolRMOSLCLink(qint32 diagram, qint32 symbol);
  Q_INVOKABLE bool CreateSymbolAMOSLCLinkForMultipleSel(qint32 diagram, qint32 symbol, QVariant& context, QVariant& error);
  Q_INVOKABLE bool CreateSymbolCMOSLCLinkForMultipleSel(qint32 diagram, qint32 symbol, QVariant& context, QVariant& error);
  Q_INVOKABLE bool CreateSymbolRMOSLCLinkForMultipleSel(qint32 diagram, qint32 symbol, QVariant& context, QVariant& error);
  Q_INVOKABLE QString GetLinkName(const QVariant& context);
  Q_INVOKABLE bool ShowSymbolIncomingLinks(qint32 diagram, qint32 symbol);
  // The incoming links of several symbols (a list of handles) in one preview, or one message.
  Q_INVOKABLE bool ShowIncomingLinksOfSymbols(qint32 diagram, const QVariant& symbols);
  Q_INVOKABLE bool PerformOSLCUnlinkForSymbol(qint32 diagram, qint32 symbol);
  Q_INVOKABLE bool PerformOSLCUnlinkForDiagram(qint32 diagram);
  Q_INVOKABLE bool CreateOSLCLinkFromRecent(qint32 diagram, qint32 index, QVariant& error);
  Q_INVOKABLE bool CreateSymbolOSLC(qint32 diagram, qint32 symbol, qint32 index, QVariant& error);

  // Links on explorer items.
  Q_INVOKABLE bool CreateAMOSLCLink(qint32 key, qint32 ddId);
  Q_INVOKABLE bool CreateRMOSLCLink(qint32 key, qint32 ddId);
  Q_INVOKABLE bool CreateCMOSLCLink(qint32 key, qint32 ddId);
  Q_INVOKABLE bool CreateAMOSLCLinkForMultipeSel(qint32 key, qint32 ddId, QVariant& context, QVariant& error);
  Q_INVOKABLE bool CreateRMOSLCLinkForMultipeSel(qint32 key, qint32 ddId, QVariant& context, QVariant& error);
  Q_INVOKABLE bool CreateCMOSLCLinkForMultipeSel(qint32 key, qint32 ddId, QVariant& context, QVariant& error);
  Q_INVOKABLE bool CreateOSLCLinkFromRecentForDDID(qint32 key, qint32 ddId, qint32 index, QVariant& error);
  Q_INVOKABLE bool PerformOSLCUnlinkForExplorer(const QVariant& identifier);
  Q_INVOKABLE void ShowIncomingLinks(qint32 first, qint32 third);

  // Hovers.
  Q_INVOKABLE bool ShowOSLCLink(qint32 diagram, qint32 symbol, qint32 x, qint32 y);
  Q_INVOKABLE bool ShowOSLCLinkForIdentifer(const QVariant& identifier, qint32 x, qint32 y);
  Q_INVOKABLE bool ShowOSLCLinkForExplorerIdentifier(const QVariant& identifier, qint32 x, qint32 y);
  Q_INVOKABLE bool ShowOSLCLinkForCRObjectHistory(const QString& text1, const QString& text2, const QString& text3,
                                                  qint32 x, qint32 y);

  // The recent-links list keeps this many, the newest first.
  static constexpr qsizetype kMaxRecentLinks = 10;

  // For the program's own tests and tools: the limits of every request.
  void setLimits(const HttpLimits& limits);
  const QList<RecentLink>& recentLinks() const { return m_recent; }
  Providers& providers() { return *m_providers; }
  // The encyclopedia and user whose change requests are kept; unless set, asked of the IMF
  // engine at each use.
  void setSessionKey(const QString& encyclopedia, const QString& user);
  // The change requests' file (beside the provider configuration; "" when the folder is unknown).
  static QString changeRequestFile();
  // The preview of these resources at a screen point (what the ShowOSLCLink members show).
  bool showPreview(const QStringList& urls, const QPoint& at);
  LinkPreviews& previews() { return *m_previews; }
  // The reason of the last failure ("" after a success).
  QString lastReason() const { return m_reason; }
  // The resources found by the last incoming-links query.
  const QList<QueryResult>& lastIncoming() const { return m_incoming; }

 private:
  // Links (ConsumerLinks.cpp).
  enum class Picked { Chosen, Cancelled, Failed };
  Picked pickResources(const QString& domain, QList<ItemLink>* chosen);
  bool linkByPick(const QString& domain, const QString& guid, const QString& guidReason);
  bool linkByContext(const QString& domain, const QString& guid, const QString& guidReason, QVariant& context,
                     QVariant& error);
  bool linkFromRecent(qint32 index, const QString& guid, const QString& guidReason, QVariant& error);
  void rememberRecent(const QList<ItemLink>& links);
  bool unlinkByPick(const QString& guid, const QString& guidReason);
  bool showIncoming(const QStringList& guids, const QString& guidReason);
  bool showItemLinks(const QString& guid, qint32 x, qint32 y);
  bool hasDomain(const QString& domain);
  bool fail(const QString& reason);
  // The note of a list of the last queries' results that holds fewer than they offered.
  QString cutNote(qsizetype listed) const;
  std::pair<QString, QString> sessionKey() const;
  const QList<ChangeRequest>& changeRequests();
  bool saveChangeRequests(QString* reason);

  std::unique_ptr<HttpClient> m_http;
  std::unique_ptr<Providers> m_providers;
  bool m_configurationRead = false;
  QList<RecentLink> m_recent;
  QString m_reason;
  std::unique_ptr<LinkPreviews> m_previews;
  bool m_keySet = false;
  std::pair<QString, QString> m_key;          // as set for tests and tools
  std::pair<QString, QString> m_loadedKey;    // whose change requests m_changeRequests holds
  bool m_changeRequestsLoaded = false;
  QList<ChangeRequest> m_changeRequests;
  QString m_gcTitle;
  QList<QueryResult> m_incoming;
};

}  // namespace qx::oslc
