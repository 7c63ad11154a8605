#pragma once
// The property editor control "QXPropertyEditor.QXPropertyEditor" that the properties pane hosts:
// a grid of the selected item's name and properties. The host sets "Encyclopedia",
// "SelectedId", "SaveEnabled", "ApplyEnabled", "dClass", "dType", "ContainingDiagram",
// "bIsBrowserReadOnly" and "IsRtlDirection" and calls Refresh; "SelectedId" -1 (or any id of 0
// or less) clears the grid.
//
// A definition's properties come from the engine (QXFindAttrNameAndValueExt over a read-only
// handle, labelled and typed by the metamodel; invisible ones are left out); they can be edited
// when Save or Apply is enabled and the browsers are not read-only. Save and Apply lock the
// definition, write the changed properties (QXSetAttribute), save and unlock it; a changed name
// is written with QXRenameDefinition and raises DoUpdateAfterRename. Save then reads the item
// again; Apply keeps the grid as typed. When the engine refuses (the item is locked by another
// session, a value it does not take) the grid keeps the typed values and shows the engine's
// message. Diagrams and symbols show their name, type and properties, read-only.
//
// The buttons "Advanced..." and "Referenced by..." raise DoAdvancedEdit and DoReferencedBy.
// The control's own texts are its own (not localised by the program).
#include "platform/com/Object.h"
#include "platform/ui/ControlExtender.h"

#include <QList>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qx::engine {

class QXPropertyEditor : public qx::com::Object, public qx::ui::HostedControl {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia WRITE setEncyclopedia)
  Q_PROPERTY(qint32 SelectedId READ selectedId WRITE setSelectedId)
  Q_PROPERTY(bool SaveEnabled READ saveEnabled WRITE setSaveEnabled)
  Q_PROPERTY(bool ApplyEnabled READ applyEnabled WRITE setApplyEnabled)
  Q_PROPERTY(qint32 dClass READ itemClass WRITE setItemClass)
  Q_PROPERTY(qint32 dType READ itemType WRITE setItemType)
  Q_PROPERTY(qint32 ContainingDiagram READ containingDiagram WRITE setContainingDiagram)
  Q_PROPERTY(bool bIsBrowserReadOnly READ browserReadOnly WRITE setBrowserReadOnly)
  Q_PROPERTY(bool IsRtlDirection READ rtl WRITE setRtl)
  Q_PROPERTY(qint32 OpenDefinitionHandle READ openDefinitionHandle WRITE setOpenDefinitionHandle)

 public:
  QXPropertyEditor();
  ~QXPropertyEditor() override;

  QWidget* controlWidget() override;

  qx::com::ObjectRef encyclopedia() const { return m_encyclopedia; }
  void setEncyclopedia(const qx::com::ObjectRef& e) { m_encyclopedia = e; }
  qint32 selectedId() const { return m_selectedId; }
  void setSelectedId(qint32 id);
  bool saveEnabled() const { return m_saveEnabled; }
  void setSaveEnabled(bool v) { m_saveEnabled = v; }
  bool applyEnabled() const { return m_applyEnabled; }
  void setApplyEnabled(bool v) { m_applyEnabled = v; }
  qint32 itemClass() const { return m_class; }
  void setItemClass(qint32 v) { m_class = v; }
  qint32 itemType() const { return m_type; }
  void setItemType(qint32 v) { m_type = v; }
  qint32 containingDiagram() const { return m_containingDiagram; }
  void setContainingDiagram(qint32 v) { m_containingDiagram = v; }
  bool browserReadOnly() const { return m_browserReadOnly; }
  void setBrowserReadOnly(bool v) { m_browserReadOnly = v; }
  bool rtl() const { return m_rtl; }
  void setRtl(bool v);
  // A handle of the selected definition that the caller holds open: the next Refresh reads
  // the definition through it instead of opening it once more (an item is read whole, its
  // name of any length included), and leaves it open. Taken by that Refresh only.
  qint32 openDefinitionHandle() const { return m_openDefinitionHandle; }
  void setOpenDefinitionHandle(qint32 handle) { m_openDefinitionHandle = handle; }

  // Reads the item again and shows it.
  Q_INVOKABLE void Refresh();

  // What the grid shows, row by row (tests and the pane's users read it).
  struct Row {
    QString name;   // the engine's property name ("" for the item's name row)
    QString label;  // what the grid shows as the title
    QString value;  // the value as shown (typed values included)
    bool editable = false;
  };
  QList<Row> rows() const;
  // Types a value into the row with that title (as the user does); false when there is none
  // or it cannot be edited.
  bool typeValue(const QString& label, const QString& value);
  // The buttons, as the user clicks them; false when the button is disabled.
  bool save();
  bool apply();
  void advancedEdit() { emit DoAdvancedEdit(); }
  void referencedBy() { emit DoReferencedBy(); }
  // The message shown under the grid (the engine's refusal of a save), "" for none.
  QString message() const;

 signals:
  void DoUpdateAfterRename();
  void DoAdvancedEdit();
  void DoReferencedBy();

 private:
  struct Entry {
    QString name;
    QString label;
    QString original;
    bool editable = false;
  };
  void clearGrid();
  void readDefinition(qint32 given);
  void readOtherItem();
  void fillGrid();
  bool write(bool reread);
  void updateButtons();
  QString shownValue(int row) const;
  bool editingAllowed() const;

  qx::com::ObjectRef m_encyclopedia;
  qint32 m_selectedId = 0;
  bool m_saveEnabled = false;
  bool m_applyEnabled = false;
  qint32 m_class = 0;
  qint32 m_type = 0;
  qint32 m_containingDiagram = 0;
  bool m_browserReadOnly = false;
  bool m_rtl = false;
  qint32 m_openDefinitionHandle = 0;
  QList<Entry> m_entries;

  QPointer<QWidget> m_widget;
  QTableWidget* m_table = nullptr;
  QLabel* m_message = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_apply = nullptr;
  QPushButton* m_advanced = nullptr;
  QPushButton* m_referencedBy = nullptr;
  bool m_filling = false;
};

}  // namespace qx::engine
