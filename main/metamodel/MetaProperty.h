#pragma once
// MetaProperty: one property definition of one type of the metamodel. InitMetaProperty reads
// the whole record at once (QXGetMetaDataProperty, QXGetMetaDataProperty2, the services
// engine's GetPropertyDetails and GetModeText) and the getters answer from what it kept;
// only OfMinorTypeName asks the engine again, on every call. The owning MetaItem holds the
// property counted and is referred to without a count. Only the program creates properties:
// SetParentMetaItem, setClass, setTypeNumber, setPropertyNumber, then InitMetaProperty.
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Object.h"

#include <QString>

namespace qx::main {

class MetaItem;
class MetaList;

// Edit classes (EditClassTypes).
enum EditClassTypes : qint32 {
  EDITCLASS_None = 0,
  EDITCLASS_QXCPropertyOneOfBase = 1,
  EDITCLASS_QXCPropertyOneOfReadOnlyBase = 2,
  EDITCLASS_QXCPropertyAttributeGrid = 3,
  EDITCLASS_QXCForeignKeyGrid = 4,
  EDITCLASS_QXCPropertyColumnGrid = 5,
  EDITCLASS_QXCPKorIndexAttrsProperty = 6,
  EDITCLASS_QXCPKAndIndexListProperty = 7,
  EDITCLASS_QXCPropertyDSExp = 8,
  EDITCLASS_QXCPropertyTextAsCode = 9,
};

// Meta flags (MetaFlagTypes).
enum MetaFlagTypes : qint32 {
  METAFLAG_None = 0,
  METAFLAG_CHOICESONLY = 1,
  METAFLAG_ROOBJECT = 2,
  METAFLAG_PROMPTIFNEW = 4,
  METAFLAG_PROMPTIFCOPY = 8,
  METAFLAG_ZOOMABLE = 16,
  METAFLAG_FORCEREADONLY = 32,
  METAFLAG_CAUSESAPPLY = 64,
  METAFLAG_INITFROMSYMBOL = 128,
};

// The edit class of an edit-class name: exact, case-sensitive; anything else 0.
qint32 EditClassOfName(const QString& name);
// The name of an edit type number ("Text" .. "Float"); any other number as decimal text.
QString EditTypeName(qint32 editType);

class MetaProperty : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaItem READ metaItem)
  Q_PROPERTY(qint32 Class READ Class)
  Q_PROPERTY(qint32 TypeNumber READ TypeNumber)
  Q_PROPERTY(QString name READ name)
  Q_PROPERTY(bool Key READ Key)
  Q_PROPERTY(qint32 EditTypeNum READ EditTypeNum)
  Q_PROPERTY(qint32 EditLength READ EditLength)
  Q_PROPERTY(QString EditType READ EditType)
  Q_PROPERTY(qint32 OfMajorType READ OfMajorType)
  Q_PROPERTY(qint32 OfMinorType READ OfMinorType)
  Q_PROPERTY(qint32 OfRelateType READ OfRelateType)
  Q_PROPERTY(qint32 OfFlags READ OfFlags)
  Q_PROPERTY(QString OfMajorTypeName READ OfMajorTypeName)
  Q_PROPERTY(QString OfMinorTypeName READ OfMinorTypeName)
  Q_PROPERTY(QString Default READ Default)
  Q_PROPERTY(QString Help READ Help)
  Q_PROPERTY(QString Label READ Label)
  Q_PROPERTY(QString AltLabelLong READ AltLabelLong)
  Q_PROPERTY(QString AltLabelShort READ AltLabelShort)
  Q_PROPERTY(qint32 RangeMin READ RangeMin)
  Q_PROPERTY(qint32 RangeMax READ RangeMax)
  Q_PROPERTY(qint32 EditFlags READ EditFlags)
  Q_PROPERTY(qint32 Required READ Required)
  Q_PROPERTY(qint32 HelpId READ HelpId)
  Q_PROPERTY(qint32 EditClass READ EditClass)
  Q_PROPERTY(bool ChoicesOnly READ ChoicesOnly)
  Q_PROPERTY(bool ReadOnlyObject READ ReadOnlyObject)
  Q_PROPERTY(qint32 ModePorperty READ ModePorperty)
  Q_PROPERTY(QString Mode READ Mode)
  Q_PROPERTY(bool AsGUID READ AsGUID)
  Q_PROPERTY(qx::com::ObjectRef InheritedPropertyFrom READ inheritedPropertyFrom)
  Q_PROPERTY(bool IsFromDefProperty READ IsFromDefProperty)
  Q_PROPERTY(bool IsToDefProperty READ IsToDefProperty)
  Q_PROPERTY(bool ForceReadOnly READ ForceReadOnly)
  Q_PROPERTY(bool PromptIfNew READ PromptIfNew)
  Q_PROPERTY(bool PromptIfCopy READ PromptIfCopy)
  Q_PROPERTY(bool IsFromTagProperty READ IsFromTagProperty)
  Q_PROPERTY(bool IsToTagProperty READ IsToTagProperty)
  Q_PROPERTY(qint32 GroupNumber READ GroupNumber)
  Q_PROPERTY(QString Legend READ Legend)
  Q_PROPERTY(QString Mirrors READ Mirrors)
  Q_PROPERTY(QString Where READ Where)
  Q_PROPERTY(QString OfDefinitionReferencedIn READ OfDefinitionReferencedIn)
  Q_PROPERTY(bool CausesApply READ CausesApply)
  Q_PROPERTY(qint32 FloatIntPart READ FloatIntPart)
  Q_PROPERTY(qint32 FloatDecPart READ FloatDecPart)
  Q_PROPERTY(qx::com::ObjectRef KeyedBy READ keyedBy)
  Q_PROPERTY(qx::com::ObjectRef RefTypes READ refTypes)
  Q_PROPERTY(qx::com::ObjectRef List READ List)

 public:
  MetaProperty();
  ~MetaProperty() override;

  // ---- public members
  // The owning type; Nothing when none was set or it has gone.
  qx::com::ObjectRef metaItem() const;
  qint32 Class() const { return m_lngClass; }
  qint32 TypeNumber() const { return m_lngTypeNumber; }
  QString name() const { return m_strName; }
  bool Key() const { return m_lngKey != 0; }
  qint32 EditTypeNum() const { return m_lngEditType; }
  qint32 EditLength() const { return m_lngEditLength; }
  QString EditType() const { return EditTypeName(m_lngEditType); }
  qint32 OfMajorType() const { return m_lngOfMajorType; }
  qint32 OfMinorType() const { return m_lngOfMinorType; }
  qint32 OfRelateType() const { return m_lngOfRelateType; }
  qint32 OfFlags() const { return m_lngOfFlags; }
  QString OfMajorTypeName() const;
  // -1: string 44255; 1 or more: the engine's type name (raises its error); else decimal.
  QString OfMinorTypeName() const;
  QString Default() const { return m_strDefault; }
  QString Help() const { return m_strHelp; }
  virtual QString Label() const { return m_strLabel; }
  QString AltLabelLong() const { return m_strAltLabelLong; }
  QString AltLabelShort() const { return m_strAltLabelShort; }
  qint32 RangeMin() const { return m_lngRangeMin; }
  qint32 RangeMax() const { return m_lngRangeMax; }
  virtual qint32 EditFlags() const { return m_lngEditFlags; }
  qint32 Required() const { return m_lngRequired; }
  qint32 HelpId() const { return m_lngHelpId; }
  qint32 EditClass() const { return m_lngEditClass; }
  bool ChoicesOnly() const { return m_lngMetaFlags & METAFLAG_CHOICESONLY; }
  bool ReadOnlyObject() const { return m_lngMetaFlags & METAFLAG_ROOBJECT; }
  qint32 ModePorperty() const { return m_lngModeNumber; }
  QString Mode() const { return m_strMode; }
  bool AsGUID() const { return m_lngAsGUID != 0; }
  // The definition type the property is inherited from; Nothing whenever that cannot be found.
  qx::com::ObjectRef inheritedPropertyFrom() const;
  bool IsFromDefProperty() const { return m_lngFromDef != 0; }
  bool IsToDefProperty() const { return m_lngToDef != 0; }
  bool ForceReadOnly() const { return m_lngMetaFlags & METAFLAG_FORCEREADONLY; }
  bool PromptIfNew() const { return m_lngMetaFlags & METAFLAG_PROMPTIFNEW; }
  bool PromptIfCopy() const { return m_lngMetaFlags & METAFLAG_PROMPTIFCOPY; }
  bool IsFromTagProperty() const { return m_lngFromTag != 0; }
  bool IsToTagProperty() const { return m_lngToTag != 0; }
  qint32 GroupNumber() const { return m_lngGroupNumber; }
  QString Legend() const { return m_strLegend; }
  QString Mirrors() const { return m_strMirrors; }
  QString Where() const { return m_strWhere; }
  QString OfDefinitionReferencedIn() const { return m_strReferencedIn; }
  bool CausesApply() const { return m_lngMetaFlags & METAFLAG_CAUSESAPPLY; }
  qint32 FloatIntPart() const { return m_lngFloatInt; }
  qint32 FloatDecPart() const { return m_lngFloatDec; }
  qx::com::ObjectRef keyedBy() { return qx::com::ObjectRef(KeyedBy()); }
  qx::com::ObjectRef refTypes() { return qx::com::ObjectRef(RefTypes()); }
  // The value list when the edit flags allow one (2 or 4), the same object on every call;
  // else Nothing.
  qx::com::ObjectRef List();

  // The keying rules: the engine's chain when the property has one; else, for a property
  // that refers to a type, that type's key properties and then "Name". Built once; a failed
  // build starts again from an empty collection on the next call.
  qx::com::Ptr<QXCollection> KeyedBy();
  // The reference types, keyed by name (a repeated name stays unkeyed). A type that cannot be
  // read is reported (a plain box; in the quiet mode a log line) and skipped.
  qx::com::Ptr<QXCollection> RefTypes();

  // ---- for the program's own code
  void SetParentMetaItem(MetaItem* owner);
  void setClass(qint32 value) { m_lngClass = value; }
  void setTypeNumber(qint32 value) { m_lngTypeNumber = value; }
  qint32 PropertyNumber() const { return m_lngPropertyNumber; }
  void setPropertyNumber(qint32 value) { m_lngPropertyNumber = value; }
  void setGroupNumber(qint32 value) { m_lngGroupNumber = value; }
  // Raises the engine errors of the two IMF calls.
  void InitMetaProperty();
  // The metamodel XML's attributes: InheritedFromName/InheritedFromType, FromDef/ToDef and
  // FromTag/ToTag (the last two pairs for types of class 3 only); each with a blank before it.
  QString GetInheritedFromAttributes() const;
  QString GetDefPropertyAttributes() const;
  QString GetTagPropertyAttributes() const;
  // The chain handles the keying rules, reference types and value list are read from.
  qint32 keyedByHandle() const { return m_lngKeyedByHandle; }
  qint32 refTypeHandle() const { return m_lngRefTypeHandle; }
  qint32 valueListHandle() const { return m_lngValueListHandle; }

  // ---- for tests: the fields InitMetaProperty reads from the engines, and a value list made
  // by hand that List hands out (when the edit flags allow one)
  void setName(const QString& value) { m_strName = value; }
  void setKey(bool value) { m_lngKey = value ? 1 : 0; }
  void setEditTypeNum(qint32 value) { m_lngEditType = value; }
  void setEditFlags(qint32 value) { m_lngEditFlags = value; }
  void setLabel(const QString& value) { m_strLabel = value; }
  void setDefault(const QString& value) { m_strDefault = value; }
  void setModeNumber(qint32 value) { m_lngModeNumber = value; }
  void setList(qx::com::Ptr<MetaList> list);

 private:
  qx::com::WeakPtr<MetaItem> m_parent;
  qint32 m_lngClass = 0, m_lngTypeNumber = 0, m_lngPropertyNumber = 0;
  QString m_strName;
  qint32 m_lngEditType = 0, m_lngEditLength = 0, m_lngKey = 0;
  qint32 m_lngOfMajorType = 0, m_lngOfMinorType = 0, m_lngOfRelateType = 0, m_lngOfFlags = 0;
  qint32 m_lngKeyedByHandle = 0;
  QString m_strDefault, m_strHelp, m_strLabel, m_strAltLabelLong, m_strAltLabelShort;
  qint32 m_lngRangeMin = 0, m_lngRangeMax = 0, m_lngEditFlags = 0, m_lngRequired = 0, m_lngHelpId = 0;
  qint32 m_lngRefTypeHandle = 0, m_lngValueListHandle = 0, m_lngMetaFlags = 0;
  qint32 m_lngEditClass = 0;
  qint32 m_lngModeNumber = 0;
  QString m_strMode;
  qint32 m_lngAsGUID = 0, m_lngInheritedFrom = 0, m_lngFromDef = 0, m_lngToDef = 0, m_lngFromTag = 0, m_lngToTag = 0;
  QString m_strLegend, m_strMirrors, m_strWhere, m_strReferencedIn;
  qint32 m_lngFloatInt = 0, m_lngFloatDec = 0;
  qint32 m_lngGroupNumber = 0;
  qx::com::Ptr<QXCollection> m_colKeyedBy, m_colRefTypes;
  bool m_blnKeyedByBuilt = false, m_blnRefTypesBuilt = false;
  qx::com::Ptr<MetaList> m_list;
};

}  // namespace qx::main
