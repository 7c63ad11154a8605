#include "utils/testsupport/UiTestSupport.h"

#include "utils/windows/FontLibrary.h"

#include "platform/win/MessageBox.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Pointer.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QLibrary>

#include <cstdint>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace qx::utils::test {
namespace {

// Loaded on first use and then kept, so its state carries over between tests.
QLibrary& fakeFontsLibrary() {
  static QLibrary* library = [] {
    auto* l = new QLibrary(FakeFonts::path());
    l->load();
    return l;
  }();
  return *library;
}

}  // namespace

QString FakeFonts::path() { return QString::fromUtf8(QX_FAKE_FONTS); }

void FakeFonts::set(int apply, int result, const char* name, int size, bool terminate) {
  using Fn = void (*)(int16_t, int16_t, const char*, int32_t, int32_t);
  // Setting the answers also puts the count read by calls back to zero.
  reinterpret_cast<Fn>(fakeFontsLibrary().resolve("QXFakeFonts_Set"))(int16_t(apply), int16_t(result), name, size,
                                                                        terminate ? 1 : 0);
}

int FakeFonts::calls() {
  using Fn = int32_t (*)();
  return reinterpret_cast<Fn>(fakeFontsLibrary().resolve("QXFakeFonts_Calls"))();
}

QString screenshot(QWidget* window, const QString& name) {
  const QString path = qx::test::testRoot() + QStringLiteral("/shots/") + name + QStringLiteral(".png");
  EXPECT_TRUE(qx::ui::saveScreenshot(window, path)) << path.toStdString();
  const QString extra = qEnvironmentVariable("QX_SCREENSHOT_DIR");
  // The extra copy is a convenience, so failing to save it does not fail the test.
  if (!extra.isEmpty()) qx::ui::saveScreenshot(window, QDir(extra).filePath(name + QStringLiteral(".png")));
  return path;
}

void UiTest::SetUp() {
  UtilsTest::SetUp();
  setFontLibraryPathForTests(FakeFonts::path());
  FakeFonts::set(-1, 0, "DejaVu Serif", 11);
  qx::ui::clearModalHandlers();
  qx::ui::setTestPointer(std::nullopt);
  qx::win::MessageBoxService::reset();
}

void UiTest::TearDown() {
  // Counted before the clearing, which would hide the leftovers.
  EXPECT_EQ(qx::ui::pendingModalHandlers(), 0) << "a queued dialog handler was not used";
  qx::ui::clearModalHandlers();
}

}  // namespace qx::utils::test
