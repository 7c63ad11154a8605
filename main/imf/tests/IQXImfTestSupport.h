#pragma once
// What the IQXImf tests share: a stand-in for QXUI (registered under its ProgID until the
// object model registers the real one) that writes each busy notification into a journal, and
// the registration of an engine factory under the IMF engine's class id, so that every
// IQXImf made afterwards gets an engine object of the test's choice.
#include "main/infrastructure/EngineObjects.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Object.h"

#include <QStringList>
#include <QUuid>

#include <functional>

namespace qx::main::test {

class FakeQXUI : public qx::com::Object {
  Q_OBJECT
 public:
  explicit FakeQXUI(QStringList* journal) : journal_(journal) {}
  Q_INVOKABLE qint32 QXIsBusy(qint32 uFlags) {
    journal_->append(QStringLiteral("QXIsBusy %1").arg(uFlags));
    return 0;
  }

 private:
  QStringList* journal_;
};

// Registers FakeQXUI as "qxmodeler.QXUI"; each one made writes into journal and counts itself.
inline void registerFakeQXUI(QStringList* journal, int* made = nullptr) {
  qx::com::registerClass(QStringLiteral("qxmodeler.QXUI"), [journal, made] {
    if (made) ++*made;
    return qx::com::Ptr<qx::com::Object>(new FakeQXUI(journal));
  });
}

// Registers the factory under the IMF engine's class id, in place of the engine's own class.
inline void registerImfEngine(std::function<qx::com::Ptr<qx::com::Object>()> factory) {
  qx::com::registerClass(QString(), std::move(factory), QUuid::fromString(QLatin1String(kImfEngineClassId)));
}

}  // namespace qx::main::test
