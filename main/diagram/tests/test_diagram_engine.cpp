// Diagram against the real engine on a copy of the sample encyclopedia, with the program's main
// window and diagram windows offscreen: showing, focusing and hiding a diagram window, dropping
// definitions and saving them, creating a diagram while a close notification arrives in the
// create's message pump, and the picture of a diagram. Pictures go to the test's folder (and
// to $QX_SCREENSHOTS when set) for a person to look at.
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/diagram/tests/DiagramEngineFixture.h"
#include "main/shell/tests/MainWindowFixture.h"

#include "main/infrastructure/EngineObjects.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/shell/DiagramForms.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/StartApplication.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/diagram/DiagramWindows.h"
#include "platform/engine/diagramview/DiagramView.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/ui/WindowHandles.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;


TEST_F(DiagramEngineTest, ShowFocusDropSaveAndHide) {
  const qint32 cash = itemId(qx::engine::kDiagramClass, 1, "Order to Cash");
  ASSERT_NE(cash, 0);
  auto dgm = diagramById(cash);
  ASSERT_TRUE(dgm);
  ASSERT_TRUE(dgm->Hidden());
  dgm->SetReadOnly(false);

  // Show: a diagram window with its view, showing the diagram.
  dgm->Show();
  QApplication::processEvents();
  ASSERT_NE(dgm->Handle(), 0);
  FQXDgmWnd* window = windowOf(dgm->Handle());
  ASSERT_TRUE(window) << "an MDI diagram window holds the control";
  EXPECT_EQ(window->QXDgmCtl1()->diagramHandle(), dgm->Handle());
  EXPECT_FALSE(window->QXDgmCtl1()->scene()->items().isEmpty());
  EXPECT_EQ(dgm->name(), QStringLiteral("Order to Cash"));
  form->resize(1200, 800);
  QApplication::processEvents();
  saveShot(form->grab().toImage(), "diagram-shown.png");

  // Two sample definitions dropped: two more symbols, which the store holds after Save.
  const size_t before = EngineState::instance().diagram(dgm->Handle())->document.symbols().size();
  qint32 confirm = itemId(qx::engine::kDefinitionClass, 11, "Confirm Order");
  qint32 rejected = itemId(qx::engine::kDefinitionClass, 12, "Order Rejected");
  ASSERT_NE(confirm, 0);
  ASSERT_NE(rejected, 0);
  dgm->AcceptDropOfObject(ency->GetDefinitionById(confirm));
  qint32 x = 700, y = 380;
  dgm->AcceptDropOfObjectAt(ency->GetDefinitionById(rejected), x, y);
  const auto& symbols = EngineState::instance().diagram(dgm->Handle())->document.symbols();
  ASSERT_EQ(symbols.size(), before + 2);
  EXPECT_EQ(symbols[before].definitionId, confirm);
  EXPECT_EQ(symbols[before + 1].definitionId, rejected);
  const qint32 confirmSymbol = symbols[before].ddId();
  const qint32 rejectedSymbol = symbols[before + 1].ddId();
  QApplication::processEvents();
  saveShot(form->grab().toImage(), "diagram-after-drop.png");

  // SetFocus on a minimised window restores it and makes its diagram the current one.
  auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_TRUE(frame);
  frame->showMinimized();
  QApplication::processEvents();
  ASSERT_EQ(window->WindowState(), 1);
  EngineState::instance().setCurrentDiagram(0);
  dgm->SetFocus();
  QApplication::processEvents();
  EXPECT_EQ(window->WindowState(), 0);
  EXPECT_EQ(EngineState::instance().currentDiagram(), dgm->Handle());

  dgm->Save();
  qx::engine::Item item;
  EXPECT_TRUE(store().read(confirmSymbol, &item));
  EXPECT_EQ(item.diagramId, cash);
  EXPECT_TRUE(store().read(rejectedSymbol, &item));
  EXPECT_EQ(item.name, QStringLiteral("Order Rejected"));

  // Hide closes the diagram: the engine no longer has it open, and its view is empty.
  dgm->Hide();
  QApplication::processEvents();
  EXPECT_EQ(dgm->Handle(), 0);
  EXPECT_EQ(EngineState::instance().findDiagramWindow(cash), 0);
  EXPECT_EQ(window->QXDgmCtl1()->diagramHandle(), 0);
  EXPECT_TRUE(window->QXDgmCtl1()->scene()->items().isEmpty());
}

TEST_F(DiagramEngineTest, CreateWithACloseNotificationInItsPumpAndPicture) {
  auto dgm = qx::com::makePtr<Diagram>();
  dgm->SetQXClass(1);
  dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
  // The close notification the Encyclopedia passes on, arriving while the create lets pending
  // messages run.
  QString closeError;
  bool closed = false;
  QTimer::singleShot(0, [&] {
    closed = true;
    try {
      dgm->AfterDiagramClosed();
    } catch (const qx::com::ComError& e) {
      closeError = e.description();
    }
  });
  dgm->CreateQuiet(QStringLiteral("Fresh process"), 1);
  ASSERT_TRUE(closed);
  EXPECT_NE(dgm->ddId(), 0) << "the identity is kept";
  EXPECT_EQ(dgm->QXClass(), 1);
  EXPECT_EQ(dgm->Handle(), 0) << "detached from the closed engine diagram";
  EXPECT_EQ(dgm->symbolCount(), 0);

  // The picture of a sample diagram, rendered to PNG.
  const qint32 platform = itemId(qx::engine::kDiagramClass, 2, "Order Platform");
  ASSERT_NE(platform, 0);
  auto sample = diagramById(platform);
  const qx::com::ObjectRef picture = sample->Picture();
  ASSERT_FALSE(picture.isNothing());
  const QImage image = qx::com::get(picture, "Image").value<QImage>();
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 100);
  EXPECT_GT(image.height(), 50);
  saveShot(image, "diagram-picture.png");
}

TEST_F(DiagramEngineTest, AnEditedXmlRoundTripsThroughTheStore) {
  const qint32 cash = itemId(qx::engine::kDiagramClass, 1, "Order to Cash");
  ASSERT_NE(cash, 0);
  qint32 ship = 0;
  qx::engine::DiagramDocument sample;
  ASSERT_TRUE(sample.load(store(), cash));
  for (const qx::engine::DiagramSymbol& s : sample.symbols())
    if (s.record.item.name == QStringLiteral("Ship Goods")) ship = s.ddId();
  ASSERT_NE(ship, 0);
  auto stored = [&] {
    QString xml;
    EXPECT_EQ(qx::engine::ParamBag().ExportItemXML(cash, 1, xml, -1), 0);
    return xml;
  };
  const QString before = stored();
  auto dgm = diagramById(cash);
  ASSERT_TRUE(dgm);
  dgm->SetReadOnly(false);
  dgm->ShowQuiet();
  ASSERT_TRUE(dgm->DGXMode());

  QString original;
  ASSERT_TRUE(dgm->GetXML(original));
  const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?><Class>");
  ASSERT_TRUE(original.startsWith(head + before.left(40))) << original.left(120).toStdString();
  ASSERT_TRUE(original.endsWith(QStringLiteral("</QXExport></Class>")));
  EXPECT_EQ(original.mid(head.size(), before.size()), before) << "the open, unchanged diagram is the stored one";

  // A malformed document and a foreign one (an unknown symbol id) are refused; the diagram and
  // the client's symbols stay as they were.
  auto old = qx::com::toPtr<Symbol>(QVariant::fromValue(dgm->GetSymbolById(ship)));
  ASSERT_TRUE(old);
  const QString foreign = QString(original).replace(QStringLiteral("DDID=\"%1\"").arg(ship), QStringLiteral("DDID=\"987654\""));
  for (const QString& bad : {original.left(original.size() / 2), foreign}) {
    QString edited = bad;
    QString unedited = original;
    QString again = bad;
    EXPECT_NE(qx::engine::ParamBag().ApplyDiagramXML(again, unedited, dgm->Handle()), 0);
    EXPECT_EQ(dgm->SetXML(edited, unedited), bad);
    EXPECT_EQ(old->name(), QStringLiteral("Ship Goods")) << "the symbol wrapper is still attached";
    QString now;
    ASSERT_TRUE(dgm->GetXML(now));
    EXPECT_EQ(now, original);
  }

  // One symbol renamed in the text: applied and saved; the old wrapper is detached.
  QString edited = QString(original).replace(QStringLiteral("Name=\"Ship Goods\""), QStringLiteral("Name=\"Ship &amp; Bill\""));
  QString unedited = original;
  const QString result = dgm->SetXML(edited, unedited);
  EXPECT_TRUE(result.contains(QStringLiteral("Name=\"Ship &amp; Bill\"")));
  try {
    old->name();
    ADD_FAILURE() << "the old symbol wrapper still answers";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), qx::com::vbObjectError + 8194);
  }
  dgm->Hide();
  ASSERT_FALSE(dgm->DGXMode());

  // Read back from the store: the new name and nothing else changed.
  qx::engine::Item item;
  ASSERT_TRUE(store().read(ship, &item));
  EXPECT_EQ(item.name, QStringLiteral("Ship & Bill"));
  EXPECT_EQ(stored(), QString(before).replace(QStringLiteral("Name=\"Ship Goods\""), QStringLiteral("Name=\"Ship &amp; Bill\"")));
  // Reopened, the diagram shows it through a new wrapper.
  dgm->ShowQuiet();
  auto renamed = qx::com::toPtr<Symbol>(QVariant::fromValue(dgm->GetSymbolById(ship)));
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->name(), QStringLiteral("Ship & Bill"));
  dgm->Hide();
}

}  // namespace
}  // namespace qx::main::test
