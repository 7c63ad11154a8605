#pragma once
// The toolbar and menu system of the main window (its ATB): the program's model of the user
// interface beside the main window's command-bar control. It holds the main tool collection
// (every tool by name, band name MAINTOOLS), the bands, and the pool of ids for the tools made
// at run time. The tools register their pictures in the command bars' icon collection, which
// the main window shares with its image manager.
//
// There is one instance, made by the main window with its command-bar control:
//   auto atb = qx::com::makePtr<QXToolbar>(commandBars.get());
//   atb->Tools()->add(1201, "QXIDM_1201");
//   atb->Bands()->Add("Standard", 0)->Tools()->add(1201, "QXIDM_1201");
#include "Object.h"
#include "ToolIdPool.h"

#include <QString>

namespace qx::ui {
class CommandBars;
class ImageManagerIcons;
}  // namespace qx::ui

namespace qx::main {

class QXToolbarBands;
class QXToolbarTools;

class QXToolbar : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("QXToolbarBands.h")
  Q_MOC_INCLUDE("QXToolbarTools.h")
  Q_MOC_INCLUDE("commandbars/CommandBars.h")
  Q_PROPERTY(qx::ui::CommandBars* m_objToolBar READ m_objToolBar WRITE setToolBar)
  Q_PROPERTY(qx::main::QXToolbarBands* Bands READ Bands)
  Q_PROPERTY(qx::main::QXToolbarTools* Tools READ Tools)

 public:
  // Binds the command-bar control (may be null) and, to it, the tools and the bands; the
  // tool-id pool is not seeded.
  explicit QXToolbar(qx::ui::CommandBars* commandBars = nullptr);
  ~QXToolbar() override;

  qx::ui::CommandBars* m_objToolBar() const { return m_toolBar.get(); }
  void setToolBar(qx::ui::CommandBars* commandBars);
  // All bands and the main tools; each is made on first use and the same afterwards.
  QXToolbarBands* Bands() const;
  QXToolbarTools* Tools() const;
  // The next free id of the tool-id pool; -1 when the pool is not seeded or has run out.
  Q_INVOKABLE qint32 GetNextInternalToolID();

  // ---- program only ---------------------------------------------------------------------
  // Binds the main tools (emptied) to the control's catalogue and the bands to its menu bar,
  // the control and the catalogue: done at creation and again at each toolbar-file load.
  void bindCollections();
  // The collection in which the tools' pictures are registered: the command bars' icons.
  qx::ui::ImageManagerIcons* iconCollection() const;
  ToolIdPool& toolIdPool() { return m_toolIds; }

 private:
  qx::com::Ptr<qx::ui::CommandBars> m_toolBar;
  mutable qx::com::Ptr<QXToolbarBands> m_bands;
  mutable qx::com::Ptr<QXToolbarTools> m_tools;
  ToolIdPool m_toolIds;
};

}  // namespace qx::main
