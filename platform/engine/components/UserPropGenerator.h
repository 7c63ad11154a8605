#pragma once
// The property-set generator UserPropGenerator, created by class id: the property set of one
// repository item, as a text and an XML companion file.
//
// The text: a heading line ("Property set of <type name> "<item name>" (<class>, <type>,
// <id>)"), a column line, then one line per property of the item's type in the metamodel's
// order: name, edit kind, length and the item's value, separated by TABs (a backslash, TAB, CR
// or LF inside a value is written as \\, \t, \r, \n). The XML companion holds the same:
//   <PropertySet Id=".." Class=".." Type=".." TypeName=".." Name="..">
//     <Property Name=".." Edit=".." Length="..">value</Property> ...
//   </PropertySet>
// Files are written whole or not at all (UTF-8). Failures answer a non-zero code and are
// reported to the user in a message box (the caller shows nothing).
#include "platform/com/Object.h"

#include <QString>

namespace qx::engine {

class UserPropGenerator : public qx::com::Object {
  Q_OBJECT
 public:
  // Codes of the two members; 0 is success.
  enum Code : qint32 { kOk = 0, kNoEncyclopedia = 1, kNoSuchItem = 2, kWriteFailed = 3, kNoPath = 4 };

  // Fills Text with the property set of the item (ItemClass must be the item's class) and
  // writes the XML companion to XmlPath.
  Q_INVOKABLE qint32 GeneratePropertySet(qint32 ItemId, qint32 ItemClass, QString& Text, const QString& XmlPath);
  // Writes the text to TextPath.
  Q_INVOKABLE qint32 WritePropertySetFile(const QString& TextPath, const QString& Text);
};

inline constexpr char kUserPropGeneratorClsid[] = "{EF1788BD-F66B-4363-AB9A-0C88B0525344}";

}  // namespace qx::engine
