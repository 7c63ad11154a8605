#pragma once
// What the object model asks of the object-history pane (frmObjectHistory, a form of a floor
// above it): the form implements this interface, and QXUI and the Application reach the form
// they hold through paneOf<ObjectHistoryPane>(form) (PaneInterfaces.h: 91 for no form, 438 for
// a form that is no history pane).
#include <QString>
#include <QtGlobal>

namespace qx::main {

class ObjectHistoryPane {
 public:
  virtual ~ObjectHistoryPane() = default;
  virtual void Redraw() = 0;
  // True while the pane merges: it then takes no filter.
  virtual bool MergeMode() = 0;
  virtual void Update(const QString& filter) = 0;
  virtual void MergeInit2(qint32 first, qint32 second, const QString& text, bool flag, qint16 number) = 0;
  // The services engine's active change request became crId.
  virtual void ActiveCRChanged(const QString& crId) = 0;
  // Shows the history of that one item (the filter's context becomes the item).
  virtual void ShowItem(qint32 ddId) { Q_UNUSED(ddId); }
};

}  // namespace qx::main
