#pragma once
// One entry of a zip archive read whole (a written spreadsheet's sheet or strings, for tests that
// read back what the program wrote); empty when the archive or the entry cannot be read.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>

#include <zip.h>

namespace qx::test {

inline QByteArray zipEntry(const QString& archive, const char* name) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
  if (!z) return {};
  QByteArray out;
  zip_stat_t st;
  if (zip_stat(z, name, 0, &st) == 0) {
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
      out.resize(qsizetype(st.size));
      out.resize(qsizetype(std::max<zip_int64_t>(0, zip_fread(f, out.data(), st.size))));
      zip_fclose(f);
    }
  }
  zip_close(z);
  return out;
}

}  // namespace qx::test
