#include "main/history/HistoryColumnLayout.h"

#include "main/history/HistoryFilterTemplate.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/vb/Conversions.h"

namespace qx::main {
namespace {

// The special folder of the product under the user's local application data.
constexpr qint32 kLocalAppDataFolder = 267;

struct DefaultColumn {
  qint32 key;  // string id of the column key
  qint32 width;
  bool visible;
  bool sorted;
  qint32 type;  // 3 whole number, 7 date and time, 8 text
};

// The built-in layout: nine of the sixteen columns shown, sorted by the date (the seventh).
constexpr DefaultColumn kDefaultColumns[] = {
    {kHistoryIDName, 1000, false, false, 3},    {kHistoryClassName, 1500, true, false, 8},
    {kHistoryTypeName, 1500, true, false, 8},   {kHistoryNameName, 2000, true, false, 8},
    {kHistoryVersionField, 1500, true, false, 3}, {56365, 1500, true, false, 8},
    {56366, 2000, true, true, 7},               {56367, 1500, true, false, 8},
    {56369, 1500, true, false, 8},              {56440, 1500, false, false, 8},
    {56441, 1500, false, false, 8},             {kHistoryWorkspaceField, 2000, true, false, 8},
    {56448, 1500, false, false, 3},             {56449, 1500, false, false, 3},
    {56443, 1500, false, false, 3},             {kHistoryGuidField, 1500, false, false, 3},
};

QString attribute(qint32 nameId, const QString& value) {
  return u' ' + LocalString(nameId) + QStringLiteral("=\"") + value + u'"';
}

QString defaultLayoutText() {
  const QString root = LocalString(kLayoutRootName);
  QString text = u'<' + root + u'>';
  text += QStringLiteral("<!--") + LocalString(kLayoutComment) + QStringLiteral("-->");
  text += u'<' + LocalString(kLayoutVersionName) + attribute(kHistoryValueName, QString::number(kLayoutVersion)) +
          QStringLiteral("/>");
  const QString column = LocalString(kHistoryColumnName);
  for (const DefaultColumn& c : kDefaultColumns) {
    text += u'<' + column;
    text += attribute(kLayoutWidthName, QString::number(c.width));
    text += attribute(kLayoutVisibleName, c.visible ? QStringLiteral("1") : QStringLiteral("0"));
    text += attribute(kLayoutSortName, c.sorted ? QStringLiteral("1") : QStringLiteral("0"));
    text += attribute(kHistoryTypeName, QString::number(c.type));
    text += attribute(kHistoryNameName, LocalString(c.key));
    text += QStringLiteral("/>");
  }
  return text + QStringLiteral("</") + root + u'>';
}

}  // namespace

QString ObjectHistoryColumnsFile() {
  const QVariant folder = qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, kLocalAppDataFolder, false});
  return qx::vb::CStr(folder) + QStringLiteral("ObjectHistoryColumn.xml");
}

QString LoadObjectHistoryColumns() {
  const QString path = ObjectHistoryColumnsFile();
  qx::xml::Document document;
  if (qx::vb::CBool(qx::com::call(FileUtilsObject(), "QX_File_Exists", {path})))
    document = qx::com::call(XMLHelperObject(), "QX_XML_OpenDomDoc", {path}).value<qx::xml::Document>();

  // The version: a file without one (or without a document) counts as version 0.
  qint32 version = 0;
  qx::com::ignoreAnyError([&] {
    const qx::xml::Node element = document.selectSingleNode(QStringLiteral("//") + LocalString(kLayoutVersionName));
    if (!element.isNull())
      version = qx::vb::CLng(qx::vb::Val(element.getAttribute(LocalString(kHistoryValueName))));
  });
  // An accepted file is passed on as it stands; the pane applies what it finds.
  if (version >= kLayoutVersion && !document.isNull()) return document.xml();

  qx::xml::Document fresh = NewHistoryFilterDocument();
  fresh.loadXML(defaultLayoutText());  // a text that does not parse leaves it empty: ""
  return fresh.xml();
}

void SaveObjectHistoryColumns(const qx::xml::Document& document) {
  const QString path = ObjectHistoryColumnsFile();
  if (document.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, ProductName());
  QString why;
  if (!document.save(path, &why)) qx::com::raiseError(qx::com::E_FAIL, why, ProductName());
}

}  // namespace qx::main
