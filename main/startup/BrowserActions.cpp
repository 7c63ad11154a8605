/*
 * Turns browser requests into late-bound calls on the services engine. Each function packs its
 * values into a list, passes it by reference, and afterwards reads in/out values back from the
 * same list by position, so the order of the entries must match the engine's member. Creation
 * first settles a missing type with the user, then starts the timing, then calls the engine.
 * Diagram calls also raise gOpenTiming beforehand and drop it again when the engine returns a
 * nonzero code.
 */
#include "main/startup/BrowserActions.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "platform/win/MessageBox.h"
#include "main/commands/CommandsState.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/infrastructure/ProgramState.h"
#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/Timing.h"
#include "main/shell/ShellState.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

#include <QVariantList>

namespace qx::main {
namespace {


// Calls a member of the services engine with its values; the result code.
qint32 engine(const char* member, QVariantList& args) {
  return qx::vb::CLng(qx::com::call(state().gServicesEngine, member, args));
}

qx::com::Ptr<QXToolbarTool> tool(const char* name) { return MainWindow().ATB()->Tools()->item(QLatin1String(name)); }

// CreateNewDiagram with the in/out number; clears gOpenTiming when the engine refuses.
void createDiagramTimed(qint32 type, const QString& name, qint32& number) {
  shellState().gOpenTiming = true;
  QVariantList args{type, name, number};
  const qint32 rc = engine("CreateNewDiagram", args);
  // Read back even after a refusal: the caller then gets whatever the engine left in the third
  // entry, normally its own starting number.
  number = qx::vb::CLng(args.value(2));
  if (rc != 0) shellState().gOpenTiming = false;
}

// A new item asked for without its type (a New command of a browser): the user picks the type
// in the new-object dialog; false when cancelled.
bool chooseType(qint32& kind, qint32& type) {
  // Only a diagram or definition with type 0 reaches the dialog; other kinds pass through and are
  // ignored by the callers' kind tests.
  if (type != 0 || (kind != kItemKindDiagram && kind != kItemKindDefinition)) return true;
  FQXMain* form = state().gMainForm.data();
  // Without a main window nobody can be asked, which counts as cancelled.
  return form && form->ChooseNewItemType(kind, kind, type);
}

}  // namespace

void WorkReferenceReminder() {
  const qx::com::Ptr<Encyclopedia> ency = objectModelState().gEncyclopedia;
  if (!ency || !ency->IsCRRefPlainText()) return;
  const qx::com::Ptr<QXToolbarTool> check = tool("QXIDM_10056");
  if (!check || !check->Checked()) return;
  const qx::com::Ptr<QXToolbarTool> reference = tool("QXIDM_10055");
  if (!reference || reference->Text().isEmpty()) return;
  ShowMessage(LocalString(838), 0, QString());
}

void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) {
  if (!chooseType(kind, type)) return;
  StartTiming();
  if (kind == kItemKindDiagram) {
    qint32 number = 1;
    createDiagramTimed(type, name, number);
  } else if (kind == kItemKindDefinition) {
    CreateEditDefinition(type, name);
  }
}

qint32 CreateEditDefinition(qint32 type, const QString& name) {
  QVariantList args{type, name, 1};
  // The trailing 1 in the list is the in/out number: if the engine returns 0 and sets it to 57,
  // the result is 57; with any other code it is 0.
  return engine("CreateNewDefinition", args) == 0 ? qx::vb::CLng(args.value(2)) : 0;
}

qint32 CreateEditDefinitionInstance(qint32 type, const QString& name, qint32 originId) {
  QVariantList args{type, name, originId, 1};
  return engine("CreateDefinitionInstance", args) == 0 ? qx::vb::CLng(args.value(3)) : 0;
}

qint32 OpenDiagramFromViewBrowser(qint32 kind, qint32 type, const QString& name, bool remind) {
  qint32 result = -1;
  try {
    if (!chooseType(kind, type)) return result;
    if (remind) WorkReferenceReminder();
    StartTiming();
    // The number goes in as -1, so a diagram the engine gives no number returns -1, while a
    // refused definition returns 0.
    if (kind == kItemKindDiagram) createDiagramTimed(type, name, result);
    else if (kind == kItemKindDefinition) result = CreateEditDefinition(type, name);
    return result;
  } catch (const qx::com::ComError& e) {
    // The platform's own box, not the program's (no product caption in front).
    qx::win::MsgBox(e.description() + QStringLiteral("\r\n\r\n") + QString::number(e.number()), qx::win::vbCritical,
                    LocalString(55022));
    return -1;
  }
}

bool OpenItemFromBrowser(qint32 kind, qint32, qint32 id, bool remind, bool edit, qint32 option) {
  // An edit request overrides gOpenReadOnly. With edit false and gOpenReadOnly set, the engine
  // receives -1, Visual Basic's True; otherwise it receives 0.
  const bool readOnly = edit ? false : commandsState().gOpenReadOnly;
  StartTiming();
  QVariantList args{id, readOnly ? -1 : 0, option};
  if (kind == kItemKindDiagram) {
    shellState().gOpenTiming = true;
    if (engine("OpenDiagramById", args) == 0) {
      // The reminder waits until the engine has opened the item, and is left out for read-only
      // openings, where no work is recorded.
      if (remind && !readOnly) WorkReferenceReminder();
      return true;
    }
    shellState().gOpenTiming = false;
    return false;
  }
  if (kind == kItemKindDefinition) {
    if (engine("OpenDefinitionById", args) == 0) {
      if (remind && !readOnly) WorkReferenceReminder();
      return true;
    }
    return false;
  }
  return false;
}

bool OpenItemFromViewBrowser(qint32 kind, qint32 unused, qint32 id) {
  // Passing edit as true means this route opens for editing whatever gOpenReadOnly says.
  return OpenItemFromBrowser(kind, unused, id, true, true, 0);
}

bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) {
  QVariantList args{itemClass, type, id, name, flags};
  const qint32 rc = engine("DeleteItem", args);
  // Copied back before the result is tested, so the caller sees the engine's flags after a refused
  // delete too.
  flags = qx::vb::CLng(args.value(4));
  if (rc != 0) return false;
  // Reached only after a successful delete; a refused one leaves the panes and their pending
  // selection alone.
  if (id == state().gPendingSelection.Id) ClearPanesForDeletedObject();
  return true;
}

void BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id) {
  QVariantList args{itemClass, type, id, 1};
  // The result code is dropped here and in the two functions below, so a refusal passes silently
  // while a raised error still reaches the caller.
  engine("CopyItem", args);
}

void BrowserEngineAction2(qint32 itemClass, qint32 type, qint32 id) {
  QVariantList args{itemClass, type, id, 1};
  engine("EditItem", args);
}

void BrowserEngineAction3(qint32 itemClass, qint32 type, const QString& name, qint32 originId) {
  QVariantList args{itemClass, type, name, originId, 1};
  engine("CreateItemInstance", args);
}

}  // namespace qx::main
