/*
 * Names the macro tools of the main toolbar, numbers them, and makes and removes them.
 * AddMacroTool derives a tool name from a procedure, hands it to CreateMenuTool, then sets the
 * tool's enabled and shown state. DeleteMacroTool takes a tool out again and gives its id back to
 * the pool, which AllocateMacroToolId empties before it counts any further. The pool and the
 * current batch are statics of this code, while the counter lives in the program state, so
 * starting afresh means clearing both places.
 */
#include "main/macros/MacroTools.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarBands.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/commands/Menusubs.h"
#include "main/commands/ToolStates.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/menus/MenuMirror.h"
#include "main/menus/PendingToolUpdates.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QSet>

namespace qx::main::macros {

namespace {

using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::Ptr;

constexpr qint32 kFirstMacroToolId = 31000;
constexpr qint32 kLastMacroToolId = 39000;  // taken back, never counted out
constexpr qint32 kMacroToolIdRequest = -2;

constexpr qint32 kStringOutOfIds = 48;
constexpr qint32 kStringOutOfIdsDetail = 415;
constexpr qint32 kStringProceduresWithoutTool = 433;
constexpr qint32 kStringMacroCategory = 410;
constexpr qint32 kStringProduct = 55022;
constexpr qint32 kStringDefinitionFileName = 55904;
constexpr qint32 kStringToolbarFileEnding = 55906;
constexpr qint32 kStringStartupModule = 55952;
constexpr qint32 kStringStartupProcedure = 55953;

// Popup names begin with this prefix as well, so a test for it catches popups too;
// RecomputeNextMacroToolId and the first pass of ClearMacroMenus cover them that way.
const QString kMacroPrefix = QStringLiteral("MAC_");
const QString kPopupPrefix = QStringLiteral("MAC_POPUP_");

// The released ids, oldest first, each once.
QList<qint32>& pool() {
  static QList<qint32> ids;
  return ids;
}

bool inRange(qint32 toolId) { return toolId >= kFirstMacroToolId && toolId <= kLastMacroToolId; }

// The outermost batch of tool creations under way, if any.
MacroToolBatch*& currentBatch() {
  // Points at a guard it does not own. The guard that set it clears it in its destructor, so no
  // pointer to a dead batch stays behind.
  static MacroToolBatch* batch = nullptr;
  return batch;
}

// Covers the two sources AllocateMacroToolId draws on before it has to take an id away from a
// tool, and must keep the same bounds. With the counter at 38999 one counted id is left; at 39000
// only the pool can help.
bool idAvailable() { return !pool().isEmpty() || state().gNextMacroToolId < kLastMacroToolId; }

// True when the tool is an item of some band of the toolbar (placed in a menu or a bar).
bool inAnyBand(QXToolbar* atb, const QString& toolName) {
  QXToolbarBands* bands = atb->Bands();
  for (qint32 b = 0; b < bands->Count(); ++b) {
    QXToolbarBand* band = bands->Item(QVariant(b));
    if (band && FindToolIndexByName(band->Tools(), toolName) >= 0) return true;
  }
  return false;
}

// For callers that cannot go on without the toolbar; the others ask MainToolbar and handle null
// themselves.
QXToolbar* requireToolbar() {
  QXToolbar* atb = MainToolbar();
  if (!atb) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return atb;
}

// Takes the oldest id out of the pool; raises when the pool is empty.
qint32 takeOldest() {
  // AllocateMacroToolId catches this error and answers 0.
  if (pool().isEmpty()) qx::com::raiseError(qx::com::InvalidProcedureCall);
  return pool().takeFirst();
}

ObjectRef ref(const QVariant& value) { return qx::com::toObjectRef(value); }

// The main window's menu-change flag, set for the life of the guard.
struct MenuChange {
  MenuChange() { mainToolbarCalls().SetToolbarUpdating(true); }
  ~MenuChange() {
    // Destructors are noexcept by default, so a ComError let out here would end the process.
    try {
      mainToolbarCalls().SetToolbarUpdating(false);
    } catch (const ComError&) {
    }
  }
};

// The Name attributes of the elements the expression selects.
QSet<QString> namesOf(const qx::xml::Document& document, const QString& xpath) {
  QSet<QString> names;
  const qx::xml::NodeList nodes = document.selectNodes(xpath);
  for (int i = 0; i < nodes.length(); ++i) names.insert(nodes.item(i).getAttribute(QStringLiteral("Name")));
  return names;
}

}  // namespace

// Where normalising changes nothing, "Proj.Mod.Proc" with the tag "Tag" becomes
// "MAC_PROJ.MOD.PROC:TAG". The tag is upper-cased along with the name, and an empty tag adds no
// colon.
QString MacroToolName(const QString& macroName, const QString& tag) {
  QString name = NormaliseCaption(macroName);
  if (!tag.isEmpty()) name += u':' + NormaliseCaption(tag);
  return kMacroPrefix + name.toUpper();
}

QString MacroToolNameForProc(const QString& project, const QString& module, const QString& procedure,
                             const QString& tag) {
  return MacroToolName(project + u'.' + module + u'.' + procedure, tag);
}

QString MacroPopupName(const QString& popupName) { return kPopupPrefix + NormaliseCaption(popupName).toUpper(); }

// For "MAC_PROJ.MOD.PROC:TAG" the command key is "PROJ.MOD.PROC:TAG". With the tag cut off, the
// points stand at 8 and 12, which gives PROJ, MOD and PROC. A further point stays in the
// procedure: "MAC_P.M.A.B" yields "A.B".
void ParseMacroToolName(const QString& toolName, QString& project, QString& module, QString& procedure,
                        QString& /*unused*/, QString& commandKey) {
  commandKey = toolName.mid(4);
  QString name = toolName;
  // The tag goes before the points are searched, so a point inside it is not taken for a
  // separator: "MAC_PROJ:A.B" gives the project PROJ alone.
  const qsizetype colon = name.indexOf(u':');
  if (colon >= 0) name.truncate(colon);
  const qsizetype point = name.size() > 5 ? name.indexOf(u'.', 4) : -1;
  if (point < 0) {
    project = name.mid(4);
    return;
  }
  project = name.mid(4, point - 4);
  // Fewer than two characters after the first point cannot hold a module and a second point, so
  // "MAC_PROJ.M" sets only the project.
  if (point + 1 >= name.size() - 1) return;
  const qsizetype second = name.indexOf(u'.', point + 1);
  // A missing procedure leaves the module unset too: "MAC_PROJ.MOD." fills in neither, so callers
  // should start with cleared fields.
  if (second < 0 || second == name.size() - 1) return;
  module = name.mid(point + 1, second - point - 1);
  procedure = name.mid(second + 1);
}

// ---- the id pool ----------------------------------------------------------------------------

qint32 AllocateMacroToolId() {
  if (!pool().isEmpty()) return pool().takeFirst();
  ProgramState& s = state();
  // The last id given out here is 38999; it leaves the counter at 39000, and from then on this
  // branch is closed.
  if (s.gNextMacroToolId < kLastMacroToolId) return s.gNextMacroToolId++;
  ShowMessage(LocalString(kStringOutOfIds) + QStringLiteral("\r\n") +
                  FormatLocalString(LocalString(kStringOutOfIdsDetail), {LocalString(kStringProduct)}),
              qx::win::vbCritical, QStringLiteral("VBA"));
  try {
    // With the counter at 39000 this gives up the tool holding 38999. No check is made whether
    // that tool is placed in a menu.
    ReleaseMacroToolIdIfUnused(s.gNextMacroToolId - 1);
    // The pool was empty on entry, so the oldest id is normally the one just released. If that id
    // lay outside the range, nothing was pooled and the error raised here leads to 0.
    const qint32 id = takeOldest();
    WriteLog(QStringLiteral("VBA - Out of macro Tool IDs"));
    WriteLog(QStringLiteral("VBA - Re-using macro Tool ID : ") + QString::number(id));
    return id;
  } catch (const ComError&) {
    return 0;
  }
}

void ReleaseMacroToolId(qint32 toolId) {
  // An id pooled twice would later be handed to two tools.
  if (!inRange(toolId) || pool().contains(toolId)) return;
  pool().append(toolId);
}

qint32 ReleaseMacroToolIdIfUnused(qint32 toolId) {
  if (!inRange(toolId)) return -1;
  qint32 result = -1;
  if (QXToolbar* atb = MainToolbar())
    result = RemoveToolByID(atb->Tools(), toolId);
  else
    WriteLog(QStringLiteral("Error removing menu ID by Tool ID - ") + QString::number(toolId));
  // The id is pooled whatever the removal returned, even without a toolbar; the return value
  // speaks of the removal only.
  ReleaseMacroToolId(toolId);
  return result;
}

void RecomputeNextMacroToolId() {
  // The search starts from the first id, so tools with 31005 and 31010 give 31011 and no macro
  // tools give 31001. Free ids below the highest are not found again here.
  qint32 highest = kFirstMacroToolId;
  if (QXToolbar* atb = MainToolbar()) {
    QXToolbarTools* tools = atb->Tools();
    for (qint32 i = 0; i < tools->Count(); ++i) {
      const Ptr<QXToolbarTool> tool = tools->itemAt(i);
      if (tool && tool->name().startsWith(kMacroPrefix)) highest = std::max(highest, tool->toolID());
    }
  }
  state().gNextMacroToolId = highest + 1;
}

QList<qint32> MacroToolIdPoolContents() { return pool(); }

MacroToolBatch::MacroToolBatch(const QString& project) : m_project(project) {
  // A nested batch does not register itself. Its misses count on the outermost one, whose project
  // name the message then carries.
  if (!currentBatch()) currentBatch() = this;
}

MacroToolBatch::~MacroToolBatch() {
  if (currentBatch() != this) return;
  // Cleared before the early return and before the message, so that neither path leaves the
  // pointer set and tools made while the message is up are not counted in this batch.
  currentBatch() = nullptr;
  if (m_missed == 0) return;
  WriteLog(QStringLiteral("VBA - Out of macro Tool IDs: %1 procedures of project %2 have no tool")
               .arg(m_missed)
               .arg(m_project));
  // An error in showing the message must not leave the destructor; the log line above is already
  // written by then.
  try {
    ShowMessage(LocalString(kStringOutOfIds) + QStringLiteral("\r\n") +
                    FormatLocalString(LocalString(kStringProceduresWithoutTool), {QString::number(m_missed), m_project}),
                qx::win::vbCritical, QStringLiteral("VBA"));
  } catch (const ComError&) {
  }
}

void ClearMacroToolIdPool() { pool().clear(); }

// ---- the tools of procedures ----------------------------------------------------------------

QString AddMacroTool(const ObjectRef& procedure) {
  const QString name = qx::com::get(procedure, "Name").toString();
  const ObjectRef item = ref(qx::com::get(procedure, "Parent"));
  const QString module = qx::com::get(item, "Name").toString();
  // Both names must match, without regard to case. A procedure with the start-up name in another
  // module still gets a tool.
  if (name.toUpper() == LocalString(kStringStartupProcedure).toUpper() &&
      module.toUpper() == LocalString(kStringStartupModule).toUpper())
    return QString();
  const QString project = qx::com::get(ref(qx::com::get(item, "Parent")), "Name").toString();

  const QString toolName = MacroToolNameForProc(project, module, name, QString());
  const QString key = toolName.mid(4);
  QXToolbar* atb = requireToolbar();
  // Within a batch a procedure that would need a new id when none is free goes without a tool;
  // the batch says so once at its end.
  if (MacroToolBatch* batch = currentBatch(); batch && !idAvailable() && !atb->Tools()->lookup(QVariant(toolName))) {
    // Reached only when the tool does not exist yet; an existing one already has its id and is
    // refreshed even when no id is free.
    ++batch->m_missed;
    return QString();
  }
  qint32 id = 0;
  Ptr<QXToolbarTool> tool;
  CreateMenuTool(atb, false, kMacroToolIdRequest, toolName, key, LocalString(kStringMacroCategory), QString(), id,
                 tool);
  if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // Starts at zero, so a query that sets nothing leaves the tool disabled.
  qint32 flags = 0;
  GetCommandState(kQueryMacro, key, flags, tool.get());
  EnableTool(tool.get(), (flags & kCommandStateMacroEnabled) != 0);
  ShowTool(atb, tool.get(), !(tool->UpdateFlags() & kToolPlacedInBand));
  return toolName;
}

qint32 DeleteMacroTool(const QString& toolName, bool removeForGood) {
  try {
    const MenuChange change;
    QXToolbar* atb = requireToolbar();
    RemoveToolFromBands(atb, toolName, removeForGood, false);
    QXToolbarTools* tools = atb->Tools();
    const Ptr<QXToolbarTool> tool = tools->lookup(QVariant(toolName));
    if (!tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    QXToolbarBand* subBand = tool->SubBand();
    // A popup never placed in a menu, or a tool in no band at all, has nothing to keep: it goes
    // and its id returns to the pool.
    if (!(tool->UpdateFlags() & kToolPlacedInBand) && (subBand || !inAnyBand(atb, toolName))) removeForGood = true;
    if (!removeForGood) {
      // The tool keeps its id in this case, so nothing goes back to the pool.
      tool->setCategory(QString());
      return 0;
    }
    // Read while the tool is still defined, and released only after the removal, so the id is not
    // on offer while its tool is being taken apart.
    const qint32 id = tool->toolID();
    if (subBand) {
      // The name is copied first because the band is removed by name, after its tools are gone.
      const QString bandName = subBand->BandName();
      subBand->Tools()->RemoveAll();
      atb->Bands()->Remove(QVariant(bandName));
    }
    // An error in this removal is swallowed so that the id still reaches the pool.
    try {
      tools->Remove(QVariant(toolName));
    } catch (const ComError&) {
    }
    ReleaseMacroToolId(id);
    return 0;
  } catch (const ComError&) {
    return -1;
  }
}

void ClearMacroMenus() {
  const QString path =
      GetAppPath() + u'/' + LocalString(kStringDefinitionFileName) + LocalString(kStringToolbarFileEnding);
  qx::xml::Document document = qx::xml::Document::create();
  if (!document.load(path)) return;
  QXToolbar* atb = MainToolbar();
  if (!atb) return;
  // The names are compared in code: a name may hold an apostrophe, which an expression built
  // from it would not survive.
  const QSet<QString> definedTools = namesOf(document, QStringLiteral("//QXToolbar/QXTools/QXTool"));
  const QSet<QString> definedBands = namesOf(document, QStringLiteral("//QXToolbar/QXBands/QXBand"));

  QXToolbarBands* bands = atb->Bands();
  // Takes items out of the bands only. Tools of procedures stay defined in the toolbar with their
  // ids, since the second pass removes nothing but popups.
  for (qint32 b = 0; b < bands->Count(); ++b) {
    QXToolbarBand* band = bands->Item(QVariant(b));
    if (!band) continue;
    QXToolbarTools* bandTools = band->Tools();
    // Runs from the end because each removal by index moves the later items down; counting upwards
    // would skip the next one.
    for (qint32 t = bandTools->Count() - 1; t >= 0; --t) {
      const Ptr<QXToolbarTool> tool = bandTools->itemAt(t);
      if (tool && tool->name().startsWith(kMacroPrefix) && !definedTools.contains(tool->name()))
        bandTools->Remove(QVariant(t));
    }
  }
  QXToolbarTools* tools = atb->Tools();
  for (qint32 i = tools->Count() - 1; i >= 0; --i) {
    const Ptr<QXToolbarTool> tool = tools->itemAt(i);
    if (tool && tool->name().startsWith(kPopupPrefix) && !definedTools.contains(tool->name()))
      tools->Remove(QVariant(i));
  }
  // The popups' own bands go last and are checked against the file's bands, not its tools. This
  // loop too runs backwards because it removes by index.
  for (qint32 b = bands->Count() - 1; b >= 0; --b) {
    QXToolbarBand* band = bands->Item(QVariant(b));
    if (band && band->BandName().startsWith(kPopupPrefix) && !definedBands.contains(band->BandName()))
      bands->Remove(QVariant(b));
  }
}

}  // namespace qx::main::macros
