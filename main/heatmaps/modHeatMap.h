#pragma once
// The heat-map engine: the heat-map and association records the manager keeps for the life of
// the process, the readers of heat-map and analytic definitions (depictions, parameters, the
// analytic type), the parsers of font and pen depictions, the messages a refresh collects, and
// the runs of macro analytics through the automation class QXUI.
//
// Association records are kept in plain lists and always searched by walking them (the keys the
// records were once filed under could collide: diagram 12 with heat map 345 and diagram 123
// with heat map 45). A collection that does not exist (std::nullopt) makes the walks find
// nothing; bCheckAndAddDgm and SetItemExpanded create it.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace qx::main::heatmaps {

// A heat map the manager lists.
struct clsHeatMap {
  qint32 HMDDID = 0;       // the heat-map definition's id
  QString HMName;          // its name
  QString HMAssAna_Name;   // its associated analytics text
  QString HMDgmTypeName;   // the diagram type name
};

// The analytics of one heat map recorded for one diagram.
struct clsHMDgmAssoc {
  qint32 DgmDDID = 0;
  QList<qint32> colAnalDDIDs;  // in the order added
  QString AssocText;
  qint32 HMDDID = 0;
  bool bExpanded = false;      // the heat map's group is expanded in the manager
};

using AssocRecord = std::shared_ptr<clsHMDgmAssoc>;
using AssocCollection = std::optional<QList<AssocRecord>>;

// An analytic's depiction values by the decimal bit of their kind ("1" icon, "2" fill colour,
// "4" font, "8" pen).
using Depictions = std::optional<QMap<QString, QString>>;

// Depiction kinds (bits of the depiction mask).
enum DepictionKind : qint32 {
  kDepictIcon = 1,
  kDepictFillColor = 2,
  kDepictFont = 4,
  kDepictPen = 8,
  kDepictSelect = 16,
};

// The font of a font depiction.
struct DepictionFont {
  QString name;
  qint32 size = 0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
};

// One parameter of the analytic being run.
struct AnalyticParameter {
  QString name;
  QString type;          // "Parameter Type"
  QString defaultValue;  // "Default Value"
};

// The module's state, one per process.
struct HeatMapState {
  AssocCollection g_colApplyAssoc;
  AssocCollection g_colUnapplyAssoc;
  AssocRecord g_objCurrentAssoc;  // the record last visited or created
  QList<AnalyticParameter> g_AnalParams;
  qint32 g_lAnalParmCnt = 0;
  std::optional<QStringList> g_colPendingMessages;
  QString g_sAnalyticReturn;       // what the macro left in element 0 of its arguments
  bool g_bAnalyticReturned = false;
  bool g_bAnalyticApplied = false;  // the last report-based apply succeeded
};
HeatMapState& heatMapState();

// ---- association records

// Records the analytic for (diagram, heat map); True when something was added. The text
// becomes AssocText of every record of the diagram visited.
bool bCheckAndAddDgm(qint32 dgmId, qint32 hmId, qint32 analyticId, const QString& text, AssocCollection& collection);
// Removes every record of the diagram from g_colApplyAssoc (only while the manager is open).
void RemoveThisDgmFromCollection(qint32 dgmId);
// Whether g_colApplyAssoc has a record of the diagram (False while the manager is closed).
bool IsThisDgmInCollection(qint32 dgmId);
// bExpanded of the record of (diagram, heat map); True when there is none.
bool IsItemExpanded(qint32 dgmId, qint32 hmId, const AssocCollection& collection);
void SetItemExpanded(qint32 dgmId, qint32 hmId, bool expanded, AssocCollection& collection);
// Whether the analytic is recorded for (diagram, heat map), or (not removing, the diagram
// without records) named by a legend row of the current diagram; text receives AssocText.
bool CheckAssocAnalytics(qint32 dgmId, qint32 hmId, qint32 analyticId, QString& text, AssocCollection& collection,
                         bool remove);

// ---- readers

// Adds the parts of the text between delimiters (a text ending in the delimiter gives no
// empty last part unless the delimiter is longer than one character). Texts longer than 32767
// characters are split only as far as that.
void SplitIntoCollection(const QString& text, QStringList& collection, const QString& delimiter);
// What a reader of an analytic's depiction may also want from the same open definition: its id
// (0 when the name finds none) and its "Description" (at most 1024 characters).
struct AnalyticFacts {
  qint32 id = 0;
  QString description;
  // Asked for by an apply run in place of the description: whether the analytic is
  // report-based (True when its type cannot be read, as IsReportBasedAnalyticDef answers).
  bool forRun = false;
  bool reportBased = true;
};
// The depiction mask of the analytic; its values go into depictions (created when missing).
// With facts, the analytic's id and description are read too (left as they are when the
// analytic cannot be opened).
qint32 ReadAnalyticDepiction(const QString& analyticName, Depictions& depictions, AnalyticFacts* facts = nullptr);
// The same for the analytic of a known id (0: none, mask 0), from one open of its definition.
qint32 ReadAnalyticDepictionOf(qint32 analyticId, Depictions& depictions, AnalyticFacts* facts = nullptr);
// The attribute's text (at most 1024 characters); empty when the analytic cannot be opened.
QString GetAnalyticAttribute(const QString& analyticName, const QString& attribute);
// Whether the analytic open with that handle is report-based.
bool IsReportBasedAnalytic(const QString& name, qint32 handle);
// Whether the named analytic is report-based; True when it cannot be opened.
bool IsReportBasedAnalyticDef(const QString& analyticName);
// Reads the analytic's parameters into g_AnalParams and g_lAnalParmCnt: 0, or -1 on failure.
qint32 ParseAnalyticParameters(qint32 analyticId);
// The value of the kind, empty when there is none.
QString GetDepictionValue(qint32 kind, const Depictions& depictions);
// What a Font Content text holds goes into colour and font; True when a key was read.
bool ParseFontContent(const QString& content, qint32& color, DepictionFont& font);
// What a Pen Content text holds goes into colour and style; True when a key was read.
bool ParsePenContent(const QString& content, qint32& color, qint32& style);

// ---- pending messages

void AddPendingMessage(const QString& text);
void ClearPendingMessages();
// Shows the collected messages in one information box (strings 671 and 597).
void ShowPendingMessages();

// ---- analytic runs

// Runs the macro analytic: 0 when the macro ran, -1 on any failure (g_sHMErrText tells why).
qint32 lAnalyticRun(qint32 analyticId);
// Validates and runs the macro through QXUI with the parameters' default values: -1 when
// validation or QXUI fails, else the run's result (0 ran, -1 did not).
qint32 lAnalyticVBARun(const QString& macroName);
// The setting "ShowErrorMsgsOnHMManager" (default Y).
bool ShowHeatMapErrors();
// A temporary copy of a file of the repository file store, in the temporary folder; empty
// when the store cannot give it.
QString GetHeatMapTempFile(const QString& storedName);

}  // namespace qx::main::heatmaps
