#include "main/history/HistoryFilterTemplate.h"

#include "main/infrastructure/MainStrings.h"

#include <initializer_list>

namespace qx::main {
namespace {

// The comments of the template, string ids.
constexpr qint32 kNameCommentText = 652;
constexpr qint32 kClassCommentText = 653;
constexpr qint32 kContextCommentText = 654;
constexpr qint32 kWhenCommentText = 655;

QString comment(qint32 id) { return QStringLiteral("<!--") + LocalString(id) + QStringLiteral("-->"); }

// ' name=""' for each attribute id after the caption; the names are joined as they stand.
QString emptyAttributes(std::initializer_list<qint32> ids) {
  QString text;
  for (const qint32 id : ids) text += u' ' + LocalString(id) + QStringLiteral("=\"\"");
  return text;
}

// The start of a Filter element: its name, then its caption when it has one.
QString filterStart(qint32 filterNameId, const QString& caption) {
  QString text = u'<' + LocalString(kHistoryFilterName) + u' ' + LocalString(kHistoryNameName) + QStringLiteral("=\"") +
                 LocalString(filterNameId) + u'"';
  if (!caption.isNull()) text += u' ' + LocalString(kHistoryCaptionName) + QStringLiteral("=\"") + caption + u'"';
  return text;
}

// An empty Filter element.
QString filter(qint32 filterNameId, const QString& caption, std::initializer_list<qint32> attributes) {
  return filterStart(filterNameId, caption) + emptyAttributes(attributes) + QStringLiteral("/>");
}

// A Filter element written with a start and an end tag.
QString filterPair(qint32 filterNameId, const QString& caption, std::initializer_list<qint32> attributes) {
  return filterStart(filterNameId, caption) + emptyAttributes(attributes) + QStringLiteral("></") +
         LocalString(kHistoryFilterName) + u'>';
}

}  // namespace

qx::xml::Document NewHistoryFilterDocument() {
  qx::xml::Document document = qx::xml::Document::create();
  document.setAsync(false);
  document.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
  return document;
}

QString WriteHistoryFilterTemplate() {
  QString text = u'<' + LocalString(kHistoryFiltersName) + u'>';
  text += comment(kNameCommentText);
  text += filter(kHistoryNameName, QStringLiteral("All or part of the name:"), {kHistoryValueName});
  text += comment(kClassCommentText);
  text += filterPair(kHistoryClassName, QStringLiteral("Class of object:"),
                     {kHistoryInternalValueName, kHistoryValueName});
  text += filterPair(kHistoryTypeName, QStringLiteral("Type of object:"), {kHistoryInternalValueName, kHistoryValueName});
  text += comment(kContextCommentText);
  text += filter(kHistoryContextName, QString(),
                 {kHistorySelectedItemName, kHistoryActiveCRName, kHistoryIDName, kHistoryGUIDName});
  text += comment(kWhenCommentText);
  text += filter(kHistoryWhenName, QStringLiteral("When was it modified?"),
                 {kHistoryWithinLastName, kHistoryFromDateName, kHistoryToDateName});
  text += filter(kHistoryWhyName, QStringLiteral("Why was it modified?"), {kHistoryChangeRequestName});
  text += filter(kHistoryWhereName, QStringLiteral("Where was it modified?"),
                 {kHistoryCurrentWorkspaceName, kHistoryFromWorkspaceName, kHistoryToWorkspaceName,
                  kHistoryToWorkspace2Name});
  text += filter(kHistoryDataSetName, QStringLiteral("Current and Historic data?"), {kHistoryValueName});
  text += filter(kHistoryDataSetName, QStringLiteral("All, Current / Workspaces or history?"),
                 {kHistoryInternalValueName, kHistoryValueName});
  text += QStringLiteral("</") + LocalString(kHistoryFiltersName) + u'>';
  // A text that does not parse leaves the document empty, which serialises as "".
  qx::xml::Document document = NewHistoryFilterDocument();
  document.loadXML(text);
  return document.xml();
}

}  // namespace qx::main
