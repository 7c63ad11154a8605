// The preview form frmDgmPreview against a real docking system and the real file utilities
// (picture loading, the temporary folder); the repository, its diagrams, the application and
// the engine's file export are small fakes.
#include "main/display/frmDgmPreview.h"
#include "main/diagram/Diagram.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/display/tests/DisplayTestSupport.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/QxdesignCalls.h"

#include "platform/ui/Twips.h"
#include "testsupport/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPicture>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace qx::main::test {
namespace {

// A diagram with settable texts. It answers one property name and raises error 5 for others, so a
// request for an unexpected property shows up as an error, not as an empty string.
class FakeDiagram : public qx::main::Diagram {
  Q_OBJECT
 public:
  QString diagramName, typeName, dgxFileName;
  QString name() override { return diagramName; }
  QString TypeName() override { return typeName; }
  QString GetProperty(const QString& name) override {
    if (name == u"DGX File Name") return dgxFileName;
    qx::com::raiseError(5);
  }
};

class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  bool readOnlyValue = false;
  // The read-only setting as it stood at each lookup, in call order; it shows what was in force
  // during the call even though the setting is changed back later.
  QList<bool> readOnlyAtLookup;
  QHash<qint32, qx::com::Ptr<FakeDiagram>> diagrams;
  bool openObjectsAsReadOnly() const override { return readOnlyValue; }
  void setOpenObjectsAsReadOnly(bool v) override { readOnlyValue = v; }
  qx::com::ObjectRef GetDiagramById(qint32& Id) override {
    // Recorded before the id is checked, so a lookup that fails leaves an entry too.
    readOnlyAtLookup << readOnlyValue;
    if (!diagrams.contains(Id)) qx::com::raiseError(int(qx::com::objectErrorBase) + 4096 + 18);
    return qx::com::ObjectRef(diagrams.value(Id));
  }
};

class FakeApplication : public qx::main::Application {
  Q_OBJECT
 public:
  FakeApplication() : qx::main::Application(nullptr) {}

 public:
  // The visible prefix lets a test tell from the pane title alone whether the name was converted.
  void ConvertFromLeftToRight(QString& value) override { value = QStringLiteral("<rtl>") + value; }
};

// The engine's file export: stored files by name; what each call found at the target.
class FakeImfEngine : public qx::com::Object {
  Q_OBJECT
 public:
  // One call's arguments together with the state of the target path before the export wrote to it.
  struct Export {
    QString stored, path;
    bool targetExisted = false;
    QFile::Permissions permissions;
  };
  QHash<QString, QByteArray> files;
  QList<Export> exports;
  Q_INVOKABLE qint32 QXFileExport(const QString& stored, const QString& path) {
    // This has to come before the file is opened for writing: opening would create the target, and
    // targetExisted would then say nothing about what the caller had prepared.
    exports << Export{stored, path, QFile::exists(path), QFile::permissions(path)};
    // A nonzero result stands for failure. The target is left as the caller made it, so the caller
    // still has a file to remove.
    if (!files.contains(stored)) return 5001;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 5002;
    out.write(files.value(stored));
    return 0;
  }
};

class FakeQxdesign : public QxdesignCalls {
 public:
  bool bidi = false;
  QStringList asked;
  // Flags are given as 16-bit integers in the Visual Basic manner, -1 for true and 0 for false.
  qint16 bIsBiDirectionalLanguageVersion() override { return bidi ? -1 : 0; }
  qint16 bIsRightToLeftTextDir(char* text, qint32, qint32) override {
    const QString name = QString::fromUtf8(text);
    // Keeps the tested texts in order, so that a test can check how many were asked about.
    asked << name;
    return name.startsWith(u'\x05d0') ? -1 : 0;  // Hebrew letters read right to left
  }
};

// Not hidden (the pane's own visibility depends on the docking system).
bool shown(QObject* control) {
  auto* w = qobject_cast<QWidget*>(control);
  // isHidden looks at the widget's own state, so a control in a window that is not showing still
  // counts as shown. A null pointer or an object that is no widget counts as not shown.
  return w && !w->isHidden();
}

// A recorded drawing of 400 x 200 pixels, as the engine stores a diagram's picture.
QByteArray recordedDrawing() {
  QPicture picture;
  {
    // The inner block ends the painter before the picture is saved; a QPicture is complete only
    // once painting on it has ended.
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, 400, 200), Qt::white);
    p.setPen(Qt::blue);
    p.drawRect(QRect(20, 20, 360, 160));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer);
  return bytes;
}

// Holds a docked preview form with its fakes. Diagram 7 and its stored picture are there from the
// start, so a test changes only what its case is about.
class PreviewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    previousQxdesign = setQxdesignCalls(qxdesign);
    ency = qx::com::makePtr<FakeEncyclopedia>();
    imf = qx::com::makePtr<FakeImfEngine>();
    objectModelState().gEncyclopedia = ency;
    objectModelState().gApplication = qx::com::makePtr<FakeApplication>();
    // The fakes go into process-wide state before the form is made; TearDown empties the same
    // places so that later tests do not find them.
    state().gImfEngine = imf;
    startupSettings().gShowPicturesInOpenDialog = true;
    window.resize(900, 700);
    form = new frmDgmPreview;
    ASSERT_TRUE(objectModelState().gPreviewPaneOpen) << "set while loaded";
    // A fatal failure here skips the test body, but TearDown still runs and removes what was set
    // up so far.
    ASSERT_NE(dock->Dock(form, 2, frmDgmPreview::kPaneTypePreview, QStringLiteral("Preview"), nullptr, true, true, 0),
              0);
    window.show();
    form->resize(600, 400);
    // Delivers the pending show and resize events, so that the form has its real size before a
    // test reads any geometry.
    QCoreApplication::processEvents();
    addDiagram(7, QStringLiteral("Orders"), QStringLiteral("Process"), QStringLiteral("00000007.DGX"));
    // The picture is stored under the diagram's file name with another ending: the diagram says
    // 00000007.DGX, the engine holds 00000007.WMF.
    imf->files.insert(QStringLiteral("00000007.WMF"), recordedDrawing());
  }
  void TearDown() override {
    // The form goes before the objects it may use. If the test has deleted it already, the
    // QPointer gives null and the delete does nothing.
    delete form.data();
    objectModelState().gEncyclopedia.reset();
    objectModelState().gApplication.reset();
    state().gImfEngine.reset();
    setQxdesignCalls(previousQxdesign);
    DisplayTest::TearDown();
  }
  void addDiagram(qint32 id, const QString& name, const QString& type, const QString& dgx) {
    auto d = qx::com::makePtr<FakeDiagram>();
    d->diagramName = name;
    d->typeName = type;
    d->dgxFileName = dgx;
    ency->diagrams.insert(id, d);
  }
  QString title() {
    qx::ui::DockingPane* pane = dock->GetPaneByID(dock->FindLastPaneByType(frmDgmPreview::kPaneTypePreview));
    return pane ? pane->Title() : QStringLiteral("<no pane>");
  }
  void setTitle(const QString& t) {
    // Needs a docked preview pane: unlike title(), it uses the pane found without testing for
    // null.
    dock->GetPaneByID(dock->FindLastPaneByType(frmDgmPreview::kPaneTypePreview))->setTitle(t);
  }
  QString temporaryFolder() {
    return qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 259, false}).toString();
  }
  QStringList temporaryFiles() { return QDir(temporaryFolder()).entryList(QDir::Files); }
  // An aspect ratio of 0 marks a pane with no picture asked for; a picture that could not be
  // loaded gives 1 instead, with the frame shown.
  bool cleared() const {
    return !shown(form->frame1()) && !form->image()->hasSizedPicture() &&
           form->frames().aspectRatio == 0 && !shown(form->messageBox()) &&
           !shown(form->btnZoomIn());
  }
  bool zoomButtonsShown() const {
    return shown(form->btnZoomIn()) &&
           shown(form->btnZoomOut());
  }
  QString sampleFile(const char* name, const QByteArray& bytes) {
    const QString path = qx::test::testRoot() + u'/' + QString::fromLatin1(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

  std::shared_ptr<FakeQxdesign> qxdesign = std::make_shared<FakeQxdesign>();
  std::shared_ptr<QxdesignCalls> previousQxdesign;
  qx::com::Ptr<FakeEncyclopedia> ency;
  qx::com::Ptr<FakeImfEngine> imf;
  QPointer<frmDgmPreview> form;
};

TEST_F(PreviewTest, LoadsWithItsCaptionTipsAndAClearedPane) {
  EXPECT_EQ(qobject_cast<QWidget*>(form->btnZoomIn())->toolTip(), LocalString(45940));
  EXPECT_EQ(qobject_cast<QWidget*>(form->btnZoomOut())->toolTip(), LocalString(45942));
  EXPECT_EQ(form->horizontalBar()->maximum(), 100);
  EXPECT_EQ(form->verticalBar()->minimum(), 0);
  EXPECT_TRUE(cleared());
  // The QPointer becomes null with this, so the delete in TearDown is harmless.
  delete form.data();
  EXPECT_FALSE(objectModelState().gPreviewPaneOpen) << "cleared on unload";
}

TEST_F(PreviewTest, ShowPreviewOfAStoredPicture) {
  ency->readOnlyValue = false;
  form->ShowPreview(1, 5, 7);
  EXPECT_EQ(ency->readOnlyAtLookup, QList<bool>{true}) << "the diagram is had read-only";
  EXPECT_FALSE(ency->readOnlyValue) << "and the setting put back";
  EXPECT_EQ(title(), QStringLiteral("Orders (Process)"));
  EXPECT_TRUE(form->image()->hasSizedPicture());
  // The recorded drawing is 400 by 200 pixels, hence 400 / 200 = 2; the tolerance allows for
  // rounding in the picture's size.
  EXPECT_NEAR(form->frames().aspectRatio, 2.0, 0.01);
  EXPECT_TRUE(zoomButtonsShown());
  EXPECT_TRUE(shown(form->frame1()));
  EXPECT_FALSE(shown(form->messageBox()));

  // Fatal, because the next line takes the first entry and an empty list has none.
  ASSERT_EQ(imf->exports.size(), 1);
  const FakeImfEngine::Export& e = imf->exports.front();
  EXPECT_EQ(e.stored, QStringLiteral("00000007.WMF")) << ".DGX replaced by .WMF";
  EXPECT_TRUE(e.targetExisted) << "made empty before the copy";
  EXPECT_EQ(e.permissions & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions()) << "readable by the user only";
  EXPECT_EQ(QFileInfo(e.path).absolutePath(), QDir(temporaryFolder()).absolutePath());
  EXPECT_FALSE(QFile::exists(e.path)) << "the temporary file is deleted";
}

TEST_F(PreviewTest, ShowPreviewLeavesThePaneClearedOrSaysTheDiagramIsMissing) {
  const struct {
    const char* what;
    qint32 id;
    bool pictures, readOnlyBefore;
    bool message;  // string 128 in the text box
  } cases[] = {
      {"id 0", 0, true, false, false},
      {"negative id", -3, true, true, false},
      {"pictures switched off", 7, false, false, false},
      {"an id that names no diagram", 99, true, false, true},
      {"an id that names no diagram, read-only before", 99, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A marker title: if it is still there after the call, the pane's title was not touched.
    setTitle(QStringLiteral("Before"));
    ency->readOnlyValue = c.readOnlyBefore;
    startupSettings().gShowPicturesInOpenDialog = c.pictures;
    form->ShowPreview(1, 5, c.id);
    EXPECT_EQ(title(), QStringLiteral("Before"));
    EXPECT_EQ(ency->readOnlyValue, c.readOnlyBefore) << "the setting has its former value";
    EXPECT_FALSE(shown(form->frame1()));
    EXPECT_FALSE(zoomButtonsShown());
    EXPECT_EQ(shown(form->messageBox()), c.message);
    if (c.message) {
      EXPECT_EQ(form->messageBox()->toPlainText(), LocalString(128));
    }
    // Guards the comparison above, which would also hold for an empty message box if the string
    // library had no text 128.
    EXPECT_FALSE(LocalString(128).isEmpty());
  }
  // None of the cases got as far as copying a picture, not even the one with the existing diagram
  // 7, where pictures are off.
  EXPECT_TRUE(imf->exports.isEmpty());

  objectModelState().gEncyclopedia.reset();
  // The last case left pictures switched on and the id is a valid one, so the absent repository is
  // the only thing that can stop this call.
  EXPECT_THROW(form->ShowPreview(1, 5, 7), qx::com::ComError) << "no repository: the caller handles it";
}

TEST_F(PreviewTest, ADiagramWithoutAUsablePictureShowsAnEmptyAreaWithItsTitle) {
  const struct {
    const char* what;
    // No value means that the engine has no such file and the export returns 5001; an empty array
    // means that the export succeeds and writes zero bytes.
    std::optional<QByteArray> stored;
  } cases[] = {
      {"no stored picture", std::nullopt},
      {"an empty .WMF", QByteArray()},
      {"a truncated .WMF", recordedDrawing().left(30)},
      {"not a picture", QByteArray("this is plain text, not a drawing")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the drawing from SetUp or the previous case first; without this the case with no
    // stored picture would still find one.
    imf->files.remove(QStringLiteral("00000007.WMF"));
    if (c.stored) imf->files.insert(QStringLiteral("00000007.WMF"), *c.stored);
    const QStringList before = temporaryFiles();
    setTitle(QStringLiteral("Before"));
    form->ShowPreview(1, 5, 7);
    EXPECT_EQ(title(), QStringLiteral("Orders (Process)"));
    EXPECT_FALSE(form->image()->hasSizedPicture());
    // The fallback ratio of 1 tells this state from a cleared pane, whose ratio is 0.
    EXPECT_DOUBLE_EQ(form->frames().aspectRatio, 1.0);
    EXPECT_TRUE(shown(form->frame1()));
    EXPECT_FALSE(zoomButtonsShown());
    EXPECT_EQ(temporaryFiles(), before) << "no temporary file is left";
  }
}

TEST_F(PreviewTest, ARightToLeftNameIsConvertedBeforeTheTypeIsAdded) {
  const QString hebrew = QStringLiteral("\x05d0\x05d1\x05d2");
  addDiagram(8, hebrew, QStringLiteral("Process"), QStringLiteral("00000008.DGX"));
  const struct {
    bool bidi;
    qint32 id;
    QString title;
  } cases[] = {
      {true, 8, QStringLiteral("<rtl>") + hebrew + QStringLiteral(" (Process)")},
      {true, 7, QStringLiteral("Orders (Process)")},
      {false, 8, hebrew + QStringLiteral(" (Process)")},
  };
  for (const auto& c : cases) {
    qxdesign->bidi = c.bidi;
    // The record grows over calls, so it is emptied to count this case alone.
    qxdesign->asked.clear();
    form->ShowPreview(1, 5, c.id);
    EXPECT_EQ(title(), c.title);
    // With bidi on, one question is expected even for "Orders", which is answered with 0 and left
    // unconverted; with bidi off the text direction is not asked at all.
    EXPECT_EQ(qxdesign->asked.size(), c.bidi ? 1 : 0) << "only the name is tested, never the type";
  }
}

TEST_F(PreviewTest, ShowPictureOfFiles) {
  QImage png(300, 100, QImage::Format_RGB32);
  png.fill(Qt::green);
  QByteArray pngBytes;
  {
    QBuffer b(&pngBytes);
    b.open(QIODevice::WriteOnly);
    png.save(&b, "PNG");
  }
  const QString pngFile = sampleFile("logo.png", pngBytes);
  const QString svgFile = sampleFile(
      "shape.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"200\">"
                   "<rect x=\"10\" y=\"10\" width=\"80\" height=\"180\" fill=\"orange\"/></svg>");
  const QString textFile = sampleFile("notes.txt", "no picture here");
  const struct {
    const char* what;
    QString file;
    bool pictures;
    bool shown;        // frames shown and title set
    // Width divided by height: the PNG gives 300 / 100 = 3, the SVG 100 / 200 = 0.5, and a file
    // that cannot be loaded gives the fallback 1.
    double aspect;     // 0: not checked
    bool buttons;
  } cases[] = {
      {"a PNG file", pngFile, true, true, 3.0, true},
      {"an SVG file", svgFile, true, true, 0.5, true},
      {"a missing file", qx::test::testRoot() + QStringLiteral("/none.png"), true, true, 1.0, false},
      {"not a picture", textFile, true, true, 1.0, false},
      {"no file name", QString(), true, false, 0, false},
      {"pictures switched off", pngFile, false, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setTitle(QStringLiteral("Before"));
    startupSettings().gShowPicturesInOpenDialog = c.pictures;
    form->ShowPicture(c.file, QStringLiteral("Logo"));
    EXPECT_EQ(title(), c.shown ? QStringLiteral("Logo") : QStringLiteral("Before"));
    EXPECT_EQ(shown(form->frame1()), c.shown);
    if (c.aspect > 0) {
      EXPECT_NEAR(form->frames().aspectRatio, c.aspect, 0.02);
    }
    EXPECT_EQ(zoomButtonsShown(), c.buttons);
    // A file that is missing or no picture leaves an empty frame without a message, unlike a
    // diagram id that is not found.
    EXPECT_FALSE(shown(form->messageBox()));
  }
}

TEST_F(PreviewTest, ClearPaneForgetsThePictureButKeepsTitleAndZoom) {
  form->ShowPreview(1, 5, 7);
  form->btnZoomIn_Click();
  // One click takes the zoom from 1 to 2. The checks below rely on a value other than 1, since
  // otherwise a kept zoom and a reset one would look alike.
  ASSERT_EQ(form->frames().zoom, 2.0);
  form->ClearPane();
  EXPECT_TRUE(cleared());
  EXPECT_EQ(form->frames().zoom, 2.0);
  EXPECT_EQ(title(), QStringLiteral("Orders (Process)"));
  form->btnZoomIn_Click();
  EXPECT_EQ(form->frames().zoom, 2.0) << "the buttons need a picture";
  form->Form_KeyUp(PreviewFrames::KeyZoomIn);
  EXPECT_EQ(form->frames().zoom, 1.0) << "F11 is not held back: the step fails and the layout runs";
}

TEST_F(PreviewTest, WidgetsFollowTheFramesWhenZoomedScrolledAndResized) {
  form->ShowPreview(1, 5, 7);
  // Kept for the last check: after zooming, scrolling and resizing back, the frame must lie
  // exactly here again.
  const QRect fitted = qobject_cast<QWidget*>(form->frame1())->geometry();
  form->btnZoomIn_Click();
  form->btnZoomIn_Click();
  auto* frame1 = qobject_cast<QWidget*>(form->frame1());
  // The frames object holds the computed layout and the widgets only follow it, so the expected
  // geometry is converted to pixels with pixelRect before comparing.
  EXPECT_EQ(frame1->geometry(), qx::ui::pixelRect(form->frames().frame1.left, form->frames().frame1.top,
                                                  form->frames().frame1.width, form->frames().frame1.height));
  EXPECT_EQ(form->image()->size(), frame1->size());
  ASSERT_TRUE(shown(form->horizontalBar()));
  EXPECT_EQ(form->horizontalBar()->value(), form->frames().hScroll.value);

  // The keys reach the pane from its controls too; Tab does not move the focus away.
  form->horizontalBar()->setFocus();
  const qint32 before = form->horizontalBar()->value();
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  // Sent to the scroll bar and not to the form, to show that the pane handles the key before the
  // bar or Qt's focus change does.
  QCoreApplication::sendEvent(form->horizontalBar(), &tab);
  // Tab scrolls by one large change and stops at the maximum of 100: from 50 with a large change
  // of 60 it ends at 100, not 110.
  EXPECT_EQ(form->horizontalBar()->value(), std::min(100, before + form->frames().hScroll.largeChange));
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(form, &left);
  // Left goes back by a single unit from where Tab ended, so 100 becomes 99.
  EXPECT_EQ(form->frames().hScroll.value, std::min(100, before + form->frames().hScroll.largeChange) - 1);
  EXPECT_EQ(frame1->x(), qx::ui::pixelRect(form->frames().frame1.left, 0, 1, 1).x());

  // Dragging the bar moves the picture.
  form->horizontalBar()->setValue(0);
  EXPECT_DOUBLE_EQ(form->frames().frame1.left, 0);

  QKeyEvent f12(QEvent::KeyRelease, Qt::Key_F12, Qt::NoModifier);
  QCoreApplication::sendEvent(form, &f12);
  // F12 acts on the key's release, while Tab and Left act on the press. One step out after two
  // clicks in gives 2, the zoom that a single click gives.
  EXPECT_EQ(form->frames().zoom, 2.0);

  // A resize (sent as the docking system's layout sends it).
  const QSize size = form->size();
  // Grows the form and then returns it to its first size, so that the layout is recomputed but can
  // still be compared with the fitted geometry.
  for (const QSize& to : {size + QSize(40, 20), size}) {
    form->resize(to);
    QResizeEvent resized(to, form->size());
    QCoreApplication::sendEvent(form, &resized);
  }
  // A resize drops the zoom of 2 and fits the picture again, which also leaves nothing to scroll.
  EXPECT_EQ(form->frames().zoom, 1.0);
  EXPECT_FALSE(shown(form->horizontalBar()) || shown(form->verticalBar()));
  EXPECT_EQ(frame1->geometry(), fitted);
}

}  // namespace
}  // namespace qx::main::test

#include "test_dgmpreview.moc"
