#pragma once
// PartVisBackEnd.clsPartVis: compares the items of two workspaces of the open encyclopedia
// and shows what differs. compareWorkspaces is the comparison itself: the items one
// workspace has and the other has not, and those whose name, properties or (symbols) place
// and size differ, with each differing property's two values.
#include "platform/com/Object.h"
#include "platform/engine/EngineError.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qx::engine {

class Encyclopedia;

struct WorkspaceDifference {
  enum class Kind { Added, Deleted, Changed };
  struct Property {
    QString name, before, after;  // before: in the workspace compared against
  };
  Kind kind = Kind::Changed;
  qint32 itemClass = 0, type = 0, ddId = 0;
  QString typeName, name;
  QList<Property> properties;  // Changed only, by name
};

// The items of workspace `now` against workspace `before`: Added (only in `now`), Deleted
// (only in `before`), Changed. A diagram id in scope limits both sides to that diagram and
// its symbols; 0 compares every item. Ordered by class, type name, name and id. Unknown
// workspaces and database failures answer nothing with *err filled.
QList<WorkspaceDifference> compareWorkspaces(Encyclopedia& ency, qint32 before, qint32 now, qint32 scope,
                                             Error* err = nullptr);

class WorkspaceComparison : public qx::com::Object {
  Q_OBJECT
  // Must be True for Visualize to compare workspaces (the only comparison offered).
  Q_PROPERTY(bool WorkspaceCompare MEMBER WorkspaceCompare)
  // Why the last Visualize showed nothing ("" when it showed the comparison).
  Q_PROPERTY(QString sSrvrErrMsg MEMBER sSrvrErrMsg)
 public:
  bool WorkspaceCompare = false;
  QString sSrvrErrMsg;
  // One comparison to make: the diagram (0: the whole workspace) and its name, in the current
  // workspace against the workspace whose id is item.
  Q_INVOKABLE void AddQXObject(const QVariant& ddId, const QString& name, const QVariant& item);
  // 2 compares the items and their properties, the one comparison made here: any value is
  // taken as 2.
  Q_INVOKABLE void SetCmpFlag(qint32 flag);
  // Makes the comparisons added and shows them in one window; sSrvrErrMsg says why not.
  Q_INVOKABLE void Visualize();

 private:
  struct Request {
    qint32 ddId = 0;
    QString name;
    qint32 workspace = 0;
  };
  QList<Request> requests_;
};

}  // namespace qx::engine
