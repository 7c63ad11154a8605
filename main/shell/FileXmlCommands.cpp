/*
 * Sends the export and import commands on to the views explorer code, with the bpmn flag choosing
 * the format throughout. Export first offers the work to the active pane, then falls back to a
 * selection holding just the current diagram, and shows a message when there is no diagram either.
 * Import has no such choice and is handed straight on.
 */
#include "main/shell/FileXmlCommands.h"

#include "main/browser/FViewBrowser.h"
#include "main/browser/ViewsExplorerCalls.h"
#include "main/diagram/Diagram.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/shell/PendingSelection.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/win/MessageBox.h"

namespace qx::main {
namespace {

constexpr qint32 kDiagramClass = 1;
constexpr qint32 kStringNothingToExport = 8241;

}  // namespace

void RunFileExport(QWidget* activePane, bool bpmn) {
  // A pane of another kind, or an ExportSelected that answers false, falls through to the diagram.
  if (auto* explorer = qobject_cast<FViewBrowser*>(activePane); explorer && explorer->ExportSelected(bpmn)) return;
  if (const qx::com::Ptr<Diagram> diagram = CurrentDiagram()) {
    const qx::com::Ptr<qx::com::Object> selection =
        qx::com::createObject(QString::fromLatin1(qx::engine::kBrowserSelectionClsid));
    const QString name = diagram->name();
    const qint32 id = diagram->ddId(), type = diagram->QXType();
    // The key joins name, id, class and type without separators and ends in a tilde: a diagram
    // "Orders" with id 42 and type 7 gives "Orders4217~".
    const QString key = name + QString::number(id) + QString::number(kDiagramClass) + QString::number(type) + u'~';
    qx::com::call(selection, "Add", {name, id, kDiagramClass, type, key});
    bool result = false;
    viewsExplorerCalls().PublishToKestor(qx::com::toVariant(selection), result, QVariant(), bpmn);
    return;
  }
  ShowMessage(LocalString(kStringNothingToExport), qx::win::vbInformation);
}

void RunFileImport(bool bpmn) { viewsExplorerCalls().ImportFromKestor(QVariant(), bpmn); }

}  // namespace qx::main
