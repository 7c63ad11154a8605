// The sample's business-process diagrams out through BPMN and back into a fresh encyclopedia:
// classes XML of the parameter bag -> BPMN files -> archive -> unpacked -> classes XML ->
// imported. Same symbols (type, name, definition), boxes within one unit, same line ends.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/DiagramDocument.h"
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/components/BpmnInterchange.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/diagram/DiagramExport.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "testsupport/TestEnvironment.h"
#include "utils/pictures/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qx::engine::test {
namespace {

// Sends the business-process diagrams of the open workspace through a full export and import and
// compares what arrives with what left. symbolsOf boils a stored diagram down to a map of keyed
// symbols, built once before the export and again after the import; pictureOf renders the same
// diagrams so that they can also be compared by eye. Everything about the originals has to be
// gathered before the login and the switch to the fresh encyclopedia, because both halves read
// through the same store() call. Diagrams are matched by name and symbols by key, not by id.
struct Seen {
  QString key;  // type, name, definition type and name
  QRect box;
  QString ends;  // lines: the keys of their end nodes
};

// The symbols of a stored diagram, by key, with the names of their definitions and ends.
QMap<QString, Seen> symbolsOf(ModelStore& store, qint32 diagramId) {
  // A failed load is reported but not fatal: the function returns a map, and gtest's ASSERT macros
  // cannot be used in a function with a result.
  DiagramDocument doc;
  Error err;
  EXPECT_TRUE(doc.load(store, diagramId, &err)) << err.message.toStdString();
  // The key holds no ids, so it can match across two encyclopedias. A symbol of type 10 named Pay
  // with a definition of type 3 named Task gives "10|Pay|3:Task"; without a definition, or with
  // one that cannot be read, the last part stays empty.
  auto keyOf = [&store](const DiagramSymbol& s) {
    QString definition;
    ItemRecord r;
    if (s.definitionId && store.read(s.definitionId, &r))
      definition = QStringLiteral("%1:%2").arg(r.item.type).arg(r.item.name);
    // Name and definition go in through one arg call, so a "%3" inside a symbol's name is not
    // taken for a place to fill.
    return QStringLiteral("%1|%2|%3").arg(s.type()).arg(s.record.item.name, definition);
  };
  QMap<QString, Seen> out;
  for (const DiagramSymbol& s : doc.symbols()) {
    // A line gets the default QRect, position 0 and size 0, so the later box comparison finds no
    // difference for it; a line is judged by the nodes it joins.
    Seen seen{keyOf(s), s.isLine() ? QRect() : symbolRect(s.data), QString()};
    if (s.isLine()) {
      // An end that is not found leaves its side of the arrow empty, so a line that loses an end
      // on the way gets another key and shows up as a difference.
      const DiagramSymbol* from = doc.symbolById(s.fromSymbol);
      const DiagramSymbol* to = doc.symbolById(s.toSymbol);
      seen.ends = QStringLiteral("%1 -> %2").arg(from ? keyOf(*from) : QString(), to ? keyOf(*to) : QString());
    }
    // Symbols that are alike in everything would overwrite each other in the map. A second one
    // gets a "+" and a third "++", so the comparison also notices when the number of equal symbols
    // changes.
    QString key = seen.key + u'#' + seen.ends;
    while (out.contains(key)) key += u'+';
    out.insert(key, seen);
  }
  return out;
}

QImage pictureOf(ModelStore& store, const Metamodel& mm, qint32 diagramId, const QString& file) {
  DiagramDocument doc;
  EXPECT_TRUE(doc.load(store, diagramId));
  EXPECT_EQ(DiagramExport(doc, mm).writeImage(file, 100, "PNG"), IME_OK);
  return QImage(file);
}

class BpmnSampleTest : public EngineTest {};

TEST_F(BpmnSampleTest, BusinessProcessDiagramsComeBackTheSame) {
  const QString work = qx::test::testRoot() + QStringLiteral("/bpmnsample/");
  // Leftovers of an earlier run would upset the file count taken after the export and could be
  // packed into the archive.
  QDir(work).removeRecursively();
  for (const char* sub : {"bpmn", "unpacked", "shots"}) QDir().mkpath(work + QLatin1String(sub));
  ParamBag bag;
  // The classes XML of every business-process diagram and of the definitions its symbols show.
  QString classes = QStringLiteral("<Classes>");
  QList<qint32> diagrams;
  // findNext takes the id found last and gives the next one; 0 both starts the walk and ends it.
  for (qint32 id = 0; (id = store().findNext(ItemFilter{kDiagramClass, 1, QString(), 0}, id)) != 0;) diagrams << id;
  ASSERT_FALSE(diagrams.isEmpty());  // those of the workspace open
  QList<std::pair<QString, QMap<QString, Seen>>> before;  // in the order of the diagrams
  // A set, because several symbols and diagrams may show the same definition, which is to be
  // exported once.
  QSet<qint32> definitions;
  for (qint32 id : diagrams) {
    QString xml;
    ASSERT_EQ(bag.ExportItemXML(id, kDiagramClass, xml, -1), IME_OK);
    classes += QStringLiteral("<Class>") + xml + QStringLiteral("</Class>");
    qx::xml::Document doc = qx::xml::Document::create();
    ASSERT_TRUE(doc.loadXML(xml));
    // Symbols with Definition 0 have none, so they add nothing to the set.
    const qx::xml::NodeList symbols = doc.selectNodes(QStringLiteral("//QXSymbol[@Definition!='0']"));
    for (int i = 0; i < symbols.length(); ++i) definitions.insert(symbols.item(i).getAttribute(QStringLiteral("Definition")).toInt());
    ItemRecord r;
    ASSERT_TRUE(store().read(id, &r));
    before.append({r.item.name, symbolsOf(store(), id)});
    // The returned image is not needed here; the file it leaves is read again at the end if the
    // side-by-side sheet is asked for.
    pictureOf(store(), EngineState::instance().encyclopedia()->metamodel(), id,
              work + QStringLiteral("shots/before-%1.png").arg(id));
  }
  for (qint32 id : definitions) {
    QString xml;
    ASSERT_EQ(bag.ExportItemXML(id, kDefinitionClass, xml, -1), IME_OK);
    classes += QStringLiteral("<Class>") + xml + QStringLiteral("</Class>");
  }
  classes += QStringLiteral("</Classes>");
  {
    // The end of the block closes the file and so flushes it before the export opens it by name.
    QFile f(work + QStringLiteral("classes.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(classes.toUtf8());
  }

  // Out as BPMN, packed, unpacked and back in as classes XML.
  qx::com::Ptr<qx::com::Object> interchange =
      qx::com::createObject(QStringLiteral("QXBPMNXMLInterchange.QXBPMNXMLInterchange"));
  ASSERT_TRUE(qx::com::call(interchange, "ExportToBPMN", {work + QStringLiteral("classes.xml"), work + QStringLiteral("bpmn")}).toBool());
  // One BPMN file for each diagram: fewer would mean a diagram was dropped or two were written
  // under the same name.
  EXPECT_EQ(QDir(work + QStringLiteral("bpmn")).entryList(QDir::Files).size(), diagrams.size());
  // Every written file holds to the BPMN structure other tools read.
  for (const QFileInfo& written : QDir(work + QStringLiteral("bpmn")).entryInfoList(QDir::Files)) {
    QFile f(written.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(qx::engine::bpmn::checkBpmn(QString::fromUtf8(f.readAll())), QString()) << written.fileName().toStdString();
  }
  // The two ZIP members return nothing, so errorMessage has to be read after each call to learn
  // whether it worked.
  qx::com::Ptr<qx::com::Object> zip = qx::com::makePtr<qx::utils::ZipUtils>();
  qx::com::call(zip, "CreateZipFile", {work + QStringLiteral("bpmn"), work + QStringLiteral("models.zip")});
  ASSERT_EQ(qx::com::get(zip, "errorMessage").toString(), QString());
  qx::com::call(zip, "ExtractZipFile", {work + QStringLiteral("models.zip"), work + QStringLiteral("unpacked")});
  ASSERT_EQ(qx::com::get(zip, "errorMessage").toString(), QString());
  // Goes in as the work folder and comes back, by reference, as the path of the classes XML that
  // is imported further down.
  QVariant imported = work;
  ASSERT_TRUE(qx::com::call(interchange, "ImportFromBPMN", {work + QStringLiteral("unpacked"), qx::com::byRef(imported)}).toBool());

  // Into a fresh encyclopedia, of the same user.
  const QString fresh = work + QStringLiteral("Fresh.qxe");
  {
    // The user is copied while the sample encyclopedia is still the current one. The new
    // encyclopedia is owned by this block and released at its end, before the same path is opened
    // through QXSetEncyclopediaPath.
    const std::optional<User> sampleUser = EngineState::instance().encyclopedia()->user(QStringLiteral("SAMPLE"));
    ASSERT_TRUE(sampleUser);
    CreateOptions options;
    options.auditId = sampleUser->auditId;
    Error err;
    std::unique_ptr<Encyclopedia> made = Encyclopedia::create(fresh, options, &err);
    ASSERT_TRUE(made) << err.message.toStdString();
    ASSERT_TRUE(made->setUser(*sampleUser));
  }
  ASSERT_TRUE(Login::instance().submit(QStringLiteral("SAMPLE"), kSamplePassword, QString()).ok());
  QVariantList open{fresh};
  ASSERT_EQ(qx::com::call(imf, "QXSetEncyclopediaPath", open).toInt(), 0);
  QString path = imported.toString();
  qint32 collision = 1, result = -1;
  bool fromFile = true, validate = true, kestor = false;
  QVariant ids;
  bag.ImportXMLForBPMN(path, collision, fromFile, validate, kestor, ids, result);
  ASSERT_EQ(result, IME_OK);

  QList<QImage> pictures;
  for (const auto& [name, original] : before) {
    SCOPED_TRACE(name.toStdString());
    const qint32 id = store().findNext(ItemFilter{kDiagramClass, 1, name, 0}, 0);
    ASSERT_NE(id, 0);
    const QMap<QString, Seen> after = symbolsOf(store(), id);
    // QMap gives its keys sorted, so the order in which the symbols are stored does not matter.
    EXPECT_EQ(after.keys(), original.keys());
    for (auto s = original.cbegin(); s != original.cend(); ++s) {
      // A missing key has already been reported by the comparison above; going on would only
      // measure against an empty box.
      if (!after.contains(s.key())) continue;
      const QRect a = s.value().box, b = after.value(s.key()).box;
      // Position and size may each be off by one: an x of 100 passes against 101 and fails against
      // 102.
      for (int d : {a.x() - b.x(), a.y() - b.y(), a.width() - b.width(), a.height() - b.height()})
        EXPECT_LE(std::abs(d), 1) << s.key().toStdString();
    }
    pictures << pictureOf(store(), EngineState::instance().encyclopedia()->metamodel(), id,
                          work + QStringLiteral("shots/after-%1.png").arg(id));
  }
  // The pictures side by side (before left, after right) where QX_BPMN_SHOT asks for them.
  const QString shot = qEnvironmentVariable("QX_BPMN_SHOT");
  if (!shot.isEmpty()) {
    QList<QImage> left;
    for (qint32 id : diagrams) left << QImage(work + QStringLiteral("shots/before-%1.png").arg(id));
    int width = 0, height = 0;
    for (int i = 0; i < left.size() && i < pictures.size(); ++i) {
      // Each row needs both pictures and a gap of 40: pictures 300 and 310 wide take 650. Its
      // height is that of the taller one plus 20 of space.
      width = std::max(width, left[i].width() + pictures[i].width() + 40);
      height += std::max(left[i].height(), pictures[i].height()) + 20;
    }
    // At least 1 by 1, since a QImage without a size is null and could be neither painted nor
    // saved.
    QImage sheet(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    int y = 0;
    for (int i = 0; i < left.size() && i < pictures.size(); ++i) {
      p.drawImage(0, y, left[i]);
      // The bar is 4 wide with 18 free on both sides, which fills the gap of 40.
      p.fillRect(left[i].width() + 18, y, 4, std::max(left[i].height(), pictures[i].height()), Qt::gray);
      p.drawImage(left[i].width() + 40, y, pictures[i]);
      y += std::max(left[i].height(), pictures[i].height()) + 20;
    }
    // The painter has to let go of the sheet before it is saved.
    p.end();
    EXPECT_TRUE(sheet.save(shot));
  }
}

}  // namespace
}  // namespace qx::engine::test
