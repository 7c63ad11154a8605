#pragma once
// The properties pane (docking-pane type 1): the one item selected in a browser or on a diagram
// shown in the hosted property editor ("QXPropertyEditor.QXPropertyEditor", added at run time
// as "xmlprops"), or, with -OldPropertyGrid, as a fixed read-only view of a definition in the
// property grid. A text box (ctlRTF) shows notices instead of the editor. Exactly one of the
// text box and the editor (grid) is visible, or neither while an item is set up.
//
// The pane-form contract: ChangeDetail(class, type, id), ClearDetail(text),
// RefreshPropertyEditor (DetailPane); controls PropertyGrid1, Frame1, ctlRTF, ctlImage.
// The editor's events DoUpdateAfterRename, DoAdvancedEdit and DoReferencedBy reach the
// members QXPropertyEditEvents_<event>.
#include "main/infrastructure/PaneInterfaces.h"
#include "platform/com/Events.h"
#include "platform/com/Object.h"
#include "platform/ui/ControlExtender.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

class QFrame;
class QPlainTextEdit;

namespace qx::ui {
class DockingPane;
class PropertyGrid;
}  // namespace qx::ui

namespace qx::main {

// The image box of the pane's frame: its Picture can be emptied by name.
class FDetailImage : public QLabel {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Picture READ picture WRITE setPicture)
 public:
  using QLabel::QLabel;
  qx::com::ObjectRef picture() const { return m_picture; }
  void setPicture(const qx::com::ObjectRef& p);

 private:
  qx::com::ObjectRef m_picture;
};

class FDetail : public QWidget, public DetailPane {
  Q_OBJECT
  Q_PROPERTY(QObject* PropertyGrid1 READ propertyGrid1)
  Q_PROPERTY(QObject* Frame1 READ frame1)
  Q_PROPERTY(QObject* ctlRTF READ ctlRTF)
  Q_PROPERTY(QObject* ctlImage READ ctlImage)

 public:
  // Loads the form (Form_Load): raises the editor's creation failure (429 when the editor is
  // not registered) to the code that opens the pane.
  explicit FDetail(QWidget* parent = nullptr);
  ~FDetail() override;

  Q_INVOKABLE void ChangeDetail(qint32 lngClass, qint32 lngType, qint32 lngDDID) override;
  Q_INVOKABLE void ClearDetail(const QString& strText) override;
  Q_INVOKABLE void RefreshPropertyEditor() override;

  // The property editor's events.
  Q_INVOKABLE void QXPropertyEditEvents_DoUpdateAfterRename();
  Q_INVOKABLE void QXPropertyEditEvents_DoAdvancedEdit();
  Q_INVOKABLE void QXPropertyEditEvents_DoReferencedBy();

  QObject* propertyGrid1() const override;
  QObject* frame1() const override;
  QObject* ctlRTF() const override;
  QObject* propertyEditor() const override;
  QObject* ctlImage() const override;

  // The parts as the form holds them.
  qx::ui::PropertyGrid* grid() const { return m_grid; }
  QPlainTextEdit* messageBox() const { return m_rtf; }
  qx::ui::ControlExtender* editorExtender() const { return m_ctlPropertyEdit.data(); }
  QObject* editor() const { return m_editor.get(); }
  // The grid pack's resource library for the "Locale" setting (the install folder and
  // "SuitePro.Resource<locale>.dll"); only the path is kept, no library is loaded from it.
  QString gridResourceFile() const { return m_gridResourceFile; }
  // The form variables.
  QString itemName() const { return m_strItemName; }
  QString itemType() const { return m_strItemType; }
  qint32 itemId() const { return m_lngItemId; }

  // The legacy grid's helpers.
  static QString FormatDateText(const QString& text);
  static QString FormatTimeText(const QString& text);
  // A command link of the legacy grid clicked (100 open, 101 referenced by).
  void PropertyGrid1_CommandLinkClick(qint32 linkId);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetFormCaption();
  void LoadGridLanguageResource();
  void Form_Resize();
  void Form_Unload();
  // definition: the definition shown, Nothing for a diagram or a symbol.
  void BuildLegacyGrid(const qx::com::ObjectRef& definition, qint32 id);
  QString GetAttributeLabel(const qx::com::ObjectRef& definition, const QString& name);
  qx::ui::DockingPane* propertiesPane();
  void showEditor(bool visible);
  bool legacy() const;

  QPlainTextEdit* m_rtf;
  qx::ui::PropertyGrid* m_grid;
  QFrame* m_frame;
  FDetailImage* m_image;
  QPointer<qx::ui::ControlExtender> m_ctlPropertyEdit;
  qx::com::ObjectRef m_editor;  // QXPropertyEditEvents: the editor object
  qx::com::EventConnection m_editorEvents;
  QString m_gridResourceFile;
  QString m_strItemName;
  QString m_strItemType;
  qint32 m_lngItemId = 0;
  bool m_unloaded = false;
};

// Makes a loaded FDetail (for the pane neighbours' NewForm("FDetail")).
QWidget* NewDetailForm();

}  // namespace qx::main
