// libFuzzer target of the repository XML import (repository, item and classes documents) into
// an open encyclopedia: any text is either stored whole or refused with a result code that
// leaves the encyclopedia as it was (the same export before and after).
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/params/ParamBag.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::engine;

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// A new encyclopedia in the engine; a fresh one now and then, so that stored inputs do not
// slow the run down.
void openFresh() {
  static QTemporaryDir folder;
  static int count = 0;
  CreateOptions options;
  options.auditId = QStringLiteral("FUZZ");
  Error err;
  const QString file = folder.path() + QStringLiteral("/Fuzz%1.qxe").arg(++count);
  auto ency = Encyclopedia::create(file, options, &err);
  if (!ency || !EngineState::instance().adoptEncyclopedia(std::move(ency), &err)) fail(qPrintable(err.message));
  if (count > 1) QFile::remove(folder.path() + QStringLiteral("/Fuzz%1.qxe").arg(count - 1));
}

QString exported() {
  ParamBag bag;
  QString xml;
  bool toFile = false;
  qint32 result = -1;
  bag.ExportXML(xml, toFile, result);
  if (result != 0) fail("the open encyclopedia does not export");
  return xml;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  openFresh();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int stored = 0;
  if (size == 0) return 0;
  // The first byte chooses the options: whether to check first, and overwrite or keep.
  bool validate = (data[0] & 1) != 0;
  qint32 collision = (data[0] & 2) ? 1 : 0;
  bool fromFile = false;
  QString xml = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const QString before = exported();
  qint32 result = -1;
  ParamBag bag;
  bag.ImportXML(xml, collision, fromFile, validate, result);
  if (result != 0) {
    if (exported() != before) fail("a refused import changed the encyclopedia");
  } else if (++stored % 200 == 0) {
    openFresh();
  }
  return 0;
}
