// Link previews of the consumer on the offscreen screen, against the loopback provider: the
// window at the point with the linked titles as plain text, icons only from the resource's own
// origin, answers that never block the event loop, and nothing once the mouse has moved on.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/oslc/ConsumerExport.h"
#include "platform/engine/components/oslc/OslcPreview.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace qx::oslc {
namespace {

using qx::com::call;

// Runs the event loop until the condition holds or a generous limit passes.
bool waitFor(const std::function<bool()>& condition, int limitMs = 5000) {
  QDeadlineTimer limit(limitMs);
  while (!condition()) {
    if (limit.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

QStringList labels(QWidget* window, const QString& name) {
  QStringList out;
  for (QLabel* l : window->findChildren<QLabel*>(name)) {
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    out.append(l->text());
  }
  return out;
}

// Counts the preview windows shown, however briefly.
struct ShownPreviews : QObject {
  int count = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->objectName() == u"OSLCLinkPreview") ++count;
    return false;
  }
};

class OslcPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(provider.start());
    qx::win::MessageBoxService::reset();
    consumer = qx::com::createObject("QXOSLCConsumer.ConsumerExport");
    ASSERT_TRUE(consumer);
    QCursor::setPos(at);
  }
  ConsumerExport& typed() { return *qobject_cast<ConsumerExport*>(consumer.get()); }
  QWidget* window() { return typed().previews().window(); }

  const QPoint at{240, 160};
  OslcTestProvider provider;
  qx::com::Ptr<qx::com::Object> consumer;
};

TEST_F(OslcPreviewTest, TheLinkedTitlesAppearAtThePointAsTextAndGoWhenTheMouseLeaves) {
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  provider.setIcon(png);
  const QString braking = provider.addResource(QStringLiteral("RM"), QStringLiteral("Braking distance"));
  const QString markup = provider.addResource(QStringLiteral("CM"), QStringLiteral("<b>Bold</b> & <i>co</i>"));

  ASSERT_TRUE(typed().showPreview({braking, markup}, at));
  ASSERT_TRUE(waitFor([&] { return window() && window()->isVisible(); }));
  EXPECT_EQ(window()->pos(), at);
  EXPECT_TRUE(window()->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(labels(window(), QStringLiteral("title")), QStringList({"Braking distance", "<b>Bold</b> & <i>co</i>"}));
  EXPECT_EQ(labels(window(), QStringLiteral("shortTitle")), QStringList({"RM-1", "CM-2"}));
  int icons = 0;
  for (QLabel* l : window()->findChildren<QLabel*>())
    if (!l->pixmap().isNull()) ++icons;
  EXPECT_EQ(icons, 2);
  if (const char* shot = getenv("QX_OSLC_PREVIEW_SHOT")) window()->grab().save(QString::fromLocal8Bit(shot));

  // The answers are kept for the session: the same preview asks the provider nothing.
  provider.clearJournal();
  QCursor::setPos(at + QPoint(300, 300));
  ASSERT_TRUE(waitFor([&] { return !window(); }));
  QCursor::setPos(at);
  ASSERT_TRUE(typed().showPreview({braking, markup}, at));
  EXPECT_TRUE(window() && window()->isVisible());
  EXPECT_TRUE(provider.journal().isEmpty());

  // Only compact representations, of the links alone; an item without links shows nothing.
  QCursor::setPos(at + QPoint(300, 300));
  ASSERT_TRUE(waitFor([&] { return !window(); }));
  EXPECT_FALSE(typed().showPreview({}, at));
  EXPECT_FALSE(window());
}

TEST_F(OslcPreviewTest, IconsComeOnlyFromTheResourcesOwnOrigin) {
  OslcTestProvider elsewhere;
  ASSERT_TRUE(elsewhere.start());
  elsewhere.setIcon("not fetched");
  provider.setIconUrl(elsewhere.url(QStringLiteral("/oslc/icon")).toString());
  const QString r = provider.addResource(QStringLiteral("AM"), QStringLiteral("Engine model"));
  ASSERT_TRUE(typed().showPreview({r}, at));
  ASSERT_TRUE(waitFor([&] { return window() != nullptr; }));
  EXPECT_EQ(labels(window(), QStringLiteral("title")), QStringList({"Engine model"}));
  EXPECT_TRUE(elsewhere.journal().isEmpty());
  for (const auto& request : provider.journal()) EXPECT_EQ(request.accept, QByteArray("application/x-oslc-compact+xml"));
}

TEST_F(OslcPreviewTest, AHeldAnswerBlocksNothingAndComesTooLateOnceTheMouseHasLeft) {
  const QString slow = provider.addResource(QStringLiteral("CM"), QStringLiteral("Slow change"));
  provider.holdCompact(true);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  bool released = false;
  QTimer::singleShot(400, [&] {
    released = true;
    provider.release();
  });
  // The history pane's hover: text 2 is the change request's address.
  EXPECT_TRUE(call(consumer, "ShowOSLCLinkForCRObjectHistory", {"CM-1", slow, "Slow change", at.x(), at.y()}).toBool());
  EXPECT_FALSE(window());  // the member returned before the answer
  ASSERT_TRUE(waitFor([&] { return window() != nullptr; }));
  EXPECT_TRUE(released);
  EXPECT_GT(ticks, 3);  // the timer kept ticking while the provider held its answer
  EXPECT_EQ(labels(window(), QStringLiteral("title")), QStringList({"Slow change"}));

  // The mouse leaves before the answer: nothing is shown.
  QCursor::setPos(at + QPoint(300, 300));
  ASSERT_TRUE(waitFor([&] { return !window(); }));
  const QString late = provider.addResource(QStringLiteral("CM"), QStringLiteral("Late change"));
  provider.holdCompact(true);
  QCursor::setPos(at);
  ShownPreviews shown;
  qApp->installEventFilter(&shown);
  ASSERT_TRUE(typed().showPreview({late}, at));
  QCursor::setPos(at + QPoint(300, 300));
  provider.release();
  ASSERT_TRUE(waitFor([&] { return provider.journal().last().path == QUrl(late).path(); }));
  QDeadlineTimer settle(500);  // the answer is in and handled by now
  while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  qApp->removeEventFilter(&shown);
  EXPECT_EQ(shown.count, 0);
  EXPECT_FALSE(window());
}

// In the program (a message-box presenter installed) the pick is a Qt dialog over the provider's
// change requests, several at once.
TEST_F(OslcPreviewTest, TheProgramsPickerChoosesSeveralChangeRequests) {
  qx::win::MessageBoxService::setPresenter([](const qx::win::MessageBoxRequest&) { return 1; });
  for (const char* title : {"Brake fault", "<b>Door</b> squeak", "Slow start"})
    provider.addResource(QStringLiteral("CM"), QString::fromLatin1(title));
  ASSERT_EQ(typed().providers().add(provider.catalogUrl().toString()), QString());
  typed().setSessionKey(QStringLiteral("/data/one.qxe"), QStringLiteral("ANN"));
  QStringList offered;
  // The dialog comes after the provider's answers: look for it until it is there.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    answer.stop();
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_TRUE(list);
    for (int i = 0; i < list->count(); ++i) offered.append(list->item(i)->text());
    list->item(0)->setSelected(true);
    list->item(2)->setSelected(true);
    if (const char* shot = getenv("QX_OSLC_PICKER_SHOT")) dialog->grab().save(QString::fromLocal8Bit(shot));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  answer.start(20);
  const bool chosen = call(consumer, "ConfigureOSLCCM").toBool();
  qx::win::MessageBoxService::setPresenter({});
  EXPECT_TRUE(chosen) << typed().lastReason().toStdString();
  EXPECT_EQ(offered, QStringList({"CM-1: Brake fault", "CM-2: <b>Door</b> squeak", "CM-3: Slow start"}));
  EXPECT_EQ(call(consumer, "GetOSLCConfiguredCRCount").toInt(), 2);
  EXPECT_EQ(call(consumer, "GetOSLCCRAtIndex", {1}).toString(), QStringLiteral("CM-3: Slow start"));
}

TEST_F(OslcPreviewTest, ItemHoversAnswerFalseWithoutAWindowOrAMessage) {
  EXPECT_FALSE(call(consumer, "ShowOSLCLink", {1, 2, at.x(), at.y()}).toBool());
  EXPECT_FALSE(call(consumer, "ShowOSLCLinkForIdentifer", {5, at.x(), at.y()}).toBool());
  EXPECT_FALSE(call(consumer, "ShowOSLCLinkForExplorerIdentifier", {5, at.x(), at.y()}).toBool());
  EXPECT_FALSE(call(consumer, "ShowOSLCLinkForCRObjectHistory", {"", "", "", at.x(), at.y()}).toBool());
  EXPECT_FALSE(call(consumer, "ShowOSLCLinkForCRObjectHistory", {"x", "file:///etc/passwd", "", at.x(), at.y()}).toBool());
  EXPECT_FALSE(window());
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

}  // namespace
}  // namespace qx::oslc
