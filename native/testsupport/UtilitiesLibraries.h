#pragma once
// Registration of the utilities and resource libraries for the native library's tests, as the
// program's registration step does it: their classes written into the registry (so that child
// processes find them too) and the main program's automation server in the install folder.
#include "platform/win/ComServers.h"

#include <QString>

#include <gtest/gtest.h>
#ifdef QX_BUILD_PATHS
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)
#endif

namespace qx::native::test {

inline void registerUtilitiesLibraries(const QString& installFolder) {
  for (const char* library : {QX_UTILS_LIBRARY, QX_XRES_LIBRARY}) {
    qx::win::LSTATUS status = 0;
    ASSERT_FALSE(qx::win::registerComServer(QString::fromUtf8(library), &status).isEmpty())
        << library << " " << status;
  }
  ASSERT_EQ(qx::win::registerLocalServer(QStringLiteral("QXModeler.Application"), installFolder + "qxmodeler"),
            qx::win::ERROR_SUCCESS);
}

}  // namespace qx::native::test
