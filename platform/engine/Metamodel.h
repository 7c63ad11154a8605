#pragma once
// The metamodel of one encyclopedia: its classes of items (1 diagrams, 2 symbols,
// 3 definitions), the types of each class with their properties, pages and groups, value
// lists, relation types, what symbols draw like and connect to, collections, display modes
// and the engine's menus. Loaded from a metamodel document (MetamodelLoader) and never
// changed afterwards; every query is answered from memory.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qx::engine {

// Item classes.
inline constexpr qint32 kDiagramClass = 1;
inline constexpr qint32 kSymbolClass = 2;
inline constexpr qint32 kDefinitionClass = 3;

// Property edit types (enuQXEditType).
enum MetaEditType : qint32 {
  kEditText = 1, kEditDate, kEditNumeric, kEditBoolean, kEditExpression, kEditMinispec, kEditTime, kEditListOf,
  kEditExpressionOf, kEditOneOf, kEditTemplateOf, kEditParmListOf, kEditParmOneOf, kEditHeteroListOf,
  kEditHeteroOneOf, kEditButton, kEditColor, kEditURLs, kEditFloat
};

// Property edit flags (EditFlags).
enum MetaEditFlag : qint32 {
  kEditFlagReadOnly = 1, kEditFlagList = 2, kEditFlagListOnly = 4, kEditFlagDefault = 8, kEditFlagInvisible = 32,
  kEditFlagRequired = 1024
};

// What a symbol type represents (enuRepresentationalType).
enum MetaRepresents : qint32 { kRepresentsNone = 0, kRepresentsNode, kRepresentsExplicit, kRepresentsImplicit };

// Connection-rule kinds (enuQXValidConnectionWhen); symbol-type rules carry bit 1.
enum MetaConnectionWhen : qint32 { kWhenSymbols = 1, kWhenDefinitions = 8, kWhenExplicit = 16, kWhenImplicit = 32 };

struct MetaKeyedBy {
  QString keyedName;
  QString fromName;
  bool qualifiable = false;
};

struct MetaProperty {
  qint32 number = 0;  // 1..count within its type (0 for common properties)
  QString name;
  qint32 editType = kEditText;
  QString editTypeName;  // as the document names it ("Text", "OneOf", ...)
  qint32 editLength = 80;
  bool key = false;
  qint32 ofClass = 0, ofType = 0, ofRelate = 0, ofFlags = 0;
  QList<qint32> refTypes;  // the types a Hetero property may refer to
  QString defaultValue;    // null when the metamodel gives none
  QString help, label, altLong, altShort;
  qint32 editClass = 0;
  qint32 min = 0, max = 0;
  qint32 editFlags = 0;  // MetaEditFlag bits
  qint32 metaFlags = 0;  // MetaFlagTypes bits
  qint32 helpId = 0;
  QString valueList;  // name of a value list, or empty
  QList<MetaKeyedBy> keyedBy;
  qint32 inheritedFromType = 0;  // the definition type the property comes from, 0 for its own
  bool asGuid = false, fromDef = false, toDef = false, fromTag = false, toTag = false;
  QString legend, mirrors, where, referencedIn;
  qint32 floatInt = 0, floatDec = 0;
  qint32 controlIndex = 0;  // position among the type's dialog controls (from 0)
  qint32 groupNumber = 0;   // 1..n when the property sits in a group, 0 otherwise
  QString mode;
  qint32 modeNumber = 0;

  bool isReadOnly() const { return editFlags & kEditFlagReadOnly; }
  bool isVisible() const { return !(editFlags & kEditFlagInvisible); }
  bool isRequired() const { return editFlags & kEditFlagRequired; }
  bool hasDefault() const { return editFlags & kEditFlagDefault; }
};

struct MetaPage {
  QString name, label, testProc, testProperty;
  QStringList testStrings;
  bool startsChapter = true;
  qint32 startIndex = 0, endIndex = -1;  // first and last control index; end < start: no controls
  qint32 helpId = 0, flags = 0, columns = 1, align = 0, layout = 0;
};

struct MetaGroup {
  qint32 number = 0;  // 1..n within the type
  QString name, label;
  qint32 startIndex = 0, endIndex = -1;
  qint32 columns = 1, align = 0, layout = 0;
};

// How symbols of a type look by default. Colours are r + 256 g + 65536 b; a colour that the
// metamodel leaves out is "off" (drawn in the view's default).
struct MetaDrawing {
  QString shape = QStringLiteral("rectangle");
  qint32 width = 0, height = 0;
  qint32 penColor = 0, fillColor = 0xFFFFFF, fontColor = 0;
  bool penColorOn = false, fillColorOn = false, fontColorOn = false;
  QString fontFace;
  qint32 fontHeight = 0, fontFlags = 1;  // tenths of a point; SymFontFlags
  qint32 penStyle = 0, lineStyle = 0;
  bool arrowFrom = false, arrowTo = false;
  qint32 fromCardinality = 0, toCardinality = 0;
  qint32 textDrawFlags = 0, styleFlags = 0;
  bool hierarchyNode = false;
  QString marker;  // a sign drawn inside the shape ("X", "+", "O", "pentagon", ...)
  bool nameInside = true;
};

struct MetaDiagramSymbol {
  qint32 symbolType = 0;
  qint32 pass = 1;  // 1: the diagram's own tools; 0: also allowed
  bool embedded = false;
};

struct MetaConnectionRule {
  qint32 t1 = 0, t2 = 0, t3 = 0;  // by `when`: from/to symbol types (0 any), definition types, ...
  qint32 when = kWhenSymbols;
};

struct MetaImplicitRelation {
  qint32 definitionType = 0;
  qint32 propertyIndex = 0;  // 0-based position of the property in that type
  QString propertyName;
};

struct MetaDisplayMode {
  qint32 diagramType = 0, symbolType = 0;
  qint32 word = 0, dword = 0, dword2 = 0;
};

// One of the looks a symbol type offers beside its own drawing, chosen per symbol or per
// diagram: a shape and, when given, pen and fill colours (r + 256 g + 65536 b, -1: the
// symbol's own).
struct MetaDepiction {
  QString name;
  QString shape;
  qint32 pen = -1, fill = -1;
};

struct MetaType {
  qint32 itemClass = 0;
  qint32 number = 0;
  QString name;
  bool readOnly = false, visible = true, newable = true, editable = true, deletable = true;
  bool instantiable = true, addressable = true, nameReadOnly = false, nameRequired = true;
  bool userObject = false, vox = false, isLine = false, hierarchy = false;
  qint32 represents = kRepresentsNone;
  qint32 definedByType = 0;      // symbols: the definition type behind them (0 = none)
  QList<qint32> subTypeOf;       // definitions: parent types
  QList<qint32> childDiagramTypes;  // definitions: the diagram types they decompose into
  QString imageDiagram, imageMenu;
  QStringList chapters;          // page names in the order the dialogs show them
  QString mode;
  qint32 modeNumber = 0;
  qint32 referorClass = 0, referorType = 0;
  MetaDrawing drawing;           // symbols
  QMap<qint32, QString> information;  // GetMetaItemInformation4 attributes 1..16, as text
  QList<MetaProperty> properties;     // numbered 1..count: inherited ones first
  QList<MetaPage> pages;
  QList<MetaGroup> groups;
  QList<MetaDiagramSymbol> symbols;   // diagrams: the symbol types they hold
  QList<MetaConnectionRule> rules;    // lines: what they may connect
  QList<MetaImplicitRelation> implicitRelations;  // implicit-relation lines
  // Symbols: the free drawing objects a diagram owns (no definition behind them) may lie on
  // every diagram, whatever symbols its type lists; the looks the type offers beside its own.
  bool everyDiagram = false;
  QList<MetaDepiction> depictions;

  // A property of the type by name (ignoring case), or nullptr.
  const MetaProperty* property(const QString& name) const;
  qint32 propertyIndex(const QString& name) const;  // 0-based, -1 when absent

 private:
  friend class MetamodelBuilder;
  QHash<QString, qint32> propertyIndex_;  // case-folded name -> index in properties
};

struct MetaValueItem {
  QString text;
  qint32 fillColor = -1;  // -1 = none
  QString diagramImage, menuImage, mode;
};

struct MetaValueList {
  QString name;
  QList<MetaValueItem> items;
};

struct MetaRelationType {
  qint32 number = 0;
  QString name;
  QString alias;  // second name some types carry
};

struct MetaStandardField {
  qint32 id = 0;
  QString name, legend, nameStub;
  QChar type = QLatin1Char('C');
  qint32 length = 0, decimals = 0, source = 0;
  QString sourceText;
  qint32 appliesTo = 7;
};

struct MetaCollectionMember {
  qint32 itemClass = 0, type = 0;
  QString key;
  qint32 depth = 2;
};

struct MetaCollection {
  qint32 id = 0;
  QString name, shortName;
  bool hasDiagrams = false;
  QList<MetaCollectionMember> members;
};

struct MetaMenuItem {
  enum Kind { Popup, Command, Separator };
  qint32 id = 0;      // own number of the item, 1..n in document order
  qint32 parent = 0;  // id of the enclosing popup, 0 for top level
  qint32 position = 0;
  Kind kind = Command;
  QString name;       // popups: their name ("File", "Draw", "SYMCONTEXT")
  QString caption;
  qint32 command = 0; // commands: the command id
  QString icon;
  QStringList state;  // what the command needs: "encyclopedia", "writable", "diagram", "selection"
};

class Metamodel {
 public:
  QString name() const { return name_; }
  qint32 version() const { return version_; }
  // The document the metamodel was loaded from, as text (kept with the encyclopedia).
  const QString& sourceXml() const { return xml_; }

  QString className(qint32 itemClass) const;
  qint32 maxClass() const { return 3; }
  qint32 maxType(qint32 itemClass) const;  // 0 for an unknown class
  const MetaType* type(qint32 itemClass, qint32 type) const;
  const MetaType* typeByName(qint32 itemClass, const QString& name) const;  // ignoring case
  // The types of a class in ascending number order.
  QList<const MetaType*> types(qint32 itemClass) const;
  // Whether a symbol type stands for definition type `definitionType` as an explicit relation.
  bool hasExplicitRelationSymbol(qint32 definitionType) const;

  // Properties every item has (Name, update date and time, freeze and check-out marks, ...).
  const QList<MetaProperty>& commonProperties() const { return common_; }
  const MetaProperty* commonProperty(const QString& name) const;
  // A property that items of the type have: its own or a common one (ignoring case).
  const MetaProperty* property(qint32 itemClass, qint32 type, const QString& name) const;

  const MetaValueList* valueList(const QString& name) const;
  const QList<MetaValueList>& valueLists() const { return valueLists_; }

  // Relation types: numbers from 0 with gaps; nullptr for a number without a type.
  const MetaRelationType* relationType(qint32 number) const;
  qint32 maxRelationType() const { return maxRelation_; }
  // The reverse of a relation type (types come in pairs: 2n and 2n + 1).
  static qint32 reverseRelation(qint32 type) { return type ^ 1; }

  const QList<MetaStandardField>& standardFields() const { return standardFields_; }
  const QList<MetaCollection>& collections() const { return collections_; }
  const QList<MetaMenuItem>& menus() const { return menus_; }
  const QList<MetaDisplayMode>& displayModes() const { return displayModes_; }

  // Symbols: the definition type a symbol type depicts (0 = none), and whether it is a line.
  qint32 definitionTypeOfSymbol(qint32 symbolType) const;
  bool isLineType(qint32 symbolType) const;
  // Whether a line type may connect a node of type `from` to a node of type `to`.
  bool canConnect(qint32 lineType, qint32 fromType, qint32 toType) const;
  // Whether some rule of the line type lets it start (start) or end at a node of that type,
  // whatever its other end: the check of one end while the other is still open.
  bool canConnectEnd(qint32 lineType, bool start, qint32 nodeType) const;
  // Whether a diagram type may hold a symbol type.
  bool diagramHolds(qint32 diagramType, qint32 symbolType) const;

 private:
  friend class MetamodelBuilder;
  QString name_;
  qint32 version_ = 0;
  QString xml_;
  QString classNames_[4];
  std::vector<std::unique_ptr<MetaType>> types_;
  QHash<qint64, const MetaType*> byNumber_;  // (class << 32) | type
  QHash<QString, const MetaType*> byName_;   // "class:folded name"
  qint32 maxType_[4] = {0, 0, 0, 0};
  QList<MetaProperty> common_;
  QHash<QString, qint32> commonIndex_;
  QList<MetaValueList> valueLists_;
  QMap<qint32, MetaRelationType> relations_;
  qint32 maxRelation_ = -1;
  QList<MetaStandardField> standardFields_;
  QList<MetaCollection> collections_;
  QList<MetaMenuItem> menus_;
  QList<MetaDisplayMode> displayModes_;
};

// Folding used for every name the store compares ignoring case.
inline QString foldName(const QString& name) { return name.toCaseFolded(); }

}  // namespace qx::engine
