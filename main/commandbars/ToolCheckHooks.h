#pragma once
// Where the command bars tell the tool check (option -ToolCheck) about tools and bands they
// make or change at run time, and where the main window starts and finishes it. Until a
// recorder is installed (setToolCheckHooks), the start makes the tool check's own recorder
// when the tool check is on, and the other calls do nothing. They are made only while the
// tool check is on.
#include <QString>

#include <memory>

namespace qx::main {

class QXToolbarBand;
class QXToolbarTool;
class QXToolbarTools;

class ToolCheckHooks {
 public:
  virtual ~ToolCheckHooks() = default;

  // A tool's caption, tooltip or macro argument changed.
  virtual void ToolCheckUpdateTool(QXToolbarTool* tool);
  // A pop-up band was added.
  virtual void ToolCheckAddBand(QXToolbarBand* band);
  // A tool was added to a band's tools: the band's collection, the new tool, and the caption
  // of the tool at the insertion position ("" for an appended tool).
  virtual void ToolCheckAddToolToBand(QXToolbarTools* bandTools, QXToolbarTool* tool, const QString& caption);
  // The main window loaded the command bars from the toolbar definition file at that path.
  virtual void StartToolCheck(const QString& definitionFile);
  // The main window unloads: the result goes to that path (when anything was recorded).
  virtual void FinishToolCheck(const QString& resultFile);
};

// The installed recorder, or one that does nothing.
ToolCheckHooks& toolCheckHooks();

// Installs a recorder (null: none); returns the one installed before.
std::shared_ptr<ToolCheckHooks> setToolCheckHooks(std::shared_ptr<ToolCheckHooks> hooks);

}  // namespace qx::main
