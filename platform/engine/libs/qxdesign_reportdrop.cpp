// A report dropped from the browser on the current diagram: the engine runs the report's query
// and selects the symbols that depict what it answers.
#include "platform/engine/libs/qxdesign.h"

#include "platform/engine/CallJournal.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagram/DiagramDrop.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/services/NamedReports.h"
#include "platform/engine/services/ReportScript.h"

#include <QSet>
#include <QXmlStreamReader>

using namespace qx::engine;

namespace {

// The report types a browser drops: object, relationship and complex Explorer reports.
bool isDroppableReportType(qint32 type) { return type == 697 || type == 696 || type == 1323; }

// The script of a report's "Query": a report definition's top-level query, or the text itself.
bool droppedReportScript(const QString& query, QString* script) {
  const QString text = query.trimmed();
  if (!text.startsWith(u'<')) {
    *script = text;
    return !text.isEmpty();
  }
  QList<NamedReport> reports;
  QString error;
  if (!parseReportDefinitions(text, &reports, &error) || reports.size() != 1) return false;
  *script = reports.first().query.script;
  return !script->isEmpty();
}

// The ids of every item a report document lists (nested levels included).
QSet<qint32> reportedItemIds(const QString& document) {
  QSet<qint32> ids;
  QXmlStreamReader xml(document);
  while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd())
    if (xml.isStartElement() && xml.name() == u"QXItem") {
      bool ok = false;
      const qint32 id = xml.attributes().value(QLatin1String("DDID")).toInt(&ok);
      if (ok && id > 0) ids.insert(id);
    }
  return ids;
}

qint32 selectReportAnswer(const char* dropString) {
  EngineState& s = EngineState::instance();
  QList<DropEntry> entries;
  if (!dropString || !parseDropList(QByteArray(dropString), &entries) || entries.size() != 1) return IME_INVALIDVALUE;
  const DropEntry& entry = entries.first();
  if (entry.itemClass != kDefinitionClass || !isDroppableReportType(entry.type) || entry.ddId <= 0) return IME_INVALIDVALUE;
  Encyclopedia* ency = s.encyclopedia();
  if (!ency) return IME_ENCYOPENFAILED;
  const qint32 hDgm = s.currentDiagram();
  OpenDiagram* d = hDgm ? s.diagram(hDgm) : nullptr;
  if (!d) return IME_DIAGBADHANDLE;
  if (!d->view.value(QStringLiteral("DropMode")).toBool()) return IME_INVALIDVALUE;

  ItemRecord record;
  Error err;
  if (!ency->store().read(entry.ddId, &record, &err)) return IME_DEFFINDFAILED;
  if (record.item.itemClass != kDefinitionClass || record.item.type != entry.type) return IME_DEFFINDFAILED;
  QString query, script, document;
  ency->store().propertyValue(record, QStringLiteral("Query"), &query, &err);
  if (!droppedReportScript(query, &script)) return IME_INVALIDREPORT;
  const qint32 rc = runReportScript(*ency, script, QString(), d->document.ddId(), &document);
  // A report that answers nothing leaves nothing selected.
  if (rc != IME_OK && rc != IME_EMPTYREPORT) return rc;

  const QSet<qint32> ids = reportedItemIds(document);
  QList<qint32> handles;
  for (const DiagramSymbol& symbol : d->document.symbols())
    if (symbol.definitionId > 0 && ids.contains(symbol.definitionId)) handles.append(symbol.handle);
  DiagramOps::setSelection(d->visibleHandle(), handles);
  return IME_OK;
}

}  // namespace

int32_t DropFromBroswer508(const char* dropString) {
  EngineCall call("DropFromBroswer508", {dropString ? QString::fromUtf8(dropString) : QString()});
  if (const auto rc = call.injected()) return *rc;
  return call.done(selectReportAnswer(dropString));
}
