#include "platform/engine/libs/qxadoio.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"

namespace {

using qx::engine::Encyclopedia;
using qx::engine::EngineState;

constexpr int32_t kStatusLibNet = 4;
// The status word as it was when a LibNet conversion started (empty when none is under way).
constexpr const char* kLibNetPriorStatus = "LibNetPriorStatusWord";

Encyclopedia* ency(int32_t controlBlock) { return EngineState::instance().encyclopediaOf(controlBlock); }

int32_t statusWord(Encyclopedia& e) { return e.property(QStringLiteral("StatusWord")).toInt(); }

bool setProperty(Encyclopedia& e, const char* name, const QString& value) {
  return e.setProperty(QLatin1String(name), value);
}

// The administration statements of the database servers that the conversions send; the
// encyclopedia's database needs neither.
const char* const kKnownStatements[] = {"exec SP_QX_AddPropertiesXMLColumn", "exec QXSP_DeleteZWReaderViews 1,'','',''"};

}  // namespace

extern "C" {

int32_t ADO_GetEncyStatus(int32_t controlBlock, int32_t* status) {
  Encyclopedia* e = ency(controlBlock);
  if (status) *status = e ? statusWord(*e) : 0;
  return e ? 0 : qx::engine::IME_ENCYOPENFAILED;
}

// The conversion's state: 1 when it starts, 2 when it is done, 0 when it is reset after a failed
// or cancelled step. The start keeps the status word as it was, and the reset puts it back, so
// that a conversion that did not finish leaves the repository in its old format.
int32_t QXADOIO_SetEncyLibnetStatus(int32_t controlBlock, int32_t value) {
  Encyclopedia* e = ency(controlBlock);
  if (!e) return 0;
  const QString prior = e->property(QLatin1String(kLibNetPriorStatus));
  if (value == 1 && !setProperty(*e, kLibNetPriorStatus, QString::number(statusWord(*e)))) return 0;
  if (value == 0 && !prior.isEmpty() && !setProperty(*e, "StatusWord", prior)) return 0;
  if (value != 1 && !prior.isEmpty() && !setProperty(*e, kLibNetPriorStatus, QString())) return 0;
  return setProperty(*e, "LibNetConversion", QString::number(value)) ? 1 : 0;
}

int32_t QXADOIO_SetOraEntityXMLStatus(int32_t controlBlock, int32_t value) {
  Encyclopedia* e = ency(controlBlock);
  return e && setProperty(*e, "EntityXmlConversion", QString::number(value)) ? 1 : 0;
}

int32_t ADO_SetLibNetEncySchema(int32_t controlBlock) {
  Encyclopedia* e = ency(controlBlock);
  if (!e) return qx::engine::IME_ENCYOPENFAILED;
  // The schema is the same in every format: the status word records the new format.
  return setProperty(*e, "StatusWord", QString::number(statusWord(*e) | kStatusLibNet)) ? 0 : qx::engine::IME_ERROR;
}

int32_t ADO_SetOraEntityXmlEncySchema(int32_t controlBlock) {
  Encyclopedia* e = ency(controlBlock);
  if (!e) return qx::engine::IME_ENCYOPENFAILED;
  return e->log(QStringLiteral("Entity XML schema step: nothing to change.")) ? 0 : qx::engine::IME_ERROR;
}

int32_t QXADOIO_ExecuteSQL(int32_t controlBlock, const char* sql) {
  Encyclopedia* e = ency(controlBlock);
  if (!e) return qx::engine::IME_ENCYOPENFAILED;
  const QString text = QString::fromUtf8(sql ? sql : "");
  for (const char* known : kKnownStatements)
    if (text == QLatin1String(known)) return e->log(QStringLiteral("Recorded: ") + text) ? 0 : qx::engine::IME_ERROR;
  return qx::engine::IME_BADPARAMETER;  // any other text is refused, never run
}

int32_t QXADOIO_Oracle_InsertPropertiesXML(int32_t controlBlock) {
  Encyclopedia* e = ency(controlBlock);
  if (!e) return qx::engine::IME_ENCYOPENFAILED;
  return e->log(QStringLiteral("Properties XML step: nothing to insert.")) ? 0 : qx::engine::IME_ERROR;
}
}
