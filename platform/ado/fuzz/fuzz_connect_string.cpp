// libFuzzer target: the input as a connection string (UTF-8) and as the bytes of a data-link
// file. Aborts when a promise of RoundTrip.h breaks; raised errors are the answer to bad input.
#include "platform/ado/fuzz/RoundTrip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = QString::fromUtf8(bytes);
  QString broken = qx::ado::fuzz::checkConnectString(text);
  if (broken.isEmpty()) broken = qx::ado::fuzz::checkDataLink(text, bytes);
  if (!broken.isEmpty()) {
    std::fprintf(stderr, "%s\n", broken.toUtf8().constData());
    std::abort();
  }
  return 0;
}
