/*
 * Shows one picture at a time in a docking pane, either a picture file or the stored picture of a
 * diagram. ShowPicture and ShowPreview run the same sequence: empty the pane, load the picture
 * while the image widget is hidden, take its aspect ratio, set the pane title, then lay out and
 * show. The geometry lives in m_frames, in twips. Resizing, scrolling and keys change that model
 * first, and applyFrames then copies it to the widgets with the scroll bars' signals blocked, so
 * the copy does not come back through scrolled. Keys from the form and its filtered controls meet
 * in handleKey.
 */
#include "main/display/frmDgmPreview.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/display/DisplayCalls.h"
#include "main/diagram/Diagram.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/objectmodel/ImfCall.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/vb/Conversions.h"
#include "platform/win/Folders.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <cmath>
#include <functional>

namespace qx::main {
namespace {

constexpr qint32 kStripTwips = 255;  // the hidden command-bar strip keeps the picture below the buttons
// 255 twips are 17 pixels at 96 dpi, where a pixel is 15 twips.
constexpr qint32 kButtonTwips = 255;

// The key codes of the key tables for Qt's keys; 0 for any other key.
qint32 keyCodeOf(const QKeyEvent& e, bool* modifier) {
  *modifier = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  switch (e.key()) {
    case Qt::Key_Tab: return PreviewFrames::KeyTab;
    // Qt delivers Shift+Tab as a key of its own, so the modifier is forced here and the model sees
    // Tab with a modifier.
    case Qt::Key_Backtab: *modifier = true; return PreviewFrames::KeyTab;
    case Qt::Key_PageUp: return PreviewFrames::KeyPageUp;
    case Qt::Key_PageDown: return PreviewFrames::KeyPageDown;
    case Qt::Key_Left: return PreviewFrames::KeyLeft;
    case Qt::Key_Up: return PreviewFrames::KeyUp;
    case Qt::Key_Right: return PreviewFrames::KeyRight;
    case Qt::Key_Down: return PreviewFrames::KeyDown;
    case Qt::Key_F11: return PreviewFrames::KeyZoomIn;
    case Qt::Key_F12: return PreviewFrames::KeyZoomOut;
    default: return 0;
  }
}

void place(QWidget* w, const TwipRect& r) { qx::ui::setTwipsGeometry(w, r.left, r.top, r.width, r.height); }

}  // namespace

// ---- the image control ------------------------------------------------------------------------

void PreviewImage::setPicture(const qx::com::ObjectRef& picture) {
  // The old pixels and size are dropped before the new picture is read, so a failed read leaves
  // the control empty instead of still showing the previous picture.
  m_picture = picture;
  m_image = QImage();
  m_width = m_height = 0;
  if (QObject* p = picture.get()) {
    // A picture that cannot tell its size or pixels shows as empty.
    qx::com::ignoreComError([&] {
      // Both sizes are read in one guarded step. If either read fails, the height stays 0 and
      // hasSizedPicture answers false.
      m_width = qx::vb::CLng(qx::com::get(p, "Width"));
      m_height = qx::vb::CLng(qx::com::get(p, "Height"));
    });
    // Fetched apart from the size, so a failure there does not cost the pixels. A value that holds
    // no image gives a null QImage, which paintEvent skips.
    qx::com::ignoreComError([&] { m_image = qx::com::get(p, "Image").value<QImage>(); });
  }
  update();
}

void PreviewImage::paintEvent(QPaintEvent*) {
  if (m_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Stretches to the whole widget without regard to proportions; these have to come from the
  // rectangle that the layout gives the image.
  painter.drawImage(rect(), m_image);
}

// ---- the form ---------------------------------------------------------------------------------

frmDgmPreview::frmDgmPreview(QWidget* parent)
    : QWidget(parent),
      m_strip(new QWidget(this)),
      m_frame2(new QFrame(this)),
      m_frame1(new QWidget(m_frame2)),
      m_image(new PreviewImage(m_frame1)),
      m_zoomIn(new QToolButton(this)),
      m_zoomOut(new QToolButton(this)),
      m_hScroll(new QScrollBar(Qt::Horizontal, this)),
      m_vScroll(new QScrollBar(Qt::Vertical, this)),
      m_rtf(new QPlainTextEdit(this)) {
  setProperty(qx::ui::kWindowClassProperty, QString::fromLatin1(kFormClass));
  setFocusPolicy(Qt::StrongFocus);
  // The object names equal the property names declared in the header, so a control goes by one
  // name whichever way it is looked up.
  m_strip->setObjectName(QStringLiteral("CommandBarsFrame1"));
  m_frame2->setObjectName(QStringLiteral("Frame2"));
  m_frame1->setObjectName(QStringLiteral("Frame1"));
  m_image->setObjectName(QStringLiteral("ctlImage"));
  m_zoomIn->setObjectName(QStringLiteral("btnZoomIn"));
  m_zoomOut->setObjectName(QStringLiteral("btnZoomOut"));
  m_hScroll->setObjectName(QStringLiteral("HScroll1"));
  m_vScroll->setObjectName(QStringLiteral("VScroll1"));
  m_rtf->setObjectName(QStringLiteral("ctlRTF"));
  m_rtf->setReadOnly(true);
  m_frame2->setFrameShape(QFrame::NoFrame);
  m_frame1->setAutoFillBackground(false);
  m_zoomIn->setText(QStringLiteral("+"));
  m_zoomOut->setText(QStringLiteral("-"));
  m_zoomIn->setAutoRaise(false);
  m_zoomOut->setAutoRaise(false);
  // The strip is placed once, here; applyFrames does not move it, and the model knows it just as a
  // height.
  m_strip->setGeometry(0, 0, qx::ui::pixelsX(kStripTwips), qx::ui::pixelsY(kStripTwips));
  m_frames.stripHeight = kStripTwips;
  m_frames.buttonSize = kButtonTwips;
  // The bars' thickness comes from the current style, so the model works with the real size of the
  // widgets.
  m_frames.hScrollHeight = qx::ui::twipsY(m_hScroll->sizeHint().height());
  m_frames.vScrollWidth = qx::ui::twipsX(m_vScroll->sizeHint().width());
  // Keys must work whichever of these controls has the focus. The text box is left out, so it gets
  // its keys first and can use them for moving through the message.
  for (QWidget* w : {static_cast<QWidget*>(m_frame2), m_frame1, static_cast<QWidget*>(m_image),
                     static_cast<QWidget*>(m_zoomIn), static_cast<QWidget*>(m_zoomOut),
                     static_cast<QWidget*>(m_hScroll), static_cast<QWidget*>(m_vScroll)})
    w->installEventFilter(this);
  connect(m_zoomIn, &QToolButton::clicked, this, [this] { btnZoomIn_Click(); });
  connect(m_zoomOut, &QToolButton::clicked, this, [this] { btnZoomOut_Click(); });
  connect(m_hScroll, &QScrollBar::valueChanged, this, [this](int v) { scrolled(true, v); });
  connect(m_vScroll, &QScrollBar::valueChanged, this, [this](int v) { scrolled(false, v); });

  // Form_Load.
  qx::com::ignoreComError([this] {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  });
  setWindowTitle(LocalString(46174));
  m_zoomIn->setToolTip(LocalString(45940));
  m_zoomOut->setToolTip(LocalString(45942));
  m_frames.aspectRatio = 0;
  objectModelState().gPreviewPaneOpen = true;
  for (QScrollBar* bar : {m_hScroll, m_vScroll}) {
    // Setting the range can change the value, and the resulting signal would run scrolled before
    // the form is set up.
    const QSignalBlocker quiet(bar);
    bar->setRange(0, 100);
  }
  // The bars keep Qt's own single step and the model takes it from them; applyFrames writes back
  // the range, page step and value, but not this.
  m_frames.hScroll.smallChange = m_hScroll->singleStep();
  m_frames.vScroll.smallChange = m_vScroll->singleStep();
  m_hScroll->hide();
  m_vScroll->hide();
  ClearPane();
}

// Covers a form that is deleted without having been closed.
frmDgmPreview::~frmDgmPreview() { Form_Unload(); }

// Made without a parent, so the caller owns the form.
QWidget* NewPreviewForm() { return new frmDgmPreview; }

QObject* frmDgmPreview::frame1() const { return m_frame1; }
QObject* frmDgmPreview::frame2() const { return m_frame2; }
QObject* frmDgmPreview::ctlImage() const { return m_image; }
QObject* frmDgmPreview::ctlRTF() const { return m_rtf; }
QObject* frmDgmPreview::btnZoomIn() const { return m_zoomIn; }
QObject* frmDgmPreview::btnZoomOut() const { return m_zoomOut; }
QObject* frmDgmPreview::hScroll1() const { return m_hScroll; }
QObject* frmDgmPreview::vScroll1() const { return m_vScroll; }
QObject* frmDgmPreview::commandBarsFrame1() const { return m_strip; }

void frmDgmPreview::closeEvent(QCloseEvent* event) {
  Form_Unload();
  QWidget::closeEvent(event);
}

void frmDgmPreview::Form_Unload() {
  // Runs from both closeEvent and the destructor. The second run must do nothing: a newer preview
  // form may have set gPreviewPaneOpen in between, and clearing it again would mark that one as
  // closed.
  if (m_unloaded) return;
  m_unloaded = true;
  ObjectModelState& s = objectModelState();
  if (s.gPreviewPaneOpen) s.gPreviewPaneOpen = false;
}

void frmDgmPreview::hideAll() {
  m_frame2->hide();
  m_frame1->hide();
  m_rtf->hide();
  m_strip->hide();
  m_zoomIn->hide();
  m_zoomOut->hide();
  // Lets go of the old picture. Until the next load hasSizedPicture is false, so the zoom button
  // handlers do nothing.
  m_image->setPicture(qx::com::ObjectRef());
}

void frmDgmPreview::ClearPane() {
  hideAll();
  // Zero stands for no picture. takeAspectRatio cannot produce it, as its fallback is 1.
  m_frames.aspectRatio = 0;
}

void frmDgmPreview::takeAspectRatio() {
  const qint32 w = m_image->pictureWidth(), h = m_image->pictureHeight();
  // A picture of 2000 by 1000 gives 2.0, one of 1000 by 2000 gives 0.5. The test also keeps a zero
  // height out of the division.
  m_frames.aspectRatio = w >= 1 && h >= 1 ? double(w) / double(h) : 1.0;
}

void frmDgmPreview::showFitted() {
  // Needs the aspect ratio to be set already. The layout runs before the frames are shown, so they
  // appear in their final place.
  Form_Resize();
  m_frame1->show();
  m_frame2->show();
  if (m_image->hasSizedPicture()) {
    m_zoomIn->show();
    m_zoomOut->show();
    // The buttons and Frame2 are siblings, so without raising them the picture area could cover
    // them.
    m_zoomIn->raise();
    m_zoomOut->raise();
  }
}

void frmDgmPreview::ShowPicture(const QString& fileName, const QString& caption) {
  hideAll();
  // The pane has been emptied by now, so an empty name or the switched-off setting leaves it blank
  // with its title unchanged.
  if (fileName.isEmpty() || !startupSettings().gShowPicturesInOpenDialog) return;
  // The loading block: a failing step is skipped.
  m_image->hide();
  qx::com::ignoreComError([&] {
    // The target size is the frame of the last layout, in whole pixels. With 15 twips a pixel, a
    // width of 4510 twips gives 300.67, cut to 300.
    const double tx = std::nearbyint(qx::ui::twipsPerPixelX()), ty = std::nearbyint(qx::ui::twipsPerPixelY());
    const qint32 pixX = qint32(std::nearbyint(m_frames.frame2.width) / tx);
    const qint32 pixY = qint32(std::nearbyint(m_frames.frame2.height) / ty);
    const QVariant picture = qx::com::call(FileUtilsObject(), "QX_File_LoadPicture2",
                                           {fileName, true, pixX, pixY, 255, 255, 255});
    m_image->setPicture(qx::com::toObjectRef(picture));
  });
  // After a failed load the picture is still empty from hideAll: the ratio becomes 1.0 and
  // showFitted shows the frames without the zoom buttons.
  takeAspectRatio();
  m_image->show();
  // Raises to the caller when there is no preview pane, before the frames are shown.
  setPaneTitle(caption);
  showFitted();
}

void frmDgmPreview::ShowPreview(qint32 major, qint32 minor, qint32 id) {
  Q_UNUSED(major);
  Q_UNUSED(minor);
  hideAll();
  StartupSettingsState& s = startupSettings();
  Encyclopedia* ency = objectModelState().gEncyclopedia.get();
  if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  // Read outside the ignoring blocks: if this fails, the error reaches the caller while the
  // setting is still untouched.
  const bool wasReadOnly = ency->openObjectsAsReadOnly();
  // The read-only-open setting is put back on every way out from here on.
  struct Restore {
    Encyclopedia* ency;
    bool value;
    ~Restore() {
      // An error that leaves a destructor ends the program, so a failing restore is swallowed.
      qx::com::ignoreComError([&] { ency->setOpenObjectsAsReadOnly(value); });
    }
  } restore{ency, wasReadOnly};

  if (id <= 0 || !s.gShowPicturesInOpenDialog) return;

  // The loading block: a failing step is skipped and the next one runs.
  qx::com::ignoreComError([&] { ency->setOpenObjectsAsReadOnly(true); });
  qx::com::Ptr<Diagram> diagram;
  qx::com::ignoreComError([&] {
    // A variable of its own, so the parameter keeps its value whatever the call does with its
    // argument.
    qint32 ddId = id;
    const qx::com::ObjectRef found = ency->GetDiagramById(ddId);
    diagram = found.ptr<Diagram>();
  });
  // Reached when the lookup failed or found nothing. The message takes the place of the picture,
  // whose frames stay hidden.
  if (!diagram) {
    m_rtf->setPlainText(LocalString(128));
    m_rtf->show();
    return;
  }
  QString folder;
  qx::com::ignoreComError([&] {
    folder = qx::vb::CStr(
        qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder, false}));
  });
  // Made new and empty (never an existing file) in the program's temporary folder, and
  // readable by this user only: it receives a copy of a stored file.
  QString tempFile;
  // With 0 as the number, GetTempFileName picks a unique name and creates the file. A result of 0
  // means failure, and the empty name then tells the later steps that there is no file.
  if (!folder.isEmpty() && qx::win::GetTempFileName(folder, QStringLiteral("qx"), 0, &tempFile) != 0)
    QFile::setPermissions(tempFile, QFile::ReadOwner | QFile::WriteOwner);
  else
    tempFile.clear();
  // Deleted right after loading, and also when the copy or the load fails.
  struct RemoveFile {
    // A reference, not a copy: once tempFile is cleared after a successful removal, the destructor
    // has nothing left to do.
    const QString& path;
    ~RemoveFile() {
      if (!path.isEmpty()) QFile::remove(path);
    }
  } removeTemp{tempFile};
  QString stored;
  qx::com::ignoreComError([&] {
    stored = diagram->GetProperty(QStringLiteral("DGX File Name"));
    // The stored name points to the diagram, and the picture lies under the same name with another
    // ending: "D12.dgx" becomes "D12.WMF".
    stored.replace(QStringLiteral(".DGX"), QStringLiteral(".WMF"), Qt::CaseInsensitive);
  });
  qx::com::ignoreComError([&] {
    // The result code is not examined: a copy that fails shows as an empty picture.
    QVariantList args{stored, tempFile};
    ImfCall("QXFileExport", args);
  });
  m_image->hide();
  qx::com::ignoreComError([&] {
    if (tempFile.isEmpty()) return;
    m_image->setPicture(qx::com::toObjectRef(qx::com::call(FileUtilsObject(), "QX_File_LoadPicture", {tempFile})));
  });
  // The name is cleared only if the removal worked; otherwise removeTemp tries once more when the
  // method ends.
  if (!tempFile.isEmpty() && QFile::remove(tempFile)) tempFile.clear();
  takeAspectRatio();
  m_image->show();

  // Failures from here on reach the caller.
  setPaneTitle(diagramTitle(diagram.get()));
  showFitted();
}

QString frmDgmPreview::diagramTitle(Diagram* diagram) {
  // Builds titles such as "Orders (Flow)" from the name "Orders" and the type name "Flow".
  QString name = diagram->name();
  if (qxdesign().bIsBiDirectionalLanguageVersion() != 0) {
    QByteArray text = name.toUtf8();
    // The check gets a writable buffer whose size counts the closing NUL, so "AB" is passed as 3
    // bytes.
    text.append('\0');
    if (qxdesign().bIsRightToLeftTextDir(text.data(), qint32(text.size()), 0) != 0) {
      Application* application = objectModelState().gApplication.get();
      if (!application) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      // The conversion sees the name alone; the type name and the brackets are added afterwards.
      application->ConvertFromLeftToRight(name);
    }
  }
  return name + QStringLiteral(" (") + diagram->TypeName() + u')';
}

void frmDgmPreview::setPaneTitle(const QString& title) {
  QXDockSystem* dock = displayCalls().Dock();
  // Looked up anew for each title, so the form holds no pane pointer that could go stale. Of
  // several preview panes, the last one gets the title.
  qx::ui::DockingPane* pane = dock->GetPaneByID(dock->FindLastPaneByType(kPaneTypePreview));
  if (!pane) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  pane->setTitle(title);
}

// ---- layout, zoom and scroll ------------------------------------------------------------------

void frmDgmPreview::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void frmDgmPreview::readInner() {
  m_frames.innerLeft = 0;
  m_frames.innerTop = 0;
  m_frames.innerWidth = qx::ui::twipsX(width());
  m_frames.innerHeight = qx::ui::twipsY(height());
  // Only a form that is a window of its own can count as minimised; a docked one is reported as
  // not minimised.
  m_frames.minimised = isWindow() && isMinimized();
}

void frmDgmPreview::Form_Resize() {
  // The order matters: the size is read, the model computes from it and the current aspect ratio,
  // and the widgets follow.
  readInner();
  m_frames.layout();
  applyFrames();
}

void frmDgmPreview::applyFrames() {
  const PreviewFrames& f = m_frames;
  place(m_frame2, f.frame2);
  place(m_frame1, f.frame1);
  place(m_image, f.image);
  place(m_zoomIn, f.btnZoomIn);
  place(m_zoomOut, f.btnZoomOut);
  place(m_rtf, f.rtf);
  const auto bar = [](QScrollBar* w, const PreviewScrollBar& b) {
    const QSignalBlocker quiet(w);
    place(w, b.rect);
    // The range goes in before the value because Qt clips a value to the current range: with the
    // old range 0 to 100, a value of 150 would end as 100.
    w->setRange(b.min, b.max);
    w->setPageStep(b.largeChange);
    w->setValue(b.value);
    w->setVisible(b.visible);
    if (b.visible) w->raise();
  };
  bar(m_hScroll, f.hScroll);
  bar(m_vScroll, f.vScroll);
  // Raised after the scroll bars, so the buttons end up on top of them.
  m_zoomIn->raise();
  m_zoomOut->raise();
}

void frmDgmPreview::scrolled(bool horizontal, int value) {
  // The model takes the value first; the bar itself is then set from the model again, along with
  // everything else.
  m_frames.setScrollValue(horizontal ? m_frames.hScroll : m_frames.vScroll, value);
  applyFrames();
}

void frmDgmPreview::Form_KeyUp(qint32 keyCode) {
  m_frames.keyUp(keyCode);
  applyFrames();
}

bool frmDgmPreview::Form_KeyDown(qint32 keyCode, bool modifier) {
  const bool consumed = m_frames.keyDown(keyCode, modifier);
  if (consumed) applyFrames();
  return consumed;
}

void frmDgmPreview::btnZoomIn_Click() {
  // The buttons share the path of F11 and F12. The test is needed because the method is public and
  // can be called while the button is hidden.
  if (m_image->hasSizedPicture()) Form_KeyUp(PreviewFrames::KeyZoomIn);
}

void frmDgmPreview::btnZoomOut_Click() {
  if (m_image->hasSizedPicture()) Form_KeyUp(PreviewFrames::KeyZoomOut);
}

bool frmDgmPreview::handleKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  bool modifier = false;
  const qint32 code = keyCodeOf(*key, &modifier);
  if (!code) return false;
  if (code == PreviewFrames::KeyZoomIn || code == PreviewFrames::KeyZoomOut) {
    // Zooming happens on the release. Qt also sends releases while a key repeats; these are
    // swallowed, so holding F11 zooms once.
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) Form_KeyUp(code);
    return true;
  }
  // A press that the model does not use is passed on, so Tab can still move the focus.
  if (event->type() == QEvent::KeyPress) return Form_KeyDown(code, modifier);
  // Releases of the scrolling keys stop here without any action, whether or not their press was
  // used.
  return true;
}

bool frmDgmPreview::event(QEvent* event) {
  // Tab reaches the pane's key handling before focus moves on.
  if (handleKey(event)) return true;
  return QWidget::event(event);
}

bool frmDgmPreview::eventFilter(QObject* watched, QEvent* event) {
  // A used key does not reach the watched control. An unused one does, and if the control ignores
  // it, Qt offers it to the parents, so handleKey may see it again.
  if (handleKey(event)) return true;
  return QWidget::eventFilter(watched, event);
}

}  // namespace qx::main
