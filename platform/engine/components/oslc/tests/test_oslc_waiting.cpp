// Waiting for slow lifecycle-link providers on the offscreen screen: the waiting window and its
// Cancel, the overall deadline of one piece of work, and a main window closed while the
// consumer waits. The providers are loopback servers that answer late or never.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/oslc/ConsumerExport.h"
#include "platform/engine/components/oslc/OslcHttp.h"
#include "platform/engine/components/oslc/OslcProviders.h"
#include "platform/engine/components/oslc/tools/OslcTestProvider.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace qx::oslc {
namespace {

using qx::com::call;

// A service provider catalog without providers: discovery of it succeeds and finds nothing.
const QByteArray kEmptyCatalog =
    "<?xml version=\"1.0\"?>\n<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
    " xmlns:oslc=\"http://open-services.net/ns/core#\"><oslc:ServiceProviderCatalog rdf:about=\"c\"/></rdf:RDF>\n";

class OslcWaitingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qx::win::MessageBoxService::reset();
    slow.setBody(kEmptyCatalog);
    consumer = qx::com::createObject("QXOSLCConsumer.ConsumerExport");
    ASSERT_TRUE(consumer);
  }
  void TearDown() override { qx::win::MessageBoxService::setPresenter({}); }
  ConsumerExport& typed() { return *qobject_cast<ConsumerExport*>(consumer.get()); }

  // Configures this many change-management catalogs, all on the slow server.
  void configureSlowCatalogs(int count) {
    const QString path = Providers::configurationFile();
    ASSERT_FALSE(path.isEmpty());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray xml = "<OSLCProviders>";
    for (int i = 1; i <= count; ++i)
      xml += "<Provider catalog=\"" + slow.url(QStringLiteral("/oslc/catalog-%1").arg(i)).toEncoded() +
             "\" title=\"Slow " + QByteArray::number(i) + "\"><Domain>CM</Domain></Provider>";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml + "</OSLCProviders>");
    file.close();
    call(consumer, "ReadproviderconfigurationFile");
    ASSERT_EQ(typed().providers().entries().size(), count);
  }

  ScriptedServer slow{ScriptedServer::Mode::Slow};
  qx::com::Ptr<qx::com::Object> consumer;
};

// The program's waiting window appears while providers are asked; its Cancel ends the work at
// once, without a message, and the next command asks again.
TEST_F(OslcWaitingTest, TheWaitingWindowsCancelEndsTheWorkAtOnceWithoutAMessage) {
  int boxes = 0;
  qx::win::MessageBoxService::setPresenter([&](const qx::win::MessageBoxRequest&) {
    ++boxes;
    return 1;
  });
  slow.setDelayMs(60000);
  configureSlowCatalogs(8);
  QElapsedTimer sinceCancel;
  QString shownText;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* waiting = qobject_cast<QProgressDialog*>(w);
      if (!waiting || waiting->objectName() != u"OSLCWaiting" || !waiting->isVisible()) continue;
      look.stop();
      shownText = waiting->labelText();
      sinceCancel.start();
      waiting->findChild<QPushButton*>()->click();
      return;
    }
  });
  look.start(50);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(call(consumer, "ConfigureOSLCCM").toBool());
  ASSERT_TRUE(sinceCancel.isValid()) << "no waiting window within " << clock.elapsed() << " ms";
  EXPECT_LT(sinceCancel.elapsed(), 2000);
  EXPECT_TRUE(shownText.contains(QStringLiteral("127.0.0.1"))) << shownText.toStdString();
  EXPECT_EQ(boxes, 0);
  EXPECT_EQ(slow.requests(), 1);  // the other providers were not asked
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->objectName() == u"OSLCWaiting" && w->isVisible());

  // Cancelled once is not cancelled for ever: the next command asks the providers again.
  HttpLimits limits;
  limits.timeoutMs = 300;
  typed().setLimits(limits);
  EXPECT_FALSE(call(consumer, "ConfigureOSLCCM").toBool());
  EXPECT_EQ(slow.requests(), 2);
  EXPECT_EQ(boxes, 1);
}

// Providers that each answer in time but together take too long are stopped at the overall
// deadline, with one message in words.
TEST_F(OslcWaitingTest, TheOverallDeadlineEndsTheWorkOverSlowProvidersWithOneMessage) {
  slow.setDelayMs(800);
  configureSlowCatalogs(8);
  HttpLimits limits;
  limits.timeoutMs = 5000;
  limits.overallMs = 2000;
  typed().setLimits(limits);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(call(consumer, "ConfigureOSLCCM").toBool());
  // All eight one after another take 6.4 s; the deadline ends it near 2 s (room for a busy machine).
  EXPECT_LT(clock.elapsed(), 5500);
  EXPECT_LT(slow.requests(), 8);
  const auto boxes = qx::win::MessageBoxService::recorded();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].request.text.contains(QStringLiteral("within 2 seconds altogether"))) << boxes[0].request.text.toStdString();
}

// Closing a main window while the consumer waits cancels the work, and the window closes as soon
// as the work has ended; a request asked for meanwhile is refused, not nested.
TEST_F(OslcWaitingTest, ClosingTheMainWindowWhileWaitingEndsTheWorkAndThenCloses) {
  slow.setDelayMs(60000);
  configureSlowCatalogs(1);
  QMainWindow main;
  main.show();
  QString meanwhile;
  bool closeAsked = false;
  QTimer::singleShot(300, [&] {
    QList<QueryResult> results;
    EXPECT_FALSE(typed().providers().query(OslcCapability{{}, slow.url().toString(), {}}, {}, {}, &results, &meanwhile));
    closeAsked = true;
    main.close();
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(call(consumer, "ConfigureOSLCCM").toBool());
  EXPECT_TRUE(closeAsked);
  EXPECT_TRUE(meanwhile.contains(QStringLiteral("still being asked"))) << meanwhile.toStdString();
  EXPECT_EQ(slow.requests(), 1);
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(typed().lastReason() == cancelledReason()) << typed().lastReason().toStdString();
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  // The window waited for the work to end, and closes now.
  EXPECT_TRUE(main.isVisible());
  QElapsedTimer closing;
  closing.start();
  while (main.isVisible() && closing.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(main.isVisible());
}

}  // namespace
}  // namespace qx::oslc
