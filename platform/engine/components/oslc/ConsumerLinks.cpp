// The link members of the consumer: links made by a pick or from the recent list, removed,
// shown as previews and found as incoming links (see ConsumerExport.h).
#include "platform/engine/components/oslc/ConsumerExport.h"
#include "platform/engine/components/oslc/OslcDialogs.h"
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/engine/components/oslc/OslcPreview.h"
#include "platform/win/MessageBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSet>
#include <QWidget>

namespace qx::oslc {
namespace {

// Anything but "AM" and "CM" falls through to the requirements wording, here and in domainName;
// the callers below pass only "AM", "CM" and "RM".
QString domainCaption(const QString& domain) {
  if (domain == u"AM") return QStringLiteral("Link to Architecture Resources");
  if (domain == u"CM") return QStringLiteral("Link to Change Requests");
  return QStringLiteral("Link to Requirements");
}

QString domainName(const QString& domain) {
  if (domain == u"AM") return QStringLiteral("architecture management");
  if (domain == u"CM") return QStringLiteral("change management");
  return QStringLiteral("requirements management");
}

// The link context: the domain, then the address and title of each chosen resource.
QVariant contextOf(const QString& domain, const QList<ItemLink>& links) {
  // The domain is written once, at index 0, so the list always has an odd length: two CM resources
  // give {"CM", url1, title1, url2, title2}, five texts. linksOf reads this layout back, so the
  // two must change together.
  QStringList texts{domain};
  for (const ItemLink& l : links) texts << l.url << l.title;
  return texts;
}

// Undoes contextOf and gives every link the domain at index 0. An empty variant becomes an empty
// list and so no links, which linkByContext takes as "nothing chosen yet".
QList<ItemLink> linksOf(const QVariant& context) {
  const QStringList texts = context.toStringList();
  QList<ItemLink> links;
  // The test on i + 1 drops an address that has no title after it: of four texts only the pair at
  // 1 and 2 is read, since at i = 3 the test 4 < 4 fails.
  for (qsizetype i = 1; i + 1 < texts.size(); i += 2) links.append(ItemLink{texts[i], texts[i + 1], texts[0]});
  return links;
}

// An identifier that is not a number becomes 0, which goes on to the GUID lookup like any other
// id.
qint32 idOf(const QVariant& identifier) {
  bool ok = false;
  const qint32 id = identifier.toInt(&ok);
  return ok ? id : 0;
}

}  // namespace

// Offers the domain's resources and turns the answer into links. On Failed, m_reason holds the
// text and telling the user is left to the caller, because linkByPick shows a message while
// linkByContext fills its error argument.
ConsumerExport::Picked ConsumerExport::pickResources(const QString& domain, QList<ItemLink>* chosen) {
  chosen->clear();
  if (!hasDomain(domain)) {
    m_reason = QStringLiteral("No %1 provider is configured.").arg(domainName(domain));
    return Picked::Failed;
  }
  QList<QueryResult> found;
  QString reason;
  if (!m_providers->queryAll(domain, &found, &reason)) {
    m_reason = reason;
    // A wait the user cancelled is told from a real failure only by its reason text, so queryAll
    // has to hand cancelledReason() through unchanged.
    return reason == cancelledReason() ? Picked::Cancelled : Picked::Failed;
  }
  if (found.isEmpty()) {
    m_reason = QStringLiteral("The %1 providers offer no resources to link.").arg(domainName(domain));
    return Picked::Failed;
  }
  PickRequest pick;
  pick.caption = domainCaption(domain);
  pick.multiple = true;
  pick.note = cutNote(found.size());
  // One title is added per result, in the order of found, so an index the dialog returns is also
  // an index into found. Filtering or sorting the titles alone would link the wrong resources. The
  // list shows "<identifier>: <title>", but the link made below keeps the bare title.
  for (const QueryResult& r : found) pick.titles.append(ChangeRequest{r.identifier, r.url, r.title}.text());
  if (!dialogs().pick(pick)) return Picked::Cancelled;
  // The indexes come from whichever dialogs are installed, so each is checked against found before
  // use.
  for (int i : pick.selected)
    if (i >= 0 && i < found.size()) chosen->append(ItemLink{found[i].url, found[i].title, domain});
  // Confirming with nothing selected counts as a cancel, so Chosen guarantees at least one link.
  return chosen->isEmpty() ? Picked::Cancelled : Picked::Chosen;
}

void ConsumerExport::rememberRecent(const QList<ItemLink>& links) {
  // Walks backwards because each link is put in front, which leaves the first chosen at the very
  // front. With X, B in the list and A, B linked, B moves up first (B, X), then A goes before it
  // (A, B, X).
  for (auto it = links.crbegin(); it != links.crend(); ++it) {
    // Entries are matched by address alone, so linking a resource again moves it to the front and
    // takes over its new title instead of listing it twice.
    m_recent.removeIf([&](const RecentLink& r) { return r.url == it->url; });
    m_recent.prepend(RecentLink{it->title, it->domain, it->url});
  }
  // Cuts from the end, where the oldest entries are; the size test matters because resize would
  // otherwise lengthen a short list with blank entries.
  if (m_recent.size() > kMaxRecentLinks) m_recent.resize(kMaxRecentLinks);
}

// Picks and links for one item. The GUID is checked before the pick, so the user is not asked to
// choose for an item that cannot take links. A cancel returns false without calling fail, hence
// without a message, and the recent list changes only once the links are stored.
bool ConsumerExport::linkByPick(const QString& domain, const QString& guid, const QString& guidReason) {
  m_reason.clear();
  if (guid.isEmpty()) return fail(guidReason);
  QList<ItemLink> chosen;
  switch (pickResources(domain, &chosen)) {
    case Picked::Failed: return fail(m_reason);
    case Picked::Cancelled: return false;
    case Picked::Chosen: break;
  }
  QString reason;
  if (!addItemLinks(guid, chosen, &reason)) return fail(reason);
  rememberRecent(chosen);
  return true;
}

// Called once for each item of a multiple selection, with the same context handed back each time.
// The first call finds no links in it, asks the user and fills it; later calls read the choice
// from it and do not ask. Failures go out through error and m_reason, not through fail.
bool ConsumerExport::linkByContext(const QString& domain, const QString& guid, const QString& guidReason,
                                   QVariant& context, QVariant& error) {
  m_reason.clear();
  error = QString();
  QList<ItemLink> chosen = linksOf(context);
  if (chosen.isEmpty()) {
    // Clears whatever unusable value came in, so that after a cancel or a failed pick the caller
    // gets an empty context.
    context = QVariant();
    switch (pickResources(domain, &chosen)) {
      case Picked::Failed: error = m_reason; return false;
      case Picked::Cancelled: return false;  // the context stays empty: the command ends
      case Picked::Chosen: break;
    }
    // The context is filled before the GUID is looked at, so a first item without a GUID fails
    // alone and the next items still get the choice. The recent list is updated here, on the
    // picking call only, so later items do not touch it.
    context = contextOf(domain, chosen);
    rememberRecent(chosen);
  }
  // Starts as the lookup's reason, because an empty guid skips addItemLinks and leaves the text as
  // it is; otherwise addItemLinks gives its own.
  QString reason = guidReason;
  if (guid.isEmpty() || !addItemLinks(guid, chosen, &reason)) {
    m_reason = reason;
    error = reason;
    return false;
  }
  return true;
}

bool ConsumerExport::linkFromRecent(qint32 index, const QString& guid, const QString& guidReason, QVariant& error) {
  m_reason.clear();
  error = QString();
  QString reason = guidReason;
  // The index counts from 0 but the message counts from 1: index 3 in a list of three reads "There
  // is no recent link 4." A bad index is reported ahead of a missing GUID. Linking from the list
  // does not reorder it, so the indexes stay valid for the next item.
  if (index < 0 || index >= m_recent.size()) reason = QStringLiteral("There is no recent link %1.").arg(index + 1);
  else if (!guid.isEmpty()) {
    const RecentLink& r = m_recent[index];
    if (addItemLinks(guid, {ItemLink{r.url, r.title, r.domain}}, &reason)) return true;
  }
  m_reason = reason;
  error = reason;
  return false;
}

// Lists the item's stored links and removes those picked, by address. A cancel, or OK with nothing
// selected, returns false and leaves the reason empty.
bool ConsumerExport::unlinkByPick(const QString& guid, const QString& guidReason) {
  m_reason.clear();
  if (guid.isEmpty()) return fail(guidReason);
  QList<ItemLink> links;
  QString reason;
  if (!readItemLinks(guid, &links, &reason)) return fail(reason);
  if (links.isEmpty()) return fail(QStringLiteral("The item has no lifecycle links."));
  PickRequest pick;
  pick.caption = QStringLiteral("Remove Lifecycle Links");
  pick.multiple = true;
  // A link without a title is listed by its address, so that no row is blank. Rows and links share
  // their order, which the index lookup below depends on.
  for (const ItemLink& l : links) pick.titles.append(l.title.isEmpty() ? l.url : l.title);
  if (!dialogs().pick(pick) || pick.selected.isEmpty()) return false;
  QStringList urls;
  for (int i : pick.selected)
    if (i >= 0 && i < links.size()) urls.append(links[i].url);
  if (!removeItemLinks(guid, urls, &reason)) return fail(reason);
  return true;
}

// Takes one or several items and puts the question to every query capability of each configured
// domain. No items at all ends silently, but a single item without a GUID fails the whole call
// before any provider is asked.
bool ConsumerExport::showIncoming(const QStringList& guids, const QString& guidReason) {
  m_reason.clear();
  m_incoming.clear();
  if (guids.isEmpty()) return false;
  // A failed lookup leaves an empty string in the list, and in Qt a null QString compares equal to
  // an empty one, so this finds it.
  if (guids.contains(QString())) return fail(guidReason);
  QString reason;
  // The lambda lets one return leave all the nested loops, and it ends the operation before a
  // message or the preview appears, so the time the user spends reading does not run against the
  // deadline.
  const bool asked = [&] {
    // Every provider and every item within one deadline; the first failure ends it.
    const HttpClient::Operation operation(*m_http);
    for (const QString& domain : {QStringLiteral("AM"), QStringLiteral("CM"), QStringLiteral("RM")}) {
      if (!hasDomain(domain)) continue;
      QList<OslcService> services;
      if (!m_providers->servicesOf(domain, &services, &reason)) return false;
      for (const QString& guid : guids) {
        // Each item gets its own query at each capability: two items and three capabilities make
        // six requests in a domain, all gathered in m_incoming.
        const QString where = QStringLiteral("dcterms:references=<%1>").arg(itemUrn(guid));
        for (const OslcService& s : services)
          for (const OslcCapability& q : s.queries)
            if (!m_providers->query(q, where, {}, &m_incoming, &reason)) return false;
      }
    }
    return true;
  }();
  if (!asked) return fail(reason);
  // A resource naming several of the items is shown once.
  QSet<QString> seen;
  // Keeps the first result for each address. This runs before the empty test and the preview, so
  // lastIncoming() gives the same resources that are shown.
  m_incoming.removeIf([&](const QueryResult& r) {
    if (seen.contains(r.url)) return true;
    seen.insert(r.url);
    return false;
  });
  if (m_incoming.isEmpty()) {
    m_reason = guids.size() == 1 ? QStringLiteral("No lifecycle resource links to this item.")
                                 : QStringLiteral("No lifecycle resource links to these items.");
    qx::win::MsgBox(m_reason, qx::win::vbOKOnly);
    return false;
  }
  QStringList urls;
  for (const QueryResult& r : m_incoming) urls.append(r.url);
  // QCursor needs a GUI application; in a program without one the preview is placed at (0, 0). The
  // answer of showPreview is not used: true here means that links were found.
  const QPoint at = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QCursor::pos() : QPoint();
  showPreview(urls, at);
  return true;
}

// Serves the hovers, so it never calls fail: a read error is only kept in m_reason, and an item
// with no links returns false before any preview is asked for.
bool ConsumerExport::showItemLinks(const QString& guid, qint32 x, qint32 y) {
  if (guid.isEmpty()) return false;
  QList<ItemLink> links;
  QString reason;
  if (!readItemLinks(guid, &links, &reason)) {
    m_reason = reason;
    return false;
  }
  QStringList urls;
  for (const ItemLink& l : links) urls.append(l.url);
  return !urls.isEmpty() && showPreview(urls, QPoint(x, y));
}

// Links on diagrams and symbols.

// Each member reads its item's GUID (the reason stays in `reason` when there is none) and hands
// both on.

bool ConsumerExport::CreateDiagramAMOSLCLink(qint32 diagram) {
  QString reason;
  // The order in which arguments are evaluated is unspecified, but reason is taken by const
  // reference, so linkByPick sees the text diagramGuid wrote either way. Taking it by value could
  // copy it while still empty. The members below rely on the same thing.
  return linkByPick(QStringLiteral("AM"), diagramGuid(diagram, &reason), reason);
}
bool ConsumerExport::CreateDiagramRMOSLCLink(qint32 diagram) {
  QString reason;
  return linkByPick(QStringLiteral("RM"), diagramGuid(diagram, &reason), reason);
}
bool ConsumerExport::CreateDiagramCMOSLCLink(qint32 diagram) {
  QString reason;
  return linkByPick(QStringLiteral("CM"), diagramGuid(diagram, &reason), reason);
}
bool ConsumerExport::ShowDiagramIncomingLinks(qint32 diagram) {
  QString reason;
  return showIncoming({diagramGuid(diagram, &reason)}, reason);
}
bool ConsumerExport::CreateSymbolAMOSLCLink(qint32 diagram, qint32 symbol) {
  QString reason;
  return linkByPick(QStringLiteral("AM"), symbolGuid(diagram, symbol, &reason), reason);
}
bool ConsumerExport::CreateSymbolCMOSLCLink(qint32 diagram, qint32 symbol) {
  QString reason;
  return linkByPick(QStringLiteral("CM"), symbolGuid(diagram, symbol, &reason), reason);
}
bool ConsumerExport::CreateSymbolRMOSLCLink(qint32 diagram, qint32 symbol) {
  QString reason;
  return linkByPick(QStringLiteral("RM"), symbolGuid(diagram, symbol, &reason), reason);
}
bool ConsumerExport::CreateSymbolAMOSLCLinkForMultipleSel(qint32 diagram, qint32 symbol, QVariant& context,
                                                          QVariant& error) {
  QString reason;
  return linkByContext(QStringLiteral("AM"), symbolGuid(diagram, symbol, &reason), reason, context, error);
}
bool ConsumerExport::CreateSymbolCMOSLCLinkForMultipleSel(qint32 diagram, qint32 symbol, QVariant& context,
                                                          QVariant& error) {
  QString reason;
  return linkByContext(QStringLiteral("CM"), symbolGuid(diagram, symbol, &reason), reason, context, error);
}
bool ConsumerExport::CreateSymbolRMOSLCLinkForMultipleSel(qint32 diagram, qint32 symbol, QVariant& context,
                                                          QVariant& error) {
  QString reason;
  return linkByContext(QStringLiteral("RM"), symbolGuid(diagram, symbol, &reason), reason, context, error);
}
// Gives the titles in the order chosen, such as "Login, Logout"; a context without links gives "".
QString ConsumerExport::GetLinkName(const QVariant& context) {
  QStringList titles;
  for (const ItemLink& l : linksOf(context)) titles.append(l.title);
  return titles.join(QStringLiteral(", "));
}
bool ConsumerExport::ShowSymbolIncomingLinks(qint32 diagram, qint32 symbol) {
  QString reason;
  return showIncoming({symbolGuid(diagram, symbol, &reason)}, reason);
}
// Collects one GUID per symbol and leaves the search to showIncoming, so that the user gets a
// single preview or message for the whole selection.
bool ConsumerExport::ShowIncomingLinksOfSymbols(qint32 diagram, const QVariant& symbols) {
  QStringList guids;
  QString reason;
  for (const QVariant& symbol : symbols.toList()) {
    QString why;
    const QString guid = symbolGuid(diagram, idOf(symbol), &why);
    // Keeps the reason of the first symbol that failed. The empty GUID is still appended, since
    // that is how showIncoming learns of the failure.
    if (guid.isEmpty() && reason.isEmpty()) reason = why;
    guids.append(guid);
  }
  return showIncoming(guids, reason);
}
bool ConsumerExport::PerformOSLCUnlinkForSymbol(qint32 diagram, qint32 symbol) {
  QString reason;
  return unlinkByPick(symbolGuid(diagram, symbol, &reason), reason);
}
bool ConsumerExport::PerformOSLCUnlinkForDiagram(qint32 diagram) {
  QString reason;
  return unlinkByPick(diagramGuid(diagram, &reason), reason);
}
bool ConsumerExport::CreateOSLCLinkFromRecent(qint32 diagram, qint32 index, QVariant& error) {
  QString reason;
  return linkFromRecent(index, diagramGuid(diagram, &reason), reason, error);
}
bool ConsumerExport::CreateSymbolOSLC(qint32 diagram, qint32 symbol, qint32 index, QVariant& error) {
  QString reason;
  return linkFromRecent(index, symbolGuid(diagram, symbol, &reason), reason, error);
}

// Links on explorer items: the item key is the explorer's, the definition id the item's.

bool ConsumerExport::CreateAMOSLCLink(qint32, qint32 ddId) {
  QString reason;
  return linkByPick(QStringLiteral("AM"), itemGuid(ddId, &reason), reason);
}
bool ConsumerExport::CreateRMOSLCLink(qint32, qint32 ddId) {
  QString reason;
  return linkByPick(QStringLiteral("RM"), itemGuid(ddId, &reason), reason);
}
bool ConsumerExport::CreateCMOSLCLink(qint32, qint32 ddId) {
  QString reason;
  return linkByPick(QStringLiteral("CM"), itemGuid(ddId, &reason), reason);
}
bool ConsumerExport::CreateAMOSLCLinkForMultipeSel(qint32, qint32 ddId, QVariant& context, QVariant& error) {
  QString reason;
  return linkByContext(QStringLiteral("AM"), itemGuid(ddId, &reason), reason, context, error);
}
bool ConsumerExport::CreateRMOSLCLinkForMultipeSel(qint32, qint32 ddId, QVariant& context, QVariant& error) {
  QString reason;
  return linkByContext(QStringLiteral("RM"), itemGuid(ddId, &reason), reason, context, error);
}
bool ConsumerExport::CreateCMOSLCLinkForMultipeSel(qint32, qint32 ddId, QVariant& context, QVariant& error) {
  QString reason;
  return linkByContext(QStringLiteral("CM"), itemGuid(ddId, &reason), reason, context, error);
}
bool ConsumerExport::CreateOSLCLinkFromRecentForDDID(qint32, qint32 ddId, qint32 index, QVariant& error) {
  QString reason;
  return linkFromRecent(index, itemGuid(ddId, &reason), reason, error);
}
bool ConsumerExport::PerformOSLCUnlinkForExplorer(const QVariant& identifier) {
  QString reason;
  return unlinkByPick(itemGuid(idOf(identifier), &reason), reason);
}
// Has no result to return, so the answer of showIncoming is dropped and the user learns the
// outcome from the preview or the message.
void ConsumerExport::ShowIncomingLinks(qint32, qint32 ddId) {
  QString reason;
  showIncoming({itemGuid(ddId, &reason)}, reason);
}

// Hovers: silent, nothing for an item without links.

bool ConsumerExport::ShowOSLCLink(qint32 diagram, qint32 symbol, qint32 x, qint32 y) {
  // The lookup's reason is dropped on purpose: a hover over something without a GUID shows
  // nothing.
  QString reason;
  return showItemLinks(symbolGuid(diagram, symbol, &reason), x, y);
}
bool ConsumerExport::ShowOSLCLinkForIdentifer(const QVariant& identifier, qint32 x, qint32 y) {
  QString reason;
  return showItemLinks(itemGuid(idOf(identifier), &reason), x, y);
}
bool ConsumerExport::ShowOSLCLinkForExplorerIdentifier(const QVariant& identifier, qint32 x, qint32 y) {
  QString reason;
  return showItemLinks(itemGuid(idOf(identifier), &reason), x, y);
}

}  // namespace qx::oslc
