/*
 * Fetches the main program's texts by calling the Resource object's methods by name, with string
 * ids first put through shipId. The fixed texts go through LocalString, and VersionText feeds two
 * of them to FormatLocalString. Nothing is cached here, so each call asks the Resource object
 * again.
 */
#include "main/infrastructure/MainStrings.h"

#include "main/infrastructure/AppObjects.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

namespace qx::main {

// Checks both sides of each boundary at compile time: 46268 gives 46269 but 46269 gives 46272, so
// 46270 and 46271 never come out.
static_assert(shipId(17) == 17 && shipId(45853) == 45853);
static_assert(shipId(45854) == 45855 && shipId(46267) == 46268 && shipId(46268) == 46269);
static_assert(shipId(46269) == 46272 && shipId(55025) == 55028 && shipId(56317) == 56320);

QString LocalString(qint32 mainId) {
  return qx::vb::CStr(qx::com::call(ResourceObject(), "GetLocalString", {shipId(mainId)}));
}

QString USEnglishString(qint32 mainId) {
  return qx::vb::CStr(qx::com::call(ResourceObject(), "GetUSEnglishString", {shipId(mainId)}));
}

qint64 LocalTextsGeneration() {
  try {
    return qx::com::call(ResourceObject(), "TextsGeneration", {}).toLongLong();
  } catch (const qx::com::ComError&) {
    return -1;
  }
}

QString FormatLocalString(const QString& source, const QVariantList& values) {
  QVariantList args;
  args.reserve(values.size() + 1);
  // Streaming a list appends its elements one by one, so args stays flat: the source, then the
  // values for {0}, {1} and so on.
  args << source << values;
  return qx::vb::CStr(qx::com::call(ResourceObject(), "FormatLocalString", args));
}

QString MainSection() { return LocalString(55025); }
QString ProductTitle() { return LocalString(55023); }
QString ProductName() { return LocalString(55024); }

QString VersionText() {
  return FormatLocalString(QStringLiteral("{0}.{1}"), {LocalString(54795), LocalString(54541)});
}

}  // namespace qx::main
