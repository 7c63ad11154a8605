#pragma once
// Opening, creating, copying, editing and deleting repository items for the browsers, the views
// explorer, the detail pane, the main window's new-object command and QXUI, through the
// services engine (gServicesEngine). Diagram openings and creations are timed (gOpenTiming
// stays set until the diagram window reports the time); openings for editing remind the user
// of the current work reference; a delete tidies the panes when the deleted item is the one
// they are about to show.
//
// Item kinds: 1 diagram, 3 definition. Engine result codes other than 0 are reported as the
// results below and never shown; failing engine calls and tool lookups raise to the caller
// (except OpenDiagramFromViewBrowser, which shows them).
#include <QString>
#include <QtGlobal>

namespace qx::main {

inline constexpr qint32 kItemKindDiagram = 1;
inline constexpr qint32 kItemKindDefinition = 3;

// Message 838 when the encyclopedia's change-request references are plain text, the reminder
// tool QXIDM_10056 is checked and the work reference (QXIDM_10055) is not empty.
void WorkReferenceReminder();
// Kind 1: a new diagram of the type (timed); kind 3: a new definition; other kinds only start
// the timing. Type 0 (a browser's New command) has the user pick the type in the new-object
// dialog first; nothing is made when it is cancelled. So has OpenDiagramFromViewBrowser.
void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name);
// The engine's number for the new item after result 0, else 0.
qint32 CreateEditDefinition(qint32 type, const QString& name);
qint32 CreateEditDefinitionInstance(qint32 type, const QString& name, qint32 originId);
// The views explorer's new object: kind 1 the engine's number (-1 unless the engine set it),
// kind 3 CreateEditDefinition's result; -1 after a failure, which is shown.
qint32 OpenDiagramFromViewBrowser(qint32 kind, qint32 type, const QString& name, bool remind);
// Opens a diagram (kind 1) or definition (kind 3) by id, read-only when gOpenReadOnly is set
// unless edit is set; option is the engine's in/out number (0 or 2). True when opened.
bool OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit, qint32 option);
bool OpenItemFromViewBrowser(qint32 kind, qint32 unused, qint32 id);
// True when the engine deleted the item.
bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags);
// The browsers' copy, edit and create-instance events.
void BrowserEngineAction1(qint32 itemClass, qint32 type, qint32 id);
void BrowserEngineAction2(qint32 itemClass, qint32 type, qint32 id);
void BrowserEngineAction3(qint32 itemClass, qint32 type, const QString& name, qint32 originId);

}  // namespace qx::main
