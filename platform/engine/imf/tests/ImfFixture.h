#pragma once
// The fixture of the engine objects' tests: a fresh copy of the sample encyclopedia, opened
// through the IMF engine object by the user SAMPLE (whose first login sets the password), a
// recording shell host, and member calls by name with placeholders for the sample's items.
//
// Placeholders in arguments and expected outputs (texts starting with "@"):
//   @ency, @conn, @missing       the copy's path, its connection string, a path with no file
//   @file:<name>                 a path in the test's folder
//   @id:<name>, @dgm:<name>      the id of the definition / diagram of that name
//   @sym:<name>                  the first symbol depicting the definition of that name
//   @guid:<name>                 the GUID of the definition of that name
//   @ids:<a>,<b>                 the ids of definitions, joined by ","
//   @H:<name>, @L:<name>         a new handle of the definition, read-only / locked
//   @S:<name>                    one locked handle of the definition, the same each time
//   @<saved>                     an output a case saved (Case::save)
// Expected outputs: "#" any text other than "" and "0"; "~text" contains text; other values
// compare as text.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/services/EngineObjects.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ImfMembers.h"
#include "platform/engine/imf/Login.h"
#include "platform/engine/ModelStore.h"
#include "platform/win/Library.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.toString().toStdString(); }

namespace qx::engine::test {

inline const QString kSamplePassword = QStringLiteral("sample-password-1");

// A function of the engine library qxdesign, loaded by name as its callers load it.
template <class F>
F qxdesignFunction(const char* name) {
  const qx::win::HMODULE module = qx::win::LoadLibrary(QStringLiteral("qxdesign.dll"));
  EXPECT_NE(module, 0u);
  auto p = reinterpret_cast<F>(qx::win::GetProcAddress(module, name));
  EXPECT_NE(p, nullptr) << name;
  return p;
}

// One call by name: arguments, the expected result code, expected outputs by position, and
// outputs to keep under a placeholder name for later cases.
struct Case {
  const char* member;
  QVariantList args;
  qint32 rc;
  QList<QPair<int, QVariant>> out = {};
  QList<QPair<int, QString>> save = {};
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetEngineObjects();
    ency = qx::test::testRoot() + QStringLiteral("/Sample.qxe");
    ASSERT_TRUE(QFile::copy(sampleEncyclopediaPath(), ency));
    QFile(ency).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EngineState::instance().setHost(&host);
    ASSERT_TRUE(Login::instance().submit(QStringLiteral("SAMPLE"), kSamplePassword, QString()).ok());
    imf = qx::com::makePtr<ImfEngine>();
    QVariantList args{ency};
    ASSERT_EQ(qx::com::call(imf, "QXSetEncyclopediaPath", args).toInt(), 0);
    host.clear();
  }
  void TearDown() override {
    imf.reset();
    resetEngineObjects();
  }

  ModelStore& store() { return EngineState::instance().encyclopedia()->store(); }
  qint32 idOf(qint32 itemClass, const QString& name) {
    return store().findNext(ItemFilter{itemClass, 0, name, 0}, 0);
  }

  QVariant resolve(const QVariant& v) {
    if (v.metaType().id() != QMetaType::QString) return v;
    const QString s = v.toString();
    if (!s.startsWith(QLatin1Char('@'))) return v;
    const QString name = s.section(QLatin1Char(':'), 1);
    const QString kind = s.section(QLatin1Char(':'), 0, 0);
    EngineState& st = EngineState::instance();
    if (s == QLatin1String("@ency")) return ency;
    if (s == QLatin1String("@conn")) return QStringLiteral("QXDB3|Provider=SQLite;Data Source=") + ency;
    if (s == QLatin1String("@missing")) return qx::test::testRoot() + QStringLiteral("/none/Missing.qxe");
    if (kind == QLatin1String("@file")) return qx::test::testRoot() + QLatin1Char('/') + name;
    if (kind == QLatin1String("@id")) return idOf(kDefinitionClass, name);
    if (kind == QLatin1String("@dgm")) return idOf(kDiagramClass, name);
    if (kind == QLatin1String("@sym")) return store().related(kRelDefines, idOf(kDefinitionClass, name)).value(0);
    if (kind == QLatin1String("@guid")) {
      Item item;
      store().read(idOf(kDefinitionClass, name), &item);
      return item.guid;
    }
    if (kind == QLatin1String("@ids")) {
      QStringList ids;
      for (const QString& n : name.split(QLatin1Char(','))) ids << QString::number(idOf(kDefinitionClass, n));
      return ids.join(QLatin1Char(','));
    }
    if (kind == QLatin1String("@H")) return st.openDefinition(idOf(kDefinitionClass, name), false);
    if (kind == QLatin1String("@L")) return st.openDefinition(idOf(kDefinitionClass, name), true);
    if (kind == QLatin1String("@S")) {
      if (!saved.contains(s)) saved.insert(s, st.openDefinition(idOf(kDefinitionClass, name), true));
      return saved.value(s);
    }
    if (saved.contains(s)) return saved.value(s);
    ADD_FAILURE() << "unknown placeholder " << s.toStdString();
    return v;
  }

  // Runs the cases in order on this fixture, on the IMF engine object unless another object
  // is given; failures name the case.
  void run(const QList<Case>& cases, qx::com::Ptr<qx::com::Object> target = nullptr) {
    if (!target) target = imf;
    for (const Case& c : cases) {
      QVariantList args;
      for (const QVariant& a : c.args) args << resolve(a);
      const QString name = QString::fromLatin1(c.member);
      QVariant rc;
      try {
        rc = qx::com::call(target, name, args);
      } catch (const std::exception& e) {
        ADD_FAILURE() << c.member << " raised " << e.what();
        continue;
      }
      EXPECT_EQ(rc.toInt(), c.rc) << c.member << describe(c.args);
      for (const auto& [index, expected] : c.out) {
        const QString got = args.value(index).toString();
        const QVariant want = resolve(expected);
        const QString w = want.toString();
        if (w == QLatin1String("#"))
          EXPECT_TRUE(!got.isEmpty() && got != QLatin1String("0")) << c.member << " output " << index;
        else if (w.startsWith(QLatin1Char('~')))
          EXPECT_TRUE(got.contains(w.mid(1))) << c.member << " output " << index << ": " << got.toStdString();
        else
          EXPECT_EQ(got, w) << c.member << " output " << index << describe(c.args);
      }
      for (const auto& [index, key] : c.save) saved.insert(key, args.value(index));
    }
  }

  static std::string describe(const QVariantList& args) {
    QStringList parts;
    for (const QVariant& a : args) parts << a.toString();
    return " (" + parts.join(QStringLiteral(", ")).left(120).toStdString() + ")";
  }

  QString ency;
  RecordingEngineHost host;
  qx::com::Ptr<ImfEngine> imf;
  QHash<QString, QVariant> saved;
};

}  // namespace qx::engine::test
