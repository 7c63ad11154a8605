// The class registry: ProgIDs in any case, CLSIDs, error 429, server libraries, the resolver
// hook and the default instances of global multi-use classes.
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "testsupport/ComErrors.h"
#include "platform/com/Dispatch.h"
#include "platform/com/tests/Printers.h"

#include <gtest/gtest.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::com;

namespace {

// Registered below with both a ProgID and a CLSID, so the tests can create it either way. Kind
// gives them something to call by name.
class Widget : public Object {
  Q_OBJECT
 public:
  Q_INVOKABLE QString Kind() const { return QStringLiteral("widget"); }
};

// Registered below as GlobalMultiUse, which is what lets globalInstance hand out a shared object
// of it.
class AppObject : public Object {
  Q_OBJECT
};

// Must stay equal to the CLSID text in the registration of Widget below, since the lookups in both
// directions are compared with it.
const QUuid kWidgetClsid = QUuid::fromString(QLatin1String("{0b8e6a4c-1d2f-4e3a-8b7c-5d6e7f809102}"));

QX_REGISTER_CLASS(Widget, "QXTest.Widget", "{0b8e6a4c-1d2f-4e3a-8b7c-5d6e7f809102}")
QX_REGISTER_CLASS(AppObject, "QXTest.AppObject", qx::com::Instancing::GlobalMultiUse)

using qx::test::errorOf;

TEST(ClassRegistry, CreatesByProgIdInAnyCaseAndByClsid) {
  // Besides the case of letters, the list covers blanks around the name and a CLSID in upper-case
  // digits that was registered in lower case.
  for (const char* name : {"QXTest.Widget", "qxtest.widget", "QXTEST.WIDGET", " QXTest.Widget ",
                           "{0B8E6A4C-1D2F-4E3A-8B7C-5D6E7F809102}"}) {
    SCOPED_TRACE(name);
    Ptr<Object> o = createObject(QString::fromLatin1(name));
    ASSERT_TRUE(o);
    // The method is declared as Kind, so this also needs the call by name to ignore case.
    EXPECT_EQ(call(o, "kind"), QVariant(QStringLiteral("widget")));
  }
  EXPECT_TRUE(createObject(kWidgetClsid));
  EXPECT_TRUE(createObject<Widget>(QStringLiteral("qxtest.widget")));
  EXPECT_EQ(clsidFromProgId(QStringLiteral("QXTEST.widget")), kWidgetClsid);
  // The way back gives the ProgID as it was spelt at registration, not as it was last asked for.
  EXPECT_EQ(progIdFromClsid(kWidgetClsid), QStringLiteral("QXTest.Widget"));
  EXPECT_TRUE(createObject(QStringLiteral("Scripting.Dictionary")));
}

TEST(ClassRegistry, UnknownClassRaises429) {
  for (const char* name : {"QXTest.Nothing", "", "{11111111-2222-3333-4444-555555555555}"}) {
    SCOPED_TRACE(name);
    QString source, description;
    EXPECT_EQ(errorOf([&] { createObject(QString::fromLatin1(name)); }, &source, &description), CantCreateObject);
    EXPECT_EQ(description, QStringLiteral("ActiveX component can't create object"));
    // The error's source is the name exactly as it was asked for, also when that is empty.
    EXPECT_EQ(source, QString::fromLatin1(name));
    // The try form reports the same failure as an empty pointer instead of raising.
    EXPECT_FALSE(tryCreateObject(QString::fromLatin1(name)));
  }
  // The class exists here but has the wrong C++ type, which is a type mismatch and not error 429.
  EXPECT_EQ(errorOf([] { createObject<AppObject>(QStringLiteral("QXTest.Widget")); }), TypeMismatch);
}

TEST(ClassRegistry, ServerLibraryIsLoadedOnFirstCreation) {
  const QString progId = QStringLiteral("QXTest.Server");
  EXPECT_FALSE(isRegistered(progId));
  registerServer(progId, QString::fromUtf8(QX_TEST_SERVER));
  EXPECT_FALSE(isRegistered(progId));  // not loaded before it is needed
  // This creation is what loads the library: isRegistered is false just before it and true just
  // after.
  Ptr<Object> first = createObject(QStringLiteral("qxtest.SERVER"));
  EXPECT_TRUE(isRegistered(progId));
  EXPECT_EQ(call(first, "hello", {QStringLiteral("you")}), QVariant(QStringLiteral("Hello, you")));
  // registerServer was given the ProgID only. The CLSID is found because the loaded library
  // registered it.
  Ptr<Object> second = createObject(QStringLiteral("{6F1F5A52-3C1E-4D8E-9A55-0B7C2A1D9E01}"));
  EXPECT_TRUE(second);
  EXPECT_NE(first.get(), second.get());
}

TEST(ClassRegistry, ServerLibraryFailuresRaise429) {
  // A library that does not register the ProgID, and a library that does not exist.
  registerServer(QStringLiteral("QXTest.NotInThere"), QString::fromUtf8(QX_TEST_SERVER));
  // The library itself is there, but lacking the ProgID it ends in the same error as a missing
  // file.
  EXPECT_EQ(errorOf([] { createObject(QStringLiteral("QXTest.NotInThere")); }), CantCreateObject);
  registerServer(QStringLiteral("QXTest.NoFile"), QStringLiteral("/nonexistent/libnothing.so"));
  EXPECT_EQ(errorOf([] { createObject(QStringLiteral("QXTest.NoFile")); }), CantCreateObject);
}

TEST(ClassRegistry, ResolverIsAskedForUnknownNames) {
  QStringList asked;
  // The resolver answers true once it has registered the name, and the creation then goes on with
  // that registration.
  setResolver([&](const QString& name) {
    asked << name;
    // The name arrives as the caller spelt it, here in lower case, so this comparison has to
    // ignore case.
    if (name.compare(QLatin1String("QXTest.Resolved"), Qt::CaseInsensitive) == 0) {
      registerClass<Widget>(QStringLiteral("QXTest.Resolved"));
      return true;
    }
    if (name == QLatin1String("QXTest.Server")) {
      registerServer(name, QString::fromUtf8(QX_TEST_SERVER));
      return true;
    }
    return false;
  });
  EXPECT_TRUE(createObject(QStringLiteral("qxtest.resolved")));
  EXPECT_TRUE(createObject(QStringLiteral("QXTest.Resolved")));  // registered now: not asked again
  EXPECT_TRUE(createObject(QStringLiteral("QXTest.Server")));
  EXPECT_EQ(errorOf([] { createObject(QStringLiteral("QXTest.Unknown")); }), CantCreateObject);
  // Four creations lead to three questions, because the second request for QXTest.Resolved finds
  // the class registered.
  EXPECT_EQ(asked, (QStringList{QStringLiteral("qxtest.resolved"), QStringLiteral("QXTest.Server"),
                                QStringLiteral("QXTest.Unknown")}));
  // The lambda refers to the local list asked, so it must be taken out before this test returns.
  setResolver(nullptr);
}

TEST(ClassRegistry, GlobalMultiUseClassHasOneDefaultInstance) {
  Ptr<Object> a = globalInstance(QStringLiteral("QXTest.AppObject"));
  Ptr<AppObject> b = globalInstance<AppObject>(QStringLiteral("qxtest.appobject"));
  EXPECT_EQ(a.get(), b.get());
  // createObject makes a separate object even for a class that has a default instance.
  EXPECT_NE(createObject(QStringLiteral("QXTest.AppObject")).get(), a.get());
  // Widget is not registered as global multi-use, so it has no default instance to give.
  EXPECT_EQ(errorOf([] { globalInstance(QStringLiteral("QXTest.Widget")); }), CantCreateObject);
  WeakPtr<Object> watch = a;
  a.reset();
  b.reset();
  EXPECT_FALSE(watch.expired());  // the registry holds it
  releaseGlobalInstances();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(globalInstance(QStringLiteral("QXTest.AppObject")));  // a new one on next use
}

TEST(ClassRegistry, UnregisteredClassCannotBeCreated) {
  registerClass<Widget>(QStringLiteral("QXTest.Temporary"));
  EXPECT_TRUE(createObject(QStringLiteral("QXTest.Temporary")));
  // Removal ignores case as creation does: the name was registered in mixed case.
  unregisterClass(QStringLiteral("qxtest.temporary"));
  EXPECT_EQ(errorOf([] { createObject(QStringLiteral("QXTest.Temporary")); }), CantCreateObject);
  // Registered again with another class: a name found before gives the new class.
  registerClass<AppObject>(QStringLiteral("QXTest.Temporary"));
  EXPECT_TRUE(createObject<AppObject>(QStringLiteral("QXTest.Temporary")));
  registerClass<Widget>(QStringLiteral("QXTest.Temporary"));
  EXPECT_TRUE(createObject<Widget>(QStringLiteral("QXTest.Temporary")));
  // Takes the temporary name out again, so that it does not stay registered for other tests in
  // this process.
  unregisterClass(QStringLiteral("QXTest.Temporary"));
}

}  // namespace

#include "test_registry.moc"
