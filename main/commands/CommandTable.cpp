/*
 * Builds the lookup from tool name to command function once, in the constructor, and keeps the
 * check marks of an option group exclusive.
 */
#include "main/commands/CommandTable.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"

#include "platform/com/ComError.h"

namespace qx::main {

// Table order decides between equal names. A name found in three rows is listed twice in
// repeated_.
CommandIndex::CommandIndex(std::initializer_list<CommandTable> tables) {
  for (const CommandTable& table : tables)
    for (const CommandRow& row : table) {
      const QString tool = QLatin1String(row.tool);
      if (commands_.contains(tool))
        repeated_ << tool;
      else
        commands_.insert(tool, row.run);
    }
}

// Clearing comes first, so clicked ends up checked even when the group names it; group names
// without a tool are skipped.
void CheckOneOf(QXToolbar* toolbar, std::initializer_list<const char*> group, QXToolbarTool* clicked) {
  if (!toolbar) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  for (const char* name : group)
    if (const qx::com::Ptr<QXToolbarTool> t = toolbar->Tools()->item(QLatin1String(name))) t->setChecked(false);
  clicked->setChecked(true);
}

}  // namespace qx::main
