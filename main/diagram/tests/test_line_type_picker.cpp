// QXUI's line-type picker against the real engine on a copy of the sample encyclopedia, with the
// main window and the diagram window offscreen: the symbols selected in the diagram control (in
// the engine's selection order) described in the request for each mode, the answer's line type
// run as the engine's draw command, and a cancel or no line type running nothing. The dialog
// component is a scripted stand-in here (its own tests show the dialog). Also the zoom combo
// over the same diagram control: the view zooms, and the combo shows it once the engine reports.
#include "main/commands/ZoomTools.h"
#include "main/infrastructure/WindowCalls.h"
#include "main/infrastructure/MainToolbarCalls.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/diagram/Diagram.h"
#include "main/diagram/tests/DiagramEngineFixture.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/commandbars/QXToolbar.h"
#include "main/commandbars/QXToolbarTool.h"
#include "main/commandbars/QXToolbarTools.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/imf/IQXImf.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/QXUI.h"
#include "main/shell/DiagramForms.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/StartApplication.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/ui/WindowHandles.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/xml/Document.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>

namespace qx::main::test {

// The main Application as far as the picker uses it.
class PickerApplication : public qx::main::Application {
  Q_OBJECT
 public:
  PickerApplication() : qx::main::Application(nullptr) {}

  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
 public:
  qx::com::Ptr<qx::com::Object> ency;
  qx::com::Ptr<qx::com::Object> imf;
  QStringList status;
  qx::com::ObjectRef encyclopedia() override { return qx::com::ObjectRef(ency); }
  Q_INVOKABLE qx::com::ObjectRef Interface(const QString& name) override {
    return name.toLower() == u"iqximf" ? qx::com::ObjectRef(imf) : qx::com::ObjectRef();
  }
  Q_INVOKABLE void WriteStatusLine(QString& text) override { status << text; }
};

// The dialog component: the requests it got, the answer it gives.
class ScriptedPicker : public qx::com::Object {
  Q_OBJECT
 public:
  static inline QStringList requests;
  static inline QString answer;
  Q_INVOKABLE QString ExecuteXmlCommand(const QString& request) {
    requests << request;
    return answer;
  }
};

// QXUI as the engine reaches it by its ProgID: the active diagram window, and the view change.
class ZoomingQXUI : public qx::com::Object {
  Q_OBJECT
 public:
  static inline qint32 active = 0;
  static inline QStringList reported;
  Q_INVOKABLE qint32 GetActiveDiagramWindow() { return active; }
  Q_INVOKABLE void DiagramViewChanged(qint32 hDgm) {
    reported << QString::number(hDgm);
    ShowZoomPercentage(hDgm);
  }
};

// The program's own QXUI as the zoom asks it for the active diagram window.
class ActiveWindowQXUI : public QXUI {
 public:
  qint32 GetActiveDiagramWindow() override { return ZoomingQXUI::active; }
};

namespace {

using qx::engine::EngineState;

class LineTypePickerTest : public DiagramEngineTest {
 protected:
  void SetUp() override {
    DiagramEngineTest::SetUp();
    if (HasFatalFailure()) return;
    app->ency = ency;
    app->imf = CreateIQXImf();
    objectModelState().gApplication = app;
    qx::com::registerClass<ScriptedPicker>(QStringLiteral("Test.LineTypePicker"),
                                           QUuid(QStringLiteral("{3809ACAF-CAFD-49BA-B787-C2C8BEAEB63D}")));
    ScriptedPicker::requests.clear();
    ScriptedPicker::answer.clear();

    qint32 cash = store().findByName(qx::engine::kDiagramClass, 1, "Order to Cash");
    ASSERT_NE(cash, 0);
    dgm = qx::com::toPtr<Diagram>(QVariant::fromValue(ency->GetDiagramById(cash)));
    ASSERT_TRUE(dgm);
    dgm->SetReadOnly(false);
    dgm->Show();
    QApplication::processEvents();
    ASSERT_NE(dgm->Handle(), 0);
    // A data object drawn on the diagram, with no definition behind it.
    qx::engine::Error drawErr;
    ASSERT_NE(qx::engine::DiagramOps::createSymbol(dgm->Handle(), kDataObject, "Loose Note", QRect(700, 170, 80, 50), &drawErr), 0)
        << drawErr.message.toStdString();
  }
  static constexpr qint32 kDataObject = 29;
  void TearDown() override {
    qx::com::unregisterClass(QStringLiteral("Test.LineTypePicker"));
    objectModelState().gApplication.reset();
    dgm.reset();
    app->ency.reset();
    app->imf.reset();
    DiagramEngineTest::TearDown();
  }

  // The symbol of the open diagram with that name.
  qint32 symbol(const QString& name) const {
    for (const auto& s : EngineState::instance().diagram(dgm->Handle())->document.symbols())
      if (s.record.item.name == name) return s.handle;
    return 0;
  }
  void select(const QStringList& names) {
    QList<qint32> handles;
    for (const QString& n : names) handles << symbol(n);
    ASSERT_FALSE(handles.contains(0)) << names.join(',').toStdString();
    // A fresh selection, made in the order given.
    qx::engine::DiagramOps::setSelection(dgm->Handle(), {});
    for (const qint32 h : handles) ASSERT_TRUE(qx::engine::DiagramOps::select(dgm->Handle(), h, true));
    QApplication::processEvents();
    ASSERT_EQ(EngineState::instance().diagram(dgm->Handle())->selection.size(), handles.size());
  }
  QString request(qint16 mode) {
    ScriptedPicker::requests.clear();
    qx::com::makePtr<QXUI>()->HelpMePickALineType2(mode);
    return ScriptedPicker::requests.value(0);
  }
  QString head(qint32 mode2) const {
    return QStringLiteral("<picklinetype hwnd=\"%1\" mode=\"1\" mode2=\"%2\" ")
        .arg(windowCalls().MainWindowHandle())
        .arg(mode2);
  }
  static QString tail() { return QStringLiteral("><Connections/></picklinetype>"); }

  qx::com::Ptr<PickerApplication> app = qx::com::makePtr<PickerApplication>();
  qx::com::Ptr<Diagram> dgm;
};

TEST_F(LineTypePickerTest, SelectedTypesComeInTheEnginesSelectionOrder) {
  QXUI ui;
  QString first, second;
  select({"Receive Order"});
  ui.HelpMePickALineType_GetSelTypes(first, second);
  EXPECT_EQ(first, "Task");
  EXPECT_EQ(second, "");

  select({"Loose Note", "Receive Order"});
  first.clear();
  second.clear();
  ui.HelpMePickALineType_GetSelTypes(first, second);
  EXPECT_EQ(first, "Data Object");
  EXPECT_EQ(second, "Task");
}

TEST_F(LineTypePickerTest, RequestsForEveryModeWithOneAndTwoSymbols) {
  // A task (with its definition) selected first, the data object (without one) last.
  select({"Receive Order", "Loose Note"});
  struct Case {
    qint16 mode;
    QString attributes;
    qint32 mode2;
  };
  const QList<Case> two = {
      {0, "", 0},
      {1, "Sym1=\"Task\" Def1=\"Task\" ", 1},
      {2, "Sym1=\"Task\" Def1=\"Task\" ", 2},
      {3, "Sym1=\"Task\" Sym2=\"Data Object\" Def1=\"Task\" ", 3},
      {4, "Sym2=\"Task\" Sym1=\"Data Object\" Def2=\"Task\" ", 4},
      {7, "", 6},
      {8, "", 7},
  };
  for (const Case& c : two) EXPECT_EQ(request(c.mode), head(c.mode2) + c.attributes + tail()) << c.mode;

  select({"Receive Order"});
  const QList<Case> one = {
      {0, "", 0},
      {1, "Sym1=\"Task\" Def1=\"Task\" ", 1},
      {3, "Sym1=\"Task\" Sym2=\"Task\" Def1=\"Task\" Def2=\"Task\" ", 3},
      {4, "Sym2=\"Task\" Sym1=\"Task\" Def1=\"Task\" Def2=\"Task\" ", 4},
  };
  for (const Case& c : one) EXPECT_EQ(request(c.mode), head(c.mode2) + c.attributes + tail()) << c.mode;
  // Both ends of the data object that has no definition: only Sym attributes.
  select({"Loose Note"});
  EXPECT_EQ(request(3), head(3) + "Sym1=\"Data Object\" Sym2=\"Data Object\" " + tail());

  // Modes 5 and 6 go out lowered by one: 5 describes the selected nodes in list order, 6 the
  // selected lines (none here).
  select({"Loose Note", "Receive Order"});
  EXPECT_EQ(request(5), head(4) + "Sym1=\"Task\" Def1=\"Task\" Sym2=\"Data Object\" " + tail());
  EXPECT_EQ(request(6), head(5) + tail());
  EXPECT_TRUE(app->status.contains(LocalString(844)));
  EXPECT_EQ(app->status.last(), "");
}

TEST_F(LineTypePickerTest, TypeNamesAreEscapedInTheRequest) {
  const QString text = QXUI::LineTypeRequest(7, 3, {{"Sym1", "A & \"B\" <C>"}, {"Def1", "Plain"}});
  EXPECT_EQ(text, "<picklinetype hwnd=\"7\" mode=\"1\" mode2=\"3\" Sym1=\"A &amp; &quot;B&quot; &lt;C&gt;\" "
                  "Def1=\"Plain\" ><Connections/></picklinetype>");
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(text));
  EXPECT_EQ(doc.documentElement().getAttribute("Sym1"), "A & \"B\" <C>");
}

TEST_F(LineTypePickerTest, OnlyAChosenLineTypeRunsItsDrawCommand) {
  select({"Receive Order", "Loose Note"});
  const qx::engine::MetaType* flow =
      EngineState::instance().encyclopedia()->metamodel().typeByName(qx::engine::kSymbolClass, "Sequence Flow");
  ASSERT_TRUE(flow && flow->isLine);
  const auto drawTool = [&] { return EngineState::instance().diagram(dgm->Handle())->drawTool; };
  for (const QString& answer : {QString(), QString("<picklinetype symTypeNum=\"0\"/>"),
                                QString("<picklinetype explicitSubTypeIndex=\"2\"/>")}) {
    ScriptedPicker::answer = answer;
    request(3);
    EXPECT_EQ(drawTool(), 0) << answer.toStdString();
  }
  ScriptedPicker::answer = QStringLiteral("<picklinetype symTypeNum=\"%1\" explicitSubTypeIndex=\"0\"/>").arg(flow->number);
  request(3);
  EXPECT_EQ(drawTool(), flow->number) << "the engine runs the line type's draw command";
}

TEST_F(LineTypePickerTest, ZoomComboZoomsTheDiagramControlAndFollowsIt) {
  qx::com::registerClass<ZoomingQXUI>(QStringLiteral("qxmodeler.QXUI"));
  const QXUIFactory previousQXUI = setQXUIFactory([] { return qx::com::Ptr<QXUI>(new ActiveWindowQXUI); });
  ZoomingQXUI::active = dgm->Handle();
  ZoomingQXUI::reported.clear();
  auto* view = qobject_cast<qx::engine::DiagramView*>(qx::ui::windowFromHandle(qx::ui::HWND(dgm->Handle())));
  ASSERT_TRUE(view);
  QXToolbar* atb = mainToolbarCalls().MainToolbar();
  ASSERT_TRUE(atb);
  FillZoomCombo(atb);
  const qx::com::Ptr<QXToolbarTool> zoom = atb->Tools()->item("QXIDM_10033");

  zoom->setText("150%");
  ApplyZoom();
  EXPECT_EQ(view->zoom(), 150);
  EXPECT_EQ(ZoomingQXUI::reported, QStringList({QString::number(dgm->Handle())}));
  EXPECT_EQ(zoom->Text(), "150%");

  // A zoom mode fits the diagram into the window; the combo shows the percentage it gave.
  form->resize(1000, 700);
  QApplication::processEvents();
  zoom->setText(LocalString(399));
  ApplyZoom();
  EXPECT_NE(view->zoom(), 150);
  EXPECT_EQ(zoom->Text(), QString::number(view->zoom()) + "%");

  // A rejected text leaves the view alone and shows its zoom again.
  const qint32 before = view->zoom();
  zoom->setText("5000");
  ApplyZoom();
  EXPECT_EQ(view->zoom(), before);
  EXPECT_EQ(zoom->Text(), QString::number(before) + "%");
  setQXUIFactory(previousQXUI);
  qx::com::unregisterClass(QStringLiteral("qxmodeler.QXUI"));
}

}  // namespace
}  // namespace qx::main::test

#include "test_line_type_picker.moc"
