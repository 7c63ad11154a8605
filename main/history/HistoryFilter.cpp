#include "main/history/HistoryFilter.h"

#include "main/history/HistoryFilterTemplate.h"
#include "main/history/PlainXmlScanner.h"
#include "main/imf/IQXImf.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/AppPath.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/infrastructure/WorkspaceXml.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/DateTime.h"
#include "platform/xml/Error.h"
#include "platform/xml/NamedNodeMap.h"
#include "platform/xml/NodeList.h"

#include <QFile>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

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

namespace {

// The class of the property-history reader, created anew for each read.
constexpr char kPropertyHistoryReaderClass[] = "{5506F481-61D7-4D41-94E4-347C4DE4F911}";

const QString kProperty = QStringLiteral("QXProperty");
const QString kPropertyName = QStringLiteral("QXPrpName");
const QString kPropertyValue = QStringLiteral("QXPrpValue");

// The number and description of the error being handled.
std::pair<qint32, QString> currentError() {
  try {
    throw;
  } catch (const qx::com::ComError& e) {
    return {e.number(), e.description()};
  } catch (const qx::xml::Error& e) {
    return {qx::com::E_FAIL, e.message()};
  } catch (const std::exception& e) {
    return {qx::com::E_FAIL, QString::fromLocal8Bit(e.what())};
  } catch (...) {
    return {qx::com::E_FAIL, qx::com::standardDescription(qx::com::E_FAIL)};
  }
}

// Every Column element of the engine's answer as a QXProperty element: its Name, and the first
// of its Value and InternalValue attributes; its other attributes are dropped, its children kept.
// Attribute value templates rather than xsl:attribute: the processor compiles them once and
// builds no temporary tree per attribute.
QString renameStylesheet() {
  const QString column = LocalString(kHistoryColumnName);
  const QString name = LocalString(kHistoryNameName);
  const QString value = LocalString(kHistoryValueName);
  const QString internalValue = LocalString(kHistoryInternalValueName);
  return QStringLiteral(
             "<?xml version='1.0' encoding='UTF-8'?>"
             "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
             "<xsl:template match='@* | node()'><xsl:copy><xsl:apply-templates select='@* | node()'/></xsl:copy>"
             "</xsl:template>"
             "<xsl:template match='%1'><QXProperty QXPrpName='{@%2}' QXPrpValue='{@%3|@%4}'>"
             "<xsl:apply-templates select='node()'/></QXProperty></xsl:template>"
             "</xsl:stylesheet>")
      .arg(column, name, value, internalValue);
}

// Text as the XML library writes it: "&", "<" and ">" always as entities; in attribute values
// also the double quote, TAB, LF and CR as character references; in text CR only.
void appendLibraryEscaped(QString& out, QStringView text, bool attribute) {
  const QChar* run = text.begin();
  const auto flush = [&](const QChar* at) {
    if (at > run) out.append(run, at - run);
  };
  for (const QChar* p = text.begin(); p != text.end(); ++p) {
    QLatin1StringView entity;
    switch (p->unicode()) {
      case u'&': entity = QLatin1StringView("&amp;"); break;
      case u'<': entity = QLatin1StringView("&lt;"); break;
      case u'>': entity = QLatin1StringView("&gt;"); break;
      case u'\r': entity = QLatin1StringView("&#13;"); break;
      case u'"': if (attribute) entity = QLatin1StringView("&quot;"); break;
      case u'\n': if (attribute) entity = QLatin1StringView("&#10;"); break;
      case u'\t': if (attribute) entity = QLatin1StringView("&#9;"); break;
      default: break;
    }
    if (entity.isEmpty()) continue;
    flush(p);
    out += entity;
    run = p + 1;
  }
  flush(text.end());
}

// Writes elements as the XML library does: an element without content as "<a/>"; the ">" of
// a start tag waits until content comes.
class LibraryStyleWriter {
 public:
  explicit LibraryStyleWriter(QString& out) : out_(out) {}
  void startElement(QStringView name) {
    closeStartTag();
    out_ += u'<';
    out_ += name;
    open_ = true;
  }
  void attribute(QStringView name, QStringView value) {
    out_ += u' ';
    out_ += name;
    out_ += QLatin1StringView("=\"");
    appendLibraryEscaped(out_, value, true);
    out_ += u'"';
  }
  void characters(QStringView text) {
    if (text.isEmpty()) return;
    closeStartTag();
    appendLibraryEscaped(out_, text, false);
  }
  // Whether the element being ended has had content.
  bool startTagOpen() const { return open_; }
  void endElement(QStringView name) {
    if (open_) {
      out_ += QLatin1StringView("/>");
      open_ = false;
      return;
    }
    out_ += QLatin1StringView("</");
    out_ += name;
    out_ += u'>';
  }
  void closeStartTag() {
    if (!open_) return;
    out_ += u'>';
    open_ = false;
  }

 private:
  QString& out_;
  bool open_ = false;
};

// Copies the element the scanner stands on, with its content, to `writer`; false when the
// scanner stops.
bool copyElement(PlainXmlScanner& scanner, LibraryStyleWriter& writer) {
  int depth = 0;
  PlainXmlScanner::Token token = PlainXmlScanner::StartElement;
  for (;;) {
    switch (token) {
      case PlainXmlScanner::StartElement:
        writer.startElement(scanner.name());
        for (qsizetype i = 0; i < scanner.attributeCount(); ++i)
          writer.attribute(scanner.attribute(i).name, scanner.attribute(i).value);
        ++depth;
        break;
      case PlainXmlScanner::EndElement:
        writer.endElement(scanner.name());
        if (--depth == 0) return true;
        break;
      case PlainXmlScanner::Characters:
        writer.characters(scanner.text());
        break;
      default:
        return false;
    }
    token = scanner.next();
  }
}

}  // namespace

// The engine's answer renamed as the stylesheet renames it, written as the XML library writes
// the renamed document, and where each record (child of the document element) sits in it.
struct RenamedRecord {
  QString name;
  qsizetype tagEnd = 0;      // where the ">" or "/>" of its start tag begins
  qsizetype contentEnd = 0;  // where its content ends
  qsizetype end = 0;         // just after the record
  bool hasContent = false;
  bool unnamedChild = false;  // a child without QXPrpName
  // The last QXGUID, Workspace and Version properties among its children; unset when none.
  std::optional<QString> guid, workspace, version;
};
namespace {

struct RenamedHistory {
  QString text;
  QList<RenamedRecord> records;
};

// One streaming pass instead of parsing the whole answer and transforming it into a second
// tree. It takes answers of plain elements, attributes and text, with no text between records
// or their children; for anything else (or text that does not parse) it gives nothing, and the
// caller renames through the XML library.
std::optional<RenamedHistory> renameStreaming(const QString& xml) {
  const QString column = LocalString(kHistoryColumnName);
  const QString nameAttribute = LocalString(kHistoryNameName);
  const QString value = LocalString(kHistoryValueName);
  const QString internalValue = LocalString(kHistoryInternalValueName);
  const QString guidField = LocalString(kHistoryGuidField);
  const QString workspaceField = LocalString(kHistoryWorkspaceField);
  const QString versionField = LocalString(kHistoryVersionField);
  RenamedHistory result;
  result.text.reserve(xml.size() + xml.size() / 4);
  result.text += QStringLiteral("<?xml version=\"1.0\"?>\n");  // the transformation's declaration
  LibraryStyleWriter writer(result.text);
  PlainXmlScanner scanner(xml);
  int depth = 0;
  for (;;) {
    switch (scanner.next()) {
      case PlainXmlScanner::StartElement: {
        ++depth;
        if (depth == 2) {
          result.records.append(RenamedRecord());
          result.records.last().name = scanner.name().toString();
        }
        QStringView field, fieldValue;
        bool named = false, valued = false;
        if (scanner.name() == column) {
          // QXPrpName from Name, QXPrpValue from whichever of Value and InternalValue comes first.
          for (qsizetype i = 0; i < scanner.attributeCount(); ++i) {
            const PlainXmlScanner::Attribute& a = scanner.attribute(i);
            if (a.name == nameAttribute) field = a.value;
            else if (!valued && (a.name == value || a.name == internalValue)) fieldValue = a.value, valued = true;
          }
          named = valued = true;
          writer.startElement(kProperty);
          writer.attribute(kPropertyName, field);
          writer.attribute(kPropertyValue, fieldValue);
        } else {
          writer.startElement(scanner.name());
          for (qsizetype i = 0; i < scanner.attributeCount(); ++i) {
            const PlainXmlScanner::Attribute& a = scanner.attribute(i);
            writer.attribute(a.name, a.value);
            if (a.name == kPropertyName) field = a.value, named = true;
            else if (a.name == kPropertyValue) fieldValue = a.value, valued = true;
          }
        }
        if (depth == 2) result.records.last().tagEnd = result.text.size();
        if (depth == 3) {
          RenamedRecord& record = result.records.last();
          // A property without a value gives a null text, as reading the attribute does.
          const QString v = valued ? fieldValue.toString() : QString();
          if (!named) record.unnamedChild = true;
          else if (field == guidField) record.guid = v;
          else if (field == workspaceField) record.workspace = v;
          else if (field == versionField) record.version = v;
        }
        break;
      }
      case PlainXmlScanner::EndElement:
        if (depth == 2) {
          RenamedRecord& record = result.records.last();
          record.hasContent = !writer.startTagOpen();
          record.contentEnd = result.text.size();
        }
        writer.endElement(scanner.name() == column ? QStringView(kProperty) : scanner.name());
        if (depth == 2) result.records.last().end = result.text.size();
        if (--depth == 0) result.text += u'\n';  // the document's children one to a line
        break;
      case PlainXmlScanner::Characters:
        // Text between records or between a record's children is left to the library.
        if (depth <= 2) return std::nullopt;
        writer.characters(scanner.text());
        break;
      case PlainXmlScanner::EndDocument:
        return result;
      case PlainXmlScanner::Stop:
        return std::nullopt;
    }
  }
}

// The element children of a record's XML, each as the XML library writes it, appended to `out`;
// false when the text holds more than plain elements and text, or does not parse here.
bool appendRecordChildrenStreaming(QString& out, const QString& recordXml) {
  const qsizetype start = out.size();
  LibraryStyleWriter writer(out);
  PlainXmlScanner scanner(recordXml);
  bool inRoot = false;
  for (bool plain = true; plain;) {
    switch (scanner.next()) {
      case PlainXmlScanner::StartElement:
        // The document element's start, or a child of it copied whole.
        if (inRoot) plain = copyElement(scanner, writer);
        inRoot = true;
        break;
      case PlainXmlScanner::EndElement:  // the document element's end
      case PlainXmlScanner::Characters:  // only element children are taken
        break;
      case PlainXmlScanner::EndDocument:
        return true;
      case PlainXmlScanner::Stop:
        plain = false;
        break;
    }
  }
  out.truncate(start);
  return false;
}

}  // namespace

void HistoryFilter::WriteErrorLog(const QString& member, const QString& suffix) const {
  const auto [number, description] = currentError();
  WriteHistoryLog(QStringLiteral("%1: (%2) %3%4").arg(member).arg(number).arg(description, suffix));
}

QString HistoryFilter::EscapeXMLText(const QString& text) {
  QString out;
  out.reserve(text.size());
  // One pass gives what the five replacements in turn give: the entities put in are never
  // scanned again, and removing control characters cannot form a new entity.
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'&') out += QStringLiteral("&amp;");
    else if (u == u'>') out += QStringLiteral("&gt;");
    else if (u == u'<') out += QStringLiteral("&lt;");
    else if (u == u'"') out += QStringLiteral("&quot;");
    else if (u < 32 && u != 10 && u != 13) continue;
    else out += c;
  }
  return out;
}

qx::xml::Document HistoryFilter::RenamedDocument(const QString& xml) const {
  try {
    qx::xml::Document source = qx::xml::Document::create();
    source.loadXML(xml);  // an answer that does not parse stays empty and fails below
    qx::xml::Document stylesheet = qx::xml::Document::create();
    stylesheet.loadXML(renameStylesheet());
    qx::xml::Document result = qx::xml::Document::create();
    source.transformNodeToObject(stylesheet, result);
    return result;
  } catch (...) {
    WriteErrorLog(QStringLiteral("RenameNodes"));
  }
  return {};
}

QString HistoryFilter::RenameNodes(const QString& xml) const {
  if (std::optional<RenamedHistory> renamed = renameStreaming(xml)) return std::move(renamed->text);
  const qx::xml::Document result = RenamedDocument(xml);
  return result.isNull() ? QString() : result.xml();
}

QString HistoryFilter::GetWorkspaceName(const QString& workspaceId) {
  try {
    if (m_workspaceTree.isNull()) {
      qx::xml::Document tree = GetWorkspaceTreeDocument();
      if (tree.isNull())
        qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("HistoryFilter"));
      tree.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
      m_workspaceTree = tree;
    }
    // The tree is read once, so a name found in it stays the answer for its id; a history
    // names the same few workspaces over and over.
    if (const auto known = m_workspaceNames.constFind(workspaceId); known != m_workspaceNames.cend()) return *known;
    const qx::xml::Node workspace = m_workspaceTree.firstChild().selectSingleNode(
        QStringLiteral("//Workspace[@ID='%1']").arg(workspaceId));
    if (workspace.isNull() || !workspace.hasAttribute(QStringLiteral("Name")))
      qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("HistoryFilter"));
    return m_workspaceNames.insert(workspaceId, workspace.getAttribute(QStringLiteral("Name"))).value();
  } catch (...) {
    WriteErrorLog(QStringLiteral("GetWorkspaceName"), QStringLiteral("\tWorkspace=") + workspaceId);
  }
  return {};
}

QString HistoryFilter::FormatHistoryRecord(const QString& workspaceId, const QString& guid, const QString& version,
                                           const QString& name, const QString& memo) const {
  if (memo.isEmpty()) return {};
  try {
    qx::xml::Document document = qx::xml::Document::create();
    qx::xml::Node root = document.appendChild(document.createElement(QStringLiteral("ROOT")));
    root.setAttribute(QStringLiteral("WorkspaceID"), workspaceId);
    root.setAttribute(QStringLiteral("GUID"), guid);
    root.setAttribute(QStringLiteral("Version"), version);
    root.setAttribute(QStringLiteral("Name"), name);
    const qx::com::Ptr<qx::com::Object> utilities = QXUtilitiesObject();
    QVariant position = 1;
    bool more = true;
    while (more) {
      QVariant property = QString(), value = QString();
      more = qx::vb::CBool(qx::com::call(utilities, "QXUtil_GetNextProperty",
                                         {memo, qx::com::byRef(position), qx::com::byRef(property),
                                          qx::com::byRef(value)}));
      try {
        const QString key = qx::vb::CStr(property);
        if (key.isEmpty()) continue;
        // Escaped here and once more when the document is written: readers of this XML have
        // always received the entity texts (an ampersand reads as "&amp;"), so it stays so.
        qx::xml::Node element = root.appendChild(document.createElement(kProperty));
        element.setAttribute(kPropertyName, EscapeXMLText(key));
        element.setAttribute(kPropertyValue, EscapeXMLText(qx::vb::CStr(value)));
      } catch (const std::exception&) {
        // This property is left out; the others still come.
      }
    }
    return root.xml();
  } catch (...) {
    WriteErrorLog(QStringLiteral("FormatHistoryRecord"), QStringLiteral("\r\n") + memo);
  }
  return {};
}

QString HistoryFilter::GetHistoryRecordAsXML(const QString& strWorkspaceID, const QString& strObjectGUID,
                                             const QString& strVersion) {
  try {
    WriteHistoryLog(QStringLiteral("GetHistoryRecordAsXML: GUID=%1\tWorkspace=%2\tVersion=%3")
                        .arg(strObjectGUID, strWorkspaceID, strVersion));
    const QString workspaceId = strWorkspaceID.isEmpty() ? QStringLiteral("0") : strWorkspaceID;
    const qx::com::Ptr<qx::com::Object> reader =
        qx::com::createObject(QString::fromLatin1(kPropertyHistoryReaderClass));
    const qint32 controlBlock = dbioLibraryFunction<qint32 (*)()>("QXDBIO_GetControlBlock")();
    QVariant version = qx::vb::CLng(QVariant(strVersion));
    QVariant workspace = qx::vb::CLng(QVariant(workspaceId));
    QVariant name = QString(), memo = QString(), itemClass = 0, itemType = 0;
    const qint32 rc = qx::vb::CLng(qx::com::call(
        reader, "PropertyHistoryVersion",
        {QVariant(controlBlock), QString(), qx::com::byRef(workspace), 0, strObjectGUID, qx::com::byRef(version),
         qx::com::byRef(name), qx::com::byRef(memo), qx::com::byRef(itemClass), qx::com::byRef(itemType)}));
    if (rc != 0)
      return FormatHistoryRecord(workspaceId, strObjectGUID, strVersion, qx::vb::CStr(name), qx::vb::CStr(memo));
    WriteHistoryLog(QStringLiteral("PropertyHistoryVersion: Returned %1").arg(rc));
  } catch (...) {
    WriteErrorLog(QStringLiteral("GetHistoryRecordAsXML"));
  }
  return {};
}

QString HistoryFilter::EnrichRenamedHistory(const QString& text, const QList<RenamedRecord>& records) {
  QString out;
  out.reserve(text.size() * 2);
  // Kept from record to record: a record without one of them reuses the one before.
  QString guid, workspaceId, version;
  qsizetype at = 0;
  for (const RenamedRecord& record : records) {
    if (record.unnamedChild) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("HistoryFilter"));
    if (record.guid) guid = *record.guid;
    if (record.workspace) workspaceId = *record.workspace;
    if (record.version) version = *record.version;
    out += QStringView(text).mid(at, record.tagEnd - at);
    const qsizetype contentStart = out.size();
    if (record.hasContent) out += QStringView(text).mid(record.tagEnd, record.contentEnd - record.tagEnd);
    else out += u'>';
    LibraryStyleWriter writer(out);
    writer.closeStartTag();
    if (!workspaceId.isEmpty()) {
      writer.startElement(kProperty);
      writer.attribute(kPropertyName, u"WorkspaceName");
      writer.attribute(kPropertyValue, EscapeXMLText(GetWorkspaceName(workspaceId)));
      writer.endElement(kProperty);
    }
    const QString recordXml = GetHistoryRecordAsXML(workspaceId, guid, version);
    if (!recordXml.isEmpty() && !appendRecordChildrenStreaming(out, recordXml)) {
      // Beyond plain elements and text: the XML library reads it and writes its children.
      qx::xml::Document recordDocument = qx::xml::Document::create();
      if (recordDocument.loadXML(recordXml)) {
        const qx::xml::NodeList children = recordDocument.documentElement().childNodes();
        for (qint32 k = 0; k < children.length(); ++k) {
          const qx::xml::Node child = children.item(k);
          if (child.nodeType() == qx::xml::NodeType::Element) out += child.xml();
        }
      } else {
        LogRecordParseError(recordDocument, recordXml);
      }
    }
    if (out.size() == contentStart + 1) {
      out.chop(1);  // still empty
      out += QLatin1StringView("/>");
    } else {
      out += QLatin1StringView("</");
      out += record.name;
      out += u'>';
    }
    at = record.end;
  }
  out += QStringView(text).mid(at);
  return out;
}

void HistoryFilter::LogRecordParseError(const qx::xml::Document& recordDocument, const QString& recordXml) const {
  const qx::xml::ParseError error = recordDocument.parseError();
  WriteHistoryLog(QStringLiteral("Error:") + error.reason);
  WriteHistoryLog(QStringLiteral("Line:%1").arg(error.line));
  WriteHistoryLog(QStringLiteral("LinePos:%1").arg(error.linepos));
  WriteHistoryLog(recordXml);
}

QString HistoryFilter::GetHistoryAsXML(bool bIncludeProperties) {
  try {
    const QString filterXml = xml();
    WriteHistoryLog(QStringLiteral("GetHistoryAsXML: Filter\r\n") + filterXml);
    QVariant history = QString();
    QVariant rc = 0;
    qx::com::call(state().gServicesEngine, "QueryObjectHistory",
                  {filterXml, qx::com::byRef(history), qx::com::byRef(rc)});
    if (!bIncludeProperties) return RenameNodes(qx::vb::CStr(history));

    if (std::optional<RenamedHistory> renamed = renameStreaming(qx::vb::CStr(history)))
      return EnrichRenamedHistory(renamed->text, renamed->records);
    // An answer the streaming pass does not take: the renamed document itself, rather than its
    // text loaded anew. A failed renaming leaves it empty.
    qx::xml::Document document = RenamedDocument(qx::vb::CStr(history));
    if (document.isNull()) document = qx::xml::Document::create();
    // Kept from record to record: a record without one of them reuses the one before.
    QString guid, workspaceId, version;
    const QString guidField = LocalString(kHistoryGuidField);
    const QString workspaceField = LocalString(kHistoryWorkspaceField);
    const QString versionField = LocalString(kHistoryVersionField);
    const qx::xml::NodeList records = document.documentElement().childNodes();
    for (qint32 i = 0; i < records.length(); ++i) {
      qx::xml::Node record = records.item(i);
      const qx::xml::NodeList properties = record.childNodes();
      for (qint32 j = 0; j < properties.length(); ++j) {
        const qx::xml::Node property = properties.item(j);
        const QString field = property.getAttribute(kPropertyName);  // null when it has none
        if (field.isNull()) qx::com::raiseError(qx::com::ObjectVariableNotSet, {}, QStringLiteral("HistoryFilter"));
        if (field == guidField) guid = property.getAttribute(kPropertyValue);
        else if (field == workspaceField) workspaceId = property.getAttribute(kPropertyValue);
        else if (field == versionField) version = property.getAttribute(kPropertyValue);
      }
      if (!workspaceId.isEmpty()) {
        qx::xml::Node name = record.appendChild(document.createElement(kProperty));
        name.setAttribute(kPropertyName, QStringLiteral("WorkspaceName"));
        name.setAttribute(kPropertyValue, EscapeXMLText(GetWorkspaceName(workspaceId)));
      }
      const QString recordXml = GetHistoryRecordAsXML(workspaceId, guid, version);
      if (recordXml.isEmpty()) continue;
      qx::xml::Document recordDocument = qx::xml::Document::create();
      if (recordDocument.loadXML(recordXml)) {
        // childNodes is a snapshot, so every child arrives, in order, while they move.
        const qx::xml::NodeList children = recordDocument.documentElement().childNodes();
        for (qint32 k = 0; k < children.length(); ++k) {
          const qx::xml::Node child = children.item(k);
          if (child.nodeType() == qx::xml::NodeType::Element) record.appendChild(child);
        }
      } else {
        LogRecordParseError(recordDocument, recordXml);
      }
    }
    return document.xml();
  } catch (...) {
    WriteErrorLog(QStringLiteral("GetHistoryAsXML"));
  }
  return {};
}

}  // namespace qx::main
