/*
 * Turns a click on an extension tool into a macro call: it finds the tool's record by ID, packs
 * the tool's state into an argument array, runs the record's macro and then brings text and record
 * into line.
 */
#include "main/commands/ExtensionToolCommand.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/infrastructure/MacroHostCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"

namespace qx::main {

void RunExtensionToolCommand(QXToolbar* toolbar, QXToolbarTool* tool) {
  if (!toolbar || !tool) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  QXToolBarExtension* record = toolbar->ExtensionTools()->ItemByQXToolbarID(tool->toolID());
  if (!record) qx::com::raiseError(qx::com::ObjectVariableNotSet);

  const qint32 type = tool->ControlType();
  // Each handled type fills the array to six elements; the last, index 5, starts as False and is
  // read back after the macro.
  QVariantList args{QVariant(), record->ExtensionToolID(), type};
  switch (type) {
    case 0:
    case 1:
      args << tool->Checked() << QString() << false;
      break;
    case 2:
    case 3:
      args << tool->Text() << qx::vb::CStr(record->TextValue()) << false;
      break;
    case 4:
      args << tool->Caption() << QString() << false;
      break;
    default:
      return;
  }
  // Passed by pointer so that the macro's changes to the array can be seen here.
  QVariant array = QVariant::fromValue(qx::com::SafeArray(args));
  macroHost().ExecuteMacro(record->MacroEventHandler(), &array);
  if (type == 2 || type == 3) {
    const qx::com::SafeArray after = array.value<qx::com::SafeArray>();
    // True at index 5 sends the record's text to the tool; otherwise the record takes the tool's
    // text.
    if (after.values.size() > 5 && qx::vb::CBool(after.values.at(5))) record->WriteTextToTool();
    else record->ReadTextFromTool();
  }
  // Not reached for other control types or when a step above throws.
  commandBarsState().gMenusDirty = true;
}

}  // namespace qx::main
