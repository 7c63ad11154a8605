#pragma once
// The tool check (option -ToolCheck): records the tools and bands that engine menus, macros
// and add-ins make while the program runs and that the toolbar definition file does not
// define yet. It keeps a copy of the definition document, adds QXTool and QXBand elements to
// it as they appear, and at exit writes the completed document (pretty-printed by the
// program folder's "ppxml" when that is there) to the result file, keeping the previous one
// as ".BAK".
//
// StartToolCheck installs the checker as the command bars' tool-check recorder
// (ToolCheckHooks); FinishToolCheck writes the result. Both, and every recording call, do
// nothing unless the tool check is on (commandLineOptions().gToolCheck).
#include "main/commandbars/ToolCheckHooks.h"
#include "main/infrastructure/CommandLineOptions.h"

#include "platform/xml/Document.h"

#include <QString>

#include <memory>
#include <vector>

namespace qx::main {

class MissingToolChecker : public ToolCheckHooks {
 public:
  // Loads the definition document from the path. A document that does not load leaves the
  // copy empty: lookups then find nothing. Without a pretty-printer in the program folder the
  // user is told once that the output will not be formatted.
  void StartToolCheck(const QString& definitionPath) override;
  // Writes the result when something was recorded: the document is saved as temp.xml in the
  // program folder (an error there reaches the caller), the old result kept as ".BAK", the
  // pretty-printer run (60 s at most) and, when it gave no output, temp.xml copied instead.
  void FinishToolCheck(const QString& outputPath) override;

  void ToolCheckUpdateTool(QXToolbarTool* tool) override;
  void ToolCheckAddBand(QXToolbarBand* band) override;
  void ToolCheckAddToolToBand(QXToolbarTools* bandTools, QXToolbarTool* tool, const QString& caption) override;
  // Appends the tool's definition; returns the id written into it.
  qint32 ToolCheckAddTool(QXToolbarTool* tool);
  // The lowest free macro id of the pool, else the next one above the definition's highest;
  // 0 (after a message) when none is left.
  qint32 ToolCheckNextMacroID();
  void ToolCheckAddFreeMacroID(qint32 id);

  const qx::xml::Document& document() const { return m_doc; }
  bool changed() const { return m_changed; }
  const std::vector<qint32>& macroIdPool() const { return m_macroIdPool; }
  qint32 nextMacroId() const { return m_nextMacroId; }

 private:
  bool recording() const;

  qx::xml::Document m_doc;  // empty while the check is off
  bool m_changed = false;
  std::vector<qint32> m_macroIdPool;  // free macro ids, ascending
  qint32 m_nextMacroId = 31000;
};

// The checker of this run: made and installed as the tool-check recorder by StartToolCheck
// when the tool check is on; null otherwise.
std::shared_ptr<MissingToolChecker> toolChecker();
// Start-up's call after the toolbar definition file is loaded, and the main window's call at
// unload with GetAppPath() + "/QARepTBF.TBF". Both do nothing while the tool check is off.
void StartToolCheck(const QString& definitionPath);
void FinishToolCheck(const QString& outputPath);
// The result file of the tool check in the program folder.
QString ToolCheckOutputPath();

}  // namespace qx::main
