// libFuzzer target of the macro language's parser: any text either reads as a module or is
// refused with a CompileError that names a line inside the text; nothing else escapes.
#include "platform/vba/Vba.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  qx::vba::Project project;
  try {
    project.addModule(text, QStringLiteral("Fuzz"));
    project.compile();
  } catch (const qx::vba::CompileError& e) {
    const int lines = int(text.count(u'\n') + text.count(u'\r')) + 2;
    if (e.line() < 1 || e.line() > lines || e.message().isEmpty()) std::abort();
  }
  return 0;
}
