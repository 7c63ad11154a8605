// libFuzzer target of pictures read from files that repositories store: the bytes of a picture
// file, a stored file taken out and loaded by name (previews, explorer icons: a ".png" through
// its conversion to a bitmap, an ".svg" to a bitmap or a metafile, anything else as it is), and
// a symbol's depiction picture read from the encyclopedia's file store by the diagram painter.
// A picture read has a size; its file image reads back as a picture of that size; a depiction
// is no larger than the painter's allocation limit.
#include "utils/files/QX_File_Utils.h"
#include "utils/files/StdPicture.h"
#include "utils/pictures/PictureBytes.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/diagram/DiagramPainter.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::utils;

namespace {

void fail(const char* what, const QString& detail = QString()) {
  std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
  std::abort();
}

void check(const qx::com::Ptr<StdPicture>& picture) {
  if (!picture) return;
  if (picture->Width() < 0 || picture->Height() < 0) fail("a picture of negative size");
  const QByteArray image = pictureFileImage(*picture);
  if (image.isEmpty()) return;
  const auto again = loadPictureData(image);
  if (!again) fail("a picture's file image does not read back");
  if (again->Width() != picture->Width() || again->Height() != picture->Height())
    fail("a picture's file image reads back at another size");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QApplication app(*argc, *argv);
  static QTemporaryDir folder;
  qx::engine::Error err;
  auto ency = qx::engine::Encyclopedia::create(folder.path() + QStringLiteral("/Pictures.qxe"), {}, &err);
  if (!ency || !qx::engine::EngineState::instance().adoptEncyclopedia(std::move(ency), &err)) fail("open:", err.message);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  static auto files = qx::com::makePtr<QX_File_Utils>();
  if (size < 1) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  check(loadPictureData(bytes));
  // The same bytes as a stored file taken out under a name of the kind the first byte chooses.
  static const char* const names[] = {"picture.png", "drawing.svg", "drawing.svg1", "drawing10.svg", "picture.bmp"};
  const QString path = folder.path() + u'/' + QLatin1String(names[data[0] % 5]);
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) fail("cannot write", path);
  }
  check(files->loadPicture2(path, (data[0] & 0x80) != 0, 32, 24, 255, 255, 255));
  QFile::remove(path);

  // The bytes as a stored file that a symbol names as its depiction.
  qx::engine::Encyclopedia& ency = *qx::engine::EngineState::instance().encyclopedia();
  if (!ency.files().write(QStringLiteral("images\\depiction.bin"), bytes)) fail("the picture cannot be stored");
  const qx::engine::DiagramPainter painter(ency.metamodel());
  const QImage depiction = painter.depictionPicture(QStringLiteral("images\\depiction.bin"));
  if (!depiction.isNull() && (depiction.width() <= 0 || depiction.height() <= 0)) fail("a depiction of no size");
  if (depiction.sizeInBytes() > qsizetype(64) * 1024 * 1024) fail("a depiction beyond the painter's allocation limit");
  return 0;
}
