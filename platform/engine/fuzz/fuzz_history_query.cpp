// libFuzzer target of the object-history query's filter documents on a copy of the sample
// encyclopedia. Any filter document either gives well-formed history XML (a "History" root
// whose children are "Record" elements of "Column" elements, each with a Name), or is refused
// with InvalidValue, a reason and no XML.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/HistoryQuery.h"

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

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

std::unique_ptr<Encyclopedia> ency;

void checkHistory(const QString& xml) {
  QXmlStreamReader reader(xml);
  int depth = 0;
  bool root = false;
  while (!reader.atEnd()) {
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::EndElement) --depth;
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    const QStringView name = reader.name();
    if (depth == 1 && name == u"History") root = true;
    else if (depth == 2 && name == u"Record") continue;
    else if (depth == 3 && name == u"Column") {
      if (!reader.attributes().hasAttribute(QLatin1String("Name"))) fail("a column without a name");
    } else if (depth != 1) {
      fail("the history holds an element out of place:", name.toString());
    }
  }
  if (reader.hasError()) fail("the history XML is not well-formed:", reader.errorString());
  if (!root) fail("the history XML has no History root");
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
  if (!ency) fail("open:", err.message);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString filter = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  QString xml = QStringLiteral("(not set)");
  Error err;
  if (historyXml(*ency, filter, &xml, &err)) {
    checkHistory(xml);
  } else {
    if (!xml.isEmpty()) fail("a refused filter leaves XML");
    if (err.code != ErrorCode::InvalidValue || err.message.isEmpty()) fail("a filter refused without InvalidValue and a reason:", err.message);
  }
  return 0;
}
