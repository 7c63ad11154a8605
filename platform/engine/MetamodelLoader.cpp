/*
 * Turns the XML text of a metamodel into an in-memory Metamodel, or into an error and no model.
 * The public loaders pass the text to load(), which parses it, with the schema applied unless the
 * bytes match the digest of the shipped default, and hands the root element to a MetamodelBuilder.
 * The builder reads all sections first, then copies inherited properties down to the definition
 * types, and last checks references by number, because a type may name one that stands later in
 * the document. It writes straight into the Metamodel it is given, and load() drops that object
 * when a step fails. The compiled schema and the default model live in static variables, each
 * behind its own mutex.
 */
#include "platform/engine/MetamodelLoader.h"

#include "platform/engine/EngineData.h"
#include "platform/engine/ShippedMetamodelDigest.h"

#include "platform/xml/Document.h"
#include "platform/xml/Error.h"
#include "platform/xml/SchemaCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <functional>

namespace qx::engine {

using xml::Node;

namespace {

// Used in three places that must agree: the schema is registered under it, the root element must
// carry it, and elements() passes over children of another namespace.
const QString kNamespace = QStringLiteral("urn:qxmodeler:metamodel");

// The order matters: editTypeNumber() returns the position plus one, so "Text" is 1, "Date" is 2
// and "Float" is 19. A name put in the middle would shift the numbers of those after it.
const char* const kEditTypeNames[] = {"Text",      "Date",         "Numeric",     "Boolean",     "Expression",
                                      "Minispec",  "Time",         "ListOf",      "ExpressionOf", "OneOf",
                                      "TemplateOf", "ParmListOf",  "ParmOneOf",   "HeteroListOf", "HeteroOneOf",
                                      "Button",    "Color",        "URLs",        "Float"};

qint32 editTypeNumber(const QString& name) {
  for (int i = 0; i < int(std::size(kEditTypeNames)); ++i)
    if (name == QLatin1String(kEditTypeNames[i])) return i + 1;
  // A name that is not in the table, or differs from it in case, counts as plain text.
  return kEditText;
}

// Attribute readers with the schema's defaults (the parser does not fill them in).
QString text(const Node& e, const char* name, const QString& fallback = QString()) {
  // A null string counts as an absent attribute and takes the fallback. An attribute that is
  // present but empty is kept as empty, so it overrides the fallback.
  const QString v = e.getAttribute(QString::fromLatin1(name));
  return v.isNull() ? fallback : v;
}
// Absent, non-numeric and out-of-range values all give the fallback, because toInt() reports
// failure for the last two. Surrounding blanks are trimmed, so " 7" gives 7.
qint32 number(const Node& e, const char* name, qint32 fallback = 0) {
  const QString v = e.getAttribute(QString::fromLatin1(name));
  if (v.isNull()) return fallback;
  bool ok = false;
  const qint32 n = v.trimmed().toInt(&ok);
  return ok ? n : fallback;
}
bool flag(const Node& e, const char* name, bool fallback = false) {
  const QString v = e.getAttribute(QString::fromLatin1(name)).trimmed();
  // An absent or blank attribute takes the fallback. Other text than "true" or "1" is false even
  // where the fallback is true, so visible="yes" reads as false.
  if (v.isNull() || v.isEmpty()) return fallback;
  return v == QLatin1String("true") || v == QLatin1String("1");
}
// Splits at spaces and drops empty parts, so "3  12" gives 3 and 12. The fallback is itself a text
// to be split, and serves only when the attribute is absent: one that is present but empty gives
// an empty list.
QList<qint32> numbers(const Node& e, const char* name, const QString& fallback = QString()) {
  QList<qint32> out;
  for (const QString& part : text(e, name, fallback).split(QLatin1Char(' '), Qt::SkipEmptyParts)) out << part.toInt();
  return out;
}
// "#RRGGBB" as r + 256 g + 65536 b; -1 when absent.
qint32 colour(const Node& e, const char* name) {
  const QString v = e.getAttribute(QString::fromLatin1(name));
  // The mark -1 cannot be taken for a colour, since the results below lie between 0 and 0xFFFFFF.
  if (v.size() != 7) return -1;
  const uint rgb = v.mid(1).toUInt(nullptr, 16);
  // Red and blue change places and green stays: "#FF8000" is read as 0xFF8000, its red 0xFF moves
  // to the low byte and its blue 0x00 to the high one, which gives 0x0080FF, or 33023.
  return qint32(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// Returns direct children only, in document order; without a name it returns those of any name.
QList<Node> elements(const Node& parent, const char* name = nullptr) {
  QList<Node> out;
  // An optional section that is absent arrives here as the default Node that value(0) gives for an
  // empty list. This test lets build() chain the calls without asking first whether the section
  // exists.
  if (parent.isNull()) return out;
  for (const Node& n : parent.childNodes()) {
    // Text, comments and elements of other namespaces are dropped here, so the readers built on
    // this function never meet them.
    if (n.nodeType() != xml::NodeType::Element || n.namespaceURI() != kNamespace) continue;
    if (name && n.baseName() != QLatin1String(name)) continue;
    out << n;
  }
  return out;
}

// The class indexes the table directly and so must lie between 0 and 3. Class 2, type 5 and the
// name Process give: symbol type 5 "Process".
QString typeLabel(qint32 itemClass, qint32 type, const QString& name) {
  static const char* const classes[] = {"", "diagram", "symbol", "definition"};
  return QStringLiteral("%1 type %2 \"%3\"").arg(QLatin1String(classes[itemClass])).arg(type).arg(name);
}

}  // namespace

// Builds a Metamodel from a validated document (a friend of Metamodel and MetaType).
class MetamodelBuilder {
 public:
  // Keeps a reference to the Metamodel, which must outlive the builder. The source only serves to
  // word the errors.
  MetamodelBuilder(Metamodel& m, const QString& source) : m_(m), source_(source) {}

  // Reading mostly collects: apart from a repeated property name, which readType() refuses at
  // once, the model is judged only when all sections are in. On false the Metamodel is left partly
  // filled and must be dropped.
  bool build(const Node& root, Error* err) {
    m_.name_ = text(root, "name");
    m_.version_ = number(root, "version");
    readRelationTypes(elements(root, "RelationTypes").value(0));
    for (const Node& list : elements(elements(root, "ValueLists").value(0), "ValueList")) readValueList(list);
    for (const Node& f : elements(elements(root, "StandardFields").value(0), "Field")) readStandardField(f);
    for (const Node& p : elements(elements(root, "CommonProperties").value(0), "Property")) {
      MetaProperty prop = readProperty(p);
      // The size before the append is the position the property is about to take, so the index
      // line has to come first.
      m_.commonIndex_.insert(foldName(prop.name), qint32(m_.common_.size()));
      m_.common_ << prop;
    }
    for (const Node& c : elements(root, "Class")) {
      const qint32 cls = number(c, "number");
      m_.classNames_[cls] = text(c, "name");
      for (const Node& t : elements(c, "Type"))
        if (!readType(cls, t, err)) return false;
    }
    for (const Node& c : elements(elements(root, "Collections").value(0), "Collection")) readCollection(c);
    int position = 0;
    // Top-level menus get parent 0, which is no item's id, since readMenu() numbers from 1.
    for (const Node& menu : elements(elements(root, "Menus").value(0), "Menu")) readMenu(menu, 0, position++);
    // Inheritance comes first because check() numbers the properties and looks some of them up by
    // name, and both steps must see the inherited ones.
    return resolveInheritance(err) && check(err);
  }

 private:
  bool failAt(Error* err, const QString& what) {
    return fail(err, ErrorCode::BadMetamodel, QStringLiteral("Metamodel %1: %2").arg(source_, what));
  }

  void readRelationTypes(const Node& list) {
    for (const Node& r : elements(list, "RelationType")) {
      MetaRelationType t;
      t.number = number(r, "number");
      t.name = text(r, "name");
      t.alias = text(r, "alias");
      m_.relations_.insert(t.number, t);
      // The numbers need not be dense or in order, so the largest is tracked while reading.
      m_.maxRelation_ = std::max(m_.maxRelation_, t.number);
    }
  }

  void readValueList(const Node& e) {
    MetaValueList list;
    list.name = text(e, "name");
    for (const Node& i : elements(e, "Item")) {
      MetaValueItem item;
      item.text = text(i, "text");
      // An item without a fill keeps the -1 of colour(), which sets it apart from a black one with
      // 0.
      item.fillColor = colour(i, "fill");
      // The fallback is an empty string and not a null one, here and for most optional texts
      // below, so that an absent attribute and an empty one look the same to later code.
      item.diagramImage = text(i, "diagramImage", QString(""));
      item.menuImage = text(i, "menuImage", QString(""));
      item.mode = text(i, "mode", QString(""));
      list.items << item;
    }
    m_.valueLists_ << list;
  }

  void readStandardField(const Node& e) {
    MetaStandardField f;
    f.id = number(e, "id");
    f.name = text(e, "name");
    f.legend = text(e, "legend", QString(""));
    f.nameStub = text(e, "stub", QString(""));
    const QString type = text(e, "type", QStringLiteral("C"));
    // Only the first character counts. The test is needed because type="" is present, does not
    // take the fallback of text(), and has no first character.
    f.type = type.isEmpty() ? QLatin1Char('C') : type[0];
    f.length = number(e, "length");
    f.decimals = number(e, "decimals");
    f.source = number(e, "source");
    f.sourceText = text(e, "sourceText", QString(""));
    f.appliesTo = number(e, "appliesTo", 7);
    m_.standardFields_ << f;
  }

  // Reads one Property element, for the common properties as well as for those of types. The
  // position and group are set afterwards by addProperty() and the final number by check().
  MetaProperty readProperty(const Node& e) {
    MetaProperty p;
    p.name = text(e, "name");
    p.editTypeName = text(e, "edit", QStringLiteral("Text"));
    p.editType = editTypeNumber(p.editTypeName);
    p.editLength = number(e, "length", 80);
    p.key = flag(e, "key");
    p.ofClass = number(e, "ofClass");
    p.ofType = number(e, "ofType");
    p.ofRelate = number(e, "ofRelate");
    p.ofFlags = number(e, "ofFlags");
    p.refTypes = numbers(e, "refTypes");
    // Stays null when the attribute is absent, unlike the texts with an empty fallback. default=""
    // is a real, empty default, and the kEditFlagDefault test below tells the two apart by
    // isNull().
    p.defaultValue = e.getAttribute(QStringLiteral("default"));
    p.help = text(e, "help", QString(""));
    p.label = text(e, "label", p.name);
    p.altLong = text(e, "altLong", QString(""));
    p.altShort = text(e, "altShort", QString(""));
    p.editClass = number(e, "editClass");
    p.min = number(e, "min");
    p.max = number(e, "max");
    p.valueList = text(e, "valueList", QString(""));
    // The flags attribute supplies raw bits and the named attributes only add to them:
    // readOnly="false" does not clear a bit that flags has set.
    p.editFlags = number(e, "flags");
    if (flag(e, "readOnly")) p.editFlags |= kEditFlagReadOnly;
    if (flag(e, "hidden")) p.editFlags |= kEditFlagInvisible;
    if (flag(e, "required")) p.editFlags |= kEditFlagRequired;
    // Naming a value list only offers its items as choices; it takes choicesOnly to confine the
    // value to them.
    if (!p.valueList.isEmpty()) p.editFlags |= kEditFlagList;
    if (flag(e, "choicesOnly")) p.editFlags |= kEditFlagListOnly;
    if (!p.defaultValue.isNull()) p.editFlags |= kEditFlagDefault;
    p.metaFlags = number(e, "metaFlags");
    // The same restriction is recorded a second time in bit 0 of metaFlags.
    // ModelStore::checkValue() accepts either mark, so both have to be set from the one attribute.
    if (flag(e, "choicesOnly")) p.metaFlags |= 1;
    p.helpId = number(e, "helpId");
    for (const Node& k : elements(e, "KeyedBy"))
      p.keyedBy << MetaKeyedBy{text(k, "keyedName"), text(k, "fromName", QString("")), flag(k, "qualifiable")};
    p.asGuid = flag(e, "asGuid");
    p.fromDef = flag(e, "fromDef");
    p.toDef = flag(e, "toDef");
    p.fromTag = flag(e, "fromTag");
    p.toTag = flag(e, "toTag");
    p.legend = text(e, "legend", QString(""));
    p.mirrors = text(e, "mirrors", QString(""));
    p.where = text(e, "where", QString(""));
    p.referencedIn = text(e, "referencedIn", QString(""));
    p.floatInt = number(e, "floatInt");
    p.floatDec = number(e, "floatDec");
    p.mode = text(e, "mode", QString(""));
    p.modeNumber = number(e, "modeNumber");
    return p;
  }

  // Gives a type its own properties one by one, and takes the size before the append so that
  // controlIndex equals the position in the list. resolveInheritance() follows the same rule when
  // it appends inherited ones.
  void addProperty(MetaType& t, MetaProperty p, qint32 group) {
    p.controlIndex = qint32(t.properties.size());
    p.groupNumber = group;
    t.properties << p;
  }

  // A page does not hold properties itself: startIndex and endIndex are the inclusive range they
  // take in t.properties, group members included. If five are there and the page adds three, it
  // gets 5 and 7; a page without properties gets 5 and 4, an end below its start.
  void readPage(MetaType& t, const Node& e) {
    MetaPage page;
    page.name = text(e, "name");
    page.label = text(e, "label", page.name);
    page.startsChapter = flag(e, "startsChapter", true);
    page.testProc = text(e, "testProc", QString(""));
    page.testProperty = text(e, "testProperty", QString(""));
    page.helpId = number(e, "helpId");
    page.flags = number(e, "flags");
    page.columns = number(e, "columns", 1);
    page.align = number(e, "align");
    page.layout = number(e, "layout");
    page.startIndex = qint32(t.properties.size());
    for (const Node& child : elements(e)) {
      const QString kind = child.baseName();
      if (kind == QLatin1String("Test")) {
        page.testStrings << text(child, "value");
      } else if (kind == QLatin1String("Property")) {
        addProperty(t, readProperty(child), 0);
      } else if (kind == QLatin1String("Group")) {
        MetaGroup g;
        // Groups are numbered through the whole type, not per page, and from 1, because
        // groupNumber 0 means a property outside any group.
        g.number = qint32(t.groups.size()) + 1;
        g.name = text(child, "name");
        g.label = text(child, "label", g.name);
        g.columns = number(child, "columns", 1);
        g.align = number(child, "align");
        g.layout = number(child, "layout");
        g.startIndex = qint32(t.properties.size());
        // Only Property children are taken, so groups do not nest. The range of the group is
        // counted like that of its page and lies inside it.
        for (const Node& p : elements(child, "Property")) addProperty(t, readProperty(p), g.number);
        g.endIndex = qint32(t.properties.size()) - 1;
        t.groups << g;
      }
    }
    page.endIndex = qint32(t.properties.size()) - 1;
    t.pages << page;
  }

  void readDrawing(MetaDrawing& d, const Node& e) {
    // The shape set before is the fallback: a line type whose Drawing names no shape keeps the
    // "line" that readType() gave it.
    d.shape = text(e, "shape", d.shape);
    d.width = number(e, "width");
    d.height = number(e, "height");
    // colour() gives -1 for none, and 0 is a real black, so the sign alone decides whether each
    // colour is switched on. Absent pen and font colours are stored as black, an absent fill as
    // white.
    const qint32 pen = colour(e, "pen"), fill = colour(e, "fill"), font = colour(e, "font");
    d.penColorOn = pen >= 0;
    d.penColor = pen >= 0 ? pen : 0;
    d.fillColorOn = fill >= 0;
    d.fillColor = fill >= 0 ? fill : 0xFFFFFF;
    d.fontColorOn = font >= 0;
    d.fontColor = font >= 0 ? font : 0;
    d.fontFace = text(e, "fontFace", QString(""));
    d.fontHeight = number(e, "fontHeight");
    d.fontFlags = number(e, "fontFlags", 1);
    d.penStyle = number(e, "penStyle");
    d.lineStyle = number(e, "lineStyle");
    d.arrowFrom = flag(e, "arrowFrom");
    d.arrowTo = flag(e, "arrowTo");
    d.fromCardinality = number(e, "fromCardinality");
    d.toCardinality = number(e, "toCardinality");
    d.textDrawFlags = number(e, "textDrawFlags");
    d.styleFlags = number(e, "styleFlags");
    d.hierarchyNode = flag(e, "hierarchyNode");
    d.marker = text(e, "marker", QString(""));
    d.nameInside = flag(e, "nameInside", true);
  }

  // Reads one Type element, completes it and enters it in the lookups of the model. References to
  // other types are left for check(), since those types may not have been read yet.
  bool readType(qint32 cls, const Node& e, Error* err) {
    // Held by a local owner until the end, so that the early return on a repeated property name
    // frees it and the model never refers to it.
    auto owned = std::make_unique<MetaType>();
    MetaType& t = *owned;
    t.itemClass = cls;
    t.number = number(e, "number");
    t.name = text(e, "name");
    t.readOnly = flag(e, "readOnly");
    t.visible = flag(e, "visible", true);
    t.newable = flag(e, "newable", true);
    t.editable = flag(e, "editable", true);
    t.deletable = flag(e, "deletable", true);
    t.instantiable = flag(e, "instantiable", true);
    t.addressable = flag(e, "addressable", true);
    t.nameReadOnly = flag(e, "nameReadOnly");
    t.nameRequired = flag(e, "nameRequired", true);
    t.userObject = flag(e, "userObject");
    t.vox = flag(e, "vox");
    t.isLine = flag(e, "line");
    t.hierarchy = flag(e, "hierarchy");
    t.everyDiagram = flag(e, "everyDiagram");
    // A word other than node, explicit or implicit gives kRepresentsNone, as the absent attribute
    // does.
    const QString rep = text(e, "represents", QStringLiteral("none"));
    t.represents = rep == QLatin1String("node")       ? kRepresentsNode
                   : rep == QLatin1String("explicit") ? kRepresentsExplicit
                   : rep == QLatin1String("implicit") ? kRepresentsImplicit
                                                      : kRepresentsNone;
    t.definedByType = number(e, "definedBy");
    t.subTypeOf = numbers(e, "subTypeOf");
    t.childDiagramTypes = numbers(e, "childDiagrams");
    t.imageDiagram = text(e, "imageDiagram", QString(""));
    t.imageMenu = text(e, "imageMenu", QString(""));
    t.chapters = text(e, "chapters").split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The split is at commas only, so the blank after a comma is still there: "General, Notes"
    // needs this trim to give "Notes".
    for (QString& c : t.chapters) c = c.trimmed();
    t.mode = text(e, "mode", QString(""));
    t.modeNumber = number(e, "modeNumber");
    t.referorClass = number(e, "referorClass");
    t.referorType = number(e, "referorType");
    // Has to precede the loop over the children, where a Drawing element may replace the shape.
    if (t.isLine) t.drawing.shape = QStringLiteral("line");

    for (const Node& child : elements(e)) {
      const QString kind = child.baseName();
      if (kind == QLatin1String("Drawing")) {
        readDrawing(t.drawing, child);
      } else if (kind == QLatin1String("Information")) {
        t.information.insert(number(child, "attribute"), text(child, "value"));
      } else if (kind == QLatin1String("Symbol")) {
        t.symbols << MetaDiagramSymbol{number(child, "type"), number(child, "pass", 1), flag(child, "embedded")};
      } else if (kind == QLatin1String("DisplayMode")) {
        // Display modes are gathered in the builder over all types instead of in the type itself;
        // check() looks at them once the symbol types are known.
        displayModes_ << MetaDisplayMode{t.number, number(child, "symbol"), number(child, "word"),
                                         number(child, "dword"), number(child, "dword2")};
      } else if (kind == QLatin1String("Connects")) {
        const qint32 when = number(child, "when", kWhenSymbols);
        const qint32 t3 = number(child, "relation");
        // One element stands for each pairing of its ends: from="1 2" to="3 4" gives the rules 1
        // to 3, 1 to 4, 2 to 3 and 2 to 4. An absent end becomes 0, which check() does not look up
        // as a type.
        for (qint32 from : numbers(child, "from", QStringLiteral("0")))
          for (qint32 to : numbers(child, "to", QStringLiteral("0"))) t.rules << MetaConnectionRule{from, to, t3, when};
      } else if (kind == QLatin1String("Depiction")) {
        t.depictions << MetaDepiction{text(child, "name"), text(child, "shape", QStringLiteral("rectangle")),
                                      colour(child, "pen"), colour(child, "fill")};
      } else if (kind == QLatin1String("Implicit")) {
        // The -1 marks a property index that is still open; check() finds it by name once
        // inheritance is settled.
        t.implicitRelations << MetaImplicitRelation{number(child, "definition"), -1, text(child, "property")};
      } else if (kind == QLatin1String("Page")) {
        readPage(t, child);
      } else if (kind == QLatin1String("Property")) {
        // A property straight under the type is in no page's range and in no group, but takes its
        // place in the same list.
        addProperty(t, readProperty(child), 0);
      }
    }
    // The loop below walks a copy, because appending to t.rules while walking it would upset the
    // iteration. With definedBy 7, a symbol rule from 1 to 2 gains a second rule with the same
    // ends, relation 7 and kWhenExplicit.
    if (t.isLine && t.represents == kRepresentsExplicit) {
      // An explicit-relationship line also answers as a definition-level rule.
      for (const MetaConnectionRule& r : QList<MetaConnectionRule>(t.rules))
        if (r.when == kWhenSymbols && t.definedByType)
          t.rules << MetaConnectionRule{r.t1, r.t2, t.definedByType, kWhenExplicit};
    }
    // Comes after the children, because the defaults depend on the shape and size of the drawing
    // and must not displace Information elements.
    fillInformation(t);
    // Names are compared in folded form, so two that fold alike are refused even if they are
    // spelled differently. The index can only be built here, when pages, groups and loose
    // properties are all in.
    for (int i = 0; i < t.properties.size(); ++i) {
      const QString key = foldName(t.properties[i].name);
      if (t.propertyIndex_.contains(key))
        return failAt(err, QStringLiteral("%1 has two properties named \"%2\".")
                               .arg(typeLabel(cls, t.number, t.name), t.properties[i].name));
      t.propertyIndex_.insert(key, i);
    }

    // The class goes into the upper 32 bits and the type number into the lower ones, so equal
    // numbers in different classes stay apart: class 3, type 5 gives 12884901893.
    const qint64 key = (qint64(cls) << 32) | t.number;
    // The lookups keep plain pointers to the type. They stay valid because moving the unique_ptr
    // into types_ moves the owner, not the MetaType itself.
    m_.byNumber_.insert(key, &t);
    // The class number in front lets a symbol type and a definition type share a name.
    m_.byName_.insert(QString::number(cls) + QLatin1Char(':') + foldName(t.name), &t);
    m_.maxType_[cls] = std::max(m_.maxType_[cls], t.number);
    m_.types_.push_back(std::move(owned));
    return true;
  }

  // The drawing attributes the engine reports for every type, unless the document says.
  void fillInformation(MetaType& t) {
    const MetaDrawing& d = t.drawing;
    // Decides the default of attribute 1: a line gets 0, an ellipse or circle 2, and other shapes
    // 1.
    const bool round = d.shape == QLatin1String("ellipse") || d.shape == QLatin1String("circle");
    // Entry 0 is unused so that the position equals the attribute number. A drawing of 50 by 14
    // gets 25 and 10 as its smallest size, since half of 14 lies below the floor of 10.
    const QString defaults[17] = {
        QString(),
        QString::number(t.isLine ? 0 : round ? 2 : 1),   // 1 port definition: rectangle or ellipse
        QString::number(t.number),                       // 2 depict-like type
        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
        QString::number(std::max(10, d.width / 2)),      // 7, 8 smallest size
        QString::number(std::max(10, d.height / 2)),
        QStringLiteral("F"), QStringLiteral("F"),        // 9, 10 position restrictions
        QStringLiteral("0"), QStringLiteral("0"),
        t.nameRequired ? QStringLiteral("T") : QStringLiteral("F"),  // 13 name required
        QString::number(t.number),                       // 14 original depict-like type
        QString::number(d.textDrawFlags),                // 15 initial text-draw flags
        QStringLiteral("0"),                             // 16 text direction
    };
    // Only missing attributes are filled in: what the document gave wins, and numbers above 16
    // stay as they were read.
    for (qint32 i = 1; i <= 16; ++i)
      if (!t.information.contains(i)) t.information.insert(i, defaults[i]);
  }

  // Members are kept as bare class and type numbers; check() makes sure later that each pair names
  // a type.
  void readCollection(const Node& e) {
    MetaCollection c;
    c.id = number(e, "id");
    c.name = text(e, "name");
    c.shortName = text(e, "shortName");
    c.hasDiagrams = flag(e, "diagrams");
    for (const Node& m : elements(e, "Member"))
      c.members << MetaCollectionMember{number(m, "class"), number(m, "type"), text(m, "key", QString("")), number(m, "depth", 2)};
    m_.collections_ << c;
  }

  // Flattens the menu tree into one list in which an entry's id is its position plus one and its
  // parent is given by id. A first popup with one command and one nested popup holding one command
  // yields the ids 1, 2, 3, 4 with the parents 0, 1, 1, 3. A popup is appended before its
  // children, so a parent always precedes them.
  void readMenu(const Node& e, qint32 parent, qint32 position) {
    MetaMenuItem popup;
    popup.id = qint32(m_.menus_.size()) + 1;
    popup.parent = parent;
    popup.position = position;
    popup.kind = MetaMenuItem::Popup;
    popup.name = text(e, "name");
    popup.caption = text(e, "caption", QString(""));
    m_.menus_ << popup;
    const qint32 self = popup.id;
    int pos = 0;
    for (const Node& child : elements(e)) {
      const QString kind = child.baseName();
      if (kind == QLatin1String("Menu")) {
        // The nested call appends the whole submenu before this loop goes on, which is why ids are
        // taken from the size of the list each time and not from a counter of this level.
        readMenu(child, self, pos++);
        continue;
      }
      MetaMenuItem item;
      item.id = qint32(m_.menus_.size()) + 1;
      item.parent = self;
      item.position = pos++;
      // What is neither a Menu nor a Separator is read as a command.
      if (kind == QLatin1String("Separator")) {
        item.kind = MetaMenuItem::Separator;
      } else {
        item.kind = MetaMenuItem::Command;
        item.command = number(child, "id");
        item.caption = text(child, "caption");
        item.icon = text(child, "icon", QString(""));
        item.state = text(child, "state").split(QLatin1Char(' '), Qt::SkipEmptyParts);
      }
      m_.menus_ << item;
    }
  }

  // The lookup only hands out const pointers. Writing through them is allowed here because
  // readType() created the objects as non-const. A type that does not exist gives null.
  MetaType* mutableType(qint32 cls, qint32 number) { return const_cast<MetaType*>(m_.type(cls, number)); }

  // Definition types take the properties of the types they are sub-types of (parents' own
  // first, nearest parent first), after their own; a cycle of sub-types is an error.
  bool resolveInheritance(Error* err) {
    // A snapshot of what each type declares itself, taken before any type is extended. Without it
    // the result would depend on the order of the types, as a parent handled earlier would already
    // carry the properties of its own parents.
    QHash<qint32, QList<MetaProperty>> own;
    for (const MetaType* t : m_.types(kDefinitionClass)) own.insert(t->number, t->properties);
    for (const MetaType* t : m_.types(kDefinitionClass)) {
      if (t->subTypeOf.isEmpty()) continue;
      // The same object as t, but writable. Only its properties and their index change, so the
      // walk over t->subTypeOf is not disturbed.
      MetaType* target = mutableType(kDefinitionClass, t->number);
      // The type itself is in the set from the start, so a chain that leads back to it is stopped.
      QSet<qint32> seen{t->number};
      // A std::function because it calls itself. It goes depth first: for a type under "2 3",
      // where 2 is under 1, the properties are added in the order 2, 1, 3.
      std::function<bool(qint32)> visit = [&](qint32 parent) -> bool {
        const MetaType* p = m_.type(kDefinitionClass, parent);
        if (!p)
          return failAt(err, QStringLiteral("%1: subTypeOf %2 is not a definition type.")
                                 .arg(typeLabel(kDefinitionClass, t->number, t->name))
                                 .arg(parent));
        if (seen.contains(parent))
          return failAt(err, QStringLiteral("%1: its sub-types form a cycle through type %2.")
                                 .arg(typeLabel(kDefinitionClass, t->number, t->name))
                                 .arg(parent));
        seen.insert(parent);
        for (MetaProperty prop : own.value(parent)) {
          // A name the type already has wins, so its own property, or one taken over earlier in
          // the walk, hides this one.
          if (target->property(prop.name)) continue;
          prop.inheritedFromType = prop.inheritedFromType ? prop.inheritedFromType : parent;
          prop.controlIndex = qint32(target->properties.size());
          // Group numbers count the groups of the type that declares the property and would point
          // at a wrong group here, or at none.
          prop.groupNumber = 0;
          target->properties << prop;
          // The append has already happened, so the new position is the size minus one.
          target->propertyIndex_.insert(foldName(prop.name), qint32(target->properties.size()) - 1);
        }
        for (qint32 grand : p->subTypeOf)
          if (!visit(grand)) return false;
        return true;
      };
      for (qint32 parent : t->subTypeOf)
        if (!visit(parent)) return false;
    }
    return true;
  }

  // Stops at the first broken reference. Besides checking it completes the model, with the
  // property numbers and the property indexes of implicit relations, so it cannot be left out for
  // a document known to be good.
  bool check(Error* err) {
    for (const auto& owned : m_.types_) {
      MetaType& t = *owned;
      const QString where = typeLabel(t.itemClass, t.number, t.name);
      // Numbered from 1 and only now, so that the inherited properties, which stand behind the
      // type's own, are counted in.
      for (int i = 0; i < t.properties.size(); ++i) t.properties[i].number = i + 1;
      for (const MetaProperty& p : t.properties) {
        // Class 0 means definitions, for ofType and for refTypes alike.
        const qint32 ofClass = p.ofClass ? p.ofClass : kDefinitionClass;
        if (p.ofType && !m_.type(ofClass, p.ofType))
          return failAt(err, QStringLiteral("%1, property \"%2\": ofType %3 is not a type of class %4.")
                                 .arg(where, p.name)
                                 .arg(p.ofType)
                                 .arg(ofClass));
        for (qint32 r : p.refTypes)
          if (!m_.type(ofClass, r))
            return failAt(err, QStringLiteral("%1, property \"%2\": refTypes names %3, which is not a type of class %4.")
                                   .arg(where, p.name)
                                   .arg(r)
                                   .arg(ofClass));
      }
      for (qint32 d : t.childDiagramTypes)
        if (!m_.type(kDiagramClass, d))
          return failAt(err, QStringLiteral("%1: childDiagrams names %2, which is not a diagram type.").arg(where).arg(d));
      if (t.definedByType && !m_.type(kDefinitionClass, t.definedByType))
        return failAt(err, QStringLiteral("%1: definedBy %2 is not a definition type.").arg(where).arg(t.definedByType));
      for (const MetaDiagramSymbol& s : t.symbols)
        if (!m_.type(kSymbolClass, s.symbolType))
          return failAt(err, QStringLiteral("%1: Symbol %2 is not a symbol type.").arg(where).arg(s.symbolType));
      if (!t.rules.isEmpty() && !t.isLine)
        return failAt(err, QStringLiteral("%1 has connection rules but is not a line (line=\"true\").").arg(where));
      for (const MetaConnectionRule& r : t.rules) {
        // The ends count as symbol types only in rules of this kind. Others, such as the
        // kWhenExplicit copies made by readType(), are passed over, and an end of 0 is not looked
        // up either.
        if (r.when != kWhenSymbols) continue;
        for (qint32 end : {r.t1, r.t2})
          if (end && !m_.type(kSymbolClass, end))
            return failAt(err, QStringLiteral("%1: Connects names %2, which is not a symbol type.").arg(where).arg(end));
      }
      for (MetaImplicitRelation& rel : t.implicitRelations) {
        const MetaType* def = m_.type(kDefinitionClass, rel.definitionType);
        if (!def)
          return failAt(err, QStringLiteral("%1: Implicit definition %2 is not a definition type.").arg(where).arg(rel.definitionType));
        // The name may belong to an inherited property, since inheritance is settled by now. Index
        // 0 is valid, so only a negative result means not found.
        rel.propertyIndex = def->propertyIndex(rel.propertyName);
        if (rel.propertyIndex < 0)
          return failAt(err, QStringLiteral("%1: definition type %2 has no property \"%3\".")
                                 .arg(where)
                                 .arg(rel.definitionType)
                                 .arg(rel.propertyName));
      }
    }
    for (const MetaDisplayMode& d : displayModes_)
      if (!m_.type(kSymbolClass, d.symbolType))
        return failAt(err, QStringLiteral("diagram type %1: DisplayMode names %2, which is not a symbol type.")
                               .arg(d.diagramType)
                               .arg(d.symbolType));
    for (const MetaCollection& c : m_.collections_)
      for (const MetaCollectionMember& member : c.members)
        if (!m_.type(member.itemClass, member.type))
          return failAt(err, QStringLiteral("collection %1 \"%2\": class %3 has no type %4.")
                                 .arg(c.id)
                                 .arg(c.name)
                                 .arg(member.itemClass)
                                 .arg(member.type));
    for (const MetaProperty& p : m_.common_)
      if (p.name.isEmpty()) return failAt(err, QStringLiteral("a common property has no name."));
    return true;
  }

  QList<MetaDisplayMode> displayModes_;

 public:
  // To be called only after build() has succeeded, because the display modes handed over here are
  // checked there. The model also keeps the whole text it was made from.
  void finish(const QString& xml) {
    m_.xml_ = xml;
    m_.displayModes_ = displayModes_;
  }

 private:
  Metamodel& m_;
  QString source_;
};

namespace {

// Compiles the metamodel schema once per process; a missing or broken schema is an error of
// the installation, reported like a bad document.
bool schemaCache(xml::SchemaCache* out, Error* err) {
  static QMutex mutex;
  static xml::SchemaCache cache;
  static QString failure;
  QMutexLocker lock(&mutex);
  // A failure is remembered as well as a success: a schema file put in place after a failed
  // attempt is not noticed until the program starts again.
  if (cache.isNull() && failure.isEmpty()) {
    const QString path = metamodelSchemaPath();
    if (!QFile::exists(path)) {
      failure = QStringLiteral("The metamodel schema \"%1\" is missing.").arg(path);
    } else {
      try {
        // Filled in a local and assigned only when add() has succeeded, so an exception leaves the
        // shared cache null.
        xml::SchemaCache c = xml::SchemaCache::create();
        c.add(kNamespace, path);
        cache = c;
      } catch (const xml::Error& e) {
        failure = QStringLiteral("The metamodel schema \"%1\" does not load: %2").arg(path, e.message());
      }
    }
  }
  if (!failure.isEmpty()) return fail(err, ErrorCode::BadMetamodel, failure);
  *out = cache;
  return true;
}

// Whether a file's bytes are those of the default metamodel shipped with this build, which was
// checked against the schema then: such a file need not be checked again at each start.
bool isShippedDefault(const QByteArray& bytes) {
  // The size is compared first, which spares the hash for almost any other file.
  if (bytes.size() != QX_SHIPPED_METAMODEL_SIZE) return false;
  // toHex() writes lower-case digits, so the digest constant has to be in lower case too.
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() ==
         QByteArrayLiteral(QX_SHIPPED_METAMODEL_SHA256);
}

// Without checkSchema the text must still be well-formed, have the right root and pass the checks
// of the builder; only the schema is left out.
std::shared_ptr<const Metamodel> load(const QString& xmlText, const QString& source, Error* err,
                                      bool checkSchema = true) {
  xml::Document doc = xml::Document::create();
  if (checkSchema) {
    xml::SchemaCache cache;
    if (!schemaCache(&cache, err)) return nullptr;
    // Set before the text is loaded, so that a break of the schema comes back as a parse error
    // with its line and column.
    doc.setSchemas(cache);
  }
  if (!doc.loadXML(xmlText)) {
    const xml::ParseError e = doc.parseError();
    QString where = source;
    // A line of 0 means that the position is not known, and the message then names the source
    // alone.
    if (e.line > 0) where += QStringLiteral(", line %1, column %2").arg(e.line).arg(e.linepos);
    fail(err, ErrorCode::BadMetamodel, QStringLiteral("Metamodel %1: %2").arg(where, e.reason));
    return nullptr;
  }
  const Node root = doc.documentElement();
  // When the schema check is skipped, this is the only test that the document is a metamodel.
  if (root.namespaceURI() != kNamespace || root.baseName() != QLatin1String("Metamodel")) {
    fail(err, ErrorCode::BadMetamodel, QStringLiteral("Metamodel %1: the document is not a metamodel.").arg(source));
    return nullptr;
  }
  auto m = std::make_shared<Metamodel>();
  MetamodelBuilder builder(*m, source);
  try {
    if (!builder.build(root, err)) return nullptr;
  } catch (const xml::Error& e) {  // a document the schema let through but we cannot walk
    fail(err, ErrorCode::BadMetamodel, QStringLiteral("Metamodel %1: %2").arg(source, e.message()));
    return nullptr;
  }
  builder.finish(xmlText);
  return m;
}

}  // namespace

std::shared_ptr<const Metamodel> MetamodelLoader::loadFile(const QString& path, Error* err) {
  // Tested apart from open(), so that a missing file gets a code of its own and other failures are
  // reported as read errors.
  if (!QFile::exists(path)) {
    fail(err, ErrorCode::FileMissing, QStringLiteral("The metamodel file \"%1\" does not exist.").arg(path));
    return nullptr;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    fail(err, ErrorCode::Io, QStringLiteral("Cannot read the metamodel file \"%1\": %2").arg(path, file.errorString()));
    return nullptr;
  }
  const QByteArray bytes = file.readAll();
  // The comparison uses the raw bytes, before decoding, so a single changed byte brings the schema
  // check back.
  return load(QString::fromUtf8(bytes), QStringLiteral("\"%1\"").arg(path), err, !isShippedDefault(bytes));
}

std::shared_ptr<const Metamodel> MetamodelLoader::loadText(const QString& xmlText, const QString& source, Error* err) {
  // The schema check keeps its default here, so text from this way in is checked each time, even
  // if it equals the shipped default.
  return load(xmlText, source, err);
}

std::shared_ptr<const Metamodel> MetamodelLoader::defaultMetamodel(Error* err) {
  static QMutex mutex;
  static std::shared_ptr<const Metamodel> model;
  QMutexLocker lock(&mutex);
  // A failed load leaves the pointer null, so the next call tries again. The lock is held while
  // loading, so threads that come at the same time wait and then share one model.
  if (!model) model = loadFile(defaultMetamodelPath(), err);
  return model;
}

}  // namespace qx::engine
