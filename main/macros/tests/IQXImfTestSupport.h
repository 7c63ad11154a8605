#pragma once
// What the IQXImf tests share: a stand-in for QXUI (registered under its ProgID until the
// object model registers the real one) that writes each busy notification into a journal, and
// the registration of an engine factory under the IMF engine's class id, so that every
// IQXImf made afterwards gets an engine object of the test's choice.
#include "ClassRegistry.h"
#include "Object.h"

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
// (The id is written out: these tests also see the engine's headers, one of which has the
// name of the main module's header that holds it.)
inline void registerImfEngine(std::function<qx::com::Ptr<qx::com::Object>()> factory) {
  qx::com::registerClass(QString(), std::move(factory),
                         QUuid::fromString(QLatin1String("{2F5DB7D1-F14A-11D1-B9BA-006008183E0D}")));
}

}  // namespace qx::main::test
