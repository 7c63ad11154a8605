// libFuzzer target of the BPMN import: any text is either read as BPMN, giving a classes XML
// document that exports again, or refused with a reason; the structural check answers too.
#include "platform/engine/components/BpmnInterchange.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::engine::bpmn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)checkBpmn(text);
  QString classesXml, error;
  QStringList skipped;
  if (!classesXmlFromBpmn({{QStringLiteral("fuzz.bpmn"), text}}, &classesXml, &skipped, &error)) {
    if (error.isEmpty()) {
      std::fprintf(stderr, "a BPMN file was refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  QList<BpmnFile> files;
  if (!bpmnFromClassesXml(classesXml, &files, &error)) {
    std::fprintf(stderr, "an imported file's classes XML does not export: %s\n", qPrintable(error));
    std::abort();
  }
  return 0;
}
