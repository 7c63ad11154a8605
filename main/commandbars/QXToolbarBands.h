#pragma once
// All bands of the toolbar, keyed by band name without regard to case, in the order they were
// added. Bound to the command-bar control, its menu bar and its catalogue of designed controls
// at the toolbar's set-up and again at each toolbar-file load.
//
// Band names in use: toolbar names ("Standard", "Draw" ...), the colour-picker bands, pop-up
// bands "id_" + normalised caption, backup bands (band name + "Backup"); the main menu bar's
// band is named by string 55910.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::ui {
class CommandBar;
class CommandBarControl;
class CommandBarControls;
class CommandBars;
}  // namespace qx::ui

namespace qx::com {
class Collection;
}

namespace qx::main {

class QXToolbar;
class QXToolbarBand;

class QXToolbarBands : public qx::com::Object {
  Q_OBJECT
  Q_CLASSINFO("DefaultMember", "Item")
  Q_MOC_INCLUDE("main/commandbars/QXToolbarBand.h")
  Q_PROPERTY(qint32 Count READ Count)

 public:
  QXToolbarBands();
  ~QXToolbarBands() override;

  // The band of that name (an existing one is returned as it is, whatever its type), else a
  // new one: band type 2 a pop-up band over a pop-up control of the catalogue with that id
  // (made when missing; popupKind 1 makes the second kind), which needs a tool id (0 gives
  // nothing); type 1 with the main menu's name the menu bar; any other a new toolbar.
  Q_INVOKABLE qx::main::QXToolbarBand* Add(const QString& name, qint32 bandType, qint32 toolID = 0,
                                           qint32 popupKind = 0);
  // The first band, in the order added, whose Caption equals the title exactly; nothing when none.
  Q_INVOKABLE qx::main::QXToolbarBand* GetBandFromCommandBarTitle(const QString& title) const;
  // By name or 0-based position; a band that is not there raises the collection's error.
  Q_INVOKABLE qx::main::QXToolbarBand* Item(const QVariant& index) const;
  qint32 Count() const;
  // Removes a pop-up band always (with its pop-up control), any other band only with
  // deleteBar; deleteBar also deletes the band's bar. Nothing happens for a band not there.
  Q_INVOKABLE void Remove(const QVariant& index, bool deleteBar = false);
  // Docks the standard toolbars side by side (bars that are missing are left out silently).
  Q_INVOKABLE void ConfigureDefaultBandLayout();
  QVariantList enumerate() const override;

  // ---- program only ---------------------------------------------------------------------
  void Init(qx::ui::CommandBar* menuBar, qx::ui::CommandBars* commandBars, qx::ui::CommandBarControls* catalogue);
  // For the toolbar-file reader: an existing band as it is, else a band over the pop-up
  // control of that name (none: nothing, reported with -QAReporting), the menu bar (the main
  // menu's name) or the listed bar titled caption (none: a band without a bar); its Caption
  // becomes caption.
  QXToolbarBand* AddFromFile(const QString& name, const QString& caption, bool isPopup);
  // The band of that name; null when there is none.
  QXToolbarBand* find(const QString& name) const;
  void setToolbar(QXToolbar* toolbar);
  QXToolbar* toolbar() const { return m_toolbar.get(); }
  qx::ui::CommandBars* commandBars() const { return m_commandBars.get(); }

 private:
  void removeBand(QXToolbarBand* band, bool deleteBar);
  // The catalogue's pop-up control (type 3 or 4) whose Parameter is the name; null when none.
  qx::ui::CommandBarControl* popupControl(const QString& name) const;
  qx::com::Ptr<QXToolbarBand> newBand() const;
  QXToolbarBand* store(const qx::com::Ptr<QXToolbarBand>& band, const QString& name);
  // The band for an index (name or 0-based position); null when there is none.
  QXToolbarBand* lookup(const QVariant& index) const;

  qx::com::Ptr<qx::com::Collection> m_bands;
  qx::com::Ptr<qx::ui::CommandBars> m_commandBars;
  qx::com::Ptr<qx::ui::CommandBar> m_menuBar;
  qx::com::Ptr<qx::ui::CommandBarControls> m_catalogue;
  qx::com::WeakPtr<QXToolbar> m_toolbar;
};

}  // namespace qx::main
