#pragma once
// Symbol: the automation wrapper of one symbol (a node or a line) on a diagram of the open
// encyclopedia. It keeps no symbol data: its identity (class, ddId), the engine handle while
// its diagram is open, a read-only Definition of its own item while the diagram is not open,
// its parent Diagram (counted) and the Encyclopedia (uncounted). Every member forwards to the
// IMF engine (the DGX twin while the parent diagram is open quietly), to qxdesign or to the
// definition.
//
// The Diagram and QXObjects make wrappers by ProgID ("QXModeler.Symbol") and bind them through
// the members under "for the program" (directly, or through the object model's DiagramWrappers
// seam); clients never create one. Members that change
// the open diagram mark the parent Diagram modified, so that its Save writes the change.
#include "main/diagram/Diagram.h"
#include "main/diagram/SymbolCoding.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"

#include "platform/com/Object.h"

#include <QString>
#include <QVariant>

namespace qx::main {

// Line-end cardinalities (SymLineCardinality).
enum SymLineCardinality : qint32 {
  CARDINALITYZERO = 0,
  CARDINALITYONLYONE = 1,
  CARDINALITYZEROONE = 2,
  CARDINALITYONEMULT = 3,
  CARDINALITYZEROONEMULT = 4,
  CARDINALITYMULT = 5,
  CARDINALITYUNKNOWN = 6,
  CARDINALITYNOTUSED = 7,
};

// Line styles (SymLineStyle).
enum SymLineStyle : qint32 {
  LSTYPEMASK = 31,
  LSUNINIT = 0,
  LSSTRAA = 1,
  LSSTROR = 3,
  LSARC = 4,
  LSBS1 = 8,
  LSBS2 = 9,
  LSAUTOSTROR = 19,
  LSRADIUSCURVE = 3840,
};

// Pen styles (SymPenStyle): dash style, width and options in their masks.
enum SymPenStyle : qint32 {
  PENSTYLEMASK = 15,
  PENSOLID = 0,
  PENDASH = 1,
  PENDOT = 2,
  PENDASHDOT = 3,
  PENDASH2DOT = 4,
  PENNULL = 5,
  PENWIDTHMASK = 240,
  PENSOLID1 = 16,
  PENSOLID2 = 48,
  PENSOLID3 = 64,
  PENSOLID4 = 128,
  PENOPTIONMASK = 3840,
  PENSOLID4A = 384,
  PENSOLID4A2 = 385,
  PENDUMMY1 = 4096,
  PENDUMMY2 = 8192,
};

// The texts a font member acts on (SymFontFor).
enum SymFontFor : qint32 { FONT_FOR_ALL = 0, FONT_FOR_NAME = 1, FONT_FOR_GC = 2, FONT_FOR_OTHER = 3 };

// Font style flags, combined by addition (SymFontFlags).
enum SymFontFlags : qint32 { SFTNORMAL = 1, SFTBOLD = 2, SFTITALIC = 4, SFTUNDERLINE = 8, SFTSTRIKEOUT = 16 };

class Symbol : public qx::com::Object {
  Q_OBJECT
  Q_PROPERTY(bool ArrowAtEnd READ ArrowAtEnd WRITE setArrowAtEnd)
  Q_PROPERTY(bool ArrowAtStart READ ArrowAtStart WRITE setArrowAtStart)
  Q_PROPERTY(QString AuditID READ AuditID)
  Q_PROPERTY(qint32 ddId READ ddId)
  Q_PROPERTY(qx::com::ObjectRef Definition READ definition)
  Q_PROPERTY(qx::com::ObjectRef Diagram READ diagram)
  Q_PROPERTY(qx::com::ObjectRef Encyclopedia READ encyclopedia)
  Q_PROPERTY(qint32 FillColor READ FillColor WRITE setFillColor)
  Q_PROPERTY(qint32 FontColor READ FontColor WRITE setFontColor)
  Q_PROPERTY(qint32 FromCardinality READ FromCardinality WRITE setFromCardinality)
  Q_PROPERTY(qint32 Handle READ Handle)
  Q_PROPERTY(qint32 LineStyle READ LineStyle WRITE setLineStyle)
  Q_PROPERTY(qx::com::ObjectRef MetaItem READ MetaItem)
  Q_PROPERTY(QString name READ name)
  Q_PROPERTY(qint32 PenColor READ PenColor WRITE setPenColor)
  Q_PROPERTY(qint32 PenStyle READ PenStyle WRITE setPenStyle)
  Q_PROPERTY(qint32 QXClass READ QXClass)
  Q_PROPERTY(qint32 QXType READ QXType)
  Q_PROPERTY(qint32 ToCardinality READ ToCardinality WRITE setToCardinality)
  Q_PROPERTY(bool TunnelAtEnd READ TunnelAtEnd WRITE setTunnelAtEnd)
  Q_PROPERTY(bool TunnelAtStart READ TunnelAtStart WRITE setTunnelAtStart)
  Q_PROPERTY(QString TypeName READ TypeName)
  Q_PROPERTY(QString UpdateDate READ UpdateDate)
  Q_PROPERTY(QString UpdateTime READ UpdateTime)
  Q_PROPERTY(qint32 XPos READ XPos WRITE setXPos)
  Q_PROPERTY(qint32 XSize READ XSize WRITE setXSize)
  Q_PROPERTY(qint32 YPos READ YPos WRITE setYPos)
  Q_PROPERTY(qint32 YSize READ YSize WRITE setYSize)
  Q_PROPERTY(bool FillColorEnabled READ FillColorEnabled WRITE setFillColorEnabled)
  Q_PROPERTY(bool PenColorEnabled READ PenColorEnabled WRITE setPenColorEnabled)
  Q_PROPERTY(bool Selected READ Selected WRITE setSelected)

 public:
  Symbol() = default;
  ~Symbol() override;

  // ---- identity and fields
  QString AuditID();
  virtual qint32 ddId();
  qx::com::ObjectRef definition();
  qx::com::ObjectRef diagram();
  qx::com::ObjectRef encyclopedia();
  virtual qint32 Handle() const { return m_handle; }
  qx::com::ObjectRef MetaItem();
  QString name();
  qint32 QXClass() const { return m_qxClass; }
  qint32 QXType();
  QString TypeName();
  QString UpdateDate();
  QString UpdateTime();
  Q_INVOKABLE virtual QString GetField(qint32 FieldID);
  Q_INVOKABLE void SetField(qint32 FieldID, const QString& value);
  // A property of the open symbol through the engine, else of its definition.
  Q_INVOKABLE void SetProperty(const QString& name, const QString& value);

  // ---- geometry, line and pen styles, arrows, tunnels and cardinalities
  bool ArrowAtEnd();
  void setArrowAtEnd(bool value);
  bool ArrowAtStart();
  void setArrowAtStart(bool value);
  qint32 FromCardinality();
  void setFromCardinality(qint32 value);
  qint32 ToCardinality();
  void setToCardinality(qint32 value);
  qint32 LineStyle();
  void setLineStyle(qint32 value);
  qint32 PenStyle();
  void setPenStyle(qint32 value);
  bool TunnelAtEnd();
  void setTunnelAtEnd(bool value);
  bool TunnelAtStart();
  void setTunnelAtStart(bool value);
  qint32 XPos();
  void setXPos(qint32 value);
  qint32 YPos();
  void setYPos(qint32 value);
  qint32 XSize();
  void setXSize(qint32 value);
  qint32 YSize();
  void setYSize(qint32 value);

  // ---- colours, fonts and the name rectangle
  qint32 FillColor();
  void setFillColor(qint32 value);
  bool FillColorEnabled();
  void setFillColorEnabled(bool value);
  virtual qint32 FontColor();
  virtual void setFontColor(qint32 value);
  qint32 PenColor();
  void setPenColor(qint32 value);
  bool PenColorEnabled();
  void setPenColorEnabled(bool value);
  Q_INVOKABLE virtual void SetFontFace(const QString& v_strName, qint32 v_lFor);
  Q_INVOKABLE QString GetFontFace(qint32 v_lFor);
  Q_INVOKABLE virtual void SetFontHeight(qint16 v_iHeight, qint32 v_lFor);
  Q_INVOKABLE qint16 GetFontHeight(qint32 v_lFor);
  Q_INVOKABLE virtual void SetFontFlags(qint32 v_lFlags, qint32 v_lFor);
  Q_INVOKABLE qint32 GetFontFlags(qint32 v_lFor);
  // qxdesign's rectangle of the name label inside the symbol; its Long result unchanged.
  Q_INVOKABLE QVariant GetNameTextRect(qint32& Left, qint32& Top, qint32& Right, qint32& Bottom,
                                       bool bGetSingleLineHeight);

  // ---- selection, show, connect, delete and save
  virtual bool Selected();
  virtual void setSelected(bool value);
  Q_INVOKABLE void Show();
  // The line ends (ConnectFrom) or starts (ConnectTo) at this symbol; both refuse a line of
  // another diagram, whose handle would name a different symbol here.
  Q_INVOKABLE void ConnectFrom(const qx::com::ObjectRef& Line);
  Q_INVOKABLE void ConnectTo(const qx::com::ObjectRef& Line);
  // Removes the symbol from its diagram; the wrapper is detached from then on.
  Q_INVOKABLE void Delete();
  Q_INVOKABLE void Save();

  // ---- properties, metrics and related objects
  Q_INVOKABLE QString GetProperty(const QString& name);
  // NbrChars 0 or omitted becomes 4000, also in the caller's variable; the text comes back
  // trimmed.
  Q_INVOKABLE QString GetMetric(qint32 Metric);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars);
  Q_INVOKABLE QString GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars, const QVariant& NbrDec);
  Q_INVOKABLE qx::com::ObjectRef GetPropertyAsCollection(const QString& Propname);
  Q_INVOKABLE qx::com::ObjectRef GetRelatedObjects(qint32 RelType);
  Q_INVOKABLE qx::com::ObjectRef GetChildDiagrams();
  // Always through a definition (one opened read-only for the call when the wrapper holds
  // none); "" when the services engine fails.
  Q_INVOKABLE QString GetPropertyAsXML(const QString& Propname);
  // For OfCollection: the open symbol's property through the services engine, else its
  // definition's; "" on any engine failure.
  Q_INVOKABLE QString GetPropertyAsXMLInner(const QString& Propname);

  // ---- data XML (SymbolXml.cpp)
  // The data envelope: QXEdit with the identity and each property's inner XML.
  Q_INVOKABLE QString GetDataAsXML();
  // Applies each QXProperty of the envelope (a value, or "AddDDID"/"RemoveDDID" on a
  // relational property); an element that fails is annotated with ExceptionMessage and
  // ExceptionCode and strData receives the annotated document. False, with strData unchanged,
  // for a text that is not XML; raises only when the symbol has no encyclopedia.
  Q_INVOKABLE bool SetDataAsXML(QString& strData);

  // ---- for the program (the Diagram directly, QXObjects through DiagramWrappers)
  Q_INVOKABLE void SetDdId(qint32 id) { m_ddId = id; }
  Q_INVOKABLE qint32 GetDdId() const { return m_ddId; }
  Q_INVOKABLE void SetQXClass(qint32 qxClass) { m_qxClass = qxClass; }
  Q_INVOKABLE virtual void SetEncyclopedia(const qx::com::ObjectRef& ency);
  Q_INVOKABLE virtual void SetDiagram(const qx::com::ObjectRef& dgm);
  Q_INVOKABLE void SetHandle(qint32 handle) { m_handle = handle; }
  Q_INVOKABLE void SetDefinitionObject(const qx::com::ObjectRef& def);
  Q_INVOKABLE virtual void SetCacheKey(const QString& key) { m_cacheKey = key; }
  Q_INVOKABLE virtual QString GetCacheKey() const { return m_cacheKey; }
  Q_INVOKABLE virtual QString GetKeySuffix();
  Q_INVOKABLE void CreateSymbol(const QString& name, qint32 type);
  Q_INVOKABLE void OpenSymbol();
  Q_INVOKABLE virtual void ReleaseSymbol();

  // ---- for the program's own code
  qx::com::Ptr<Diagram> parentDiagram() const { return m_diagram; }
  qx::com::Ptr<Definition> definitionObject() const { return m_def; }

 private:
  // Raise 8194 (string 105) / 8198 (string 106) under "Symbol.<member>".
  qx::com::Ptr<Encyclopedia> checkParent(const char* member) const;
  void checkValid(const char* member) const;
  void checkOpen(const char* member) const;
  // Both checks of the engine-only members, under their procedure names.
  void checkValidOpen(const char* validMember, const char* openMember) const;
  QByteArray imf(const char* member) const;
  qint32 diagramHandle() const;
  QString engineField(qint32 fieldId, qint32 max);
  void markDiagramModified();
  // Field coders of the engine-only members.
  QString openField(const char* member, qint32 field);
  void setOpenField(const char* member, qint32 field, const QString& text);
  // The engine's colour of a part ("Fill", "Pen", "Font") after the checks, and its write.
  symbolcoding::Colour getColour(const char* part, const char* validMember, const char* openMember);
  void putColour(const char* part, const symbolcoding::Colour& colour);
  void setEnabled(const char* part, const char* validMember, const char* openMember, bool value);
  void OpenSymbolDefinition();
  void connectLine(const char* member, const qx::com::ObjectRef& line, qint32 relation);
  void checkSelectable(const char* member) const;
  QString getMetric(qint32 Metric, const QVariant& FieldType, QVariant* NbrChars, const QVariant& NbrDec);
  void CloseSymbolAndDefs();

  qint32 m_qxClass = 0;
  qint32 m_ddId = 0;
  qint32 m_handle = 0;
  qx::com::Ptr<Definition> m_def;
  qx::com::Ptr<Diagram> m_diagram;
  QString m_cacheKey;
  qx::com::WeakPtr<Encyclopedia> m_ency;
};

}  // namespace qx::main
