// Diagram and Symbol XML against the recording engines and a scripted XML component: the data
// envelope each writes, the data documents each applies, and the diagram's repository XML
// with its errors and the symbol cache after an apply.
#include "main/diagram/tests/SymbolFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/tests/ByNameMetaModelCalls.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/engine/params/ParamBag.h"
#include "platform/xml/Document.h"

#include <QUuid>

namespace qx::main::test {
namespace {

// The class id under which the diagram creates its XML component. Set-up puts the scripted class
// under this id, and tear-down registers another class there again.
const char* const kXmlComponent = "{3E0506E4-4878-11D6-A190-005004618DB2}";

// The XML component as the diagram calls it: each call recorded as text, its answer scripted.
struct ComponentScript {
  QStringList calls;
  // Returned by each of the component's methods. 0 is success; any other value makes GetXML answer
  // False and makes an apply keep the symbol cache.
  qint32 rc = 0;
  QString text = QStringLiteral("<QXExport/>");  // what an export writes, or an apply leaves
  qint32 raise = 0;                             // a number to raise instead of answering
};
// Kept outside the component because the class registry creates the instances and a test does not
// get hold of them. What is set here reaches whichever instance the diagram makes.
ComponentScript script;

class ScriptedXmlComponent : public qx::com::Object {
  Q_OBJECT
 public:
  // The methods are found by name at run time, so their names and the order of their arguments are
  // what the diagram depends on. The XML goes back through the reference and the return value is
  // the code.
  Q_INVOKABLE qint32 ExportItemXML(qint32 ddId, qint32 itemClass, QString& xml, qint32 flags) {
    return answer(QStringLiteral("ExportItemXML %1 %2 %3").arg(ddId).arg(itemClass).arg(flags), xml);
  }
  Q_INVOKABLE qint32 ExportDiagramXML(qint32 h, QString& xml, qint32 flags) {
    return answer(QStringLiteral("ExportDiagramXML %1 %2").arg(h).arg(flags), xml);
  }
  Q_INVOKABLE qint32 ApplyDiagramXML(QString& edited, const QString& unedited, qint32 h) {
    // The edited text is both input and output. It is put into the record before answer replaces
    // it, so the record shows what the diagram sent.
    return answer(QStringLiteral("ApplyDiagramXML %1 %2 %3").arg(edited, unedited).arg(h), edited);
  }
  Q_INVOKABLE qint32 ApplyDiagramXML2(QString& edited, const QString& unedited, qint32 h, bool dontSave) {
    // The switch is written as 1 or 0 at the end of the line, which lets a test tell an omitted
    // argument from a true one.
    return answer(QStringLiteral("ApplyDiagramXML2 %1 %2 %3 %4").arg(edited, unedited).arg(h).arg(dontSave), edited);
  }

 private:
  static qint32 answer(const QString& call, QString& out) {
    // Recorded before anything can raise, so a failing call is still in the list.
    script.calls << call;
    // Raising leaves the caller's text untouched, unlike a non-zero code, which comes back
    // together with the scripted text.
    if (script.raise) qx::com::raiseError(script.raise, QStringLiteral("component failure"));
    out = script.text;
    return script.rc;
  }
};

// A relational property as the item lists read it, in a metamodel whose every type has it.
class KeyedItems : public qx::com::Object {
  Q_OBJECT
 public:
  QVariantList items;
  QStringList keys;
  QVariantList enumerate() const override { return items; }
  Q_INVOKABLE QVariant Item(const QVariant& index) {
    // A text is looked up among the keys and gives -1 when it is absent; a number counts from 1,
    // so Item(1) is the first element at position 0.
    const qsizetype at = index.typeId() == QMetaType::QString ? keys.indexOf(index.toString()) : index.toInt() - 1;
    // Both a missing key and a number out of range, such as 0 or one past the end, raise error 5
    // and do not return an empty value.
    if (at < 0 || at >= items.size()) qx::com::raiseError(5);
    return items[at];
  }
};
class NameKey : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString KeyedName MEMBER keyedName)
  Q_PROPERTY(QString FromName MEMBER fromName)
  Q_PROPERTY(bool Qualifiable MEMBER qualifiable)
 public:
  // The key is read by these property names, and the item list takes the keyed name "Name" from it
  // to write its entries.
  QString keyedName = QStringLiteral("Name"), fromName = QStringLiteral("*");
  bool qualifiable = false;
};
class ListProperty : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString EditType MEMBER editType)
  Q_PROPERTY(qint32 OfMajorType MEMBER ofMajor)
  Q_PROPERTY(qint32 OfMinorType MEMBER ofMinor)
  Q_PROPERTY(qint32 EditClass MEMBER editClass)
  Q_PROPERTY(qint32 EditFlags MEMBER editFlags)
  Q_PROPERTY(bool Key MEMBER key)
  Q_PROPERTY(qx::com::ObjectRef KeyedBy MEMBER keyedBy)
  Q_PROPERTY(qx::com::ObjectRef RefTypes MEMBER refTypes)
 public:
  // By default this is a list property called "Inputs" whose items are of class 3 and type 4. The
  // two references start empty and have to be filled in before the list is used.
  QString name = QStringLiteral("Inputs"), editType = QStringLiteral("ListOf");
  qint32 ofMajor = 3, ofMinor = 4, editClass = 0, editFlags = 0;
  bool key = false;
  qx::com::ObjectRef keyedBy, refTypes;
};

// A data document with the QXProperty elements given.
QString dataDocument(const QString& elements) { return QStringLiteral("<QXEdit ddId=\"5\">") + elements + QStringLiteral("</QXEdit>"); }

class DiagramXmlTest : public SymbolTest {
 protected:
  void SetUp() override {
    SymbolTest::SetUp();
    // The script outlives a test, so calls, code, text and raise number are put back to their
    // defaults here.
    script = ComponentScript{};
    // Creating an object by this class id now yields the scripted component. Each creation makes a
    // new instance, which is why no state is kept in it.
    qx::com::registerClass(QStringLiteral("QXTest.ScriptedXmlComponent"),
                           [] { return qx::com::Ptr<qx::com::Object>(new ScriptedXmlComponent); },
                           QUuid(QString::fromLatin1(kXmlComponent)));
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    // Every quiet open in these tests succeeds and gets handle 66, which then appears in the
    // component's calls.
    imf->answer("QXOpenLockDiagramDGX", [](QVariantList& a) {
      a[2] = kQuietHandle;
      return 0;
    });
  }
  void TearDown() override {
    // First the scripted class goes, then ParamBag is registered under the same id, so that code
    // running after this test does not create a scripted component.
    qx::com::unregisterClass(QStringLiteral("QXTest.ScriptedXmlComponent"));
    qx::com::registerClass<qx::engine::ParamBag>(QString(), QUuid(QString::fromLatin1(kXmlComponent)));
    state().gServicesEngine.reset();
    services.reset();
    SymbolTest::TearDown();
  }

  // The closed diagram 11 opened quietly.
  qx::com::Ptr<Diagram> quiet() {
    // The wrapper is made writable before the open because ShowQuiet refuses a read-only one.
    auto d = bound(kClosedDiagram);
    d->SetReadOnly(false);
    d->ShowQuiet();
    return d;
  }
  // Metamodel properties of every item, in order.
  void setProperties(const QStringList& names) {
    QList<qx::com::Ptr<MetaProperty>> properties;
    // The order of the names is kept, and the envelope test relies on it: the properties' XML has
    // to come out in the same order.
    for (const QString& n : names) properties << property(n);
    setMetaProperties(properties);
  }

  static constexpr qint32 kQuietHandle = 66;
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
};

// ---- the data envelope ------------------------------------------------------------------------

TEST_F(DiagramXmlTest, EnvelopesEscapeTheTextsAndAddEachPropertysInnerXml) {
  // Holds each character that matters inside an attribute. The ampersand, the angle brackets and
  // the double quotes are escaped; the apostrophe stays as it is, since the attributes are written
  // in double quotes.
  const QString awkward = QStringLiteral("A&B <\"x\"> it's");
  const QString awkwardEscaped = QStringLiteral("A&amp;B &lt;&quot;x&quot;&gt; it's");
  typeName = QStringLiteral("Type \"<&>\"");
  // Four properties of which two contribute: "Empty" has no inner XML and "Refused" fails, and
  // neither may leave a trace in the result or stop the others.
  setProperties({"Owner", "Empty", "Refused", "Notes"});
  // Each property's inner XML by name; an empty one and a failing one add nothing.
  auto inner = [](const QString& name, QString* xml) {
    if (name == "Owner") *xml = QStringLiteral("<QXProperty QXPrpName=\"Owner\" QXPrpValue=\"Ann\"/>");
    if (name == "Notes") *xml = QStringLiteral("<QXProperty QXPrpName=\"Notes\" QXPrpValue=\"1 &amp; 2\"/>");
    // The code is separate from the text: 3 for "Refused" and 0 for the rest, including "Empty",
    // which succeeds with nothing.
    return name == "Refused" ? 3 : 0;
  };
  // Name, XML and code are arguments 2, 3 and 4 for a diagram, and one position later for a
  // symbol. The call itself returns 0 even for "Refused", so the failure is visible only in the
  // code argument.
  services->answer("GetDiagramPropertyAsXML", [&](QVariantList& a) {
    QString xml;
    a[4] = inner(a[2].toString(), &xml);
    a[3] = xml;
    return 0;
  });
  services->answer("GetSymbolPropertyAsXML", [&](QVariantList& a) {
    QString xml;
    a[5] = inner(a[3].toString(), &xml);
    a[4] = xml;
    return 0;
  });
  // The inner XML is inserted as it stands. "1 &amp; 2" is already escaped and has to stay so;
  // escaping it again would give "&amp;amp;".
  const QString properties = QStringLiteral(
      "<QXProperty QXPrpName=\"Owner\" QXPrpValue=\"Ann\"/><QXProperty QXPrpName=\"Notes\" QXPrpValue=\"1 &amp; 2\"/>");
  const QString typeEscaped = QStringLiteral("Type &quot;&lt;&amp;&gt;&quot;");

  diagramFields[18] = awkward;
  // A type of four digits, which has to be written without a thousands separator. The symbol's
  // ddId of 1000000 below serves the same purpose.
  diagramFields[21] = QStringLiteral("1234");
  auto dgmOpen = bound(kOpenDiagram);
  // The envelope is one line with the attributes in a fixed order, compared as a whole text, so a
  // change of order or spacing counts as a failure.
  EXPECT_EQ(dgmOpen->GetDataAsXML(),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?><QXEdit ddId=\"10\" Name=\"") + awkwardEscaped +
                QStringLiteral("\" Class=\"1\" Type=\"1234\" TypeName=\"") + typeEscaped + QStringLiteral("\">") +
                properties + QStringLiteral("</QXEdit>"));

  // For a symbol, field 23 gives the name, 42 the ddId and 0 the type, as the expected envelope
  // shows. The class is 2 where a diagram has 1.
  symbolFields[23] = awkward;
  symbolFields[42] = QStringLiteral("1000000");
  symbolFields[0] = QStringLiteral("23");
  qx::com::Ptr<Symbol> sym = inState(Open);
  EXPECT_EQ(sym->GetDataAsXML(),
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?><QXEdit ddId=\"1000000\" Name=\"") +
                awkwardEscaped + QStringLiteral("\" Class=\"2\" Type=\"23\" TypeName=\"") + typeEscaped +
                QStringLiteral("\">") + properties + QStringLiteral("</QXEdit>"));

  // No property with inner XML: the envelope closes right after its start tag.
  setProperties({"Empty"});
  // An element without content still gets a start and an end tag, not the short form that closes
  // itself.
  EXPECT_TRUE(sym->GetDataAsXML().endsWith(QStringLiteral("\">") + QStringLiteral("</QXEdit>")));
  // A detached symbol raises its own error.
  EXPECT_EQ(raisedBy([&] { inState(Detached)->GetDataAsXML(); }).number, kBase + 8194);
}

// ---- the symbol's data document -------------------------------------------------------------

TEST_F(DiagramXmlTest, SymbolSetDataAppliesEachElementAndAnnotatesThoseThatFail) {
  // Code 72 refuses a single property. Accepted values are kept by name, so a case can compare
  // exactly what reached the engine.
  imf->answer("QXSetSymAttribute", [this](QVariantList& a) {
    if (a[2].toString() == "Refused") return 72;
    symbolAttributes[a[2].toString()] = a[3].toString();
    return 0;
  });
  // Each row gives the child elements, the values that must arrive and the elements that must be
  // marked. A row with neither values nor marks is one where the element is passed over, which is
  // not a failure.
  const struct {
    const char* what;
    QString elements;
    QMap<QString, QString> set;    // what reaches the engine
    QStringList annotated;         // QXPrpName (or "#n" for the n-th element) of each annotated element
  } cases[] = {
      {"an empty name is skipped", R"(<QXProperty QXPrpName="" QXPrpValue="x"/>)", {}, {}},
      {"line feeds become CR LF",
       R"(<QXProperty QXPrpName="Notes" QXPrpValue="a&#10;b&#13;&#10;c"/>)", {{"Notes", "a\r\nb\r\nc"}}, {}},
      {"a missing name fails its element only",
       R"(<QXProperty QXPrpValue="x"/><QXProperty QXPrpName="Owner" QXPrpValue="Ann"/>)", {{"Owner", "Ann"}}, {"#1"}},
      {"a missing value fails its element only",
       R"(<QXProperty QXPrpName="Owner"/><QXProperty QXPrpName="Notes" QXPrpValue=""/>)", {{"Notes", ""}}, {"Owner"}},
      {"a refused property is annotated, the others applied",
       R"(<QXProperty QXPrpName="Owner" QXPrpValue="A"/><QXProperty QXPrpName="Refused" QXPrpValue="B"/>)"
       R"(<QXProperty QXPrpName="Notes" QXPrpValue="C"/>)",
       {{"Owner", "A"}, {"Notes", "C"}}, {"Refused"}},
      {"any other modification is skipped",
       R"(<QXProperty QXPrpName="Owner" QXPrpValue="7" QXPrpModification="Replace"/>)", {}, {}},
      {"an add on a property the type lacks fails its element",
       R"(<QXProperty QXPrpName="Inputs" QXPrpValue="seven" QXPrpModification="AddDDID"/>)", {}, {"Inputs"}},
      {"elements deeper than the root's children are not read",
       R"(<Group><QXProperty QXPrpName="Owner" QXPrpValue="Deep"/></Group>)", {}, {}},
  };
  for (const auto& c : cases) {
    symbolAttributes.clear();
    qx::com::Ptr<Symbol> sym = inState(Open);
    // Each case runs with the Encyclopedia's mode off and on. Code that always ended with one
    // fixed value would pass one round and fail the other.
    for (const bool mode : {false, true}) {
      symbolAttributes.clear();
      ency->setOpenObjectsAsReadOnly(mode);
      const QString given = dataDocument(c.elements);
      // A copy is passed because the text is taken by reference and may be replaced; the given
      // text is needed for the comparison.
      QString data = given;
      // The answer is True even when elements failed. A caller finds out about those only from the
      // marks in the returned text.
      EXPECT_TRUE(sym->SetDataAsXML(data)) << c.what;
      EXPECT_EQ(symbolAttributes, c.set) << c.what;
      EXPECT_EQ(ency->openObjectsAsReadOnly(), mode) << c.what << ": the mode ends as it began";
      if (c.annotated.isEmpty()) {
        // Text for text the same, so the document is not written out again when nothing failed;
        // doing so could change its spacing or its quotes.
        EXPECT_EQ(data, given) << c.what << ": strData is replaced only when something was annotated";
        continue;
      }
      qx::xml::Document doc = qx::xml::Document::create();
      ASSERT_TRUE(doc.loadXML(data)) << c.what;
      // Takes only the direct children of the root, the same elements that the symbol reads.
      const qx::xml::NodeList elements = doc.selectNodes(QStringLiteral("*/QXProperty"));
      QStringList annotated;
      for (int i = 0; i < elements.length(); ++i) {
        const qx::xml::Node e = elements.item(i);
        if (!e.hasAttribute(QStringLiteral("ExceptionCode"))) continue;
        // An element without a name is reported by its position counted from 1, so the first one
        // becomes "#1", as in the row with the missing name.
        annotated << (e.hasAttribute("QXPrpName") ? e.getAttribute("QXPrpName") : QStringLiteral("#%1").arg(i + 1));
        EXPECT_NE(e.getAttribute("ExceptionCode").toInt(), 0) << c.what;
        EXPECT_FALSE(e.getAttribute("ExceptionMessage").isEmpty()) << c.what;
      }
      EXPECT_EQ(annotated, c.annotated) << c.what;
    }
  }
}

TEST_F(DiagramXmlTest, SymbolAddsAndRemovesListedItemsByDdIdWithTheModeRestored) {
  // Every type has the list property "Inputs" of definitions of type 4, keyed by name; the
  // object model's list reads this stand-in property by name.
  const MetaModelReadsForTest metaModelReads;
  // The property is keyed by one item, a NameKey. No key names are given, so it can be reached by
  // number but not by text.
  auto keys = qx::com::makePtr<KeyedItems>();
  keys->items << qx::com::toVariant(qx::com::makePtr<NameKey>());
  auto property = qx::com::makePtr<ListProperty>();
  property->keyedBy = qx::com::ObjectRef(keys);
  // An empty collection, so the property names no further reference types.
  property->refTypes = qx::com::ObjectRef(qx::com::makePtr<KeyedItems>());
  auto properties = qx::com::makePtr<QXCollection>();
  // Stored under its name, because the list looks the property up as "Inputs" in the type's
  // properties.
  properties->add(qx::com::ObjectRef(property), QStringLiteral("Inputs"));
  setMetaProperties(properties);
  typeName = QStringLiteral("Task");

  // The symbol lists 701, 702 and 701 again; definitions are named by their ids.
  services->answer("GetSymbolPropertyAsXML", [](QVariantList& a) {
    a[4] = QStringLiteral("<QXProperty><QXRelatedItem DDID=\"701\" Class=\"3\"/><QXRelatedItem DDID=\"702\" Class=\"3\"/>"
                          "<QXRelatedItem DDID=\"701\" Class=\"3\"/></QXProperty>");
    a[5] = 0;
    return 0;
  });
  // Gathers the mode at each open of a definition. After SetDataAsXML has returned the mode is
  // back as it was and would tell nothing.
  QList<bool> modeAtOpen;
  imf->answer("QXOpenDefinition", [&](QVariantList& a) {
    modeAtOpen << ency->openObjectsAsReadOnly();
    // The handle is 500 plus the ddId. The name answer below takes the 500 off again, so 701 opens
    // as 1201 and is named "Def701".
    a[1] = 500 + a[0].toInt();
    return a[0].toInt() == 799 ? 60 : 0;  // 799 is not in the repository
  });
  imf->answer("QXGetDefinitionName", [](QVariantList& a) {
    a[1] = QStringLiteral("Def%1").arg(a[0].toInt() - 500);
    return 0;
  });
  // The list goes back as one text with each name followed by CR LF. Starting from 701, 702, 701,
  // adding 703 gives four names, and removing 701 takes the first and keeps the last. When nothing
  // changes, nothing is written. A value such as "7x", which only begins with a digit, is not
  // accepted as a number.
  const struct {
    const char* what;
    const char* modification;
    const char* value;
    QString written;  // the list written back, "" for none
    bool annotated;
  } cases[] = {
      {"an add appends the item", "AddDDID", "703", QStringLiteral("Def701\r\nDef702\r\nDef701\r\nDef703\r\n"), false},
      {"a remove takes the first match only", "RemoveDDID", "701", QStringLiteral("Def702\r\nDef701\r\n"), false},
      {"a remove of an item not listed changes nothing", "RemoveDDID", "705", QString(), false},
      {"an item the encyclopedia cannot open fails its element", "AddDDID", "799", QString(), true},
      {"an add that is no number is annotated", "AddDDID", "seven", QString(), true},
      {"a remove that is no number is annotated", "RemoveDDID", "7x", QString(), true},
  };
  for (const auto& c : cases) {
    for (const bool mode : {false, true}) {
      // A new symbol for each round, so that the list read or changed in one case is not carried
      // into the next.
      qx::com::Ptr<Symbol> sym = inState(Open);
      symbolAttributes.clear();
      modeAtOpen.clear();
      ency->setOpenObjectsAsReadOnly(mode);
      QString data = dataDocument(QStringLiteral("<QXProperty QXPrpName=\"Inputs\" QXPrpValue=\"%1\" QXPrpModification=\"%2\"/>")
                                      .arg(QLatin1String(c.value), QLatin1String(c.modification)));
      EXPECT_TRUE(sym->SetDataAsXML(data)) << c.what;
      // A name that was not written reads as an empty text, which is how "nothing written" is
      // expressed in the table.
      EXPECT_EQ(symbolAttributes.value(QStringLiteral("Inputs")), c.written) << c.what;
      EXPECT_EQ(data.contains(QStringLiteral("ExceptionCode=")), c.annotated) << c.what << data.toStdString();
      EXPECT_EQ(ency->openObjectsAsReadOnly(), mode) << c.what << ": the mode ends as it began";
      // Every open that took place must have seen the read-only mode. A case that opens no
      // definition passes as well, since the list is then empty.
      EXPECT_FALSE(modeAtOpen.contains(false)) << c.what << ": the items open read-only";
    }
  }
}

TEST_F(DiagramXmlTest, TextThatIsNotXmlAppliesNothingAndAnswersFalse) {
  qx::com::Ptr<Symbol> sym = inState(Open);
  auto dgm = bound(kOpenDiagram);
  // The texts are words without markup, an element that is not closed, and an empty text. Each has
  // to come back as it was given.
  for (const QString& text : {QStringLiteral("plain words"), QStringLiteral("<QXEdit><QXProperty QXPrpName=\"A\""),
                              QString()}) {
    QString data = text;
    EXPECT_FALSE(sym->SetDataAsXML(data)) << text.toStdString();
    EXPECT_EQ(data, text);
    // Set again before the diagram's turn, so that its result does not depend on what the symbol
    // did with the variable.
    data = text;
    EXPECT_FALSE(dgm->SetDataAsXML(data)) << text.toStdString();
    EXPECT_EQ(data, text);
  }
  // Neither wrapper wrote an attribute, so the text was rejected before the first element was
  // applied.
  EXPECT_TRUE(called({"QXSetSym", "QXSetDiagram"}).isEmpty());
  // A symbol without its encyclopedia says so.
  QString data = dataDocument({});
  // A detached symbol raises before it parses the document, whereas text that is not XML only
  // answers False.
  EXPECT_EQ(raisedBy([&] { inState(Detached)->SetDataAsXML(data); }).number, kBase + 8194);
}

// ---- the diagram's data document ------------------------------------------------------------

TEST_F(DiagramXmlTest, DiagramSetDataStopsAtTheFirstFailure) {
  QStringList set;
  // Accepted values are collected as "name=value" in the order they arrive, so the rows check the
  // order as well. A refused one is not in the list.
  imf->answer("QXSetDiagramAttribute", [&](QVariantList& a) {
    if (a[1].toString() == "Refused") return 72;
    set << a[1].toString() + "=" + a[2].toString();
    return 0;
  });
  // Here the rules differ from a symbol's: a failing element ends the run with False and those
  // after it are not tried, while a missing name is skipped and does not count as a failure. Line
  // feeds become CR LF as they do for symbols.
  const struct {
    const char* what;
    QString elements;
    bool result;
    QStringList set;
  } cases[] = {
      {"every element, line feeds as CR LF, empty and missing names skipped",
       R"(<QXProperty QXPrpName="A" QXPrpValue="1&#10;2"/><QXProperty QXPrpName="" QXPrpValue="x"/>)"
       R"(<QXProperty QXPrpValue="y"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       true, {"A=1\r\n2", "B=3"}},
      {"a refused property ends the run", R"(<QXProperty QXPrpName="A" QXPrpValue="1"/>)"
       R"(<QXProperty QXPrpName="Refused" QXPrpValue="2"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       false, {"A=1"}},
      {"a missing value ends the run", R"(<QXProperty QXPrpName="A"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)", false,
       {}},
      {"a modification other than a list change is passed over, not set as the value",
       R"(<QXProperty QXPrpName="A" QXPrpValue="7" QXPrpModification="Replace"/><QXProperty QXPrpName="B" QXPrpValue="3"/>)",
       true, {"B=3"}},
  };
  for (const auto& c : cases) {
    set.clear();
    auto dgm = bound(kOpenDiagram);
    const QString given = dataDocument(c.elements);
    QString data = given;
    EXPECT_EQ(dgm->SetDataAsXML(data), c.result) << c.what;
    // Values set before the failure stay set. In the second row A=1 has reached the engine
    // although the answer is False, and B is not sent.
    EXPECT_EQ(set, c.set) << c.what;
    // No marks are added for a failing element, so False is the only sign the caller gets.
    EXPECT_EQ(data, given) << c.what << ": a diagram never rewrites the text";
  }
  // A wrapper that is not valid answers False without raising.
  auto invalid = qx::com::makePtr<Diagram>();
  // The document is a good one, so the False below can only be due to the wrapper, which has no
  // Encyclopedia and no ddId.
  QString data = dataDocument(R"(<QXProperty QXPrpName="A" QXPrpValue="1"/>)");
  EXPECT_FALSE(invalid->SetDataAsXML(data));
}

// ---- the repository XML -----------------------------------------------------------------------

TEST_F(DiagramXmlTest, GetXmlAsksTheComponentByTheWayTheDiagramIsOpen) {
  // Closed (and windowed): the stored item by ddId and class, the text unchanged.
  auto closed = bound(kClosedDiagram);
  // Two nested elements, so that it is easy to see whether the text was passed on as it is or
  // wrapped.
  script.text = QStringLiteral("<QXExport><QXItem/></QXExport>");
  QString text;
  EXPECT_TRUE(closed->GetXML(text));
  EXPECT_EQ(text, script.text);
  auto windowed = bound(kOpenDiagram);
  EXPECT_EQ(qx::com::get(qx::com::ObjectRef(windowed), "xml").toString(), script.text) << "read by name";
  // A windowed diagram is exported as the stored item, like a closed one: ddId 11 or 10, class 1
  // and flags -1. Its window handle plays no part.
  EXPECT_EQ(script.calls, (QStringList{"ExportItemXML 11 1 -1", "ExportItemXML 10 1 -1"}));

  // Quiet: the open diagram by handle, wrapped in the declaration and a Class element.
  script.calls.clear();
  auto d = quiet();
  // The script still answers with the same text, so the declaration and the Class element in the
  // expected result are added by GetXML itself.
  EXPECT_TRUE(d->GetXML(text));
  EXPECT_EQ(text, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\" ?><Class><QXExport><QXItem/></QXExport></Class>"));
  EXPECT_EQ(script.calls, QStringList{QStringLiteral("ExportDiagramXML %1 -1").arg(kQuietHandle)});

  // A non-zero answer: False, and xml is empty without raising.
  script.rc = 5;
  EXPECT_FALSE(d->GetXML(text));
  // The component still supplies a text along with code 5. xml has to drop it and answer an empty
  // text, for the quiet and the closed diagram alike.
  EXPECT_EQ(d->xml(), QString());
  EXPECT_EQ(closed->xml(), QString());
}

TEST_F(DiagramXmlTest, XmlErrorsCarryTheirOwnNumberAfterTheMembersText) {
  // This wrapper has an Encyclopedia but no ddId, and the next one has a ddId but no Encyclopedia.
  // Each one fails exactly one of the two checks.
  auto noId = qx::com::makePtr<Diagram>();
  noId->SetQXClass(1);
  noId->SetEncyclopedia(qx::com::ObjectRef(ency));
  auto detached = qx::com::makePtr<Diagram>();
  detached->SetDdId(10);
  QString text;
  QString original;
  // The description is the member's own text followed by the reason: string 70 for the export or
  // 183 for the apply, then 56 for the missing Encyclopedia or 60 for the missing ddId. xml has no
  // text of its own and passes on the error of GetXML with that name.
  const struct {
    const char* what;
    std::function<void()> call;
    const char* member;
    qint32 number;
    QString text;
  } cases[] = {
      {"GetXML without encyclopedia", [&] { detached->GetXML(text); }, "GetXML", 8194, LocalString(70) + LocalString(56)},
      {"GetXML without ddId", [&] { noId->GetXML(text); }, "GetXML", 8195, LocalString(70) + LocalString(60)},
      {"xml passes GetXML's error", [&] { detached->xml(); }, "GetXML", 8194, LocalString(70) + LocalString(56)},
      {"SetXML without encyclopedia", [&] { detached->SetXML(text, original); }, "SetXML", 8194,
       LocalString(183) + LocalString(56)},
      {"SetXML2 without ddId", [&] { noId->SetXML2(text, original, true); }, "SetXML2", 8195,
       LocalString(183) + LocalString(60)},
  };
  for (const auto& c : cases) {
    const Raised r = raisedBy(c.call);
    EXPECT_EQ(r.number, kBase + c.number) << c.what;
    // The expected name has a dot on both sides of "Diagram", so something must stand before the
    // class name in the source.
    EXPECT_TRUE(r.source.endsWith(QStringLiteral(".Diagram.") + c.member)) << c.what << " " << r.source.toStdString();
    EXPECT_EQ(r.description, describedAs(kBase + c.number, c.text)) << c.what;
  }

  // A failure of the component keeps its number, after the member's text.
  auto d = quiet();
  // A number in the engine's range, kBase + 4286. It has to come out unchanged, so that callers
  // can still recognise the cause by its number.
  script.raise = kBase + 4096 + 190;
  for (const char* member : {"GetXML", "SetXML", "SetXML2"}) {
    const Raised r = raisedBy([&] {
      if (QByteArray(member) == "GetXML") d->GetXML(text);
      else if (QByteArray(member) == "SetXML") d->SetXML(text, original);
      else d->SetXML2(text, original);
    });
    EXPECT_EQ(r.number, kBase + 4096 + 190) << member;
    EXPECT_TRUE(r.source.endsWith(QStringLiteral(".Diagram.") + QLatin1String(member))) << member;
    // Only the description is extended: the member's text comes first and the component's own
    // words follow directly, without a separator.
    EXPECT_EQ(r.description,
              (QByteArray(member) == "GetXML" ? LocalString(70) : LocalString(183)) + QStringLiteral("component failure"))
        << member;
  }
}

TEST_F(DiagramXmlTest, SetXmlAppliesOnlyInDgxModeAndDetachesTheOldSymbols) {
  // Outside DGX mode: the first argument comes back and nothing is called.
  auto windowed = bound(kOpenDiagram);
  QString edited = QStringLiteral("<edited/>");
  QString original = QStringLiteral("<original/>");
  // Outside DGX mode an apply is not an error. The caller gets its own text back, and only the
  // empty record shows that nothing was applied.
  EXPECT_EQ(windowed->SetXML(edited, original), QStringLiteral("<edited/>"));
  EXPECT_EQ(windowed->SetXML2(edited, original, true), QStringLiteral("<edited/>"));
  EXPECT_TRUE(script.calls.isEmpty());

  auto d = quiet();
  dgm = d;
  // The first request makes a wrapper for the symbol and puts it in the diagram's cache. The rest
  // of the test is about whether this same object comes back.
  qx::com::Ptr<Symbol> old = qx::com::toPtr<Symbol>(QVariant::fromValue(d->GetSymbolById(kSymbolId)));
  ASSERT_TRUE(old);
  ASSERT_EQ(old->Handle(), kSymbolHandle);

  // A refused apply keeps the cache: the same wrapper comes back.
  script.rc = 191;
  script.text = QStringLiteral("<as applied/>");
  // Even with code 191 the component's text is returned, so the text alone does not tell a refused
  // apply from a successful one.
  EXPECT_EQ(d->SetXML2(edited, original, true), QStringLiteral("<as applied/>"));
  EXPECT_EQ(script.calls.last(), QStringLiteral("ApplyDiagramXML2 <edited/> <original/> %1 1").arg(kQuietHandle));
  // The pointers are compared, not the contents: after a refused apply the symbols in the engine
  // are the same as before and their wrappers stay valid.
  EXPECT_EQ(qx::com::toPtr<Symbol>(QVariant::fromValue(d->GetSymbolById(kSymbolId))).get(), old.get());

  // By name, SetXML2's switch is optional (False).
  QVariantList byName{QStringLiteral("<edited/>"), original};
  // Called through its name with two arguments, the third falls back to False, which is the 0 at
  // the end of the recorded call.
  EXPECT_EQ(qx::com::call(qx::com::ObjectRef(d), "SetXML2", byName).toString(), QStringLiteral("<as applied/>"));
  EXPECT_EQ(script.calls.last(), QStringLiteral("ApplyDiagramXML2 <edited/> <original/> %1 0").arg(kQuietHandle));

  // A successful one: the old wrapper is detached (8194, string 105) and a new one is made.
  script.rc = 0;
  // Set again because the refused apply has already replaced this variable with the component's
  // text.
  edited = QStringLiteral("<edited/>");
  EXPECT_EQ(d->SetXML(edited, original), QStringLiteral("<as applied/>"));
  EXPECT_EQ(edited, QStringLiteral("<as applied/>")) << "the caller's text as the component left it";
  EXPECT_EQ(script.calls.last(), QStringLiteral("ApplyDiagramXML <edited/> <original/> %1").arg(kQuietHandle));
  // After a successful apply the symbols may have been replaced in the engine, so a wrapper from
  // before must raise and not read through its old handle.
  const Raised r = raisedBy([&] { old->XPos(); });
  EXPECT_EQ(r.number, kBase + 8194);
  EXPECT_EQ(r.description, describedAs(kBase + 8194, LocalString(105)));
  qx::com::Ptr<Symbol> fresh = qx::com::toPtr<Symbol>(QVariant::fromValue(d->GetSymbolById(kSymbolId)));
  ASSERT_TRUE(fresh);
  // The same id now gives another object with the same handle, which shows that the cache was
  // emptied and then filled again on request.
  EXPECT_NE(fresh.get(), old.get());
  EXPECT_EQ(fresh->Handle(), kSymbolHandle);
}

}  // namespace
}  // namespace qx::main::test

#include "test_diagram_xml.moc"
