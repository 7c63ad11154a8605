/*
 * Keeps a copy of the toolbar definition document and adds to it the tools and bands that the
 * running program makes but the document lacks. StartToolCheck must come first: it loads the
 * document and works out which macro ids are free. The recording calls then look tools and bands
 * up by name, insert or correct elements and set m_changed. FinishToolCheck writes the document
 * out when that flag is set. The free functions at the end tie one checker to the command bars'
 * state and the tool-check hooks.
 */
#include "main/commandbars/MissingToolChecker.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/MessageBoxes.h"
#include "platform/win/Process.h"
#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarBand.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/TextHelpers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace qx::main {
namespace {

using qx::xml::Node;

constexpr qint32 kMacroIdFirst = 31000;
// IsMacroToolID accepts 39000 itself, but the counter in ToolCheckNextMacroID stops before it, so
// 38999 is the last id it hands out.
constexpr qint32 kMacroIdLast = 39000;
constexpr qint32 kUsedIdTableSize = 100001;  // ids 0 to 100000

const QString kName = QStringLiteral("Name");
const QString kCaption = QStringLiteral("Caption");

bool IsMacroToolID(qint32 id) { return id >= kMacroIdFirst && id <= kMacroIdLast; }
bool isMacroTool(const QXToolbarTool* tool) { return tool->name().startsWith(QLatin1String("MAC_")); }
QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// The first element of the list whose Name is the name. Names are compared as data, never
// put into an XPath text, so any character of a tool or band name is safe.
Node findByName(const qx::xml::NodeList& nodes, const QString& name) {
  for (int i = 0; i < nodes.length(); ++i) {
    Node n = nodes.item(i);
    if (n.getAttribute(kName) == name) return n;
  }
  return {};
}

Node bandDefinition(const qx::xml::Document& doc, const QString& bandName) {
  return findByName(doc.selectNodes(QStringLiteral("//QXToolbar/QXBands/QXBand")), bandName);
}

Node toolDefinition(const qx::xml::Document& doc, const QString& toolName) {
  return findByName(doc.selectNodes(QStringLiteral("//QXToolbar/QXTools/QXTool")), toolName);
}

// The parent a new definition goes under; raises 91 when the document lacks it.
Node requiredParent(const qx::xml::Document& doc, const QString& path) {
  Node parent = doc.selectSingleNode(path);
  if (parent.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return parent;
}

// A missing or non-numeric ToolID gives 0, because toInt returns 0 when it fails.
qint32 toolIdOf(const Node& definition) { return definition.getAttribute(QStringLiteral("ToolID")).trimmed().toInt(); }

// Gives captions that differ in case, or in what NormaliseCaption evens out, the same text for
// comparing. It also supplies the caption part of a renamed macro tool.
QString upperNormalised(const QString& caption) { return NormaliseCaption(caption).toUpper(); }

}  // namespace

// The option alone is not enough: StartToolCheck must have created the document too. The recording
// methods test this first, so they can be called at any time.
bool MissingToolChecker::recording() const { return commandLineOptions().gToolCheck && !m_doc.isNull(); }

void MissingToolChecker::StartToolCheck(const QString& definitionPath) {
  if (!commandLineOptions().gToolCheck) return;
  m_doc = qx::xml::Document::create();
  const QString folder = GetAppPath();
  const QString printer = qx::win::resolveProgram(folder + QStringLiteral("/ppxml.exe"));
  if (!QFileInfo(printer).isFile()) {
    ShowMessage(QStringLiteral("Could not find ppxml.exe in ") + folder +
                QStringLiteral(" - the output file will not be formatted.\r\n\r\n"
                               "To improve the quality of the output from ToolCheck, place ppxml.exe in the "
                               "directory shown above."));
  }
  m_changed = false;
  m_doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
  qint32 highest = kMacroIdFirst;
  // Numbering is reset before the load, so a document that fails to load leaves an empty pool and
  // a counter at 31000.
  m_nextMacroId = kMacroIdFirst;
  m_macroIdPool.clear();
  if (!m_doc.load(definitionPath)) return;

  std::vector<bool> used(kUsedIdTableSize, false);
  const qx::xml::NodeList tools = m_doc.selectNodes(QStringLiteral("//QXTools/QXTool"));
  for (int i = tools.length() - 1; i >= 0; --i) {
    bool numeric = false;
    const qint32 id = tools.item(i).getAttribute(QStringLiteral("ToolID")).trimmed().toInt(&numeric);
    // Ids that are not numbers or lie beyond the table cannot be macro ids: not marked.
    if (!numeric || id < 0 || id >= kUsedIdTableSize) continue;
    if (toolCalls().IsInternalToolID(id) || toolCalls().IsNonCommandToolID(id)) continue;
    used[size_t(id)] = true;
    // Leaving 39000 out keeps highest at 38999 or less. The counter set below is then at most
    // 39000, the value at which ToolCheckNextMacroID reports that the ids are used up.
    if (IsMacroToolID(id) && id > highest && id < kMacroIdLast) highest = id;
  }
  // Gaps up to the highest used id go into the pool in ascending order. With 31000, 31002 and
  // 31005 in use the pool becomes 31001, 31003, 31004 and the counter 31006. With no macro ids in
  // use, 31000 alone goes into the pool and the counter starts at 31001.
  for (qint32 id = kMacroIdFirst; id <= highest; ++id)
    if (!used[size_t(id)]) ToolCheckAddFreeMacroID(id);
  m_nextMacroId = highest + 1;
}

void MissingToolChecker::ToolCheckAddFreeMacroID(qint32 id) {
  if (!commandLineOptions().gToolCheck) return;
  if (!IsMacroToolID(id)) return;
  // An id that is already waiting is not added again, since a second entry would give two tools
  // the same id.
  if (std::find(m_macroIdPool.begin(), m_macroIdPool.end(), id) == m_macroIdPool.end()) m_macroIdPool.push_back(id);
}

qint32 MissingToolChecker::ToolCheckNextMacroID() {
  if (!commandLineOptions().gToolCheck) return 0;
  // Gaps are used up before the counter moves. Taking the front gives the lowest id as long as ids
  // were added in ascending order, as StartToolCheck does.
  if (!m_macroIdPool.empty()) {
    const qint32 id = m_macroIdPool.front();
    m_macroIdPool.erase(m_macroIdPool.begin());
    return id;
  }
  if (m_nextMacroId < kMacroIdLast) return m_nextMacroId++;
  ShowMessage(QStringLiteral("TOOLCHECK: Out of macro ids  ABORT"), 16);
  return 0;
}

qint32 MissingToolChecker::ToolCheckAddTool(QXToolbarTool* tool) {
  if (!recording()) return 0;
  // A macro tool gets a fresh id from the pool or the counter, and another tool keeps its own. The
  // id goes into the document and back to the caller; the tool object is not changed here.
  const qint32 id = isMacroTool(tool) ? ToolCheckNextMacroID() : tool->toolID();
  Node parent = requiredParent(m_doc, QStringLiteral("QXToolbar/QXTools"));
  Node e = m_doc.createElement(QStringLiteral("QXTool"));
  parent.appendChild(e);
  e.setAttribute(QStringLiteral("Alignment"), QString::number(tool->Alignment()));
  e.setAttribute(kCaption, tool->Caption());
  e.setAttribute(QStringLiteral("Category"), tool->Category());
  e.setAttribute(QStringLiteral("Checked"), boolText(tool->Checked()));
  e.setAttribute(QStringLiteral("Description"), tool->Description());
  e.setAttribute(QStringLiteral("Enabled"), boolText(tool->Enabled()));
  e.setAttribute(QStringLiteral("HelpContextID"), QString::number(tool->HelpContextID()));
  e.setAttribute(QStringLiteral("IsAccessControlled"), QStringLiteral("True"));
  e.setAttribute(QStringLiteral("MacroArgs"), tool->MacroArgument());
  e.setAttribute(kName, tool->name());
  e.setAttribute(QStringLiteral("ShortcutKey"), QString());
  e.setAttribute(QStringLiteral("Style"), QString::number(tool->Style()));
  e.setAttribute(QStringLiteral("SubBand"), tool->SubBandName());
  e.setAttribute(QStringLiteral("Text"), QString());
  e.setAttribute(QStringLiteral("ToolID"), QString::number(id));
  e.setAttribute(QStringLiteral("ToolTipText"), tool->ToolTipText());
  e.setAttribute(QStringLiteral("Visible"), QStringLiteral("False"));
  m_changed = true;
  return id;
}

void MissingToolChecker::ToolCheckAddToolToBand(QXToolbarTools* bandTools, QXToolbarTool* tool,
                                                const QString& caption) {
  if (!recording()) return;
  // The lambda lets the early returns skip just the insertion. The flag after it is set whenever
  // the lambda returns normally, also when the band is not defined or already holds the tool.
  [&] {
    Node band = bandDefinition(m_doc, bandTools->BandName());
    if (band.isNull()) return;
    const QString name = tool->name();
    Node definition = toolDefinition(m_doc, name);
    // A band entry refers to a definition by name and id, so a missing definition is made first
    // and then looked up again. The id is read from the definition rather than the tool, because a
    // macro tool may have been given a different one there.
    if (definition.isNull()) {
      ToolCheckAddTool(tool);
      definition = toolDefinition(m_doc, name);
    }
    if (definition.isNull()) return;
    const qint32 id = toolIdOf(definition);
    // Just the band's direct QXTool children are searched, so a tool is entered once per band,
    // while other bands may hold it too.
    if (!findByName(band.selectNodes(QStringLiteral("./QXTool")), name).isNull()) return;
    // The new entry goes in front of the first child element whose caption matches: a caption of
    // "Save" finds a child captioned "SAVE". Without a caption or a match, before stays null and
    // insertBefore appends at the end, as in the DOM.
    Node before;
    if (!caption.isEmpty()) {
      const QString wanted = upperNormalised(caption);
      const qx::xml::NodeList children = band.childNodes();
      for (int i = 0; i < children.length() && before.isNull(); ++i) {
        Node child = children.item(i);
        if (child.nodeType() == qx::xml::NodeType::Element && upperNormalised(child.getAttribute(kCaption)) == wanted)
          before = child;
      }
    }
    Node e = m_doc.createElement(QStringLiteral("QXTool"));
    band.insertBefore(e, before);
    e.setAttribute(QStringLiteral("BeginGroup"), boolText(tool->BeginGroup()));
    e.setAttribute(kCaption, tool->Caption());
    e.setAttribute(kName, name);
    e.setAttribute(QStringLiteral("Style"), QString::number(tool->Style()));
    e.setAttribute(QStringLiteral("SubBand"), tool->SubBandName());
    e.setAttribute(QStringLiteral("ToolID"), QString::number(id));
  }();
  m_changed = true;
}

void MissingToolChecker::ToolCheckAddBand(QXToolbarBand* band) {
  if (!recording()) return;
  // A band that is already defined is left as it is, so repeated calls for one band add it once.
  if (!bandDefinition(m_doc, band->BandName()).isNull()) return;
  Node bands = requiredParent(m_doc, QStringLiteral("//QXToolbar/QXBands"));
  Node e = m_doc.createElement(QStringLiteral("QXBand"));
  // The new band becomes the first child. In an empty list firstChild is null and the band is
  // simply appended.
  bands.insertBefore(e, bands.firstChild());
  e.setAttribute(kName, band->BandName());
  e.setAttribute(QStringLiteral("Type"), QStringLiteral("2"));
  e.setAttribute(QStringLiteral("Visible"), QStringLiteral("True"));
  e.setAttribute(QStringLiteral("Wrappable"), QStringLiteral("False"));
  m_changed = true;
}

void MissingToolChecker::ToolCheckUpdateTool(QXToolbarTool* tool) {
  if (!recording()) return;
  const QString oldName = tool->name();
  Node definition = toolDefinition(m_doc, oldName);
  if (definition.isNull()) return;

  const QString caption = tool->Caption();
  // The normalised captions are compared, so a difference that NormaliseCaption evens out does not
  // count as a change.
  if (NormaliseCaption(definition.getAttribute(kCaption)) != NormaliseCaption(caption)) {
    definition.setAttribute(kCaption, caption);
    const qsizetype colon = oldName.indexOf(QLatin1Char(':'));
    // The name of such a macro tool carries its caption after the colon, so a new caption means a
    // new name: "MAC_Foo:OLD" with the caption "New" becomes "MAC_Foo:NEW". A macro name without a
    // colon stays.
    if (isMacroTool(tool) && colon >= 0) {
      const QString newName = oldName.left(colon) + QLatin1Char(':') + upperNormalised(caption);
      // The name is replaced in each element that bears it, not just in the definition. Band
      // entries left with the old name would no longer lead to their definition.
      const qx::xml::NodeList named = m_doc.selectNodes(QStringLiteral("//*[@Name]"));
      for (int i = 0; i < named.length(); ++i) {
        Node n = named.item(i);
        if (n.getAttribute(kName) == oldName) n.setAttribute(kName, newName);
      }
    }
    m_changed = true;
  }

  const QString tipKey = QStringLiteral("ToolTipText");
  // The tip is brought up to date where the definition already has the attribute; one without it
  // does not get it here.
  if (definition.hasAttribute(tipKey) && definition.getAttribute(tipKey) != tool->ToolTipText()) {
    definition.setAttribute(tipKey, tool->ToolTipText());
    m_changed = true;
  }

  const QString argsKey = QStringLiteral("MacroArgs");
  if (QString(definition.getAttribute(argsKey)) != tool->MacroArgument()) {
    definition.setAttribute(argsKey, tool->MacroArgument());
    m_changed = true;
  }
}

void MissingToolChecker::FinishToolCheck(const QString& outputPath) {
  if (!commandLineOptions().gToolCheck || m_doc.isNull() || !m_changed) return;
  const QString folder = GetAppPath();
  const QString saved = folder + QStringLiteral("/temp.xml");
  QString why;
  // The new document is saved before the old result is touched, so an error here leaves the
  // previous file in place.
  if (!m_doc.save(saved, &why)) qx::com::raiseError(75, why);

  // From here on a failing step does not stop the rest.
  const QString backup = outputPath + QStringLiteral(".BAK");
  // QFile::copy does not overwrite, so the old backup has to go first. The old result is then
  // removed as well, because its absence is how the check after the formatter run tells that no
  // output was made.
  QFile::remove(backup);
  QFile::copy(outputPath, backup);
  QFile::remove(outputPath);
  try {
    QVariant error;
    // The program and both paths are quoted, as folders may contain spaces.
    const QString command = QLatin1Char('"') + folder + QStringLiteral("/ppxml\" -a \"") + saved +
                            QStringLiteral("\" \"") + outputPath + QLatin1Char('"');
    qx::com::call(QXUtilitiesObject(), "QX_ShellAndWaitForTermination", {command, 0, qx::com::byRef(error), 60000});
  } catch (const qx::com::ComError&) {
  }
  if (!QFileInfo::exists(outputPath)) QFile::copy(saved, outputPath);
  QFile::remove(saved);

  if (commandLineOptions().gQAReporting) {
    ShowMessage(QStringLiteral("Tools have been placed in the menu system which were not in the master toolbar "
                               "file. If ONLY QX shipped macros were used, then the master TBF may be "
                               "incomplete. Please forward :\r\n") +
                outputPath + QStringLiteral(" to development."));
  }
}

std::shared_ptr<MissingToolChecker> toolChecker() { return commandBarsState().gToolChecker; }

void StartToolCheck(const QString& definitionPath) {
  if (!commandLineOptions().gToolCheck) return;
  auto checker = std::make_shared<MissingToolChecker>();
  // The checker is stored and installed as the hook before the definition loads, and a second call
  // replaces the checker of the first.
  commandBarsState().gToolChecker = checker;
  setToolCheckHooks(checker);
  checker->StartToolCheck(definitionPath);
}

void FinishToolCheck(const QString& outputPath) {
  if (!commandLineOptions().gToolCheck) return;
  if (auto checker = commandBarsState().gToolChecker) checker->FinishToolCheck(outputPath);
}

QString ToolCheckOutputPath() { return GetAppPath() + QStringLiteral("/QARepTBF.TBF"); }

}  // namespace qx::main
