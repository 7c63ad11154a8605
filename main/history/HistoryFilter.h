#pragma once
// HistoryFilter: the automation class that holds one object-history query, a filter document
// (HistoryFilterTemplate.h), and reads or changes single attributes of it through typed
// members, so that no caller edits the XML by hand (ProgID "QXModeler.HistoryFilter").
// Automation clients and macros create it; the object-history pane keeps one and tells it the
// selected item through SetSelectedItemID, which only the program can call.
//
// Every member looks its filter element up anew by name (the first match) and only replaces
// attribute texts; a filter or attribute missing from the document (after xml was given other
// text) raises 91 until xml gets a valid document or Init runs. Failures of the string table,
// the XML library, the application or the engines reach the caller as errors, except in the
// two history queries, which log them and answer "".
//
// The diagnostic log HistoryAPI.log: while Logging is on, each line written is appended as
// "date TAB text CR LF" (the date in the general date form); a failure to write is ignored.
#include "platform/com/Object.h"
#include "platform/xml/Document.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace qx::main {

struct RenamedRecord;  // a record of the renamed history answer

class HistoryFilter : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("InterfaceID", "{4EE88D0A-8A5E-4810-A3F5-FE1E0F170D31}")
  Q_PROPERTY(QString xml READ xml WRITE setXml)
  Q_PROPERTY(QString name READ name WRITE setName)
  Q_PROPERTY(QVariant MajorType READ MajorType WRITE setMajorType)
  Q_PROPERTY(QVariant MinorType READ MinorType WRITE setMinorType)
  Q_PROPERTY(QString Why READ Why)
  Q_PROPERTY(qint32 When READ When)
  Q_PROPERTY(QString WhenFrom READ WhenFrom)
  Q_PROPERTY(QString WhenTo READ WhenTo)
  Q_PROPERTY(qint32 Where READ Where)
  Q_PROPERTY(QString WhereFrom READ WhereFrom)
  Q_PROPERTY(QString WhereTo READ WhereTo)
  Q_PROPERTY(qint32 CONTEXT READ CONTEXT)
  Q_PROPERTY(qint32 DataSet READ DataSet WRITE setDataSet)
  Q_PROPERTY(QString WhereTo2 READ WhereTo2)
  Q_PROPERTY(bool Logging READ Logging WRITE setLogging)
  Q_PROPERTY(QString LogFile READ LogFile WRITE setLogFile)

 public:
  enum enuHistoryFilterWhen : qint32 {
    enuWhenAnyTime = 0,
    enuWhenWithinLastDay = 1,
    enuWhenWithinLastweek = 2,
    enuWhenWithinLastMonth = 3,
    enuWhenWithinLastYear = 4,
    enuWhenSpecificDates = 5,
  };
  Q_ENUM(enuHistoryFilterWhen)
  enum enuHistoryFilterWhere : qint32 {
    enuWhereAnywhere = 0,
    enuWhereCurrentWorkspace = 1,
    enuWhereSpecificWorkspaces = 2,
  };
  Q_ENUM(enuHistoryFilterWhere)
  enum enuHistoryFilterContext : qint32 {
    enuContextAll = 0,
    enuContextSelectedItem = 1,
    enuContextActiveCR = 2,
  };
  Q_ENUM(enuHistoryFilterContext)
  enum enuHistoryDataSet : qint32 {
    enuDataSetAll = 0,
    enuDataSetCurrentOrWorkspaceOnly = 1,
    enuDataSetHistoryOnly = 2,
  };
  Q_ENUM(enuHistoryDataSet)

  // Starts from the template, logging off, the log file in the program folder.
  HistoryFilter();
  ~HistoryFilter() override;

  // The members in their published order.
  void setXml(const QString& text);  // "" returns to the template (Init)
  QString xml() const;               // "" when the document is empty
  Q_INVOKABLE void Init();
  void setName(const QString& text);
  QString name() const;
  // The class: 1, 2 or 3 (numbers rounded half to even) or a class word; anything else is
  // "any". Setting it sets the type to 0.
  QVariant MajorType() const;
  void setMajorType(const QVariant& value);
  // The type within the class, a number or a type name the engine knows (else 0); always ""
  // without a class.
  QVariant MinorType() const;
  void setMinorType(const QVariant& value);
  // Stores the change request; when it differs from the active one while the context is the
  // active change request, the context goes back to all and the notice (string 648) returns.
  Q_INVOKABLE QString WhySet(const QString& v_strChangeRequest);
  QString Why() const;
  // A period back from today: the last day, week, month or year, or specific dates from the
  // day that many years, months and days back (calendar steps) to today.
  Q_INVOKABLE void WhenSet2(qint32 lngYears, qint32 lngMonths, qint32 lngDays);
  Q_INVOKABLE void WhenSet(qint32 v_enuWhen, const QString& v_strFromSpecificDate, const QString& v_strToSpecificDate);
  qint32 When() const;
  QString WhenFrom() const;
  QString WhenTo() const;
  // Workspace ids as text; two workspaces on different branches become a range from their
  // closest common workspace to each of them. Nothing changes while workspaces are off.
  Q_INVOKABLE void WhereSet(qint32 v_enuWhere, const QString& v_strFromSpecificWorkspace,
                            const QString& v_strToSpecificWorkspace);
  qint32 Where() const;
  QString WhereFrom() const;
  QString WhereTo() const;
  Q_INVOKABLE QString ContextSetSpecificID(qint32 v_lngID);
  Q_INVOKABLE QString ContextSet(qint32 v_enuContext);
  qint32 CONTEXT() const;
  qint32 DataSet() const;
  void setDataSet(qint32 value);
  QString WhereTo2() const;
  void setLogging(bool on);
  bool Logging() const;
  void setLogFile(const QString& path);  // "" keeps the path
  QString LogFile() const;
  // The history XML of the filter document from the services engine, every Column element
  // turned into QXProperty QXPrpName/QXPrpValue; with properties, each record also gets its
  // workspace name and the stored properties of its version. "" after any failure (logged).
  Q_INVOKABLE QString GetHistoryAsXML(bool bIncludeProperties);
  // The stored name and properties of one version: a ROOT element with WorkspaceID, GUID,
  // Version and Name, and one QXProperty per property in memo order; "" when nothing was read
  // or on failure (logged). An empty workspace id means workspace 0. GetHistoryAsXML reads
  // each record's version through this member, as a client would (a derived filter may answer
  // for it).
  //
  // The names and values of the QXProperty elements are escaped twice: once by EscapeXMLText
  // and once more when the document is written. A reader of this XML therefore gets the entity
  // texts ("&amp;" for an ampersand, "&lt;" for a less-than sign); clients and macros have
  // always received them so and may rely on it, so it is kept. The ROOT attributes are escaped
  // once only.
  Q_INVOKABLE virtual QString GetHistoryRecordAsXML(const QString& strWorkspaceID, const QString& strObjectGUID,
                                            const QString& strVersion);

  // ---- C++ side (not reachable by name)
  // The item the selected-item context uses; the object-history pane sets it.
  void SetSelectedItemID(qint32 itemId) { m_selectedItemId = itemId; }
  qint32 selectedItemId() const { return m_selectedItemId; }
  // Appends one line to the log while logging is on; never fails.
  void WriteHistoryLog(const QString& text) const;
  // "&", ">", "<" and the double quote as entities, control characters other than CR and LF
  // removed; the apostrophe stays.
  static QString EscapeXMLText(const QString& text);

 private:
  void LoadFilterXML(const QString& text);
  QString ContextSetInner(qint32 context, qint32 itemId);
  // The open encyclopedia's workspace tree, or an empty handle when it gives none.
  qx::xml::Document GetWorkspaceTreeDocument() const;
  QString FormatHistoryRecord(const QString& workspaceId, const QString& guid, const QString& version,
                              const QString& name, const QString& memo) const;
  QString RenameNodes(const QString& xml) const;
  // RenameNodes' result as a document; an empty handle after a failure (logged as RenameNodes').
  qx::xml::Document RenamedDocument(const QString& xml) const;
  // GetHistoryAsXML(True) over the streamed renaming of the answer: each record gains its
  // workspace name and the element children of its GetHistoryRecordAsXML.
  QString EnrichRenamedHistory(const QString& text, const QList<RenamedRecord>& records);
  // The four log lines of a record XML that does not parse.
  void LogRecordParseError(const qx::xml::Document& recordDocument, const QString& recordXml) const;
  // The workspace's name from the tree, read once per object and kept; "" when unknown.
  QString GetWorkspaceName(const QString& workspaceId);
  // Writes "<member>: (number) description" for the error being handled.
  void WriteErrorLog(const QString& member, const QString& suffix = {}) const;

  // The first Filter element of that filter name, and its attributes; 91 when missing.
  qx::xml::Node filterElement(qint32 filterNameId) const;
  QString attribute(qint32 filterNameId, qint32 attributeId) const;
  void setAttribute(const qx::xml::Node& element, qint32 attributeId, const QString& value);
  static qx::xml::Node attributeNode(const qx::xml::Node& element, qint32 attributeId);

  qx::xml::Document m_document;
  qx::xml::Document m_workspaceTree;  // cache of GetWorkspaceName
  QHash<QString, QString> m_workspaceNames;  // the names it found in that tree, by workspace id
  qint32 m_selectedItemId = 0;
  bool m_logging = false;
  QString m_logFile;
};

}  // namespace qx::main
