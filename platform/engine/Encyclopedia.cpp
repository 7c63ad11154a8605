#include "Encyclopedia.h"

#include "EncySchema.h"

#include <QFile>
#include <QFileInfo>

namespace qx::engine {

Encyclopedia::Encyclopedia() : files_(connection_, 0) {}

Encyclopedia::~Encyclopedia() { connection_.close(); }

std::unique_ptr<Encyclopedia> Encyclopedia::create(const QString& path, Error* err) {
  const QFileInfo info(path);
  if (info.exists() || info.isSymLink()) {
    fail(err, ErrorCode::FileExists, QStringLiteral("\"%1\" already exists.").arg(path));
    return nullptr;
  }
  {
    // Created exclusively, so that a file that appears meanwhile is never taken over.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      fail(err, file.exists() ? ErrorCode::FileExists : ErrorCode::Io,
           QStringLiteral("Cannot create \"%1\": %2").arg(path, file.errorString()));
      return nullptr;
    }
  }
  std::unique_ptr<Encyclopedia> ency(new Encyclopedia);
  Error e;
  if (ency->connection_.open(path, &e) && schema::create(ency->connection_, &e)) {
    ency->schemaVersion_ = schema::currentVersion();
    return ency;
  }
  ency.reset();  // closes the connection before the half-made file is removed
  QFile::remove(path);
  if (err) *err = e;
  return nullptr;
}

std::unique_ptr<Encyclopedia> Encyclopedia::open(const QString& path, Error* err) {
  std::unique_ptr<Encyclopedia> ency(new Encyclopedia);
  if (!ency->connection_.open(path, err)) return nullptr;
  const int version = schema::checkAndUpgrade(ency->connection_, err);
  if (version == 0) return nullptr;
  ency->schemaVersion_ = version;
  return ency;
}

}  // namespace qx::engine
