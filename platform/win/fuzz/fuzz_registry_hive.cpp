// libFuzzer target of the older JSON hive files a hive database takes over: any bytes give a
// tree or nothing; names are data, every key and value of the tree is found by its name.
#include "platform/win/RegistryHive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using qx::win::detail::RegKeyNode;

namespace {
void check(const RegKeyNode& key, int depth) {
  if (depth > 600) {
    std::fprintf(stderr, "a hive deeper than its reader allows\n");
    std::abort();
  }
  for (const auto& value : key.values)
    if (key.findValue(value.name) == nullptr) {
      std::fprintf(stderr, "a value of the tree is not found by its name\n");
      std::abort();
    }
  for (const RegKeyNode& sub : key.subkeys) {
    if (key.findSubkey(sub.name) != &sub) {
      std::fprintf(stderr, "a subkey of the tree is not found by its name\n");
      std::abort();
    }
    check(sub, depth + 1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (const auto root = qx::win::detail::parseHive(bytes)) check(*root, 0);
  return 0;
}
