// The BPMN interchange component: classes XML out as checked BPMN files, BPMN files back in.
#include "platform/engine/components/BpmnInterchange.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineHost.h"
#include "platform/engine/EngineState.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QHash>
#include <QStringEncoder>

#include <functional>

#include <gtest/gtest.h>

namespace qx::engine::bpmn {
namespace {

// Two pools: "Customer" with one task, "Shop" with two lanes; a message flow between them; task
// kinds and a trigger from the definitions; a data object with a data association; a text
// annotation with its association; a line whose end is not on the diagram.
const char kClasses[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Classes>
<Class><QXExport><QXItem DDID="501" Class="3" Type="11" Name="Take Order">
  <QXProperty Name="Description" Value="Writes the order down &amp; checks it."/>
  <QXProperty Name="Task Type" Value="User"/><QXProperty Name="Performer" Value="Sales &amp; Service"/>
  <QXProperty Name="Duration" Value="10"/></QXItem></QXExport></Class>
<Class><QXExport><QXItem DDID="504" Class="3" Type="14" Name="Order"><QXProperty Name="Is Collection" Value="T"/>
  <QXProperty Name="State" Value="received"/></QXItem></QXExport></Class>
<Class><QXExport><QXItem DDID="502" Class="3" Type="11" Name="Bill"><QXProperty Name="Task Type" Value="Service"/></QXItem></QXExport></Class>
<Class><QXExport><QXItem DDID="503" Class="3" Type="12" Name="Order Arrives"><QXProperty Name="Trigger" Value="Message"/></QXItem></QXExport></Class>
<Class><QXExport><QXItem DDID="100" Class="1" Type="1" Name="Ordering">
  <QXSymbol DDID="1" Type="31" Name="Customer" Definition="0" X="0" Y="0" Width="800" Height="150"/>
  <QXSymbol DDID="2" Type="23" Name="Place Order" Definition="0" X="100" Y="40" Width="120" Height="80"/>
  <QXSymbol DDID="3" Type="31" Name="Shop" Definition="0" X="0" Y="200" Width="800" Height="400"/>
  <QXSymbol DDID="4" Type="32" Name="Sales" Definition="0" X="30" Y="200" Width="770" Height="200"/>
  <QXSymbol DDID="5" Type="32" Name="Accounts" Definition="0" X="30" Y="400" Width="770" Height="200"/>
  <QXSymbol DDID="6" Type="20" Name="Order Arrives" Definition="503" X="60" Y="280" Width="36" Height="36"/>
  <QXSymbol DDID="7" Type="23" Name="Take Order" Definition="501" X="150" Y="260" Width="120" Height="80"/>
  <QXSymbol DDID="8" Type="25" Name="" Definition="0" X="320" Y="275" Width="50" Height="50"/>
  <QXSymbol DDID="9" Type="23" Name="Bill" Definition="502" X="400" Y="460" Width="120" Height="80"/>
  <QXSymbol DDID="10" Type="22" Name="Done" Definition="0" X="600" Y="482" Width="36" Height="36"/>
  <QXSymbol DDID="11" Type="29" Name="Order" Definition="504" X="160" Y="350" Width="40" Height="54"/>
  <QXSymbol DDID="12" Type="33" Name="Checked daily" Definition="0" X="600" Y="20" Width="140" Height="60"/>
  <QXSymbol DDID="20" Type="35" Name="" Definition="0" From="6" To="7"><QXPoint X="78" Y="298" Segment="0"/><QXPoint X="210" Y="300" Segment="0"/></QXSymbol>
  <QXSymbol DDID="21" Type="35" Name="" Definition="0" From="7" To="8"/>
  <QXSymbol DDID="22" Type="35" Name="yes" Definition="0" From="8" To="9"><QXPoint X="345" Y="300" Segment="0"/><QXPoint X="345" Y="500" Segment="0"/><QXPoint X="460" Y="500" Segment="0"/></QXSymbol>
  <QXSymbol DDID="23" Type="35" Name="" Definition="0" From="9" To="10"/>
  <QXSymbol DDID="24" Type="36" Name="order" Definition="0" From="2" To="6"/>
  <QXSymbol DDID="25" Type="38" Name="" Definition="0" From="7" To="11"/>
  <QXSymbol DDID="26" Type="37" Name="" Definition="0" From="12" To="1"/>
  <QXSymbol DDID="27" Type="35" Name="" Definition="0" From="9" To="999"/>
</QXItem></QXExport></Class>
<Class><QXExport><QXItem DDID="200" Class="1" Type="5" Name="Not a process"/></QXExport></Class>
</Classes>)";

// Answers a null string unless exactly one file came out, so files[0] is not touched on an empty
// list. A caller that gets the empty text fails at its own check of the BPMN.
QString onlyFile(const QList<BpmnFile>& files) { return files.size() == 1 ? files[0].text : QString(); }

// Turns kClasses into BPMN text for both export tests. One file is expected although the classes
// XML holds two diagrams: the one of type 5 ("Not a process") yields none. The checks are EXPECT_
// because the fatal ASSERT_ macros return without a value and do not compile in a function that
// returns a string.
QString exported() {
  QList<BpmnFile> files;
  QString error;
  EXPECT_TRUE(bpmnFromClassesXml(QString::fromUtf8(kClasses), &files, &error)) << error.toStdString();
  EXPECT_EQ(files.size(), 1);
  // EXPECT_ does not stop the function, so after a failed count the list can still be empty here;
  // the test for that keeps files[0] within range.
  if (!files.isEmpty()) EXPECT_EQ(files[0].fileName, QStringLiteral("Ordering.bpmn"));
  return onlyFile(files);
}

qx::xml::Node select(const qx::xml::Document& doc, const QString& xpath) { return doc.selectSingleNode(xpath); }

// Exports the shared model, has the component's own check pass it, and then asks for single facts
// by XPath. The queries run on the parsed text, so they do not depend on how the exporter lays out
// or indents the file.
TEST(BpmnExportTest, DiagramsBecomeCheckedBpmnWithTheirElements) {
  const QString text = exported();
  // An empty answer means the check found no fault. Comparing as std::string makes a failing run
  // print the fault's words.
  ASSERT_EQ(checkBpmn(text).toStdString(), std::string());
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(text));
  // XPath takes an unprefixed name as one in no namespace, so the queries need prefixes bound
  // here. These are the queries' own and need not match the file's: the exporter writes bpmn:, the
  // queries say b:, and both stand for the same namespace URI.
  doc.setProperty(QStringLiteral("SelectionNamespaces"),
                  QStringLiteral("xmlns:b='http://www.omg.org/spec/BPMN/20100524/MODEL' "
                                 "xmlns:di='http://www.omg.org/spec/BPMN/20100524/DI' "
                                 "xmlns:dc='http://www.omg.org/spec/DD/20100524/DC' "
                                 "xmlns:qx='urn:modelhall:bpmn:properties'"));
  struct Case {
    const char* xpath;
    const char* expected;  // the text of the first match, "*" for any match
  };
  // Ids derive from the DDIDs in kClasses: symbol 7 becomes Id_7, and the process of pool 3
  // becomes Process_Id_3. Lane membership follows from position, as no symbol names its lane.
  // Sales covers y 200 to 400, and the data object there runs from y 350 to 404, so it counts
  // although it crosses the lower edge. Of the five lines of type 35, number 27 points to 999 and
  // drops out, which leaves four sequence flows.
  const Case cases[] = {
      {"count(//b:participant)", "2"},
      {"//b:participant[@name='Shop']/@processRef", "Process_Id_3"},
      {"//b:process[@id='Process_Id_3']/b:laneSet/b:lane[@name='Sales']/b:flowNodeRef[1]", "Id_6"},
      {"count(//b:lane[@name='Sales']/b:flowNodeRef)", "4"},  // event, task, gateway, data object
      {"//b:lane[@name='Accounts']/b:flowNodeRef[1]", "Id_9"},
      {"//b:process[@id='Process_Id_1']/b:task/@name", "Place Order"},
      {"//b:userTask[@id='Id_7']/b:documentation", "Writes the order down & checks it."},
      {"//b:serviceTask/@name", "Bill"},
      {"//b:startEvent[@id='Id_6']/b:messageEventDefinition/@id", "Id_6_definition"},
      {"//b:exclusiveGateway/b:incoming", "Id_21"},
      {"//b:sequenceFlow[@id='Id_22']/@name", "yes"},
      {"//b:collaboration/b:messageFlow[@sourceRef='Id_2']/@targetRef", "Id_6"},
      {"//b:userTask/b:dataOutputAssociation/b:targetRef", "Id_11"},
      {"//b:dataObjectReference/@dataObjectRef", "Id_11_object"},
      {"//b:dataObject[@id='Id_11_object']/@isCollection", "true"},
      // What BPMN has no word for goes in our extension element, in name order.
      {"//b:userTask[@id='Id_7']/b:extensionElements/qx:properties/qx:property[1]/@name", "Duration"},
      {"//b:userTask[@id='Id_7']/b:extensionElements/qx:properties/qx:property[2]/@value", "Sales & Service"},
      {"count(//b:userTask[@id='Id_7']//qx:property)", "2"},  // the description and task type are BPMN's
      {"//b:dataObjectReference/b:extensionElements/qx:properties/qx:property/@name", "State"},
      {"//b:process[@id='Process_Id_1']/b:textAnnotation/b:text", "Checked daily"},  // it lies in the pool
      {"//b:process[@id='Process_Id_1']/b:association/@targetRef", "Id_1"},
      {"count(//b:sequenceFlow)", "4"},  // the flow to a symbol that is not on the diagram is left out
      {"//di:BPMNShape[@bpmnElement='Id_7']/dc:Bounds/@width", "120"},
      {"count(//di:BPMNEdge[@bpmnElement='Id_22']/*)", "3"},
      {"//di:BPMNShape[@bpmnElement='Id_3']/@isHorizontal", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xpath);
    const QString xpath = QString::fromUtf8(c.xpath);
    // A count is a number and not a set of nodes, so selectNodes cannot answer it. The row's text
    // is cut down to the path inside the brackets and the matches are counted here.
    if (xpath.startsWith(QStringLiteral("count("))) {
      // "count(" takes 6 characters and the closing bracket one more. For
      // "count(//b:participant)", 22 characters long, mid(6, 15) leaves "//b:participant". An
      // expression with anything after the closing bracket would be cut wrongly.
      const QString inner = xpath.mid(6, xpath.size() - 7);
      EXPECT_EQ(QString::number(doc.selectNodes(inner).length()), QString::fromUtf8(c.expected));
      continue;
    }
    const qx::xml::Node n = select(doc, xpath);
    // A missing node ends the whole test, so the rows after it are not tried; a wrong text below
    // is reported and the loop goes on.
    ASSERT_FALSE(n.isNull());
    // The text is compared after parsing, so the expected values hold a plain "&" where the file
    // has an escaped one.
    EXPECT_EQ(n.text(), QString::fromUtf8(c.expected));
  }
}

// Damages a good export in one place per row and expects checkBpmn to name that damage. The rows
// search for literal pieces of the exporter's output, so a change to its prefixes, attribute order
// or spacing means changing the rows too.
TEST(BpmnExportTest, TheCheckFindsEachKindOfFault) {
  const QString good = exported();
  // The undamaged text must pass first; otherwise a fault reported below might have been there
  // before the replacement.
  ASSERT_EQ(checkBpmn(good), QString());
  struct Case {
    const char* name;
    QString from, to;  // the first occurrence replaced
    // A piece of the message the check must give, such as the id at fault or a key word; the rest
    // of the wording is free.
    const char* fault;
  };
  // Most rows leave the text well-formed, so the fault has to come from BPMN's rules and not from
  // the parser; the last row breaks the XML itself. In "node without shape", the shape of Id_10 is
  // pointed at Id_9, so the message must name Id_10, the node left bare. In "edge of one point",
  // flow 20 has the points (78,298) and (210,300), and losing the first leaves one. In "incoming
  // disagrees", flow Id_21 still ends at the gateway, which no longer lists it.
  const Case cases[] = {
      {"duplicate id", QStringLiteral("id=\"Id_8\""), QStringLiteral("id=\"Id_7\""), "Id_7"},
      {"dangling reference", QStringLiteral("targetRef=\"Id_10\""), QStringLiteral("targetRef=\"Id_77\""), "Id_77"},
      {"dangling bpmnElement", QStringLiteral("bpmnElement=\"Id_12\""), QStringLiteral("bpmnElement=\"Id_99\""), "Id_99"},
      {"node without shape", QStringLiteral("bpmnElement=\"Id_10\""), QStringLiteral("bpmnElement=\"Id_9\""), "Id_10"},
      {"edge of one point", QStringLiteral("<di:waypoint x=\"78\" y=\"298\"/>"), QString(), "waypoint"},
      {"incoming disagrees", QStringLiteral("<bpmn:incoming>Id_21</bpmn:incoming>"), QString(), "incoming"},
      {"out of schema order", QStringLiteral("<bpmn:outgoing>Id_21</bpmn:outgoing>"),
       QStringLiteral("<bpmn:outgoing>Id_21</bpmn:outgoing><bpmn:documentation>late</bpmn:documentation>"), "schema"},
      {"not XML", QStringLiteral("<bpmn:definitions"), QStringLiteral("<bpmn:definitions <"), "read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts again from the good text, so the faults do not add up.
    QString bad = good;
    const qsizetype at = bad.indexOf(c.from);
    // A row whose text is not in the export would damage nothing, and indexOf would hand -1 to
    // replace. Stopping here shows that the row is out of step with the exporter.
    ASSERT_GE(at, 0);
    bad.replace(at, c.from.size(), c.to);
    const QString fault = checkBpmn(bad);
    EXPECT_TRUE(fault.contains(QString::fromUtf8(c.fault))) << fault.toStdString();
  }
}

// Written by hand from the standard's examples: a collaboration of two pools with a message
// flow between them, lanes, task kinds, a timer event, and a complex gateway, which has no
// symbol type here.
const char kHandWritten[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL"
    xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC"
    xmlns:di="http://www.omg.org/spec/DD/20100524/DI" id="defs" targetNamespace="http://example.org/orders">
  <collaboration id="collab">
    <participant id="pCustomer" name="Customer" processRef="procCustomer"/>
    <participant id="pSupplier" name="Supplier" processRef="procSupplier"/>
    <messageFlow id="mf1" name="Order" sourceRef="sendOrder" targetRef="start2"/>
  </collaboration>
  <process id="procCustomer" isExecutable="false">
    <startEvent id="start1"/>
    <sendTask id="sendOrder" name="Send Order"><documentation>Mails the order.</documentation></sendTask>
    <sequenceFlow id="f1" sourceRef="start1" targetRef="sendOrder"/>
  </process>
  <process id="procSupplier" name="Supplying" isExecutable="false">
    <laneSet id="ls">
      <lane id="laneSales" name="Sales"><flowNodeRef>start2</flowNodeRef><flowNodeRef>check</flowNodeRef></lane>
      <lane id="laneStore" name="Store"><flowNodeRef>pick</flowNodeRef><flowNodeRef>cg</flowNodeRef></lane>
    </laneSet>
    <startEvent id="start2" name="Order In"><messageEventDefinition/></startEvent>
    <userTask id="check" name="Check Order"/>
    <manualTask id="pick" name="Pick Goods"/>
    <complexGateway id="cg" name="Decide"/>
    <intermediateCatchEvent id="wait" name="One Day"><timerEventDefinition/></intermediateCatchEvent>
    <endEvent id="end2"/>
    <sequenceFlow id="f2" sourceRef="start2" targetRef="check"/>
    <sequenceFlow id="f3" sourceRef="check" targetRef="pick"/>
    <sequenceFlow id="f4" sourceRef="pick" targetRef="cg"/>
    <sequenceFlow id="f5" sourceRef="pick" targetRef="wait"/>
    <sequenceFlow id="f6" sourceRef="wait" targetRef="end2"/>
  </process>
  <bpmndi:BPMNDiagram id="d1">
    <bpmndi:BPMNPlane id="plane" bpmnElement="collab">
      <bpmndi:BPMNShape id="s1" bpmnElement="pCustomer" isHorizontal="true"><dc:Bounds x="0" y="0" width="600" height="120"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s2" bpmnElement="pSupplier" isHorizontal="true"><dc:Bounds x="0" y="160" width="900" height="300"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s3" bpmnElement="laneSales" isHorizontal="true"><dc:Bounds x="30" y="160" width="870" height="150"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s4" bpmnElement="laneStore" isHorizontal="true"><dc:Bounds x="30" y="310" width="870" height="150"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s5" bpmnElement="start1"><dc:Bounds x="60" y="42" width="36" height="36"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s6" bpmnElement="sendOrder"><dc:Bounds x="150.4" y="20" width="100" height="80"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s7" bpmnElement="start2"><dc:Bounds x="182" y="217" width="36" height="36"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s8" bpmnElement="check"><dc:Bounds x="280" y="195" width="100" height="80"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s9" bpmnElement="pick"><dc:Bounds x="280" y="345" width="100" height="80"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s10" bpmnElement="cg"><dc:Bounds x="450" y="360" width="50" height="50"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s11" bpmnElement="wait"><dc:Bounds x="560" y="367" width="36" height="36"/></bpmndi:BPMNShape>
      <bpmndi:BPMNShape id="s12" bpmnElement="end2"><dc:Bounds x="700" y="367" width="36" height="36"/></bpmndi:BPMNShape>
      <bpmndi:BPMNEdge id="e1" bpmnElement="f1"><di:waypoint x="96" y="60"/><di:waypoint x="150" y="60"/></bpmndi:BPMNEdge>
      <bpmndi:BPMNEdge id="e2" bpmnElement="mf1"><di:waypoint x="200" y="100"/><di:waypoint x="200" y="217"/></bpmndi:BPMNEdge>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</definitions>)";

// One symbol as the tests compare it, nodes and lines alike. The definitionType is the
// definition's Type attribute kept as text, and it is empty when the symbol refers to no
// definition in the file.
struct ReadBack {
  qint32 type;
  QString name, definitionType;
  QRect box;
};

// The symbols of the first diagram of a classes XML text, with their definitions' types.
QList<ReadBack> symbolsOf(const QString& classes, QString* diagramName = nullptr) {
  // Works in two passes: first the definitions' types are gathered by DDID, then the symbols look
  // theirs up. A symbol with Definition="0" finds no entry and gets an empty type.
  qx::xml::Document doc = qx::xml::Document::create();
  // Not fatal, because the function returns a list; text that does not parse is reported here and
  // the tests then fail on the symbols they miss.
  EXPECT_TRUE(doc.loadXML(classes));
  QHash<QString, QString> definitionTypes;
  const qx::xml::NodeList defs = doc.selectNodes(QStringLiteral("//QXItem[@Class='3']"));
  for (int i = 0; i < defs.length(); ++i)
    definitionTypes.insert(defs.item(i).getAttribute(QStringLiteral("DDID")), defs.item(i).getAttribute(QStringLiteral("Type")));
  QList<ReadBack> out;
  // selectSingleNode takes the first match in document order, so further diagrams in the text are
  // not looked at.
  const qx::xml::Node diagram = doc.selectSingleNode(QStringLiteral("//QXItem[@Class='1']"));
  if (diagramName) *diagramName = diagram.getAttribute(QStringLiteral("Name"));
  // The path is relative, so it finds the diagram's direct children. Lines are QXSymbol elements
  // too and end up in the same list as the nodes.
  const qx::xml::NodeList symbols = diagram.selectNodes(QStringLiteral("QXSymbol"));
  for (int i = 0; i < symbols.length(); ++i) {
    const qx::xml::Node s = symbols.item(i);
    // toInt answers 0 for text that is not a number, so a line without X, Y, Width and Height gets
    // an empty box at the origin.
    out.append({s.getAttribute(QStringLiteral("Type")).toInt(), s.getAttribute(QStringLiteral("Name")),
                definitionTypes.value(s.getAttribute(QStringLiteral("Definition"))),
                QRect(s.getAttribute(QStringLiteral("X")).toInt(), s.getAttribute(QStringLiteral("Y")).toInt(),
                      s.getAttribute(QStringLiteral("Width")).toInt(), s.getAttribute(QStringLiteral("Height")).toInt())});
  }
  return out;
}

// Comments and processing instructions may stand anywhere in a file: the import passes over
// them (a comment in the diagram's plane ended the program), or refuses the file in words.
TEST(BpmnImportTest, CommentsAndInstructionsAnywhereAreReadOrRefusedInWords) {
  QString plain;
  QString error;
  QStringList skipped;
  // The import of the untouched file is the yardstick for the rows below. Without it there is
  // nothing to compare with, so a failure here ends the test.
  ASSERT_TRUE(classesXmlFromBpmn({{QStringLiteral("orders.bpmn"), QString::fromUtf8(kHandWritten)}}, &plain, &skipped, &error))
      << error.toStdString();
  // Two ways to place the insert: a row with an insert text has it put straight after the text it
  // names, and a row with a null insert gets a comment inside the first shape. Where imports is
  // false, the import may succeed or refuse; a refusal then has to name the file.
  const struct {
    const char* name;
    const char* after;  // inserted after the first occurrence of this text
    const char* insert;
    bool imports;
  } cases[] = {
      {"comment in the plane", "bpmnElement=\"collab\">", "<!-- drawn by hand -->", true},
      {"comment in a shape", "<bpmndi:BPMNShape", nullptr, true},
      {"instruction named like a lane", "<laneSet id=\"ls\">", "<?lane id=\"x\"?>", false},
      {"instruction named like a shape", "bpmnElement=\"collab\">", "<?BPMNShape bpmnElement=\"x\"?>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString text = QString::fromUtf8(kHandWritten);
    // The null insert marks the shape row. Its opening tag carries attributes, so the place to
    // insert is found by looking for the tag's end and not by a fixed text.
    if (c.insert) {
      const qsizetype at = text.indexOf(QString::fromUtf8(c.after));
      ASSERT_GE(at, 0);
      // qstrlen counts bytes while insert counts characters; the two agree because the texts in
      // the table are plain ASCII.
      text.insert(at + qsizetype(qstrlen(c.after)), QString::fromUtf8(c.insert));
    } else {
      // After the first shape's opening tag.
      const qsizetype at = text.indexOf(u'>', text.indexOf(QString::fromUtf8(c.after)));
      ASSERT_GE(at, 0);
      // One past the ">" puts the comment ahead of dc:Bounds, as the shape's first child. An
      // import that took the first child to be the bounds would lose the box of the Customer pool.
      text.insert(at + 1, QStringLiteral("<!-- a note -->"));
    }
    QString classes;
    // The same error string serves every row, so it is emptied to keep an earlier row's words out
    // of this one's check.
    error.clear();
    const bool ok = classesXmlFromBpmn({{QStringLiteral("orders.bpmn"), text}}, &classes, &skipped, &error);
    if (c.imports) {
      ASSERT_TRUE(ok) << error.toStdString();
      // The whole text must match the plain import, so the inserted node may add no symbol, shift
      // no id and change no box.
      EXPECT_EQ(classes, plain);
    } else if (!ok) {
      EXPECT_TRUE(error.startsWith(QStringLiteral("orders.bpmn"))) << error.toStdString();
    }
  }
}

// Every symbol of the classes XML has an id of its own: a file that gives two elements one id
// is refused in words; elements without an id are numbered.
TEST(BpmnImportTest, SymbolIdsAreUniqueOrTheFileIsRefused) {
  const QString plain = QString::fromUtf8(kHandWritten);
  QString classes, error;
  QStringList skipped;
  // Two tasks of one id ("check" given to "pick" as well).
  QString twice = plain;
  // The attribute is matched with its quotes, so the flows that refer to "pick" through sourceRef
  // and targetRef keep their text and just the task's own id changes.
  twice.replace(QStringLiteral("id=\"pick\""), QStringLiteral("id=\"check\""));
  // replace does nothing when it finds no match. The comparison proves that the sample was really
  // altered, so the refusal below has its cause in the doubled id.
  ASSERT_NE(twice, plain);
  EXPECT_FALSE(classesXmlFromBpmn({{QStringLiteral("twice.bpmn"), twice}}, &classes, &skipped, &error));
  // The full message is compared: the file's name, a colon, and the id that occurs twice.
  EXPECT_EQ(error, QStringLiteral("twice.bpmn: the id check is given to more than one element.")) << error.toStdString();
  // A lane without an id keeps a symbol id of its own.
  QString without = plain;
  // Just the lane's own id goes; its shape in the diagram part still names laneStore. The import
  // has to number the lane itself and must not take a number that another element has.
  without.replace(QStringLiteral("<lane id=\"laneStore\""), QStringLiteral("<lane"));
  ASSERT_NE(without, plain);
  error.clear();
  // A lane without an id is no reason to refuse the file, in contrast to the doubled id above.
  ASSERT_TRUE(classesXmlFromBpmn({{QStringLiteral("without.bpmn"), without}}, &classes, &skipped, &error))
      << error.toStdString();
  qx::xml::Document doc = qx::xml::Document::create();
  ASSERT_TRUE(doc.loadXML(classes));
  // Symbols, definitions and the diagram are gathered in one union because they share a single
  // number range: a symbol and a definition with the same DDID would count as a clash.
  const qx::xml::NodeList items = doc.selectNodes(QStringLiteral("//QXSymbol|//QXItem"));
  QSet<QString> ids;
  for (int i = 0; i < items.length(); ++i) {
    const QString id = items.item(i).getAttribute(QStringLiteral("DDID"));
    // toInt gives 0 for a missing or non-numeric id, and Definition="0" is how a symbol says it
    // has no definition, so 0 cannot serve as an id.
    EXPECT_NE(id.toInt(), 0);
    EXPECT_FALSE(ids.contains(id)) << "DDID " << id.toStdString() << " twice";
    ids.insert(id);
  }
  // With no elements found, the loop above would pass without checking anything; this makes sure
  // that there was something to compare.
  EXPECT_GT(ids.size(), 10);
}

// Drives the interchange through its automation object, as a caller would, with real files in a
// folder of the test's own. What the component tells the user shows up in the recorded message
// boxes, and what it logs shows up as WriteLog calls on the recording host.
class BpmnComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = qx::test::testRoot() + QStringLiteral("/bpmn/");
    // Import takes a folder and not a file, so leftovers of an earlier test would be read along
    // with the new files. The folder is emptied and made again before each test.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    qx::win::MessageBoxService::reset();
    // The engine state is given the address of a member of this fixture, so TearDown has to take
    // it back before the fixture is destroyed.
    EngineState::instance().setHost(&host);
  }
  void TearDown() override { EngineState::instance().setHost(nullptr); }

  // The folder part of the name must exist already, since opening a QFile creates no directories;
  // tests make subfolders with mkpath first. A failed ASSERT_ leaves this helper but not the
  // calling test. The file is flushed and closed when f goes out of scope.
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(folder + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A file that cannot be opened reads as an empty string, so the caller's check of the content
  // fails instead. The bytes are taken as UTF-8, which does not suit the model.xml files written
  // in other encodings.
  static QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // Goes through the class registry by ProgID, so the tests also cover the registration. The tests
  // ask for the object again at each call and keep none between an export and the import that
  // follows it.
  qx::com::Ptr<qx::com::Object> component() {
    return qx::com::createObject(QStringLiteral("QXBPMNXMLInterchange.QXBPMNXMLInterchange"));
  }
  // Picks the WriteLog calls out of what the host recorded, in the order they came. The text is
  // the first argument; value(0) gives an empty entry for a call without arguments where at(0)
  // would be out of range.
  QStringList logLines() const {
    QStringList lines;
    for (const RecordingEngineHost::Call& c : host.calls())
      if (c.member == QLatin1String("WriteLog")) lines << c.arguments.value(0).toString();
    return lines;
  }

  RecordingEngineHost host;
  QString folder;
};

TEST_F(BpmnComponentTest, AHandWrittenFileImportsAndTheLackingElementIsLogged) {
  write(QStringLiteral("orders.bpmn"), kHandWritten);
  // A file of another kind beside the BPMN file must be passed over: the import still succeeds and
  // shows no message box.
  write(QStringLiteral("notes.txt"), "not BPMN");
  // Passed by reference: it goes in holding the folder and comes back holding the path of the
  // classes file that the import wrote there.
  QVariant xmlFile = folder;
  ASSERT_TRUE(qx::com::call(component(), "ImportFromBPMN", {folder, qx::com::byRef(xmlFile)}).toBool());
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
  EXPECT_TRUE(xmlFile.toString().startsWith(folder));
  QString name;
  const QList<ReadBack> symbols = symbolsOf(read(xmlFile.toString()), &name);
  EXPECT_EQ(name, QStringLiteral("Supplying"));  // the file names no diagram: its first named process
  // Looks for name and type together, since a name alone can belong to a node and a line. The
  // pointer it returns goes into the symbols list, which is const and outlives it.
  auto find = [&](const QString& n, qint32 type) -> const ReadBack* {
    for (const ReadBack& s : symbols)
      if (s.name == n && s.type == type) return &s;
    return nullptr;
  };
  struct Case {
    const char* name;
    qint32 type;
    const char* definitionType;
    QRect box;
  };
  // The different task elements share symbol type 23, and the events share definition type 12;
  // what told them apart in BPMN is kept as a property, checked further down. The Send Order shape
  // has x="150.4" in the file and arrives at 150, as boxes hold whole numbers. The message flow
  // "Order" has no definition, hence the empty type.
  const Case cases[] = {
      {"Customer", 31, "16", QRect(0, 0, 600, 120)},   {"Sales", 32, "17", QRect(30, 160, 870, 150)},
      {"Send Order", 23, "11", QRect(150, 20, 100, 80)}, {"Check Order", 23, "11", QRect(280, 195, 100, 80)},
      {"Order In", 20, "12", QRect(182, 217, 36, 36)},  {"One Day", 21, "12", QRect(560, 367, 36, 36)},
      {"Order", 36, "", QRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadBack* s = find(QString::fromUtf8(c.name), c.type);
    // Fatal, because the pointer is followed on the next line.
    ASSERT_TRUE(s);
    EXPECT_EQ(s->definitionType, QString::fromUtf8(c.definitionType));
    // Type 36 is the message flow, whose course is given by points and not by a box, so its row's
    // QRect is just a filler.
    if (c.type != 36) EXPECT_EQ(s->box, c.box);
  }
  EXPECT_EQ(find(QStringLiteral("Decide"), 25), nullptr);
  const QString classes = read(xmlFile.toString());
  // Searches the raw text, so these lines also depend on Name coming before Value with one space
  // between. They show that sendTask, manualTask and the timer event each left their kind in a
  // property.
  EXPECT_TRUE(classes.contains(QStringLiteral("Name=\"Task Type\" Value=\"Send\"")));
  EXPECT_TRUE(classes.contains(QStringLiteral("Name=\"Task Type\" Value=\"Manual\"")));
  EXPECT_TRUE(classes.contains(QStringLiteral("Name=\"Trigger\" Value=\"Timer\"")));
  EXPECT_TRUE(classes.contains(QStringLiteral("Name=\"Description\" Value=\"Mails the order.\"")));
  // The complex gateway is skipped, and so is the flow into it.
  const QStringList log = logLines();
  // Exactly two lines, although the lane Store also refers to the skipped gateway: that reference
  // earns no line of its own. The check is fatal because log[0] and log[1] are read next.
  ASSERT_EQ(log.size(), 2);
  EXPECT_TRUE(log[0].contains(QStringLiteral("complexGateway \"Decide\""))) << log[0].toStdString();
  EXPECT_TRUE(log[1].contains(QStringLiteral("f4"))) << log[1].toStdString();
}

// Exports kClasses, imports the result and compares the symbols at both ends. DDIDs are not
// compared, so the import is free to number the symbols anew.
TEST_F(BpmnComponentTest, ExportThenImportKeepsTheSymbols) {
  write(QStringLiteral("model.xml"), kClasses);
  // The export does not make its target folder; a missing one is a failure, as the test of
  // failures below shows.
  QDir().mkpath(folder + QStringLiteral("out"));
  ASSERT_TRUE(qx::com::call(component(), "ExportToBPMN", {folder + QStringLiteral("model.xml"), folder + QStringLiteral("out")}).toBool());
  EXPECT_EQ(QDir(folder + QStringLiteral("out")).entryList(QDir::Files), QStringList{QStringLiteral("Ordering.bpmn")});
  QVariant xmlFile;
  // Here the reference goes in empty, unlike in the test above, so the import has to choose the
  // place of the file and report it.
  ASSERT_TRUE(qx::com::call(component(), "ImportFromBPMN", {folder + QStringLiteral("out"), qx::com::byRef(xmlFile)}).toBool());
  QList<ReadBack> before = symbolsOf(QString::fromUtf8(kClasses));
  QList<ReadBack> after = symbolsOf(read(xmlFile.toString()));
  before.removeIf([](const ReadBack& s) { return s.name.isEmpty() && s.type >= 35; });  // unnamed lines
  after.removeIf([](const ReadBack& s) { return s.name.isEmpty() && s.type >= 35; });
  // Same types, names and boxes; every named node with a definition of its kind.
  auto key = [](const ReadBack& s) {
    return QStringLiteral("%1|%2|%3,%4,%5,%6").arg(s.type).arg(s.name).arg(s.box.x()).arg(s.box.y())
        .arg(s.box.width()).arg(s.box.height());
  };
  QStringList a, b;
  for (const ReadBack& s : before) a << key(s);
  for (const ReadBack& s : after) b << key(s);
  // Sorting makes the comparison independent of the order in which the import writes symbols,
  // while a symbol that is doubled or lost still shows, which a set would hide.
  a.sort();
  b.sort();
  EXPECT_EQ(b, a);
  // Symbol type to the type of definition it must have after the import. Several symbols had none
  // at the start: the pool Customer has Definition="0" in kClasses and must come back with a
  // definition of type 16. The text annotation, type 33, is not in the table and is not checked.
  const QHash<qint32, QString> definedBy = {{20, "12"}, {22, "12"}, {23, "11"}, {25, "13"}, {29, "14"}, {31, "16"}, {32, "17"}};
  for (const ReadBack& s : after)
    if (!s.name.isEmpty() && definedBy.contains(s.type)) EXPECT_EQ(s.definitionType, definedBy.value(s.type)) << s.name.toStdString();
  // The host has recorded since the test began, so this covers the export as well as the import:
  // nothing was reported as skipped, and the line to 999 is dropped without a log entry.
  EXPECT_TRUE(logLines().isEmpty());
}

// The definitions' properties: a round trip brings every one back on the definition of the same
// type and name (BPMN's own terms and our extension element alike).
TEST_F(BpmnComponentTest, ExportThenImportKeepsTheDefinitionsProperties) {
  // Uses the same two calls as the symbol round trip, but looks at the definitions, which that
  // test compares by type alone.
  write(QStringLiteral("model.xml"), kClasses);
  QDir().mkpath(folder + QStringLiteral("out"));
  ASSERT_TRUE(qx::com::call(component(), "ExportToBPMN", {folder + QStringLiteral("model.xml"), folder + QStringLiteral("out")}).toBool());
  QVariant xmlFile;
  ASSERT_TRUE(qx::com::call(component(), "ImportFromBPMN", {folder + QStringLiteral("out"), qx::com::byRef(xmlFile)}).toBool());
  // "type/name" -> "property=value" lines of every definition of a classes text.
  auto definitions = [](const QString& classes) {
    qx::xml::Document doc = qx::xml::Document::create();
    EXPECT_TRUE(doc.loadXML(classes));
    QHash<QString, QStringList> out;
    const qx::xml::NodeList defs = doc.selectNodes(QStringLiteral("//QXItem[@Class='3']"));
    for (int i = 0; i < defs.length(); ++i) {
      const qx::xml::Node d = defs.item(i);
      const qx::xml::NodeList props = d.selectNodes(QStringLiteral("QXProperty"));
      QStringList lines;
      for (int j = 0; j < props.length(); ++j)
        lines << props.item(j).getAttribute(QStringLiteral("Name")) + u'=' + props.item(j).getAttribute(QStringLiteral("Value"));
      // Type and name form the key because DDIDs may change on the way. Two definitions with the
      // same type and name would fall into one entry, the later replacing the earlier; kClasses
      // has no such pair.
      out.insert(d.getAttribute(QStringLiteral("Type")) + u'/' + d.getAttribute(QStringLiteral("Name")), lines);
    }
    return out;
  };
  const QHash<QString, QStringList> before = definitions(QString::fromUtf8(kClasses));
  const QHash<QString, QStringList> after = definitions(read(xmlFile.toString()));
  // Take Order, Bill, Order Arrives and Order. The count also keeps the loop below from passing on
  // an empty table.
  ASSERT_EQ(before.size(), 4);
  for (auto it = before.cbegin(); it != before.cend(); ++it) {
    SCOPED_TRACE(it.key().toStdString());
    ASSERT_TRUE(after.contains(it.key()));
    // Checked in one direction: what was there before must be there after. The import may add
    // definitions, as it does for symbols that had none, and may add properties.
    for (const QString& line : it.value()) EXPECT_TRUE(after.value(it.key()).contains(line)) << line.toStdString();
  }
  // The export writes this flag as isCollection="true", so the import has to turn BPMN's word back
  // into the model's "T".
  EXPECT_TRUE(after.value(QStringLiteral("14/Order")).contains(QStringLiteral("Is Collection=T")));
}

// The classes file is read in the encoding it declares (or its byte-order mark gives); names and
// descriptions with markup, tabs and line breaks come out unchanged in the BPMN file.
TEST_F(BpmnComponentTest, TheClassesFileIsReadInItsEncodingAndItsTextsComeOutUnchanged) {
  // The bars keep the tab and the line break away from the end of the name, so a trim of the whole
  // text could not account for their loss. The value must equal what the character references in
  // the file below stand for.
  const QString name = QString::fromUtf8("Caf\u00e9 \u20ac <\"&'>\t|\n|");
  // The last character lies beyond U+FFFF and takes two QChars, so code that handles single QChars
  // could split it. windows-1252 has no such character, which is why the file below writes it as a
  // reference.
  const QString description = QString::fromUtf8("line\ntwo\t<&> \U0001F600");
  struct Case {
    const char* encoding;
    bool byteOrderMark;
  };
  const Case cases[] = {{"UTF-8", false}, {"UTF-16", true}, {"windows-1252", false}};  // the euro sign is 0x80 there
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    // The byte-order mark is asked for in the UTF-16 row alone; in the other two rows the
    // declaration in the first line is all that tells the reader the encoding.
    QStringEncoder encode(c.encoding, c.byteOrderMark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    // Whether an encoding outside Qt's built-in ones can be had depends on the platform's codecs,
    // so this stops the test with a clear cause.
    ASSERT_TRUE(encode.isValid());
    // The tab and line breaks must be written as references: an XML parser turns raw ones in an
    // attribute into spaces, and the test would then compare something else. The é and the euro
    // sign go in as themselves, so they come out right when the file is decoded as it declares.
    const QByteArray bytes = encode(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><Classes><QXItem DDID=\"1\" Class=\"1\" Type=\"1\" "
                       "Name=\"Caf\u00e9 \u20ac &lt;&quot;&amp;'&gt;&#9;|&#10;|\"><QXSymbol DDID=\"2\" Type=\"23\" Name=\"t\" "
                       "Definition=\"0\" X=\"0\" Y=\"0\" Width=\"120\" Height=\"80\"><QXProperty Name=\"Description\" "
                       "Value=\"line&#10;two&#9;&lt;&amp;&gt; &#x1F600;\"/></QXSymbol></QXItem></Classes>")
            .arg(QLatin1StringView(c.encoding)));
    write(QStringLiteral("model.xml"), bytes);
    // Each row exports into an emptied folder, so the single file found below is this row's and
    // not one left by the row before.
    QDir(folder + QStringLiteral("out")).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("out"));
    ASSERT_TRUE(qx::com::call(component(), "ExportToBPMN", {folder + QStringLiteral("model.xml"), folder + QStringLiteral("out")}).toBool());
    const QStringList written = QDir(folder + QStringLiteral("out")).entryList(QDir::Files);
    // The diagram's name holds characters that some file systems do not allow in file names, so
    // the test does not foretell the file's name and takes whichever single file is there.
    ASSERT_EQ(written.size(), 1);
    const QString text = read(folder + QStringLiteral("out/") + written[0]);
    EXPECT_EQ(checkBpmn(text), QString());
    qx::xml::Document doc = qx::xml::Document::create();
    ASSERT_TRUE(doc.loadXML(text));
    EXPECT_EQ(doc.documentElement().getAttribute(QStringLiteral("name")), name);
    // Matching on local-name() spares this query the namespace setup. The symbol has no Task Type,
    // so the element is a plain task.
    const qx::xml::Node task = doc.selectSingleNode(QStringLiteral("//*[local-name()='task']"));
    ASSERT_FALSE(task.isNull());
    // The symbol has no definition, so the description comes from the property on the symbol
    // itself. It must be the task's first child, where BPMN's schema places the documentation.
    EXPECT_EQ(task.firstChild().text(), description);
  }
}

// Prepares the inputs first, then runs each failing call from a table. A failure must do three
// things: answer false, show one message box, and name the cause in it.
TEST_F(BpmnComponentTest, FailuresSayWhyAndAnswerFalse) {
  write(QStringLiteral("plain.xml"), "<Other/>");
  write(QStringLiteral("cut.xml"), "<Classes><QXItem DDID='1' Class='1' Type='1' Name='x'>");
  write(QStringLiteral("outside.xml"),
        "<!DOCTYPE Classes [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
        "<Classes><QXItem DDID='1' Class='1' Type='1' Name='&x;'/></Classes>");
  QDir().mkpath(folder + QStringLiteral("broken"));
  write(QStringLiteral("broken/a.bpmn"), "<definitions xmlns='http://www.omg.org/spec/BPMN/20100524/MODEL'>");
  QDir().mkpath(folder + QStringLiteral("foreign"));
  write(QStringLiteral("foreign/a.bpmn"), "<definitions xmlns='urn:other'/>");
  // The folder exists but is empty, so the failure is about the lack of BPMN files and not about a
  // missing folder.
  QDir().mkpath(folder + QStringLiteral("empty"));
  QDir().mkpath(folder + QStringLiteral("entity"));
  write(QStringLiteral("entity/a.bpmn"),
        "<!DOCTYPE d [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
        "<definitions xmlns='http://www.omg.org/spec/BPMN/20100524/MODEL' name='&x;'/>");
  // Coordinates beyond the diagram's range, in either direction.
  const char far[] = "outside the diagram's coordinate range";
  // Left edge and width each fit in 32 bits, but the right edge, 4294967294, does not. Checking
  // the fields one by one would let this box through.
  write(QStringLiteral("far.xml"),
        "<Classes><QXItem DDID='1' Class='1' Type='1' Name='Far'><QXSymbol DDID='2' Type='23' Name='Edge' Definition='0' "
        "X='2147483647' Y='0' Width='2147483647' Height='80'/></QXItem></Classes>");
  // The lowest 32-bit value, in a line's point instead of a box, so the lower bound and the points
  // are covered too.
  write(QStringLiteral("farpoint.xml"),
        "<Classes><QXItem DDID='1' Class='1' Type='1' Name='Far'><QXSymbol DDID='2' Type='35' Name='' Definition='0' "
        "From='0' To='0'><QXPoint X='0' Y='-2147483648' Segment='0'/></QXSymbol></QXItem></Classes>");
  // Makes a BPMN file that differs from the hand-written sample in one place. There is no check
  // that the text was found: if the sample changes, the unaltered file imports and the row fails
  // on its expected false.
  const auto replaced = [](const char* from, const char* to) {
    return QString::fromUtf8(kHandWritten).replace(QString::fromUtf8(from), QString::fromUtf8(to)).toUtf8();
  };
  QDir().mkpath(folder + QStringLiteral("far"));
  // 1e+300 is a valid number as a double but has no place in an int, so the range must be checked
  // before the conversion.
  write(QStringLiteral("far/a.bpmn"), replaced("x=\"150.4\"", "x=\"1e+300\""));
  QDir().mkpath(folder + QStringLiteral("farpoint"));
  write(QStringLiteral("farpoint/a.bpmn"), replaced("<di:waypoint x=\"96\" y=\"60\"/>", "<di:waypoint x=\"96\" y=\"-1e+300\"/>"));
  struct Case {
    const char* name;
    // Held back as a function so that it runs inside the loop, after the recorded message boxes
    // have been cleared.
    std::function<bool()> call;
    const char* says;
  };
  // In "missing target" the input is plain.xml, which would be refused too; the message must still
  // name the folder "nowhere", so the target's fault is the one reported. The import rows drop the
  // returned path, as a failed call has none to check.
  const Case cases[] = {
      {"no classes XML", [&] { return qx::com::call(component(), "ExportToBPMN", {folder + "plain.xml", folder}).toBool(); }, "classes XML"},
      {"missing XML file", [&] { return qx::com::call(component(), "ExportToBPMN", {folder + "none.xml", folder}).toBool(); }, "none.xml"},
      {"malformed XML file", [&] { return qx::com::call(component(), "ExportToBPMN", {folder + "cut.xml", folder}).toBool(); }, "cut.xml cannot be read"},
      {"missing target", [&] { return qx::com::call(component(), "ExportToBPMN", {folder + "plain.xml", folder + "nowhere"}).toBool(); }, "nowhere"},
      {"broken BPMN", [&] { QVariant x; return qx::com::call(component(), "ImportFromBPMN", {folder + "broken", qx::com::byRef(x)}).toBool(); }, "a.bpmn"},
      {"not BPMN", [&] { QVariant x; return qx::com::call(component(), "ImportFromBPMN", {folder + "foreign", qx::com::byRef(x)}).toBool(); }, "no BPMN 2.0"},
      {"no BPMN files", [&] { QVariant x; return qx::com::call(component(), "ImportFromBPMN", {folder + "empty", qx::com::byRef(x)}).toBool(); }, "no BPMN file"},
      {"a box beyond the range", [&] { return qx::com::call(component(), "ExportToBPMN", {folder + "far.xml", folder}).toBool(); }, far},
      {"a point beyond the range", [&] { return qx::com::call(component(), "ExportToBPMN", {folder + "farpoint.xml", folder}).toBool(); }, far},
      {"a shape beyond the range", [&] { QVariant x; return qx::com::call(component(), "ImportFromBPMN", {folder + "far", qx::com::byRef(x)}).toBool(); }, far},
      {"a waypoint beyond the range", [&] { QVariant x; return qx::com::call(component(), "ImportFromBPMN", {folder + "farpoint", qx::com::byRef(x)}).toBool(); }, far},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the box of the row before, so the count of one below belongs to this call.
    qx::win::MessageBoxService::reset();
    EXPECT_FALSE(c.call());
    // One box and no more, so a failure is not reported twice on its way up. Fatal, because the
    // first entry is read next.
    ASSERT_EQ(qx::win::MessageBoxService::recorded().size(), 1);
    const QString text = qx::win::MessageBoxService::recorded()[0].request.text;
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
  }
  // An external entity is never read: the name stays empty (or the file is refused).
  QVariant x;
  // Either outcome will do, so nothing is checked after a refusal. "root:" is how the usual first
  // line of /etc/passwd begins, so finding it would mean that the entity's file had been read in.
  if (qx::com::call(component(), "ImportFromBPMN", {folder + "entity", qx::com::byRef(x)}).toBool())
    EXPECT_FALSE(read(x.toString()).contains(QStringLiteral("root:")));
  QDir().mkpath(folder + QStringLiteral("outside"));
  // The target is a folder of its own: the test's main folder holds the input files and would mix
  // them into the listing below.
  if (qx::com::call(component(), "ExportToBPMN", {folder + "outside.xml", folder + "outside"}).toBool()) {
    for (const QString& f : QDir(folder + QStringLiteral("outside")).entryList(QDir::Files))
      EXPECT_FALSE(read(folder + QStringLiteral("outside/") + f).contains(QStringLiteral("root:")));
  }
}

}  // namespace
}  // namespace qx::engine::bpmn
