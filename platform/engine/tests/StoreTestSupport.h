#pragma once
// Small helpers shared by the model-store tests: encyclopedias in the test's own folder and
// items made in one line.
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qx::engine::test {

#ifdef QX_STORE_TEST_SERVER
// The server build of the store tests: each encyclopedia name of a test is a database of its
// own on the test server (ServerTestSupport.cpp); pathIn gives its connection string.
QString serverLocation(const QString& name);
// Makes the test's database of that name (empty); false with the reason when it cannot.
bool makeServerDatabase(const QString& name, QString* why);
// The contents of the database's tables, as text to compare.
QByteArray serverSnapshot(const QString& name);
// The environment for a child test process that works on the same server.
QProcessEnvironment serverChildEnvironment();
// Waits (a few seconds at most) until no connection to the database is left.
void waitForServerClientsToLeave(const QString& name);
inline constexpr bool kServerStore = true;
inline QString pathIn(const QString& name) { return serverLocation(name); }
#else
inline constexpr bool kServerStore = false;
inline QString pathIn(const QString& name) { return qx::test::testRoot() + "/" + name; }
#endif

inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything an encyclopedia holds, to compare before and after: the file's bytes, or the
// server database's tables.
inline QByteArray storeSnapshot(const QString& name) {
#ifdef QX_STORE_TEST_SERVER
  return serverSnapshot(name);
#else
  return fileBytes(pathIn(name));
#endif
}

inline std::string text(const Error& e) { return e.message.toStdString(); }

inline std::unique_ptr<Encyclopedia> newEncyclopedia(const QString& name, const QString& auditId = "ALICE") {
  CreateOptions options;
  options.auditId = auditId;
  Error err;
#ifdef QX_STORE_TEST_SERVER
  QString why;
  if (!makeServerDatabase(name, &why)) {
    ADD_FAILURE() << "no server database for " << name.toStdString() << ": " << why.toStdString();
    return nullptr;
  }
  options.displayName = name.section('.', 0, 0);  // as a file's display name
#endif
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

// The environment for a child test process working on the same encyclopedias.
inline QProcessEnvironment storeChildEnvironment() {
#ifdef QX_STORE_TEST_SERVER
  return serverChildEnvironment();
#else
  return QProcessEnvironment::systemEnvironment();
#endif
}

// After a client process was killed: a file is free at once; the server ends the killed
// client's connection a moment later.
inline void waitForClientsToLeave(const QString& name) {
#ifdef QX_STORE_TEST_SERVER
  waitForServerClientsToLeave(name);
#else
  Q_UNUSED(name);
#endif
}

// The database's own consistency check (structure and keys): "ok" when it finds nothing wrong.
inline QString integrityCheck(Encyclopedia& ency) {
  if (ency.isServer()) {
    // The server checks keys as it writes; what is left to see is that it still answers.
    return ency.connection().value("SELECT count(*) FROM Entity").isValid() ? "ok" : "no answer";
  }
  const QString result = ency.connection().value("PRAGMA integrity_check").toString();
  const qint64 badKeys = ency.connection().value("SELECT count(*) FROM pragma_foreign_key_check").toLongLong();
  return badKeys == 0 ? result : QString("%1 rows break their foreign keys").arg(badKeys);
}

// Number of rows of an SQL count over the encyclopedia.
inline qint64 count(Encyclopedia& ency, const QString& sql, std::initializer_list<SqlValue> values = {}) {
  Error err;
  const QVariant v = ency.connection().value(sql, values, &err);
  EXPECT_TRUE(v.isValid()) << text(err);
  return v.toLongLong();
}

}  // namespace qx::engine::test
