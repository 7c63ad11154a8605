#pragma once
// The Encyclopedia and Definition tests' fixture: the main program's test fixture with the
// engine's own IMF engine object over a fresh copy of the sample encyclopedia, opened as the
// user SAMPLE, and an Encyclopedia made and initialised as the main Application makes it. The
// metamodel classes are not in this area: a small MetaModel stands in, registered under the
// ProgID the Encyclopedia creates it by; its items take their type names and properties from
// the engine's metamodel unless a test sets the properties itself. A Diagram stand-in records
// what the Encyclopedia asks of it.
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/tests/ByNameMetaModelCalls.h"
#include "main/objectmodel/tests/StandInDiagramWrappers.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qx::main::test {

struct MetaPropertySpec {
  QString name;
  qint32 editFlags = 0;
  bool key = false;
  QString defaultValue;
};

class FakeMetaProperty : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(qint32 EditFlags MEMBER editFlags)
  Q_PROPERTY(bool Key MEMBER key)
  Q_PROPERTY(QString Default MEMBER defaultValue)
 public:
  QString name;
  qint32 editFlags = 0;
  bool key = false;
  QString defaultValue;
};

// A collection that For Each walks and Item reads by number.
class FakeCollection : public qx::com::Object {
  Q_OBJECT
 public:
  QVariantList items;
  std::function<QVariant(qint32)> byNumber;
  QVariantList enumerate() const override { return items; }
  Q_INVOKABLE QVariant Item(qint32 index) { return byNumber(index); }
};

class FakeMetaClass : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaItems READ metaItems)
 public:
  qx::com::Ptr<FakeCollection> items;
  qx::com::ObjectRef metaItems() { return qx::com::ObjectRef(items); }
};

class FakeMetaItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString TypeName MEMBER typeName)
  Q_PROPERTY(qx::com::ObjectRef MetaProperties READ metaProperties)
 public:
  qint32 itemClass = 0;
  qint32 type = 0;
  QString typeName;
  qx::com::ObjectRef metaProperties();
};

class FakeMetaModel : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaClasses READ metaClasses)
 public:
  // What the Encyclopedia asked of the metamodels, in order ("SetParentEncyclopedia", ...).
  static QStringList& calls();
  // When set, every item has these properties instead of the engine's.
  static QList<MetaPropertySpec>& properties();
  Q_INVOKABLE void SetParentEncyclopedia(const qx::com::ObjectRef& ency);
  Q_INVOKABLE void InitMetaModel() { calls() << QStringLiteral("InitMetaModel"); }
  Q_INVOKABLE void RefreshUpdateStatus() { calls() << QStringLiteral("RefreshUpdateStatus"); }
  qx::com::ObjectRef metaClasses();
};

// A Diagram as far as the Encyclopedia uses it: opening records the engine's read-only flag
// of an open window, and every call is recorded.
class FakeDiagram : public WrapperStandIn {
  Q_OBJECT
  Q_PROPERTY(qint32 ddId MEMBER id)
  Q_PROPERTY(qint32 Handle MEMBER handle)
  Q_PROPERTY(qint32 QXType MEMBER qxType)
 public:
  static QStringList& calls();
  qint32 id = 0;
  qint32 handle = 0;
  qint32 qxType = 0;
  qint32 qxClass = 0;
  bool readOnly = false;
  QString cacheKey;
  qx::com::WeakPtr<qx::com::Object> ency;
  ~FakeDiagram() override;
  void SetDdId(qint32 v) override { id = v; }
  void SetQXClass(qint32 v) override { qxClass = v; }
  void SetEncyclopedia(Encyclopedia* e) override;
  void SetReadOnly(bool v) override { readOnly = v; }
  void OpenDiagram() override;
  // Bound to the engine's current diagram (handle h).
  void OpenDiagramOnHandle(qint32 h) override {
    handle = h;
    calls() << QStringLiteral("OpenDiagram %1 %2").arg(id).arg(h);
  }
  qint32 DdId() override { return id; }
  qint32 Handle() override { return handle; }
  qint32 QXClass() override { return qxClass; }
  qint32 QXType() override { return qxType; }
  Q_INVOKABLE QString GetKeySuffix() override { return readOnly ? QStringLiteral("R") : QStringLiteral("W"); }
  void SetCacheKey(const QString& k) override { cacheKey = k; }
  Q_INVOKABLE QString GetCacheKey() override { return cacheKey; }
  QString GetField(qint32 field) override;
  void ReleaseDiagram() override { calls() << QStringLiteral("ReleaseDiagram %1").arg(id); }
  void AfterDiagramOpened(qint32 h) override { calls() << QStringLiteral("AfterDiagramOpened %1 %2").arg(id).arg(h); }
  void AfterDiagramClosed() override { calls() << QStringLiteral("AfterDiagramClosed %1").arg(id); }
};

class EncyclopediaTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The id of a definition of the sample by type and name.
  static qint32 idOf(const QString& typeName, const QString& name);
  static qint32 typeNumber(qint32 itemClass, const QString& typeName);
  qx::com::Ptr<Definition> lookup(qint32 id);
  // The engine's calls journaled while fn runs.
  static QStringList engineCallsDuring(const std::function<void()>& fn);

  // The stand-in Diagram and MetaModel above are reached through the object model's seams.
  DiagramWrappersForTest diagramWrappersSeam;
  MetaModelCallsForTest metaModelSeam;
  QString sample;
  qx::com::Ptr<Encyclopedia> ency;
};

}  // namespace qx::main::test
