// The status checks and the conversion steps against a recording binding of the libraries and
// the object model: what each step calls, with which arguments and texts, and what it concludes.
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/links/LibNet.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Object.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <memory>

namespace qx::main::test {
namespace {

// One log shared by the two library bindings and the fake objects, so comparing it with an
// expected list checks the order of calls across all of them, not just within one library.
struct Record {
  QStringList calls;
};

// The libraries and the object model, recorded; each call answers from `answers` by name
// (the success value when none is set).
class RecordingLibNet : public LibNetCalls {
 public:
  explicit RecordingLibNet(Record& r) : rec(r) {}
  Record& rec;
  // Keyed by the name of the call. A missing key gives the success value that the override passes
  // to answer(): 1 for the two status setters, 0 for the other calls that go through it. The key
  // "raise" is no call name; WriteMetaModelCacheFile tests only whether it is present.
  QHash<QString, qint32> answers;
  qint32 statusWord = 0;
  QString cacheFile = QStringLiteral("/cache/mm.xml");
  bool workspaces = false;
  qx::com::ObjectRef imf;

  qint32 answer(const QString& name, qint32 success) const { return answers.value(name, success); }
  // Left out of the log on purpose of brevity: the fixed 7 turns up as the first argument of the
  // recorded calls, which shows that a step passed the control block on.
  qint32 QXDBIO_GetControlBlock() override { return 7; }
  // The status is filled in even when the answer is a failure, so a caller that ignored the return
  // code would be caught reading the word.
  qint32 ADO_GetEncyStatus(qint32 cb, qint32& status) override {
    rec.calls << QStringLiteral("ADO_GetEncyStatus(%1)").arg(cb);
    status = statusWord;
    return answer(QStringLiteral("ADO_GetEncyStatus"), 0);
  }
  // Success is 1 and failure 0 here, the reverse of the ADO_ calls, where 0 is success.
  qint32 QXADOIO_SetEncyLibnetStatus(qint32 cb, qint32 v) override {
    rec.calls << QStringLiteral("QXADOIO_SetEncyLibnetStatus(%1,%2)").arg(cb).arg(v);
    return answer(QStringLiteral("QXADOIO_SetEncyLibnetStatus"), 1);
  }
  qint32 QXADOIO_SetOraEntityXMLStatus(qint32 cb, qint32 v) override {
    rec.calls << QStringLiteral("QXADOIO_SetOraEntityXMLStatus(%1,%2)").arg(cb).arg(v);
    return answer(QStringLiteral("QXADOIO_SetOraEntityXMLStatus"), 1);
  }
  qint32 ADO_SetLibNetEncySchema(qint32 cb) override {
    rec.calls << QStringLiteral("ADO_SetLibNetEncySchema(%1)").arg(cb);
    return answer(QStringLiteral("ADO_SetLibNetEncySchema"), 0);
  }
  qint32 ADO_SetOraEntityXmlEncySchema(qint32 cb) override {
    rec.calls << QStringLiteral("ADO_SetOraEntityXmlEncySchema(%1)").arg(cb);
    return answer(QStringLiteral("ADO_SetOraEntityXmlEncySchema"), 0);
  }
  qint32 QXADOIO_ExecuteSQL(qint32 cb, const QByteArray& sql) override {
    rec.calls << QStringLiteral("QXADOIO_ExecuteSQL(%1,%2)").arg(cb).arg(QString::fromUtf8(sql));
    return answer(QStringLiteral("QXADOIO_ExecuteSQL"), 0);
  }
  qint32 QXADOIO_Oracle_InsertPropertiesXML(qint32 cb) override {
    rec.calls << QStringLiteral("QXADOIO_Oracle_InsertPropertiesXML(%1)").arg(cb);
    return answer(QStringLiteral("QXADOIO_Oracle_InsertPropertiesXML"), 0);
  }
  // The call is logged before the error is raised, so the log also shows an attempt that failed.
  QString WriteMetaModelCacheFile() override {
    rec.calls << QStringLiteral("WriteMetaModelCacheFile");
    if (answers.contains(QStringLiteral("raise"))) qx::com::raiseError(5, QStringLiteral("The cache failed."));
    return cacheFile;
  }
  qint32 SetMetaModelCacheFile(const QString& path) override {
    rec.calls << QStringLiteral("SetMetaModelCacheFile(%1)").arg(path);
    return answer(QStringLiteral("SetMetaModelCacheFile"), 0);
  }
  bool IsEncyWorkspaceEnabled() override {
    rec.calls << QStringLiteral("IsEncyWorkspaceEnabled");
    return workspaces;
  }
  qx::com::ObjectRef ImfInterface() override {
    rec.calls << QStringLiteral("Interface(IQXIMF)");
    return imf;
  }
};

class RecordingDesign : public QxdesignCalls {
 public:
  explicit RecordingDesign(Record& r) : rec(r) {}
  Record& rec;
  // Shared by all three calls below; zero makes each of them fail.
  qint32 result = 1;
  qint32 bUpdateAllDefinition(qint32 a, qint32 b) override {
    rec.calls << QStringLiteral("bUpdateAllDefinition(%1,%2)").arg(a).arg(b);
    return result;
  }
  qint32 bUpdateAllDefinitionWorkSpace(qint32 a, qint32 b) override {
    rec.calls << QStringLiteral("bUpdateAllDefinitionWorkSpace(%1,%2)").arg(a).arg(b);
    return result;
  }
  qint32 bZWReaderSaveSVG() override {
    rec.calls << QStringLiteral("bZWReaderSaveSVG");
    return result;
  }
};

// The dialog: cancelled when told, without a window.
class FakeDialog : public ConversionStepDialog {
 public:
  bool bCancel = false;
  bool StepsCancelled() override { return bCancel; }
  // A step run against this dialog has to cope with having no parent window.
  QWidget* StepsWindow() override { return nullptr; }
};

// The enterprise manager's repository and the manager, recording into the same list.
class FakeRepository : public qx::com::Object {
  Q_OBJECT
 public:
  // Not owned, and null until the creator sets it. The methods use it unchecked, so it must be set
  // before the object is handed out. The same holds for the other two fakes.
  Record* rec = nullptr;
  Q_INVOKABLE void DeleteZWReaderViews() { rec->calls << QStringLiteral("DeleteZWReaderViews"); }
};

class FakeEnterpriseManager : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString CatalogName READ CatalogName)
 public:
  Record* rec = nullptr;
  // Reading the property leaves an entry, which lets a test see that the catalog name is fetched
  // before OpenRepository is called.
  QString CatalogName() {
    rec->calls << QStringLiteral("CatalogName");
    return QStringLiteral("Catalog");
  }
  // Each call makes a new repository, tied to the same log before it is returned.
  Q_INVOKABLE qx::com::ObjectRef OpenRepository(const QString& connection, const QString& catalog) {
    rec->calls << QStringLiteral("OpenRepository(%1,%2)").arg(connection, catalog);
    auto* repository = new FakeRepository;
    repository->rec = rec;
    return qx::com::ObjectRef(repository);
  }
};

// IQXImf as far as the enterprise-manager road uses it; the manager only when `withManager`.
class FakeImf : public qx::com::Object {
  Q_OBJECT
 public:
  Record* rec = nullptr;
  qint32 connectionRc = 0;
  bool withManager = true;
  // The text is written whatever connectionRc says. With a code of 5 the caller still receives a
  // usable string, so stopping there proves that it goes by the return code.
  Q_INVOKABLE qint32 QXGetEncyConnectionString(QString& text, qint32 max) {
    rec->calls << QStringLiteral("QXGetEncyConnectionString(%1)").arg(max);
    text = QStringLiteral("server|Data Source=x");
    return connectionRc;
  }
  Q_INVOKABLE qint32 QXGetEnterpriseManagerReference(const QString& connection, QVariant& manager) {
    rec->calls << QStringLiteral("QXGetEnterpriseManagerReference(%1)").arg(connection);
    // Raised before the manager argument is touched; this description is the text the message box
    // is later expected to show.
    if (!withManager) qx::com::raiseError(438, QStringLiteral("No enterprise manager."));
    auto* m = new FakeEnterpriseManager;
    m->rec = rec;
    manager = qx::com::toVariant(qx::com::Ptr<FakeEnterpriseManager>(m));
    return 0;
  }
};

class LibNetStepsTest : public ::testing::Test {
 protected:
  // Both bindings get the same rec and must be installed before a step runs, as the steps take no
  // binding as an argument. The message box record is cleared so that each test counts only its
  // own boxes.
  void SetUp() override {
    lib = std::make_shared<RecordingLibNet>(rec);
    design = std::make_shared<RecordingDesign>(rec);
    setLibNetCalls(lib);
    setQxdesignCalls(design);
    dialog = std::make_unique<FakeDialog>();
    qx::win::MessageBoxService::reset();
  }
  // The bindings hold a reference to rec, which dies with the fixture, so they are taken out of
  // use here first.
  void TearDown() override {
    setLibNetCalls(nullptr);
    setQxdesignCalls(nullptr);
    qx::win::MessageBoxService::reset();
  }
  bool libNet(qint32 step) { return RunLibNetConversionStep(step, *dialog); }
  bool oracle(qint32 step) { return RunOraEntityXmlConversionStep(step, *dialog); }

  // Declared before lib and design, and therefore destroyed after them; both refer to it.
  Record rec;
  std::shared_ptr<RecordingLibNet> lib;
  std::shared_ptr<RecordingDesign> design;
  std::unique_ptr<FakeDialog> dialog;
};

TEST_F(LibNetStepsTest, StatusBitsAreReadFromTheStatusWordOnlyWhenTheCallSucceeds) {
  struct Case {
    qint32 rc, word;
    bool bit4, bit1;
  };
  // The names mean mask values, not bit positions: 5 is 4 + 1 and sets both, 4 sets only the
  // first, 1 only the second. The last case has both bits in the word but a return code of 3, and
  // both checks must answer false.
  for (const Case& c : {Case{0, 5, true, true}, Case{0, 4, true, false}, Case{0, 1, false, true}, Case{0, 0, false, false},
                        Case{3, 5, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.rc << "," << c.word);
    lib->answers[QStringLiteral("ADO_GetEncyStatus")] = c.rc;
    lib->statusWord = c.word;
    EXPECT_EQ(IsEncyStatusBit4Set(), c.bit4);
    EXPECT_EQ(IsEncyStatusBit1Set(), c.bit1);
  }
}

TEST_F(LibNetStepsTest, EachStepCallsWhatItsTableSaysAndConcludesFromTheResult) {
  const QString cb = QStringLiteral("(7)");
  struct Case {
    const char* name;
    bool oracleStep;
    qint32 step;
    bool workspaces;
    QString failing;  // the answer name made to fail (empty: all succeed)
    // Depends on the call's own convention: 0 fails QXADOIO_SetEncyLibnetStatus, while the calls
    // that succeed with 0 need a nonzero value.
    qint32 failValue;
    QStringList calls;
    bool result;
  };
  const QStringList noCalls;
  // Each list is the complete expected log, in order. Step 4 runs here with a status word of 0, so
  // bit 1 is clear and it takes the stored procedure. Step 100 is the reset: it writes 0 to the
  // status and returns false even though its call succeeds. Numbers outside a table, such as 0, 8
  // or oracle 5, call nothing and return false.
  const Case cases[] = {
      {"1", false, 1, false, {}, 0, {"QXADOIO_SetEncyLibnetStatus(7,1)"}, true},
      {"1 fails", false, 1, false, "QXADOIO_SetEncyLibnetStatus", 0, {"QXADOIO_SetEncyLibnetStatus(7,1)"}, false},
      {"2", false, 2, false, {}, 0, {"ADO_SetLibNetEncySchema(7)"}, true},
      {"2 fails", false, 2, false, "ADO_SetLibNetEncySchema", 1, {"ADO_SetLibNetEncySchema(7)"}, false},
      {"3", false, 3, false, {}, 0, {"WriteMetaModelCacheFile", "SetMetaModelCacheFile(/cache/mm.xml)"}, true},
      {"3 engine refuses", false, 3, false, "SetMetaModelCacheFile", 2,
       {"WriteMetaModelCacheFile", "SetMetaModelCacheFile(/cache/mm.xml)"}, false},
      {"4 stored procedure", false, 4, false, {}, 0,
       {"ADO_GetEncyStatus(7)", "QXADOIO_ExecuteSQL(7,exec QXSP_DeleteZWReaderViews 1,'','','')"}, true},
      {"5", false, 5, false, {}, 0, {"QXADOIO_ExecuteSQL(7,exec SP_QX_AddPropertiesXMLColumn)"}, true},
      {"5 fails", false, 5, false, "QXADOIO_ExecuteSQL", 9, {"QXADOIO_ExecuteSQL(7,exec SP_QX_AddPropertiesXMLColumn)"}, false},
      {"6 without workspaces", false, 6, false, {}, 0, {"IsEncyWorkspaceEnabled", "bUpdateAllDefinition(0,1)"}, true},
      {"6 with workspaces", false, 6, true, {}, 0, {"IsEncyWorkspaceEnabled", "bUpdateAllDefinitionWorkSpace(0,1)"}, true},
      {"7", false, 7, false, {}, 0, {"bZWReaderSaveSVG"}, true},
      {"100", false, 100, false, {}, 0, {"QXADOIO_SetEncyLibnetStatus(7,0)"}, false},
      {"0", false, 0, false, {}, 0, noCalls, false},
      {"8", false, 8, false, {}, 0, noCalls, false},
      {"oracle 1", true, 1, false, {}, 0, {"QXADOIO_SetOraEntityXMLStatus(7,1)"}, true},
      {"oracle 2", true, 2, false, {}, 0, {"ADO_SetOraEntityXmlEncySchema(7)"}, true},
      {"oracle 3", true, 3, false, {}, 0, {"QXADOIO_Oracle_InsertPropertiesXML(7)"}, true},
      {"oracle 3 fails", true, 3, false, "QXADOIO_Oracle_InsertPropertiesXML", 4,
       {"QXADOIO_Oracle_InsertPropertiesXML(7)"}, false},
      {"oracle 4", true, 4, true, {}, 0, {"IsEncyWorkspaceEnabled", "bUpdateAllDefinitionWorkSpace(0,1)"}, true},
      {"oracle 5", true, 5, false, {}, 0, noCalls, false},
      {"oracle 100", true, 100, false, {}, 0, {"QXADOIO_SetOraEntityXMLStatus(7,0)"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Log and answers start empty for every row, so a failure set for one row cannot leak into the
    // next.
    rec.calls.clear();
    lib->answers.clear();
    lib->workspaces = c.workspaces;
    if (!c.failing.isEmpty()) lib->answers[c.failing] = c.failValue;
    EXPECT_EQ(c.oracleStep ? oracle(c.step) : libNet(c.step), c.result);
    EXPECT_EQ(rec.calls, c.calls);
  }
  // A step that fails through a return code reports it only by its result; a box appears only for
  // a raised error.
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  // The definition update and the pictures fail on a zero answer.
  design->result = 0;
  // The last row left workspaces false, so step 6 and oracle step 4 both reach
  // bUpdateAllDefinition, and step 7 reaches bZWReaderSaveSVG.
  EXPECT_FALSE(libNet(6));
  EXPECT_FALSE(libNet(7));
  EXPECT_FALSE(oracle(4));
}

TEST_F(LibNetStepsTest, AnEmptyCacheFileFailsStepThreeWithoutTheServicesEngine) {
  lib->cacheFile.clear();
  EXPECT_FALSE(libNet(3));
  // SetMetaModelCacheFile is absent from the log: the empty path is caught before it would be
  // passed on.
  EXPECT_EQ(rec.calls, QStringList{"WriteMetaModelCacheFile"});
}

TEST_F(LibNetStepsTest, StepFourTakesTheEnterpriseManagerRoadWhenBitOneIsSet) {
  // The local pointer and lib->imf refer to the same object, so the changes to connectionRc and
  // withManager below affect the next step without reinstalling anything.
  auto imf = qx::com::makePtr<FakeImf>();
  imf->rec = &rec;
  lib->imf = qx::com::ObjectRef(imf);
  lib->statusWord = 1;

  // A nonzero code must end the step after the third call.
  imf->connectionRc = 5;
  EXPECT_FALSE(libNet(4));
  EXPECT_EQ(rec.calls, QStringList({"ADO_GetEncyStatus(7)", "Interface(IQXIMF)", "QXGetEncyConnectionString(1024)"}))
      << "no enterprise-manager object without a connection string";

  rec.calls.clear();
  imf->connectionRc = 0;
  EXPECT_TRUE(libNet(4));
  // The connection string travels unchanged from the first engine call into both the manager
  // request and OpenRepository, and the catalog argument is the value just read from CatalogName.
  EXPECT_EQ(rec.calls, QStringList({"ADO_GetEncyStatus(7)", "Interface(IQXIMF)", "QXGetEncyConnectionString(1024)",
                                    "QXGetEnterpriseManagerReference(server|Data Source=x)", "CatalogName",
                                    "OpenRepository(server|Data Source=x,Catalog)", "DeleteZWReaderViews"}));
  // Also establishes that the single box counted below comes from the failing run.
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());

  // Without an enterprise manager (the engine has none) the error is shown and the step fails.
  imf->withManager = false;
  EXPECT_FALSE(libNet(4));
  // An assertion that stops the test, since the next line indexes the first record.
  ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
  EXPECT_EQ(qx::win::MessageBoxService::recorded()[0].request.text, QStringLiteral("No enterprise manager."));
}

TEST_F(LibNetStepsTest, ACancelStopsEveryStepButTheResetBeforeAnyCall) {
  dialog->bCancel = true;
  for (qint32 step : {1, 2, 3, 4, 5, 6, 7}) {
    SCOPED_TRACE(step);
    EXPECT_FALSE(libNet(step));
    // The Oracle table ends at 4. Higher numbers return false without a cancel too, so they would
    // prove nothing here.
    if (step <= 4) {
      EXPECT_FALSE(oracle(step));
    }
  }
  // Checked before the resets below, which do write to the log.
  EXPECT_TRUE(rec.calls.isEmpty());
  // False is the reset's normal answer, so only the log can show that it ran despite the cancel.
  EXPECT_FALSE(libNet(100));
  EXPECT_FALSE(oracle(100));
  EXPECT_EQ(rec.calls, QStringList({"QXADOIO_SetEncyLibnetStatus(7,0)", "QXADOIO_SetOraEntityXMLStatus(7,0)"}));
}

TEST_F(LibNetStepsTest, AnErrorInsideAStepIsOnePlainMessageBoxAlsoInTheQuietMode) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    state().gQuietMode = quiet;
    // Cleared on each pass, so the count of one holds for each mode separately.
    qx::win::MessageBoxService::reset();
    // The value does not matter, only that the key exists.
    lib->answers[QStringLiteral("raise")] = 1;
    EXPECT_FALSE(libNet(3));
    const QList<qx::win::MessageBoxRecord> boxes = qx::win::MessageBoxService::recorded();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].request.text, QStringLiteral("The cache failed."));
    EXPECT_EQ(boxes[0].request.style, qx::win::vbOKOnly);
    EXPECT_TRUE(boxes[0].request.title.isEmpty());
  }
  // SetUp does not set this flag, so it is put back for the tests that follow.
  state().gQuietMode = false;
}

}  // namespace
}  // namespace qx::main::test

#include "test_libnet_steps.moc"
