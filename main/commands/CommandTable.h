#pragma once
// The commands of tools by their exact names. Each area keeps a small table of its own, next to
// the code its rows run (one row: a tool's name and the function that carries its command out);
// the main window's dispatcher looks a clicked tool up in the tables it is given. Adding a
// command is one row in its area's table.
#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

class QWidget;

namespace qx::main {

class QXToolbar;
class QXToolbarTool;

// What one click carries from the dispatcher into the command it runs.
struct CommandClick {
  QXToolbarTool* tool = nullptr;
  QString name;                 // the tool's name
  QXToolbar* toolbar = nullptr;  // the main window's command bars (null while there are none)
  QWidget* window = nullptr;     // the main window
  QWidget* focus = nullptr;      // the widget with the keyboard focus at the click
  bool FocusInGeneric = false;   // ... and it lies inside the active generic MDI child
};

using ToolCommand = void (*)(CommandClick&);

struct CommandRow {
  const char* tool;
  ToolCommand run;
};

using CommandTable = std::span<const CommandRow>;

// The rows of several tables by tool name. A name in two rows is a fault of the tables: the
// first row wins, and repeated() names it.
class CommandIndex {
 public:
  CommandIndex(std::initializer_list<CommandTable> tables);
  // The command of the tool, or null.
  ToolCommand find(const QString& tool) const { return commands_.value(tool); }
  bool contains(const QString& tool) const { return commands_.contains(tool); }
  // The tool names of more than one row.
  const QStringList& repeated() const { return repeated_; }

 private:
  QHash<QString, ToolCommand> commands_;
  QStringList repeated_;
};

// Checks the clicked tool and clears the others of its group (the option tools of a band).
void CheckOneOf(QXToolbar* toolbar, std::initializer_list<const char*> group, QXToolbarTool* clicked);

}  // namespace qx::main
