// QXUtils.QX_Registry: values written and read in their text forms, refused types, markers,
// enumeration into collections and deletion, over the file-backed registry.
#include "utils/registry/QX_Registry.h"
#include "utils/registry/tests/RegistryTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;

namespace {

// The paths are spelled out here instead of being taken from BuildKeyPath, so a change in how that
// method joins them makes these tests fail.
const QString kBase = QStringLiteral("Software\\Vantorin");
const QString kSettings = QStringLiteral("Software\\Vantorin\\App\\Sec");

using RegistryTest = RegistryFixture;

// Reads one property of each item by name through the late-bound interface and turns it into text,
// so a KeyType of 4 comes out as "4". The order of the collection is kept; the reference must not
// be Nothing.
QStringList names(const qx::com::ObjectRef& collection, const char* member = "Name") {
  QStringList out;
  for (const QVariant& item : collection.ptr<qx::com::Collection>()->items())
    out << qx::com::get(item, member).toString();
  return out;
}

// The rows for one root write the same value V again and again, so they also check that a write
// replaces both the data and the type left by the row before.
TEST_F(RegistryTest, ValuesReadBackInTheirTextForms) {
  struct Case {
    qint32 root;
    qint32 type;
    QVariant value;
    QString text;
  };
  // Padding to three digits belongs to type 4 only: 5 reads back as "005", while 42 written as
  // type 1 stays "42". Numeric text such as "7" is converted before it is stored as a number.
  const Case cases[] = {
      {kCurrentUser, 4, 5, QStringLiteral("005")},
      {kCurrentUser, 4, QStringLiteral("7"), QStringLiteral("007")},
      {kLocalMachine, 4, 123456, QStringLiteral("123456")},
      {kCurrentUser, 4, 4000000000.0, QStringLiteral("000")},  // does not fit 32 bits: 0
      {kCurrentUser, 4, QStringLiteral("abc"), QStringLiteral("000")},
      {kCurrentUser, 4, -1, QStringLiteral("4294967295")},  // read back unsigned
      {kCurrentUser, 1, QStringLiteral("plain"), QStringLiteral("plain")},
      {kCurrentUser, 1, 42, QStringLiteral("42")},
      {kLocalMachine, 1, QStringLiteral("Grüße, 日本語 \U0001F600"), QStringLiteral("Grüße, 日本語 \U0001F600")},
      {kCurrentUser, 1, QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Through the late-bound interface, as clients of the type library call it.
    qx::com::call(reg, "QX_Reg_WriteSetting", {c.root, QStringLiteral("V"), c.type, c.value, QStringLiteral("App"),
                                               QStringLiteral("Sec")});
    EXPECT_EQ(reg->QX_Reg_ReadSetting(c.root, QStringLiteral("V"), QStringLiteral("App"), QStringLiteral("Sec")),
              c.text);
    const RawValue raw = getRaw(c.root, kSettings, QStringLiteral("V"));
    EXPECT_EQ(raw.type, qx::win::DWORD(c.type));
    // Texts are stored whole: UTF-8 bytes and the terminator.
    EXPECT_EQ(raw.data, c.type == 1 ? c.text.toUtf8() + QByteArray(1, '\0') : raw.data.left(4));
    // For a number, the comparison above sets the data against its own first four bytes, which
    // holds for four bytes or fewer; this line demands exactly four. For a text it counts the
    // terminator: "plain" takes 6 bytes and the empty text 1.
    EXPECT_EQ(raw.data.size(), c.type == 1 ? c.text.toUtf8().size() + 1 : 4);
  }
}

TEST_F(RegistryTest, TypesOtherThanStringAndNumberAreRefused) {
  for (const qint32 type : {0, 2, 3, 7, 11}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(errorOf([&] {
                reg->QX_Reg_WriteSetting(kCurrentUser, QStringLiteral("V"), type, QStringLiteral("x"),
                                         QStringLiteral("App"));
              }),
              qx::com::InvalidProcedureCall);
    // The key must still be missing after the error, which shows that the type is refused before a
    // key is created. This relies on each test starting with an empty registry.
    EXPECT_FALSE(keyExists(kCurrentUser, kBase + QStringLiteral("\\App")));
  }
}

// The values are stored raw, because QX_Reg_WriteSetting refuses types other than 1 and 4 and adds
// the terminator to texts itself.
TEST_F(RegistryTest, ReadsGiveTheirTextsOrNotFound) {
  const QString key = QStringLiteral("Software\\Other");
  // The length is given because the data ends in a zero byte that must show up in the result as
  // the last "00".
  setRaw(kCurrentUser, key, QStringLiteral("bin"), qx::win::REG_BINARY, QByteArray("\x01\xab\x00", 3));
  // The percent signs must come back as stored: reading does not expand the text.
  setRaw(kCurrentUser, key, QStringLiteral("exp"), qx::win::REG_EXPAND_SZ, QByteArray("%x%\0", 4));
  setRaw(kCurrentUser, key, QString(), qx::win::REG_SZ, QByteArray("default\0", 8));
  // The last byte is dropped as the terminator without regard to what it is, so "abc" is expected
  // back as "ab".
  setRaw(kCurrentUser, key, QStringLiteral("bare"), qx::win::REG_SZ, QByteArray("abc"));  // no terminator
  // These two lines mark the limit of the read buffer: 2047 letters and the terminator make 2048
  // bytes and still fit, while 2048 letters make 2049 and read as the marker.
  setRaw(kCurrentUser, key, QStringLiteral("fits"), qx::win::REG_SZ, QByteArray(2047, 'a') + '\0');
  setRaw(kCurrentUser, key, QStringLiteral("long"), qx::win::REG_SZ, QByteArray(2048, 'a') + '\0');
  const struct {
    QString path, name, text;
  } cases[] = {
      {key, QStringLiteral("bin"), QStringLiteral("01AB00")},
      {key, QStringLiteral("exp"), QStringLiteral("%x%")},
      {key, QString(), QStringLiteral("default")},
      {key, QStringLiteral("bare"), QStringLiteral("ab")},
      {key, QStringLiteral("fits"), QString(2047, QLatin1Char('a'))},
      {key, QStringLiteral("long"), QStringLiteral("Not Found")},  // longer than the read buffer
      {key, QStringLiteral("missing"), QStringLiteral("Not Found")},
      {QStringLiteral("Software\\Missing"), QStringLiteral("bin"), QStringLiteral("Not Found")},
  };
  // A missing value, a missing key and data that is too long all give the same marker, so a caller
  // cannot tell them apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(reg->QX_Reg_ReadRegistry(kCurrentUser, c.path, c.name), c.text);
  }
}

TEST_F(RegistryTest, SettingsKeyPathIsBuiltFromAppAndSection) {
  const struct {
    QString app, section, path;
  } cases[] = {
      {QString(), QString(), kBase},
      {QStringLiteral("App"), QString(), kBase + QStringLiteral("\\App")},
      {QString(), QStringLiteral("Sec"), kBase + QStringLiteral("\\Sec")},
      {QStringLiteral("App"), QStringLiteral("Sec"), kSettings},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // The data is the expected path itself, so the raw read below shows both that the write
    // reached that key and that it came from this row.
    reg->QX_Reg_WriteSetting(kCurrentUser, QStringLiteral("Here"), 1, c.path, c.app, c.section);
    EXPECT_EQ(getRaw(kCurrentUser, c.path, QStringLiteral("Here")).data, c.path.toUtf8() + '\0');
    reg->QX_Reg_DeleteSetting(kCurrentUser, QStringLiteral("Here"), c.app, c.section);
    // getRaw also reports not found when the key cannot be opened, so this proves that the value
    // is gone but not that its key remains.
    EXPECT_FALSE(getRaw(kCurrentUser, c.path, QStringLiteral("Here")).found);
  }
}

// Values of other types stand between the strings and numbers, so the enumeration has to step over
// them and go on; ending at the first one would lose d1 and s2.
TEST_F(RegistryTest, SettingsEnumerateStringsAndNumbersInOrder) {
  setRaw(kCurrentUser, kSettings, QStringLiteral("s1"), qx::win::REG_SZ, qx::win::regStringData(QStringLiteral("one")));
  setRaw(kCurrentUser, kSettings, QStringLiteral("exp"), qx::win::REG_EXPAND_SZ, qx::win::regStringData("%x%"));
  setRaw(kCurrentUser, kSettings, QStringLiteral("d1"), qx::win::REG_DWORD, qx::win::regDwordData(7));
  setRaw(kCurrentUser, kSettings, QStringLiteral("multi"), qx::win::REG_MULTI_SZ, QByteArray("a\0b\0\0", 5));
  setRaw(kCurrentUser, kSettings, QStringLiteral("bin"), qx::win::REG_BINARY, QByteArray("\x01", 1));
  setRaw(kCurrentUser, kSettings, QStringLiteral("s2"), qx::win::REG_SZ, qx::win::regStringData(QStringLiteral("two")));

  const qx::com::ObjectRef settings = reg->QX_Reg_ReadAllSettings(kCurrentUser, QStringLiteral("App"), QStringLiteral("Sec"));
  // The order is that of creation: sorted by name, d1 would come before s1.
  EXPECT_EQ(names(settings), (QStringList{"s1", "d1", "s2"}));
  EXPECT_EQ(names(settings, "Value"), (QStringList{"one", "007", "two"}));
  EXPECT_EQ(names(settings, "KeyType"), (QStringList{"1", "4", "1"}));

  // Keyed by root, section, key and name, ignoring case; the key is the holding key.
  const QVariant d1 =
      qx::com::call(qx::com::toVariant(settings), "Item", {QStringLiteral("-2147483647\\SOFTWARE\\Vantorin\\App\\sec\\D1")});
  // The holding key is derived from the path: its last component becomes the name and the rest the
  // section. The spelling is that of the settings path, not that of the differently cased lookup
  // above.
  const QVariant key = qx::com::get(d1, "Key");
  EXPECT_EQ(qx::com::get(key, "Name"), QVariant(QStringLiteral("Sec")));
  EXPECT_EQ(qx::com::get(key, "Section"), QVariant(QStringLiteral("Software\\Vantorin\\App")));
  EXPECT_EQ(qx::com::get(key, "HKey"), QVariant(kCurrentUser));

  // A string whose data is the marker ends the enumeration.
  setRaw(kCurrentUser, kSettings, QStringLiteral("s1"), qx::win::REG_SZ, qx::win::regStringData("Not Found"));
  // s1 keeps its first place when overwritten, so the enumeration ends before anything is
  // collected, and d1 and s2 are not reached although they are still stored.
  EXPECT_EQ(names(reg->QX_Reg_ReadAllSettings(kCurrentUser, QStringLiteral("App"), QStringLiteral("Sec"))),
            QStringList());
  // A missing key has no settings.
  EXPECT_EQ(names(reg->QX_Reg_ReadAllSettings(kCurrentUser, QStringLiteral("None"))), QStringList());
}

TEST_F(RegistryTest, SubkeysEnumerateByPathOrSettingsKey) {
  // The lower-case k2 stands between K1 and Z because names are ordered without regard to case; by
  // character code it would come last.
  for (const char* name : {"K1", "k2", "Z"}) createKey(kCurrentUser, kSettings + QLatin1Char('\\') + name);
  const qx::com::ObjectRef bySettings = reg->QX_Reg_ReadAllSubKeys(kCurrentUser, QStringLiteral("App"), QStringLiteral("Sec"));
  const qx::com::ObjectRef byPath = reg->QXReg_ReadAllSubKeys(kCurrentUser, kSettings);
  // Both ways of naming the key must give equal results, since App and Sec lead to the very path
  // that the other call gets in full.
  for (const qx::com::ObjectRef& keys : {bySettings, byPath}) {
    EXPECT_EQ(names(keys), (QStringList{"K1", "k2", "Z"}));
    EXPECT_EQ(names(keys, "Section"), QStringList(3, kSettings));
    // Looking up "K2" finds the key, and its name comes back in the stored spelling "k2".
    EXPECT_EQ(qx::com::get(qx::com::call(qx::com::toVariant(keys), "Item", {QStringLiteral("-2147483647\\") + kSettings + "\\K2"}),
                           "Name"),
              QVariant(QStringLiteral("k2")));
  }
  // A subkey named like the marker ends the enumeration (keys enumerate in name order).
  createKey(kCurrentUser, kSettings + QStringLiteral("\\Not Found"));
  // The marker key was created last but sorts between k2 and Z, so Z is cut off. In creation order
  // all three names would still be listed.
  EXPECT_EQ(names(reg->QXReg_ReadAllSubKeys(kCurrentUser, kSettings)), (QStringList{"K1", "k2"}));
}

TEST_F(RegistryTest, ValueKeysNameTheLastComponentAndItsParent) {
  // The last backslash divides the path: "ab\c\d" gives the name d and the section ab\c. Without a
  // backslash the whole path is the name and the section is empty.
  const struct {
    QString path, name, section;
  } cases[] = {
      {QStringLiteral("ab"), QStringLiteral("ab"), QString()},
      {QStringLiteral("a\\b"), QStringLiteral("b"), QString()},  // backslash at the second position
      {QStringLiteral("ab\\c"), QStringLiteral("c"), QStringLiteral("ab")},
      {QStringLiteral("ab\\c\\d"), QStringLiteral("d"), QStringLiteral("ab\\c")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    setRaw(kCurrentUser, c.path, QStringLiteral("v"), qx::win::REG_SZ, qx::win::regStringData("x"));
    // Indexes start at 0, and each key holds a single value, so this must return the one just
    // stored.
    const Ptr<QX_RegistryValue> value = reg->EnumRegistryValue(kCurrentUser, c.path, 0);
    EXPECT_EQ(value->Value(), QStringLiteral("x"));
    EXPECT_EQ(value->key()->Name(), c.name);
    EXPECT_EQ(value->key()->Section(), c.section);
  }
}

// The three levels App, Sec and Child show that a deletion takes neither the keys below the named
// one nor the key above it.
TEST_F(RegistryTest, DeleteKeyLeavesKeysWithSubkeys) {
  createKey(kCurrentUser, kSettings + QStringLiteral("\\Child"));
  reg->QX_Reg_DeleteKey(kCurrentUser, QStringLiteral("App"));
  // Checking the deepest key shows that the refused deletion of App has not removed part of the
  // branch either.
  EXPECT_TRUE(keyExists(kCurrentUser, kSettings + QStringLiteral("\\Child")));

  // The section name may contain a backslash; it goes into the path unchanged and so reaches one
  // level further down, to Child.
  reg->QX_Reg_DeleteKey(kCurrentUser, QStringLiteral("App"), QStringLiteral("Sec\\Child"));
  EXPECT_FALSE(keyExists(kCurrentUser, kSettings + QStringLiteral("\\Child")));
  // Sec stays although it has just lost its only subkey.
  EXPECT_TRUE(keyExists(kCurrentUser, kSettings));

  // Missing keys and values: nothing happens, nothing is raised.
  reg->QX_Reg_DeleteKey(kCurrentUser, QStringLiteral("Missing"));
  // There is nothing to compare here: an error escaping from either call would fail the test.
  reg->QX_Reg_DeleteSetting(kCurrentUser, QStringLiteral("none"), QStringLiteral("Missing"));
}

// Each class is asked for by its program name and by its class identifier, and both must lead to
// the same shared object.
TEST_F(RegistryTest, ClassesAreApplicationObjects) {
  const struct {
    const char* progId;
    const char* clsid;
    const char* className;
  } cases[] = {
      {"QXUtils.QX_Registry", "{C258CB22-86BE-4A6F-BBAC-A25E62FAA3F0}", "qx::utils::QX_Registry"},
      {"QXUtils.QX_XMLHelper", "{F4B6A7CB-AB18-41B6-95AC-9990DC9FB289}", "qx::utils::QX_XMLHelper"},
      {"QXUtils.QX_DotNet", "{F828B025-2E0F-46B6-9006-F4FBE733A0A5}", "qx::utils::QX_DotNet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progId);
    const Ptr<qx::com::Object> global = qx::com::globalInstance(QString::fromLatin1(c.progId));
    EXPECT_STREQ(global->metaObject()->className(), c.className);
    // This compares pointers, so a second object of the same class would not pass.
    EXPECT_EQ(global, qx::com::globalInstance(QString::fromLatin1(c.clsid)));
  }
}

}  // namespace
