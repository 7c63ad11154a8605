// Profile (INI) calls: the Windows results callers rely on, writes that keep the file,
// and the cache seeing changes made behind its back.
#include "platform/win/EventLog.h"
#include "platform/win/Folders.h"
#include "platform/win/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace qx::win;

namespace {

const QByteArray kSettings =
    "; settings of the test\n"
    "[Settings]\n"
    "Name = Alpha  \n"
    "Quoted = \"  spaced  \"\n"
    "Single = 'one'\n"
    "Mismatch = \"open\n"
    "Empty =\n"
    "Long = 0123456789\n"
    "Utf8 = a\xC3\xA9\n"
    "Number = 42abc\n"
    "Hex = 0x1F\n"
    "Neg = -7\n"
    "Letters = abc\n"
    "\n"
    "[Other]\n"
    "; a comment inside\n"
    "Key=Value\n"
    "Bare line\n";

QString settingsFile() {
  const QString path = qx::test::testRoot() + "/data/test.ini";
  qx::test::writeTextFile(path, kSettings);
  return path;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Reads through the byte form into a buffer of `size` bytes (plus a guard byte).
struct ByteRead {
  DWORD count;
  QByteArray buffer;  // the first `size` bytes
};
ByteRead readBytes(const char* section, const char* key, const char* def, DWORD size,
                   const QString& file) {
  QByteArray buf(int(size) + 1, '#');
  const DWORD count = GetPrivateProfileStringA(section, key, def, buf.data(), size,
                                               file.toUtf8().constData());
  EXPECT_EQ(buf.back(), '#') << "wrote beyond the buffer";
  return ByteRead{count, buf.left(int(size))};
}

}  // namespace

struct ValueCase {
  const char* section;
  const char* key;
  const char* def;
  DWORD size;
  QByteArray expected;  // the text in the buffer (up to its NUL)
  DWORD count;
};

TEST(Profile, ValuesAsWindowsReturnsThem) {
  const QString file = settingsFile();
  const ValueCase cases[] = {
      {"Settings", "Name", "x", 64, "Alpha", 5},
      {"SETTINGS", "name", "x", 64, "Alpha", 5},             // case ignored
      {"Settings", "Quoted", "", 64, "  spaced  ", 10},      // one pair of quotes removed
      {"Settings", "Single", "", 64, "one", 3},
      {"Settings", "Mismatch", "", 64, "\"open", 5},         // unmatched quote stays
      {"Settings", "Empty", "dflt", 64, "", 0},              // present and empty: not the default
      {"Settings", "Missing", "Def   ", 64, "Def", 3},       // default's trailing spaces go
      {"Settings", "Missing", "  Def", 64, "  Def", 5},      // leading ones stay
      {"Nowhere", "Name", "Def", 64, "Def", 3},
      {"Settings", "Missing", nullptr, 64, "", 0},           // NULL default
      {"Settings", "Long", "", 5, "0123", 4},                // cut to size - 1
      {"Settings", "Missing", "abcdef", 4, "abc", 3},        // the default is cut too
      {"Settings", "Long", "", 11, "0123456789", 10},        // exactly fits
      {"Settings", "Utf8", "", 3, "a", 2},                   // never split a UTF-8 sequence
      {"Settings", "Utf8", "", 4, "a\xC3\xA9", 3},
      {"Other", "key", "", 64, "Value", 5},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + " size " + std::to_string(c.size));
    const ByteRead r = readBytes(c.section, c.key, c.def, c.size, file);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(QByteArray(r.buffer.constData()), c.expected);
  }
  // A buffer of size 0 gets nothing.
  EXPECT_EQ(GetPrivateProfileStringA("Settings", "Name", "", nullptr, 0,
                                     file.toUtf8().constData()),
            0u);
}

struct ListCase {
  const char* section;  // nullptr: section names
  DWORD size;
  QByteArray expected;  // the buffer's first count + 2 bytes
  DWORD count;
};

TEST(Profile, ListsAreNulSeparatedAndCutToSizeMinusTwo) {
  const QString file = settingsFile();
  QByteArray keys;
  for (const char* k : {"Name", "Quoted", "Single", "Mismatch", "Empty", "Long", "Utf8", "Number",
                        "Hex", "Neg", "Letters"})
    keys += QByteArray(k) + '\0';
  const ListCase cases[] = {
      {nullptr, 64, QByteArray("Settings\0Other\0\0", 16), 15},
      {nullptr, 16, QByteArray("Settings\0Other\0\0", 16), 15},  // exactly fits
      {nullptr, 15, QByteArray("Settings\0Othe\0\0", 15), 13},   // cut: size - 2, two NULs
      {nullptr, 10, QByteArray("Settings\0\0", 10), 8},
      {"Settings", 128, keys + '\0', DWORD(keys.size())},
      {"other", 64, QByteArray("Key\0\0", 5), 4},                 // only lines with '='
      {"Nowhere", 64, QByteArray("\0\0", 2), 0},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(std::string(c.section ? c.section : "<sections>") + " size " +
                 std::to_string(c.size));
    const ByteRead r = readBytes(c.section, nullptr, "ignored", c.size, file);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.buffer.left(c.expected.size()), c.expected);
  }

  QByteArray buf(64, '#');
  EXPECT_EQ(GetPrivateProfileSectionA("Other", buf.data(), 64, file.toUtf8().constData()), 20u);
  EXPECT_EQ(buf.left(21), QByteArray("Key=Value\0Bare line\0\0", 21));
  EXPECT_EQ(GetPrivateProfileSectionNamesA(buf.data(), 64, file.toUtf8().constData()), 15u);
}

TEST(Profile, QStringFormCountsCharactersAndMarksNullExplicitly) {
  const QString file = settingsFile();
  QString out;
  EXPECT_EQ(GetPrivateProfileString("Settings", "Utf8", "", out, 64, file), 2u);
  EXPECT_EQ(out, QString::fromUtf8("a\xC3\xA9"));
  EXPECT_EQ(GetPrivateProfileString("Settings", "Long", "", out, 5, file), 4u);
  EXPECT_EQ(out, "0123");
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", out, 64, file), 15u);
  EXPECT_EQ(splitNullSeparated(out), QStringList({"Settings", "Other"}));
  EXPECT_EQ(GetPrivateProfileString("Other", std::nullopt, "", out, 64, file), 4u);
  EXPECT_EQ(out, QString("Key") + QChar(0));
  // A null QString is a text (""), not NULL: the empty key is read, not the key list.
  EXPECT_EQ(GetPrivateProfileString("Other", QString(), "d", out, 64, file), 1u);
  EXPECT_EQ(out, "d");
  EXPECT_EQ(GetPrivateProfileSection("Other", out, 64, file), 20u);
  EXPECT_EQ(splitNullSeparated(out), QStringList({"Key=Value", "Bare line"}));
}

TEST(Profile, IntegersTakeTheLeadingNumber) {
  const QString file = settingsFile();
  const struct {
    const char* key;
    UINT expected;
  } cases[] = {{"Number", 42}, {"Hex", 31}, {"Neg", UINT(-7)}, {"Letters", 0},
               {"Empty", 99},  {"Missing", 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileInt("Settings", c.key, 99, file), c.expected);
    EXPECT_EQ(GetPrivateProfileIntA("Settings", c.key, 99, file.toUtf8().constData()), c.expected);
  }
}

TEST(Profile, BareNamesLiveInTheWindowsFolderAndMatchIgnoringCase) {
  const QString windows = GetWindowsDirectory();
  EXPECT_EQ(windows, qx::test::testRoot() + "/machine/Windows");
  qx::test::writeTextFile(windows + "/qxmodeler.ini", "[Wizard]\nLocale=en\n");
  QString out;
  EXPECT_EQ(GetPrivateProfileString("wizard", "LOCALE", "", out, 64, "QXModeler.INI"), 2u);
  EXPECT_EQ(out, "en");
  // A write by a differently cased name goes into the existing file.
  EXPECT_TRUE(WritePrivateProfileString("Wizard", "Mode", "1", "QXMODELER.ini"));
  EXPECT_EQ(readAll(windows + "/qxmodeler.ini"), "[Wizard]\nLocale=en\nMode=1\n");
  EXPECT_EQ(QDir(windows).entryList(QDir::Files), QStringList({"qxmodeler.ini"}));
  // Both separators work in paths; NULL or "" is win.ini.
  qx::test::writeTextFile(windows + "/win.ini", "[intl]\nsLanguage=ENU\n");
  EXPECT_EQ(GetPrivateProfileString("intl", "sLanguage", "", out, 64, nullptr), 3u);
  EXPECT_EQ(GetPrivateProfileString("intl", "sLanguage", "", out, 64,
                                    QString(windows).replace('/', '\\') + "\\WIN.INI"),
            3u);
}

TEST(Profile, WritesChangeOnlyTheirLines) {
  const QString file = settingsFile();
  const std::string f = file.toStdString();
  const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
  QFile::setPermissions(file, perms);
  ASSERT_TRUE(WritePrivateProfileStringA("settings", "NAME", "Beta", f.c_str()));
  EXPECT_EQ(QFileInfo(file).permissions() & 0x7077, perms);  // the new file keeps them
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "New", "n", f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Long", nullptr, f.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringA("Fresh", "A", "1", f.c_str()));
  QByteArray expected = kSettings;
  expected.replace("Name = Alpha  \n", "Name=Beta\n");  // original key spelling kept
  expected.replace("Long = 0123456789\n", "");
  expected.replace("Bare line\n", "Bare line\nNew=n\n");  // after the section's last line
  expected += "\n[Fresh]\nA=1\n";
  EXPECT_EQ(readAll(file), expected);

  // A NULL key removes the section with its comment lines; the file's head comment stays.
  ASSERT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, f.c_str()));
  EXPECT_FALSE(readAll(file).contains("[Other]"));
  EXPECT_FALSE(readAll(file).contains("a comment inside"));
  EXPECT_TRUE(readAll(file).startsWith("; settings of the test\n[Settings]\n"));
  char buf[16];
  EXPECT_EQ(GetPrivateProfileStringA("Other", "Key", "gone", buf, 16, f.c_str()), 4u);

  // Deleting what is not there succeeds and creates no file.
  const std::string none = (qx::test::testRoot() + "/data/none.ini").toStdString();
  EXPECT_TRUE(WritePrivateProfileStringA("S", "K", nullptr, none.c_str()));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(none)));
  // A null QString value is an empty text: the key is written empty, not deleted.
  EXPECT_TRUE(WritePrivateProfileString("S", "K", QString(), QString::fromStdString(none)));
  EXPECT_EQ(readAll(QString::fromStdString(none)), "[S]\nK=\n");
}

// Writes of what the file already holds succeed and touch neither the file nor its folder (no
// lock file is made); a file changed behind the cache's back is compared as it is now.
TEST(Profile, WritesThatChangeNothingLeaveFileAndFolderAlone) {
  const QString file = settingsFile();
  const std::string f = file.toStdString();
  struct stat before {};
  ASSERT_EQ(::stat(f.c_str(), &before), 0);
  const QString folder = QFileInfo(file).path();
  struct stat folderBefore {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &folderBefore), 0);
  ::usleep(20000);  // a change of the folder would show in its time stamp
  struct NoChange {
    const char* section;
    const char* key;
    const char* value;
  };
  // (A line holding the value in another form, "Name = Alpha  ", is rewritten: a change.)
  for (const NoChange& c : {NoChange{"Other", "Key", "Value"}, NoChange{" OTHER ", "KEY", "Value"},
                            NoChange{"Settings", "Missing", nullptr}, NoChange{"Nowhere", "K", nullptr},
                            NoChange{"Nowhere", nullptr, nullptr}}) {
    EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, f.c_str())) << c.section << c.key;
  }
  EXPECT_TRUE(WritePrivateProfileSectionA("Nowhere", nullptr, f.c_str()));
  struct stat after {};
  ASSERT_EQ(::stat(f.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  struct stat folderAfter {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &folderAfter), 0);
  EXPECT_EQ(folderAfter.st_mtim.tv_sec, folderBefore.st_mtim.tv_sec);
  EXPECT_EQ(folderAfter.st_mtim.tv_nsec, folderBefore.st_mtim.tv_nsec);
  EXPECT_EQ(readAll(file), kSettings);

  // Another process changed the value: writing the old one again is a change.
  QByteArray changed = kSettings;
  changed.replace("Key=Value\n", "Key=Other\n");
  qx::test::writeTextFile(file, changed);
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "Key", "Value", f.c_str()));
  EXPECT_EQ(readAll(file), kSettings);
  // A value that differs only in case from the one held is written.
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "Key", "VALUE", f.c_str()));
  QByteArray expected = kSettings;
  expected.replace("Key=Value\n", "Key=VALUE\n");
  EXPECT_EQ(readAll(file), expected);
}

TEST(Profile, SectionWritesReplaceTheSection) {
  const QString file = settingsFile();
  const std::string f = file.toStdString();
  ASSERT_TRUE(WritePrivateProfileSectionA("OTHER", "A=1\0B = 2\0\0", f.c_str()));
  QByteArray buf(64, '#');
  EXPECT_EQ(GetPrivateProfileSectionA("Other", buf.data(), 64, f.c_str()), 8u);
  EXPECT_EQ(buf.left(9), QByteArray("A=1\0B=2\0\0", 9));
  // The section's header keeps its place and spelling.
  EXPECT_TRUE(readAll(file).endsWith("[Other]\nA=1\nB = 2\n"));
  // QString form: items separated by NUL; NULL data deletes the section.
  ASSERT_TRUE(WritePrivateProfileSection("New", QString("x=1") + QChar(0) + "y=2", file));
  EXPECT_TRUE(readAll(file).endsWith("\n[New]\nx=1\ny=2\n"));
  ASSERT_TRUE(WritePrivateProfileSection("New", nullptr, file));
  EXPECT_FALSE(readAll(file).contains("[New]"));
}

TEST(Profile, LineEndsBomAndForeignBytesSurviveWrites) {
  const QString file = qx::test::testRoot() + "/data/crlf.ini";
  const QByteArray original =
      "\xEF\xBB\xBF[S]\r\nOld=\xFF\xFE raw\r\n; note\r\nK = v\r\n";
  qx::test::writeTextFile(file, original);
  QString out;
  EXPECT_EQ(GetPrivateProfileString("S", "K", "", out, 64, file), 1u);  // BOM not in the name
  ASSERT_TRUE(WritePrivateProfileString("S", "K", "w", file));
  ASSERT_TRUE(WritePrivateProfileString("S", "Added", "1", file));
  EXPECT_EQ(readAll(file),
            QByteArray("\xEF\xBB\xBF[S]\r\nOld=\xFF\xFE raw\r\n; note\r\nK=w\r\nAdded=1\r\n"));
}

TEST(Profile, BadWritesChangeNothing) {
  const QString file = settingsFile();
  // A line break would inject lines into the file.
  EXPECT_FALSE(WritePrivateProfileString("Settings", "Name", "x\n[Evil]\nk=v", file));
  EXPECT_FALSE(WritePrivateProfileString("Settings", "a\rb", "x", file));
  EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", file.toUtf8().constData()));
  // A missing folder is not created.
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", qx::test::testRoot() + "/no/such/x.ini"));
  EXPECT_FALSE(QFileInfo::exists(qx::test::testRoot() + "/no"));
  EXPECT_EQ(readAll(file), kSettings);
  EXPECT_EQ(QDir(qx::test::testRoot() + "/data").entryList(QDir::Files | QDir::Hidden),
            QStringList({"test.ini"}));  // no temporary or lock file left behind
}

struct NameCase {
  const char* section;
  const char* key;
  const char* value;
  bool accepted;      // refused writes return 0 and leave the file as it was
  const char* lookSection;  // another spelling of the same names that must find the value
  const char* lookKey;
};

// What is written reads back: names with blanks, ']', '=' and ';' either round-trip or the
// write is refused; a second write of the same names replaces the first.
TEST(Profile, WrittenNamesReadBackOrAreRefused) {
  const NameCase cases[] = {
      {" S ", " key ", "v", true, "s", "KEY"},        // names are trimmed on lookup as on parse
      {"\tTabbed", "k\t", "v", true, "tabbed", "K"},
      {"a]b", "pad", "v", true, " A]B ", "pad"},     // the header runs to its last ']'
      {"[x]", "k", "v", true, "[X]", "k"},
      {"x", "k", "a]b=c;d", true, "x", "k"},         // values hold anything but a line break
      {";s", "k", "v", true, ";S", "k"},             // a section name may start with ';'
      {"s", "a;b", "v", true, "s", "A;B"},
      {"s", "a=b", "v", false, "", ""},               // would read back as key "a"
      {"s", ";k", "v", false, "", ""},                // would read back as a comment
      {"s", " [k", "v", false, "", ""},               // would read back as a section header
  };
  const QString file = qx::test::testRoot() + "/data/names.ini";
  for (const NameCase& c : cases) {
    const QString section = c.section;
    const QString key = c.key;
    SCOPED_TRACE(("[" + section + "] " + key).toStdString());
    qx::test::writeTextFile(file, "[Other]\nk=1\n");
    const QByteArray before = readAll(file);
    QString out;
    if (!c.accepted) {
      EXPECT_FALSE(WritePrivateProfileString(section, key, c.value, file));
      EXPECT_EQ(readAll(file), before);
      continue;
    }
    ASSERT_TRUE(WritePrivateProfileString(section, key, "first", file));
    ASSERT_TRUE(WritePrivateProfileString(section, key, c.value, file));
    GetPrivateProfileString(section, key, "<missing>", out, 64, file);
    EXPECT_EQ(out, c.value);
    GetPrivateProfileString(c.lookSection, c.lookKey, "<missing>", out, 64, file);
    EXPECT_EQ(out, c.value);
    GetPrivateProfileString(nullptr, nullptr, "", out, 256, file);
    EXPECT_EQ(splitNullSeparated(out).size(), 2) << "one header per section";
    EXPECT_EQ(GetPrivateProfileString(section, std::nullopt, "", out, 64, file), DWORD(key.trimmed().size() + 1));
    EXPECT_TRUE(sameProfileName(splitNullSeparated(out).value(0), key));
    // Deleting by the same names removes what was written.
    ASSERT_TRUE(WritePrivateProfileString(section, key, nullptr, file));
    GetPrivateProfileString(section, key, "<missing>", out, 64, file);
    EXPECT_EQ(out, "<missing>");
  }
  // Section lines that would read back as a header or a comment are refused as well.
  qx::test::writeTextFile(file, "[Other]\nk=1\n");
  EXPECT_FALSE(WritePrivateProfileSection("S", QString("a=1") + QChar(0) + "[T]", file));
  EXPECT_FALSE(WritePrivateProfileSection("S", QString(";a=1"), file));
  EXPECT_EQ(readAll(file), "[Other]\nk=1\n");
}

// Two files whose names differ only in case: a write by a third spelling would have to guess
// which one to replace, and is refused; the exact name is written as usual.
TEST(Profile, WriteToANameMatchingSeveralFilesIgnoringCaseIsRefused) {
  const QString folder = qx::test::testRoot() + "/data/";
  qx::test::writeTextFile(folder + "app.ini", "[S]\nK=lower\n");
  qx::test::writeTextFile(folder + "App.ini", "[S]\nK=upper\n");
  EXPECT_FALSE(WritePrivateProfileString("S", "K", "new", folder + "APP.INI"));
  EXPECT_FALSE(WritePrivateProfileString("S", nullptr, nullptr, folder + "APP.INI"));
  EXPECT_FALSE(WritePrivateProfileSection("S", QString("K=new"), folder + "APP.INI"));
  EXPECT_EQ(readAll(folder + "app.ini"), "[S]\nK=lower\n");
  EXPECT_EQ(readAll(folder + "App.ini"), "[S]\nK=upper\n");
  EXPECT_TRUE(WritePrivateProfileString("S", "K", "new", folder + "App.ini"));
  EXPECT_EQ(readAll(folder + "App.ini"), "[S]\nK=new\n");
  EXPECT_EQ(readAll(folder + "app.ini"), "[S]\nK=lower\n");
}

TEST(Profile, ReadOnlyOrUnreadableFilesAreNeverReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  const QString file = settingsFile();
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  EXPECT_FALSE(WritePrivateProfileString("Settings", "Name", "x", file));
  QFile::setPermissions(file, QFileDevice::WriteOwner);
  EXPECT_FALSE(WritePrivateProfileString("Settings", "Name", "x", file));
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(readAll(file), kSettings);
}

TEST(Profile, ChangesByOthersAreSeenAtTheNextRead) {
  const QString file = qx::test::testRoot() + "/data/shared.ini";
  qx::test::writeTextFile(file, "[S]\nK=1\n");
  QString out;
  ASSERT_EQ(GetPrivateProfileString("S", "K", "", out, 64, file), 1u);
  EXPECT_EQ(out, "1");
  // Rewritten in place at once: same size, same inode, most likely the same time stamp.
  for (int i = 2; i <= 5; ++i) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("[S]\nK=" + QByteArray::number(i) + "\n");
    f.close();
    GetPrivateProfileString("S", "K", "", out, 64, file);
    EXPECT_EQ(out, QString::number(i));
  }
  // Replaced by a new file of another size, and removed.
  qx::test::writeTextFile(file, "[S]\nK=changed\n");
  GetPrivateProfileString("S", "K", "", out, 64, file);
  EXPECT_EQ(out, "changed");
  QFile::remove(file);
  GetPrivateProfileString("S", "K", "gone", out, 64, file);
  EXPECT_EQ(out, "gone");
  // All-NULL write drops the cached copy and returns 0, as Windows' flush does.
  EXPECT_EQ(WritePrivateProfileString(nullptr, nullptr, nullptr, file), 0);
}

TEST(Profile, NamesThatAreNoFileReadAsEmptyAndAFileMadeLaterIsRead) {
  const QString data = qx::test::testRoot() + "/data";
  qx::test::writeTextFile(data + "/plain.txt", "x");
  ASSERT_TRUE(QDir().mkpath(data + "/folder.ini"));
  // Nothing by that name, a name below a file, a folder by that name: each gives the default.
  for (const QString& file : {data + "/missing.ini", data + "/plain.txt/below.ini", data + "/folder.ini"}) {
    QString out;
    EXPECT_EQ(GetPrivateProfileString("S", "K", "dflt", out, 64, file), 4u) << qPrintable(file);
    EXPECT_EQ(out, "dflt") << qPrintable(file);
    // Made after the miss: the next read sees it.
    if (file.endsWith("missing.ini")) {
      qx::test::writeTextFile(file, "[S]\nK=made\n");
      GetPrivateProfileString("S", "K", "dflt", out, 64, file);
      EXPECT_EQ(out, "made");
    }
  }
}

// A settings file that is a device, a FIFO or larger than the cap is never read: its keys give
// their defaults at once, a write leaves it as it is, and the event log says which file and why.
TEST(Profile, OnlyRegularSettingsFilesOfASaneSizeAreRead) {
  const QString folder = qx::test::testRoot() + "/odd";
  QDir().mkpath(folder);
  const QString fifo = folder + "/fifo.ini", device = folder + "/device.ini", large = folder + "/large.ini";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", device));
  {
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\nName=Big\n");
    ASSERT_TRUE(f.resize(17 * 1024 * 1024));  // sparse: past the cap
  }
  const struct {
    QString path;
    const char* said;
  } cases[] = {{fifo, "is not a regular file"}, {device, "is not a regular file"}, {large, "is larger than 16 MB"}};
  RecordingEventLog log;
  for (const auto& c : cases) {
    const ByteRead r = readBytes("Settings", "Name", "default", 32, c.path);
    EXPECT_EQ(QByteArray(r.buffer.constData()), "default") << c.path.toStdString();
    EXPECT_EQ(WritePrivateProfileStringA("Settings", "Name", "x", c.path.toUtf8().constData()), 0) << c.path.toStdString();
    QByteArray bytes;
    QString why;
    EXPECT_FALSE(ReadSettingsFile(c.path, &bytes, &why));
    EXPECT_TRUE(why.contains(c.path) && why.contains(c.said)) << why.toStdString();
    bool logged = false;
    for (const EventLogEntry& e : log.entries())
      logged = logged || (e.message.contains(c.path) && e.message.contains(c.said));
    EXPECT_TRUE(logged) << c.path.toStdString();
  }
  EXPECT_EQ(QFileInfo(large).size(), 17 * 1024 * 1024);
  EXPECT_TRUE(QFileInfo(device).isSymLink());
}
