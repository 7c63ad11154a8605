// The classes XML module over stand-ins of its neighbours: the main Application (status line,
// encyclopedia, browser refresh), the IMF engine, the XML component and QXUI record what they
// are asked and answer from the test's script; files go to the test's temporary folder.
#include "main/infrastructure/ClassesXml.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUI.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/Statline.h"
#include "main/tests/MainTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/components/BrowserSelection.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/ui/Pointer.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUuid>

#include <map>

using namespace qx::main;
using namespace qx::main::test;

namespace {

constexpr char kXmlComponent[] = "{3E0506E4-4878-11D6-A190-005004618DB2}";
// The high bit marks a Windows system colour and the low byte is its index, 15. The cast gives a
// negative qint32, the form in which WriteStatusLineEx receives colours.
constexpr qint32 kButtonFace = qint32(0x8000000F);

// One list for all fakes, so a test can check the order of calls across components, as with
// OpenLock, ShowMatrix and CloseUnLock. It outlives a test and is cleared in SetUp.
QStringList& journal() {
  static QStringList list;
  return list;
}

class FakeEncyclopedia : public qx::main::Encyclopedia {
  Q_OBJECT
 public:
  QStringList failing;  // paths whose import fails
  bool lockAnswer = true;
  // The flags print as 0 or 1, so "SetXMLEx /d/x.XML 1 1 0" reads as path, collision 1, fromFile
  // true, validate false.
  bool SetXMLEx(QString& path, qint32& collision, bool& fromFile, bool& validate) override {
    journal() << QStringLiteral("SetXMLEx %1 %2 %3 %4").arg(path).arg(collision).arg(fromFile).arg(validate);
    return !failing.contains(path);
  }
  bool OpenLock(qint32& mode) override {
    journal() << QStringLiteral("OpenLock %1").arg(mode);
    return lockAnswer;
  }
  bool CloseUnLock(qint32& mode) override {
    journal() << QStringLiteral("CloseUnLock %1").arg(mode);
    // Answers False, yet the matrix cases still expect handled to be True, so this result must not
    // feed into it.
    return false;
  }
};

class FakeApplication : public qx::main::Application {
  Q_OBJECT
 public:
  FakeApplication() : qx::main::Application(nullptr) {}

  qx::com::Ptr<FakeEncyclopedia> ency = qx::com::makePtr<FakeEncyclopedia>();
  struct Status {
    QString text;
    qint32 back, fore;
  };
  QList<Status> status;
  int refreshes = 0;
  qx::com::ObjectRef other;  // handed out instead of ency when set
  qx::com::ObjectRef encyclopedia() override { return other ? other : qx::com::ObjectRef(ency); }
  void WriteStatusLineEx(qint32 panel, QString& text, qint32 back, qint32 fore) override {
    EXPECT_EQ(panel, 1);
    status.append({text, back, fore});
  }
  void BrowserRefresh() override {
    journal() << QStringLiteral("BrowserRefresh");
    ++refreshes;
  }
};

class FakeImf : public qx::com::Object {
  Q_OBJECT
 public:
  qint32 korean = 0;
  std::map<std::pair<QString, qint32>, qint32> diagrams;  // (name, type) -> id
  Q_INVOKABLE qint32 QXIsKoreanVersion(QVariant& value) {
    value = korean;
    return 0;
  }
  // Looks a diagram up by name and type together. A hit returns 0 and sets found, for example "P"
  // with type 71 gives 20; a miss returns 1 and sets found to 0. previous is expected to be 0 on
  // each call.
  Q_INVOKABLE qint32 QXFindDiagram(qint32& previous, QString& name, qint32& type, qint32& found) {
    EXPECT_EQ(previous, 0);
    const auto it = diagrams.find({name, type});
    found = it == diagrams.end() ? 0 : it->second;
    return it == diagrams.end() ? 1 : 0;
  }
};

// The XML component: per id the class text, handed over inline or (inFile) as a temporary
// UTF-16 file, or a failing result code.
struct ScriptedItem {
  // The field order matters: the tests fill items by position, as in {"", false, 60}.
  QString text;
  bool inFile = false;
  qint32 rc = 0;
};
// Lookup with [] adds a blank item for an unknown id, so an unscripted class answers with empty
// text and code 0 and is skipped by the export, not failed.
std::map<qint32, ScriptedItem>& script() {
  static std::map<qint32, ScriptedItem> items;
  return items;
}
// Paths of the files FakeXmlComponent handed over. Deleting them is the job of the export, which
// the tests check through this list.
QStringList& temporaryFiles() {
  static QStringList files;
  return files;
}
QList<qint16>& pointersSeen() {
  static QList<qint16> list;
  return list;
}

class FakeXmlComponent : public qx::com::Object {
  Q_OBJECT
 public:
  // The answer comes back through text and flag. With flag "Y", text is the path of a file holding
  // the class text; with an empty flag, it is the class text itself. A non-zero code leaves both
  // untouched.
  Q_INVOKABLE qint32 ExportItemXml(qint32 id, qint32 itemClass, QString& text, QVariant& flag, bool option) {
    journal() << QStringLiteral("ExportItemXml %1 %2 %3").arg(id).arg(itemClass).arg(option);
    pointersSeen() << qx::ui::screenMousePointer();
    const ScriptedItem item = script()[id];
    if (item.rc != 0) return item.rc;
    flag = item.inFile ? QStringLiteral("Y") : QString();
    if (!item.inFile) {
      text = item.text;
      return 0;
    }
    text = qx::test::testRoot() + QStringLiteral("/component-%1.tmp").arg(id);
    QFile file(text);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte-order mark is part of this file, so the export has to leave it out of the copied
    // text; the comparison with classElement would show it.
    file.write(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(item.text));
    temporaryFiles() << text;
    return 0;
  }
};

class FakeQXUI : public QXUI {
  Q_OBJECT
 public:
  // Static because the factory makes a new object each time it is called, leaving a test no
  // instance to configure. Empty switches the failure off.
  static inline QString failOn;
  qx::com::ObjectRef ShowMatrix(const QString& element) override {
    journal() << QStringLiteral("ShowMatrix ") + element;
    // Raises after journalling, so the failing call still appears. The test passes "'2'" with its
    // quotes, which matches id 2 but not, say, 12.
    if (!failOn.isEmpty() && element.contains(failOn)) qx::com::raiseError(5);
    return {};
  }
};

// A writer that counts the pieces and passes them on to the file.
struct CountingWriter : ClassesXmlWriter {
  std::unique_ptr<ClassesXmlWriter> file;
  QList<qsizetype>* sizes;
  void Write(QStringView text) override {
    sizes->append(text.size());
    file->Write(text);
  }
  void Close() override { file->Close(); }
};

class ClassesXmlTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    journal().clear();
    script().clear();
    temporaryFiles().clear();
    pointersSeen().clear();
    FakeQXUI::failOn.clear();
    objectModelState().gApplication = app;
    state().gImfEngine = imf;
    qx::com::registerClass<FakeXmlComponent>(QString(), QUuid(QString::fromLatin1(kXmlComponent)));
    setQXUIFactory([] { return qx::com::Ptr<QXUI>(new FakeQXUI); });
    folder = qx::test::testRoot() + QStringLiteral("/out/");
    QDir().mkpath(folder);
  }
  void TearDown() override {
    // The chunk test's factory captures a local list by reference, so leaving it installed would
    // have a later export write through a dangling reference.
    SetClassesXmlWriterFactory(nullptr);
    qx::com::registerClass<qx::engine::ParamBag>(QString(), QUuid(QString::fromLatin1(kXmlComponent)));
    setQXUIFactory(nullptr);
    objectModelState().gApplication.reset();
    state().gImfEngine.reset();
    MainTest::TearDown();
  }

  // Builds a real BrowserSelection from (name, id, class, type) tuples. The key joins all four and
  // ends in "~", so "One", 1, 3, 1 becomes "One131~".
  qx::com::ObjectRef selection(const QList<std::tuple<QString, qint32, qint32, qint32>>& items) {
    auto sel = qx::com::makePtr<qx::engine::BrowserSelection>();
    for (const auto& [name, id, cls, type] : items)
      sel->Add(name, id, cls, type, name + QString::number(id) + QString::number(cls) + QString::number(type) + "~");
    return qx::com::ObjectRef(sel);
  }

  // option is passed as true and comes back as the last figure in the journal: "P", id 10, class
  // 1, type 70 gives "ExportItemXml 10 1 1", so that final 1 is not the type.
  bool exportTo(const qx::com::ObjectRef& sel, QString& path, bool single) {
    bool option = true;
    return ExportClassesXml(sel, path, single, option);
  }

  static QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  static QString utf16(const QString& path) {
    const QByteArray bytes = bytesOf(path);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16 little-endian with byte-order mark";
    return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
  }

  qx::com::Ptr<FakeApplication> app = qx::com::makePtr<FakeApplication>();
  qx::com::Ptr<FakeImf> imf = qx::com::makePtr<FakeImf>();
  QString folder;
};

const QString kHeader16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<Classes>\r\n");

QString classElement(const QString& text) { return "<Class>\r\n" + text + "\r\n</Class>\r\n"; }

// ---- encodings ---------------------------------------------------------------------------------

TEST_F(ClassesXmlTest, TheSettingChoosesTheDeclarationAndTheBytesAndANameReadsBackInEveryEncoding) {
  // Chosen to split the encodings: e-acute is in Latin-1 but is expected as a character reference
  // in EUC-KR, and the euro sign needs one in both.
  const QString name = QStringLiteral("Caf\u00e9 \u20ac Flow");
  const QString itemXml = "<QXExport><QXItem Name=\"" + name + "\"/></QXExport>";
  // The last row shows that the setting is compared case-sensitively: "ansi" is not "ANSI", so the
  // file falls back to UTF-16 even with the Korean flag set.
  struct Case {
    const char* setting;
    qint32 korean;
    const char* declared;
    QStringConverter::Encoding decodeAs;  // System: the single-byte set named by `declared`
  } cases[] = {
      {"Unicode", 0, "UTF-16", QStringConverter::Utf16LE},
      {"ANSI", 0, "iso-8859-1", QStringConverter::Latin1},
      {"ANSI", 1, "EUC-KR", QStringConverter::System},
      {"ansi", 1, "UTF-16", QStringConverter::Utf16LE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " korean " + std::to_string(c.korean));
    WriteIni(MainSection(), "XML_Encoding", c.setting);
    imf->korean = c.korean;
    script()[5] = {itemXml};
    QString path = folder + "enc-" + c.setting + QString::number(c.korean) + ".xml";
    ASSERT_TRUE(exportTo(selection({{name, 5, 3, 1}}), path, true));

    const QByteArray bytes = bytesOf(path);
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\" ?>").arg(c.declared);
    if (c.decodeAs == QStringConverter::Utf16LE) {
      EXPECT_EQ(utf16(path), kHeader16 + classElement(itemXml) + "</Classes>");
    } else {
      EXPECT_TRUE(bytes.startsWith(declaration.toLatin1() + "\r\n<Classes>\r\n<Class>\r\n"));
      EXPECT_TRUE(bytes.endsWith("\r\n</Class>\r\n</Classes>"));
      // UTF-16 would put a zero byte beside each ASCII letter, so this catches text written in
      // two-byte units.
      EXPECT_FALSE(bytes.contains('\0'));
      EXPECT_TRUE(bytes.contains("&#8364;")) << "the euro sign is in neither single-byte set";
      // E-acute is U+00E9: Latin-1 holds it as the byte E9, while the EUC-KR file carries the
      // reference 233, the same number in decimal.
      if (c.decodeAs == QStringConverter::Latin1) EXPECT_TRUE(bytes.contains("Caf\xe9 &#8364;"));
      else EXPECT_TRUE(bytes.contains("Caf&#233; &#8364;"));
    }
    // Reading the file back proves that the declaration matches the bytes: a wrong declared
    // encoding would decode the name differently or fail to load.
    qx::xml::Document doc = qx::xml::Document::create();
    ASSERT_TRUE(doc.load(path));
    const qx::xml::Node item = doc.selectSingleNode("/Classes/Class/QXExport/QXItem");
    ASSERT_FALSE(item.isNull());
    EXPECT_EQ(item.getAttribute("Name"), name);
  }
}

TEST_F(ClassesXmlTest, KoreanTextKeepsItsOwnBytesInAnEucKrFile) {
  WriteIni(MainSection(), "XML_Encoding", "ANSI");
  imf->korean = 1;
  const QString name = QStringLiteral("\ud55c\uae00 \U0001F600");  // two Hangul syllables and a pair
  script()[5] = {"<QXExport><QXItem Name=\"" + name + "\"/></QXExport>"};
  QString path = folder + "korean.xml";
  ASSERT_TRUE(exportTo(selection({{"k", 5, 3, 1}}), path, true));
  const QByteArray bytes = bytesOf(path);
  // The Hangul syllables stay as two bytes each. The surrogate pair must become one reference,
  // 128512 (U+1F600), not one per half, which XML does not allow.
  EXPECT_TRUE(bytes.contains("\xc7\xd1\xb1\xdb &#128512;")) << bytes.toHex().toStdString();
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.load(path));
  EXPECT_EQ(doc.selectSingleNode("//QXItem").getAttribute("Name"), name);
}

// ---- files -------------------------------------------------------------------------------------

TEST_F(ClassesXmlTest, ASingleFileGetsTheXmlEndingUnlessItHasIt) {
  script()[5] = {"<a/>"};
  // The ending is compared without regard to case, so "model.XML" is kept. path is written back,
  // letting the caller see the completed name.
  const QList<std::pair<QString, QString>> cases{{"model", "model.xml"}, {"model.XML", "model.XML"}};
  for (const auto& [given, expected] : cases) {
    QString path = folder + given;
    ASSERT_TRUE(exportTo(selection({{"A", 5, 3, 1}}), path, true));
    EXPECT_EQ(path, folder + expected);
    EXPECT_EQ(utf16(path), kHeader16 + classElement("<a/>") + "</Classes>");
  }
}

TEST_F(ClassesXmlTest, EmptyClassTextIsSkippedAndEachItemGetsItsOwnNamedFile) {
  script()[812] = {"<b/>"};
  script()[3] = {""};
  script()[44] = {"<c/>"};
  const auto sel = selection({{"Order Flow", 812, 1, 2}, {"Nothing", 3, 3, 1}, {"A/B", 44, 3, 1}});

  QString single = folder + "all";
  ASSERT_TRUE(exportTo(sel, single, true));
  EXPECT_EQ(utf16(single), kHeader16 + classElement("<b/>") + classElement("<c/>") + "</Classes>");

  QString perItem = folder;
  ASSERT_TRUE(exportTo(sel, perItem, false));
  EXPECT_EQ(utf16(folder + "Order Flow812.xml"), kHeader16 + "\r\n" + classElement("<b/>") + "</Classes>");
  // A slash cannot stand in a file name; it is written as "_1", so "A/B" with id 44 becomes
  // "A_1B44.xml".
  EXPECT_EQ(utf16(folder + "A_1B44.xml"), kHeader16 + "\r\n" + classElement("<c/>") + "</Classes>");
  EXPECT_FALSE(QFile::exists(folder + "Nothing3.xml"));
  // Unlike in single mode, path is left as given, since there is no one file to name.
  EXPECT_EQ(perItem, folder);
}

TEST_F(ClassesXmlTest, TextHandedOverInATemporaryFileIsCopiedAndTheFileDeleted) {
  // This makes 140003 UTF-16 units, more than the default piece of 100000, so the copy needs more
  // than one piece. The euro sign and the surrogate pair show that wider characters survive it.
  const QString big = QString(70000, u'x') + QStringLiteral("\u20ac\U0001F600") + QString(70000, u'y');
  script()[1] = {big, true};
  script()[2] = {"<inline/>"};
  script()[3] = {"", true};  // an empty temporary file: no element, no file
  const auto sel = selection({{"Big", 1, 3, 1}, {"Small", 2, 3, 1}, {"Empty", 3, 3, 1}});

  QString single = folder + "temp.xml";
  ASSERT_TRUE(exportTo(sel, single, true));
  EXPECT_EQ(utf16(single), kHeader16 + classElement(big) + classElement("<inline/>") + "</Classes>");
  for (const QString& t : temporaryFiles()) EXPECT_FALSE(QFile::exists(t)) << t.toStdString();

  temporaryFiles().clear();
  QString perItem = folder;
  ASSERT_TRUE(exportTo(sel, perItem, false));
  EXPECT_EQ(utf16(folder + "Big1.xml"), kHeader16 + "\r\n" + classElement(big) + "</Classes>");
  EXPECT_FALSE(QFile::exists(folder + "Empty3.xml"));
  EXPECT_EQ(temporaryFiles().size(), 2);
  for (const QString& t : temporaryFiles()) EXPECT_FALSE(QFile::exists(t)) << t.toStdString();
}

TEST_F(ClassesXmlTest, LargeTextIsWrittenInPiecesOfTheChunkSize) {
  QList<qsizetype> sizes;
  // Wraps the module's own file writer, so sizes are recorded while the file is still written and
  // can be compared.
  SetClassesXmlWriterFactory([&](const QString& path, const QString& encoding) {
    auto w = std::make_unique<CountingWriter>();
    w->file = CreateClassesXmlWriter(path, encoding);
    w->sizes = &sizes;
    return std::unique_ptr<ClassesXmlWriter>(std::move(w));
  });
  const QString text(250000, u'z');
  struct Case {
    const char* setting;  // "" = not set
    bool inFile;
    QList<qsizetype> pieces;
  } cases[] = {
      {"", false, {100000, 100000, 50000}},
      {"", true, {100000, 100000, 50000}},
      {"0", false, {100000, 100000, 50000}},
      {"x", false, {100000, 100000, 50000}},
      {"-3", true, {100000, 100000, 50000}},
      {"120000", false, {120000, 120000, 10000}},
      {"120000", true, {120000, 120000, 10000}},
  };
  // The pieces follow from 250000 characters: at 100000 two full pieces and 50000 remain, at
  // 120000 two and 10000. Inline text and temporary files must be cut alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.inFile ? " file" : " inline"));
    WriteIni(MainSection(), "XMLExportMaxWrite", c.setting);
    script()[9] = {text, c.inFile};
    sizes.clear();
    QString path = folder + "chunks.xml";
    ASSERT_TRUE(exportTo(selection({{"Z", 9, 3, 1}}), path, true));
    // header, <Class> line, the pieces, the closing lines, </Classes>
    ASSERT_EQ(sizes.size(), c.pieces.size() + 4);
    // Skips the header and the opening class line, the first two writes.
    EXPECT_EQ(sizes.mid(2, c.pieces.size()), c.pieces);
    EXPECT_EQ(utf16(path), kHeader16 + classElement(text) + "</Classes>");
  }
}

TEST_F(ClassesXmlTest, ChunkSizeSettingsThatAreNoPositiveNumberCountAsTheDefault) {
  // "1e3" gives 1000, so the text is read as a number in general notation, not just digits;
  // 99999999999 does not fit a qint32 and so counts as unusable.
  const QList<std::pair<QString, qint32>> cases{{"100000", 100000}, {"7", 7},        {"0", 100000},
                                                {"-1", 100000},     {"x", 100000},   {"", 100000},
                                                {"1e3", 1000},      {"99999999999", 100000}};
  for (const auto& [setting, size] : cases) EXPECT_EQ(ClassesXmlChunkSize(setting), size) << setting.toStdString();
}

// ---- failures, progress and the pointer ---------------------------------------------------------

TEST_F(ClassesXmlTest, AFailingItemEndsTheExportWithFalseAndResetsStatusAndPointer) {
  script()[1] = {"<one/>"};
  script()[2] = {"", false, 60};
  script()[3] = {"<three/>"};
  const auto sel = selection({{"One", 1, 3, 1}, {"Two", 2, 3, 1}, {"Three", 3, 3, 1}});
  for (bool single : {true, false}) {
    SCOPED_TRACE(single ? "single" : "per item");
    journal().clear();
    app->status.clear();
    pointersSeen().clear();
    QString path = single ? folder + "failed.xml" : folder;
    EXPECT_FALSE(exportTo(sel, path, single));
    EXPECT_EQ(journal(), (QStringList{"ExportItemXml 1 3 1", "ExportItemXml 2 3 1"}));
    // What was written before the failure stays on disk: the header and the first class, unclosed.
    // Item Three is not asked for at all.
    if (single) EXPECT_EQ(utf16(path), kHeader16 + classElement("<one/>")) << "no </Classes>";
    else EXPECT_FALSE(QFile::exists(folder + "Three3.xml"));
    EXPECT_EQ(pointersSeen(), (QList<qint16>{qx::ui::vbHourglass, qx::ui::vbHourglass}));
    EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbDefault);

    // Strips the "{3}/{4}: " prefix, for which no values are passed, leaving "Exporting {0} of
    // {1}: {2}", which becomes "Exporting 1 of 3: One".
    QString progress = LocalString(417).remove("{3}/{4}: ");
    ASSERT_EQ(app->status.size(), 4);
    EXPECT_EQ(app->status[0].text, LocalString(416));
    EXPECT_FALSE(app->status[0].text.isEmpty());
    EXPECT_EQ(app->status[1].text, FormatLocalString(progress, {1, 3, "One"}));
    EXPECT_EQ(app->status[2].text, FormatLocalString(progress, {2, 3, "Two"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::pair(app->status[i].back, app->status[i].fore), std::pair(0xFF0000, 0xFFFF));
    EXPECT_EQ(app->status[3].text, "");
    EXPECT_EQ(std::pair(app->status[3].back, app->status[3].fore), std::pair(kButtonFace, kButtonFace));
  }
  // The removal above depends on this exact wording; if the text changed, remove would do nothing
  // and the comparisons would fail for a less obvious reason.
  EXPECT_EQ(LocalString(417), "{3}/{4}: Exporting {0} of {1}: {2}");
}

TEST_F(ClassesXmlTest, AFileThatCannotBeMadeEndsTheExportWithFalse) {
  script()[1] = {"<one/>"};
  // The export is expected not to create missing folders; status and pointer must be reset on this
  // path too.
  QString path = folder + "no/such/folder/x.xml";
  EXPECT_FALSE(exportTo(selection({{"One", 1, 3, 1}}), path, true));
  EXPECT_EQ(app->status.last().text, "");
  EXPECT_EQ(qx::ui::screenMousePointer(), qx::ui::vbDefault);
}

// ---- paired diagrams ---------------------------------------------------------------------------

TEST_F(ClassesXmlTest, PairedDiagramsAreAddedOnceAndEachIsExportedOnce) {
  // Types 70 and 71 are companions under one name: selecting P 10 brings in P 20. If both are
  // selected, each is exported once, in the order selected. Q exists as type 71 but is selected as
  // type 5, which has no companion, so 50 must not appear.
  imf->diagrams = {{{"P", 71}, 20}, {{"P", 70}, 10}, {{"Q", 71}, 50}};
  for (qint32 id : {10, 20, 30, 40}) script()[id] = {QStringLiteral("<d%1/>").arg(id)};
  struct Case {
    QList<std::tuple<QString, qint32, qint32, qint32>> selected;
    QStringList exported;
  } cases[] = {
      {{{"P", 10, 1, 70}}, {"ExportItemXml 10 1 1", "ExportItemXml 20 1 1"}},
      {{{"P", 20, 1, 71}, {"P", 10, 1, 70}}, {"ExportItemXml 20 1 1", "ExportItemXml 10 1 1"}},
      // no companion of that name; a diagram of another type
      {{{"R", 40, 1, 70}, {"Q", 30, 1, 5}}, {"ExportItemXml 40 1 1", "ExportItemXml 30 1 1"}},
  };
  for (const Case& c : cases) {
    journal().clear();
    QString path = folder + "pairs.xml";
    ASSERT_TRUE(exportTo(selection(c.selected), path, true));
    EXPECT_EQ(journal(), c.exported);
  }
}

// ---- dropped files -----------------------------------------------------------------------------

TEST_F(ClassesXmlTest, DroppedFilesAreImportedInOrderUntilOneFailsAndRefreshOnlyWhenAllWere) {
  const QStringList files{"/d/a.xml", "/d/b.xml", "/d/c.xml"};
  struct Case {
    QStringList failing;
    bool result;
    QStringList calls;
  } cases[] = {
      {{"/d/b.xml"}, false, {"SetXMLEx /d/a.xml 1 1 1", "SetXMLEx /d/b.xml 1 1 1"}},
      {{}, true, {"SetXMLEx /d/a.xml 1 1 1", "SetXMLEx /d/b.xml 1 1 1", "SetXMLEx /d/c.xml 1 1 1", "BrowserRefresh"}},
  };
  using qx::win::MessageBoxService;
  // The import stops at the first failure: with b failing, c is not tried and BrowserRefresh is
  // not called, although a has been imported.
  for (const Case& c : cases) {
    journal().clear();
    MessageBoxService::reset();
    app->ency->failing = c.failing;
    EXPECT_EQ(ImportDroppedXmlFiles(files, 1, true, true), c.result);
    EXPECT_EQ(journal(), c.calls);
    // The file that was not imported is named; an import that worked says nothing.
    QStringList said;
    for (const auto& box : MessageBoxService::recorded()) said << box.request.text;
    EXPECT_EQ(said, c.result ? QStringList() : QStringList{FormatLocalString(LocalString(146), {"/d/b.xml"})});
  }
  // The flags reach the import as given (not validated here).
  journal().clear();
  EXPECT_TRUE(ImportDroppedXmlFiles({"/d/x.XML"}, 1, true, false));
  EXPECT_EQ(journal(), (QStringList{"SetXMLEx /d/x.XML 1 1 0", "BrowserRefresh"}));
  // An encyclopedia of another class (438) or no Application (91): False, the first file named
  // with the reason, nothing imported or refreshed.
  for (const bool noApplication : {false, true}) {
    SCOPED_TRACE(noApplication ? "no Application" : "another class");
    journal().clear();
    app->other = qx::com::ObjectRef(imf);
    // Must happen in the last pass, since the application is not put back afterwards. The object
    // itself lives on through the fixture's own reference.
    if (noApplication) objectModelState().gApplication.reset();
    MessageBoxService::reset();
    EXPECT_FALSE(ImportDroppedXmlFiles(files, 1, true, true));
    EXPECT_EQ(journal(), QStringList());
    ASSERT_EQ(MessageBoxService::recorded().size(), 1);
    const QString said = MessageBoxService::recorded()[0].request.text;
    EXPECT_TRUE(said.startsWith(FormatLocalString(LocalString(146), {"/d/a.xml"})));
    EXPECT_TRUE(said.endsWith(qx::com::standardDescription(noApplication ? 91 : 438))) << said.toStdString();
  }
  app->other = {};
}

// ---- matrices ----------------------------------------------------------------------------------

TEST_F(ClassesXmlTest, TheMatrixLoadElementKeepsItsForm) {
  for (const auto& [blank, expected] : {std::pair(true, "<QXFile QXMatrixDDID = '77' QXMatrixLoadBlank='1' />"),
                                        std::pair(false, "<QXFile QXMatrixDDID = '77' />")}) {
    qint32 id = 77;
    QString element;
    // The return value is False even though the element was built, so it does not signal success.
    EXPECT_FALSE(BuildMatrixLoadXml(id, element, blank));
    EXPECT_EQ(element, expected);
  }
}

TEST_F(ClassesXmlTest, SelectedMatricesOpenWhileTheEncyclopediaIsLocked) {
  // An item counts as a matrix when its class is 3 and its type is 350: the first case has each
  // half alone and opens nothing.
  struct Case {
    const char* name;
    QList<std::tuple<QString, qint32, qint32, qint32>> selected;
    bool lockAnswer;
    QString failOn;
    bool handled;
    QStringList calls;
  } cases[] = {
      {"no matrix", {{"D", 1, 1, 350}, {"M", 2, 3, 351}}, true, "", false, {}},
      {"lock refused", {{"M", 2, 3, 350}}, false, "", false, {"OpenLock 1"}},
      {"two matrices",
       {{"M", 2, 3, 350}, {"D", 1, 1, 70}, {"N", 5, 3, 350}},
       true,
       "",
       true,
       {"OpenLock 1", "ShowMatrix <QXFile QXMatrixDDID = '2' QXMatrixLoadBlank='1' />",
        "ShowMatrix <QXFile QXMatrixDDID = '5' QXMatrixLoadBlank='1' />", "CloseUnLock 1"}},
      {"ShowMatrix raises",
       {{"M", 2, 3, 350}, {"N", 5, 3, 350}},
       true,
       "'2'",
       true,
       {"OpenLock 1", "ShowMatrix <QXFile QXMatrixDDID = '2' QXMatrixLoadBlank='1' />", "CloseUnLock 1"}},
  };
  // When ShowMatrix raises, the second matrix is not opened, but the lock is still released and
  // handled is True. A refused lock has no matching CloseUnLock and leaves handled False.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal().clear();
    app->ency->lockAnswer = c.lockAnswer;
    FakeQXUI::failOn = c.failOn;
    // Starts as the opposite of the expected value, so the check fails if the call does not write
    // it.
    bool handled = !c.handled;
    OpenSelectedMatrices(selection(c.selected), handled, true);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(journal(), c.calls);
  }
}

TEST_F(ClassesXmlTest, EmptyCollectionRemovesEveryMember) {
  // Three members, because a loop that removed by rising index would skip some as the rest move
  // up.
  const auto sel = selection({{"A", 1, 3, 1}, {"B", 2, 3, 1}, {"C", 3, 3, 1}});
  EmptyCollection(sel);
  EXPECT_EQ(qx::com::get(sel, "Count").toInt(), 0);
}

}  // namespace

#include "test_classes_xml.moc"
