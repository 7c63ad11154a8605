#include "utils/testsupport/UtilsTestSupport.h"

#include "utils/general/NativeSettingsExports.h"

#include "platform/com/ClassRegistry.h"

#include <QLibrary>

#include <cstdint>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

namespace qx::utils::test {
namespace {

QFunctionPointer fakeFunction(const char* name) {
  static QLibrary* library = [] {
    auto* l = new QLibrary(FakeNative::path());
    l->load();
    return l;
  }();
  const QFunctionPointer f = library->resolve(name);
  if (!f) throw std::runtime_error(std::string("the fake native library has no ") + name);
  return f;
}

// F must match the C signature of the export: lookup goes by name alone and the cast checks
// nothing.
template <class F>
F fake(const char* name) {
  return reinterpret_cast<F>(fakeFunction(name));
}

}  // namespace

QVariant FakeUtils::ReadFileLocation(const QVariant& a, const QVariant& b, QVariant& isEncyFile, const QVariant& d) {
  // Recorded before the assignment, so the log holds the flag as the caller passed it. If this
  // member is set to fail, record throws and the flag stays untouched.
  const QVariant r = record("ReadFileLocation", {a, b, isEncyFile, d});
  isEncyFile = 1;
  return r;
}

void FakeUtils::GetInternationalSeparators(QVariant& decimal, QVariant& list) {
  record("GetInternationalSeparators", {decimal, list});
  decimal = QStringLiteral(".");
  list = QStringLiteral(";");
}

QVariant FakeUtils::record(const QString& member, const QVariantList& args) {
  // Logged ahead of the throw, so a failing call still shows up in the list.
  calls.append({member, args});
  if (member == failing) throw qx::com::ComError(qx::com::E_FAIL, {}, QStringLiteral("QXDUtils.Utils"));
  return results.value(member);
}

QString FakeNative::path() { return QString::fromUtf8(QX_FAKE_NATIVE); }
void FakeNative::reset() { fake<void (*)()>("QXFake_Reset")(); }
void FakeNative::setValue(const char* section, const char* item, const char* value) {
  fake<void (*)(const char*, const char*, const char*)>("QXFake_SetValue")(section, item, value);
}
void FakeNative::setSection(const char* section, const QByteArray& entries) {
  fake<void (*)(const char*, const char*, int32_t)>("QXFake_SetSection")(section, entries.constData(),
                                                                          int32_t(entries.size()));
}
void FakeNative::fillWholeBuffer(bool on) { fake<void (*)(int32_t)>("QXFake_FillWholeBuffer")(on ? 1 : 0); }
QList<int> FakeNative::sectionReadSizes() {
  QList<int> sizes;
  const int n = fake<int32_t (*)()>("QXFake_SectionReadCount")();
  for (int i = 0; i < n; ++i) sizes << fake<int32_t (*)(int32_t)>("QXFake_SectionReadSize")(i);
  return sizes;
}
QString FakeNative::lastFile() { return QString::fromUtf8(fake<const char* (*)()>("QXFake_LastFile")()); }
QString FakeNative::lastSection() { return QString::fromUtf8(fake<const char* (*)()>("QXFake_LastSection")()); }

void UtilsTest::SetUp() {
  FakeUtils::reset();
  qx::com::registerClass<FakeUtils>(QStringLiteral("QXDUtils.Utils"));
  setNativeLibraryPathForTests(FakeNative::path());
  // Values, sections and recorded reads survive in the loaded library until this call.
  FakeNative::reset();
  qx::com::registerServer(QStringLiteral("QXXRes.Resource"), QString::fromUtf8(QX_RES_LIBRARY));
}

}  // namespace qx::utils::test
