#pragma once
// Small stand-ins for the object model's neighbours that are not built yet: the open
// Encyclopedia as far as the internal data reads it, and the main module's encyclopedia opens of
// the delayed automatic open.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/Object.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qx::main::test {

// The open Encyclopedia's wrapper counts.
class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  qint32 definitions = 0;
  qint32 diagrams = 0;
  qint32 DefinitionCount() const override { return definitions; }
  qint32 DiagramCount() const override { return diagrams; }
};

// The main module's opens: each call recorded as "Reopen <folder>" / "Open <folder>"; the
// reopen answers reopenAnswer; opening sets gEncyclopedia to `opened` when that is set.
class FakeOpens : public ApplicationOpens {
 public:
  QStringList calls;
  bool reopenAnswer = true;
  bool reopenOpens = true;  // the reopen (when it answers True) leaves `opened` open
  qx::com::Ptr<Encyclopedia> opened;
  bool ReopenLastEncyclopedia(const QString& folder) override {
    calls << QStringLiteral("Reopen ") + folder;
    if (reopenAnswer && reopenOpens) objectModelState().gEncyclopedia = opened;
    return reopenAnswer;
  }
  void OpenEncyclopedia(const QString& folder) override {
    calls << QStringLiteral("Open ") + folder;
    objectModelState().gEncyclopedia = opened;
  }
};

}  // namespace qx::main::test
