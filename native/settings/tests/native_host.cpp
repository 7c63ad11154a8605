// A plain native program that uses the library as an outside caller does: no Qt application
// object, the library opened with dlopen, one setting read and one written, then a normal
// return from main. The library's state is torn down by the process's exit handlers alone.
// Arguments: <key> <value>; prints the value of S/Shared it read.
#include "native/testsupport/ExportApi.h"
#include "native/exports/UtilsExports.h"

#include <cstdio>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace {
#define HOST_FUNCTIONS(X, P) X(P, ReadSetting) X(P, WriteSetting)
QX_EXPORT_API(HOST_FUNCTIONS, QXDUtils_, QXDUTILS_PATH)
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  if (!api().error.empty()) {
    std::fprintf(stderr, "%s\n", api().error.c_str());
    return 3;
  }
  char buffer[256] = {};
  api().ReadSetting("S", "Shared", "", buffer, sizeof buffer, nullptr);
  std::printf("%s\n", buffer);
  return api().WriteSetting("S", argv[1], argv[2], nullptr) == 1 ? 0 : 4;
}
