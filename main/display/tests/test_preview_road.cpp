// The preview pane driven as a user in the real main window (offscreen) over a fresh copy of the
// sample encyclopedia, with the engine's own objects: the pane opened, a diagram selected and
// its stored picture shown, zoomed twice and scrolled with the keys; then a PNG and an SVG file
// shown through QXUI.ShowPicture. Screenshots of each step.
#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/display/frmDgmPreview.h"
#include "main/infrastructure/EngineObjects.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/QXUIServiceCalls.h"
#include "main/shell/FQXMain.h"
#include "main/shell/PaneNeighbours.h"
#include "main/shell/PendingSelection.h"
#include "main/shell/ExplorerPanes.h"
#include "main/startup/MainWindowHost.h"
#include "main/startup/MainWindowPhase.h"
#include "main/startup/ProgramPaneNeighbours.h"
#include "main/startup/ProgramQXUIServiceCalls.h"
#include "main/tests/RealMainWindowFixture.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/docking/DockingPane.h"
#include "testsupport/TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qx::main::test {
namespace {

using qx::engine::EngineState;

// Puts the real encyclopedia, pane neighbours and service calls in place of what the base fixture
// provides, and takes them out again so that later tests in the same process start clean.
class PreviewRoadTest : public RealMainWindowTest {
 protected:
  void SetUp() override {
    RealMainWindowTest::SetUp();
    startupSettings().gShowPicturesInOpenDialog = true;
    commandLineOptions().gUniformSelection = true;  // as the command line sets it without -NoUniform
    // The sample has to be open in the engine before the Encyclopedia object is initialised over
    // it. A fatal failure here makes googletest skip the test body.
    ASSERT_TRUE(qx::test::openSampleCopy("SamplePreview.qxe"));
    auto ency = qx::com::makePtr<Encyclopedia>();
    ency->InitEncyclopedia();
    objectModelState().gEncyclopedia = ency;
    setPaneNeighbours(std::make_shared<ProgramPaneNeighbours>());
    // The setter returns the calls it replaces. They are kept so that releaseNeighbours() can put
    // them back.
    previousQXUICalls = setQXUIServiceCalls(std::make_shared<ProgramQXUIServiceCalls>());
  }
  // Undoes SetUp() in the opposite order: the service calls and neighbours go first, then the
  // encyclopedia object, and the engine state beneath them is reset last.
  void releaseNeighbours() override {
    setQXUIServiceCalls(previousQXUICalls);
    setPaneNeighbours(nullptr);
    objectModelState().gEncyclopedia.reset();
    EngineState::instance().reset();
  }
  // The pane is looked up by its type on each call, so the title is the current one. Without such
  // a pane the result is an empty string and the comparison fails instead of crashing.
  QString paneTitle() {
    QXDockSystem& dock = *form->Dock();
    qx::ui::DockingPane* pane = dock.GetPaneByID(dock.FindLastPaneByType(frmDgmPreview::kPaneTypePreview));
    return pane ? pane->Title() : QString();
  }
  // The share of the picture area's pixels that are not plain white.
  static double drawnShare(QWidget* w) {
    // Every second pixel in both directions is looked at, about a quarter of the picture: 200 by
    // 100 pixels give 5000 samples. The divisor counts the same quarter and is at least 1, so an
    // empty grab yields 0.
    const QImage shot = w->grab().toImage();
    qint64 drawn = 0;
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2)
        if (shot.pixelColor(x, y) != QColor(Qt::white)) ++drawn;
    return double(drawn) / std::max<qint64>(1, qint64(shot.width() / 2) * (shot.height() / 2));
  }

  std::shared_ptr<QXUIServiceCalls> previousQXUICalls;
};

// One long test, because each stage starts from the window state the previous one left. Conditions
// the later stages depend on are asserted, the rest only expected.
TEST_F(PreviewRoadTest, SelectedDiagramShownZoomedAndScrolledThenPictureFiles) {
  ASSERT_TRUE(form);
  form->resize(1100, 760);
  form->show();
  QApplication::processEvents();

  // View > Preview.
  OpenPreviewPane();
  QApplication::processEvents();
  ASSERT_TRUE(objectModelState().gPreviewPaneOpen);
  auto* preview = qobject_cast<frmDgmPreview*>(LoadedDefaultForm(QStringLiteral("frmDgmPreview")));
  ASSERT_TRUE(preview) << "made by the program's registry of pane forms";
  EXPECT_EQ(paneTitle(), QStringLiteral("Preview"));

  // A diagram selected in a browser: the tick shows its stored picture.
  qx::engine::ModelStore& store = EngineState::instance().encyclopedia()->store();
  // The sample's ids are not written into the test: all diagrams are fetched and the wanted one is
  // found by name. An item that cannot be read is passed over.
  const QList<qint32> diagrams = store.find(qx::engine::ItemFilter{qx::engine::kDiagramClass, 0, {}, 0});
  qint32 id = 0, type = 0;
  for (qint32 d : diagrams) {
    qx::engine::Item item;
    if (store.read(d, &item) && item.name == u"Order to Cash") {
      id = d;
      type = item.type;
    }
  }
  // Id 0 stands for not found, so a sample without this diagram stops the test here and not in
  // some later check.
  ASSERT_NE(id, 0);
  // The first call only notes the selection and the second acts on it. Calling both directly
  // spares the test a wait for the timer.
  SetPendingSelection(1, type, id);
  ProcessPendingSelection();
  QApplication::processEvents();
  EXPECT_EQ(paneTitle(), QStringLiteral("Order to Cash (Business Process)"));
  ASSERT_TRUE(preview->image()->hasSizedPicture());
  EXPECT_TRUE(preview->isVisible());
  EXPECT_GT(preview->image()->width(), 100);
  // A diagram is mostly thin lines on white, so one percent of drawn pixels is already proof; the
  // filled pictures further down are held to one half.
  EXPECT_GT(drawnShare(preview->image()), 0.01) << "the diagram's drawing shows";
  EXPECT_FALSE(EngineState::instance().encyclopedia()->files().list().isEmpty());
  saveShot(form, "preview-diagram.png");

  // Zoomed in with the "+" button, each click doubling the zoom, until the picture is wider than
  // the pane (how many clicks that takes depends on the pane's starting size), then scrolled with
  // the keys.
  auto* zoomIn = qobject_cast<QToolButton*>(preview->btnZoomIn());
  ASSERT_TRUE(zoomIn && zoomIn->isVisible());
  const int fittedWidth = preview->image()->width();
  double zoom = preview->frames().zoom;
  // At least two clicks and at most six. The upper bound ends the loop if the bar never appears,
  // and the assertion after it then reports that.
  for (int click = 0; click < 2 || (click < 6 && !preview->horizontalBar()->isVisible()); ++click) {
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    QApplication::processEvents();
    // A step that cannot be carried out falls back to zoom 1, so an exact doubling after each
    // click also shows that no fall-back took place.
    EXPECT_EQ(preview->frames().zoom, zoom * 2);
    zoom = preview->frames().zoom;
  }
  EXPECT_GT(preview->image()->width(), fittedWidth);
  ASSERT_TRUE(preview->horizontalBar()->isVisible());
  saveShot(form, "preview-zoomed.png");

  preview->setFocus();
  // Both starting values are read before any key is sent. Right and Tab are then judged together:
  // the bar's value must rise while the frame's x falls, since the picture moves against the bar.
  const int h = preview->horizontalBar()->value();
  const int x = qobject_cast<QWidget*>(preview->frame1())->x();
  QTest::keyClick(preview, Qt::Key_Right);
  QTest::keyClick(preview, Qt::Key_Tab);
  EXPECT_GT(preview->horizontalBar()->value(), h);
  EXPECT_LT(qobject_cast<QWidget*>(preview->frame1())->x(), x) << "the picture moves left";
  // Whether the picture is also higher than the pane depends on the pane's proportions, so the
  // vertical part runs only when its bar is there.
  if (preview->verticalBar()->isVisible()) {
    const int v = preview->verticalBar()->value();
    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_GT(preview->verticalBar()->value(), v);
  }
  QApplication::processEvents();
  saveShot(form, "preview-scrolled.png");

  // Picture files through the object model's picture method.
  QImage png(480, 240, QImage::Format_RGB32);
  // The background is slightly off white on purpose: drawnShare() counts whatever is not pure
  // white, so the whole picture area counts as drawn and passes the limit of one half.
  png.fill(QColor(250, 250, 250));
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved.
    QPainter p(&png);
    p.setPen(QPen(Qt::darkBlue, 8));
    p.drawEllipse(QRect(40, 30, 400, 180));
    p.drawText(QRect(0, 0, 480, 240), Qt::AlignCenter, QStringLiteral("PNG"));
  }
  const QString pngFile = qx::test::testRoot() + QStringLiteral("/logo.png");
  ASSERT_TRUE(png.save(pngFile));
  const QString svgFile = qx::test::testRoot() + QStringLiteral("/shape.svg");
  {
    // Leaving this block closes the file and flushes it, so that the whole SVG is on disk when
    // ShowPicture() is given its path.
    QFile svg(svgFile);
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"300\">"
              "<rect x=\"10\" y=\"10\" width=\"180\" height=\"280\" fill=\"orange\" stroke=\"black\"/>"
              "<circle cx=\"100\" cy=\"150\" r=\"60\" fill=\"teal\"/></svg>");
  }
  auto ui = qx::com::makePtr<QXUI>();
  ui->ShowPicture(pngFile, QStringLiteral("Logo"));
  QApplication::processEvents();
  EXPECT_EQ(paneTitle(), QStringLiteral("Logo"));
  // The diagram was left zoomed in by at least two doublings, so a factor of 1 can only come from
  // a new layout.
  EXPECT_EQ(preview->frames().zoom, 1.0) << "a new picture is fitted";
  EXPECT_NEAR(preview->frames().aspectRatio, 2.0, 0.02);
  EXPECT_GT(drawnShare(preview->image()), 0.5);
  saveShot(form, "preview-png.png");

  ui->ShowPicture(svgFile, QStringLiteral("Shape"));
  QApplication::processEvents();
  EXPECT_EQ(paneTitle(), QStringLiteral("Shape"));
  // The ratio turns from wide (480 / 240 = 2) to tall (200 / 300, about 0.67), which shows that
  // the second file replaced the first. The tolerance leaves room for rounding of the picture's
  // size.
  EXPECT_NEAR(preview->frames().aspectRatio, 200.0 / 300.0, 0.02);
  EXPECT_TRUE(preview->image()->hasSizedPicture());
  saveShot(form, "preview-svg.png");
}

}  // namespace
}  // namespace qx::main::test
