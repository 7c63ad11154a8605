#pragma once
// What the encyclopedia open (EncyOpen.h) asks of the parts it drives: the main Application
// object's open exchange and the automation clients' veto, a tool of the main window enabled at
// once, the main window's special panes and the browser-tab configuration. The shell's own
// implementation (this class) calls them by their types; tests install a recording one.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

namespace qx::main {

// The arguments of Application.bBrowseOpenEncyInner.
struct BrowseOpenEncyInnerArgs {
  QString EncyConnString;
  bool bForceAutoCreate = false;
  qx::com::Ptr<qx::com::Object> qxxml;  // the ParamBag of the pass
  bool bXmlFail = false;                // out: a key could not be read or written
  QString TempXml;                      // in: first request; out: the last request built
  QString RetXml;                       // out: the engine's last reply
  QString retSaveTxt;                   // "bUpdateWinINI"
  QString EncyType;                     // the kind keyword
  bool bADO = false;
  QString sCreate;                      // "TRUE" asks for a new encyclopedia
  QString ConnectString;                // in/out
  QString ConnectStringSrc;
  QString OutputPath;
  QString strConnectionName;
  qint32 lngWID = 0;
};

class EncyOpenCalls {
 public:
  virtual ~EncyOpenCalls() = default;
  // The main Application object's open exchange with the services engine (True when the
  // encyclopedia is open). 91 with NoApplicationObjectText while the program has none.
  virtual QVariant bBrowseOpenEncyInner(BrowseOpenEncyInnerArgs& args);
  // QXUI.EncyAboutToChange: the automation clients may set cancel (0 = go on).
  virtual void EncyAboutToChange(qint32& cancel);
  // The main window's toolbar tool enabled or disabled at once; a name it does not hold changes
  // nothing (91 without a main window or toolbar).
  virtual void SetToolEnabled(const QString& toolName, bool enabled);
  // The main window's special panes (91 without a main window).
  virtual qint32 GetSpecialPanesCount();
  virtual void LoadSpecialPanesState(qint32 mode);
  // The application-wide browser-tab configuration form FBrowserTabConfig, loaded without being
  // shown by the first of these calls and unloaded by the last (91 without the widget
  // application).
  virtual void BrowserTabsStartUpConfigSave(const QString& encyclopediaPath);
  virtual bool BrowserTabOverridesExist(QString& overrideFile);
  virtual void RedoBrowserTabsUsingOverrides(const QString& overrideFile);
  virtual void UnloadBrowserTabConfig();
};

// The installed calls, else the shell's own.
EncyOpenCalls& encyOpenCalls();
// Installs calls (null: the shell's own); returns those installed before.
std::shared_ptr<EncyOpenCalls> setEncyOpenCalls(std::shared_ptr<EncyOpenCalls> calls);

}  // namespace qx::main
