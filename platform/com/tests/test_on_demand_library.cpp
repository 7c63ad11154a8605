// Libraries opened on first use: a table filled from a present library, and the error text
// when the library or one of its functions is missing.
#include "platform/com/OnDemandLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

#define QX_TEST_FUNCTIONS(X) X(strlen) X(strcmp)
struct CLibrary {
  QX_TEST_FUNCTIONS(QX_ON_DEMAND_MEMBER)
  QString error;
};

TEST(OnDemandLibraryTest, FillsTheTableFromThePresentLibrary) {
  const CLibrary table = qx::com::openOnDemand<CLibrary>(
      "libc.so.6", [](qx::com::OnDemandLibrary& library, CLibrary& table) { QX_TEST_FUNCTIONS(QX_ON_DEMAND_RESOLVE) });
  EXPECT_TRUE(table.error.isEmpty()) << table.error.toStdString();
  ASSERT_NE(table.strlen, nullptr);
  EXPECT_EQ(table.strlen("four"), 4u);
  EXPECT_EQ(table.strcmp("a", "a"), 0);
}

TEST(OnDemandLibraryTest, MissingLibraryOrFunctionIsNamed) {
  struct Case {
    const char* library;
    const char* function;
    const char* expectedStart;
  };
  const Case cases[] = {
      {"libqx-no-such-library.so.1", "strlen", "The library libqx-no-such-library.so.1 cannot be loaded: "},
      {"libc.so.6", "qx_no_such_function", "The library libc.so.6 has no function qx_no_such_function."},
  };
  for (const Case& c : cases) {
    qx::com::OnDemandLibrary file(c.library);
    decltype(&::strlen) function = &::strlen;
    file.resolve(function, c.function);
    EXPECT_EQ(function, nullptr) << c.library;
    EXPECT_TRUE(file.error().startsWith(QString::fromUtf8(c.expectedStart))) << file.error().toStdString();
    // Only the first failure is told.
    file.resolve(function, "qx_another_missing_function");
    EXPECT_TRUE(file.error().startsWith(QString::fromUtf8(c.expectedStart))) << file.error().toStdString();
  }
}

}  // namespace
