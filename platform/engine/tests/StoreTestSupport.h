#pragma once
// Small helpers shared by the model-store tests: encyclopedias in the test's own folder and
// items made in one line.
#include "DiagramDocument.h"
#include "Encyclopedia.h"
#include "Metamodel.h"
#include "ModelStore.h"

#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::engine::test {

inline QString pathIn(const QString& name) { return qx::test::testRoot() + "/" + name; }

inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::string text(const Error& e) { return e.message.toStdString(); }

inline std::unique_ptr<Encyclopedia> newEncyclopedia(const QString& name, const QString& auditId = "ALICE") {
  CreateOptions options;
  options.auditId = auditId;
  Error err;
  auto ency = Encyclopedia::create(pathIn(name), options, &err);
  EXPECT_TRUE(ency) << text(err);
  return ency;
}

inline std::unique_ptr<Encyclopedia> openEncyclopedia(const QString& name, const QString& auditId = "ALICE",
                                                      bool readOnly = false) {
  OpenOptions options;
  options.auditId = auditId;
  options.readOnly = readOnly;
  Error err;
  auto ency = Encyclopedia::open(pathIn(name), options, &err);
  EXPECT_TRUE(ency) << text(err);
  return ency;
}

// Creates and stores a definition with properties; returns its id (0 on failure).
inline qint32 define(ModelStore& store, qint32 type, const QString& name,
                     const QList<QPair<QString, QString>>& properties = {}) {
  ItemRecord rec;
  Error err;
  if (!store.prepareNew(kDefinitionClass, type, name, &rec, &err)) {
    ADD_FAILURE() << "prepareNew " << name.toStdString() << ": " << text(err);
    return 0;
  }
  for (const auto& p : properties) rec.properties.set(p.first, p.second);
  if (!store.save(rec, &err)) {
    ADD_FAILURE() << "save " << name.toStdString() << ": " << text(err);
    return 0;
  }
  return rec.item.ddId;
}

// Business process types of the default metamodel used by the tests.
inline constexpr qint32 kProcessDiagram = 1, kErDiagram = 70;
inline constexpr qint32 kStartEvent = 20, kEndEvent = 22, kTaskSymbol = 23, kSequenceFlow = 35, kEntitySymbol = 40,
                        kRelationshipLine = 41;
inline constexpr qint32 kTaskDef = 11, kEventDef = 12, kEntityDef = 30, kProcessDef = 10;

// Number of rows of an SQL count over the encyclopedia.
inline qint64 count(Encyclopedia& ency, const QString& sql, std::initializer_list<SqlValue> values = {}) {
  Error err;
  const QVariant v = ency.connection().value(sql, values, &err);
  EXPECT_TRUE(v.isValid()) << text(err);
  return v.toLongLong();
}

}  // namespace qx::engine::test
