// Encyclopedia.GetActiveDiagram on the real main window (offscreen): a diagram of a copy of the
// sample open in a diagram window, an external editor's generic window, and no window. The
// Diagram class is a higher area's: a stand-in takes its place.
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/tests/StandInDiagramWrappers.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/shell/DiagramForms.h"
#include "main/shell/FGenericMDI.h"
#include "main/shell/FQXMain.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/engine/services/EngineObjects.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace qx::main::test {

// A Diagram as far as GetDiagramById and GetActiveDiagram use it: opening takes the handle of
// the window the engine shows it in.
class ActiveDiagram : public WrapperStandIn {
  Q_OBJECT
  Q_PROPERTY(qint32 ddId MEMBER id)
  Q_PROPERTY(qint32 Handle MEMBER handle)
 public:
  qint32 id = 0;
  qint32 handle = 0;
  // Kept only so that GetCacheKey can give back what SetCacheKey was handed.
  QString cacheKey;
  // A weak pointer, so the wrapper does not keep its encyclopedia alive, and the destructor can
  // tell whether it still exists.
  qx::com::WeakPtr<Encyclopedia> ency;
  // Takes the wrapper out of the encyclopedia's collection before it is gone, so that no entry for
  // a dead object stays behind. While this body runs the object is still an ActiveDiagram, so its
  // overrides still answer if they are asked.
  ~ActiveDiagram() override {
    if (Encyclopedia* e = ency.get()) e->RemoveDiagramFromCollection(this);
  }
  void SetDdId(qint32 v) override { id = v; }
  // The empty body lets the call pass; without it the base would raise 438.
  void SetQXClass(qint32) override {}
  void SetEncyclopedia(Encyclopedia* e) override { ency = e; }
  // The handle is looked up and not created, so the engine must already show the diagram in a
  // window when the wrapper is opened.
  void OpenDiagram() override { handle = qx::engine::EngineState::instance().findDiagramWindow(id); }
  qint32 DdId() override { return id; }
  qint32 Handle() override { return handle; }
  QString GetKeySuffix() override { return QStringLiteral("W"); }
  void SetCacheKey(const QString& k) override { cacheKey = k; }
  QString GetCacheKey() override { return cacheKey; }
};

namespace {

class ActiveDiagramTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    setMainWindowHost(std::make_shared<ProgramMainWindowHost>());
    loadWindow();
    qx::engine::resetEngineObjects();
    const QString sample = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    ASSERT_TRUE(QFile::copy(qx::engine::sampleEncyclopediaPath(), sample));
    // QFile::copy takes over the source's permissions, so the copy of a write-protected sample
    // would be write-protected too.
    QFile(sample).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    state().gImfEngine = NewImfEngine();
    qx::engine::Error err;
    qx::engine::OpenOptions options;
    options.auditId = QStringLiteral("SAMPLE");
    ASSERT_TRUE(qx::engine::EngineState::instance().openEncyclopedia(sample, options, &err)) << err.message.toStdString();
    qx::com::registerClass<ActiveDiagram>(QStringLiteral("QXModeler.Diagram"));
    ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
  }
  // Undoes SetUp from the inside out: the object model's encyclopedia goes before the engine's,
  // and the class is unregistered only after the wrappers' owner has let go.
  void TearDown() override {
    // The pointer is still null if an ASSERT ended SetUp early.
    if (ency) ency->CloseEncyclopedia();
    ency.reset();
    qx::engine::EngineState::instance().closeEncyclopedia();
    state().gImfEngine.reset();
    qx::com::unregisterClass(QStringLiteral("QXModeler.Diagram"));
    setMainWindowHost(nullptr);
    MainWindowTest::TearDown();
    qx::engine::resetEngineObjects();
  }
  void activate(QWidget* child) {
    // The child must have been added to the MDI area already: addSubWindow wraps it in a
    // QMdiSubWindow, which is then its parent. Were the cast to give null, the area would be left
    // without an active window.
    form->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
    // Lets the activation's queued events run before the test asks for the active diagram.
    QApplication::processEvents();
  }

  // The stand-in Diagram above is reached through the object model's diagram seam.
  DiagramWrappersForTest diagramWrappersSeam;
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
  // Declared after the seam guard and so destroyed before it, which keeps the seam in place for
  // wrappers that go with the encyclopedia.
  qx::com::Ptr<Encyclopedia> ency;
};

TEST_F(ActiveDiagramTest, TheDiagramOfTheActiveWindowTheExternalEditorsOrNothing) {
  EXPECT_TRUE(ency->GetActiveDiagram().isNothing()) << "no window";

  const QList<qint32> diagrams =
      qx::engine::EngineState::instance().encyclopedia()->store().find(qx::engine::ItemFilter{1, 0, QString(), 0});
  ASSERT_FALSE(diagrams.isEmpty());
  const qint32 diagramId = diagrams.first();
  // Created without an owner; the MDI area takes it over through addSubWindow.
  auto* window = new FQXDgmWnd;
  form->mdiArea()->addSubWindow(window)->show();
  activate(window);
  // The engine is given this handle when it opens the diagram, so the window has to exist first.
  const qint32 hwnd = window->QXDgmCtl1()->hWnd();
  qx::engine::Error err;
  ASSERT_NE(qx::engine::EngineState::instance().openDiagram(diagramId, false, hwnd, &err), 0) << err.message.toStdString();
  // Set last, once window and diagram belong together; GetActiveDiagram is asked only after that.
  form->setActiveDiagramForm(window);

  qx::com::ObjectRef active = ency->GetActiveDiagram();
  ASSERT_FALSE(active.isNothing());
  EXPECT_EQ(qx::com::get(active, "ddId").toInt(), diagramId);
  EXPECT_EQ(qx::com::get(active, "Handle").toInt(), hwnd);
  // The variable active still holds the wrapper, so the second call can meet the same object and
  // pointers may be compared.
  EXPECT_EQ(ency->GetActiveDiagram().get(), active.get()) << "the cached wrapper";

  // An external editor's window (tag "VOX<id>") active, no diagram form.
  form->setActiveDiagramForm(nullptr);
  auto* external = new FGenericMDI;
  external->setTag(QStringLiteral("VOX%1").arg(diagramId));
  form->mdiArea()->addSubWindow(external)->show();
  activate(external);
  // The diagram form was cleared above, so the id can come only from the tag: for diagram 12 the
  // tag would be "VOX12".
  qx::com::ObjectRef fromTag = ency->GetActiveDiagram();
  ASSERT_FALSE(fromTag.isNothing());
  EXPECT_EQ(qx::com::get(fromTag, "ddId").toInt(), diagramId);

  // Any other tag gives nothing.
  external->setTag(QStringLiteral("Matrix 1"));
  // The same window stays active and only its tag has changed, so the answer follows the tag as it
  // is at the time of the call.
  EXPECT_TRUE(ency->GetActiveDiagram().isNothing());
}

}  // namespace
}  // namespace qx::main::test

#include "test_active_diagram.moc"
