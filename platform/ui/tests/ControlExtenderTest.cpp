// Run-time controls: Controls::Add by ProgID, the extender's Object, Visible and Move, and every
// event of the control passed on by name.
#include "platform/ui/ControlExtender.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Adds a control to a form by its registered name and drives it through the extender, by
// late-bound calls and by a relayed signal. This class plays the control: it hands out a widget,
// which Controls::Add parents to the form, and emits a signal whose second argument a listener can
// change. The classes must be registered before Add can find them.
class SampleControl : public qx::com::Object, public qx::ui::HostedControl {
  Q_OBJECT
 public:
  ~SampleControl() override { delete widget.data(); }
  QWidget* controlWidget() override {
    if (!widget) widget = new QWidget;
    return widget;
  }
  // The form may delete the widget as its child; the QPointer then turns null, and the destructor
  // deletes nothing.
  QPointer<QWidget> widget;
 signals:
  // The reference lets a listener's answer travel back to the emitter.
  void Changed(const QString& what, int& answer);
};

// Can be created by name but hosts no widget, so Add must refuse it.
class NoControl : public qx::com::Object {
  Q_OBJECT
};

TEST(ControlExtender, AddPlacesShowsAndPassesEventsOnByName) {
  qx::com::registerClass<SampleControl>(QStringLiteral("Test.SampleControl"));
  qx::com::registerClass<NoControl>(QStringLiteral("Test.NoControl"));
  QWidget form;
  form.resize(300, 200);
  // Registered in mixed case, asked for in lower case: the lookup ignores case, as Find does for
  // the control's name.
  qx::ui::ControlExtender* e = qx::ui::Controls::Add(QStringLiteral("test.samplecontrol"), QStringLiteral("xmlprops"), &form);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(qx::ui::Controls::Find(&form, QStringLiteral("XMLPROPS")), e);
  auto* control = e->object().as<SampleControl>();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->widget->parentWidget(), &form);
  // A new control stays hidden until Visible is set.
  EXPECT_FALSE(e->visible());
  qx::com::put(e, "Visible", true);
  EXPECT_TRUE(e->visible());

  qx::com::call(e, "Move", {10, 20, 100, 50});
  EXPECT_EQ(control->widget->geometry(), QRect(10, 20, 100, 50));
  // 5.4 becomes 5 on the pixel grid. The skipped top stays 20 and the height left off the end
  // stays 50.
  qx::com::call(e, "Move", {5.4, qx::com::missing(), 70});  // the rest stays
  EXPECT_EQ(control->widget->geometry(), QRect(5, 20, 70, 50));

  QStringList seen;
  QObject::connect(e, &qx::ui::ControlExtender::ObjectEvent, [&](const QString& name, QVariantList& args) {
    seen << name + u' ' + args.value(0).toString();
    // Writing into the argument list must reach the signal's int&, which turns answer from 0 to 7.
    args[1] = 7;
  });
  int answer = 0;
  emit control->Changed(QStringLiteral("name"), answer);
  EXPECT_EQ(seen, QStringList({"Changed name"}));
  EXPECT_EQ(answer, 7);

  try {
    qx::ui::Controls::Add(QStringLiteral("Test.NoControl"), QStringLiteral("x"), &form);
    // Reached only if Add did not throw.
    ADD_FAILURE() << "an object that is no control was added";
  } catch (const qx::com::ComError& err) {
    EXPECT_EQ(err.number(), qx::com::TypeMismatch);
  }
  EXPECT_THROW(qx::ui::Controls::Add(QStringLiteral("Test.Unknown"), QStringLiteral("y"), &form), qx::com::ComError);
}

}  // namespace

#include "ControlExtenderTest.moc"
