// The metamodel: the shipped default, what its types say, and documents that must be refused
// whole with an error that says where.
#include "platform/engine/EngineData.h"
#include "platform/engine/MetamodelLoader.h"

#include "platform/engine/tests/StoreTestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qx::engine;
using namespace qx::engine::test;

namespace {

// EXPECT is used because ASSERT cannot return from a function with a result. If the file does not
// open, the text is empty, and the caller checks for that.
QString defaultText() {
  QFile f(defaultMetamodelPath());
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << defaultMetamodelPath().toStdString();
  return QString::fromUtf8(f.readAll());
}

// A small document of our own: three classes, one type each, and what the case adds.
QString smallDocument(const QString& definitionTypes, const QString& symbolTypes = {}) {
  // The definition types fill %1 in class 3 and the symbol types fill %2 in class 2. Both go in
  // with one arg call, so a percent sign in the first text is not taken for the second
  // placeholder.
  return QStringLiteral(
             "<Metamodel xmlns=\"urn:qxmodeler:metamodel\" name=\"Small\" version=\"1\">\n"
             "  <RelationTypes><RelationType number=\"0\" name=\"Null\"/><RelationType number=\"1\" name=\"Null Reverse\"/></RelationTypes>\n"
             "  <Class number=\"1\" name=\"Diagrams\"><Type number=\"1\" name=\"Plan\"/></Class>\n"
             "  <Class number=\"2\" name=\"Symbols\"><Type number=\"1\" name=\"Box\"/>%2</Class>\n"
             "  <Class number=\"3\" name=\"Definitions\">%1</Class>\n"
             "</Metamodel>\n")
      .arg(definitionTypes, symbolTypes);
}

}  // namespace

TEST(Metamodel, DefaultHasTheFixedTypesAndUsableModels) {
  Error err;
  auto mm = MetamodelLoader::defaultMetamodel(&err);
  ASSERT_TRUE(mm) << text(err);
  EXPECT_EQ(mm->maxClass(), 3);
  EXPECT_EQ(mm->className(1), "Diagrams");
  // This is the highest type number, not the number of types, since the numbering has gaps.
  EXPECT_EQ(mm->maxType(kDefinitionClass), 1324);
  // These pairs of class and number must keep their names. The class is part of the key: number 1
  // is Business Process among diagrams and Legend Row among symbols.
  const struct {
    qint32 itemClass, type;
    const char* name;
  } fixed[] = {
      {1, 1, "Business Process"}, {1, 2, "Application Architecture"}, {1, 70, "Entity Relation"},
      {1, 71, "Physical Data Model"}, {2, 1, "Legend Row"}, {2, 2, "Legend Frame"}, {2, 816, "Object Reference"},
      {2, 3819, "Connector"}, {3, 265, "Model"}, {3, 426, "Package"}, {3, 350, "Matrix"}, {3, 696, "Relationship Report"},
      {3, 697, "Explorer Object Report"}, {3, 1323, "Complex Report"}, {3, 798, "Analytic"}, {3, 799, "Analytic Parameter"},
      {3, 1266, "Heat Map"}, {3, 1324, "Asset"}, {3, 1047, "View"}, {3, 1048, "View Folder"},
      {3, 802, "QUILL Transfer Unit"}, {3, 803, "QUILL Object"},
  };
  for (const auto& f : fixed) {
    const MetaType* t = mm->type(f.itemClass, f.type);
    // The check has to stop the test, because the next lines read through the pointer.
    ASSERT_TRUE(t) << f.itemClass << "/" << f.type;
    EXPECT_EQ(t->name, f.name);
    // Looking up the upper-case name must give the same object as the number does, so names are
    // found regardless of case and lead to one shared entry.
    EXPECT_EQ(mm->typeByName(f.itemClass, QString(f.name).toUpper()), t);
  }
  EXPECT_FALSE(mm->type(kDefinitionClass, 3)) << "gaps between type numbers are unsupported positions";

  // Properties the program's own features read and write.
  for (const char* p : {"Analytic Type", "Project", "Module", "Function", "Parameters", "Icon File to use", "Fill Color",
                        "Font", "Font Content", "Pen", "Pen Content", "Select Symbols", "Description"})
    EXPECT_TRUE(mm->property(3, 798, p)) << p;
  for (const char* p : {"Possible Diagram Types", "Assoc Analytics", "Filter Property Name", "Filter Property Values"})
    EXPECT_TRUE(mm->property(3, 1266, p)) << p;
  for (const char* p : {"Full Name", "Kestor GUID", "Version", "Type", "Community", "Short Description", "REST URL", "WEB URL"})
    EXPECT_TRUE(mm->property(3, 1324, p)) << p;
  for (const char* p : {"Object Identifier", "Object Type Number", "Object Type", "Object Class Number", "Object Class"})
    EXPECT_TRUE(mm->property(2, 816, p)) << p;
  // Type 30 stands in for all types here: these properties come with every item and not from the
  // type's own list.
  for (const char* p : {"Name", "Frozen by", "Checked out by", "Update Date", "Update Time", "Numbered", "Number"})
    EXPECT_TRUE(mm->property(3, 30, p)) << p << " is common to every item";
  EXPECT_FALSE(mm->property(3, 30, "No Such Property"));

  // A business process: symbols stand for definitions, flows connect by the rules.
  EXPECT_EQ(mm->definitionTypeOfSymbol(kTaskSymbol), kTaskDef);
  EXPECT_EQ(mm->definitionTypeOfSymbol(kStartEvent), kEventDef);
  EXPECT_TRUE(mm->isLineType(kSequenceFlow));
  EXPECT_TRUE(mm->diagramHolds(kProcessDiagram, kTaskSymbol));
  EXPECT_FALSE(mm->diagramHolds(kErDiagram, kTaskSymbol));
  // Rules have a direction: the second argument is where the line starts and the third where it
  // ends. The same flow may leave a start event but not enter one.
  EXPECT_TRUE(mm->canConnect(kSequenceFlow, kStartEvent, kTaskSymbol));
  EXPECT_TRUE(mm->canConnect(kSequenceFlow, kTaskSymbol, kEndEvent));
  EXPECT_FALSE(mm->canConnect(kSequenceFlow, kEndEvent, kTaskSymbol)) << "nothing flows out of an end event";
  EXPECT_FALSE(mm->canConnect(kSequenceFlow, kTaskSymbol, kStartEvent)) << "nothing flows into a start event";
  EXPECT_TRUE(mm->canConnect(kRelationshipLine, kEntitySymbol, kEntitySymbol));
  // Without rules a line type connects nothing, so a missing rule means no and not anything goes.
  EXPECT_FALSE(mm->canConnect(3819, kTaskSymbol, kTaskSymbol)) << "the connector has no rules";

  // Pages number the dialog controls; properties carry their edit types and flags.
  const MetaType* process = mm->type(kDefinitionClass, kProcessDef);
  ASSERT_EQ(process->pages.size(), 2);
  // Page bounds are zero-based positions in the property list, and both ends belong to the page:
  // the first page covers 0 to 3 and the next starts at 4.
  EXPECT_EQ(process->pages[0].startIndex, 0);
  EXPECT_EQ(process->pages[0].endIndex, 3);
  EXPECT_EQ(process->pages[1].startIndex, 4);
  // Property numbers count from 1 while positions count from 0, so position 4 has number 5.
  EXPECT_EQ(process->properties[4].number, 5);
  // The lower-case name also checks that a type finds its properties regardless of case.
  const MetaProperty* status = process->property("status");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->editType, kEditOneOf);
  EXPECT_EQ(status->defaultValue, "Draft");
  // The mask keeps just the three flags of interest, so all three must be set while other flags
  // may have any value.
  EXPECT_EQ(status->editFlags & (kEditFlagDefault | kEditFlagList | kEditFlagListOnly),
            kEditFlagDefault | kEditFlagList | kEditFlagListOnly);
  // A property refers to its value list by name, and the list itself is looked up in the
  // metamodel.
  ASSERT_TRUE(mm->valueList(status->valueList));
  EXPECT_EQ(mm->valueList(status->valueList)->items.size(), 4);
  const MetaProperty* participants = process->property("Participants");
  EXPECT_EQ(participants->editType, kEditListOf);
  EXPECT_EQ(participants->ofType, 16);
  // The key property Entity is filled from the other side: its keyedBy entry names Attributes as
  // the property it comes from.
  const MetaProperty* attributeOf = mm->property(3, 31, "Entity");
  ASSERT_TRUE(attributeOf && attributeOf->key);
  ASSERT_EQ(attributeOf->keyedBy.size(), 1);
  EXPECT_EQ(attributeOf->keyedBy[0].fromName, "Attributes");

  // Relation types answer from 0 upwards in pairs; 20 and 21 carry two names.
  for (qint32 r = 0; r <= 53; ++r) EXPECT_TRUE(mm->relationType(r)) << r;
  EXPECT_EQ(mm->relationType(20)->name, "Defined By");
  EXPECT_EQ(mm->relationType(20)->alias, "Completely Fulfils");
  // The two directions of a relation are neighbours, so the reverse of 190 is 191.
  EXPECT_EQ(Metamodel::reverseRelation(190), 191);
  EXPECT_EQ(mm->relationType(191)->name, "Is Contained In Asset");

  // Drawing defaults and the engine's per-type attributes.
  const MetaType* start = mm->type(kSymbolClass, kStartEvent);
  EXPECT_EQ(start->drawing.shape, "circle");
  EXPECT_TRUE(start->drawing.fillColorOn);
  // The colour is one number with 0x2E in the lowest byte: 46 + 125 * 256 + 50 * 65536 = 3308846.
  EXPECT_EQ(start->drawing.penColor, 0x2E + 0x7D * 256 + 0x32 * 65536);
  // The attributes are looked up by number and hold text, so the expected values are strings even
  // where they look like numbers.
  EXPECT_EQ(start->information.value(1), "2") << "ellipse ports";
  EXPECT_EQ(start->information.value(13), "F");
  EXPECT_EQ(mm->type(kSymbolClass, kTaskSymbol)->information.value(13), "T");
  EXPECT_FALSE(mm->collections().isEmpty());
  EXPECT_FALSE(mm->menus().isEmpty());
  EXPECT_FALSE(mm->standardFields().isEmpty());
}

// The drawing modes of a diagram type: the first of its properties with a mode number, whose
// value list gives the modes and whose default is the mode of a new diagram.
TEST(Metamodel, OnlyThePhysicalDataModelHasDrawingModes) {
  Error err;
  auto mm = MetamodelLoader::defaultMetamodel(&err);
  ASSERT_TRUE(mm) << text(err);
  QStringList withModes;
  // The loop goes through every diagram type, so giving a second type or property a mode number
  // makes the comparison below fail.
  for (const MetaType* t : mm->types(kDiagramClass))
    for (const MetaProperty& p : t->properties)
      if (p.modeNumber != 0) withModes << QStringLiteral("%1 %2").arg(t->number).arg(p.name);
  EXPECT_EQ(withModes, QStringList{"71 Model Mode"});
  const MetaProperty* mode = mm->property(kDiagramClass, 71, "Model Mode");
  ASSERT_TRUE(mode);
  EXPECT_EQ(mode->defaultValue, "Physical");
  const MetaValueList* modes = mm->valueList(mode->valueList);
  // The pointer is checked first because the loop below reads the list through it.
  ASSERT_TRUE(modes);
  QStringList texts;
  for (const MetaValueItem& item : modes->items) texts << item.text;
  // The order of the modes counts in this comparison, not just their presence.
  EXPECT_EQ(texts, QStringList({"Logical", "Physical"}));
}

TEST(Metamodel, SubTypesInheritTheirParentsProperties) {
  Error err;
  // Employee extends Person, which extends Party. Phone is declared in both Party and Person,
  // which tests what happens to a property found twice on the way up.
  auto mm = MetamodelLoader::loadText(
      smallDocument("<Type number=\"1\" name=\"Party\"><Property name=\"Address\"/><Property name=\"Phone\"/></Type>"
                    "<Type number=\"2\" name=\"Person\" subTypeOf=\"1\"><Property name=\"Birthday\" edit=\"Date\"/>"
                    "<Property name=\"Phone\" length=\"20\"/></Type>"
                    "<Type number=\"3\" name=\"Employee\" subTypeOf=\"2\"><Property name=\"Staff Number\"/></Type>"),
      "test", &err);
  ASSERT_TRUE(mm) << text(err);
  const MetaType* employee = mm->type(3, 3);
  QStringList names;
  for (const MetaProperty& p : employee->properties) names << p.name;
  // A type's own properties come first, then its parent's, then those further up. Phone appears
  // once, at Person's place.
  EXPECT_EQ(names, (QStringList{"Staff Number", "Birthday", "Phone", "Address"}));
  // The number is that of the type that declares the property, not of the direct parent: Birthday
  // comes from type 2, Address from type 1.
  EXPECT_EQ(employee->property("Birthday")->inheritedFromType, 2);
  EXPECT_EQ(employee->property("Address")->inheritedFromType, 1);
  EXPECT_EQ(employee->property("Phone")->editLength, 20) << "the nearer type's own property wins";
  // Inherited properties are numbered anew in the sub-type: Address is first in Party but fourth
  // in Employee.
  EXPECT_EQ(employee->property("address")->number, 4);
}

TEST(Metamodel, BadDocumentsAreRefusedWholeSayingWhere) {
  const QString base = defaultText();
  ASSERT_FALSE(base.isEmpty());
  // Most cases change one spot in a copy of the shipped text. If the shipped text is reworded and
  // a search string no longer occurs, the copy stays valid and the case fails as wrongly accepted;
  // then the search string must be updated. hasLine is false where the error concerns how types
  // refer to each other and gives no position.
  const struct {
    const char* what;
    QString document;
    const char* says;
    bool hasLine;
  } cases[] = {
      {"not XML", QString(base).replace("</Class>\n\n  <!-- ====", "</Clas>\n\n  <!-- ===="), "Clas", true},
      {"unknown edit type", QString(base).replace("edit=\"Float\"", "edit=\"Money\""), "Money", true},
      {"same type number twice",
       QString(base).replace("<Type number=\"71\" name=\"Physical Data Model\"", "<Type number=\"70\" name=\"Physical Data Model\""),
       "70", true},
      {"class number twice", QString(base).replace("<Class number=\"2\" name=\"Symbols\">", "<Class number=\"3\" name=\"Symbols\">"),
       "ClassNumber", true},
      {"symbol stands for a missing definition type",
       QString(base).replace("name=\"Task\" represents=\"node\" definedBy=\"11\"", "name=\"Task\" represents=\"node\" definedBy=\"999\""),
       "definedBy 999", false},
      {"connection rules on a node type",
       QString(base).replace("<Drawing shape=\"table\" width=\"160\" height=\"110\" pen=\"#00695C\" fill=\"#E0F2F1\"/>",
                             "<Drawing shape=\"table\" width=\"160\" height=\"110\" pen=\"#00695C\" fill=\"#E0F2F1\"/><Connects from=\"40\" to=\"40\"/>"),
       "not a line", false},
      {"implicit relation through a missing property",
       QString(base).replace("property=\"Supertype\"", "property=\"Supertypes\""), "Supertypes", false},
      {"property list of a missing value list", QString(base).replace("valueList=\"Protocol\"", "valueList=\"Protocols\""),
       "Protocols", true},
      {"sub-type cycle",
       smallDocument("<Type number=\"1\" name=\"A\" subTypeOf=\"2\"/><Type number=\"2\" name=\"B\" subTypeOf=\"1\"/>"), "cycle",
       false},
      {"two properties of one name",
       smallDocument("<Type number=\"1\" name=\"A\"><Property name=\"Size\"/><Property name=\"SIZE\"/></Type>"),
       "two properties", false},
      {"reference to a missing type", smallDocument("<Type number=\"1\" name=\"A\"><Property name=\"B\" edit=\"OneOf\" ofType=\"7\"/></Type>"),
       "ofType 7", false},
      {"another document", "<Other xmlns=\"urn:qxmodeler:metamodel\"/>", "Other", true},
      // Refused before validation would expand the references (40 MB here).
      {"entities that expand too far",
       "<!DOCTYPE Metamodel [<!ENTITY big \"" + QString(20000, 'x') + "\">]>" +
           smallDocument("<Type number=\"1\" name=\"A\" label=\"" + QString("&big;").repeated(2000) + "\"/>"),
       "entity references expand", false},
  };
  // The shipped text passes the full check, and a file of it is taken as it is; every changed
  // file is checked fully like a text.
  Error shippedErr;
  // The unchanged text must load first, otherwise the refusals below would not show that the edits
  // caused them.
  EXPECT_TRUE(MetamodelLoader::loadText(base, "\"shipped\"", &shippedErr)) << text(shippedErr);
  // Truncate matters because the cases reuse one file: without it a shorter document would keep
  // the tail of a longer one. The file is closed when the lambda returns, before the loader reads
  // it.
  const auto writeFile = [](const QString& path, const QString& document) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(document.toUtf8()) >= 0;
  };
  ASSERT_TRUE(writeFile(qx::test::testRoot() + "/copy.xml", base));
  EXPECT_TRUE(MetamodelLoader::loadFile(qx::test::testRoot() + "/copy.xml", &shippedErr)) << text(shippedErr);
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFile(qx::test::testRoot() + "/case.xml", c.document)) << c.what;
    // Each document goes through both entry points, since a file may take a shorter way when it
    // equals the shipped text, and a changed one must not.
    for (const bool fromFile : {false, true}) {
      Error err;
      EXPECT_FALSE(fromFile ? MetamodelLoader::loadFile(qx::test::testRoot() + "/case.xml", &err)
                            : MetamodelLoader::loadText(c.document, "\"case\"", &err))
          << c.what << (fromFile ? " (file)" : "");
      EXPECT_EQ(err.code, ErrorCode::BadMetamodel) << c.what;
      EXPECT_TRUE(err.message.contains(c.says)) << c.what << ": " << text(err);
      // Both sides are compared, so a position that appears where none is expected fails as well
      // as a missing one.
      EXPECT_EQ(err.message.contains(QRegularExpression("line \\d+, column \\d+")), c.hasLine) << c.what << ": " << text(err);
    }
  }
  Error err;
  EXPECT_FALSE(MetamodelLoader::loadFile(pathIn("missing.xml"), &err));
  // A missing file has an error code of its own, so callers can tell it from a file with bad
  // content.
  EXPECT_EQ(err.code, ErrorCode::FileMissing);
}

TEST(Metamodel, AnEncyclopediaKeepsItsOwnMetamodelAndRefusesADamagedOne) {
  Error err;
  auto small = MetamodelLoader::loadText(smallDocument("<Type number=\"5\" name=\"Thing\"/>"), "small", &err);
  ASSERT_TRUE(small) << text(err);
  CreateOptions options;
  // The encyclopedia is created with this metamodel in place of the default one and must keep it
  // in its own file.
  options.metamodel = small;
  {
    auto ency = Encyclopedia::create(pathIn("small.qxe"), options, &err);
    ASSERT_TRUE(ency) << text(err);
    EXPECT_EQ(ency->metamodel().name(), "Small");
  }
  {
    // Nothing is said about the metamodel on reopening, so the name Small can only come from what
    // was stored at creation.
    auto ency = openEncyclopedia("small.qxe");
    ASSERT_TRUE(ency);
    EXPECT_EQ(ency->metamodel().name(), "Small");
    EXPECT_TRUE(ency->metamodel().type(3, 5));
    EXPECT_FALSE(ency->metamodel().type(3, 30)) << "the default metamodel is not mixed in";
    // The damaged text is written straight into the table, past the loader's checks. A type that
    // is its own parent is the shortest possible cycle.
    ASSERT_TRUE(ency->connection().exec("UPDATE MetaModel SET Xml = ? WHERE Id = 1",
                                        {smallDocument("<Type number=\"5\" name=\"Thing\" subTypeOf=\"5\"/>")}));
  }
  // The bytes are read after the block has ended and closed the encyclopedia, so its own writes
  // are not mistaken for changes by the failed open.
  const QByteArray before = fileBytes(pathIn("small.qxe"));
  EXPECT_FALSE(Encyclopedia::open(pathIn("small.qxe"), {}, &err));
  EXPECT_EQ(err.code, ErrorCode::BadMetamodel);
  // The message must name the encyclopedia file, because the damaged metamodel is inside it and
  // has no file of its own.
  EXPECT_TRUE(err.message.contains("small.qxe")) << text(err);
  // A refused open must leave the file byte for byte as it was, without repairing or replacing the
  // stored metamodel.
  EXPECT_EQ(fileBytes(pathIn("small.qxe")), before);
}
