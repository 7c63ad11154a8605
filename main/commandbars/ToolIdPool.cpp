#include "main/commandbars/ToolIdPool.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"

namespace qx::main {

namespace {


// The attribute as a 32-bit id; 0 when it is missing, not a number or out of range.
qint32 idAttribute(const qx::xml::Node& element, const QString& name) {
  const QString text = element.getAttribute(name);
  if (text.isNull()) return 0;
  try {
    return qx::vb::CLng(text);
  } catch (const qx::com::ComError&) {
    return 0;
  }
}

}  // namespace

void ShowOutOfToolIdsMessage() {
  const QString text = LocalString(15) + QStringLiteral("\r\n") +
                       FormatLocalString(LocalString(380), {toolCalls().GetUserToolbarFile(), LocalString(55022)});
  ShowMessage(text, qx::win::vbCritical);
}

qint32 ToolIdPool::firstFreeId(qint32 startId, qint32 upperBound, const qx::xml::Node& document) {
  qint32 highest = startId;
  for (const qx::xml::Node& element : document.selectNodes(QStringLiteral("//*[@Id != 0 or @ToolID != 0]"))) {
    highest = std::max(highest, idAttribute(element, QStringLiteral("Id")));
    highest = std::max(highest, idAttribute(element, QStringLiteral("ToolID")));
  }
  if (highest < upperBound) return highest + 1;
  ShowOutOfToolIdsMessage();
  // The pool stays at its bound: handing out 0, 1, 2 ... would give tools the ids of engine
  // commands.
  return upperBound;
}

qint32 ToolIdPool::seed(const qx::xml::Node& document) {
  m_counter = firstFreeId(kSeedFloor, kUpperBound, document);
  return m_counter;
}

qint32 ToolIdPool::next() {
  if (m_counter < 0) {
    // Counting up from -1 would hand out 0, 1, 2 ...: the ids of engine commands.
    const QString warning = QStringLiteral("Error in the main tool ID generator. Not Initialised");
    if (commandLineOptions().gQAReporting)
      ShowMessage(warning);
    else
      WriteLog(warning);
    return -1;
  }
  if (m_counter < kUpperBound) return m_counter++;
  ShowOutOfToolIdsMessage();
  const qint32 result = -1;
  WriteLog(QStringLiteral("TBSUBS - Out of Tool IDs"));
  WriteLog(QStringLiteral("TBSUBS - Re-using Tool ID : ") + QString::number(result));
  return result;
}

}  // namespace qx::main
