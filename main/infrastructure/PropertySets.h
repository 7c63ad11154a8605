#pragma once
// Property-set generation for the browsers' GenerateUserProp command: the user names a text
// file, the outside generator (UserPropGenerator, by class id) builds the first selected item's
// property set, writes its XML companion and the text file, and when the settings ask for it
// the main window reopens the encyclopedia so that the new properties are loaded.
//
// The outside pieces are reached through PropertySetCalls, which tests replace.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace qx::main {

// The file names of a chosen name: without any "." the text file gets ".txt" and the XML file
// ".xml"; otherwise the text file is the name as chosen and the XML file the name plus ".xml".
struct PropertySetFiles {
  QString text, xml;
};
PropertySetFiles PropertySetFileNames(const QString& chosen);

// selection: the browser's BrowserSelection (only its first item is used); the second argument
// is not read. Errors end the call with a message box of their description (OK only); non-zero
// codes of the generator end it silently.
void GeneratePropertySet(const QVariant& selection, const QVariant& unused = QVariant());

class PropertySetCalls {
 public:
  virtual ~PropertySetCalls() = default;
  // The save dialog (title string 670, filter "Property set files", default extension "txt"):
  // the chosen name, "" when the user cancelled.
  virtual QString AskPropertySetFile();
  // An item of the main settings section (QXDUtilsVB_ReadSetting, default file, "" default).
  virtual QString ReadSetting(const QString& item);
  // A new generator, created by its class id.
  virtual qx::com::Ptr<qx::com::Object> CreateGenerator();
  // Switches on the main window's ReopenEncy timer.
  virtual void EnableReopenEncy();
};

PropertySetCalls& propertySetCalls();
// Installs calls (null: the program's own); returns those installed before.
std::shared_ptr<PropertySetCalls> setPropertySetCalls(std::shared_ptr<PropertySetCalls> calls);

inline constexpr char kUserPropGeneratorClass[] = "{EF1788BD-F66B-4363-AB9A-0C88B0525344}";

}  // namespace qx::main
