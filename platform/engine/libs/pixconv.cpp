/*
 * Turns a bitmap file into a JPEG or PNG file through Qt's image reader and writer. The two
 * exported conversions share one routine and differ only in the format name they hand it; it
 * answers 1, or 0 with the reason in the caller's buffer.
 */
#include "platform/engine/libs/pixconv.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kVersion = 1;

// With length 10 and a 25-byte reason, 10 bytes are copied and the NUL lands in buffer[10], so the
// buffer needs length + 1 bytes.
void writeError(const QString& text, char* buffer, int32_t length) {
  if (!buffer || length <= 0) return;
  const QByteArray bytes = text.toLocal8Bit();
  const int32_t n = int32_t(std::min<qsizetype>(bytes.size(), length));
  std::memcpy(buffer, bytes.constData(), size_t(n));
  buffer[n] = '\0';
}

int32_t convert(const char* bitmapPath, const char* targetPath, const char* format, char* errorText,
                int32_t bufferLength) {
  if (!bitmapPath || !targetPath) {
    writeError(QStringLiteral("No file name was given."), errorText, bufferLength);
    return 0;
  }
  const QString source = QFile::decodeName(bitmapPath);
  const QString target = QFile::decodeName(targetPath);
  QImageReader reader(source, "bmp");
  reader.setDecideFormatFromContent(false);
  const QImage image = reader.read();
  if (image.isNull()) {
    writeError(QStringLiteral("%1 could not be read as a bitmap: %2").arg(source, reader.errorString()), errorText,
               bufferLength);
    return 0;
  }
  QImageWriter writer(target, format);
  // RGB32 has no alpha channel: palettes are expanded and transparency is dropped before either
  // format is written.
  if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
    writeError(QStringLiteral("%1 could not be written: %2").arg(target, writer.errorString()), errorText,
               bufferLength);
    return 0;
  }
  return 1;
}

}  // namespace

extern "C" {

// Qt's JPEG support depends on what is installed at run time; without it the answer is 0.
int16_t Version() { return QImageWriter::supportedImageFormats().contains("jpeg") ? kVersion : 0; }

int32_t BmpToJpeg_ReturnError(const char* bitmapPath, const char* targetPath, int32_t /*option*/, char* errorText,
                              int32_t bufferLength) {
  return convert(bitmapPath, targetPath, "jpeg", errorText, bufferLength);
}

int32_t BmpToPNG_ReturnError(const char* bitmapPath, const char* targetPath, int32_t /*option*/, char* errorText,
                             int32_t bufferLength) {
  return convert(bitmapPath, targetPath, "png", errorText, bufferLength);
}
}
