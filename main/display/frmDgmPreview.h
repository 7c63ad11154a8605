#pragma once
// The preview pane (docking-pane type 13): the stored picture of the diagram selected in the
// browsers, or a picture file, fitted into the pane and zoomed and scrolled with the buttons
// "+" and "-", F11 and F12, the scroll bars and the keys; a text box (ctlRTF) shows messages
// instead. The geometry is kept by PreviewFrames; the widgets follow it.
//
// The pane-form contract: ShowPreview(major, minor, id), ShowPicture(fileName, caption),
// ClearPane (PreviewPane); controls Frame1 and ctlRTF (and the others under
// their names). gPreviewPaneOpen is set while the form is loaded.
#include "main/infrastructure/PaneInterfaces.h"
#include "main/display/PreviewFrames.h"

#include "platform/com/Object.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QPlainTextEdit;
class QScrollBar;
class QToolButton;

namespace qx::main {

// The image control: shows its Picture stretched to its own size.
class PreviewImage : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Picture READ picture WRITE setPicture)
 public:
  using QWidget::QWidget;
  qx::com::ObjectRef picture() const { return m_picture; }
  void setPicture(const qx::com::ObjectRef& picture);
  // The picture's own width and height (HIMETRIC); 0 without a picture.
  qint32 pictureWidth() const { return m_width; }
  qint32 pictureHeight() const { return m_height; }
  bool hasSizedPicture() const { return m_width > 0 && m_height > 0; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qx::com::ObjectRef m_picture;
  QImage m_image;
  qint32 m_width = 0, m_height = 0;
};

class Diagram;

class frmDgmPreview : public QWidget, public PreviewPane {
  Q_OBJECT
  Q_PROPERTY(QObject* Frame1 READ frame1)
  Q_PROPERTY(QObject* Frame2 READ frame2)
  Q_PROPERTY(QObject* ctlImage READ ctlImage)
  Q_PROPERTY(QObject* ctlRTF READ ctlRTF)
  Q_PROPERTY(QObject* btnZoomIn READ btnZoomIn)
  Q_PROPERTY(QObject* btnZoomOut READ btnZoomOut)
  Q_PROPERTY(QObject* HScroll1 READ hScroll1)
  Q_PROPERTY(QObject* VScroll1 READ vScroll1)
  Q_PROPERTY(QObject* CommandBarsFrame1 READ commandBarsFrame1)

 public:
  static constexpr const char* kFormClass = "frmDgmPreview";
  static constexpr qint32 kPaneTypePreview = 13;

  // Loads the form (Form_Load).
  explicit frmDgmPreview(QWidget* parent = nullptr);
  ~frmDgmPreview() override;

  Q_INVOKABLE void ShowPreview(qint32 major, qint32 minor, qint32 id) override;
  Q_INVOKABLE void ShowPicture(const QString& fileName, const QString& caption) override;
  Q_INVOKABLE void ClearPane() override;

  QObject* frame1() const override;
  QObject* frame2() const;
  QObject* ctlImage() const;
  QObject* ctlRTF() const override;
  QObject* btnZoomIn() const;
  QObject* btnZoomOut() const;
  QObject* hScroll1() const;
  QObject* vScroll1() const;
  QObject* commandBarsFrame1() const;

  // The geometry as the pane holds it, and the parts.
  const PreviewFrames& frames() const { return m_frames; }
  PreviewImage* image() const { return m_image; }
  QPlainTextEdit* messageBox() const { return m_rtf; }
  QScrollBar* horizontalBar() const { return m_hScroll; }
  QScrollBar* verticalBar() const { return m_vScroll; }

  // The layout (Form_Resize), the key handling (key-up zooms, key-down scrolls; true when the
  // key was consumed) and the buttons, as the events run them.
  void Form_Resize();
  void Form_KeyUp(qint32 keyCode);
  bool Form_KeyDown(qint32 keyCode, bool modifier);
  void btnZoomIn_Click();
  void btnZoomOut_Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Unload();
  // Hides the picture area and the text box and empties the picture (ClearPane without
  // forgetting the aspect ratio).
  void hideAll();
  // The picture's aspect ratio: width by height, 1 when it reports no positive size.
  void takeAspectRatio();
  void setPaneTitle(const QString& title);
  QString diagramTitle(Diagram* diagram);
  // Runs the layout and shows the frames, and the zoom buttons when there is a picture.
  void showFitted();
  // The pane's inner area into the frame model.
  void readInner();
  // The widgets placed and shown as the frame model says.
  void applyFrames();
  void scrolled(bool horizontal, int value);
  // A key event of the pane or one of its controls: handled as the key tables say.
  bool handleKey(QEvent* event);

  PreviewFrames m_frames;
  QWidget* m_strip;
  QFrame* m_frame2;
  QWidget* m_frame1;
  PreviewImage* m_image;
  QToolButton* m_zoomIn;
  QToolButton* m_zoomOut;
  QScrollBar* m_hScroll;
  QScrollBar* m_vScroll;
  QPlainTextEdit* m_rtf;
  bool m_unloaded = false;
};

// A new, loaded preview form (for the program's registry of pane forms).
QWidget* NewPreviewForm();

}  // namespace qx::main
