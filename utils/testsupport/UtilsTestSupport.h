/*
 * Lets tests see what the code under test asked of its helpers and decide what it gets back. A
 * test fills the answers first, runs the code, then inspects the recorded calls or the last native
 * read. FakeUtils keeps its records in static members and FakeNative reaches state inside a loaded
 * library, so neither needs an instance at hand. UtilsTest resets both before each test.
 */
#pragma once
// Shared pieces of the QXUtils tests: a stand-in QXDUtils.Utils object that records the calls
// it gets, control of the stand-in export library (FakeNativeLibrary.cpp), and a fixture that
// wires both and the resource library into the class registry.
#include "testsupport/ComErrors.h"
#include "platform/com/ComError.h"
#include "platform/com/Object.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand in the global
// namespace beside the Qt types.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// The type name is printed because values of different types can share one text: the number 5
// shows as int(5) and the string as QString(5).
inline void PrintTo(const QVariant& v, std::ostream* os) {
  *os << (v.isValid() ? v.typeName() : "Empty") << "(" << v.toString().toStdString() << ")";
}

namespace qx::utils::test {

// QXDUtils.Utils as the forwarder calls it: every member records (name, arguments) and answers
// from `results` (by member name; Empty when not set); the member named in `failing` raises
// E_FAIL instead.
class FakeUtils : public qx::com::Object {
  Q_OBJECT
 public:
  struct Call {
    QString member;
    // Copies taken at the time of the call, so later changes to by-reference arguments do not show
    // here.
    QVariantList args;
  };
  // Static because the object is registered as a class and created by ProgID, which leaves the
  // test without a pointer to the instance. Calls are kept in the order they arrive.
  static inline QList<Call> calls;
  static inline QHash<QString, QVariant> results;
  // Holds one member name at a time, compared exactly, case included.
  static inline QString failing;
  static void reset() {
    calls.clear();
    results.clear();
    failing.clear();
  }

  // Besides its answer, it hands 1 back to the caller through isEncyFile.
  Q_INVOKABLE QVariant ReadFileLocation(const QVariant& a, const QVariant& b, QVariant& isEncyFile, const QVariant& d);
  // The text given to record has to equal the member's name, since results and failing are matched
  // against it and the compiler would not notice a slip. The same holds for the members below.
  Q_INVOKABLE QVariant ReadSetting(const QVariant& a, const QVariant& b, const QVariant& c, const QVariant& d) {
    return record("ReadSetting", {a, b, c, d});
  }
  Q_INVOKABLE QVariant ReadSettingInt(const QVariant& a, const QVariant& b, const QVariant& c, const QVariant& d) {
    return record("ReadSettingInt", {a, b, c, d});
  }
  Q_INVOKABLE QVariant ReadSettingSection(const QVariant& a, const QVariant& b) {
    return record("ReadSettingSection", {a, b});
  }
  Q_INVOKABLE QVariant WriteSetting(const QVariant& a, const QVariant& b, const QVariant& c, const QVariant& d) {
    return record("WriteSetting", {a, b, c, d});
  }
  Q_INVOKABLE QVariant WriteSettingSection(const QVariant& a, const QVariant& b, const QVariant& c) {
    return record("WriteSettingSection", {a, b, c});
  }
  Q_INVOKABLE QVariant CheckFolderExists(const QVariant& a, const QVariant& b) {
    return record("CheckFolderExists", {a, b});
  }
  Q_INVOKABLE QVariant EncyFileExists(const QVariant& a) { return record("EncyFileExists", {a}); }
  Q_INVOKABLE QVariant ExportEncyFile(const QVariant& a, const QVariant& b) { return record("ExportEncyFile", {a, b}); }
  Q_INVOKABLE QVariant ImportEncyFile(const QVariant& a, const QVariant& b, const QVariant& c) {
    return record("ImportEncyFile", {a, b, c});
  }
  Q_INVOKABLE QVariant WriteEncyFile(const QVariant& a, const QVariant& b) { return record("WriteEncyFile", {a, b}); }
  Q_INVOKABLE QVariant WriteFileLocation(const QVariant& a, const QVariant& b) {
    return record("WriteFileLocation", {a, b});
  }
  Q_INVOKABLE QVariant SetQXDUtilsSettings(const QVariant& a, const QVariant& b) {
    return record("SetQXDUtilsSettings", {a, b});
  }
  Q_INVOKABLE QVariant SetQXDUtilsSettingsFromCmdLine(const QVariant& a) {
    return record("SetQXDUtilsSettingsFromCmdLine", {a});
  }
  Q_INVOKABLE QVariant SetEncyOpenStatus(const QVariant& a) { return record("SetEncyOpenStatus", {a}); }
  Q_INVOKABLE QVariant ReadEncyFile(const QVariant& a) { return record("ReadEncyFile", {a}); }
  Q_INVOKABLE QVariant ReadApplicationFileLocationList(const QVariant& a, const QVariant& b) {
    return record("ReadApplicationFileLocationList", {a, b});
  }
  Q_INVOKABLE QVariant UpdateEncyFile(const QVariant& a) { return record("UpdateEncyFile", {a}); }
  Q_INVOKABLE QVariant UpdateEncyFiles() { return record("UpdateEncyFiles", {}); }
  Q_INVOKABLE QVariant GetQXDUtilsSetting(const QVariant& a) { return record("GetQXDUtilsSetting", {a}); }
  Q_INVOKABLE QVariant TempDataFolderToDelete(const QVariant& a) { return record("TempDataFolderToDelete", {a}); }
  Q_INVOKABLE QVariant TempDataFileToDelete(const QVariant& a) { return record("TempDataFileToDelete", {a}); }
  Q_INVOKABLE QVariant ReadQXZWProfilePath() { return record("ReadQXZWProfilePath", {}); }
  Q_INVOKABLE QVariant CommandLine() { return record("CommandLine", {}); }
  Q_INVOKABLE QVariant IsReservedFile(const QVariant& a) { return record("IsReservedFile", {a}); }
  Q_INVOKABLE QVariant ReservedFilesAsXML() { return record("ReservedFilesAsXML", {}); }
  Q_INVOKABLE QVariant QXVersionCheck(const QVariant& a, const QVariant& b) { return record("QXVersionCheck", {a, b}); }
  // Returns nothing, so an entry in results has no effect: the separators handed back are a full
  // stop and a semicolon unless the member is set to fail.
  Q_INVOKABLE void GetInternationalSeparators(QVariant& decimal, QVariant& list);
  Q_INVOKABLE QVariant CloseEncyFile(const QVariant& a) { return record("CloseEncyFile", {a}); }

 private:
  static QVariant record(const QString& member, const QVariantList& args);
};

// The stand-in export library: its file, and its control functions.
struct FakeNative {
  static QString path();
  static void reset();
  // Section and item match without regard to the case of ASCII letters, so a value set for Main is
  // found under MAIN.
  static void setValue(const char* section, const char* item, const char* value);
  // Each entry ends with its own NUL: a=1 and b=2 make eight bytes. Build the array with an
  // explicit length, or it stops at the first NUL.
  static void setSection(const char* section, const QByteArray& entries);
  // While on, a setting read ignores the stored values and fills the buffer with x up to the
  // closing NUL; a size of 10 gives nine of them and returns 9.
  static void fillWholeBuffer(bool on);
  // The buffer size offered at each section read, in call order, which shows whether a caller came
  // back with a larger buffer.
  static QList<int> sectionReadSizes();
  // Shared by both kinds of read, so only the latest call counts; a null file name appears as
  // empty text.
  static QString lastFile();
  static QString lastSection();
};

using qx::test::errorOf;

// Every test: the stand-in Utils registered as QXDUtils.Utils, the stand-in exports bound,
// the resource library reachable by ProgID.
class UtilsTest : public ::testing::Test {
 protected:
  // A fixture that overrides this must call it first, as UiTest does, or it starts with answers
  // left by the test before.
  void SetUp() override;
};

}  // namespace qx::utils::test
