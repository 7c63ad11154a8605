/*
 * Records which analytics apply to which diagram and heat map, reads how an analytic depicts its
 * hits, and runs the macro behind an analytic. A run goes through lAnalyticRun, which builds the
 * macro name and has ParseAnalyticParameters fill the shared parameter table before
 * lAnalyticVBARun validates and executes the macro. The two steps communicate through
 * heatMapState(), so parsing has to come first; the run's error text and running flag live in
 * macroState() instead. The association functions work on a collection passed by the caller or on
 * g_colApplyAssoc, and they share record pointers, so a change to a record shows wherever it is
 * held.
 */
#include "main/heatmaps/modHeatMap.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/heatmaps/HeatMapDefinitions.h"
#include "main/heatmaps/HeatMapLog.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/macros/MacroExecution.h"
#include "main/macros/MacroState.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXObjects.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/win/MessageBox.h"

#include <exception>
#include <stdexcept>

namespace qx::main::heatmaps {
namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr qint32 kStringAnalyticFailed = 552;
constexpr qint32 kStringErrorHint = 597;
constexpr qint32 kStringNoProject = 598;
constexpr qint32 kStringNoModule = 599;
constexpr qint32 kStringNoFunction = 600;
constexpr qint32 kStringNoAnalytic = 601;
constexpr qint32 kStringPendingMessages = 671;
constexpr qint32 kLegendSymbolType = 1;
constexpr qint32 kLegendAnalyticField = 24;
// Split positions are 16-bit.
constexpr qint32 kLastSplitPosition = 32767;

// Assigns over the existing object instead of replacing it, so references obtained from
// heatMapState() stay valid while their contents go back to the defaults.
void resetHeatMapState() { heatMapState() = HeatMapState{}; }

// The walks of the association records: each record of the collection in order.
QList<AssocRecord> records(const AssocCollection& collection) { return collection ? *collection : QList<AssocRecord>{}; }

// The record is not in a collection yet; the caller appends it. Since callers also keep it in
// g_objCurrentAssoc, both places then point at one object.
AssocRecord newRecord(qint32 dgmId, qint32 hmId) {
  auto record = std::make_shared<clsHMDgmAssoc>();
  record->DgmDDID = dgmId;
  record->HMDDID = hmId;
  return record;
}

// Whether an analytic of a legend row of the current diagram is the analytic.
bool legendNamesAnalytic(qint32 dgmId, qint32 analyticId) {
  const qx::com::Ptr<Application>& app = objectModelState().gApplication;
  if (!app) return false;
  const qx::com::ObjectRef encyRef = app->encyclopedia();
  auto* ency = encyRef.as<Encyclopedia>();
  if (!ency) return false;
  const qx::com::ObjectRef diagramRef = ency->GetCurrentDiagram();
  auto* diagram = diagramRef.as<Diagram>();
  // Legends can be read only from the diagram that is current, so a question about another diagram
  // is answered with false.
  if (!diagram || diagram->ddId() != dgmId) return false;
  const qx::com::ObjectRef symbolsRef = diagram->GetFilteredSymbols(QString(), kLegendSymbolType);
  auto* symbols = symbolsRef.as<QXObjects>();
  if (!symbols) return false;
  symbols->ReadAll();
  for (const QVariant& item : symbols->NewEnum()) {
    const qx::com::ObjectRef symbolRef = qx::com::toObjectRef(item);
    auto* symbol = symbolRef.as<Symbol>();
    // The comparison is exact: "yes" or an empty property leaves the symbol out.
    if (!symbol || symbol->GetProperty(QStringLiteral("LegendFromHeatMap")) != u"Yes") continue;
    qint32 id = 0;
    // The legend row holds a name, so it is resolved to an id first and the ids are compared. A
    // row whose name cannot be resolved is passed over.
    if (FindDefinitionId(symbol->GetField(kLegendAnalyticField), kAnalyticType, &id) == 0 && id == analyticId)
      return true;
  }
  return false;
}

// Refuses a second value for a key. ReadAnalyticDepictionOf catches the exception and returns 0,
// so it needs a map that does not already hold the keys it is about to add.
void addDepiction(QMap<QString, QString>& depictions, const QString& key, const QString& value) {
  if (depictions.contains(key)) throw std::runtime_error("This key is already associated with an element of this collection");
  depictions.insert(key, value);
}

// "True", "t" and " TRUE" all count as set; empty text and anything starting with another letter
// do not.
bool beginsWithT(const QString& text) {
  const QString t = qx::vb::Trim(text);
  return t.startsWith(u't') || t.startsWith(u'T');
}

// A depiction content text as its parts: "<<<" removed, ">>>" CR LF and CR LF as commas.
QStringList contentParts(QString content) {
  content.remove(QStringLiteral("<<<"));
  // This has to run before the plain CR LF replacement, which would otherwise leave ">>>" stuck to
  // the value. For example "STYLE", CR LF, "<<<6>>>", CR LF, "COLOR" becomes "STYLE,6,COLOR". A
  // ">>>" with no CR LF after it stays in the text.
  content.replace(QStringLiteral(">>>") + kCrLf, QStringLiteral(","));
  content.replace(kCrLf, QStringLiteral(","));
  // Commas inside a value split it as well, since by now they look the same as the separators.
  return content.split(u',');
}

// Case is ignored but blanks are not: "style" matches "STYLE", while " STYLE" does not.
bool isKey(const QString& part, const char* key) { return part.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; }

// The error step of an analytic run: the failure's text goes to g_sHMErrText, the box (when
// allowed) shows it without the detail. Boxes carry the product title as their caption.
qint32 runFailure(qint32 detailId) {
  MacroState& s = macroState();
  s.g_sHMErrText = LocalString(kStringAnalyticFailed) + kCrLf;
  if (ShowHeatMapErrors())
    ShowMessage(s.g_sHMErrText + kCrLf + LocalString(kStringErrorHint), qx::win::vbInformation);
  s.g_sHMErrText += LocalString(detailId);
  return -1;
}

// lAnalyticVBARun stops a run only for a code listed here other than QXUI_VLDMAC_VALID. A code
// outside the list does not stop the macro from being executed.
bool inValidationTable(qint32 code) {
  using namespace qx::main::macros;
  switch (code) {
    case QXUI_VLDMAC_VALID:
    case QXUI_VLDMAC_MISSINGPROJECT:
    case QXUI_VLDMAC_MISSINGMODULE:
    case QXUI_VLDMAC_MISSINGMACRO:
    case QXUI_VLDMAC_BADCOMPILE:
    case QXUI_VLDMAC_NOPERMISSION:
    case QXUI_VLDMAC_BADNAME:
    case QXUI_VLDMAC_UNKNOWNERROR: return true;
    default: return false;
  }
}

// A stored name's extension as the temporary copy may carry it: 1 to 8 letters or digits.
QString safeExtension(const QString& storedName) {
  // The last point of the whole stored name is used, folders included. "plan.v2.png" gives "png",
  // while "set.v1/icon" gives "v1/icon", which the character check below turns into "tmp".
  const qsizetype point = storedName.lastIndexOf(u'.');
  if (point < 0) return QStringLiteral("tmp");
  const QString extension = storedName.mid(point + 1);
  if (extension.isEmpty() || extension.size() > 8) return QStringLiteral("tmp");
  for (const QChar c : extension)
    if (!(c.isLetterOrNumber() && c.unicode() < 128)) return QStringLiteral("tmp");
  return extension;
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

}  // namespace

HeatMapState& heatMapState() {
  static HeatMapState s;
  // A static initialiser runs once, so the reset is registered on the first call and not again on
  // later ones.
  static const bool registered = (addStateReset(&resetHeatMapState), true);
  Q_UNUSED(registered);
  return s;
}

// ---- association records

bool bCheckAndAddDgm(qint32 dgmId, qint32 hmId, qint32 analyticId, const QString& text, AssocCollection& collection) {
  // Returns true when the analytic was added and false when the diagram, heat map and analytic
  // were already recorded together. With one record for diagram 10, heat map 1 and analytic 5,
  // asking for 10, 1, 6 extends that record, while 10, 2, 5 creates a second one.
  HeatMapState& hm = heatMapState();
  bool dgmFound = false, hmFound = false, analyticFound = false;
  for (const AssocRecord& record : records(collection)) {
    hm.g_objCurrentAssoc = record;
    if (record->DgmDDID != dgmId) {
      if (dgmFound && hmFound) break;
      continue;
    }
    dgmFound = true;
    // The text belongs to the diagram, so it is written to each of its records the walk reaches,
    // whichever heat map they are for and even if the result is false.
    record->AssocText = text;
    hmFound = analyticFound = false;
    if (record->HMDDID == hmId) {
      hmFound = true;
      if (record->colAnalDDIDs.contains(analyticId)) {
        analyticFound = true;
        WriteHeatMapLog(QStringLiteral("Dgm ddid = %1 *** HM ddid = %2 *** AnalDDID = %3").arg(dgmId).arg(hmId).arg(analyticId));
      }
    }
    // The analytic joins the existing record, which keeps one record for each pair of diagram and
    // heat map.
    if (hmFound && !analyticFound) {
      record->colAnalDDIDs.append(analyticId);
      return true;
    }
    if (dgmFound && hmFound) break;
  }
  if (dgmFound && hmFound) return false;
  // The collection is optional and comes into being with its first record.
  if (!collection) collection.emplace();
  hm.g_objCurrentAssoc = newRecord(dgmId, hmId);
  hm.g_objCurrentAssoc->colAnalDDIDs.append(analyticId);
  collection->append(hm.g_objCurrentAssoc);
  return true;
}

// Drops the diagram's records for all heat maps at once, but only while bDVMOpen is set.
// g_objCurrentAssoc is left alone and may keep a removed record alive.
void RemoveThisDgmFromCollection(qint32 dgmId) {
  HeatMapState& hm = heatMapState();
  if (!commandBarsState().bDVMOpen || !hm.g_colApplyAssoc) return;
  hm.g_colApplyAssoc->removeIf([dgmId](const AssocRecord& r) { return r->DgmDDID == dgmId; });
}

bool IsThisDgmInCollection(qint32 dgmId) {
  if (!commandBarsState().bDVMOpen) return false;
  HeatMapState& hm = heatMapState();
  // Both iterators below must come from the same list, and records() returns a new one on each
  // call, hence the local copy.
  const QList<AssocRecord> all = records(hm.g_colApplyAssoc);
  for (auto it = all.crbegin(); it != all.crend(); ++it)
    if ((*it)->DgmDDID == dgmId) return true;
  return false;
}

// A pair without a record counts as expanded, so only a record can make an item collapsed.
bool IsItemExpanded(qint32 dgmId, qint32 hmId, const AssocCollection& collection) {
  for (const AssocRecord& record : records(collection))
    if (record->DgmDDID == dgmId && record->HMDDID == hmId) return record->bExpanded;
  return true;
}

// The record made for an unknown pair has no analytics yet; it exists to remember the expansion.
// bCheckAndAddDgm later finds it and appends to it instead of adding another.
void SetItemExpanded(qint32 dgmId, qint32 hmId, bool expanded, AssocCollection& collection) {
  for (const AssocRecord& record : records(collection)) {
    if (record->DgmDDID == dgmId && record->HMDDID == hmId) {
      record->bExpanded = expanded;
      return;
    }
  }
  if (!collection) collection.emplace();
  HeatMapState& hm = heatMapState();
  hm.g_objCurrentAssoc = newRecord(dgmId, hmId);
  hm.g_objCurrentAssoc->bExpanded = expanded;
  collection->append(hm.g_objCurrentAssoc);
}

// Tells whether the analytic is recorded for the pair, and with remove set also takes it out. The
// text comes from the last record of the diagram that was visited, even when the answer is false;
// without such a record the caller's text is unchanged.
bool CheckAssocAnalytics(qint32 dgmId, qint32 hmId, qint32 analyticId, QString& text, AssocCollection& collection,
                         bool remove) {
  HeatMapState& hm = heatMapState();
  bool dgmFound = false;
  try {
    for (const AssocRecord& record : records(collection)) {
      hm.g_objCurrentAssoc = record;
      if (record->DgmDDID != dgmId) continue;
      dgmFound = true;
      text = record->AssocText;
      if (record->HMDDID != hmId) continue;
      const qsizetype at = record->colAnalDDIDs.indexOf(analyticId);
      if (at < 0) continue;
      // Only the id goes. The record stays even with an empty list, so its text and expanded state
      // survive.
      if (remove) record->colAnalDDIDs.removeAt(at);
      return true;
    }
    // The legend is consulted only if the diagram has no record at all; a record for another heat
    // map is enough to prevent it. A removal never gets here, as a legend holds nothing to take
    // out of the collection.
    if (!remove && !dgmFound) return legendNamesAnalytic(dgmId, analyticId);
  } catch (const std::exception& e) {
    WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in CheckAssocAnalytics "));
  }
  return false;
}

// ---- readers

void SplitIntoCollection(const QString& text, QStringList& collection, const QString& delimiter) {
  if (text.isEmpty() || delimiter.isEmpty()) return;
  // The added delimiter closes the last part, so the loop needs no special case for it: "a,b" is
  // walked as "a,b," and gives "a" and "b".
  const QString extended = text + delimiter;
  const qsizetype length = extended.size();
  qsizetype start = 0;  // 0-based; the 1-based position is start + 1
  qsizetype found = extended.indexOf(delimiter, start);
  while (found >= 0) {
    // Positions are compared 1-based, so a delimiter at index 32766 is still accepted and one at
    // 32767 ends the split. The parts found so far are kept and the rest is dropped without a sign
    // to the caller.
    if (found + 1 > kLastSplitPosition) return;
    collection.append(extended.mid(start, found - start));
    start = found + delimiter.size();
    if (start + 1 > kLastSplitPosition) return;
    // The search goes on only if more than one character is left. "a," therefore gives just "a",
    // whereas "a" and CR LF, split at CR LF, gives "a" and an empty part.
    found = start + 1 < length ? extended.indexOf(delimiter, start) : -1;
  }
}

// Resolves the name and leaves the reading to ReadAnalyticDepictionOf. The map is created even
// when the lookup fails, and facts->id is 0 for a name that was not found.
qint32 ReadAnalyticDepiction(const QString& analyticName, Depictions& depictions, AnalyticFacts* facts) {
  if (!depictions) depictions.emplace();
  qint32 id = 0;
  try {
    const qint32 found = FindDefinitionId(analyticName, kAnalyticType, &id);
    if (facts) facts->id = found == 0 ? id : 0;
  } catch (const std::exception& e) {
    WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in ReadAnalyticDepiction "));
    return 0;
  }
  return ReadAnalyticDepictionOf(id, depictions, facts);
}

// Returns a mask of the depictions that are set and stores their texts under the number keys that
// GetDepictionValue looks up. A result of 0 means no depiction, no definition or a failure; after
// a failure the map may still hold entries added before it.
qint32 ReadAnalyticDepictionOf(qint32 id, Depictions& depictions, AnalyticFacts* facts) {
  constexpr qint32 kMax = 2000;
  if (!depictions) depictions.emplace();
  qint32 handle = -1;
  try {
    if (id == 0) return 0;
    OpenLockDefinition(false, id, &handle);
    if (handle < 0) {
      CloseDefinition(handle);
      return 0;
    }
    if (facts && facts->forRun) {
      // Read first, as IsReportBasedAnalyticDef reads it: a later failure does not lose it.
      try {
        QString type;
        GetAttribute(handle, QStringLiteral("Analytic Type"), 1024, &type);
        facts->reportBased = type == u"Report-based";
      } catch (const std::exception&) {
        // An unreadable type counts as report-based, the same answer IsReportBasedAnalyticDef
        // gives on failure.
        facts->reportBased = true;
      }
    }
    qint32 mask = 0;
    QString value;
    GetAttribute(handle, QStringLiteral("Icon File to use"), kMax, &value);
    if (!value.isEmpty()) {
      mask = kDepictIcon;
      // Only the first line is kept, with its CR LF: for "a.ico", CR LF, "b.ico" the break is at
      // index 5 and the first 7 characters remain.
      const qsizetype crlf = value.indexOf(kCrLf);
      if (crlf >= 0) value = value.left(crlf + 2);
      addDepiction(*depictions, QStringLiteral("1"), qx::vb::Trim(value));
    }
    GetAttribute(handle, QStringLiteral("Fill Color"), kMax, &value);
    if (!value.isEmpty()) {
      mask |= kDepictFillColor;
      addDepiction(*depictions, QStringLiteral("2"), qx::vb::Trim(value));
    }
    // The bit needs both a flag beginning with T and some content, so a flag without content
    // leaves neither a bit nor an entry.
    const auto contentOf = [&](const char* flag, const char* content, qint32 bit, const char* key) {
      GetAttribute(handle, QString::fromLatin1(flag), kMax, &value);
      if (!beginsWithT(value)) return;
      GetAttribute(handle, QString::fromLatin1(content), kMax, &value);
      if (value.isEmpty()) return;
      mask |= bit;
      addDepiction(*depictions, QString::fromLatin1(key), qx::vb::Trim(value));
    };
    contentOf("Font", "Font Content", kDepictFont, "4");
    contentOf("Pen", "Pen Content", kDepictPen, "8");
    GetAttribute(handle, QStringLiteral("Select Symbols"), kMax, &value);
    // Selecting has no text of its own, so it appears in the mask but not in the map.
    if (beginsWithT(value)) mask |= kDepictSelect;
    if (facts && !facts->forRun) {
      // The description is extra to the depiction: failing to read it does not lose the mask.
      try {
        GetAttribute(handle, QStringLiteral("Description"), 1024, &facts->description);
      } catch (const std::exception& e) {
        WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in ReadAnalyticDepiction "));
      }
    }
    CloseDefinition(handle);
    return mask;
  } catch (const std::exception& e) {
    WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in ReadAnalyticDepiction "));
    // Closing may throw as well; swallowing that lets the 0 reach the caller.
    try {
      CloseDefinition(handle);
    } catch (const std::exception&) {
    }
    return 0;
  }
}

// An empty result can mean an empty attribute or a definition that did not open; the caller cannot
// tell them apart.
QString GetAnalyticAttribute(const QString& analyticName, const QString& attribute) {
  qint32 id = 0, handle = -1;
  FindDefinitionId(analyticName, kAnalyticType, &id);
  OpenLockDefinition(false, id, &handle);
  QString value;
  if (handle >= 0) GetAttribute(handle, attribute, 1024, &value);
  CloseDefinition(handle);
  return value;
}

// Works on the caller's open handle, which it does not close, and ignores the name. A failed read
// gives false here, the opposite of IsReportBasedAnalyticDef.
bool IsReportBasedAnalytic(const QString&, qint32 handle) {
  try {
    QString type;
    GetAttribute(handle, QStringLiteral("Analytic Type"), 1024, &type);
    return !type.isEmpty() && type == u"Report-based";
  } catch (const std::exception&) {
    return false;
  }
}

// Opens and closes the definition itself. One that cannot be opened or read is reported as
// report-based.
bool IsReportBasedAnalyticDef(const QString& analyticName) {
  qint32 handle = -1;
  try {
    qint32 id = 0;
    FindDefinitionId(analyticName, kAnalyticType, &id);
    OpenLockDefinition(false, id, &handle);
    if (handle < 0) return true;
    QString type;
    GetAttribute(handle, QStringLiteral("Analytic Type"), 1024, &type);
    CloseDefinition(handle);
    return type == u"Report-based";
  } catch (const std::exception&) {
    try {
      if (handle >= 0) CloseDefinition(handle);
    } catch (const std::exception&) {
    }
    return true;
  }
}

qint32 ParseAnalyticParameters(qint32 analyticId) {
  HeatMapState& hm = heatMapState();
  qint32 handle = -1;
  QString failure;
  try {
    OpenLockDefinition(false, analyticId, &handle);
    if (handle >= 0) {
      QString name;
      GetDefinitionName(handle, 1024, &name);
      WriteHeatMapLog(QStringLiteral("Got Analytic definition"));
      QString list;
      GetAttribute(handle, QStringLiteral("Parameters"), 1024, &list);
      QStringList parameters;
      SplitIntoCollection(list, parameters, kCrLf);
      // The count is what lAnalyticVBARun goes by. With an empty list it becomes 0 while
      // g_AnalParams keeps its earlier rows, so the table must not be read without checking the
      // count.
      hm.g_lAnalParmCnt = qint32(parameters.size());
      WriteHeatMapLog(QStringLiteral("g_lAnalParmCnt - %1").arg(hm.g_lAnalParmCnt));
      if (!parameters.isEmpty()) {
        QList<AnalyticParameter> table;
        for (const QString& parameter : parameters) {
          AnalyticParameter entry{parameter, QString(), QString()};
          qint32 parameterHandle = -1;
          // Each parameter has its own definition, found through the analytic's name and its own.
          // If that does not open, the row still goes in with empty type and default, so the rows
          // keep the order of the list.
          OpenLockDefinition(false, FindAnalyticParameter(name, parameter), &parameterHandle);
          if (parameterHandle >= 0) {
            GetAttribute(parameterHandle, QStringLiteral("Parameter Type"), 1024, &entry.type);
            GetAttribute(parameterHandle, QStringLiteral("Default Value"), 1024, &entry.defaultValue);
            CloseDefinition(parameterHandle);
          }
          table.append(entry);
        }
        hm.g_AnalParams = table;
      }
      CloseDefinition(handle);
      return 0;
    }
  } catch (const std::exception& e) {
    failure = errorText(e);
  }
  try {
    CloseDefinition(handle);
  } catch (const std::exception&) {
  }
  // Reached when the definition did not open, with an empty failure text, and when reading it
  // threw.
  WriteHeatMapLog(QStringLiteral("===> Error in parse parms - ") + failure);
  return -1;
}

QString GetDepictionValue(qint32 kind, const Depictions& depictions) {
  return depictions ? depictions->value(QString::number(kind)) : QString();
}

// Reads key and value pairs, overwriting only what the content names. "STYLE,6,COLOR,255" after
// splitting sets bold and italic, since 6 is 2 + 4, and the colour 255. The result is true once
// one pair was read, and stays so if a later value is not a number.
bool ParseFontContent(const QString& content, qint32& color, DepictionFont& font) {
  bool result = false;
  if (content.isEmpty()) return result;
  const QStringList parts = contentParts(content);
  try {
    for (qsizetype i = 0; i < parts.size(); ++i) {
      const QString& part = parts.at(i);
      const bool known = isKey(part, "STYLE") || isKey(part, "COLOR") || isKey(part, "SIZE") || isKey(part, "Selected Font");
      if (!known) continue;
      if (i + 1 >= parts.size()) break;
      // Advancing the index here consumes the value, so a value that happens to read like a key is
      // not taken for one.
      const QString& next = parts.at(++i);
      if (isKey(part, "STYLE")) {
        const qint32 style = qx::vb::CLng(next);
        if (style > 0) {
          // Bits only switch attributes on. An attribute the caller passed in as true stays true
          // when its bit is missing.
          if (style & 2) font.bold = true;
          if (style & 4) font.italic = true;
          if (style & 16) font.strikethrough = true;
          if (style & 8) font.underline = true;
        }
      } else if (isKey(part, "COLOR")) {
        color = qx::vb::CLng(next);
      } else if (isKey(part, "SIZE")) {
        const qint32 size = qx::vb::CLng(next);
        font.size = size >= 1 ? size : 0;
      } else {
        font.name = next.trimmed().isEmpty() ? QString() : next;
      }
      result = true;
    }
  } catch (const std::exception&) {
    // A value that is not a number ends the walk.
  }
  return result;
}

// Unlike the font reader, this one skips values of 0 or less: "STYLE,0,COLOR,128" leaves the style
// as the caller set it, stores 128 as the colour and returns true.
bool ParsePenContent(const QString& content, qint32& color, qint32& style) {
  bool result = false;
  if (content.isEmpty()) return result;
  const QStringList parts = contentParts(content);
  if (parts.size() < 2) return result;
  try {
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
      const QString& part = parts.at(i);
      const bool isStyle = isKey(part, "STYLE");
      if (!isStyle && !isKey(part, "COLOR")) continue;
      const qint32 value = qx::vb::CLng(parts.at(++i));
      if (value <= 0) continue;
      (isStyle ? style : color) = value;
      result = true;
    }
  } catch (const std::exception&) {
    // A value that is not a number ends the walk.
  }
  return result;
}

// ---- pending messages

void AddPendingMessage(const QString& text) {
  // Messages keep the order of their first arrival, and an exact repeat is dropped, so a problem
  // met many times is listed once.
  std::optional<QStringList>& messages = heatMapState().g_colPendingMessages;
  if (!messages) messages.emplace();
  if (!messages->contains(text)) messages->append(text);
}

void ClearPendingMessages() {
  std::optional<QStringList>& messages = heatMapState().g_colPendingMessages;
  if (messages) messages->clear();
}

// Showing does not empty the list; without ClearPendingMessages the same messages appear again
// next time.
void ShowPendingMessages() {
  const std::optional<QStringList>& messages = heatMapState().g_colPendingMessages;
  if (!messages || messages->isEmpty()) return;
  QString list = kCrLf;
  for (const QString& item : *messages) list += kCrLf + item;
  list += kCrLf;
  const QString text = FormatLocalString(LocalString(kStringPendingMessages), {list}) + kCrLf + u' ' +
                       LocalString(kStringErrorHint);
  ShowMessage(text, qx::win::vbInformation | qx::win::vbOKOnly);
}

// ---- analytic runs

bool ShowHeatMapErrors() {
  return GetIniBool(MainSection(), QStringLiteral("ShowErrorMsgsOnHMManager"), QStringLiteral("Y"));
}

// Returns what the macro execution returned, or -1 if the run failed before or during it. The
// error text is cleared first so that nothing from an earlier run remains.
qint32 lAnalyticRun(qint32 analyticId) {
  MacroState& s = macroState();
  s.g_sHMErrText.clear();
  WriteHeatMapLog(QStringLiteral("lAnalyticRun begins"));
  if (analyticId <= 0) return runFailure(kStringNoAnalytic);
  try {
    qint32 handle = 0;
    if (OpenDefinition(analyticId, &handle) != 0) return -1;
    QString parts[3];
    const char* const attributes[3] = {"Project", "Module", "Function"};
    const qint32 failures[3] = {kStringNoProject, kStringNoModule, kStringNoFunction};
    for (int i = 0; i < 3; ++i) {
      // The two arrays run in step, so the first attribute that fails picks the detail text. Only
      // the return code is checked; an empty value passes and ends up in the macro name.
      if (GetAttribute(handle, QString::fromLatin1(attributes[i]), 1024, &parts[i]) != 0) {
        runFailure(failures[i]);
        CloseDefinition(handle);
        return -1;
      }
    }
    // Project "Sales", module "Main" and function "Run" give "Sales.Main.Run".
    const QString sDefMacro = qx::vb::Trim(parts[0] + u'.' + parts[1] + u'.' + parts[2]);
    WriteHeatMapLog(QStringLiteral("Complete macro name in sDefMacro - ") + sDefMacro);
    if (CloseDefinition(handle) != 0) {
      ShowMessage(QStringLiteral("IDS_QXDLGDlgOpn____therequesteddefinitioncouldnotbeclosed"), qx::win::vbOKOnly);
      CloseDefinition(handle);
      return -1;
    }
    WriteHeatMapLog(QStringLiteral("Starting Parse Parameters"));
    qint32 result = ParseAnalyticParameters(analyticId);
    if (result == 0) {
      s.g_bRunningAnalytic = true;
      try {
        result = lAnalyticVBARun(sDefMacro);
      } catch (...) {
        // The flag is shared state, so it has to be lowered on this path too, or the program would
        // go on reporting a running analytic.
        s.g_bRunningAnalytic = false;
        throw;
      }
      WriteHeatMapLog(QStringLiteral("Returning from lAnalyticAutoRun"));
      s.g_bRunningAnalytic = false;
    }
    return result;
  } catch (const std::exception& e) {
    WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in lAnalyticRun "));
    return -1;
  }
}

qint32 lAnalyticVBARun(const QString& macroName) {
  MacroState& s = macroState();
  HeatMapState& hm = heatMapState();
  qint32 result = -1;
  WriteHeatMapLog(QStringLiteral("Starting to Run"));
  WriteHeatMapLog(QStringLiteral("Macro name in lAnalyticVBARun - ") + macroName);
  bool raised = false;
  try {
    const qx::com::Ptr<QXUI> ui = newQXUI();
    if (!ui) {
      ShowMessage(QStringLiteral("IDS_QXDLGAnalUtil____failedtocreatetheqxuiinterface"), qx::win::vbOKOnly);
      return result;
    }
    const qint32 code = ui->ValidateMacro(macroName);
    const bool known = inValidationTable(code);
    // The text is stored for a valid macro as well, so text in g_sHMErrText does not prove a
    // failure; the return value does.
    if (known) s.g_sHMErrText = macros::ValidationText(code);
    WriteHeatMapLog(QStringLiteral("macReturn == %1").arg(code));
    WriteHeatMapLog(s.g_sHMErrText);
    if (known && code != macros::QXUI_VLDMAC_VALID) {
      s.g_sHMErrText = LocalString(kStringAnalyticFailed) + kCrLf + macroName + kCrLf + macros::ValidationText(code);
      if (ShowHeatMapErrors()) ShowMessage(s.g_sHMErrText, qx::win::vbInformation);
      return -1;
    }
    WriteHeatMapLog(QStringLiteral("Constructing array"));
    qint32 ran = -1;
    if (hm.g_lAnalParmCnt < 1) {
      ran = ui->ExecuteMacro(macroName, QString());
      WriteHeatMapLog(QStringLiteral("ExecuteMacro returned %1").arg(ran));
    } else {
      // Element 0 is reserved for the macro's answer and starts as a 16-bit 0; the defaults follow
      // from element 1. Two parameters with defaults "A" and "B" are passed as 0, "A", "B".
      QVariantList arguments{QVariant::fromValue(qint16(0))};
      for (qsizetype i = 1; i <= hm.g_AnalParams.size(); ++i) {
        arguments.append(hm.g_AnalParams.at(i - 1).defaultValue);
        WriteHeatMapLog(QString::number(i));
      }
      // A Variant array with bounds 0 to n, passed by reference.
      QVariant returned = QVariant::fromValue(qx::com::SafeArray(arguments, 0));
      ran = ui->ExecuteMacroEx(macroName, returned);
      WriteHeatMapLog(QStringLiteral("ExecuteMacroEx returned %1").arg(ran));
      // The variant may come back as the array type or as a plain list, so both are read; a
      // missing first element gives an invalid value.
      const QVariant first = returned.metaType() == QMetaType::fromType<qx::com::SafeArray>()
                                 ? returned.value<qx::com::SafeArray>().values.value(0)
                                 : returned.toList().value(0);
      // Only an invalid value or empty text counts as no answer. An element 0 still holding its
      // starting 0 is passed on as "0". Without an answer, g_bAnalyticReturned and
      // g_sAnalyticReturn keep their earlier values.
      const bool emptyText = !first.isValid() || (first.typeId() == QMetaType::QString && first.toString().isEmpty());
      if (!emptyText) {
        hm.g_bAnalyticReturned = true;
        hm.g_sAnalyticReturn = qx::vb::CStr(first);
      }
      WriteHeatMapLog(QStringLiteral("Returning from lAnalyticVBARun"));
    }
    result = ran;
  } catch (const std::exception& e) {
    raised = true;
    WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in lAnalyticVBARun "));
  }
  // An exception skips the assignment of ran, so the caller gets -1 along with this box.
  if (raised) ShowMessage(QStringLiteral("IDS_QXDLGAnalUtil____error"), qx::win::vbOKOnly);
  return result;
}

QString GetHeatMapTempFile(const QString& storedName) {
  try {
    // An empty folder: the file utilities' own temporary folder.
    const QString copy = qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetTempFileExt2",
                                                    {QString(), QStringLiteral("U2"), 1, safeExtension(storedName),
                                                     false, true, true}));
    if (copy.isEmpty()) return QString();
    QVariantList args{storedName, copy};
    return ImfCall("QXFileExport", args) == 0 ? copy : QString();
  } catch (const std::exception& e) {
    WriteHeatMapLog(errorText(e) + QStringLiteral(" -- in GetHeatMapTempFile "));
    return QString();
  }
}

}  // namespace qx::main::heatmaps
