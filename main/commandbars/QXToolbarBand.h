#pragma once
// A band: a named group of tools shown as one command bar (a toolbar, the menu bar, or a
// pop-up bar that a pop-up tool opens). It wraps the bar and owns the band's tool collection,
// which answers from the bar's controls.
//
// Band types (TypeX): 0 toolbar, 1 menu bar, 2 pop-up bar; read from the bar's own type (menu
// bar 0 reads 1, pop-up 2 reads 2, any other 0); a band without a bar reads 2.
// Docking areas (DockingArea) are flags of the bar's position: 1 top (and any position not
// listed), 2 bottom, 4 left, 8 right, 16 floating, 32 pop-up (also a band without a bar).
//
// A band without a bar (a toolbar file's band whose bar is missing) answers defaults: it is
// visible, neither customisable nor closeable, and its caption is its name.
#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::ui {
class CommandBar;
}

namespace qx::main {

class QXToolbar;
class QXToolbarTool;
class QXToolbarTools;

// The docking-area flag of a bar position, and the position of a flag.
qint32 DockingAreaForPosition(qint32 position);
qint32 PositionForDockingArea(qint32 area);
// The band type of a bar type.
qint32 BandTypeForBarType(qint32 barType);

class QXToolbarBand : public qx::com::Object {
  Q_OBJECT
  Q_MOC_INCLUDE("main/commandbars/QXToolbarTools.h")
  Q_MOC_INCLUDE("platform/ui/commandbars/CommandBar.h")
  Q_PROPERTY(bool IsCustomizable READ IsCustomizable WRITE setIsCustomizable)
  Q_PROPERTY(qx::main::QXToolbarTools* Tools READ Tools)
  Q_PROPERTY(qint32 TypeX READ TypeX WRITE setTypeX)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisible)
  Q_PROPERTY(bool Customizable READ Customizable WRITE setCustomizable)
  Q_PROPERTY(bool Closeable READ Closeable WRITE setCloseable)
  Q_PROPERTY(bool Wrappable READ Wrappable WRITE setWrappable)
  Q_PROPERTY(QString BandName READ BandName)
  Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
  Q_PROPERTY(qint32 DockingArea READ DockingArea WRITE setDockingArea)
  Q_PROPERTY(qx::ui::CommandBar* Band READ Band)

 public:
  QXToolbarBand();
  ~QXToolbarBand() override;

  bool IsCustomizable() const;
  void setIsCustomizable(bool on);
  // The band's tools, made when first asked for.
  QXToolbarTools* Tools() const;
  qint32 TypeX() const;
  void setTypeX(qint32) {}
  bool Visible() const;
  void setVisible(bool on);
  // The bar's customisable flag; raises 91 without a bar.
  bool Customizable() const;
  void setCustomizable(bool on);
  bool Closeable() const;
  void setCloseable(bool on);
  bool Wrappable() const { return false; }
  void setWrappable(bool) {}
  QString BandName() const { return m_bandName; }
  QString Caption() const;
  void setCaption(const QString& caption);
  qint32 DockingArea() const;
  void setDockingArea(qint32 area);
  Q_INVOKABLE void Refresh();
  // Binds the band to its name and bar (which may be null).
  Q_INVOKABLE void Init(const QString& name, qx::ui::CommandBar* bar);
  // The tool of that name on this band or on a band below it (through pop-up tools); with
  // nested False, parentTool receives the tool of this band under which it was found
  // (Nothing when it stands on this band). Nothing when there is none.
  Q_INVOKABLE qx::com::ObjectRef FindToolInSubBands(const QString& name, QVariant& parentTool, bool nested = false);
  // Replaces this band's tools by copies of the other band's tools (except ids 9400 and
  // 9401), with their pictures and styles.
  Q_INVOKABLE void ReplaceTools(qx::main::QXToolbarBand* other);
  qx::ui::CommandBar* Band() const { return m_bar.get(); }
  // Unchecks the band's tools and those of the bands below; callers pass -1, False, 2 and an
  // empty variable. firstOnly handles only the first tool of each band.
  Q_INVOKABLE void UncheckAll(qint32 reserved, bool firstOnly, qint32 mode, QVariant& collected);

  // ---- program only ---------------------------------------------------------------------
  // The bar id of the band bar; 0 without a bar.
  qint32 BarID() const;
  qx::com::Ptr<QXToolbarTool> findToolInSubBands(const QString& name, qx::com::Ptr<QXToolbarTool>* parentTool,
                                                 bool nested);
  void setToolbar(QXToolbar* toolbar);
  QXToolbar* toolbar() const { return m_toolbar.get(); }

 private:
  void uncheckAll(qint32 reserved, bool firstOnly, qint32 mode, QVariant& collected);
  qx::com::Ptr<qx::ui::CommandBar> m_bar;
  mutable qx::com::Ptr<QXToolbarTools> m_tools;
  QString m_bandName;
  qx::com::WeakPtr<QXToolbar> m_toolbar;
};

}  // namespace qx::main
