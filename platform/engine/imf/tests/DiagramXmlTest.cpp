// The parameter bag's diagram XML on a copy of the sample: a diagram's export with its symbols
// and lines, the export of the open diagram, and edited exports applied back, all or nothing;
// repository documents whose symbols lie beyond the diagram's coordinate range refused.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/DiagramDocument.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include <functional>

namespace qx::engine::test {
namespace {

using Edit = std::function<void(qx::xml::Node& item)>;

class DiagramXmlTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    diagramId = idOf(kDiagramClass, QStringLiteral("Order to Cash"));
    ASSERT_NE(diagramId, 0);
    Error err;
    handle = EngineState::instance().openDiagram(diagramId, true, 0, &err);
    ASSERT_GT(handle, 0) << err.message.toStdString();
    original = exportOpen();
    ASSERT_FALSE(original.isEmpty());
  }
  void TearDown() override {
    FaultInjector::instance().clear();
    EngineState::instance().closeDiagram(handle);
    EngineTest::TearDown();
  }

  QString exportOpen() {
    QString xml;
    EXPECT_EQ(bag->ExportDiagramXML(handle, xml, -1), IME_OK);
    return xml;
  }
  QString exportStored() {
    QString xml;
    EXPECT_EQ(bag->ExportItemXML(diagramId, kDiagramClass, xml, -1), IME_OK);
    return xml;
  }
  const DiagramSymbol* symbolNamed(const QString& name) {
    for (const DiagramSymbol& s : EngineState::instance().diagram(handle)->document.symbols())
      if (s.record.item.name == name) return &s;
    return nullptr;
  }
  // The text with one change made to its QXItem element.
  static QString edited(const QString& text, const Edit& edit) {
    qx::xml::Document doc = qx::xml::Document::create();
    EXPECT_TRUE(doc.loadXML(text));
    qx::xml::Node item = doc.documentElement().selectSingleNode(QStringLiteral("QXItem"));
    edit(item);
    return doc.documentElement().xml();
  }
  static qx::xml::Node symbolElement(qx::xml::Node& item, qint32 id) {
    return item.selectSingleNode(QStringLiteral("QXSymbol[@DDID='%1']").arg(id));
  }
  static Edit setSymbolAttribute(qint32 id, const QString& name, const QString& value) {
    return [=](qx::xml::Node& item) { symbolElement(item, id).setAttribute(name, value); };
  }

  qx::com::Ptr<ParamBag> bag = qx::com::makePtr<ParamBag>();
  qint32 diagramId = 0;
  qint32 handle = 0;
  QString original;
};

TEST_F(DiagramXmlTest, TheExportHoldsEverySymbolAndLineAndMatchesTheOpenDiagram) {
  // An unchanged open diagram exports exactly as the stored item does.
  EXPECT_EQ(exportStored(), original);

  const DiagramSymbol* confirm = symbolNamed(QStringLiteral("Confirm Order"));
  ASSERT_TRUE(confirm);
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(original));
  qx::xml::Node item = doc.documentElement().selectSingleNode(QStringLiteral("QXItem"));
  EXPECT_EQ(item.getAttribute("Name"), QStringLiteral("Order to Cash"));
  EXPECT_EQ(item.selectSingleNode("QXProperty[@Name='Author']").getAttribute("Value"), QStringLiteral("Sales Operations"));
  EXPECT_EQ(item.selectNodes("QXSymbol").length(), 24);  // 14 nodes and 10 lines
  const qx::xml::Node node = symbolElement(item, confirm->ddId());
  EXPECT_EQ(node.getAttribute("TypeName"), QStringLiteral("Task"));
  EXPECT_EQ(node.getAttribute("Definition"), QString::number(idOf(kDefinitionClass, "Confirm Order")));
  const QRect box = symbolRect(confirm->data);
  EXPECT_EQ(node.getAttribute("X").toInt(), box.left());
  EXPECT_EQ(node.getAttribute("Width").toInt(), box.width());
  EXPECT_FALSE(node.hasAttribute("From"));
  // The line from Confirm Order to Reserve Stock, with its two bends.
  const qx::xml::Node line =
      item.selectSingleNode(QStringLiteral("QXSymbol[@From='%1' and @To='%2']").arg(confirm->ddId()).arg(symbolNamed("Reserve Stock")->ddId()));
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(line.getAttribute("TypeName"), QStringLiteral("Sequence Flow"));
  EXPECT_FALSE(line.hasAttribute("X"));
  EXPECT_GE(line.selectNodes("QXPoint").length(), 4);
}

TEST_F(DiagramXmlTest, ARenameIsSavedAndNothingElseChanges) {
  const qint32 id = symbolNamed(QStringLiteral("Ship Goods"))->ddId();
  QString text = edited(original, setSymbolAttribute(id, "Name", "Ship & Track <Goods>"));
  const QString expected = text;
  ASSERT_EQ(bag->ApplyDiagramXML(text, original, handle), IME_OK);
  EXPECT_EQ(text, expected) << "the edited text comes back as the diagram now is";
  Item stored;
  ASSERT_TRUE(store().read(id, &stored));
  EXPECT_EQ(stored.name, QStringLiteral("Ship & Track <Goods>"));
  // Read back from the store, the diagram is the edited document and nothing else.
  EXPECT_EQ(exportStored(), expected);
}

TEST_F(DiagramXmlTest, OnlyWhatDiffersFromTheUneditedTextIsApplied) {
  const DiagramSymbol* ship = symbolNamed(QStringLiteral("Ship Goods"));
  const qint32 shipId = ship->ddId();
  const QRect box = symbolRect(ship->data);
  // The diagram changes after the client read it; the client's edit touches another symbol.
  ASSERT_TRUE(DiagramOps::rename(handle, ship->handle, QStringLiteral("Ship Now")));
  const qint32 payId = symbolNamed(QStringLiteral("Receive Payment"))->ddId();
  const QRect payBox = symbolRect(symbolNamed(QStringLiteral("Receive Payment"))->data);
  QString text = edited(original, setSymbolAttribute(payId, "X", "950"));
  ASSERT_EQ(bag->ApplyDiagramXML(text, original, handle), IME_OK);
  EXPECT_EQ(symbolNamed(QStringLiteral("Ship Now"))->ddId(), shipId) << "a change the client did not make stays";
  EXPECT_EQ(symbolRect(symbolNamed(QStringLiteral("Ship Now"))->data), box);
  EXPECT_EQ(symbolRect(symbolNamed(QStringLiteral("Receive Payment"))->data).left(), 950);

  // Without the unedited text, the whole edited document is applied.
  QString whole = original;
  ASSERT_EQ(bag->ApplyDiagramXML(whole, QString(), handle), IME_OK);
  EXPECT_EQ(symbolNamed(QStringLiteral("Ship Goods"))->ddId(), shipId);
  EXPECT_EQ(symbolRect(symbolNamed(QStringLiteral("Receive Payment"))->data), payBox);
  Item stored;
  ASSERT_TRUE(store().read(shipId, &stored));
  EXPECT_EQ(stored.name, QStringLiteral("Ship Goods"));
}

TEST_F(DiagramXmlTest, ASymbolLeftOutGoesWithItsLinesAndANewOneIsAdded) {
  const DiagramSymbol* form = symbolNamed(QStringLiteral("Order Form"));
  const qint32 formId = form->ddId();
  const size_t before = EngineState::instance().diagram(handle)->document.symbols().size();
  QString text = edited(original, [&](qx::xml::Node& item) {
    item.removeChild(symbolElement(item, formId));
    qx::xml::Node added = item.ownerDocument().createElement("QXSymbol");
    added.setAttribute("DDID", "0");
    added.setAttribute("Type", QString::number(symbolNamed("Ship Goods")->type()));
    added.setAttribute("Name", "Check Stock");
    added.setAttribute("X", "600");
    added.setAttribute("Y", "380");
    added.setAttribute("Width", "100");
    added.setAttribute("Height", "50");
    item.appendChild(added);
  });
  ASSERT_EQ(bag->ApplyDiagramXML(text, original, handle), IME_OK);
  EXPECT_FALSE(symbolNamed(QStringLiteral("Order Form")));
  // The data association to the form went with it; the new task came.
  EXPECT_EQ(EngineState::instance().diagram(handle)->document.symbols().size(), before - 2 + 1);
  const DiagramSymbol* added = symbolNamed(QStringLiteral("Check Stock"));
  ASSERT_TRUE(added);
  EXPECT_EQ(symbolRect(added->data), QRect(600, 380, 100, 50));
  EXPECT_FALSE(store().exists(formId));
  Item stored;
  EXPECT_TRUE(store().read(added->ddId(), &stored));
  // The text returned names the new symbol by its id.
  EXPECT_TRUE(text.contains(QStringLiteral("DDID=\"%1\"").arg(added->ddId())));
}

TEST_F(DiagramXmlTest, RefusedDocumentsLeaveTheDiagramAndTheStoreAsTheyWere) {
  const qint32 ship = symbolNamed(QStringLiteral("Ship Goods"))->ddId();
  const qint32 line = symbolNamed(QStringLiteral("yes"))->ddId();
  // Every edit renames a symbol first, so that a refusal must undo a change already made.
  auto after = [&](const Edit& fault) {
    return edited(original, [=](qx::xml::Node& item) {
      symbolElement(item, ship).setAttribute("Name", "Renamed first");
      fault(item);
    });
  };
  const struct {
    const char* what;
    QString text;
    qint32 rc;
  } cases[] = {
      {"not XML", QStringLiteral("<QXExport><QXItem"), IME_PARSEERROR},
      {"another form", QStringLiteral("<QXRepository/>"), IME_PARSEERROR},
      {"a foreign diagram", after([](qx::xml::Node& item) { item.setAttribute("DDID", "1"); }), IME_DIAGFINDFAILED},
      {"a changed diagram type", after([](qx::xml::Node& item) { item.setAttribute("Type", "2"); }), IME_UNKNOWNOBJECT},
      {"an unknown symbol id", after(setSymbolAttribute(line, "DDID", "987654")), IME_SYMFINDFAILED},
      {"a changed symbol type", after(setSymbolAttribute(line, "Type", QString::number(symbolNamed("Ship Goods")->type()))),
       IME_UNKNOWNOBJECT},
      {"an unknown attribute", after(setSymbolAttribute(line, "Colour", "red")), IME_PARSEERROR},
      {"an unknown element", after([](qx::xml::Node& item) { item.appendChild(item.ownerDocument().createElement("QXNote")); }),
       IME_PARSEERROR},
      {"a position that is no number", after(setSymbolAttribute(ship, "X", "left")), IME_INVALIDVALUE},
      {"a box given in part", after([=](qx::xml::Node& item) { symbolElement(item, ship).removeAttribute("Height"); }),
       IME_PARSEERROR},
      {"an unknown property", after([=](qx::xml::Node& item) {
         qx::xml::Node p = item.ownerDocument().createElement("QXProperty");
         p.setAttribute("Name", "Invented Property");
         p.setAttribute("Value", "x");
         symbolElement(item, ship).appendChild(p);
       }),
       IME_DEFNOSUCHATTR},
      {"a definition that is not one", after(setSymbolAttribute(ship, "Definition", QString::number(diagramId))),
       IME_DEFFINDFAILED},
      {"a line to a symbol that is not there", after(setSymbolAttribute(line, "To", "987654")), IME_SYMFINDFAILED},
      {"a line to a symbol it may not connect",
       after(setSymbolAttribute(line, "To", QString::number(symbolNamed("Sales Company")->ddId()))), IME_UNKNOWNOBJECT},
      {"an empty name", after(setSymbolAttribute(symbolNamed("Receive Order")->ddId(), "Name", "")), IME_CREATENULLNAME},
      {"a position beyond the diagram's range", after(setSymbolAttribute(ship, "X", "2147483647")), IME_INVALIDVALUE},
      {"a size beyond the diagram's range", after(setSymbolAttribute(ship, "Height", "2147483647")), IME_INVALIDVALUE},
      {"a point beyond the diagram's range",
       after([](qx::xml::Node& item) { item.selectSingleNode("QXSymbol/QXPoint").setAttribute("Y", "-2147483648"); }),
       IME_INVALIDVALUE},
  };
  const QString storedBefore = exportStored();
  for (const auto& c : cases) {
    QString text = c.text;
    const QString given = text;
    EXPECT_EQ(bag->ApplyDiagramXML(text, original, handle), c.rc) << c.what;
    EXPECT_EQ(text, given) << c.what << ": the text stays as it was";
    EXPECT_EQ(exportOpen(), original) << c.what << ": the open diagram stays as it was";
    EXPECT_EQ(exportStored(), storedBefore) << c.what;
  }
  // A stale handle.
  QString text = original;
  EXPECT_EQ(bag->ApplyDiagramXML(text, original, handle + 1000), IME_DIAGBADHANDLE);
}

// A repository document from someone else whose symbols lie beyond the diagram's coordinate
// range, or that holds more symbols than a diagram can: refused whole, nothing stored, the bag
// says why and the log names the symbol out of range; at the range's edge the same document
// imports.
TEST_F(DiagramXmlTest, RepositoryImportsRefuseCoordinatesBeyondTheDiagramsRange) {
  // A business-process diagram with two tasks and a flow between them.
  auto document = [](const QString& name, const QString& box, const QString& point) {
    return QStringLiteral("<QXRepository><QXItem DDID='1' Class='1' Type='1' Name='%1'>"
                          "<QXSymbol DDID='2' Type='23' Name='First' Definition='0' %2/>"
                          "<QXSymbol DDID='3' Type='23' Name='Second' Definition='0' X='300' Y='0' Width='100' Height='80'/>"
                          "<QXSymbol DDID='4' Type='35' Name='Flow' Definition='0' From='2' To='3'>"
                          "<QXPoint X='50' Y='40' Segment='0'/><QXPoint %3 Segment='0'/></QXSymbol>"
                          "</QXItem></QXRepository>")
        .arg(name, box, point);
  };
  const QString box = QStringLiteral("X='0' Y='0' Width='100' Height='80'");
  const QString point = QStringLiteral("X='350' Y='40'");
  // One more task than a diagram can hold (as a BPMN import of 100,000 tasks brings).
  QString crowded = QStringLiteral("<QXRepository><QXItem DDID='1' Class='1' Type='1' Name='Crowded'>");
  for (qint32 i = 0; i <= kMostSymbolsOnADiagram; ++i)
    crowded += QStringLiteral("<QXSymbol DDID='%1' Type='23' Name='T%1' Definition='0' X='0' Y='0' Width='10' Height='10'/>")
                   .arg(i + 2);
  crowded += QStringLiteral("</QXItem></QXRepository>");
  const struct {
    const char* what;
    QString text;
    qint32 rc;
    const char* named;  // the symbol the log names; "" for no log line
    const char* says;   // in the reason the bag gives
  } cases[] = {
      {"a box past the largest integer", document("Far 1", "X='2147483647' Y='0' Width='2147483647' Height='80'", point),
       IME_INVALIDVALUE, "First", "outside the diagram's coordinate range"},
      {"a size beyond the range", document("Far 2", "X='0' Y='0' Width='100' Height='-2147483648'", point),
       IME_INVALIDVALUE, "First", "outside the diagram's coordinate range"},
      {"a point beyond the range", document("Far 3", box, "X='350' Y='-10000001'"), IME_INVALIDVALUE, "Flow",
       "outside the diagram's coordinate range"},
      {"more symbols than a diagram holds", crowded, IME_INVALIDVALUE, "",
       "the diagram \"Crowded\" holds more than 65,534 symbols"},
      {"not XML", QStringLiteral("<QXRepository>"), IME_PARSEERROR, "", "the XML cannot be read"},
      {"at the range's edge", document("Near", "X='-10000000' Y='0' Width='10000000' Height='80'", point), IME_OK, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.clear();
    QString text = c.text;
    qint32 collision = 1, result = -1;
    bool fromFile = false, validate = true;
    bag->ImportXML(text, collision, fromFile, validate, result);
    EXPECT_EQ(result, c.rc);
    EXPECT_TRUE(bag->ImportError().contains(QString::fromUtf8(c.says))) << bag->ImportError().toStdString();
    EXPECT_EQ(bag->ImportError().isEmpty(), c.rc == IME_OK);
    QStringList log;
    for (const RecordingEngineHost::Call& call : host.calls())
      if (call.member == QLatin1String("WriteLog")) log << call.arguments.value(0).toString();
    if (!*c.named) {
      EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QStringLiteral("outside the diagram's coordinate range")) &&
                log[0].contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.named))))
        << log[0].toStdString();
  }
  for (const char* name : {"Far 1", "Far 2", "Far 3", "Crowded"}) EXPECT_EQ(idOf(kDiagramClass, QString::fromUtf8(name)), 0) << name;
  EXPECT_NE(idOf(kDiagramClass, QStringLiteral("Near")), 0);
}

TEST_F(DiagramXmlTest, AFailedSaveLeavesTheOpenDiagramAsItWas) {
  QString text = edited(original, setSymbolAttribute(symbolNamed("Ship Goods")->ddId(), "Name", "Ship Later"));
  FaultInjector::instance().failCall(QStringLiteral("DiagramDocument.saveSymbol"), IME_SYMSAVEFAILED);
  EXPECT_EQ(bag->ApplyDiagramXML(text, original, handle), IME_SYMSAVEFAILED);
  EXPECT_EQ(exportOpen(), original);
  EXPECT_EQ(exportStored(), original);
}

TEST_F(DiagramXmlTest, TheDontSaveSwitchKeepsTheChangeInTheOpenDiagram) {
  const qint32 id = symbolNamed(QStringLiteral("Ship Goods"))->ddId();
  for (const bool dontSave : {true, false}) {
    const QString name = dontSave ? QStringLiteral("Kept in memory") : QStringLiteral("Saved");
    const QString base = exportOpen();
    QString text = edited(base, setSymbolAttribute(id, "Name", name));
    ASSERT_EQ(bag->ApplyDiagramXML2(text, base, handle, dontSave), IME_OK);
    EXPECT_TRUE(symbolNamed(name)) << dontSave;
    Item stored;
    ASSERT_TRUE(store().read(id, &stored));
    EXPECT_EQ(stored.name, dontSave ? QStringLiteral("Ship Goods") : name) << dontSave;
  }
}

}  // namespace
}  // namespace qx::engine::test
