#include "main/history/HistoryFilter.h"

#include "main/history/HistoryFilterTemplate.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/xml/Error.h"
#include "platform/xml/NamedNodeMap.h"

#include <QFile>

#include <exception>

namespace qx::main {
namespace {

// Notices returned to the caller, string ids.
constexpr qint32 kContextResetMessage = 648;     // WhySet put the context back to all items
constexpr qint32 kChangeRequestTakenMessage = 649;  // the active change request replaced "Why"

// The type-name look-up of QXGetTypeId2 in every diagram context.
constexpr qint32 kAnyDiagramContext = 65535;

// The within-last texts of the four periods, in the order of their values 1 to 4.
const QString kWithinLast[] = {QStringLiteral("00-00-01"), QStringLiteral("00-00-07"), QStringLiteral("00-01-00"),
                               QStringLiteral("01-00-00")};

// An error of the XML library as the automation caller sees it.
[[noreturn]] void raiseXmlError(const qx::xml::Error& e) {
  qx::com::raiseError(qx::com::E_FAIL, e.message(), QStringLiteral("HistoryFilter"));
}

// The active change request of the services engine; "" when it has none.
QString activeChangeRequest() {
  QVariant cr = QString();
  const qint32 rc = qx::vb::CLng(qx::com::call(state().gServicesEngine, "GetActiveCR", {qx::com::byRef(cr)}));
  return rc == 0 ? qx::vb::CStr(cr) : QString();
}

// A date as the When filter stores it: year, month and day joined by "/", each at least two digits.
QString filterDate(const QDateTime& date) {
  return QStringLiteral("%1/%2/%3")
      .arg(date.date().year(), 2, 10, QChar(u'0'))
      .arg(date.date().month(), 2, 10, QChar(u'0'))
      .arg(date.date().day(), 2, 10, QChar(u'0'));
}

bool workspacesEnabled() { return requireApplicationEncyclopedia().IsEncyWorkspaceEnabled(); }

}  // namespace

HistoryFilter::HistoryFilter() {
  Init();
  m_logFile = GetAppPath() + QStringLiteral("/HistoryAPI.log");
}

HistoryFilter::~HistoryFilter() = default;

// ---- the document as a whole

void HistoryFilter::LoadFilterXML(const QString& text) {
  m_document = NewHistoryFilterDocument();
  // A text that does not parse leaves the document empty; the members then raise 91.
  m_document.loadXML(text);
}

void HistoryFilter::setXml(const QString& text) {
  if (text.isEmpty())
    Init();
  else
    LoadFilterXML(text);
}

QString HistoryFilter::xml() const { return m_document.xml(); }

void HistoryFilter::Init() { LoadFilterXML(WriteHistoryFilterTemplate()); }

// ---- element and attribute access

qx::xml::Node HistoryFilter::filterElement(qint32 filterNameId) const {
  const QString path = QStringLiteral("//") + LocalString(kHistoryFilterName) + QStringLiteral("[@") +
                       LocalString(kHistoryNameName) + QStringLiteral("='") + LocalString(filterNameId) +
                       QStringLiteral("']");
  qx::xml::Node element;
  try {
    element = m_document.selectSingleNode(path);
  } catch (const qx::xml::Error& e) {
    raiseXmlError(e);
  }
  if (element.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return element;
}

qx::xml::Node HistoryFilter::attributeNode(const qx::xml::Node& element, qint32 attributeId) {
  const qx::xml::Node node = element.attributes().getNamedItem(LocalString(attributeId));
  if (node.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return node;
}

QString HistoryFilter::attribute(qint32 filterNameId, qint32 attributeId) const {
  return attributeNode(filterElement(filterNameId), attributeId).nodeValue();
}

void HistoryFilter::setAttribute(const qx::xml::Node& element, qint32 attributeId, const QString& value) {
  qx::xml::Node node = attributeNode(element, attributeId);
  try {
    node.setNodeValue(value);
  } catch (const qx::xml::Error& e) {
    raiseXmlError(e);
  }
}

// ---- name, class and type

void HistoryFilter::setName(const QString& text) {
  setAttribute(filterElement(kHistoryNameName), kHistoryValueName, text);
}

QString HistoryFilter::name() const { return attribute(kHistoryNameName, kHistoryValueName); }

QVariant HistoryFilter::MajorType() const {
  return QVariant(qx::vb::Val(attribute(kHistoryClassName, kHistoryValueName)));
}

void HistoryFilter::setMajorType(const QVariant& value) {
  const qx::xml::Node element = filterElement(kHistoryClassName);
  QString stored;
  if (qx::vb::IsNumeric(value)) {
    const qint32 major = qx::vb::CLng(value);
    if (major >= 1 && major <= 3) stored = QString::number(major);
  } else if (const qint32 major = MajorTypeFromName(qx::vb::CStr(value)); major != 0) {
    // The class's number, which the getter reads back (not the word).
    stored = QString::number(major);
  }
  setAttribute(element, kHistoryValueName, stored);
  setMinorType(QVariant(qint32(0)));
}

QVariant HistoryFilter::MinorType() const {
  if (qx::vb::CLng(MajorType()) == 0) return QVariant(qint16(0));
  return QVariant(qx::vb::Val(attribute(kHistoryTypeName, kHistoryValueName)));
}

void HistoryFilter::setMinorType(const QVariant& value) {
  const qint32 major = qx::vb::CLng(MajorType());
  const qx::xml::Node element = filterElement(kHistoryTypeName);
  if (major == 0) {
    setAttribute(element, kHistoryValueName, QString());
    return;
  }
  qint32 type = 0;
  if (qx::vb::IsNumeric(value)) {
    type = qx::vb::CLng(value);
  } else {
    qint32 typeId = 0;
    const qint32 rc = CreateIQXImf()->QXGetTypeId2(major, qx::vb::CStr(value), kAnyDiagramContext, typeId);
    type = rc == 0 ? typeId : 0;
  }
  setAttribute(element, kHistoryValueName, QString::number(type));
}

// ---- why

QString HistoryFilter::WhySet(const QString& v_strChangeRequest) {
  setAttribute(filterElement(kHistoryWhyName), kHistoryChangeRequestName, v_strChangeRequest);
  if (v_strChangeRequest != activeChangeRequest() && CONTEXT() == enuContextActiveCR) {
    ContextSet(enuContextAll);
    return LocalString(kContextResetMessage);
  }
  return QString();
}

QString HistoryFilter::Why() const { return attribute(kHistoryWhyName, kHistoryChangeRequestName); }

// ---- when

void HistoryFilter::WhenSet(qint32 v_enuWhen, const QString& v_strFromSpecificDate,
                            const QString& v_strToSpecificDate) {
  qint32 when = v_enuWhen;
  QString from, to;
  if (when == enuWhenSpecificDates) {
    if (v_strFromSpecificDate.isEmpty()) {
      when = enuWhenAnyTime;
    } else {
      from = v_strFromSpecificDate;
      to = v_strToSpecificDate.isEmpty() ? v_strFromSpecificDate : v_strToSpecificDate;
    }
  }
  const QString withinLast = when >= enuWhenWithinLastDay && when <= enuWhenWithinLastYear ? kWithinLast[when - 1] : QString();
  const qx::xml::Node element = filterElement(kHistoryWhenName);
  setAttribute(element, kHistoryFromDateName, from);
  setAttribute(element, kHistoryToDateName, to);
  setAttribute(element, kHistoryWithinLastName, withinLast);
}

void HistoryFilter::WhenSet2(qint32 lngYears, qint32 lngMonths, qint32 lngDays) {
  const qint64 sum = qint64(lngYears) + lngMonths + lngDays;
  if (sum == 0) {
    WhenSet(enuWhenAnyTime, QString(), QString());
  } else if (sum < 2) {
    const qint32 when = lngYears >= 1   ? enuWhenWithinLastYear
                        : lngMonths < 1 ? enuWhenWithinLastDay
                                        : enuWhenWithinLastMonth;
    WhenSet(when, QString(), QString());
  } else if (sum == 7 && lngDays == 7) {
    WhenSet(enuWhenWithinLastweek, QString(), QString());
  } else {
    QDateTime start = qx::vb::Now();
    if (lngYears > 0) start = qx::vb::DateAdd(QStringLiteral("yyyy"), -lngYears, start);
    if (lngMonths > 0) start = qx::vb::DateAdd(QStringLiteral("m"), -lngMonths, start);
    if (lngDays > 0) start = qx::vb::DateAdd(QStringLiteral("d"), -lngDays, start);
    WhenSet(enuWhenSpecificDates, filterDate(start) + QStringLiteral(" 00:00:00"),
            filterDate(qx::vb::Date()) + QStringLiteral(" 23:59:59"));
  }
}

qint32 HistoryFilter::When() const {
  const qx::xml::Node element = filterElement(kHistoryWhenName);
  const QString withinLast = attributeNode(element, kHistoryWithinLastName).nodeValue();
  for (qint32 i = 0; i < 4; ++i)
    if (withinLast == kWithinLast[i]) return enuWhenWithinLastDay + i;
  if (!attributeNode(element, kHistoryFromDateName).nodeValue().isEmpty()) return enuWhenSpecificDates;
  return enuWhenAnyTime;
}

QString HistoryFilter::WhenFrom() const {
  return When() == enuWhenSpecificDates ? attribute(kHistoryWhenName, kHistoryFromDateName) : QString();
}

QString HistoryFilter::WhenTo() const {
  return When() == enuWhenSpecificDates ? attribute(kHistoryWhenName, kHistoryToDateName) : QString();
}

// ---- where

qx::xml::Document HistoryFilter::GetWorkspaceTreeDocument() const {
  QString text;
  try {
    text = requireApplicationEncyclopedia().GetWorkspaceTree();
  } catch (const qx::com::ComError&) {
    // No tree: the caller goes on without one.
  }
  if (text.isEmpty()) return {};
  qx::xml::Document tree = NewWorkspaceTreeDocument();
  if (!tree.loadXML(text)) return {};
  return tree;
}

void HistoryFilter::WhereSet(qint32 v_enuWhere, const QString& v_strFromSpecificWorkspace,
                             const QString& v_strToSpecificWorkspace) {
  if (!workspacesEnabled()) return;
  const QString current = v_enuWhere == enuWhereCurrentWorkspace ? QStringLiteral("1") : QString();
  QString from, to, to2;
  if (v_enuWhere == enuWhereSpecificWorkspaces && !v_strFromSpecificWorkspace.isEmpty()) {
    const qx::xml::Document tree = GetWorkspaceTreeDocument();
    const QString common =
        tree.isNull() ? QString() : ResolveWorkspaceIds(tree, v_strFromSpecificWorkspace, v_strToSpecificWorkspace);
    if (v_strFromSpecificWorkspace != common && v_strToSpecificWorkspace != common) {
      // Two branches: from the common workspace to each of them.
      from = common;
      to = v_strFromSpecificWorkspace;
      to2 = v_strToSpecificWorkspace;
    } else {
      from = v_strFromSpecificWorkspace;
      to = v_strToSpecificWorkspace.isEmpty() ? v_strFromSpecificWorkspace : v_strToSpecificWorkspace;
    }
  }
  const qx::xml::Node element = filterElement(kHistoryWhereName);
  setAttribute(element, kHistoryCurrentWorkspaceName, current);
  setAttribute(element, kHistoryFromWorkspaceName, from);
  setAttribute(element, kHistoryToWorkspaceName, to);
  setAttribute(element, kHistoryToWorkspace2Name, to2);
}

qint32 HistoryFilter::Where() const {
  if (!workspacesEnabled()) return enuWhereAnywhere;
  const qx::xml::Node element = filterElement(kHistoryWhereName);
  if (!attributeNode(element, kHistoryFromWorkspaceName).nodeValue().isEmpty()) return enuWhereSpecificWorkspaces;
  if (qx::vb::Val(attributeNode(element, kHistoryCurrentWorkspaceName).nodeValue()) != 0)
    return enuWhereCurrentWorkspace;
  return enuWhereAnywhere;
}

QString HistoryFilter::WhereFrom() const {
  return Where() == enuWhereSpecificWorkspaces ? attribute(kHistoryWhereName, kHistoryFromWorkspaceName) : QString();
}

QString HistoryFilter::WhereTo() const {
  return Where() == enuWhereSpecificWorkspaces ? attribute(kHistoryWhereName, kHistoryToWorkspaceName) : QString();
}

QString HistoryFilter::WhereTo2() const {
  return Where() == enuWhereSpecificWorkspaces ? attribute(kHistoryWhereName, kHistoryToWorkspace2Name) : QString();
}

// ---- context

QString HistoryFilter::ContextSetInner(qint32 context, qint32 itemId) {
  WriteHistoryLog(QStringLiteral("ContextSetInner Context: %1 ID: %2").arg(context).arg(itemId));
  QString active, selected, message;
  qint32 id = 0;
  if (context == enuContextActiveCR) {
    const QString cr = activeChangeRequest();
    const qx::xml::Node why = filterElement(kHistoryWhyName);
    if (!cr.isEmpty() && cr != attributeNode(why, kHistoryChangeRequestName).nodeValue()) {
      setAttribute(why, kHistoryChangeRequestName, cr);
      message = LocalString(kChangeRequestTakenMessage);
    }
    active = QStringLiteral("1");
  } else if (context == enuContextSelectedItem) {
    selected = QStringLiteral("1");
    id = itemId != 0 ? itemId : -1;
    m_selectedItemId = id;
  }
  const qx::xml::Node element = filterElement(kHistoryContextName);
  setAttribute(element, kHistoryActiveCRName, active);
  setAttribute(element, kHistorySelectedItemName, selected);
  setAttribute(element, kHistoryIDName, id != 0 ? QString::number(id) : QString());
  return message;
}

QString HistoryFilter::ContextSet(qint32 v_enuContext) { return ContextSetInner(v_enuContext, m_selectedItemId); }

QString HistoryFilter::ContextSetSpecificID(qint32 v_lngID) { return ContextSetInner(enuContextSelectedItem, v_lngID); }

qint32 HistoryFilter::CONTEXT() const {
  const qx::xml::Node element = filterElement(kHistoryContextName);
  if (!attributeNode(element, kHistoryActiveCRName).nodeValue().isEmpty()) return enuContextActiveCR;
  if (!attributeNode(element, kHistorySelectedItemName).nodeValue().isEmpty()) return enuContextSelectedItem;
  return enuContextAll;
}

// ---- data set

qint32 HistoryFilter::DataSet() const {
  return qx::vb::CLng(QVariant(qx::vb::Val(attribute(kHistoryDataSetName, kHistoryValueName))));
}

void HistoryFilter::setDataSet(qint32 value) {
  setAttribute(filterElement(kHistoryDataSetName), kHistoryValueName, QString::number(value));
}

// ---- log

void HistoryFilter::setLogging(bool on) { m_logging = on; }

bool HistoryFilter::Logging() const { return m_logging; }

void HistoryFilter::setLogFile(const QString& path) {
  if (!path.isEmpty()) m_logFile = path;
}

QString HistoryFilter::LogFile() const { return m_logFile; }

void HistoryFilter::WriteHistoryLog(const QString& text) const {
  if (!m_logging) return;
  try {
    QFile file(m_logFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write((qx::vb::CStr(QVariant(qx::vb::Now())) + u'\t' + text + QStringLiteral("\r\n")).toUtf8());
  } catch (const std::exception&) {
    // The log is diagnostic only: nothing is reported.
  }
}

// ---- queries

QString HistoryFilter::GetHistoryAsXML(bool) {
  qx::com::raiseError(qx::com::E_NOTIMPL, QStringLiteral("The object history query is not available."),
                      QStringLiteral("HistoryFilter.GetHistoryAsXML"));
}

QString HistoryFilter::GetHistoryRecordAsXML(const QString&, const QString&, const QString&) {
  qx::com::raiseError(qx::com::E_NOTIMPL, QStringLiteral("The object history query is not available."),
                      QStringLiteral("HistoryFilter.GetHistoryRecordAsXML"));
}

}  // namespace qx::main
