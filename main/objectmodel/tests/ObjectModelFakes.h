#pragma once
// Small stand-ins for the object model's neighbours that are not built yet: the IQXImf object
// an Application holds, the open Encyclopedia as far as the internal data reads it, and the main
// module's encyclopedia opens of the delayed automatic open.
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/Object.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qx::main::test {

// IQXImf: records QXShowWindowFrame and names the program file.
class FakeImf : public qx::com::Object {
  Q_OBJECT
 public:
  QStringList calls;
  qint32 frameAnswer = 0;
  QString programFile = QStringLiteral("/opt/modelhall/bin/qxmodeler");
  Q_INVOKABLE qint32 QXShowWindowFrame(qint32 dwCmdShow) {
    calls << QStringLiteral("QXShowWindowFrame %1").arg(dwCmdShow);
    return frameAnswer;
  }
  // The buffer comes back filled with NULs after the name, as the engine leaves it.
  Q_INVOKABLE qint32 QXGetQXFileName(QString& pbsFileNameRet, qint32 cbFileNameRet) {
    calls << QStringLiteral("QXGetQXFileName %1").arg(cbFileNameRet);
    pbsFileNameRet = programFile + QString(8, QChar(0));
    return 0;
  }
};

// The open Encyclopedia's wrapper counts and direct-create flag.
class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
  Q_PROPERTY(qint32 DefinitionCount MEMBER definitions)
  Q_PROPERTY(qint32 DiagramCount MEMBER diagrams)
 public:
  qint32 definitions = 0;
  qint32 diagrams = 0;
  bool directCreate = false;
  Q_INVOKABLE bool GetDirectCreate() { return directCreate; }
  Q_INVOKABLE void SetDirectCreate(bool value) { directCreate = value; }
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
