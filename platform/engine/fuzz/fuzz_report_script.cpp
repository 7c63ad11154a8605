// libFuzzer target of the services engine's report interpreter and simple search on a copy of
// the sample encyclopedia: any script (with any defines) either gives a well-formed report
// document (result code 0) or a result code and no document; the same for a search text.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/services/ReportScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qx::engine;

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

std::unique_ptr<Encyclopedia> ency;
qint32 diagramId = 0;

void checkAnswer(qint32 rc, const QString& document) {
  if (rc != IME_OK) return;
  if (document.isEmpty()) fail("a report succeeded without a document");
  QXmlStreamReader reader(document);
  while (!reader.atEnd()) reader.readNext();
  if (reader.hasError()) fail("a report's document is not well-formed XML");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  static QTemporaryDir folder;
  const QString file = folder.path() + QStringLiteral("/Fuzz.qxe");
  if (!QFile::copy(sampleEncyclopediaPath(), file)) fail("the sample encyclopedia cannot be copied");
  QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  Error err;
  ency = Encyclopedia::open(file, {}, &err);
  if (!ency) fail(qPrintable(err.message));
  diagramId = ency->store().findNext(ItemFilter{kDiagramClass, 0, QStringLiteral("Order to Cash"), 0}, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte: bit 0 a current diagram or none, the rest the search's class filter. The
  // text is the script, then after the first NUL its defines.
  const qint32 current = (data[0] & 1) ? diagramId : 0;
  const qint32 classFilter = (data[0] >> 1) % 6;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  const qsizetype nul = text.indexOf(QChar(0));
  const QString script = nul < 0 ? text : text.left(nul);
  const QString defines = nul < 0 ? QString() : text.mid(nul + 1);
  QString document;
  checkAnswer(runReportScript(*ency, script, defines, current, &document), document);
  document.clear();
  checkAnswer(runSimpleSearch(*ency, script, classFilter, &document), document);
  return 0;
}
