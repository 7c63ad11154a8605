// Item history and versions, heat maps, lifecycle links, the enterprise catalogue (the shell's
// own work, reached through its QXUI members), reports, checks, bulk edits and comparisons
// (ToolsReports.cpp, ToolsEdits.cpp).
#include "platform/engine/imf/EngineCommandTable.h"

#include "platform/engine/imf/EnterpriseCatalogue.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/ToolsReports.h"

#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include <QFileInfo>

namespace qx::engine {
namespace toolscommands {

using namespace imf;
using namespace tools;

namespace {

// ---- item history -----------------------------------------------------------------------------

// The item whose history is shown: the definition the first selected symbol depicts, else that
// symbol, else the current diagram; 0 while none of them is stored.
qint32 historyItem() {
  const Selection s = currentSelection();
  // The order decides what is shown: a depicted definition comes before the symbol that depicts
  // it, and only the first id of either list counts. With definitions 12 and 15 selected, the
  // history is that of 12.
  if (!s.definitionIds.isEmpty()) return s.definitionIds.first();
  if (!s.symbolIds.isEmpty()) return s.symbolIds.first();
  // Symbols that are selected but have no stored id give 0 instead of the diagram, so the user
  // never gets the diagram's history in place of the symbol's. The diagram answers only when
  // nothing is selected.
  return s.symbolHandles.isEmpty() ? s.diagramId : 0;
}

// An empty string leaves the command on; any other text is the reason it is off. The other reason
// functions follow the same rule.
QString historyOffReason(qint32) {
  return historyItem() ? QString()
                       : QStringLiteral("Save the diagram first: an item's history begins with its first save.");
}

qint32 showItemHistory(qint32) {
  const qint32 id = historyItem();
  // The item is worked out again here rather than taken from the reason function, so a selection
  // that has changed in between is refused instead of sending id 0 to the shell.
  if (!id) return IME_NOPERMISSION;
  state().callHost(QStringLiteral("ShowItemHistory"), {id});
  return IME_OK;
}

// Heat Maps shows the heat-map manager, or closes it while it is shown.
qint32 toggleHeatMaps(qint32) {
  state().callHost(QStringLiteral("ToggleHeatMaps"));
  return IME_OK;
}

// ---- lifecycle links (the shell's link facade) ---------------------------------------------

bool anySymbolSelected() { return !currentSelection().symbolHandles.isEmpty(); }

// The shell does the link work under the routine's name, so the strings passed in must match its
// names exactly. IME_OK says that the routine was handed over, not what came of it.
qint32 linkRoutine(const QString& routine) {
  state().callHost(QStringLiteral("RunLifecycleLinkRoutine"), {routine});
  return IME_OK;
}

// Any kind of provider is enough here, which is wider than the three kinds createLink can offer.
QString providerOffReason(qint32) {
  return state().switches().oslcAnyProvider
             ? QString()
             : QStringLiteral("No lifecycle-link provider is configured: set one up in Lifecycle Link Settings.");
}

// Command 325 sets up change management alone, so another kind of provider does not turn it on.
QString changeRequestOffReason(qint32) {
  return state().switches().oslcCMProvider
             ? QString()
             : QStringLiteral("No change-management provider is configured: set one up in Lifecycle Link Settings.");
}

qint32 showLinks(qint32) {
  return linkRoutine(anySymbolSelected() ? QStringLiteral("ShowSymbolIncomingOSLCLinks")
                                         : QStringLiteral("ShowDiagramIncomingOSLCLinks"));
}

// Unlike showLinks, this stays with the diagram even while symbols are selected.
qint32 showDiagramLinks(qint32) { return linkRoutine(QStringLiteral("ShowDiagramIncomingOSLCLinks")); }

qint32 removeLinks(qint32 command) {
  // Read once, before the question: the target named to the user and the routine run afterwards
  // then agree, whatever happens to the selection while the box is open.
  const bool symbols = anySymbolSelected();
  const QString what = symbols ? QStringLiteral("the selected symbols") : QStringLiteral("the diagram");
  // No is the default button, so a stray Enter keeps the links. Declining is a normal end and
  // returns IME_OK, not an error. Commands 235 and 361 differ only in the caption.
  if (qx::win::MsgBox(QStringLiteral("Remove the lifecycle links of %1?").arg(what),
                      qx::win::vbYesNo | qx::win::vbQuestion | qx::win::vbDefaultButton2,
                      command == 361 ? QStringLiteral("Delete Link") : QStringLiteral("Remove Link")) != qx::win::vbYes)
    return IME_OK;
  return linkRoutine(symbols ? QStringLiteral("RemoveSymbolOSLCLinks") : QStringLiteral("RemoveDiagramOSLCLinks"));
}

// A new link from the selected symbols (or the diagram) to a resource of the provider the user
// picks among those configured.
qint32 createLink(qint32 command) {
  // The numbers 1 to 3 are keys private to this method: they go into the list, come back as the
  // answer and are turned into a routine name below. A new kind needs its number in both places.
  const EngineSwitches& sw = state().switches();
  QList<QPair<QString, qint32>> domains;
  if (sw.oslcAMProvider) domains << qMakePair(QStringLiteral("Architecture management (AM)"), 1);
  if (sw.oslcCMProvider) domains << qMakePair(QStringLiteral("Change management (CM)"), 2);
  if (sw.oslcRMProvider) domains << qMakePair(QStringLiteral("Requirements management (RM)"), 3);
  // Can happen although the command is on, because its reason function tests oslcAnyProvider and
  // not these three switches.
  if (domains.isEmpty()) {
    qx::win::MsgBox(QStringLiteral("No provider of architecture, change or requirements management is configured."),
                    qx::win::vbExclamation, QStringLiteral("Create Link"));
    return IME_OK;
  }
  // With a single kind configured there is nothing to choose, so the prompt is skipped and that
  // kind is used.
  qint32 domain = domains.first().second;
  if (domains.size() > 1) {
    qx::ui::PromptRequest ask;
    ask.kind = qx::ui::PromptRequest::List;
    ask.caption = command == 362 ? QStringLiteral("New Link") : QStringLiteral("Create Link");
    ask.prompt = QStringLiteral("Link to a resource of:");
    ask.items = domains;
    const qx::ui::PromptAnswer answer = qx::ui::PromptService::show(ask);
    // Cancelling the choice creates nothing and is not reported as a failure.
    if (!answer.confirmed) return IME_OK;
    domain = answer.number;
  }
  // Any number other than 1 or 2 falls to RM, so a fourth kind added above would be linked as RM
  // without a case here. Choosing change management gives 2, then CM, then CreateSymbolCMLinks
  // with symbols selected or CreateDiagramCMLink without. Note the plural in the symbol form only.
  const QString code = domain == 1 ? QStringLiteral("AM") : domain == 2 ? QStringLiteral("CM") : QStringLiteral("RM");
  return linkRoutine(anySymbolSelected() ? QStringLiteral("CreateSymbol%1Links").arg(code)
                                         : QStringLiteral("CreateDiagram%1Link").arg(code));
}

// The link commands that have no road here, each with what stands in the way.
QString linkNotHereReason(qint32 command) {
  // Covers the commands bound to notHere in the table. The default is the empty text, which means
  // available, so a further command bound to this function needs its own case.
  switch (command) {
    case 202:
      return QStringLiteral("The providers report the links into this encyclopedia only: outgoing links are listed by the "
                            "provider's own tools.");
    case 203: return QStringLiteral("Links are listed in windows of their own here: close the window to hide them.");
    case 360:
      return QStringLiteral("A linked resource lives in its provider: open it from the list of links (Show Links).");
    case 427: return QStringLiteral("A link is changed in its provider: remove it here and create it again.");
    case 402:
      return QStringLiteral("A link's properties show in its preview when the pointer rests on the linked symbol.");
    default: return QString();
  }
}

// Refuses even if a command is run without its reason having been asked for first.
qint32 notHere(qint32) { return IME_NOPERMISSION; }

// ---- the enterprise catalogue -----------------------------------------------------------------

QString catalogueOffReason(qint32) {
  // Looked for once per pass (the menus and the bars both ask); another program may make it
  // at any time, so not kept beyond.
  static PassShared<bool> exists;
  // Only the file's existence is tested. A file that is there but cannot be read leaves the
  // command on, and showCatalogue then tells the user why.
  return exists.get([] { return QFileInfo::exists(enterpriseCataloguePath()); })
             ? QString()
             : QStringLiteral("This machine keeps no enterprise catalogue yet: it is made when an encyclopedia is catalogued.");
}

// The catalogue's servers and their encyclopedias in the report grid (connections without
// passwords, as the catalogue keeps them).
qint32 showCatalogue(qint32) {
  QString why;
  const std::shared_ptr<CatalogueData> catalogue = readEnterpriseCatalogue(enterpriseCataloguePath(), &why);
  if (!catalogue) {
    qx::win::MsgBox(QStringLiteral("The enterprise catalogue could not be read: %1").arg(why), qx::win::vbExclamation,
                    QStringLiteral("Enterprise Catalogue"));
    return IME_OK;
  }
  ReportTable t;
  t.name = QStringLiteral("Enterprise Catalogue");
  t.columns = QStringList{QStringLiteral("Server"), QStringLiteral("Kind"), QStringLiteral("Audit Id"),
                          QStringLiteral("Encyclopedia"), QStringLiteral("Connection")};
  for (const CatalogueServer& server : catalogue->servers) {
    // Kind 2 is the only one singled out; every other number is shown as a plain database server.
    const QString kind = server.kind == 2 ? QStringLiteral("Oracle") : QStringLiteral("Database server");
    // A server without encyclopedias still gets a row, filled for the first three columns only;
    // otherwise it would vanish from the grid. A server with two encyclopedias gets two rows that
    // repeat its name, kind and audit id.
    if (server.encyclopedias.isEmpty()) t.rows << ReportTable::Row{0, 0, 0, {server.name, kind, server.auditId}};
    for (const auto& [name, connection] : server.encyclopedias)
      t.rows << ReportTable::Row{0, 0, 0, {server.name, kind, server.auditId, name, connection}};
  }
  showReport(t);
  return IME_OK;
}

// Each row holds the command id, its handler, the words for the state it needs and, where there is
// one, the function that explains why it is off. The handler receives the id, which lets several
// ids share one handler and differ in details such as a caption. Rows that change the model carry
// "writable". The catalogue row has no state words, since it reads a file of the machine and needs
// no open encyclopedia.
constexpr EngineCommandRow kToolsCommands[] = {
    // The shell's work: the object-history pane, the heat-map manager.
    {428, showItemHistory, "encyclopedia diagram", historyOffReason},
    {350, showItemHistory, "encyclopedia diagram", historyOffReason},
    {10047, toggleHeatMaps, "encyclopedia"},
    // Lifecycle links through the shell's link facade.
    {838, showLinks, "encyclopedia diagram", providerOffReason},
    {839, [](qint32) { return linkRoutine(QStringLiteral("RefreshAfterOSLCLink")); }, "encyclopedia diagram", providerOffReason},
    {835, [](qint32) { return linkRoutine(QStringLiteral("ConfigureOSLCProviders")); }, "encyclopedia"},
    {234, createLink, "encyclopedia writable diagram", providerOffReason},
    {362, createLink, "encyclopedia writable diagram", providerOffReason},
    {235, removeLinks, "encyclopedia writable diagram", providerOffReason},
    {361, removeLinks, "encyclopedia writable diagram", providerOffReason},
    {347, showLinks, "encyclopedia diagram", providerOffReason},
    {201, showLinks, "encyclopedia diagram", providerOffReason},
    {10004, showDiagramLinks, "encyclopedia diagram", providerOffReason},
    {202, notHere, "encyclopedia", linkNotHereReason},
    {203, notHere, "encyclopedia", linkNotHereReason},
    {360, notHere, "encyclopedia", linkNotHereReason},
    {427, notHere, "encyclopedia", linkNotHereReason},
    {402, notHere, "encyclopedia", linkNotHereReason},
    {325, [](qint32) { return linkRoutine(QStringLiteral("ConfigureOSLCChangeManagement")); }, "encyclopedia",
     changeRequestOffReason},
    {5731, showCatalogue, nullptr, catalogueOffReason},
    // Reports in the program's report grid.
    {112, runReport, "encyclopedia"},
    {348, runReport, "encyclopedia diagram selection", reportOffReason},
    {509, runReport, "encyclopedia diagram", reportOffReason},
    {349, runReport, "encyclopedia diagram selection", reportOffReason},
    {508, runReport, "encyclopedia diagram selection", reportOffReason},
    {5703, runReport, "encyclopedia diagram selection", reportOffReason},
    {285, customReport, "encyclopedia"},
    {242, reportManager, "encyclopedia"},
    {226, generateReport, "encyclopedia"},
    {820, reporting, "encyclopedia"},
    // Checks.
    {326, checkEncyclopediaCommand, "encyclopedia"},
    {327, repairCommand, "encyclopedia writable", repairOffReason},
    {193, verificationReport, "encyclopedia"},
    {281, validateModel, "encyclopedia diagram", validateOffReason},
    {139, checkDiagramRules, "encyclopedia diagram"},
    // Bulk edits of the selected symbols.
    {131, renameItems, "encyclopedia writable diagram selection"},
    {132, replaceText, "encyclopedia writable diagram"},
    {133, changeType, "encyclopedia writable diagram selection", changeTypeOffReason},
    {76, mergeDefinitions, "encyclopedia writable diagram selection", mergeDefinitionsOffReason},
    // Comparisons.
    {228, compareDiagrams, "encyclopedia diagram", compareDiagramsOffReason},
    {229, compareDefinitions, "encyclopedia diagram selection", compareDefinitionsOffReason},
    {230, compareEncyclopedias, "encyclopedia", compareEncyclopediasOffReason},
};

}  // namespace
}  // namespace toolscommands

// The only way in from outside: the handlers and the rows sit in an unnamed namespace and are
// reached through this table.
EngineCommandTable toolsCommands() { return toolscommands::kToolsCommands; }

}  // namespace qx::engine
