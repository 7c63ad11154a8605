// The IMF engine object's generator environments and generated files, called by name over a
// copy of the sample: environments kept apart and freed, menu and dialog resource scripts
// written, replaced and appended, a diagram drawn again by the macro generated from it (run by
// the macro host), the save file, and names of output files that would lead out of the
// encyclopedia's folder.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/com/Object.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/vba/Host.h"

#include <QFileInfo>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The Application a macro sees: it hands out the IMF engine object as Interface("IQXIMF").
class MacroApplication : public qx::com::Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QVariant Interface(const QString& name) {
    return name.compare(QLatin1String("IQXIMF"), Qt::CaseInsensitive) == 0 ? qx::com::toVariant(imf) : qx::com::nothing();
  }
  qx::com::Ptr<ImfEngine> imf;
};

}  // namespace

TEST_F(EngineTest, GeneratorEnvironmentsKeepTheirFieldsApartUntilDestroyed) {
  run({
      {"QXQXGENRInvokeInitEnv", {0}, IME_OK, {{0, "#"}}, {{0, "@env"}}},
      {"QXQXGENRInvokeInitEnv", {0}, IME_OK, {{0, "#"}}, {{0, "@other"}}},
      {"QXQXGENRInvokeSetEnv", {"@env", 3, "C:\\out\\gen"}, IME_OK},
      {"QXQXGENRInvokeSetEnv", {"@other", 3, "elsewhere"}, IME_OK},
      {"QXQXGENRInvokeGetEnv", {"@env", 3, "", 80}, IME_OK, {{2, "C:\\out\\gen"}}},
      {"QXQXGENRInvokeGetEnv", {"@other", 3, "", 80}, IME_OK, {{2, "elsewhere"}}},
      // A field never set reads empty; a maximum too small cuts the text and says so.
      {"QXQXGENRInvokeGetEnv", {"@env", 7, "x", 80}, IME_OK, {{2, ""}}},
      {"QXQXGENRInvokeGetEnv", {"@env", 3, "", 4}, IME_FIELDTOOSHORT, {{2, "C:\\o"}}},
      {"QXQXGENRInvokeGetEnv", {"@env", 3, "keep", 0}, IME_BADPARAMETER, {{2, "keep"}}},
      // Field numbers out of range.
      {"QXQXGENRInvokeSetEnv", {"@env", -1, "x"}, IME_INVALIDVALUE},
      {"QXQXGENRInvokeSetEnv", {"@env", 1000, "x"}, IME_INVALIDVALUE},
      {"QXQXGENRInvokeGetEnv", {"@env", 1000, "keep", 80}, IME_INVALIDVALUE, {{2, "keep"}}},
      // Section parameters need a section and a name.
      {"QXQXGENRInvokeSetParmValueInSection", {"@env", "Output", "Folder", "gen"}, IME_OK},
      {"QXQXGENRInvokeSetParmValueInSection", {"@env", " ", "Folder", "gen"}, IME_BADPARAMETER},
      {"QXQXGENRInvokeSetParmValueInSection", {"@env", "Output", "", "gen"}, IME_BADPARAMETER},
      // No generator runs here: no log window.
      {"QXQXGENRInvokebFindSGCurrGen", {"@env", 77}, IME_OK, {{1, 0}}},
      // Destroyed: the handle comes back as 0 and is refused afterwards; the other lives on.
      {"QXQXGENRInvokeDestroyEnv", {"@env"}, IME_OK, {{0, 0}}},
      {"QXQXGENRInvokeDestroyEnv", {"@env"}, IME_NULLHANDLE},
      {"QXQXGENRInvokeSetEnv", {"@env", 3, "x"}, IME_NULLHANDLE},
      {"QXQXGENRInvokeGetEnv", {"@env", 3, "keep", 80}, IME_NULLHANDLE, {{2, "keep"}}},
      {"QXQXGENRInvokeSetParmValueInSection", {"@env", "Output", "Folder", "gen"}, IME_NULLHANDLE},
      {"QXQXGENRInvokebFindSGCurrGen", {"@env", 77}, IME_NULLHANDLE, {{1, 0}}},
      {"QXQXGENRInvokeGetEnv", {"@other", 3, "", 80}, IME_OK, {{2, "elsewhere"}}},
      {"QXQXGENRInvokeDestroyEnv", {"@other"}, IME_OK},
      // Handles of other kinds are no environments.
      {"QXQXGENRInvokeSetEnv", {0, 3, "x"}, IME_NULLHANDLE},
  });
  // An environment handle is no diagram handle.
  QVariantList init{0};
  ASSERT_EQ(qx::com::call(imf, "QXQXGENRInvokeInitEnv", init).toInt(), IME_OK);
  QVariantList asDiagram{init[0], ""};
  EXPECT_EQ(qx::com::call(imf, "QXGenerateDiagramMacros", asDiagram).toInt(), IME_DIAGBADHANDLE);
  QVariantList destroy{init[0]};
  EXPECT_EQ(qx::com::call(imf, "QXQXGENRInvokeDestroyEnv", destroy).toInt(), IME_OK);
}

TEST_F(EngineTest, MenuAndDialogScriptsAreWrittenReplacedAndAppended) {
  const QString rc = qx::test::testRoot() + QStringLiteral("/engine.rc");
  run({{"QXGenerateMenusToFile", {"File", "engine.rc", 0}, IME_OK}});
  const QByteArray fileMenu = readFile(rc);
  EXPECT_TRUE(fileMenu.startsWith("FILE MENU\r\nBEGIN\r\n")) << fileMenu.left(200).toStdString();
  EXPECT_TRUE(fileMenu.contains("    MENUITEM \"")) << fileMenu.toStdString();
  EXPECT_FALSE(fileMenu.contains("EDIT MENU"));
  // Replaced, then appended to (a path under the folder, in either separator).
  run({{"QXGenerateMenusToFile", {"edit", rc, 0}, IME_OK}});
  const QByteArray editMenu = readFile(rc);
  EXPECT_TRUE(editMenu.startsWith("EDIT MENU")) << editMenu.left(100).toStdString();
  run({{"QXGenerateMenusToFile", {"File", ".\\engine.rc", 1}, IME_OK}});
  EXPECT_EQ(readFile(rc), editMenu + fileMenu);
  // Every popup; the generated text balances its blocks.
  run({{"QXGenerateMenusToFile", {"", "all.rc", 0}, IME_OK}});
  const QByteArray all = readFile(qx::test::testRoot() + QStringLiteral("/all.rc"));
  EXPECT_GT(all.count(" MENU\r\n"), 3);
  EXPECT_EQ(all.count("BEGIN\r\n"), all.count("END\r\n"));
  // The edit dialogs' popup lists the definition types, from the first edit-dialog command.
  EXPECT_TRUE(all.contains("        MENUITEM \"Entity...\", ")) << all.toStdString();
  EXPECT_TRUE(all.contains("...\", 600\r\n"));
  // A pattern that names nothing writes nothing.
  run({{"QXGenerateMenusToFile", {"NoSuchMenu*", rc, 0}, IME_UNKNOWNOBJECT}});
  EXPECT_EQ(readFile(rc), editMenu + fileMenu);

  // The edit dialog of a definition type: its name and a label per property.
  const QString dialogs = qx::test::testRoot() + QStringLiteral("/dialogs.rc");
  run({{"QXGenerateDialogsToFile", {"Entity", "dialogs.rc", 0}, IME_OK}});
  const QByteArray entity = readFile(dialogs);
  EXPECT_TRUE(entity.startsWith("ENTITY_DIALOG DIALOGEX")) << entity.left(100).toStdString();
  EXPECT_TRUE(entity.contains("CAPTION \"Entity\"\r\n"));
  EXPECT_TRUE(entity.contains("LTEXT \"Description\"")) << entity.toStdString();
  EXPECT_EQ(entity.count("DIALOGEX"), 1);
  run({{"QXGenerateDialogsToFile", {"*", dialogs, 1}, IME_OK}});
  const QByteArray both = readFile(dialogs);
  EXPECT_TRUE(both.startsWith(entity));
  EXPECT_GT(both.count("DIALOGEX"), 2);
  run({{"QXGenerateDialogsToFile", {"NoSuchType", dialogs, 0}, IME_UNKNOWNOBJECT}});
  EXPECT_EQ(readFile(dialogs), both);
}

TEST_F(EngineTest, GeneratedFilesGoWhereAskedButNeverOverTheEncyclopedia) {
  const QString root = qx::test::testRoot();
  QDir elsewhere(QFileInfo(root + QStringLiteral("/..")).canonicalFilePath() + QStringLiteral("/generated-elsewhere"));
  elsewhere.removeRecursively();
  ASSERT_TRUE(elsewhere.mkpath(QStringLiteral(".")));
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub")));
  ASSERT_TRUE(QFile::link(root + QStringLiteral("/Sample.qxe"), root + QStringLiteral("/pointer.rc")));
  QVariantList open{resolve("@dgm:Order to Cash"), 0};
  ASSERT_EQ(qx::com::call(imf, "QXOpenDiagramDGX", open).toInt(), IME_OK);
  const qint32 h = open[1].toInt();
  const QByteArray store = readFile(ency);
  const auto generate = [&](const QString& name, qint32 expected) {
    QVariantList menus{"*", name, 0}, dialogs{"*", name, 1}, macro{h, name};
    EXPECT_EQ(qx::com::call(imf, "QXGenerateMenusToFile", menus).toInt(), expected);
    EXPECT_EQ(qx::com::call(imf, "QXGenerateDialogsToFile", dialogs).toInt(), expected);
    EXPECT_EQ(qx::com::call(imf, "QXGenerateDiagramMacros", macro).toInt(), expected);
  };

  struct Case {
    QString name;
    const char* why;
  };
  const QList<Case> refused = {
      {QString(), "empty"},
      {QStringLiteral("   "), "blank"},
      {QStringLiteral("missing/x.rc"), "a folder that is not there"},
      {QStringLiteral("sub"), "a folder"},
      {QStringLiteral("Sample.qxe"), "the encyclopedia itself"},
      {QStringLiteral("sub/../sample.QXE"), "the encyclopedia by another spelling"},
      {QStringLiteral("sample.QXE-journal"), "its journal"},
      {QStringLiteral("pointer.rc"), "a link to the encyclopedia"},
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "a NUL"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.why);
    generate(c.name, IME_INVALIDOUTPUTFILE);
  }
  EXPECT_FALSE(QFile::exists(root + QStringLiteral("/missing")));
  EXPECT_EQ(readFile(ency), store);

  const QList<Case> written = {
      {QStringLiteral("sub/menus.rc"), "below the encyclopedia's folder"},
      {QStringLiteral("..\\generated-elsewhere\\up.rc"), "relative, with the other separator"},
      {elsewhere.absoluteFilePath(QStringLiteral("absolute.rc")), "an absolute path"},
  };
  for (const Case& c : written) {
    SCOPED_TRACE(c.why);
    generate(c.name, IME_OK);
  }
  EXPECT_TRUE(QFile::exists(root + QStringLiteral("/sub/menus.rc")));
  EXPECT_TRUE(elsewhere.exists(QStringLiteral("up.rc")));
  EXPECT_TRUE(elsewhere.exists(QStringLiteral("absolute.rc")));
  elsewhere.removeRecursively();
  EXPECT_EQ(qx::com::call(imf, "QXCloseDiagramDGX", {h}).toInt(), IME_OK);
}

TEST_F(EngineTest, TheGeneratedMacroDrawsTheDiagramAgain) {
  QVariantList open{resolve("@dgm:Order to Cash"), 0};
  ASSERT_EQ(qx::com::call(imf, "QXOpenDiagramDGX", open).toInt(), IME_OK);
  qint32 h = open[1].toInt();
  QVariantList generate{h, "OrderToCash.bas"};
  ASSERT_EQ(qx::com::call(imf, "QXGenerateDiagramMacros", generate).toInt(), IME_OK);
  ASSERT_EQ(qx::com::call(imf, "QXCloseDiagramDGX", {h}).toInt(), IME_OK);
  const QString code = QString::fromUtf8(readFile(qx::test::testRoot() + QStringLiteral("/OrderToCash.bas")));
  ASSERT_TRUE(code.contains(QLatin1String("Public Function MakeDiagram_Order_to_Cash("))) << code.left(400).toStdString();

  // The shell gives each new diagram a window.
  qint32 windows = 7000;
  host.answer("OpenDiagramWindowCallback", [&](QVariantList& a) {
    a[0] = ++windows;
    return QVariant(0);
  });
  auto app = qx::com::makePtr<MacroApplication>();
  app->imf = imf;
  auto host = qx::com::makePtr<qx::vba::Host>();
  host->Start(0, QStringLiteral("Test"), app);
  qx::vba::VBProject* project = host->projects()->add(0, QStringLiteral("Made"));
  project->addItem(QStringLiteral("Drawing"), qx::vba::StandardModule, code, true);
  QVariant args = QVariant::fromValue(qx::com::SafeArray({QStringLiteral("Order to Cash Again")})), result;
  project->Run(QStringLiteral("Drawing"), QStringLiteral("MakeDiagram_Order_to_Cash"), args, result);
  EXPECT_EQ(result.toInt(), IME_OK);
  // Again under the same name: the engine's refusal comes back, and no second diagram is saved.
  args = QVariant::fromValue(qx::com::SafeArray({QStringLiteral("Order to Cash Again")}));
  project->Run(QStringLiteral("Drawing"), QStringLiteral("MakeDiagram_Order_to_Cash"), args, result);
  EXPECT_NE(result.toInt(), IME_OK);
  host->End();
  Encyclopedia* e = EngineState::instance().encyclopedia();
  EXPECT_EQ(e->connection()
                .value(QStringLiteral("SELECT count(*) FROM Entity WHERE Class = 1 AND Name = ? AND WID = ?"),
                       {QStringLiteral("Order to Cash Again"), e->currentWorkspace()})
                .toInt(),
            1);

  // The copy: the same nodes in the same places, the same lines between the same nodes.
  const auto describe = [&](const QString& name) {
    DiagramDocument d;
    EXPECT_TRUE(d.load(store(), idOf(kDiagramClass, name)));
    QHash<qint32, QString> names;
    for (const DiagramSymbol& s : d.symbols()) names.insert(s.ddId(), s.record.item.name);
    QStringList rows;
    for (const DiagramSymbol& s : d.symbols())
      rows << (s.isLine() ? QStringLiteral("line %1 %2: %3 -> %4")
                                .arg(s.type())
                                .arg(s.record.item.name, names.value(s.fromSymbol), names.value(s.toSymbol))
                          : QStringLiteral("node %1 %2 at %3 %4 size %5 %6")
                                .arg(s.type())
                                .arg(s.record.item.name)
                                .arg(s.data.x)
                                .arg(s.data.y)
                                .arg(s.data.cx)
                                .arg(s.data.cy));
    rows.sort();
    return rows;
  };
  const QStringList original = describe(QStringLiteral("Order to Cash"));
  EXPECT_GT(original.size(), 3);
  EXPECT_EQ(describe(QStringLiteral("Order to Cash Again")), original);
}

TEST_F(EngineTest, TheSaveFileIsTheEncyclopediasFile) {
  run({
      {"QXGetSaveFile", {"", 1024}, IME_OK, {{0, "@ency"}}},
      {"QXGetSaveFile", {"keep", 5}, IME_RETURNFILENAMETOOLONG, {{0, "keep"}}},
      {"QXGetSaveFile", {"keep", 0}, IME_BADPARAMETER, {{0, "keep"}}},
  });
  ASSERT_EQ(qx::com::call(imf, "QXCloseAllWindows").toInt(), IME_OK);
  EngineState::instance().closeEncyclopedia();
  run({{"QXGetSaveFile", {"keep", 1024}, IME_ENCYOPENFAILED, {{0, "keep"}}}});
}

#include "GeneratorMembersTest.moc"
