/*
 * Serves a symbol's members along one of two paths chosen by m_handle: a non-zero handle sends the
 * call to the IMF engine together with the diagram's handle, and zero falls back on the definition
 * in m_def or raises. Checks of the parents and of the open state come before the engine is asked.
 * Engine calls take a QVariantList whose later slots also carry the answers back, and
 * CheckImfResult turns a failing code into an error. The encyclopedia, diagram and ids must be
 * bound before CreateSymbol or OpenSymbol obtains a handle or definition; CloseSymbolAndDefs gives
 * both up again.
 */
#include "main/diagram/Symbol.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

#include <QScopeGuard>

#include <cstring>

namespace qx::main {

using namespace symbolcoding;

namespace {

constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_BADDDID = 8195;
constexpr qint32 QXERR_DIAGRAMNOTOPEN = 8198;
// The k...Text values are ids of message texts for LocalString, apart from the QXERR_ codes above,
// which are the error numbers raised with them.
constexpr qint32 kInvalidObjectText = 56;
constexpr qint32 kNoParentText = 105;
constexpr qint32 kNotOpenText = 106;
constexpr qint32 kBadDdIdText = 109;

constexpr qint32 kClassSymbol = 2;
constexpr qint32 EDITFLAG_DEFAULT = 8;
constexpr qint32 RELDEFINEDBY = 20;
// These two limits go to QXGetSymbolField as its last argument, the maximum for the returned text.
constexpr qint32 kFieldMax = 81;
constexpr qint32 kTypeMax = 129;

// Bits and switches of the engine's mode word: the duplicate check and the two
// QXSetIMFMode values that turn it on and off.
constexpr qint32 kImfModeDuplicateCheck = 0x40;
constexpr qint32 IMF_SET_DUPCHECK_ON = 0x10000;
constexpr qint32 IMF_SET_DUPCHECK_OFF = 0x20000;

QString procedure(const char* member) { return QStringLiteral("Symbol.") + QLatin1String(member); }

}  // namespace

// Cleans up only while both the diagram and the encyclopedia are there. ReleaseSymbol is virtual,
// but called from a destructor it runs this class's version, not a derived one.
Symbol::~Symbol() {
  if (!m_diagram || !m_ency.lock()) return;
  try {
    m_diagram->RemoveSymbolFromCollection(qx::com::ObjectRef(this));
    ReleaseSymbol();
  } catch (const qx::com::ComError&) {
    // The end of a wrapper cannot report anything.
  }
  // Last, because ReleaseSymbol still needs the diagram's handle and its DGX mode to close the
  // symbol.
  m_diagram.reset();
}

// ---- checks and engine paths ----------------------------------------------------------------

qx::com::Ptr<Encyclopedia> Symbol::checkParent(const char* member) const {
  // The locked pointer is returned so that a caller can hold the encyclopedia for the length of
  // its own work instead of locking it again.
  qx::com::Ptr<Encyclopedia> ency = m_ency.lock();
  if (!m_diagram || !ency) RaiseError(QXERR_INVALIDOBJECT, procedure(member), LocalString(kNoParentText));
  return ency;
}

// Passes with either an engine handle or a definition. Members rely on this: after the check, a
// zero m_handle means m_def is set and may be dereferenced.
void Symbol::checkValid(const char* member) const {
  checkParent(member);
  if (m_handle == 0 && !m_def) RaiseError(QXERR_INVALIDOBJECT, procedure(member), LocalString(kNoParentText));
}

void Symbol::checkOpen(const char* member) const {
  if (m_handle == 0) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure(member), LocalString(kNotOpenText));
}

// Takes two names because each check reports under its own. Reading FillColorEnabled, for example,
// raises as Symbol.FillColor when the symbol is invalid but as Symbol.FillColorEnabled when it is
// not open.
void Symbol::checkValidOpen(const char* validMember, const char* openMember) const {
  checkValid(validMember);
  checkOpen(openMember);
}

QByteArray Symbol::imf(const char* member) const {
  // Each DGX twin is the ordinary member's name followed by "DGX"; the ordinary name is used in
  // place (members are literals), without a copy.
  if (m_diagram && m_diagram->DGXMode()) return QByteArray(member) + "DGX";
  return QByteArray::fromRawData(member, qsizetype(std::strlen(member)));
}

// Zero stands for both no diagram and a diagram that is not open, so callers need a single test.
qint32 Symbol::diagramHandle() const { return m_diagram ? m_diagram->Handle() : 0; }

QString Symbol::engineField(qint32 fieldId, qint32 max) {
  // Slot 3 is the empty text that the engine fills; it is read only after the result code has
  // passed the check.
  QVariantList args{diagramHandle(), m_handle, fieldId, QString(), max};
  CheckImfResult(ImfCall(imf("QXGetSymbolField").constData(), args));
  return args[3].toString();
}

void Symbol::markDiagramModified() {
  if (m_diagram) m_diagram->markModified();
}

// ---- identity and fields --------------------------------------------------------------------

QString Symbol::GetField(qint32 FieldID) {
  checkValid("GetField");
  if (m_handle != 0) return engineField(FieldID, kFieldMax);
  const qint32 defField = definitionFieldFor(FieldID);
  // A negative number means that the definition has no counterpart for this symbol field, so only
  // an open symbol could answer; hence the not-open error.
  if (defField < 0) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("GetField"), LocalString(kNotOpenText));
  return m_def->GetField(defField);
}

void Symbol::SetField(qint32 FieldID, const QString& value) {
  checkValid("SetField");
  if (m_handle != 0) {
    QVariantList args{diagramHandle(), m_handle, FieldID, value};
    CheckImfResult(ImfCall(imf("QXSetSymbolField").constData(), args));
    // Reached only when the engine accepted the write, so a refused one does not mark the diagram.
    // The definition path below leaves the diagram unmarked, since nothing on it changed.
    markDiagramModified();
    return;
  }
  const qint32 defField = definitionFieldFor(FieldID);
  if (defField < 0) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("SetField"), LocalString(kNotOpenText));
  m_def->SetField(defField, value);
}

void Symbol::SetProperty(const QString& name, const QString& value) {
  checkValid("SetProperty");
  if (m_handle == 0) {
    m_def->SetProperty(name, value);
    return;
  }
  QVariantList args{diagramHandle(), m_handle, name, value};
  CheckImfResult(ImfCall(imf("QXSetSymAttribute").constData(), args));
  markDiagramModified();
}

QString Symbol::AuditID() { return GetField(SYMFLD_AUDITID); }
QString Symbol::UpdateDate() { return GetField(SYMFLD_UPDATEDATE); }
QString Symbol::UpdateTime() { return GetField(SYMFLD_UPDATETIMEINTL); }

// Asks only for the parents, not for a handle or definition: OpenSymbolDefinition calls this while
// m_def is still empty, and checkValid would raise there.
qint32 Symbol::ddId() {
  checkParent("ddId");
  if (m_handle == 0) return m_ddId;
  const QString text = GetField(SYMFLD_DDIDENTITY);
  qint32 id = 0;
  // Text that plainDecimal does not accept goes through the Val and Round conversions instead of
  // raising an error.
  return plainDecimal(text, id) ? id : qint32(qx::vb::Round(qx::vb::Val(text)));
}

qx::com::ObjectRef Symbol::definition() {
  qx::com::Ptr<Encyclopedia> ency = checkParent("Definition");
  qint32 id = 0;
  if (m_handle != 0) {
    QVariantList args{diagramHandle(), m_handle, 0};
    // No defining item: the encyclopedia is asked for id 0.
    id = ImfCall(imf("QXGetSymbolDefinition").constData(), args) == 0 ? args[2].toInt() : 0;
  } else {
    // Without a handle the defining item is looked up from the stored ddId through the
    // RELDEFINEDBY relation. A failing code yields id 0 here too, not an error.
    QVariantList args{0, RELDEFINEDBY, m_ddId, 0};
    id = ImfCall("QXFindRelatedId", args) == 0 ? args[3].toInt() : 0;
  }
  return ency->GetDefinitionById(id);
}

qx::com::ObjectRef Symbol::diagram() {
  checkParent("Diagram");
  return qx::com::ObjectRef(m_diagram);
}

qx::com::ObjectRef Symbol::encyclopedia() { return qx::com::ObjectRef(checkParent("Encyclopedia")); }

qx::com::ObjectRef Symbol::MetaItem() {
  qx::com::Ptr<Encyclopedia> ency = checkParent("MetaItem");
  // The class set through SetQXClass picks the metamodel class, and QXType() then picks the item
  // within it, so both must be known before this is called.
  const qx::com::Ptr<QXCollection> items = wrapperOf<MetaModel>(ency->metaModel()).classByKey(m_qxClass).MetaItems();
  return qx::com::toObjectRef(items->Item(QXType()));
}

QString Symbol::name() {
  checkValid("Name");
  if (m_handle == 0) return m_def->name();
  return engineField(SYMFLD_NAME, kFieldMax);
}

qint32 Symbol::QXType() {
  checkValid("QXType");
  if (m_handle == 0) return m_def->QXType();
  return qx::vb::CLng(engineField(SYMFLD_TYPE, kTypeMax));
}

QString Symbol::TypeName() {
  checkValid("TypeName");
  // The class name is qualified because, inside Symbol, plain MetaItem names the member function.
  return wrapperOf<qx::main::MetaItem>(MetaItem()).TypeName();
}

// ---- geometry, styles, arrows, tunnels, cardinalities ----------------------------------------

QString Symbol::openField(const char* member, qint32 field) {
  checkValidOpen(member, member);
  // The check above guarantees a handle, so GetField takes its engine path here and not the
  // definition's.
  return GetField(field);
}

void Symbol::setOpenField(const char* member, qint32 field, const QString& text) {
  checkValidOpen(member, member);
  SetField(field, text);
}

// The arrows are read from one field id and written to another: HASTOARROW reports the state,
// FLAGS_BTOARROW sets it.
bool Symbol::ArrowAtEnd() { return flagValue(openField("ArrowAtEnd", SYMFLD_HASTOARROW)); }
void Symbol::setArrowAtEnd(bool v) { setOpenField("ArrowAtEnd", SYMFLD_FLAGS_BTOARROW, flagText(v)); }
bool Symbol::ArrowAtStart() { return flagValue(openField("ArrowAtStart", SYMFLD_HASFROMARROW)); }
void Symbol::setArrowAtStart(bool v) { setOpenField("ArrowAtStart", SYMFLD_FLAGS_BFROMARROW, flagText(v)); }
bool Symbol::TunnelAtEnd() { return flagValue(openField("TunnelAtEnd", SYMFLD_HASTOTUNNEL)); }
void Symbol::setTunnelAtEnd(bool v) { setOpenField("TunnelAtEnd", SYMFLD_FLAGS_BTOTUNNEL, flagText(v)); }
bool Symbol::TunnelAtStart() { return flagValue(openField("TunnelAtStart", SYMFLD_HASFROMTUNNEL)); }
void Symbol::setTunnelAtStart(bool v) { setOpenField("TunnelAtStart", SYMFLD_FLAGS_NEWTYPE, flagText(v)); }

// Cardinalities, line style and pen style use the same field id for reading and writing, with
// hexValue and hexText as the two directions of the coding.
qint32 Symbol::FromCardinality() { return hexValue(openField("FromCardinality", SYMFLD_FLAGS_FROMCARDINALITY)); }
void Symbol::setFromCardinality(qint32 v) {
  setOpenField("FromCardinality", SYMFLD_FLAGS_FROMCARDINALITY, hexText(v));
}
qint32 Symbol::ToCardinality() { return hexValue(openField("ToCardinality", SYMFLD_FLAGS_TOCARDINALITY)); }
void Symbol::setToCardinality(qint32 v) { setOpenField("ToCardinality", SYMFLD_FLAGS_TOCARDINALITY, hexText(v)); }
qint32 Symbol::LineStyle() { return hexValue(openField("LineStyle", SYMFLD_LINESTYLE)); }
void Symbol::setLineStyle(qint32 v) { setOpenField("LineStyle", SYMFLD_LINESTYLE, hexText(v)); }
qint32 Symbol::PenStyle() { return hexValue(openField("PenStyle", SYMFLD_PENSTYLE)); }
void Symbol::setPenStyle(qint32 v) { setOpenField("PenStyle", SYMFLD_PENSTYLE, hexText(v)); }

// Position and size are each a single engine field holding two numbers; the X members take the
// first and the Y members the second.
qint32 Symbol::XPos() { return pairFirst(openField("XPos", SYMFLD_LOC), procedure("XPos")); }
qint32 Symbol::YPos() { return pairSecond(openField("YPos", SYMFLD_LOC), procedure("YPos")); }
qint32 Symbol::XSize() { return pairFirst(openField("XSize", SYMFLD_SIZE), procedure("XSize")); }
qint32 Symbol::YSize() { return pairSecond(openField("YSize", SYMFLD_SIZE), procedure("YSize")); }

// A let reads the pair first and writes it back whole, so that the other half stays as the
// engine reported it.
void Symbol::setXPos(qint32 v) {
  // With a stored pair of 10 and 20, setting 50 writes 50 and 20. openField also makes the checks,
  // so a closed symbol raises before SetField could turn to the definition.
  SetField(SYMFLD_LOC, withPairFirst(openField("XPos", SYMFLD_LOC), v, procedure("XPos")));
}
void Symbol::setYPos(qint32 v) {
  SetField(SYMFLD_LOC, withPairSecond(openField("YPos", SYMFLD_LOC), v, procedure("YPos")));
}
void Symbol::setXSize(qint32 v) {
  SetField(SYMFLD_SIZE, withPairFirst(openField("XSize", SYMFLD_SIZE), v, procedure("XSize")));
}
void Symbol::setYSize(qint32 v) {
  SetField(SYMFLD_SIZE, withPairSecond(openField("YSize", SYMFLD_SIZE), v, procedure("YSize")));
}

// ---- colours ------------------------------------------------------------------------------

Colour Symbol::getColour(const char* part, const char* validMember, const char* openMember) {
  checkValidOpen(validMember, openMember);
  QVariantList args{diagramHandle(), m_handle, 0, 0, 0, 0};
  // For "Fill" the name becomes QXGetSymbolFillColor, or QXGetSymbolFillColorDGX in DGX mode. imf
  // may only point into the joined temporary, which lives until the statement ends, so the call
  // must not be split into several statements.
  CheckImfResult(ImfCall(imf(QByteArray("QXGetSymbol") + part + "Color").constData(), args));
  // Slots 0 and 1 are the handles; the enabled flag, red, green and blue follow in slots 2 to 5,
  // the order in which putColour sends them.
  return {args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt()};
}

void Symbol::putColour(const char* part, const Colour& c) {
  QVariantList args{diagramHandle(), m_handle, c.enabled, c.red, c.green, c.blue};
  CheckImfResult(ImfCall(imf(QByteArray("QXSetSymbol") + part + "Color").constData(), args));
  markDiagramModified();
}

void Symbol::setEnabled(const char* part, const char* validMember, const char* openMember, bool value) {
  // A failing read raises before anything is written.
  Colour c = getColour(part, validMember, openMember);
  // The engine takes the flag and the three colour parts in one call, so the parts just read are
  // sent back with the new flag.
  c.enabled = value ? 1 : 0;
  putColour(part, c);
}

qint32 Symbol::FillColor() { return colourValue(getColour("Fill", "FillColor", "FillColor")); }
void Symbol::setFillColor(qint32 v) {
  checkValidOpen("FillColor", "FillColor");
  // No read comes first, unlike in setEnabled: the colour is replaced whole, its enabled flag
  // included.
  putColour("Fill", colourOf(v, 1));
}
bool Symbol::FillColorEnabled() { return getColour("Fill", "FillColor", "FillColorEnabled").enabled != 0; }
void Symbol::setFillColorEnabled(bool v) { setEnabled("Fill", "FillColor", "FillColorEnabled", v); }

qint32 Symbol::FontColor() { return colourValue(getColour("Font", "FontColor", "FontColor")); }
void Symbol::setFontColor(qint32 v) {
  checkValidOpen("FontColor", "FontColor");
  putColour("Font", colourOf(v, 1));
}

qint32 Symbol::PenColor() { return colourValue(getColour("Pen", "PenColor", "PenColor")); }
void Symbol::setPenColor(qint32 v) {
  checkValidOpen("PenColor", "PenColor");
  putColour("Pen", colourOf(v, 1));
}
bool Symbol::PenColorEnabled() { return getColour("Pen", "PenColorEnabled", "PenColorEnabled").enabled != 0; }
void Symbol::setPenColorEnabled(bool v) { setEnabled("Pen", "PenColorEnabled", "PenColorEnabled", v); }

// ---- fonts and the name rectangle ------------------------------------------------------------

void Symbol::SetFontFace(const QString& v_strName, qint32 v_lFor) { SetField(fontFields(v_lFor).face, v_strName); }
// fontFields maps the chosen text to its face, height and flags field ids. The font members go
// through GetField and SetField without an open check, so on a closed symbol they reach the
// definition, or raise when it has no such field.
QString Symbol::GetFontFace(qint32 v_lFor) { return GetField(fontFields(v_lFor).face); }

void Symbol::SetFontHeight(qint16 v_iHeight, qint32 v_lFor) {
  SetField(fontFields(v_lFor).height, fontHeightText(v_iHeight));
}
qint16 Symbol::GetFontHeight(qint32 v_lFor) { return fontHeightValue(GetField(fontFields(v_lFor).height)); }

void Symbol::SetFontFlags(qint32 v_lFlags, qint32 v_lFor) {
  SetField(fontFields(v_lFor).flags, fontFlagsText(v_lFlags));
}
qint32 Symbol::GetFontFlags(qint32 v_lFor) { return fontFlagsValue(GetField(fontFields(v_lFor).flags)); }

QVariant Symbol::GetNameTextRect(qint32& Left, qint32& Top, qint32& Right, qint32& Bottom, bool bGetSingleLineHeight) {
  // diagram() raises when a parent is gone, so a diagram is there to unwrap. The four references
  // are passed on as pointers, and true is sent as -1.
  const qint32 hDgm = wrapperOf<Diagram>(diagram()).Handle();
  return QVariant(qxdesign().GetSymNameTextRectWhenInsideSymbol(hDgm, m_handle, &Left, &Top, &Right, &Bottom,
                                                                 bGetSingleLineHeight ? -1 : 0));
}

// ---- binding ----------------------------------------------------------------------------------

void Symbol::SetEncyclopedia(const qx::com::ObjectRef& ency) {
  // An object of another kind casts to null, which leaves the symbol unbound, and checkParent then
  // raises. The weak pointer keeps the symbol from holding the encyclopedia alive.
  m_ency = qobject_cast<Encyclopedia*>(ency.get());
}

void Symbol::SetDiagram(const qx::com::ObjectRef& dgm) { m_diagram = dgm.ptr<Diagram>(); }

void Symbol::SetDefinitionObject(const qx::com::ObjectRef& def) {
  qx::com::Ptr<Definition> given = def.ptr<Definition>();
  // A definition with the same ddId is ignored and the object already held stays; a different one
  // replaces it, and an empty reference clears it.
  if (m_def && given && m_def->ddId() == given->ddId()) return;
  m_def = given;
}

QString Symbol::GetKeySuffix() {
  // The handle is tested first, so a symbol that has both a handle and a definition gets "W".
  if (m_handle != 0) return QStringLiteral("W");
  if (m_def) return QStringLiteral("R");
  RaiseError(QXERR_INVALIDOBJECT, QStringLiteral("Diagram.ReadOnly"), LocalString(kInvalidObjectText));
}

void Symbol::CreateSymbol(const QString& name, qint32 type) {
  checkParent("CreateSymbol");
  const qint32 hDgm = diagramHandle();
  if (hDgm == 0) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("CreateSymbol"), LocalString(kNotOpenText));
  if (m_diagram->DGXMode()) {
    QVariantList mode{0};
    ImfCall("QXGetIMFMode", mode);  // its result is not tested
    // The check is switched off, and later on again, only if it was on. A mode of 0x41 has the
    // 0x40 bit and gets both switches; 0x01 gets neither.
    const bool duplicateCheck = (mode[0].toInt() & kImfModeDuplicateCheck) != 0;
    if (duplicateCheck) {
      QVariantList off{IMF_SET_DUPCHECK_OFF};
      ImfCall("QXSetIMFMode", off);
    }
    // The engine's duplicate check comes back however the create ends.
    const auto restore = qScopeGuard([&] {
      if (!duplicateCheck) return;
      try {
        QVariantList on{IMF_SET_DUPCHECK_ON};
        ImfCall("QXSetIMFMode", on);
      } catch (const qx::com::ComError&) {
        // Nothing can be reported from here; the create's own error goes on.
      }
    });
    QVariantList args{hDgm, name, type, m_handle};
    const qint32 rc = ImfCall("QXCreateSymbolDGX", args);
    // Stored before the result is checked, so that a handle returned along with an error code is
    // still held and can be closed later.
    m_handle = args[3].toInt();
    CheckImfResult(rc);
  } else {
    QVariantList args{hDgm, name, type, m_handle};
    const qint32 rc = ImfCall("QXCreateSymbol", args);
    m_handle = args[3].toInt();
    CheckImfResult(rc);
  }
  markDiagramModified();
  // Must follow the create: MetaItem() needs the type, which is read from the engine through the
  // new handle.
  for (const qx::com::Ptr<MetaProperty>& prop : wrapperOf<qx::main::MetaItem>(MetaItem()).propertyList()) {
    // Only properties with the default bit are written: edit flags of 12 contain 8 and pass, while
    // 4 is skipped. An error in SetProperty ends the loop with the symbol already created and the
    // remaining defaults unset.
    if ((prop->EditFlags() & EDITFLAG_DEFAULT) == 0) continue;
    SetProperty(prop->name(), prop->Default());
  }
}

void Symbol::OpenSymbol() {
  checkParent("OpenSymbol");
  // Zero is the value m_ddId has until SetDdId is called, so there is nothing to open yet.
  if (m_ddId == 0) RaiseError(QXERR_BADDDID, procedure("OpenSymbol"), LocalString(kBadDdIdText));
  const qint32 hDgm = diagramHandle();
  if (hDgm == 0) {
    // With the diagram closed, success means that a definition is held and m_handle stays as it
    // was; GetKeySuffix then tells the two outcomes apart.
    OpenSymbolDefinition();
    return;
  }
  QVariantList args{hDgm, m_ddId, m_handle};
  const qint32 rc = ImfCall(imf("QXOpenSymbol").constData(), args);
  m_handle = args[2].toInt();
  CheckImfResult(rc);
}

void Symbol::OpenSymbolDefinition() {
  qx::com::Ptr<Encyclopedia> ency = m_ency.lock();
  if (!ency) return;
  // The definition opens read-only; the Encyclopedia's mode is put back however the open ends.
  const bool previous = ency->openObjectsAsReadOnly();
  ency->setOpenObjectsAsReadOnly(true);
  const auto restore = qScopeGuard([&] { ency->setOpenObjectsAsReadOnly(previous); });
  qint32 id = ddId();
  // When the encyclopedia returns no definition, m_def ends up empty without an error here; the
  // next member that calls checkValid raises instead.
  m_def = qx::com::toPtr<Definition>(QVariant::fromValue(ency->GetDefinitionById(id)));
  if (m_def) m_def->SetQXClass(kClassSymbol);
}

void Symbol::CloseSymbolAndDefs() {
  checkValid("CloseSymbolAndDefs");
  // Dropped before the engine is involved, so the definition is given up even if the close below
  // fails or there is no handle to close.
  m_def.reset();
  const qint32 hDgm = diagramHandle();
  if (hDgm == 0 || m_handle == 0) return;
  QVariantList args{hDgm, m_handle};
  CheckImfResult(ImfCall(imf("QXCloseSymbol").constData(), args));
  // Cleared only after a successful close; when the close raises, the handle is kept and a later
  // release can try again.
  m_handle = 0;
}

void Symbol::ReleaseSymbol() {
  // Tests beforehand what checkValid would raise for, so releasing an unbound or already closed
  // symbol does nothing.
  if (m_diagram && m_ency.lock() && (m_handle != 0 || m_def)) CloseSymbolAndDefs();
}

}  // namespace qx::main
