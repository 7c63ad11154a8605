// The command bars in a plain host (a QCoreApplication, no widgets): the model, the update pass,
// the designer state and the bindings work; what needs a screen (pop-ups, the Customize
// dialog) does nothing.
#include "platform/ui/commandbars/CommandBars.h"

#include "platform/ui/Timer.h"

#include "platform/com/Events.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

TEST(CommandBarsHeadless, TheModelWorksWithoutWidgets) {
  ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
  ManualClock clock;
  auto bars = qx::com::makePtr<CommandBars>();
  CommandBar* tb = bars->Add(QStringLiteral("Standard"));
  CommandBarControl* open = tb->Controls()->Add(ControlButton, 101, QStringLiteral("Open"));
  bars->DesignerControls()->Add(ControlButton, CustomizeCommandId, QStringLiteral("Customize"));
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::green);
  bars->Icons()->AddBitmap(image, 101);
  bars->KeyBindings()->Add(KeyControl, 'O', 101);
  QStringList seen;
  qx::com::connectEvent(bars.get(), &CommandBars::Update, bars.get(), [&](qx::com::ObjectRef c) {
    c.as<CommandBarControl>()->setEnabled(false);
    seen << QStringLiteral("Update");
  });
  qx::com::connectEvent(bars.get(), &CommandBars::Execute, bars.get(), [&](qx::com::ObjectRef) { seen << QStringLiteral("Execute"); });
  clock.advance(100);
  EXPECT_FALSE(open->Enabled());
  open->Execute();
  bars->DesignerControls()->Find(ControlAny, CustomizeCommandId)->Execute();  // no dialog without a screen
  tb->ShowPopup();
  bars->RecalcLayout();
  EXPECT_EQ(seen, (QStringList{"Update", "Execute"}));

  const QString xml = bars->SaveStateToXMLString(QStringLiteral("DesignerFile"));
  auto again = qx::com::makePtr<CommandBars>();
  again->LoadStateFromXMLString(xml, QStringLiteral("DesignerFile"));
  EXPECT_TRUE(again->loadProblems().isEmpty());
  EXPECT_EQ(again->Item(2)->controls()[0]->Caption(), QStringLiteral("Open"));
  EXPECT_EQ(again->Icons()->sets().value(101).size(), 1);
  EXPECT_EQ(again->KeyBindings()->FindCommand(KeyControl, 'O'), 101);
}

}  // namespace
