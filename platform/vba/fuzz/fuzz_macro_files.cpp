// libFuzzer target of the macro host's files: any bytes are either read as a project file,
// which writes and reads back the same, or refused with error 321 and a text; any text reads as
// a module file whose file text reads back as the same module (its last line ended).
#include "platform/com/ComError.h"
#include "platform/vba/ProjectFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::vba;

namespace {
void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool sameModule(const ModuleData& a, const ModuleData& b) {
  return a.name == b.name && a.kind == b.kind && a.code == b.code;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const ProjectData project = readProjectDocument(bytes, QStringLiteral("fuzz.mac"));
    const ProjectData again = readProjectDocument(writeProjectDocument(project), QStringLiteral("again.mac"));
    if (again.name != project.name || again.references != project.references ||
        again.modules.size() != project.modules.size())
      fail("a project file does not read back as written");
    for (qsizetype i = 0; i < project.modules.size(); ++i)
      if (!sameModule(again.modules[i], project.modules[i])) fail("a module of a project does not read back");
  } catch (const qx::com::ComError& e) {
    if (e.number() != 321 || e.description().isEmpty()) fail("a project file is refused without error 321 and a text");
  }
  const QString text = QString::fromUtf8(bytes);
  for (int kind = 0; kind <= 2; ++kind) {
    const ModuleData module = parseModuleFile(text, kind);
    const ModuleData again = parseModuleFile(moduleFileText(module), kind);
    // The written file ends its last line.
    ModuleData expected = module;
    if (!expected.code.isEmpty() && !expected.code.endsWith(u'\n')) expected.code += u'\n';
    if (!sameModule(again, expected)) {
      std::fprintf(stderr, "name [%s] -> [%s], kind %d -> %d\ncode [%s]\n-> [%s]\n", qPrintable(module.name),
                   qPrintable(again.name), module.kind, again.kind, qPrintable(module.code), qPrintable(again.code));
      fail("a module's file text does not read back as the same module");
    }
  }
  return 0;
}
