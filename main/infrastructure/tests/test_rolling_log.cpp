// The rolling log's ring, and installing and removing the safety net with its settings.
#include "main/infrastructure/EceptionHandling.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/RollingLog.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/SignalSafeWriter.h"
#include "main/infrastructure/Timing.h"

#include <climits>
#include <optional>

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Both ends are included, so numbered(51, 150) has 100 entries; with from above to the list is
// empty.
QStringList numbered(int from, int to) {
  QStringList lines;
  for (int i = from; i <= to; ++i) lines << QString::number(i);
  return lines;
}

const QString kSection = QStringLiteral("ExceptionHandling");

}  // namespace

TEST(RollingLog, KeepsTheNewestLinesOldestFirst) {
  // With size 3 and five lines, D and E take the places of A and B, so reading has to start at C.
  // With six lines the ring has gone round exactly twice, and reading starts at its first place
  // again.
  const struct {
    qint32 size;
    QStringList added;
    std::optional<QStringList> expected;
  } cases[] = {
      {100, numbered(1, 150), numbered(51, 150)},
      {100, numbered(1, 100), numbered(1, 100)},
      {3, {"A", "B"}, QStringList{"A", "B"}},
      {3, {"A", "B", "C"}, QStringList{"A", "B", "C"}},
      {3, {"A", "B", "C", "D", "E"}, QStringList{"C", "D", "E"}},
      {3, {"A", "B", "C", "D", "E", "F"}, QStringList{"D", "E", "F"}},
      {1, {"A", "B"}, QStringList{"B"}},
      {3, {}, std::nullopt},  // nothing recorded: no list at all, not an empty one
      {0, {"A"}, std::nullopt},
      {-5, {"A"}, std::nullopt},
  };
  for (const auto& c : cases) {
    RollingLog log;
    log.Init(c.size);
    for (const QString& line : c.added) log.Add(line);
    SCOPED_TRACE(QStringLiteral("size %1, %2 lines").arg(c.size).arg(c.added.size()).toStdString());
    EXPECT_EQ(log.GetLines(), c.expected);
    EXPECT_EQ(log.isEmpty(), !c.expected.has_value());

    // The handler's reading gives the same lines, in UTF-8 with CR LF.
    QByteArray written;
    {
      SignalSafeWriter w(&SignalSafeWriter::byteArraySink, &written);
      // The count returned is that of the lines written, and 0 for a log without any.
      EXPECT_EQ(log.writeLines(w), c.expected ? c.expected->size() : 0);
    }
    // Each line ends in CR LF, the last one too; join only sets the breaks between lines, hence
    // the extra one.
    EXPECT_EQ(written, c.expected ? (c.expected->join("\r\n") + "\r\n").toUtf8() : QByteArray());
  }
}

TEST(RollingLog, ASecondInitStartsAfresh) {
  RollingLog log;
  log.Init(2);
  for (const char* l : {"A", "B", "C"}) log.Add(l);
  // The ring is full and has wrapped here, so Init must clear both the lines and the position,
  // even though the size stays the same.
  log.Init(2);
  EXPECT_EQ(log.GetLines(), std::nullopt);
  log.Add("\u00e9t\u00e9 \U0001F600");
  EXPECT_EQ(log.GetLines(), QStringList{"\u00e9t\u00e9 \U0001F600"});
  QByteArray written;
  {
    SignalSafeWriter w(&SignalSafeWriter::byteArraySink, &written);
    log.writeLines(w);
  }
  // The last character is a surrogate pair in the QString and must come out as one four-byte
  // sequence, not as two halves encoded separately.
  EXPECT_EQ(written, QByteArray("\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80\r\n"));
}

class ExceptionHandling : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    // An empty value counts as not set, so each test starts from the defaults except for what it
    // writes itself.
    for (const char* key : {"RollingLogLines", "TraceMask", "Enabled"}) WriteIni(kSection, key, "");
  }
  // Signal handlers belong to the whole process and must go before the next test. The hook is
  // emptied separately, because removal leaves the rolling log in use.
  void TearDown() override {
    RemoveExceptionHandling();
    setRollingLogHook({});
    MainTest::TearDown();
  }
};

TEST_F(ExceptionHandling, TheFirstInstallationWritesTheDefaultsBackAndInstalls) {
  InstallExceptionHandling();
  EXPECT_EQ(GetIni(kSection, "RollingLogLines"), "100");
  EXPECT_EQ(GetIni(kSection, "TraceMask"), "0xFFFFFFFF");
  EXPECT_EQ(GetIni(kSection, "Enabled"), "TRUE");
  EXPECT_TRUE(exceptionHandlingInstalled());
  ASSERT_TRUE(state().gRollingLog);
  // 0xFFFFFFFF is held as a signed 32-bit number, so all bits set reads as -1.
  EXPECT_EQ(state().gTraceMask, -1);

  // Every command trace reaches the rolling log as "date time message".
  TraceCommand("Menu 123", TraceMenuCommand);
  const auto lines = state().gRollingLog->GetLines();
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1);
  EXPECT_TRUE(lines->first().endsWith(" Menu 123")) << lines->first().toStdString();
  // The time stamp varies, so only its presence is checked: more than eight characters must
  // precede the message.
  EXPECT_GT(lines->first().size(), QStringLiteral(" Menu 123").size() + 8);

  // Removal gives the signals their default handling back; the rolling log stays and is fed.
  RemoveExceptionHandling();
  EXPECT_FALSE(exceptionHandlingInstalled());
  AddToRollingLog("after removal", 4);
  EXPECT_EQ(state().gRollingLog->GetLines()->last(), "after removal");
}

TEST_F(ExceptionHandling, TheSizeSettingGivesTheRing) {
  // A fraction is rounded, a number at the start of a text is taken, and a text without one counts
  // as 0.
  const struct {
    const char* value;
    int kept;  // of 10 lines added
  } cases[] = {{"3", 3}, {"2.6", 3}, {"4 lines", 4}, {"0", 0}, {"-1", 0}, {"none", 0}};
  for (const auto& c : cases) {
    WriteIni(kSection, "RollingLogLines", c.value);
    // Installs over the previous case without removing it. The new ring must replace the old one,
    // or the row for 0 would still find the four lines kept before it.
    InstallExceptionHandling();
    for (const QString& line : numbered(1, 10)) AddToRollingLog(line, 257);
    const auto lines = state().gRollingLog->GetLines();
    EXPECT_EQ(lines ? lines->size() : 0, c.kept) << c.value;
    EXPECT_TRUE(exceptionHandlingInstalled()) << c.value;  // a log that keeps nothing still installs
  }
}

TEST_F(ExceptionHandling, TheMaskDecidesWhichLevelsAreKept) {
  // A level is kept when it shares a bit with the mask: 258 is 0x102 and meets 0x0101 in bit
  // 0x100, while 4 does not. Level 0 has no bits and is kept only under the mask -1.
  const struct {
    const char* value;
    qint32 mask;
    QList<qint32> kept, dropped;
  } cases[] = {
      {"0xFFFFFFFF", -1, {0, 4, 257, 514}, {}},
      {"0x0101", 257, {257, 258}, {4, 0}},
      {"0X0004", 4, {4}, {257, 0}},
      {"0x80000000", INT_MIN, {INT_MIN}, {4, 257}},
      {"260", 260, {4, 257}, {2, 0}},
      {"not a number", 0, {}, {0, 4, 257}},
      {"0xZZ", 0, {}, {0, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteIni(kSection, "TraceMask", c.value);
    InstallExceptionHandling();
    EXPECT_EQ(state().gTraceMask, c.mask);
    for (qint32 level : c.kept) AddToRollingLog(QStringLiteral("kept %1").arg(level), level);
    for (qint32 level : c.dropped) AddToRollingLog(QStringLiteral("dropped %1").arg(level), level);
    // For a mask that keeps nothing GetLines gives no list, which counts as an empty one here.
    const auto lines = state().gRollingLog->GetLines().value_or(QStringList());
    EXPECT_EQ(lines.size(), c.kept.size()) << lines.join(", ").toStdString();
    for (const QString& l : lines) EXPECT_TRUE(l.startsWith("kept")) << l.toStdString();
  }
}

TEST_F(ExceptionHandling, TheEnabledFlagIsComparedUpperCased) {
  const struct {
    const char* value;
    bool installed;
  } cases[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"FALSE", false}, {"no", false}, {"0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Removal leaves the rolling log in the state, so without this reset the rows that do not
    // install would still find the log of the row before.
    resetProgramState();
    WriteIni(kSection, "Enabled", c.value);
    WriteIni(kSection, "TraceMask", "0x4");
    InstallExceptionHandling();
    EXPECT_EQ(exceptionHandlingInstalled(), c.installed);
    EXPECT_EQ(bool(state().gRollingLog), c.installed);
    EXPECT_EQ(state().gTraceMask, 4);  // set whether or not the net is installed
    AddToRollingLog("line", 4);        // without a rolling log: nothing, and no failure
    RemoveExceptionHandling();
  }
}
