// libFuzzer target of the matrix load documents that open matrix windows: the grid's reading
// (MatrixGrid::LoadMatrix2, over a source that knows any matrix) and the shell's look for a
// window that shows the matrix already (QXUI::MatrixFormAlreadyDisplayed). Promises: any
// document is loaded or refused with one of the grid's codes and a message; a loaded matrix is
// the one the shell's look names, so that a second open of the same document finds its window.
#include "main/objectmodel/QXUI.h"

#include "platform/ui/MatrixGrid.h"
#include "platform/win/ComServers.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

// A source that knows every matrix: two rows, two columns, one mark.
class AnyMatrix : public qx::ui::MatrixSource {
 public:
  bool load(qint32 id, qx::ui::MatrixData* m, QString*) override {
    m->id = id;
    m->title = QStringLiteral("Matrix %1").arg(id);
    m->rows = {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}};
    m->columns = {{3, QStringLiteral("c")}, {4, QStringLiteral("d")}};
    m->cells = {{1, 4}};
    return true;
  }
  bool setRelated(qint32, qint32, qint32, bool, QString*) override { return true; }
  bool saveAs(qint32, const QString&, qint32*, QString*) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QApplication app(*argc, *argv);
  // The utilities and string libraries of this build, which the shell's objects reach.
  const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
  for (const char* library : {"libQXDUtils.so", "libQXUtils.so", "libQXXRes.so"}) {
    qx::win::LSTATUS st = 0;
    qx::win::registerComServer(bin + u'/' + QLatin1String(library), &st);
    if (st != 0) fail("a library cannot be registered:", QLatin1String(library));
  }
  qx::ui::setMatrixSourceFactory([] { return std::make_unique<AnyMatrix>(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto qxui = qx::main::newQXUI();
  QString document = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString given = document;
  qx::ui::MatrixGrid grid;
  QVariant id, readOnly = false;
  const qint32 rc = grid.LoadMatrix2(document, {}, {}, {}, id, readOnly);
  if (document != given) fail("the grid changed the document it was given");
  if (rc != qx::ui::MatrixGrid::kMatrixLoaded) {
    if (rc != qx::ui::MatrixGrid::kMatrixBadDocument) fail("a document refused with an unexpected code");
    if (grid.getErrorMessage(rc).isEmpty()) fail("a document refused without a message");
    return 0;
  }
  QString shellId;
  if (qxui->MatrixFormAlreadyDisplayed(given, shellId)) fail("a matrix is found shown with no window open");
  if (shellId.trimmed().toInt() != id.toInt())
    fail("the shell names another matrix than the grid loaded:", shellId + u' ' + id.toString());
  return 0;
}
