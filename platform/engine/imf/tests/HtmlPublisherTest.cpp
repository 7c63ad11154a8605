// The HTML publisher over a copy of the sample encyclopedia: the index, an item page and a
// diagram page are well-formed, their links resolve to files of the site, names are escaped,
// and the component created by its ProgID publishes into the folder the user picks.
#include "platform/engine/components/HtmlPublisher.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/EngineDialogs.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace qx::engine;

namespace {

const QString kOddName = QStringLiteral("Odd <b>\"A&B\"</b>");

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Parses the file as XML (every page is written well-formed); the links it holds (href,
// xlink:href and object data), or a failure naming where it broke.
::testing::AssertionResult linksOf(const QString& path, QStringList* links) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "cannot read " << path.toStdString();
  QXmlStreamReader xml(&f);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute& a : xml.attributes())
      if (a.name() == u"href" || (a.name() == u"data" && xml.name() == u"object")) links->append(a.value().toString());
  }
  if (xml.hasError())
    return ::testing::AssertionFailure() << path.toStdString() << ":" << xml.lineNumber() << ": "
                                         << xml.errorString().toStdString();
  return ::testing::AssertionSuccess();
}

class FolderAnswer : public EngineDialogs {
 public:
  explicit FolderAnswer(QString folder) : folder_(std::move(folder)) {}
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  Answer chooseFolder(const QString&, QString* path) override {
    ++asked;
    *path = folder_;
    return Answer::Ok;
  }
  int asked = 0;

 private:
  QString folder_;
};

class HtmlPublisherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qx::test::openSampleCopy("HtmlSample.qxe"));
    ency_ = EngineState::instance().encyclopedia();
    ASSERT_NE(ency_, nullptr);
    ModelStore& store = ency_->store();
    // The first diagram with a symbol that depicts a definition; that definition gets a name
    // that needs escaping.
    QList<qint32> diagrams = store.find(ItemFilter{1, 0, {}, 0});
    for (const qint32 id : diagrams) {
      DiagramDocument d;
      ASSERT_TRUE(d.load(store, id));
      for (const DiagramSymbol& s : d.symbols())
        if (s.definitionId != 0 && !definition_) {
          diagram_ = id;
          symbol_ = s.ddId();
          definition_ = s.definitionId;
        }
      if (definition_) break;
    }
    ASSERT_NE(definition_, 0) << "the sample has no symbol depicting a definition";
    ItemRecord rec;
    ASSERT_TRUE(store.read(definition_, &rec));
    rec.item.name = kOddName;
    rec.properties.set(QStringLiteral("Description"), QStringLiteral("line one\nx < y & \"z\""));
    Error err;
    ASSERT_TRUE(store.save(rec, &err)) << err.message.toStdString();
    folder_ = qx::test::testRoot() + QStringLiteral("/site");
    QDir(folder_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_));
  }
  void TearDown() override {
    setEngineDialogs(nullptr);
    EngineState::instance().reset();
  }
  QString file(const QString& name) const { return folder_ + u'/' + name; }

  Encyclopedia* ency_ = nullptr;
  qint32 diagram_ = 0, symbol_ = 0, definition_ = 0;
  QString folder_;
};

TEST_F(HtmlPublisherTest, TheSiteIsWellFormedLinkedAndEscaped) {
  qint32 pages = 0;
  QString error;
  ASSERT_TRUE(publishHtmlSite(*ency_, folder_, &pages, &error)) << error.toStdString();
  const QStringList written = QDir(folder_).entryList({QStringLiteral("*.html")}, QDir::Files);
  EXPECT_EQ(pages, written.size());
  EXPECT_GT(pages, 3);
  // Every page and picture parses, and every link names a file of the site.
  QStringList files = written + QDir(folder_).entryList({QStringLiteral("*.svg")}, QDir::Files);
  for (const QString& name : files) {
    QStringList links;
    ASSERT_TRUE(linksOf(file(name), &links));
    for (const QString& link : links) {
      EXPECT_FALSE(link.contains(u'/') || link.contains(u'\\')) << name.toStdString() << " -> " << link.toStdString();
      EXPECT_TRUE(QFile::exists(file(link))) << name.toStdString() << " -> " << link.toStdString();
    }
  }
  // The HTML parser of the desktop's tools takes them too.
  if (const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint")); !xmllint.isEmpty()) {
    for (const QString& name : {QStringLiteral("index.html"), QStringLiteral("item-%1.html").arg(definition_),
                                QStringLiteral("item-%1.html").arg(diagram_)}) {
      QProcess lint;
      lint.start(xmllint, {QStringLiteral("--html"), QStringLiteral("--noout"), file(name)});
      ASSERT_TRUE(lint.waitForFinished(30000));
      EXPECT_EQ(lint.exitCode(), 0) << name.toStdString() << ": " << lint.readAllStandardError().toStdString();
      EXPECT_TRUE(lint.readAllStandardError().isEmpty()) << name.toStdString();
    }
  }

  const QString escapedName = QStringLiteral("Odd &lt;b&gt;&quot;A&amp;B&quot;&lt;/b&gt;");
  const QString index = readText(file(QStringLiteral("index.html")));
  EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"item-%1.html\">%2</a>").arg(definition_).arg(escapedName)));
  EXPECT_TRUE(index.contains(QStringLiteral("<a href=\"item-%1.html\">").arg(diagram_)));
  EXPECT_FALSE(index.contains(kOddName));
  EXPECT_TRUE(index.contains(QStringLiteral("(diagrams)</h2>")) && index.contains(QStringLiteral("(definitions)</h2>")));

  // The definition's page: its properties and its relation to the symbol on the diagram.
  const QString item = readText(file(QStringLiteral("item-%1.html").arg(definition_)));
  EXPECT_TRUE(item.contains(QStringLiteral("<h1>%1</h1>").arg(escapedName)));
  EXPECT_TRUE(item.contains(QStringLiteral("<th>Description</th><td>line one<br/>x &lt; y &amp; &quot;z&quot;</td>")));
  EXPECT_TRUE(item.contains(QStringLiteral("<a href=\"item-%1.html\">").arg(diagram_))) << "no relation to the diagram";
  EXPECT_FALSE(item.contains(kOddName));

  // The diagram's page shows its picture, whose symbol links to the definition's page.
  const QString page = readText(file(QStringLiteral("item-%1.html").arg(diagram_)));
  EXPECT_TRUE(page.contains(QStringLiteral("<object data=\"diagram-%1.svg\" type=\"image/svg+xml\">").arg(diagram_)));
  EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"item-%1.html\">%2</a>").arg(definition_).arg(escapedName)));
  const QString svg = readText(file(QStringLiteral("diagram-%1.svg").arg(diagram_)));
  EXPECT_TRUE(svg.contains(QStringLiteral("href=\"item-%1.html\" target=\"_top\">\n<g class=\"qx-symbol\" id=\"qx-%2\"")
                               .arg(definition_)
                               .arg(symbol_)));

  // Rendered as a browser engine would read it: the name shows as written.
  QTextDocument rendered;
  rendered.setHtml(item);
  EXPECT_TRUE(rendered.toPlainText().contains(kOddName));
  rendered.setTextWidth(800);
  QImage shot(800, int(rendered.size().height()) + 1, QImage::Format_RGB32);
  shot.fill(Qt::white);
  {
    QPainter p(&shot);
    rendered.drawContents(&p);
  }
  // Kept for a look where screenshots are asked for.
  if (const QByteArray shots = qgetenv("QX_SCREENSHOTS"); !shots.isEmpty())
    shot.save(QString::fromLocal8Bit(shots) + QStringLiteral("/html-item-page.png"));
}

TEST_F(HtmlPublisherTest, TheComponentPublishesIntoTheFolderTheUserPicks) {
  const auto dialogs = std::make_shared<FolderAnswer>(folder_);
  setEngineDialogs(dialogs);
  const qx::com::Ptr<qx::com::Object> publisher = qx::com::createObject(QStringLiteral("QXHtml.clsHtml"));
  qx::com::put(publisher, "ShowMessages", false);
  qx::com::call(publisher, "Launch");
  EXPECT_EQ(dialogs->asked, 1);
  EXPECT_TRUE(QFile::exists(file(QStringLiteral("index.html"))));
  EXPECT_TRUE(QFile::exists(file(QStringLiteral("diagram-%1.svg").arg(diagram_))));

  // A folder that is not there: the caller hears why, nothing is written.
  setEngineDialogs(std::make_shared<FolderAnswer>(folder_ + QStringLiteral("/missing")));
  try {
    qx::com::call(publisher, "Launch");
    ADD_FAILURE() << "a missing folder raised nothing";
  } catch (const qx::com::ComError& e) {
    EXPECT_TRUE(e.description().contains(QStringLiteral("does not exist"))) << e.description().toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(folder_ + QStringLiteral("/missing")));

  // The user cancels the choice (the quiet dialogs): nothing is asked of the store.
  QDir(folder_).removeRecursively();
  QDir().mkpath(folder_);
  setEngineDialogs(nullptr);
  qx::com::call(publisher, "Launch");
  EXPECT_TRUE(QDir(folder_).isEmpty());
}

}  // namespace
