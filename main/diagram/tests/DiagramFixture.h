#pragma once
// The Diagram tests' fixture: the recording IMF engine answers from small tables (open
// windows, diagram fields, definition fields, Vox types), a real Encyclopedia opens its
// definitions read-only through it, a metamodel made by hand gives every type of every class the
// same properties (and the engine the same type name), and fake symbols record the calls the
// symbol cache makes on them.
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ComError.h"
#include "platform/com/Object.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace qx::main::test {

// The object-model error base, and what a call raised (number, source, description; all
// empty when it raised nothing).
inline constexpr qint32 kBase = qx::com::vbObjectError;

struct Raised {
  qint32 number = 0;
  QString source, description;
};
inline Raised raisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const qx::com::ComError& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}
inline QString describedAs(qint32 number, const QString& text) {
  return qx::com::ComError(number, text).description();
}

// A Symbol as far as the diagram's cache uses it: its identity, key and detaching are scripted
// and recorded, so it is never bound to the diagram as a real symbol is.
class FakeSymbol : public Symbol {
  Q_OBJECT
 public:
  QStringList calls;
  qint32 handle = 0;
  qint32 id = 0;
  bool readOnly = false;
  bool handleFails = false;
  QString cacheKey;
  qx::com::Ptr<qx::com::Object> heldDiagram;  // counted, as a symbol holds its diagram
  qint32 Handle() const override;
  qint32 ddId() override { return id; }
  void ReleaseSymbol() override { calls << QStringLiteral("ReleaseSymbol"); }
  void SetEncyclopedia(const qx::com::ObjectRef& e) override;
  void SetDiagram(const qx::com::ObjectRef& d) override;
  void SetCacheKey(const QString& k) override { cacheKey = k; }
  QString GetCacheKey() const override { return cacheKey; }
  QString GetKeySuffix() override { return readOnly ? QStringLiteral("R") : QStringLiteral("W"); }
  QString GetField(qint32 field) override;
};

// Something dropped that has an identity but no class or type.
class UntypedItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 ddId MEMBER id)
 public:
  qint32 id = 0;
};

// Anything dropped on a diagram: what a drop reads of an item.
class StubItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qint32 ddId MEMBER id)
  Q_PROPERTY(qint32 QXClass MEMBER itemClass)
  Q_PROPERTY(qint32 QXType MEMBER type)
 public:
  qint32 id = 0;
  qint32 itemClass = 3;
  qint32 type = 12;
};

class DiagramTest : public MainTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A wrapper bound as the Encyclopedia's GetDiagramById binds it (OpenDiagram errors pass).
  qx::com::Ptr<Diagram> bound(qint32 ddId);
  // The IMF members called since the last imf->clear() whose names start with "QX" and
  // contain one of the words.
  QStringList called(const QStringList& words) const;

  // Engine tables.
  QMap<qint32, qint32> windows;          // ddId -> handle of its open window
  QMap<qint32, QString> diagramFields;   // field -> value of every open diagram
  QMap<qint32, QString> definitionFields;  // definition field -> value
  QMap<QString, QString> attributes;     // open diagram attribute -> value
  QSet<qint32> voxTypes;
  qint32 definitionType = 4;
  qint32 createdHandle = 77;             // what QXCreateDiagram(DGX) writes
  qint32 createResult = 0;
  std::function<void()> duringCreate;    // runs inside the engine's create

  // Every type's properties, in order (or that collection of them).
  void setMetaProperties(const QList<qx::com::Ptr<MetaProperty>>& properties);
  void setMetaProperties(const qx::com::Ptr<QXCollection>& properties);
  // A property of that name and edit flags, a key property when asked, with that default.
  static qx::com::Ptr<MetaProperty> property(const QString& name, qint32 editFlags = 0, bool key = false,
                                             const QString& defaultValue = QString());

  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  qx::com::Ptr<Encyclopedia> ency;
  qx::com::Ptr<MetaModel> metaModel;
  QString typeName = QStringLiteral("Process");  // the engine's name of every type
};

}  // namespace qx::main::test
