#pragma once
// The export, publish and import dialogs as windows, for the program to install
// (setKestorDialogs). They are shown modally over the engine's frame window through the ui
// layer, so tests answer them as a user would. Widgets, by object name:
//
//   frmPublish  "items" (a list, one checkable row per selected item, all checked),
//               "optSingleFile", "optFilePerItem" (disabled in the BPMN form), "targetPath",
//               "itemOption", "toKestor", "assetName", "assetType", "assetCommunity",
//               "assetShortDesc", "message", "cmdOK", "cmdCancel"
//   frmImport   "optFiles", "files" (paths separated by ";"; the archive in the BPMN form),
//               "optAsset", "assets" (the assets of the asset store; item data: the GUID;
//               then the refused ones with the reason, not selectable),
//               "retrieveFolder", "collision" (item data: 1 overwrite, 0 keep),
//               "workFolder" (BPMN form only), "message", "cmdOK", "cmdCancel"
#include "platform/engine/components/KestorDialogs.h"

namespace qx::engine {

class WindowedKestorDialogs : public KestorDialogs {
 public:
  bool publish(PublishDialogRequest& request) override;
  bool import(ImportDialogRequest& request) override;
};

}  // namespace qx::engine
