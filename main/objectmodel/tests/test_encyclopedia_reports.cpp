// The Encyclopedia's report members: what reaches the services engine and in which order, the
// defaults of the optional arguments, the result texts emptied or passed on, the engine's codes
// raised, and the output window's and the HTML publisher's objects.
#include "main/objectmodel/tests/EncyclopediaFixture.h"

#include "main/commands/ReportDisplayCalls.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "testsupport/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace qx::main::test {

namespace {

// Checks what the Encyclopedia's report members send on and what they hand back. A recording
// services engine takes the report calls, so tests can compare its arguments, write into its
// output argument or make it return an error code. The fake report display and the fake HTML
// publisher instead append a line for each action to this one shared list, which shows their
// order. The list outlives a test, so the fixture empties it before each one.
QStringList& published() {
  static QStringList calls;
  return calls;
}

class RecordingReportDisplay : public ReportDisplayCalls {
 public:
  void DeepDeleteReportXML(const QString& report, bool file, bool onlyTemp) override {
    // arg writes a bool as 1 or 0, so true and false end up as "1 0" in the log.
    published() << QStringLiteral("DeepDelete %1 %2 %3").arg(report).arg(file).arg(onlyTemp);
  }
};

// Stands in for the publisher under its class name. The property and Launch are visible to Qt's
// meta-object system, so they can be reached by name; setting the property only adds to the log.
class FakePublisher : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool ShowMessages READ showMessages WRITE setShowMessages)
 public:
  bool showMessages() const { return false; }
  void setShowMessages(bool on) { published() << QStringLiteral("ShowMessages %1").arg(on); }
  Q_INVOKABLE void Launch() { published() << QStringLiteral("Launch"); }
};

// Booleans become T or F, and an empty argument leaves nothing between its bars: "out.xml", "",
// "Report A", true, "", "" gives "out.xml||Report A|T||".
QString joined(const QVariantList& args) {
  QStringList parts;
  for (const QVariant& a : args) parts << (a.typeId() == QMetaType::Bool ? (a.toBool() ? "T" : "F") : a.toString());
  return parts.join('|');
}

class EncyclopediaReportsTest : public EncyclopediaTest {
 protected:
  void SetUp() override {
    EncyclopediaTest::SetUp();
    state().gServicesEngine = services;
    published().clear();
  }
  void TearDown() override {
    // Released before the base teardown, so the program state no longer refers to the recording
    // engine by then.
    state().gServicesEngine.reset();
    EncyclopediaTest::TearDown();
  }
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
};

}  // namespace

TEST_F(EncyclopediaReportsTest, MembersPassTheirArgumentsInTheEnginesOrder) {
  // Each member with optional arguments appears in a short and a full form or with its defaults,
  // so the engine column shows both the order and what is sent for an omitted argument.
  const struct {
    const char* member;
    std::function<void(QString&)> call;
    const char* engine;  // the arguments the engine saw, joined by "|"
    QString result;      // the caller's text afterwards
  } cases[] = {
      {"ExecuteReport", [&](QString&) { ency->ExecuteReport("out.xml", "Report A"); }, "out.xml||Report A|T||", ""},
      {"ExecuteReport", [&](QString&) { ency->ExecuteReport("o", "N", false, "f.rpt", "d", "s"); }, "o|f.rpt|N|F|d|s", ""},
      {"ExecuteReportString", [&](QString& r) { ency->ExecuteReportString(r, "script"); }, "given|script", "<engine/>"},
      {"ExecuteReportStringEx", [&](QString& r) { ency->ExecuteReportStringEx(r, "script"); }, "|script||", "<engine/>"},
      {"ExecuteReportStringEx", [&](QString& r) { ency->ExecuteReportStringEx(r, "s", "#A#|1", "x.xsl"); }, "|s|#A#|1|x.xsl",
       "<engine/>"},
      {"ExecuteReportStringEx2", [&](QString& r) { ency->ExecuteReportStringEx2(r, "q"); }, "|q||", "<engine/>"},
      {"GetReportDetails", [&](QString& r) { ency->GetReportDetails(r, "Name"); }, "given||Name|", "<engine/>"},
      {"GetReportDetails", [&](QString& r) { ency->GetReportDetails(r, "Name", "f.rpt", "d"); }, "given|f.rpt|Name|d",
       "<engine/>"},
      {"GetReportStringDetails", [&](QString& r) { ency->GetReportStringDetails(r, "s"); }, "given|s|", "<engine/>"},
      {"GetReportStringDetails2", [&](QString& r) { ency->GetReportStringDetails2(r, "s", "d"); }, "given|s|d", "<engine/>"},
      {"GetReportList", [&](QString& r) { ency->GetReportList(r, "f.rpt"); }, "given|f.rpt", "<engine/>"},
  };
  for (const auto& c : cases) {
    // Empties the record, so that the count of exactly one call below applies to this case alone.
    services->clear();
    services->answer(QString::fromLatin1(c.member), [](QVariantList& a) {
      // Plays the engine writing its result into the first argument. A first argument with a dot,
      // such as "out.xml", is a file name and is left alone.
      if (a.value(0).typeId() == QMetaType::QString && !a.value(0).toString().contains('.')) a[0] = QStringLiteral("<engine/>");
      return 0;
    });
    QString result = QStringLiteral("given");
    c.call(result);
    ASSERT_EQ(services->calls().size(), 1) << c.member;
    EXPECT_EQ(services->calls().first().member, QString::fromLatin1(c.member));
    // The record holds the arguments as they arrived: "given|script" is expected although the
    // answer then writes "<engine/>" over the first one. The Ex forms arrive with an empty first
    // argument, because they clear the caller's text before the call.
    EXPECT_EQ(joined(services->calls().first().arguments), QString::fromLatin1(c.engine)) << c.member;
    // ExecuteReport has no result text, so there is nothing to compare.
    if (QLatin1String(c.member) != QLatin1String("ExecuteReport")) EXPECT_EQ(result, c.result) << c.member;
  }
}

TEST_F(EncyclopediaReportsTest, EngineCodesAreRaisedAndTheExFormsReturnNothingTheEngineDidNotWrite) {
  const struct {
    const char* member;
    std::function<void(QString&)> call;
    // The engine writes nothing in this test. The Ex forms therefore leave an empty text, while
    // the other two leave the caller's "given" as it was.
    QString result;
  } cases[] = {
      {"ExecuteReportStringEx", [&](QString& r) { ency->ExecuteReportStringEx(r, "s"); }, ""},
      {"ExecuteReportStringEx2", [&](QString& r) { ency->ExecuteReportStringEx2(r, "s"); }, ""},
      {"ExecuteReportString", [&](QString& r) { ency->ExecuteReportString(r, "s"); }, "given"},
      {"GetReportList", [&](QString& r) { ency->GetReportList(r, "f"); }, "given"},
  };
  // 0 is success; the other two codes must each be raised as an error.
  for (const qint32 code : {0, 211, 212}) {
    for (const auto& c : cases) {
      services->answer(QString::fromLatin1(c.member), code);
      QString result = QStringLiteral("given");
      if (code == 0) {
        EXPECT_NO_THROW(c.call(result)) << c.member;
      } else {
        try {
          c.call(result);
          ADD_FAILURE() << c.member << " raised nothing for " << code;
        } catch (const qx::com::ComError& e) {
          // The engine's code closes the message in brackets, for example "(211)".
          EXPECT_TRUE(e.description().endsWith(QStringLiteral("(%1)").arg(code))) << e.description().toStdString();
        }
      }
      // Checked after success and after an error, so the caller's text must come out the same
      // either way.
      EXPECT_EQ(result, c.result) << c.member << " " << code;
    }
  }
}

TEST_F(EncyclopediaReportsTest, OutputWindowAndPublisher) {
  // The setter hands back the display that was in place, which is restored right after the one
  // call. The last test in this file needs the program's own display.
  const std::shared_ptr<ReportDisplayCalls> previous = setReportDisplayCalls(std::make_shared<RecordingReportDisplay>());
  ency->DeepDeleteReportXML("r.xml", true, false);
  setReportDisplayCalls(previous);
  // Without the publisher (an installation without its library) the creation error reaches
  // the caller.
  qx::com::unregisterClass("QXHtml.clsHtml");
  EXPECT_THROW(ency->ExecuteQXHTML(1), qx::com::ComError);
  qx::com::registerClass<FakePublisher>("QXHtml.clsHtml");
  // The number arrives as a Boolean: 2 is logged as ShowMessages 1, and 0 as ShowMessages 0.
  ency->ExecuteQXHTML(2);
  ency->ExecuteQXHTML(0);
  // Removed again, so that later tests do not find the fake under this name.
  qx::com::unregisterClass("QXHtml.clsHtml");
  // One list for display and publisher also proves the order: ShowMessages has to be set before
  // Launch. The failed attempt adds no entry.
  EXPECT_EQ(published(), QStringList({"DeepDelete r.xml 1 0", "ShowMessages 1", "Launch", "ShowMessages 0", "Launch"}));
}

// The program's own report display deletes the report's file.
TEST_F(EncyclopediaReportsTest, TheProgramsReportDisplayDeletesTheReportFile) {
  const QString path = qx::test::testRoot() + QStringLiteral("/deleted-report.xml");
  {
    // The block closes the file before the delete, so the content is written and no open handle
    // stands in the way.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<QXReport/>");
  }
  ency->DeepDeleteReportXML(path, true, false);
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace qx::main::test

#include "test_encyclopedia_reports.moc"
