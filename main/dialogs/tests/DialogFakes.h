#pragma once
// Small stand-ins for the engine objects and the Application object the About box asks.
#include "platform/com/ComError.h"
#include "main/objectmodel/Application.h"
#include "platform/com/Object.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace qx::main::test {

// Information texts by kind; a text may hold a NUL and what follows it.
class FakeServicesEngine : public qx::com::Object {
  Q_OBJECT
 public:
  QMap<qint32, QString> texts;
  Q_INVOKABLE qint32 GetEngineString(qint32 kind, QString& text, qint32 max) {
    text = texts.value(kind).left(max);
    return 0;
  }
};

// The engine's language builds: the member named in `build` answers 1.
class FakeImfEngine : public qx::com::Object {
  Q_OBJECT
 public:
  QString build;
  Q_INVOKABLE qint32 QXIsJapaneseVersion(qint32& v) { return answer("Japanese", v); }
  Q_INVOKABLE qint32 QXIsKoreanVersion(qint32& v) { return answer("Korean", v); }
  Q_INVOKABLE qint32 QXIsOldChineseVersion(qint32& v) { return answer("OldChinese", v); }
  Q_INVOKABLE qint32 QXIsNewChineseVersion(qint32& v) { return answer("NewChinese", v); }

 private:
  qint32 answer(const char* name, qint32& v) {
    v = build == QLatin1String(name) ? 1 : 0;
    return 0;
  }
};

// Internal data items: a status per item (0 answers the value), or an error raised.
class FakeApplication : public qx::main::Application {
  Q_OBJECT
 public:
  FakeApplication() : qx::main::Application(nullptr) {}

 public:
  QMap<qint32, qint32> values;    // items answered with status 0
  qint32 failingItem = 0;         // this item raises error 5
  qint32 GetInternalData(qint32 item, QVariant& value) override {
    if (item == failingItem) qx::com::raiseError(5);
    if (!values.contains(item)) return 1;
    value = values.value(item);
    return 0;
  }
};

}  // namespace qx::main::test
