// libFuzzer target of the clean-up of a report run's files (DeepDeleteReportXML, which the
// Encyclopedia's report members reach through QXDisplay): the input is a report document,
// given as text or as a file in the temporary folder, and the sub-reports beside it. Whatever
// the documents say (headers naming extract files and folders, links of any text), nothing
// outside the temporary folder is deleted, whether or not the clean-up was asked to stay there.
#include "main/display/ReportCleanup.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::main;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

QString temp;       // the program's temporary folder, with a trailing "/"
QString elsewhere;  // a folder beside it, with a trailing "/"

// The file utilities' one member the clean-up asks: where the temporary folder is.
class TemporaryFolder : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString QX_File_GetFolderLocation(qint32, qint32, bool) { return temp; }
};

void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write", path);
}

// The files and links of a folder, relative to it, sorted.
QStringList listing(const QString& folder) {
  QStringList names;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
  names.sort();
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  static int argc = 1;
  static char name[] = "fuzz_report_documents";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  temp = QDir::tempPath() + QStringLiteral("/fuzz-temporary/");
  elsewhere = QDir::tempPath() + QStringLiteral("/fuzz-elsewhere/");
  qx::com::registerClass(QStringLiteral("QXUtils.QX_File_Utils"),
                         [] { return qx::com::Ptr<qx::com::Object>(new TemporaryFolder); }, {},
                         qx::com::Instancing::GlobalMultiUse);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte: bit 0 the report is a file (else text), bit 1 the clean-up is asked to stay
  // in the temporary folder. The rest, split at bytes 0x01: the report, then r1.xml and
  // r2.xml in the temporary folder, then other.xml beside it.
  const bool isFile = data[0] & 1, onlyInTemp = data[0] & 2;
  const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\x01');
  QDir(temp).removeRecursively();
  QDir(elsewhere).removeRecursively();
  QDir().mkpath(temp);
  QDir().mkpath(elsewhere);
  write(temp + QStringLiteral("r1.xml"), parts.value(1));
  write(temp + QStringLiteral("r2.xml"), parts.value(2));
  write(elsewhere + QStringLiteral("other.xml"), parts.value(3));
  write(elsewhere + QStringLiteral("victim.dat"), "keep");
  // A link in the temporary folder to a file beside it: following it would leave the folder.
  QFile::link(elsewhere + QStringLiteral("victim.dat"), temp + QStringLiteral("link.xml"));
  const QStringList before = listing(elsewhere);

  if (isFile) {
    write(temp + QStringLiteral("r0.xml"), parts.value(0));
    DeepDeleteReportXML(temp + QStringLiteral("r0.xml"), true, onlyInTemp);
  } else {
    DeepDeleteReportXML(QString::fromUtf8(parts.value(0)), false, onlyInTemp);
  }
  if (listing(elsewhere) != before) fail("a file outside the temporary folder was deleted");
  return 0;
}

#include "fuzz_report_documents.moc"
