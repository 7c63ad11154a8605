#pragma once
// What the classic explorer window (FBrowse) asks of the browser pane it hosts as ctlBrowse:
// the main browser pane QXMainBrowse (user control "qxmodeler.qxmainbrowse"), or a stand-in a
// test registers under that name.
#include "main/infrastructure/PaneInterfaces.h"

#include <QtGlobal>

namespace qx::main {

// Its object-change members are those of every browser (BrowserTreeUpdates).
class MainBrowsePane : public BrowserTreeUpdates {
 public:
  virtual ~MainBrowsePane() = default;

  // Set before Init: the trees are not loaded when their pages are first shown.
  virtual void setNoAutoLoad(bool noAutoLoad) = 0;
  virtual void Init() = 0;
  virtual void Terminate() = 0;
  // Shows the tab page of a browser-tab collection.
  virtual void setQXClass(qint32 tab) = 0;
  virtual void NewRequested(qint32& request) = 0;
  virtual void RefreshAllTabs() = 0;
  // Loads the current browser tab's tree when it is not loaded yet (the refresh tool after a
  // start that loads no tree by itself).
  virtual void LoadCurrentTab() = 0;
  virtual void ExpandAll() = 0;
  virtual void BrowserCloseUnlockEncy() = 0;
  // A browser command of the pane's popup (its command code).
  virtual void MenuActivated(qint16 command) = 0;
  virtual void CheckMenu(qint16& command, bool& state) = 0;
};

}  // namespace qx::main
