#pragma once
// Internal: the tree of one registry hive as the older JSON hive files held it, read once when
// such a file is taken over into the hive database (RegistryStore.h). Names are data only;
// nothing here touches the file system.
#include "platform/win/WinTypes.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace qx::win::detail {

struct RegValueNode {
  QString name;
  DWORD type = 0;
  QByteArray data;
};

struct RegKeyNode {
  QString name;
  std::vector<RegValueNode> values;  // in the order first set
  std::vector<RegKeyNode> subkeys;   // sorted by name, ignoring case

  RegKeyNode* findSubkey(const QString& name);
  const RegKeyNode* findSubkey(const QString& name) const;
  // The existing subkey of that name, or a new one at its sorted place.
  RegKeyNode* subkey(const QString& name, bool* created);
  bool removeSubkey(const QString& name);

  RegValueNode* findValue(const QString& name);
  const RegValueNode* findValue(const QString& name) const;
  void setValue(const QString& name, DWORD type, const QByteArray& data);
  bool removeValue(const QString& name);
};

// The hive in a JSON hive file's bytes; null when they are not a hive file. Empty bytes give
// an empty hive.
std::shared_ptr<RegKeyNode> parseHive(const QByteArray& bytes);

}  // namespace qx::win::detail
