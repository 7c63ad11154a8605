#pragma once
// The program's other requests of the engine: the engine library's lock count, run mode,
// status-pane clicks and merge preparation, the IMF engine's pokes and edit-dialog menu, the
// services engine's workspace tree and the main module's delete of a repository item. Until the
// engine plugs in (EngineCalls.h) the engine library's calls raise 53 (the library file is
// missing), the engine objects' and the main module's 91 (no engine object, no encyclopedia, no
// main module).
#include <QString>
#include <QtGlobal>

#include <memory>

namespace qx::main {

class EngineRequests {
 public:
  virtual ~EngineRequests() = default;

  // Engine library: the number of encyclopedia locks the engine holds at this moment.
  virtual qint32 GetEncyLockCount();
  // Engine library: the run has no user interface (quiet) or has one (noisy); told once, by
  // the process entry.
  virtual void QXSetIsQuietMode();
  virtual void QXSetIsNoisyMode();
  // Engine library: status pane `pane` was clicked (StatusClick; the Cancel button passes 6);
  // 1 when the engine acted on it (it will cancel the running operation).
  virtual qint32 StatusClick(qint32 pane);
  // The engine library's preparation of a workspace merge (before the merge set-up).
  virtual void MergeExtractPreparation();

  // IMF engine: writes a 32-bit value to an item of an engine object (QXPokeDWord; object 0,
  // item 100: the draw toolbox band is shown (1) or hidden (0)); the engine's result code.
  virtual qint32 QXPokeDWord(qint32 object, qint32 item, qint32 value);
  // IMF engine: adds the current edit-dialog entries (tools QXIDM_600 to QXIDM_699) again
  // through the menu callbacks, so that they land in the band "id_EditDialogs".
  virtual qint32 QXUpdateEditDialogsMenuItems();

  // The open encyclopedia (Encyclopedia.GetWorkspaceTree): the workspace tree as XML text,
  // nested "Workspace" elements with "ID", "Name" and "Baseline". Raises when there is no
  // encyclopedia or the repository has no workspaces.
  virtual QString GetWorkspaceTree();

  // The main module's delete of a repository item (DeleteEntity): asks the services engine to
  // delete it and clears the panes that show it; True when the engine deleted it.
  virtual bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags);
};

// The installed requests, or the failing stand-in when none is installed.
EngineRequests& engineRequests();
// Installs one (null: none); returns the one installed before.
std::shared_ptr<EngineRequests> setEngineRequests(std::shared_ptr<EngineRequests> calls);

}  // namespace qx::main
