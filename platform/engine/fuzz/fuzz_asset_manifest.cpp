// libFuzzer target of the asset store's manifest reader: any manifest.xml in an asset's folder
// is either read as that asset (its own GUID, only bare file names) or refused with a message,
// and the store's list holds the asset exactly when it can be read.
#include "platform/engine/components/KestorAssetStore.h"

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

const QString kGuid = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

bool bareName(const QString& name) {
  return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\') &&
         !name.contains(QChar(0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  const KestorAssetStore store(folder.path());
  const QString asset = folder.path() + u'/' + kGuid;  // the store's layout: one folder per asset
  QDir().mkpath(asset + QStringLiteral("/files"));
  QFile manifest(asset + QStringLiteral("/manifest.xml"));
  if (!manifest.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      manifest.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
    fail("the manifest cannot be written");
  manifest.close();

  KestorAssetEntry entry;
  QString error;
  const bool read = store.read(kGuid, &entry, &error);
  if (read) {
    if (entry.guid != kGuid) fail("a manifest was read as another asset");
    for (const QString& name : entry.files)
      if (!bareName(name)) fail("a manifest's file name is not a bare name");
  } else if (error.isEmpty()) {
    fail("a manifest was refused without a message");
  }
  const QList<KestorAssetEntry> listed = store.list();
  if (listed.size() != (read ? 1 : 0)) fail("the store's list does not match what can be read");
  return 0;
}
