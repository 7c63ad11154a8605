#pragma once
// The Customize dialog of the command bars (what executing control 35001 opens): shows and
// hides toolbars, adds controls of the catalogue to a bar, moves controls within a bar and to
// another bar, removes them, and puts a bar back as it was when the dialog opened. Every
// change goes through the model, so the views follow it.
#include "platform/com/Object.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QComboBox;
class QListWidget;
class QPushButton;

namespace qx::ui {

class CommandBar;
class CommandBarControl;
class CommandBars;

class CustomizeDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CustomizeDialog(CommandBars* root, QWidget* parent = nullptr);
  ~CustomizeDialog() override;

  // Widgets by object name: barList, barControls, categories, commands, moveTarget and the
  // buttons btnAdd, btnRemove, btnUp, btnDown, btnMove, btnReset, btnClose.
  QListWidget* barList() const { return m_bars; }
  QListWidget* barControls() const { return m_controls; }
  QListWidget* commands() const { return m_commands; }
  QComboBox* categories() const { return m_categories; }
  QComboBox* moveTarget() const { return m_moveTarget; }
  // The bar chosen in barList.
  CommandBar* currentBar() const;

 private:
  void fillBars();
  void fillControls();
  void fillCommands();
  CommandBarControl* currentControl() const;
  void addCommand();
  void removeControl();
  void moveControl(int delta);
  void moveToBar();
  void resetBar();

  CommandBars* m_root;
  QList<qx::com::Ptr<CommandBar>> m_editable;
  QHash<const CommandBar*, QList<qx::com::Ptr<CommandBarControl>>> m_snapshot;
  QListWidget* m_bars;
  QListWidget* m_controls;
  QListWidget* m_commands;
  QComboBox* m_categories;
  QComboBox* m_moveTarget;
};

}  // namespace qx::ui
