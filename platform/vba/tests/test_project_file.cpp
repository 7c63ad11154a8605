// The macro host's files: project files (round trip, refused files), storages (read-only,
// exclusive) and module files (.bas / .cls / .frm).
#include "platform/vba/tests/HostTestSupport.h"
#include "testsupport/ComErrors.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

using namespace qx::vba;
using namespace qx::vba::test;
using qx::test::errorOf;

namespace {

// The é makes the code non-ASCII, so the comparisons after saving and importing also cover the
// text encoding.
const QString kStandard = QStringLiteral("Public Sub Hello()\n  Debug.Print \"héllo\"\nEnd Sub\n");
const QString kClass = QStringLiteral("Private m As Long\nPublic Property Get Value() As Long\n  Value = m\nEnd Property\n");
const QString kForm = QStringLiteral("Private Sub UserForm_Click()\nEnd Sub\n");

// A project made in the host with one module of each kind and a reference, saved to `file`.
VBProject* makeProject(HostFixture& f, const QString& file) {
  VBProject* p = f.host->projects()->add(0, QStringLiteral("Tools"));
  // The order of these three calls matters: the reopening test finds the modules by index 0, 1 and
  // 2.
  p->addItem(QStringLiteral("Main"), StandardModule, kStandard, true);
  p->addItem(QStringLiteral("Counter"), ClassModule, kClass, true);
  p->addItem(QStringLiteral("Dialog"), FormModule, kForm, true);
  // The backslashes need escaping in the JSON file, so this reference also checks that they come
  // back unchanged.
  p->AddReference(QStringLiteral("C:\\libs\\engine.tlb"));
  p->SaveToStorage(storages()->CreateStorage(f.path(file)));
  return p;
}

}  // namespace

TEST(MacroProjectFile, ASavedProjectReopensAndSavesToTheSameBytes) {
  HostFixture f;
  VBProject* p = makeProject(f, QStringLiteral("tools.mac"));
  // Adding modules and a reference changed the project; the save in makeProject must have cleared
  // the mark.
  EXPECT_FALSE(p->Modified());
  const QByteArray first = readAll(f.path(QStringLiteral("tools.mac")));
  // Guards the byte comparison at the end, which would mean nothing if both reads came back empty.
  ASSERT_FALSE(first.isEmpty());
  // The project leaves the host before the file is opened again, so what is checked below was read
  // from disk and not taken from the project still in memory.
  p->Close(false);
  EXPECT_EQ(f.host->projects()->Count(), 0);

  VBProject* again = f.open(f.path(QStringLiteral("tools.mac")));
  EXPECT_EQ(again->Name(), QStringLiteral("Tools"));
  ASSERT_EQ(again->items().size(), 3);
  EXPECT_EQ(again->items()[1]->Kind(), ClassModule);
  EXPECT_EQ(again->items()[2]->Kind(), FormModule);
  EXPECT_EQ(again->items()[0]->Code(), kStandard);
  EXPECT_EQ(again->References(), QStringList{QStringLiteral("C:\\libs\\engine.tlb")});
  EXPECT_TRUE(again->Compiled());
  again->Save(false);
  // Equal bytes require that reading loses nothing and that writing gives the same output for the
  // same content.
  EXPECT_EQ(readAll(f.path(QStringLiteral("tools.mac"))), first);
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tools.mac")});
}

TEST(MacroProjectFile, BadFilesAreRefusedNamingFileAndFault) {
  struct Case {
    const char* label;
    QByteArray bytes;
    const char* fault;
  };
  // The smallest valid document, made by the real writer. Most cases below spoil one value in it,
  // so the rest of the file stays acceptable and the fault reported is the one intended.
  const QByteArray good = writeProjectDocument({QStringLiteral("P"), {}, {{QStringLiteral("M"), 0, QStringLiteral("")}}});
  // Replaces each occurrence in a copy of the good document. The searched text must match the
  // writer's spacing exactly; if it is not found, the file stays valid, opens, and the case fails
  // on the missing error.
  auto with = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
  // The faults are parts of the expected description. In the last case M and m have different
  // kinds but still count as the same module, since names are compared without regard to case.
  const QList<Case> cases = {
      {"no JSON", "{\"format\": ", "at byte"},
      {"a list", "[1, 2]", "holds no project"},
      {"another format", with("qx-macro-project", "other-format"), "no macro project"},
      {"a newer version", with("\"version\": 1", "\"version\": 2"), "version 2"},
      {"a project name with a path", with("\"name\": \"P\"", "\"name\": \"..\\/P\""), "project name"},
      {"a module name with a path", with("\"name\": \"M\"", "\"name\": \"a\\/b\""), "module name"},
      {"an unknown kind", with("\"kind\": 0", "\"kind\": 7"), "unknown kind"},
      {"code that is no text", with("\"code\": \"\"", "\"code\": 5"), "no code"},
      {"a module twice",
       writeProjectDocument({QStringLiteral("P"), {}, {{QStringLiteral("M"), 0, {}}, {QStringLiteral("m"), 1, {}}}}),
       "appears twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new host for each case, so the count of 0 below shows that the refused file left no
    // project behind.
    HostFixture f;
    const QString file = f.path(QStringLiteral("bad.mac"));
    qx::test::writeTextFile(file, c.bytes);
    QString description;
    EXPECT_EQ(errorOf([&] { f.open(file); }, nullptr, &description), InvalidFileFormat);
    // The description has to hold the full path, so a user with several files can tell which one
    // was refused.
    EXPECT_TRUE(description.contains(file)) << description.toStdString();
    EXPECT_TRUE(description.contains(QLatin1String(c.fault))) << description.toStdString();
    EXPECT_EQ(f.host->projects()->Count(), 0);
  }
}

// A file of the program's own shape is read in one pass of its own, anything else by the general
// JSON reading: either way a file reads as its JSON says, and malformed JSON or UTF-8 is refused.
TEST(MacroProjectFile, AFileReadsAsItsJsonSaysAndMalformedOnesAreRefused) {
  // Both arguments are pasted in as raw JSON, quotes included, so a case can break the syntax
  // around a value as well as the value. Passing "x" with a comma after it, for example, yields a
  // trailing comma before the closing brace.
  auto project = [](const char* code, const char* rest = "\"kind\": 0") {
    return QByteArray("{\"format\": \"qx-macro-project\", \"version\": 1, \"name\": \"P\", \"references\": [\"a\\\\b\"],\n"
                      " \"modules\": [{\"name\": \"M\", ") +
           rest + ", \"code\": " + code + "}]}\n";
  };
  // The rows carry no expected result; the loop works it out. Among the byte sequences, C0 80 is
  // an overlong form, ED A0 80 encodes a surrogate, F5 starts a value above U+10FFFF and E2 82
  // lacks its third byte. The last row is well-formed JSON, but its module has no code.
  const QList<QByteArray> files = {
      project(R"("Sub A()\n  s = \"x\\y\/z\"\b\f\r\t\nEnd Sub\n")"),
      project(R"("\u00e9\u20AC\uD83D\uDE00\u0000 h\u00C9")"),
      project("\"h\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""),
      project("\"\"", "\"kind\": 2"),
      project("\"x\"", "\"kind\": -0"),
      project("\"x\"", "\"kind\": 1.0"),                 // a number of another form
      project("\"x\"", "\"extra\": [1, {}], \"kind\": 1"),  // a key the program does not write
      "\xEF\xBB\xBF{\"format\": \"qx-macro-project\", \"version\": 1, \"name\": \"P\", \"modules\": []}",
      "\t{\r\n\"modules\":[{\"code\":\"x\",\"kind\":1,\"name\":\"M\"}],\"name\":\"P\",\"version\":1,"
      "\"format\":\"qx-macro-project\"}\r\n",
      // Malformed JSON or UTF-8.
      project("\"a\tb\""),
      project("\"\\uD800\""),
      project("\"\\uDC00 \""),
      project("\"\\uD800\\u0041\""),
      project("\"\\u12\""),
      project("\"\\x\""),
      project("\"\xC0\x80\""),
      project("\"\xED\xA0\x80\""),
      project("\"\xF5\x80\x80\x80\""),
      project("\"\xE2\x82\""),
      project("\"open"),
      project("\"x\"", "\"kind\": 01"),
      project("\"x\",", "\"kind\": 0"),
      project("\"x\"") + "x",
      "{\"format\": \"qx-macro-project\", \"version\": 1, \"name\": \"P\", \"modules\": [],}",
      "{\"format\": \"qx-macro-project\", \"version\": 1, \"name\": \"P\", \"modules\": [{}]}",
  };
  for (const QByteArray& bytes : files) {
    SCOPED_TRACE(bytes.toStdString());
    QJsonParseError error;
    // Qt's parser serves as the reference that the project reader must agree with. After a parse
    // error the object is empty, and the error code decides.
    const QJsonObject root = QJsonDocument::fromJson(bytes, &error).object();
    const QJsonArray modules = root.value(QStringLiteral("modules")).toArray();
    // Well-formed JSON is not enough: each module must also hold its code as a string. An empty
    // module list passes, because all_of is true for an empty range.
    const bool valid = error.error == QJsonParseError::NoError &&
                       std::all_of(modules.begin(), modules.end(), [](const QJsonValue& m) {
                         return m.toObject().value(QStringLiteral("code")).isString();
                       });
    if (!valid) {
      // The file name is passed for the reader's use only; no such file is created here.
      EXPECT_EQ(errorOf([&] { readProjectDocument(bytes, QStringLiteral("bad.mac")); }), InvalidFileFormat);
      continue;
    }
    const ProjectData data = readProjectDocument(bytes, QStringLiteral("good.mac"));
    EXPECT_EQ(data.name, root.value(QStringLiteral("name")).toString());
    QStringList references;
    // A missing key gives an empty array, so the files without references expect an empty list and
    // not an error.
    for (const QJsonValue& r : root.value(QStringLiteral("references")).toArray()) references << r.toString();
    EXPECT_EQ(data.references, references);
    // Stops the test on a different count, since the loop below indexes both lists.
    ASSERT_EQ(data.modules.size(), modules.size());
    for (qsizetype i = 0; i < modules.size(); ++i) {
      const QJsonObject m = modules[i].toObject();
      EXPECT_EQ(data.modules[i].name, m.value(QStringLiteral("name")).toString());
      // The number's form must not matter: -0 reads as 0 and 1.0 as 1.
      EXPECT_EQ(data.modules[i].kind, m.value(QStringLiteral("kind")).toInt());
      EXPECT_EQ(data.modules[i].code, m.value(QStringLiteral("code")).toString());
    }
  }
}

TEST(MacroProjectFile, AnOversizedFileIsRefusedBeforeItIsRead) {
  HostFixture f;
  const QString file = f.path(QStringLiteral("big.mac"));
  {
    // The inner scope closes the file before the host opens it.
    QFile big(file);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused.
    ASSERT_TRUE(big.resize(maxProjectFileSize + 1));  // sparse: nothing is written
  }
  QString description;
  EXPECT_EQ(errorOf([&] { f.open(file); }, nullptr, &description), InvalidFileFormat);
  // The error number alone would prove little: the file is all zero bytes, which is no JSON and
  // would be refused with the same number. The wording shows that the size was the reason.
  EXPECT_TRUE(description.contains(QLatin1String("larger than"))) << description.toStdString();
  EXPECT_EQ(f.host->projects()->Count(), 0);
}

TEST(MacroStorage, WritesNeedReadWriteFlagsAndNoReadOnlyOpen) {
  struct Case {
    int flags;
    bool readOnly;
    bool saves;
  };
  // Saving needs both the read-write flag and an open that is not read-only. The exclusive flag
  // does not hinder it, and an extra bit beside StorageRead does not grant it.
  for (const Case c : {Case{StorageReadWrite, false, true}, Case{StorageRead, false, false},
                       Case{StorageReadWrite, true, false}, Case{StorageReadWrite | StorageExclusive, false, true},
                       Case{StorageRead | 16, false, false}}) {
    // The last digit of the trace is readOnly, the digits before it are the flags.
    SCOPED_TRACE(c.flags * 10 + c.readOnly);
    HostFixture f;
    const QString file = f.writeProject(QStringLiteral("p.mac"), QStringLiteral("P"),
                                        {{QStringLiteral("M"), 0, QStringLiteral("Sub A()\nEnd Sub\n")}});
    const QByteArray before = readAll(file);
    auto st = storages()->open(file, c.flags, c.readOnly);
    // Opening must succeed in all the rows, even those without write access; the refusal comes at
    // Save.
    VBProject* p = f.host->projects()->open(0, st.get());
    p->items()[0]->setCode(QStringLiteral("Sub B()\nEnd Sub\n"));
    EXPECT_EQ(errorOf([&] { p->Save(false); }), c.saves ? 0 : 75);
    EXPECT_EQ(readAll(file) != before, c.saves);
    // A refused save keeps the project marked as modified, so the change still counts as unsaved.
    EXPECT_EQ(p->Modified(), !c.saves);
  }
}

TEST(MacroStorage, ASecondExclusiveOpenFailsUntilTheFirstProjectCloses) {
  HostFixture f;
  const QString file = f.writeProject(QStringLiteral("p.mac"), QStringLiteral("P"), {});
  VBProject* p = f.open(file, StorageReadWrite | StorageExclusive);
  // The exclusive open is visible on disk as a lock file beside the project, named p.mac.lock
  // here.
  EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".lock")));
  EXPECT_EQ(errorOf([&] { storages()->OpenStorage(file, StorageReadWrite | StorageExclusive, false); }), 70);
  // A shared open is not refused.
  EXPECT_EQ(errorOf([&] { storages()->OpenStorage(file, StorageRead, true); }), 0);
  // Closing the project is what gives up the lock: the file must vanish while the host is still
  // alive, and the next exclusive open must succeed.
  p->Close(false);
  EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".lock")));
  EXPECT_EQ(errorOf([&] { storages()->OpenStorage(file, StorageReadWrite | StorageExclusive, false); }), 0);
}

TEST(MacroStorage, MissingFilesAndBadNames) {
  HostFixture f;
  EXPECT_EQ(errorOf([&] { storages()->OpenStorage(f.path(QStringLiteral("none.mac")), StorageReadWrite, false); }), 53);
  EXPECT_EQ(errorOf([&] { storages()->OpenStorage(QString(), StorageReadWrite, false); }), 52);
  // The name holds a null character in its middle. An interface taking C strings would stop there
  // and create a file called a, so the name must be refused as a whole.
  EXPECT_EQ(errorOf([&] { storages()->CreateStorage(f.path(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")); }),
            52);
}

TEST(MacroModuleFiles, ExportAndImportRoundTripForEachKind) {
  struct Case {
    const char* ext;
    int kind;
    QString code;
  };
  for (const Case& c : {Case{"bas", StandardModule, kStandard}, Case{"cls", ClassModule, kClass},
                        Case{"frm", FormModule, kForm}}) {
    SCOPED_TRACE(c.ext);
    HostFixture f;
    VBProject* p = f.host->projects()->add(0, QStringLiteral("A"));
    ProjectItem* item = p->addItem(QStringLiteral("Piece"), c.kind, c.code, true);
    const QString first = f.path(QStringLiteral("one.") + QLatin1String(c.ext));
    // Through the editor's object model, as the program's exporter calls it.
    const QVariant projects = qx::com::get(f.host->Editor(), "VBProjects");
    // An empty member name with a key picks an item from a collection: first project A, then its
    // component Piece.
    const QVariant components = qx::com::get(qx::com::call(projects, {}, {QStringLiteral("A")}), "VBComponents");
    qx::com::call(qx::com::call(components, {}, {QStringLiteral("Piece")}), "Export", {first});
    const QByteArray exported = readAll(first);
    // The module's name travels inside the file, and the line ends with CR LF although the code
    // was given with LF alone.
    EXPECT_TRUE(exported.contains("Attribute VB_Name = \"Piece\"\r\n"));

    // A second project receives the import, so the name Piece is free there while the original
    // stays in A for comparison.
    VBProject* q = f.host->projects()->add(0, QStringLiteral("B"));
    ProjectItem* back = q->ImportComponent(first).as<ProjectItem>();
    ASSERT_NE(back, nullptr);
    // The file is called one, so the name Piece can only have come from its VB_Name line.
    EXPECT_EQ(back->Name(), QStringLiteral("Piece"));
    EXPECT_EQ(back->Kind(), c.kind);
    EXPECT_EQ(back->Code(), item->Code());
    const QString second = f.path(QStringLiteral("two.") + QLatin1String(c.ext));
    back->Export(second);
    // Exporting the imported module gives the same bytes, so nothing the exporter writes is lost
    // or doubled by an import.
    EXPECT_EQ(readAll(second), exported);
  }
}

TEST(MacroModuleFiles, ImportedNamesMustBeIdentifiers) {
  HostFixture f;
  VBProject* p = f.host->projects()->add(0, QStringLiteral("A"));
  const QString file = f.path(QStringLiteral("m.bas"));
  for (const char* name : {"..", "a/b", "a\\b", "1st", "x.y", ""}) {
    SCOPED_TRACE(name);
    // The same m.bas is overwritten for each name. The empty name comes last, and the checks after
    // the loop rely on that content.
    qx::test::writeTextFile(file, QByteArray("Attribute VB_Name = \"") + name + "\"\r\nSub A()\r\nEnd Sub\r\n");
    const int expected = *name ? 5 : 0;  // an empty VB_Name falls back to the file's name
    EXPECT_EQ(errorOf([&] { p->ImportComponent(file); }), expected);
  }
  EXPECT_NE(p->item(QStringLiteral("m")), nullptr);
  // A name passed by the caller must be an identifier too. The file itself was imported without
  // error just before, so the refusal is due to this argument.
  EXPECT_EQ(errorOf([&] { p->ImportComponent(file, QStringLiteral("../../etc")); }), 5);
  // No m.txt was written, yet the error is about the format and not about a missing file, so the
  // extension is judged first.
  EXPECT_EQ(errorOf([&] { p->ImportComponent(f.path(QStringLiteral("m.txt"))); }), InvalidFileFormat);
  // The one item is m, from the empty VB_Name; the refused imports added nothing.
  EXPECT_EQ(p->items().size(), 1);
}
