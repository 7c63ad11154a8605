#pragma once
// MetaItem: one type of the metamodel (a diagram, symbol or definition type). It holds its
// class and type numbers and builds each collection on first use from the IMF engine, the
// services engine and the engine library qxdesign; type name, read-only and visible flags are
// asked on every call. Items of a MetaClass's MetaItems refer back to it without a count; the
// supported and embedded symbol types a diagram type makes have no MetaClass. Only the
// program creates items: SetParentMetaClass, setClass, setTypeNumber, the update-status
// setters (MetaClass only), then ReadTypeFlags, before the item is handed to anyone.
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaRepresents.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/Collection.h"
#include "platform/com/Object.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace qx::main {

class IQXImf;
class MetaClass;
class MetaProperty;

class MetaItem : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(qx::com::ObjectRef MetaProperties READ metaProperties)
  Q_PROPERTY(qx::com::ObjectRef MetaClass READ metaClass)
  Q_PROPERTY(qint32 Class READ Class)
  Q_PROPERTY(qint32 TypeNumber READ TypeNumber)
  Q_PROPERTY(QString TypeName READ TypeName)
  Q_PROPERTY(qx::com::ObjectRef MetaPages READ metaPages)
  Q_PROPERTY(qx::com::ObjectRef MetaGroups READ metaGroups)
  Q_PROPERTY(qx::com::ObjectRef SupportedMetaItems READ supportedMetaItems)
  Q_PROPERTY(bool IsReadOnly READ IsReadOnly)
  Q_PROPERTY(bool IsVisible READ IsVisible)
  Q_PROPERTY(qx::com::ObjectRef DefinedByMetaItem READ definedByMetaItem)
  Q_PROPERTY(bool bCanBeNewed READ bCanBeNewed)
  Q_PROPERTY(bool bCanBeEdited READ bCanBeEdited)
  Q_PROPERTY(bool bCanBeDeleted READ bCanBeDeleted)
  Q_PROPERTY(QString sMode READ sMode)
  Q_PROPERTY(qx::com::ObjectRef SubTypeOf READ subTypeOf)
  Q_PROPERTY(bool Instantiable READ Instantiable)
  Q_PROPERTY(qx::com::ObjectRef FromDefProperty READ fromDefProperty)
  Q_PROPERTY(qx::com::ObjectRef ToDefProperty READ toDefProperty)
  Q_PROPERTY(bool IsExplicitRelation READ IsExplicitRelation)
  Q_PROPERTY(qx::com::ObjectRef FromTagProperty READ fromTagProperty)
  Q_PROPERTY(qx::com::ObjectRef ToTagProperty READ toTagProperty)
  Q_PROPERTY(qx::com::ObjectRef SupportedEmbeddedMetaItems READ supportedEmbeddedMetaItems)
  Q_PROPERTY(QString ClassName READ ClassName)
  Q_PROPERTY(QString DepictionDiagramFileName READ DepictionDiagramFileName)
  Q_PROPERTY(QString DepictionMenuFileName READ DepictionMenuFileName)
  Q_PROPERTY(bool Addressable READ Addressable)
  Q_PROPERTY(qx::com::ObjectRef SubTypeOf2 READ subTypeOf2)
  Q_PROPERTY(qx::com::ObjectRef AssignedSymbolTypes READ assignedSymbolTypes)
  Q_PROPERTY(qx::com::ObjectRef Represents READ represents)
  Q_PROPERTY(bool SizeRestrictSpecified READ SizeRestrictSpecified)
  Q_PROPERTY(bool SizeRestrictResizeAllowed READ SizeRestrictResizeAllowed)
  Q_PROPERTY(QString HostRefProp READ HostRefProp)
  Q_PROPERTY(bool PosRestrictInsideEdge READ PosRestrictInsideEdge)
  Q_PROPERTY(bool PosRestrictOutsideEdge READ PosRestrictOutsideEdge)
  Q_PROPERTY(bool IsLineSym READ IsLineSym)
  Q_PROPERTY(qx::com::ObjectRef ExplicitRel_ConnectionTuples READ explicitRelConnectionTuples)
  Q_PROPERTY(bool ExplicitRelDef_HasConnects READ ExplicitRelDef_HasConnects)
  Q_PROPERTY(qx::com::ObjectRef ExplicitRel_GetDetails READ explicitRelGetDetails)

 public:
  MetaItem();
  ~MetaItem() override;

  // ---- public members
  qx::com::ObjectRef metaProperties() { return qx::com::ObjectRef(MetaProperties()); }
  qx::com::ObjectRef metaClass() const;
  qint32 Class() const { return m_lngClass; }
  qint32 TypeNumber() const { return m_lngTypeNumber; }
  QString TypeName() const;
  // The engine's name of type t of class c (what TypeName asks).
  static QString typeNameOf(qint32 c, qint32 t);
  qx::com::ObjectRef metaPages() { return qx::com::ObjectRef(MetaPages()); }
  qx::com::ObjectRef metaGroups() { return qx::com::ObjectRef(MetaGroups()); }
  qx::com::ObjectRef supportedMetaItems() { return qx::com::ObjectRef(SupportedMetaItems()); }
  bool IsReadOnly() const;
  bool IsVisible() const;
  qx::com::ObjectRef definedByMetaItem();
  bool bCanBeNewed() const { return m_bCanBeNewed; }
  bool bCanBeEdited() const { return m_bCanBeEdited; }
  bool bCanBeDeleted() const { return m_bCanBeDeleted; }
  QString sMode() const { return m_sMode; }
  qx::com::ObjectRef subTypeOf();
  bool Instantiable() const { return m_lngClass == 3 && m_blnInstantiable; }
  Q_INVOKABLE qx::com::ObjectRef SubTypes(bool blnAllDescendants = false);
  qx::com::ObjectRef fromDefProperty();
  qx::com::ObjectRef toDefProperty();
  bool IsExplicitRelation() const { return m_blnIsExplicitRelation; }
  qx::com::ObjectRef fromTagProperty();
  qx::com::ObjectRef toTagProperty();
  qx::com::ObjectRef supportedEmbeddedMetaItems() { return qx::com::ObjectRef(SupportedEmbeddedMetaItems()); }
  QString ClassName() const;
  QString DepictionDiagramFileName() const { return m_strDepictionDiagramFileName; }
  QString DepictionMenuFileName() const { return m_strDepictionMenuFileName; }
  bool Addressable() const { return m_blnAddressable; }
  qx::com::ObjectRef subTypeOf2();
  // A new plain Collection of Integer values on every call.
  qx::com::ObjectRef assignedSymbolTypes();
  // What a symbol type represents, made on the first read and kept; Nothing for other classes.
  qx::com::ObjectRef represents() { return qx::com::ObjectRef(Represents()); }
  qx::com::Ptr<MetaRepresents> Represents();
  // The symbol types of that diagram type whose representation lists this type.
  Q_INVOKABLE qx::com::ObjectRef RepresentedBy(qint32 v_lngDiagramType);
  Q_INVOKABLE qint32 PosRestrictType(qint32 lIndex);
  bool SizeRestrictSpecified();
  bool SizeRestrictResizeAllowed();
  QString HostRefProp();
  // The engine's rule iIndex of a line symbol type: 0 when there is one, the types and flags
  // written into the arguments as the engine left them.
  Q_INVOKABLE qint16 ValidConnections(qint16 iIndex, qint32& lType1, qint32& lType2, qint32& lType3, qint32& lWhen);
  bool PosRestrictInsideEdge() { return posRestrictEdge(9); }
  bool PosRestrictOutsideEdge() { return posRestrictEdge(10); }
  // The symbol type this one is drawn like (bFirst: as first defined); asked once on success.
  Q_INVOKABLE qint16 DepictLikeTypeNumber(bool bFirst = false);
  Q_INVOKABLE bool DepictsLikeType(qint16 iSymType);
  bool IsLineSym();
  // The connection rules of a diagram or symbol type as Connections XML, from the process-wide
  // cache, the MetaData table or built anew (and then stored); no error leaves it. A non-empty
  // strXML on entry is the progress prefix. False for other classes.
  Q_INVOKABLE bool GetXmlOfConnTuples(QString& strXML, const QVariant& r_Dgm = QVariant());
  // The XML of the first `element` in that column of the class-and-type row of MetaData, or "".
  static QString ReadConnTuplesFromMetaData(qint32 itemClass, qint32 type, const QString& column,
                                            const QString& element);
  // Replaces, adds or removes (remove) that element in that column.
  static void WriteConnTuplesToMetaData(qint32 itemClass, qint32 type, const QString& column, const QString& element,
                                        const QString& newXml, bool remove);
  // The explicit-relation records, built once and handed out as the item's own collections
  // (a client's change stays); Nothing for classes without them.
  qx::com::ObjectRef explicitRelConnectionTuples();
  bool ExplicitRelDef_HasConnects();
  qx::com::ObjectRef explicitRelGetDetails();

  // The metamodel XML of the type. GetMetaDataXML and GetMetaDataXMLWithInvisible are whole
  // documents (an item without a MetaClass raises 91); GetMetaDataXML2 and
  // GetMetaDataXMLForLibNet the MetaItem element; GetMetaDataXMLCore the attributes and
  // content that close a start tag the caller has begun. Engine errors reach the caller.
  Q_INVOKABLE QString GetMetaDataXML();
  Q_INVOKABLE QString GetMetaDataXMLWithInvisible();
  Q_INVOKABLE QVariant GetMetaDataXML2();
  Q_INVOKABLE QVariant GetMetaDataXMLForLibNet();
  Q_INVOKABLE QString GetMetaDataXMLCore(bool v_blnLibnetStyle, bool v_blnWithInvisible, bool v_blnWithSupportedItem,
                                         bool v_bOnlyEditFlags);
  // The services engine's draw-menu XML of a diagram type; "" for other classes.
  Q_INVOKABLE QString GetDrawMenuXML();

  // Attribute texts of the metamodel XML of a definition type; "" for other classes.
  QString GetInstantiableXMLAttr() const;
  QString GetAddressableXMLAttr() const;
  QString GetSubTypeOfXMLAttrs();
  QString GetSuperTypeOfXMLAttrs();

  // ---- for the program's own code
  void SetParentMetaClass(MetaClass* owner);
  void setClass(qint32 value) { m_lngClass = value; }
  void setTypeNumber(qint32 value) { m_lngTypeNumber = value; }
  void setCanBeNewed(bool value) { m_bCanBeNewed = value; }
  void setCanBeEdited(bool value) { m_bCanBeEdited = value; }
  void setCanBeDeleted(bool value) { m_bCanBeDeleted = value; }
  void ReadTypeFlags();
  // The same with an engine object shared by the types of one fill: made at its first use,
  // then kept in `imf` for the next type (every engine object is a view of the one engine).
  void ReadTypeFlags(qx::com::Ptr<IQXImf>& imf);
  // The engine reads of ReadTypeFlags for type t of class c, into `flags`; an explicit
  // relation is reported to `explicitRelationFound` at the point where a new item registers
  // itself (the calls in the same order as ReadTypeFlags makes them).
  static void readTypeFlags(qint32 c, qint32 t, MetaTypeFlags& flags, qx::com::Ptr<IQXImf>& imf,
                            const std::function<void()>& explicitRelationFound);
  // Takes flags read before as the item's own (no registration: see SetIsExplicitRelation);
  // the item's collections are made anew when next asked for.
  void applyTypeFlags(const MetaTypeFlags& flags);
  void SetIsExplicitRelation(bool value);
  // Keep the property as the relation end when its own flag says so; errors ignored.
  void SetFromDefProperty(MetaProperty* property);
  void SetToDefProperty(MetaProperty* property);
  void SetFromTagProperty(MetaProperty* property);
  void SetToTagProperty(MetaProperty* property);

  virtual qx::com::Ptr<QXCollection> MetaProperties();
  // The properties in order, each as the MetaProperty it is (438 for any other object), and
  // the property of that key (MetaProperties.Item: a number or a name; the collection's errors
  // for a key it does not hold).
  QList<qx::com::Ptr<MetaProperty>> propertyList();
  MetaProperty& propertyByKey(const QVariant& key);
  qx::com::Ptr<QXCollection> SupportedMetaItems();
  // The pages of the type's property dialog (engine order, then the chapter order) and its
  // control groups; each built once.
  qx::com::Ptr<QXCollection> MetaPages();
  qx::com::Ptr<QXCollection> MetaGroups();
  qx::com::Ptr<QXCollection> SupportedEmbeddedMetaItems();
  qx::com::Ptr<MetaClass> owningClass() const { return m_parent.lock(); }

  // A new IQXImf object from the factory below.
  static qx::com::Ptr<IQXImf> newImfObject();

  // Makes the IQXImf objects the items ask for their image file names and item information
  // (the program's: CreateIQXImf). Returns the factory it replaces; an empty factory means the
  // program's.
  using ImfFactory = std::function<qx::com::Ptr<IQXImf>()>;
  static ImfFactory setImfFactory(ImfFactory factory);

  // ---- for tests
  // Properties made by hand stand as the loaded MetaProperties; a representation made by hand
  // stands as the one the first read of Represents makes.
  void setMetaProperties(qx::com::Ptr<QXCollection> properties) {
    m_colMetaProperties = std::move(properties);
    m_blnPropertiesLoaded = true;
  }
  void setRepresents(qx::com::Ptr<MetaRepresents> represents) { m_represents = std::move(represents); }

 private:
  // Pieces of the metamodel XML.
  QString GetMetaPropertiesXML(const qx::com::Ptr<QXCollection>& properties, bool withInvisible, bool onlyEditFlags);
  QString GetMetaPagesXML(bool withInvisible, bool onlyEditFlags);
  QString GetSupportedItemsXML();
  QString GetDefinedByXML();
  QString GetCompleteReferorXML() const;
  void LoadMetaProperties();
  bool posRestrictEdge(qint16 attribute);
  // A new item of class 2 without a class, initialised, for the supported and embedded lists
  // (imf: the engine object the list shares, as ReadTypeFlags takes it).
  qx::com::Ptr<MetaItem> newSymbolItem(qint32 symbolType, qx::com::Ptr<IQXImf>& imf);
  // The item at position t of the owning class's MetaItems; raises when there is none.
  qx::com::Ptr<MetaItem> ownItem(qint32 t) const;

  qx::com::Ptr<QXCollection> m_colMetaProperties;
  qx::com::Ptr<QXCollection> m_colSupportedMetaItems;
  qx::com::Ptr<QXCollection> m_colSupportedEmbeddedMetaItems;
  bool m_blnPropertiesLoaded = false;
  bool m_blnSupportedLoaded = false;
  bool m_blnEmbeddedLoaded = false;
  qx::com::Ptr<QXCollection> m_colMetaPages, m_colMetaGroups;
  bool m_blnPagesLoaded = false, m_blnGroupsLoaded = false;
  qint32 m_lngClass = 0;
  qint32 m_lngTypeNumber = 0;
  bool m_bCanBeNewed = false, m_bCanBeEdited = false, m_bCanBeDeleted = false;
  QString m_sMode;
  bool m_blnInstantiable = false;
  bool m_blnAddressable = false;
  qx::com::WeakPtr<MetaItem> m_parentType;
  bool m_blnParentLookedUp = false;
  qx::com::Ptr<QXCollection> m_colSubTypes;
  qx::com::Ptr<QXCollection> m_colAllSubTypes;
  qx::com::Ptr<MetaProperty> m_fromDefProperty, m_toDefProperty, m_fromTagProperty, m_toTagProperty;
  bool m_blnIsExplicitRelation = false;
  QString m_strDepictionDiagramFileName, m_strDepictionMenuFileName;
  qx::com::WeakPtr<MetaClass> m_parent;
  qx::com::Ptr<MetaRepresents> m_represents;
  qx::com::Ptr<qx::com::Collection> m_colConnTuples, m_colExplicitDetails;
  qint16 m_iIsLineSym = 0;
  bool m_blnIsLineSymKnown = false;
  qint16 m_iDepictLike[2] = {0, 0};
  bool m_blnDepictLikeKnown[2] = {false, false};
};

// The symbol types of diagram type `diagramType` whose representation lists the very object
// `item` (a definition type or one of its properties), keyed "<type>$"; empty for anything
// else. A failure ends the walk with what was collected. Never raises.
qx::com::Ptr<QXCollection> CollectRepresentedBy(qint32 diagramType, qx::com::Object* item);

// The type an item of the metamodel's collections is; raises 13 for anything else.
MetaItem& metaItemOf(const QVariant& item);

// The chapter order of a type's pages. The engine answers the chapter names quoted where they
// need it and joined by ", ", so the text it is asked for must hold twice the names' total
// length (as the engine may pad) plus 4 characters per page (quotes and separator).
qint32 ChapterOrderMaxLength(const QStringList& pageNames);
// Positions (from 0) of pageNames in their final order: the pages the list does not name, in
// engine order, then the named pages in list order (each name, unquoted, takes the first page
// of exactly that name not taken yet; unknown names are skipped).
QList<qint32> ChapterOrder(const QStringList& pageNames, const QString& chapterList);

}  // namespace qx::main
