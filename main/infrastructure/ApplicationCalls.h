#pragma once
// What the ground floor and the areas below the object model ask of the main Application and
// of its encyclopedia: the status line, the browsers' refresh, the internal data items, and the
// encyclopedia's XML import, lock and stored text files. The object model stands on a floor
// above these: it fills this seam (MainApplicationCalls, main/objectmodel/MainApplicationCalls.h,
// installed by the program's start-up). Until then, as while there is no Application, every member raises 91.
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <memory>

namespace qx::main {

// The Application's encyclopedia, held while it is used.
class HeldEncyclopedia {
 public:
  virtual ~HeldEncyclopedia() = default;
  // Encyclopedia.SetXMLEx: imports a classes XML text or file; False when it was refused.
  virtual bool SetXMLEx(const QString& xml, qint32 collision, bool fromFile, bool validate) = 0;
  // Why the last SetXMLEx was refused, in words; "" when it gave no reason.
  virtual QString LastImportError() const { return QString(); }
  // Encyclopedia.OpenLock (True: locked) and CloseUnLock (False: released).
  virtual bool OpenLock(qint32 mode) = 0;
  virtual bool CloseUnLock(qint32 mode) = 0;
  // Encyclopedia.ReadTextFile: a text file stored in the encyclopedia.
  virtual QString ReadTextFile(const QString& name) = 0;
};

class ApplicationCalls {
 public:
  virtual ~ApplicationCalls() = default;
  // Application.WriteStatusLineEx.
  virtual void WriteStatusLineEx(qint32 panel, const QString& text, qint32 backColour, qint32 foreColour);
  // Application.BrowserRefresh: every views explorer, then the classic explorer.
  virtual void BrowserRefresh();
  // Application.GetInternalData: 0 for a known item, whose value comes back in value.
  virtual qint32 GetInternalData(qint32 item, QVariant& value);
  // Application.Encyclopedia: 91 when it holds none, 438 when it holds an object of another
  // class.
  virtual std::unique_ptr<HeldEncyclopedia> Encyclopedia();
};

// The installed calls, or the stand-in described above.
ApplicationCalls& applicationCalls();
// Installs them (null: none); returns the ones installed before.
std::shared_ptr<ApplicationCalls> setApplicationCalls(std::shared_ptr<ApplicationCalls> calls);

}  // namespace qx::main
