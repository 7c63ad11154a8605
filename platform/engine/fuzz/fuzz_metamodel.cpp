// libFuzzer target: the input as a metamodel document. It loads whole or not at all, with an
// error that says why, and loads the same way twice.
#include "platform/engine/MetamodelLoader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  Error err;
  const auto first = MetamodelLoader::loadText(text, QStringLiteral("fuzz"), &err);
  if (!first) {
    if (err.message.isEmpty()) {
      std::fprintf(stderr, "a metamodel was refused without a reason\n");
      std::abort();
    }
    return 0;
  }
  const auto second = MetamodelLoader::loadText(text, QStringLiteral("fuzz"));
  if (!second || second->maxClass() != first->maxClass()) {
    std::fprintf(stderr, "a metamodel loads differently the second time\n");
    std::abort();
  }
  for (qint32 c = 1; c <= first->maxClass(); ++c) (void)first->className(c);
  return 0;
}
