/*
 * Presents one diagram to clients through two back ends: an open diagram is read and written by
 * its engine handle, while a closed one, or a Vox one, goes through a Definition wrapper. Binding,
 * showing, hiding and saving move the wrapper between the two states, and the handle, definition,
 * read-only flag and symbol cache have to change together on the way. DGX mode is a second way of
 * being open, in which engine calls go to their DGX twins. The Encyclopedia is held weakly and is
 * told when the diagram gets another id or goes away. A diagram created here and not yet saved is
 * deleted again when the wrapper ends.
 */
#include "main/diagram/Diagram.h"
#include "main/diagram/Symbol.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/infrastructure/EngineRequests.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/OfCollection.h"
#include "main/objectmodel/QXObjects.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace qx::main {

namespace {

constexpr qint32 QXERR_REQUIREDPROPERTYABSENT = 8192;
constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_BADDDID = 8195;
constexpr qint32 QXERR_OBJECTDOESNOTEXIST = 8197;
constexpr qint32 QXERR_DIAGRAMNOTOPEN = 8198;
constexpr qint32 QXERR_DIAGRAMOPEN = 8199;
constexpr qint32 QXERR_OBJECTISLOCKED = 8205;
constexpr qint32 QXERR_OPENEDASREADONLY = 8206;
// The repository delete failed: the object error base, 4096 and the engine's code 74.
constexpr qint32 kDeleteFailedNumber = qx::com::vbObjectError + 4096 + 74;
// This is a result code of an engine call, compared with what ImfCall returns. The text id
// kSaveReadOnlyText is 61 too, but that number goes to LocalString, so the two do not meet.
constexpr qint32 IME_DEFOPENFAILED = 61;
constexpr qint32 IME_DEFNOSUCHATTR = 73;
constexpr qint32 kDeleteReadOnlyText = 57;
constexpr qint32 kBadIdText = 60;
constexpr qint32 kSaveReadOnlyText = 61;
constexpr qint32 kAlreadyOpenText = 62;
constexpr qint32 kLockedText = 63;
constexpr qint32 kDeleteFailedText = 175;
constexpr qint32 kRequiredPropertyText = 176;
constexpr qint32 kNamePropertyText = 55375;
constexpr qint32 EDITFLAG_REQUIRED = 1024;
// Serves both as the default number of characters of a metric and as the size passed along with
// its output text.
constexpr qint32 kMetricMax = 4000;
constexpr qint32 kRelatedItemsList = 4;
constexpr qint32 RELSHOWFROM = 5;
// Entering and leaving the critical region in Delete must name the same id.
constexpr qint32 kCriticalRegionNetId = -999;
constexpr qint32 kNoPictureText = 55;
constexpr qint32 kInvalidObjectText = 56;
constexpr qint32 kNotOpenText = 58;
constexpr qint32 kBadDdIdText = 59;
constexpr qint32 kDiagramOpenText = 174;
constexpr qint32 kVoxNotSupportedText = 452;
constexpr qint32 kUpdateDatePropertyText = 55822;
constexpr qint32 kUpdateTimePropertyText = 55823;

constexpr qint32 kClassDiagram = 1;
constexpr qint32 EDITFLAG_DEFAULT = 8;
constexpr qint32 kFieldMax = 81;
constexpr qint32 kValueMax = 32768;

// Diagram field ids (DGMFLD) and the definition field ids they map to while not open.
constexpr qint32 DIAGFLD_BREADONLY = 12;
constexpr qint32 DIAGFLD_QXAUDITID = 13;
constexpr qint32 DIAGFLD_QXIDENTITY = 14;
constexpr qint32 DIAGFLD_QXLOCK = 15;
constexpr qint32 DIAGFLD_QXNAME = 18;
constexpr qint32 DIAGFLD_QXTYPENUMBER = 21;
constexpr qint32 SYMFLD_DDIDENTITY = 42;

// The definition field serving a diagram field while not open; -1 for none.
qint32 definitionFieldFor(qint32 diagramField) {
  // Field 12, the read-only flag, has no entry here and gives -1, so GetField answers it before
  // asking and SetField refuses it. Field 19 gives -1 as well and is readable only from the
  // engine.
  switch (diagramField) {
    case 13: return 3;   // QXAUDITID
    case 14: return 4;   // QXIDENTITY
    case 15: return 5;   // QXLOCK
    case 16: return 6;   // QXMAJORTYPE
    case 17: return 1;   // QXMAJORTYPENUMBER
    case 18: return 7;   // QXNAME
    case 20: return 8;   // QXTYPE
    case 21: return 9;   // QXTYPENUMBER
    case 22: return 10;  // QXUPDATEDATE
    case 23: return 11;  // QXUPDATETIME
    default: return -1;
  }
}

QString procedure(const char* member) { return QStringLiteral("Diagram.") + QLatin1String(member); }

[[noreturn]] void raiseInvalid(const char* member) {
  RaiseError(QXERR_INVALIDOBJECT, procedure(member), LocalString(kInvalidObjectText));
}

[[noreturn]] void raiseBadDdId(const char* member) {
  RaiseError(QXERR_BADDDID, procedure(member), QStringLiteral("DDIdent") + LocalString(kBadDdIdText));
}

// An optional numeric argument: its value, or the default when omitted or Missing.
qint32 optionalLong(const QVariant& v, qint32 fallback) {
  // Both forms of a left-out argument count: an invalid QVariant and VB's Missing. A 0 that was
  // really passed is returned as 0, not as the fallback.
  if (!v.isValid() || qx::vb::IsMissing(v)) return fallback;
  return qx::vb::CLng(v);
}

// The DGX mode flag as the engine library takes it: a 16-bit Boolean widened to 32 bits.
qint32 libraryFlag(bool on) { return on ? -1 : 0; }

// One entry of a drop list: ddId, class and type at their widths (wider numbers keep every
// digit).
QString dropEntry(qint32 id, qint32 itemClass, qint32 type) {
  // For example, id 123, class 1 and type 5 give "0000000123,01,0005". The widths are minimums, so
  // a five-digit type is written in full.
  return QStringLiteral("%1,%2,%3").arg(id, 10, 10, QLatin1Char('0')).arg(itemClass, 2, 10, QLatin1Char('0'))
      .arg(type, 4, 10, QLatin1Char('0'));
}

// A diagram, definition or symbol wrapper (a list's item may be any of them) by its class; any
// other item of a client's list by the members it answers to.
QString dropEntryOf(const QVariant& item) {
  QObject* object = qx::com::toObjectRef(item).get();
  if (auto* diagram = qobject_cast<Diagram*>(object)) {
    // The id is read in a statement of its own because C++ leaves the order in which call
    // arguments are evaluated open; this way ddId comes before QXClass and QXType.
    const qint32 id = diagram->ddId();
    return dropEntry(id, diagram->QXClass(), diagram->QXType());
  }
  if (auto* definition = qobject_cast<Definition*>(object)) {
    const qint32 id = definition->ddId();
    return dropEntry(id, definition->QXClass(), definition->QXType());
  }
  if (auto* symbol = qobject_cast<Symbol*>(object)) {
    const qint32 id = symbol->ddId();
    return dropEntry(id, symbol->QXClass(), symbol->QXType());
  }
  return dropEntry(qx::vb::CLng(qx::com::get(item, "ddId")), qx::vb::CLng(qx::com::get(item, "QXClass")),
                   qx::vb::CLng(qx::com::get(item, "QXType")));
}

// A new QXUI object's busy flag for an object-model diagram open, cleared however the open
// ends.
class DiagramOpenBusy {
 public:
  DiagramOpenBusy() : m_ui(qx::com::makePtr<QXUI>()) { m_ui->QXIsBusy(QXISBUSY_PROCESSINGOBJMODELDGMOPEN); }
  ~DiagramOpenBusy() {
    // Destructors are noexcept by default, so a ComError leaving this one would terminate the
    // program.
    try {
      m_ui->QXIsBusy(QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN);
    } catch (const qx::com::ComError&) {
      // Clearing a flag cannot fail in a way worth reporting over the open's own error.
    }
  }

 private:
  qx::com::Ptr<QXUI> m_ui;
};

// The symbol-cache form of a handle: upper-case hex of the handle with its upper 16 bits set.
QString handleKey(qint32 handle) {
  // Only the lower 16 bits tell handles apart: 0x1A2B becomes "FFFF1A2B", and so would 0x51A2B.
  // FindSymbolById recognises a handle by those upper bits.
  return QString::number(quint32(handle) | 0xFFFF0000u, 16).toUpper();
}

}  // namespace

// The collection holds serial numbers, not symbols; m_symbolRefs leads from a serial to the
// symbol's wrapper.
Diagram::Diagram() { m_symbols = qx::com::makePtr<qx::com::Collection>(); }

// Letting go of the last reference has effects in the engine: ReleaseDiagram deletes a new diagram
// that was not saved and closes a DGX one. Without a living Encyclopedia nothing is done, which is
// also the case after Delete, since it clears m_parent.
Diagram::~Diagram() {
  if (!m_parent.get()) return;
  try {
    if (!m_openedAsCurrent) {
      if (qx::com::Ptr<Encyclopedia> ency = parent()) ency->RemoveDiagramFromCollection(this);
    }
    ReleaseDiagram();
  } catch (const qx::com::ComError&) {
    // The end of a wrapper cannot report anything.
  }
}

// Locking turns the weak reference into a strong one for as long as the caller holds the result,
// or gives null once the Encyclopedia is gone.
qx::com::Ptr<Encyclopedia> Diagram::parent() const { return m_parent.lock(); }

qx::com::Ptr<Encyclopedia> Diagram::checkValid(const char* member) const {
  qx::com::Ptr<Encyclopedia> ency = parent();
  // A usable wrapper needs its Encyclopedia and at least one back end, a definition or a handle.
  // Code that drops one of them must therefore have the other in place, or later calls raise the
  // invalid object error.
  if (!ency || (!m_def && m_handle == 0)) raiseInvalid(member);
  return ency;
}

const char* Diagram::imf(const char* member) const {
  // Each DGX twin is the ordinary member's name followed by "DGX".
  static thread_local QByteArray name;
  // The returned pointer leads into this per-thread buffer and is good only until the next call of
  // imf on the same thread, so use it at once as an ImfCall argument and do not store it. In DGX
  // mode "QXSaveDiagram" becomes "QXSaveDiagramDGX".
  name = QByteArray(member);
  if (m_dgxMode) name += "DGX";
  return name.constData();
}

// Type 0 asks about the wrapper's own diagram, whose type is taken from the definition. With no
// definition the answer is false, so an ordinary open diagram that has dropped its definition is
// not taken for a Vox one.
bool Diagram::isVoxType(qint32 type) {
  if (type == 0) {
    if (!m_def) return false;
    type = m_def->QXType();
  }
  // The engine puts its answer into the second argument; the call's own result is not looked at.
  QVariantList args{type, 0};
  ImfCall("QXIsThisaVOXDiagramType", args);
  return args[1].toInt() != 0;
}

// A Vox diagram stays with its definition even when the wrapper has a handle, which is why the
// opening methods must not drop that definition.
bool Diagram::servedByDefinition() { return !isOpen() || isVoxType(0); }

QString Diagram::engineField(qint32 fieldId, const char* source) {
  Q_UNUSED(source);
  // The engine fills args[2] with the text, and kFieldMax tells it the size available. An engine
  // error goes through CheckImfResult before the text is used.
  QVariantList args{m_handle, fieldId, QString(), kFieldMax};
  CheckImfResult(ImfCall(imf("QXGetDiagramField"), args));
  return args[2].toString();
}

qx::com::Ptr<Definition> Diagram::definitionFor(const char* source) {
  if (!m_def) raiseInvalid(source);
  return m_def;
}

// ---- identity and state --------------------------------------------------------------------

QString Diagram::AuditID() { return GetField(DIAGFLD_QXAUDITID); }

qx::com::ObjectRef Diagram::Picture() {
  // The picture is asked for by ddId, not by handle, so the diagram need not be open. The three
  // zeros are output places, read back from args[1] to args[3].
  QVariantList args{m_ddId, 0, 0, 0};
  CheckImfResult(ImfCall("QXGetDiagramMetaFile", args));
  qx::com::ObjectRef picture = CreatePictureFromHandle(quint32(args[1].toInt()), args[2].toInt(), args[3].toInt(), true);
  if (!picture) RaiseError(QXERR_OBJECTDOESNOTEXIST, procedure("Picture"), LocalString(kNoPictureText));
  return picture;
}

qx::com::ObjectRef Diagram::encyclopedia() const {
  qx::com::Ptr<Encyclopedia> ency = parent();
  if (!ency) raiseInvalid("Encyclopedia");
  return qx::com::ObjectRef(ency);
}

bool Diagram::Hidden() {
  checkValid("Hidden");
  return m_handle == 0;
}

bool Diagram::DGXMode() {
  checkValid("Hidden");
  return m_dgxMode;
}

bool Diagram::Locked() { return IsTrueText(GetField(DIAGFLD_QXLOCK)); }

bool Diagram::Frozen() {
  checkValid("Frozen");
  // There is no flag of its own for this state: any text in the property counts as frozen.
  // CheckedOut works the same way with its own property.
  return !GetProperty(QStringLiteral("Frozen by")).isEmpty();
}

bool Diagram::CheckedOut() {
  checkValid("CheckedOut");
  return !GetProperty(QStringLiteral("Checked out by")).isEmpty();
}

void Diagram::setStateFlag(bool checkedOut, bool value) {
  const char* member = checkedOut ? "CheckedOut" : "Frozen";
  checkValid(member);
  // The state can be changed only while the diagram is closed, because the change is made through
  // the definition.
  if (isOpen()) RaiseError(QXERR_DIAGRAMOPEN, procedure(member), LocalString(kDiagramOpenText));
  qx::com::Ptr<Definition> def = definitionFor(member);
  if (checkedOut)
    def->setCheckedOut(value);
  else
    def->setFrozen(value);
}

void Diagram::setFrozen(bool value) { setStateFlag(false, value); }
void Diagram::setCheckedOut(bool value) { setStateFlag(true, value); }

qx::com::ObjectRef Diagram::MetaItem() {
  qx::com::Ptr<Encyclopedia> ency = parent();
  if (!ency) raiseInvalid("MetaItem");
  // The metamodel is searched in two steps, first by the class of this wrapper and then by the
  // diagram's type number within that class.
  const qx::com::Ptr<QXCollection> items = wrapperOf<MetaModel>(ency->metaModel()).classByKey(m_qxClass).MetaItems();
  return qx::com::toObjectRef(items->Item(QXType()));
}

QString Diagram::name() {
  checkValid("Name");
  if (servedByDefinition()) return definitionFor("Name")->name();
  return engineField(DIAGFLD_QXNAME, "Name");
}

bool Diagram::ReadOnly() {
  checkValid("ReadOnly");
  if (!isOpen()) return definitionFor("ReadOnly")->ReadOnly();
  return m_readOnly;
}

qint32 Diagram::QXType() {
  checkValid("QXType");
  if (servedByDefinition()) return definitionFor("QXType")->QXType();
  return qx::vb::CLng(engineField(DIAGFLD_QXTYPENUMBER, "QXType"));
}

QString Diagram::TypeName() {
  checkValid("TypeName");
  return wrapperOf<qx::main::MetaItem>(MetaItem()).TypeName();
}

QString Diagram::UpdateDate() { return GetProperty(LocalString(kUpdateDatePropertyText)); }
QString Diagram::UpdateTime() { return GetProperty(LocalString(kUpdateTimePropertyText)); }

// ---- fields and properties ------------------------------------------------------------------

QString Diagram::GetField(qint32 FieldID) {
  checkValid("GetField");
  if (servedByDefinition()) {
    qx::com::Ptr<Definition> def = definitionFor("GetField");
    // The definition has no field number for the read-only flag, so it is answered here as "T" or
    // "F", the text that callers hand to IsTrueText.
    if (FieldID == DIAGFLD_BREADONLY) return def->ReadOnly() ? QStringLiteral("T") : QStringLiteral("F");
    const qint32 defField = definitionFieldFor(FieldID);
    // A field without a definition counterpart can be read only from an open diagram. Field 19,
    // for instance, raises error 8198 here while the diagram is closed.
    if (defField < 0) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("GetField"), LocalString(kNotOpenText));
    return def->GetField(defField);
  }
  return engineField(FieldID, "GetField");
}

void Diagram::SetField(qint32 FieldID, const QString& value) {
  checkValid("SetField");
  if (servedByDefinition()) {
    // The read-only flag and fields without a definition counterpart are refused before the
    // definition is touched.
    const qint32 defField = FieldID == DIAGFLD_BREADONLY ? -1 : definitionFieldFor(FieldID);
    if (defField < 0) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("SetField"), LocalString(kNotOpenText));
    definitionFor("SetField")->SetField(defField, value);
    return;
  }
  QVariantList args{m_handle, FieldID, value};
  CheckImfResult(ImfCall(imf("QXSetDiagramField"), args));
  // Save relies on this flag: without it, a clean answer from the engine would make Save return
  // without writing the change. The definition branch does not set it, as Save passes such
  // diagrams on to the definition without looking at it.
  m_modified = true;
}

QString Diagram::GetProperty(const QString& name) {
  checkValid("GetProperty");
  // The localized name of the name property is matched without regard to case and served by
  // name(), whichever back end is in use.
  if (name.compare(LocalString(kNamePropertyText), Qt::CaseInsensitive) == 0) return this->name();
  if (servedByDefinition()) return definitionFor("GetProperty")->GetProperty(name);
  QVariantList args{m_handle, name, QString(), kValueMax};
  const qint32 rc = ImfCall(imf("QXGetDiagramAttribute"), args);
  // 73: the diagram's type has no such property, which reads as empty.
  if (rc == IME_DEFNOSUCHATTR) return QString();
  CheckImfResult(rc);
  return args[2].toString();
}

void Diagram::SetProperty(const QString& name, const QString& value) {
  checkValid("SetProperty");
  if (servedByDefinition()) {
    definitionFor("SetProperty")->SetProperty(name, value);
    return;
  }
  QVariantList args{m_handle, name, value};
  CheckImfResult(ImfCall(imf("QXSetDiagramAttribute"), args));
  m_modified = true;
}

// ---- binding --------------------------------------------------------------------------------

void Diagram::SetEncyclopedia(const qx::com::ObjectRef& ency) {
  // Anything that is not an Encyclopedia, Nothing included, casts to null and leaves the wrapper
  // unbound, after which checkValid raises.
  m_parent = qobject_cast<Encyclopedia*>(ency.get());
}

void Diagram::SetReadOnly(bool value) {
  m_readOnly = value;
  // The definition must carry the same state, because ReadOnly() asks it, and not m_readOnly,
  // while the diagram is closed.
  if (m_def) m_def->SetReadOnly(value);
}

void Diagram::SetDefinitionObject(const qx::com::ObjectRef& def) {
  qx::com::Ptr<Definition> given = def.ptr<Definition>();
  // A definition with the ddId already held is ignored, so the present one stays in use. Passing
  // Nothing does clear m_def.
  if (m_def && given && m_def->ddId() == given->ddId()) return;
  m_def = given;
}

// Despite its name, the letter stands at the front of a cache key: FindSymbolById looks for
// "WFFFF1A2B" in a writable diagram and for "RFFFF1A2B" in a read-only one.
QString Diagram::GetKeySuffix() { return ReadOnly() ? QStringLiteral("R") : QStringLiteral("W"); }

void Diagram::bindDefinition(Encyclopedia* ency) {
  // A copy is passed so that the call cannot change m_ddId.
  qint32 id = m_ddId;
  m_def = qx::com::toPtr<Definition>(QVariant::fromValue(ency->GetDefinitionById(id)));
  // The definition stands in for a diagram here, so it is given the diagram class. If none was
  // found, m_def is null and the wrapper has no back end until it gets a handle.
  if (m_def) m_def->SetQXClass(kClassDiagram);
}

void Diagram::OpenDiagram() {
  qx::com::Ptr<Encyclopedia> ency = parent();
  if (!ency) raiseInvalid("OpenDiagram");
  if (m_ddId == 0)
    RaiseError(QXERR_BADDDID, procedure("OpenDiagram"), QStringLiteral("DDIdent") + LocalString(kBadDdIdText));
  m_openedAsCurrent = false;
  QVariantList args{m_ddId, m_handle};
  // A result of 0 means that the engine already has a window for this diagram and its handle is in
  // args[1]. Any other result is not treated as an error but as a closed diagram, served by its
  // definition.
  const qint32 rc = ImfCall("QXFindWindowById", args);
  if (rc != 0) {
    m_handle = 0;
    bindDefinition(ency.get());
    SetReadOnly(m_def ? m_def->ReadOnly() : false);
    ReleaseSymbols();
  } else {
    // The handle is stored before the read-only field is read, because GetField uses it to ask the
    // engine.
    m_handle = args[1].toInt();
    ReleaseSymbols();
    SetReadOnly(IsTrueText(GetField(DIAGFLD_BREADONLY)));
  }
}

void Diagram::OpenDiagram(qint32 h) {
  qx::com::Ptr<Encyclopedia> ency = parent();
  if (!ency) raiseInvalid("OpenDiagram");
  if (m_ddId == 0)
    RaiseError(QXERR_BADDDID, procedure("OpenDiagram"), QStringLiteral("DDIdent") + LocalString(kBadDdIdText));
  // Here the caller already knows the handle, so no window is looked for and no definition is
  // bound.
  m_handle = h;
  ReleaseSymbols();
  SetReadOnly(IsTrueText(GetField(DIAGFLD_BREADONLY)));
  // Tells the destructor not to take this wrapper out of the Encyclopedia's collection.
  m_openedAsCurrent = true;
}

void Diagram::AfterDiagramOpened(qint32 h) {
  // The Vox test reads the type from m_def, so it has to come before the reset.
  if (!isVoxType(0)) m_def.reset();
  m_handle = h;
  // Cache keys are made of symbol handles while the diagram is open and of ddIds while it is
  // closed, so entries made in one state would not be found in the other.
  ReleaseSymbols();
}

void Diagram::AfterDiagramClosed() {
  // A deleted diagram has no definition to go back to.
  if (m_deleted) return;
  bool readOnly = m_readOnly;
  try {
    // Asked before the handle is cleared: afterwards ReadOnly() would turn to the definition,
    // which may not be bound yet.
    readOnly = ReadOnly();
  } catch (const qx::com::ComError&) {
    // A wrapper that cannot tell keeps its own flag.
  }
  ReleaseSymbols();
  m_handle = 0;
  if (m_ddId == 0)
    RaiseError(QXERR_BADDDID, procedure("Hide"), QStringLiteral("DDIdent") + LocalString(kBadDdIdText));
  qx::com::Ptr<Encyclopedia> ency = parent();
  if (!ency) return;
  // The definition opens with the diagram's own read-only state; the Encyclopedia's mode is
  // put back however the open ends.
  const bool previous = ency->openObjectsAsReadOnly();
  ency->setOpenObjectsAsReadOnly(readOnly);
  const auto restore = qScopeGuard([&] { ency->setOpenObjectsAsReadOnly(previous); });
  bindDefinition(ency.get());
}

void Diagram::CreateQuiet(const QString& name, qint32 type) {
  // The mode is set first because CreateDiagram picks the DGX twins of the engine calls by it.
  m_dgxMode = true;
  CreateDiagram(name, type);
}

void Diagram::CreateDiagram(const QString& name, qint32 type) {
  qx::com::Ptr<Encyclopedia> ency = parent();
  if (!ency) raiseInvalid("CreateDiagram");
  {
    qx::com::Ptr<QXUI> ui = qx::com::makePtr<QXUI>();
    ui->QXIsBusy(QXISBUSY_PROCESSINGOBJMODELDGMOPEN);
    QVariantList args{name, type, m_handle};
    // The result is kept and checked only after the busy flag is cleared, so that a refused
    // creation does not leave the flag set.
    const qint32 rc = ImfCall(imf("QXCreateDiagram"), args);
    m_handle = args[2].toInt();
    ui->QXIsBusy(QXISBUSY_DONEPROCESSINGOBJMODELDGMOPEN);
    CheckImfResult(rc);
  }
  const bool vox = isVoxType(type);
  // In this branch m_handle is the handle of an open diagram. A Vox diagram created outside DGX
  // mode takes the other branch.
  if (!vox || m_dgxMode) {
    ReleaseSymbols();
    for (const qx::com::Ptr<MetaProperty>& prop : wrapperOf<qx::main::MetaItem>(MetaItem()).propertyList()) {
      if ((prop->EditFlags() & EDITFLAG_DEFAULT) == 0) continue;
      const QString propName = prop->name();
      QString value;
      // Only a key property is read first, and the size of 2 is enough because the code asks
      // merely whether there is a value. Any other property with the default flag has an empty
      // value here and so receives its default.
      if (prop->Key()) {
        QVariantList args{m_handle, propName, QString(), 2};
        CheckImfResult(ImfCall(imf("QXGetDiagramAttribute"), args));
        value = args[2].toString();
      }
      if (value.isEmpty()) SetProperty(propName, prop->Default());
    }
    qint32 id = 0;
    try {
      id = qx::vb::CLng(GetField(DIAGFLD_QXIDENTITY));
    } catch (const qx::com::ComError&) {
      // An unreadable identity leaves the wrapper without a ddId.
    }
    SetDdId(id);
  } else {
    // For a Vox diagram the engine returns the ddId in the place of the handle. It is moved over,
    // and the wrapper goes on as a closed diagram with a definition.
    m_ddId = m_handle;
    m_handle = 0;
    bindDefinition(ency.get());
  }
  if (m_ddId != 0) {
    SetReadOnly(IsTrueText(GetField(DIAGFLD_BREADONLY)));
    // The wrapper has had no id until now, so it moves from key 0 to its real ddId.
    ency->RekeyDiagram(0, m_ddId, this);
    // From here until a successful Save, ReleaseDiagram deletes the diagram if it is still open.
    // CheckRequiredProperties also goes by this flag.
    m_newUnsaved = true;
  } else {
    SetReadOnly(false);
  }
  if (vox && !m_dgxMode) {
    qx::com::Ptr<QXUI> ui = qx::com::makePtr<QXUI>();
    qint32 hwnd = 0;
    if (ui->OpenExternalDiagram(TypeName(), name, m_ddId, ReadOnly(), hwnd) != 0)
      RaiseError(QXERR_INVALIDOBJECT, procedure("CreateDiagram"), QStringLiteral("Failed to initialize VOX control"));
  }
  // Engine notifications and other calls may reach this wrapper here.
  QCoreApplication::processEvents();
}

// ---- symbol cache ---------------------------------------------------------------------------

void Diagram::detachSymbols() {
  if (!m_symbols) return;
  // The loop runs over a copy of the serials, so a symbol that leaves the cache during its own
  // release does not disturb it.
  const QVariantList serials = m_symbols->items();
  for (const QVariant& serial : serials) {
    qx::com::Ptr<Symbol> sym = m_symbolRefs.value(serial.toLongLong()).lock();
    if (!sym) continue;
    try {
      sym->ReleaseSymbol();
      // A symbol may outlive the cache in a client's hands, so its links to the Encyclopedia and
      // to this diagram are cut.
      sym->SetEncyclopedia(qx::com::ObjectRef());
      sym->SetDiagram(qx::com::ObjectRef());
    } catch (const qx::com::ComError&) {
      // A symbol that cannot be closed is still dropped from the cache.
    }
  }
  m_symbolRefs.clear();
  // The collection m_symbols still holds its serials at this point; both callers replace or drop
  // it right after.
  forgetSymbols();
}

void Diagram::ReleaseSymbols() {
  // Without an Encyclopedia the symbols are not told anything; the cache is simply emptied.
  if (parent()) detachSymbols();
  m_symbols = qx::com::makePtr<qx::com::Collection>();
  m_symbolRefs.clear();
  forgetSymbols();
}

void Diagram::ReleaseDiagram() {
  // The symbols are let go first, while the diagram still has its handle. Deleting an unsaved
  // diagram comes next and clears both handle and DGX mode, so CloseDiagramDef does not try to
  // close a diagram that is gone.
  if (parent() && m_symbols) {
    detachSymbols();
    m_symbols.reset();
  }
  if (m_newUnsaved && !m_deleted) deleteFromRepository();
  if (m_def || m_handle != 0) CloseDiagramDef();
}

void Diagram::deleteFromRepository() {
  // A diagram created through this wrapper and never saved goes again.
  if (m_handle == 0) return;
  QVariantList args{m_handle};
  const qint32 rc = ImfCall(imf("QXDeleteDiagram"), args);
  // The wrapper is marked as deleted before the result is checked, so a failed delete is reported
  // once and not tried again by a later release.
  m_deleted = true;
  m_newUnsaved = false;
  m_handle = 0;
  m_dgxMode = false;
  CheckImfResult(rc);
}

void Diagram::CloseDiagramDef() {
  // The check has to come before the reset, since a closed wrapper that has lost its definition no
  // longer passes it.
  checkValid("CloseDiagramDef");
  m_def.reset();
  // Only a DGX diagram is closed in the engine. One opened in a window stays open and keeps its
  // handle when the wrapper lets go.
  if (m_dgxMode && m_handle != 0) {
    QVariantList args{m_handle};
    CheckImfResult(ImfCall("QXCloseDiagramDGX", args));
    m_handle = 0;
    m_dgxMode = false;
  }
  state().gExplorerFocusWindow = 0;
}

// The id may be a ddId or a handle in its cache form. A closed diagram is searched by key, an open
// one by key for a handle and through the identity index for a ddId; a failure on the way gives
// Nothing.
qx::com::ObjectRef Diagram::FindSymbolById(qint32 id) {
  try {
    checkValid("FindSymbolById");
    if (isVoxType(0) || !m_symbols) return {};
    auto byKey = [&](const QString& key) -> qx::com::ObjectRef {
      if (!m_symbols->containsKey(key)) return {};
      return qx::com::ObjectRef(m_symbolRefs.value(m_symbols->Item(key).toLongLong()).lock());
    };
    // For a closed diagram, id 42 is looked up under the key "R42".
    if (!isOpen()) return byKey(QStringLiteral("R") + QString::number(id));
    // An id with all upper 16 bits set is a symbol handle as handleKey writes it, so it is found
    // by key without asking any symbol.
    if ((quint32(id) & 0xFFFF0000u) == 0xFFFF0000u) return byKey(GetKeySuffix() + handleKey(id));
    // A stored symbol's identity never changes: once read, it finds the symbol directly, and
    // only symbols not read yet (or new, with identity 0) are asked again. This keeps reading a
    // whole symbol list linear.
    if (const qint64 known = m_symbolIds.value(id, 0)) {
      // A wrapper that has ended leaves its id in the index. The lock then gives null and the
      // search goes on among the symbols not read yet.
      if (qx::com::Ptr<Symbol> sym = m_symbolRefs.value(known).lock()) return qx::com::ObjectRef(sym);
    }
    qint32 number = 0;
    // Serials grow with each addition, so their order is the cache's.
    const QList<qint64> unread = m_unreadSerials.keys();
    for (const qint64 serial : unread) {
      qx::com::Ptr<Symbol> sym = m_symbolRefs.value(serial).lock();
      if (!sym) continue;
      try {
        number = qx::vb::CLng(QVariant(sym->GetField(SYMFLD_DDIDENTITY)));
        // Identity 0 is not indexed, because a new symbol may get its real number later; its
        // serial stays among the unread ones.
        if (number != 0) {
          m_symbolIds.insert(number, serial);
          m_symbolIdOf.insert(serial, number);
          m_unreadSerials.remove(serial);
        }
      } catch (const qx::com::ComError&) {
        // The number read before stands in.
      }
      if (number == id) return qx::com::ObjectRef(sym);
    }
  } catch (const qx::com::ComError&) {
    // A lookup never fails.
  }
  return {};
}

qx::com::ObjectRef Diagram::FindSymbolByHandle(qint32 handle) {
  try {
    if (!isOpen() || isVoxType(0) || !m_symbols) return {};
    for (const QVariant& serial : m_symbols->items()) {
      qx::com::Ptr<Symbol> sym = m_symbolRefs.value(serial.toLongLong()).lock();
      if (!sym) continue;
      qint32 h = 0;
      try {
        h = sym->Handle();
      } catch (const qx::com::ComError&) {
        // A symbol that cannot tell its handle counts as 0 and is passed over unless the caller
        // asks for 0.
        h = 0;
      }
      if (h == handle) return qx::com::ObjectRef(sym);
    }
  } catch (const qx::com::ComError&) {
    // A lookup never fails.
  }
  return {};
}

void Diagram::AddSymbolToCollection(const qx::com::ObjectRef& sym) {
  if (isVoxType(0))
    RaiseError(QXERR_INVALIDOBJECT, procedure("AddSymbolToCollection"), LocalString(kVoxNotSupportedText));
  // Only the program's symbol wrappers are cached: Nothing raises 91, another object 438.
  if (sym.isNothing()) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  const qx::com::Ptr<Symbol> symbol = sym.ptr<Symbol>();
  if (!symbol) qx::com::raiseError(qx::com::ObjectDoesntSupport);
  const QString suffix = symbol->GetKeySuffix();
  // With the suffix "W", handle 0x10 gives "WFFFF0010" in an open diagram, while a symbol with
  // ddId 42 gives "W42" in a closed one.
  const QString key = isOpen() ? suffix + handleKey(symbol->Handle()) : suffix + QString::number(symbol->ddId());
  symbol->SetCacheKey(key);
  if (!m_symbols) m_symbols = qx::com::makePtr<qx::com::Collection>();
  const qint64 serial = m_nextSerial++;
  const QString cacheKey = symbol->GetCacheKey();
  // The references and indexes are filled only after the add has succeeded, so an add that raises
  // leaves them without a stray entry.
  m_symbols->Add(serial, cacheKey);
  // The reference is weak: the cache does not keep symbols alive, and each reader must expect a
  // serial whose symbol has ended.
  m_symbolRefs.insert(serial, qx::com::WeakPtr<Symbol>(symbol));
  noteCachedSymbol(serial, symbol.get(), cacheKey);
}

void Diagram::noteCachedSymbol(qint64 serial, QObject* sym, const QString& key, qint32 knownId) {
  // A symbol whose identity is already known goes straight into the id index. The others are
  // listed as unread, and FindSymbolById indexes them when it first reads their number.
  if (knownId != 0) {
    m_symbolIds.insert(knownId, serial);
    m_symbolIdOf.insert(serial, knownId);
  } else {
    m_unreadSerials.insert(serial, true);
  }
  // The address serves only as a search key and is not followed. It can outlive the symbol, so
  // RemoveSymbolFromCollection checks it against the weak reference.
  m_serialOf.insert(sym, serial);
  m_objectOf.insert(serial, sym);
  m_keyOf.insert(serial, key);
}

void Diagram::RemoveSymbolFromCollection(const qx::com::ObjectRef& sym) {
  if (!m_symbols) return;
  // A symbol this wrapper cached is found by its address and removed by its key.
  if (const auto it = m_serialOf.constFind(sym.get()); it != m_serialOf.cend()) {
    const qint64 serial = it.value();
    // A new object can be created at the address of one that has ended, so the entry counts only
    // if its weak reference still leads to this very symbol and the key is still in the
    // collection.
    if (m_symbolRefs.value(serial).get() == sym.get() && m_symbols->containsKey(m_keyOf.value(serial))) {
      m_symbols->Remove(m_keyOf.value(serial));
      m_symbolRefs.remove(serial);
      forgetSymbol(serial);
      return;
    }
  }
  // The slower way looks through all serials for the symbol and removes it by its position.
  const QVariantList serials = m_symbols->items();
  for (qsizetype i = 0; i < serials.size(); ++i) {
    const qint64 serial = serials[i].toLongLong();
    if (m_symbolRefs.value(serial).get() != sym.get()) continue;
    try {
      // Positions in the collection start at 1, so the entry with index 2 in the list is removed
      // as number 3.
      m_symbols->Remove(qint32(i + 1));
    } catch (const qx::com::ComError&) {
      // Nothing to remove.
    }
    m_symbolRefs.remove(serial);
    forgetSymbol(serial);
    return;
  }
}

void Diagram::forgetSymbol(qint64 serial) {
  // Two serials may have had the same identity, with the index pointing to the later one. The
  // entry is removed only if it belongs to this serial; the address index below follows the same
  // rule.
  if (const qint32 known = m_symbolIdOf.take(serial); m_symbolIds.value(known) == serial) m_symbolIds.remove(known);
  m_unreadSerials.remove(serial);
  m_keyOf.remove(serial);
  if (QObject* sym = m_objectOf.take(serial); sym && m_serialOf.value(sym) == serial) m_serialOf.remove(sym);
}

// Clears only the indexes beside the cache; m_symbols and m_symbolRefs are left to the caller.
void Diagram::forgetSymbols() {
  m_symbolIds.clear();
  m_symbolIdOf.clear();
  m_unreadSerials.clear();
  m_serialOf.clear();
  m_objectOf.clear();
  m_keyOf.clear();
}

// ---- properties, metrics and related objects ----------------------------------------------

qx::com::ObjectRef Diagram::GetParentSymbol() {
  // The list must be held in a local, because the reference taken on the next line points into it.
  const qx::com::ObjectRef related = GetRelatedObjects(RELSHOWFROM);
  QXObjects& list = wrapperOf<QXObjects>(related);
  if (!list.IsMoreThan(0)) return {};
  return list.Item(1);
}

QString Diagram::GetMetric(qint32 Metric) {
  // This form has no way to hand the character count back, so it goes into a local that is thrown
  // away.
  QVariant chars;
  return getMetric(Metric, {}, &chars, {});
}
QString Diagram::GetMetric(qint32 Metric, const QVariant& FieldType) {
  QVariant chars;
  return getMetric(Metric, FieldType, &chars, {});
}
QString Diagram::GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars) {
  return getMetric(Metric, FieldType, &NbrChars, {});
}
QString Diagram::GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars, const QVariant& NbrDec) {
  return getMetric(Metric, FieldType, &NbrChars, NbrDec);
}

QString Diagram::getMetric(qint32 Metric, const QVariant& FieldType, QVariant* NbrChars, const QVariant& NbrDec) {
  checkValid("GetMetric");
  // NbrChars works in both directions: when it is missing or 0, 4000 is used and written back to
  // the caller's variable. A caller who passes 10 gets that number sent to the engine and finds it
  // unchanged.
  qint32 chars = optionalLong(*NbrChars, 0);
  if (chars == 0) {
    chars = kMetricMax;
    *NbrChars = chars;
  }
  // The metric is read by ddId, so the same call serves open and closed diagrams. The text comes
  // back in args[5].
  QVariantList args{m_ddId, Metric, optionalLong(FieldType, FLDTYPAUTO), chars, optionalLong(NbrDec, 0), QString(),
                    kMetricMax};
  CheckImfResult(ImfCall("QXGetEntityMetricValue", args));
  return qx::vb::Trim(args[5].toString());
}

qx::com::ObjectRef Diagram::GetPropertyAsCollection(const QString& Propname) {
  checkValid("GetPropertyAsCollection");
  auto list = qx::com::makePtr<OfCollection>();
  list->Initialize(qx::com::ObjectRef(this), Propname);
  return qx::com::ObjectRef(list);
}

qx::com::ObjectRef Diagram::GetRelatedObjects(qint32 RelType) {
  qx::com::Ptr<Encyclopedia> ency = checkValid("GetRelatedObjects");
  // Related objects are found by the stored id, so a diagram that has none yet is refused.
  if (m_ddId == 0) RaiseError(QXERR_BADDDID, procedure("GetRelatedObjects"), LocalString(kBadIdText));
  auto list = qx::com::makePtr<QXObjects>();
  list->SetEncyclopedia(ency.get());
  list->Init(kRelatedItemsList, m_ddId, nullptr, RelType, QString());
  return qx::com::ObjectRef(list);
}

QString Diagram::GetPropertyAsXML(const QString& Propname) {
  qx::com::Ptr<Encyclopedia> ency = checkValid("GetPropertyAsCollection");
  // A definition opened here stays in this local and ends with the call, so m_def is not changed
  // by reading a property.
  qx::com::Ptr<Definition> def = m_def;
  if (!def) {
    // The open diagram's definition, opened read-only for this call; the Encyclopedia's mode
    // is put back however the open ends.
    const bool previous = ency->openObjectsAsReadOnly();
    const auto restore = qScopeGuard([&] { ency->setOpenObjectsAsReadOnly(previous); });
    ency->setOpenObjectsAsReadOnly(true);
    qint32 id = m_ddId;
    def = qx::com::toPtr<Definition>(QVariant::fromValue(ency->GetDefinitionById(id)));
    if (!def) return QString();
    def->SetQXClass(kClassDiagram);
  }
  try {
    QVariantList args{def->Handle(), Propname, QString(), 0};
    qx::com::call(state().gServicesEngine, "GetPropertyAsXML", args);
    // args[3] is the engine's status: 0 means that args[2] holds the XML, and any other value
    // gives an empty text.
    return args[3].toInt() == 0 ? args[2].toString() : QString();
  } catch (const qx::com::ComError&) {
    // The services engine's failures read as no XML.
    return QString();
  }
}

QString Diagram::GetPropertyAsXMLInner(const QString& Propname) {
  checkValid("GetPropertyAsCollection");
  try {
    if (servedByDefinition()) {
      QVariantList args{definitionFor("GetPropertyAsCollection")->Handle(), Propname, QString(), 0};
      qx::com::call(state().gServicesEngine, "GetPropertyAsXML", args);
      return args[3].toInt() == 0 ? args[2].toString() : QString();
    }
    // Unlike GetPropertyAsXML, an open diagram is asked by its handle instead of through a
    // definition. This call has one more argument, so the XML is in args[3] and the status in
    // args[4].
    QVariantList args{libraryFlag(m_dgxMode), m_handle, Propname, QString(), 0};
    qx::com::call(state().gServicesEngine, "GetDiagramPropertyAsXML", args);
    return args[4].toInt() == 0 ? args[3].toString() : QString();
  } catch (const qx::com::ComError&) {
    // The services engine's failures read as no XML.
    return QString();
  }
}

// ---- show, focus, hide, save and delete -----------------------------------------------------

void Diagram::takeReadOnlyFromEngine(Encyclopedia* ency) {
  const bool readOnly = IsTrueText(GetField(DIAGFLD_BREADONLY));
  // The Encyclopedia is told before the flag changes, so during RekeyDiagram the wrapper still
  // reports its old state. Equal ids mean that only the read-only state differs. The caller must
  // have set the handle already.
  if (readOnly != ReadOnly() && ency) ency->RekeyDiagram(m_ddId, m_ddId, this);
  SetReadOnly(readOnly);
}

void Diagram::Show() {
  qx::com::Ptr<Encyclopedia> ency = checkValid("Show");
  if (m_dgxMode) raiseInvalid("Show");
  if (isOpen()) RaiseError(QXERR_DIAGRAMOPEN, procedure("Show"), LocalString(kAlreadyOpenText));
  if (m_ddId == 0) raiseBadDdId("Show");
  // The definition goes once the diagram is open (a Vox diagram keeps it); an open that fails
  // leaves the wrapper as it was, still usable.
  const bool dropDefinition = m_def && !isVoxType(0);
  qint32 id = m_ddId;
  qint32 h = 0;
  qint32 rc = 0;
  {
    // The inner block ends the busy flag before the result is checked and also when the locked
    // error is raised.
    DiagramOpenBusy busy;
    if (!m_readOnly) {
      QVariantList args{id, h};
      rc = ImfCall("QXOpenDiagram", args);
      h = args[1].toInt();
      if (rc == IME_DEFOPENFAILED)
        RaiseError(QXERR_OBJECTISLOCKED, procedure("OpenDefinition"), LocalString(kLockedText));
    } else {
      // A read-only wrapper opens through the design library instead, and a lock result there is
      // not turned into the locked error.
      rc = qxdesign().OpenDiagramExt(id, h, 1);
    }
  }
  CheckImfResult(rc);
  if (dropDefinition) m_def.reset();
  // The handle must be in place first, since the next call reads the engine's read-only field
  // through it.
  m_handle = h;
  takeReadOnlyFromEngine(ency.get());
  if (isVoxType(QXType())) {
    qx::com::Ptr<QXUI> ui = qx::com::makePtr<QXUI>();
    qint32 hwnd = 0;
    if (ui->OpenExternalDiagram(TypeName(), name(), m_ddId, ReadOnly(), hwnd) != 0)
      RaiseError(QXERR_INVALIDOBJECT, procedure("Show"), QStringLiteral("Failed to initialize VOX control"));
  }
}

void Diagram::ShowQuiet() {
  qx::com::Ptr<Encyclopedia> ency = checkValid("ShowQuiet");
  if (m_dgxMode) raiseInvalid("ShowQuiet");
  if (isOpen()) RaiseError(QXERR_DIAGRAMOPEN, procedure("ShowQuiet"), LocalString(kAlreadyOpenText));
  // Every refusal comes before the wrapper changes, so that a refused wrapper stays usable.
  if (m_ddId == 0) raiseBadDdId("ShowQuiet");
  // This way of opening also locks the diagram, so a read-only wrapper is refused.
  if (m_readOnly) raiseInvalid("ShowQuiet");
  const bool dropDefinition = m_def && !isVoxType(0);
  m_dgxMode = true;
  // An open that raises puts the mode back, because the other methods would otherwise call DGX
  // twins for a diagram that is not open.
  auto stayClosed = qScopeGuard([&] { m_dgxMode = false; });
  qint32 id = m_ddId;
  QVariantList args{1, id, 0};
  const qint32 rc = ImfCall("QXOpenLockDiagramDGX", args);
  if (rc == IME_DEFOPENFAILED) RaiseError(QXERR_OBJECTISLOCKED, procedure("ShowQuiet"), LocalString(kLockedText));
  CheckImfResult(rc);
  stayClosed.dismiss();
  if (dropDefinition) m_def.reset();
  m_handle = args[2].toInt();
  takeReadOnlyFromEngine(ency.get());
  // The symbols cached so far were keyed by ddId for the closed diagram; from now on keys are made
  // from handles.
  ReleaseSymbols();
}

void Diagram::SetFocus() {
  if (m_dgxMode) raiseInvalid("SetFocus");
  // A closed diagram is passed over without an error, whereas a DGX one has already raised.
  if (!isOpen()) return;
  mainWindowCalls().FocusDiagramWindow(m_handle);
}

void Diagram::Hide() {
  checkValid("Hide");
  if (isVoxType(0)) {
    // A Vox diagram is shown by an external control, which is closed by ddId and not by handle.
    qx::com::makePtr<QXUI>()->CloseExternalDiagram(m_ddId);
  } else {
    if (!isOpen()) RaiseError(QXERR_DIAGRAMNOTOPEN, procedure("Hide"), LocalString(kNotOpenText));
    QVariantList args{m_handle};
    if (m_dgxMode) {
      CheckImfResult(ImfCall("QXCloseDiagramDGX", args));
      m_dgxMode = false;
      // The switch back to a closed diagram is made directly here, since this branch does not wait
      // for a notification.
      AfterDiagramClosed();
    } else {
      // The engine's close notification reaches this wrapper through the Encyclopedia.
      CheckImfResult(ImfCall("QXCloseDiagram", args));
    }
  }
  m_handle = 0;
}

void Diagram::CheckRequiredProperties() {
  // Only a new diagram is checked, so one that is already stored can be saved even with a required
  // property empty.
  if (!m_newUnsaved) return;
  QString value;
  for (const qx::com::Ptr<MetaProperty>& prop : wrapperOf<qx::main::MetaItem>(MetaItem()).propertyList()) {
    if ((prop->EditFlags() & EDITFLAG_REQUIRED) == 0) continue;
    const QString propName = prop->name();
    try {
      value = GetProperty(propName);
    } catch (const qx::com::ComError&) {
      // An unreadable property keeps the value read before.
    }
    if (value.isEmpty())
      RaiseError(QXERR_REQUIREDPROPERTYABSENT, QStringLiteral("Diagram.Save/SaveAs"),
                 LocalString(kRequiredPropertyText) + QLatin1Char('"') + propName + QLatin1Char('"'));
  }
}

void Diagram::Save() {
  qx::com::Ptr<Encyclopedia> ency = checkValid("Save");
  if (ReadOnly()) RaiseError(QXERR_OPENEDASREADONLY, procedure("Save"), LocalString(kSaveReadOnlyText));
  CheckRequiredProperties();
  // The definition does the saving for a closed or Vox diagram. Its ddId is taken over afterwards
  // because saving may have given it one.
  if (servedByDefinition()) {
    qx::com::Ptr<Definition> def = definitionFor("Save");
    def->Save();
    m_newUnsaved = false;
    m_ddId = def->ddId();
    return;
  }
  // Symbols mark the diagram modified too (markModified), so a clean answer of the engine,
  // which speaks of its current diagram, skips only a diagram nobody changed through us.
  QVariantList none;
  // A result of 0 means clean. All three conditions must hold to skip the save, so a new diagram
  // is written even if the engine calls its current one clean.
  if (ImfCall("QXCurrentDiagramIsClean", none) == 0 && !m_newUnsaved && !m_modified) return;
  QVariantList args{m_handle, m_ddId};
  CheckImfResult(ImfCall(imf("QXSaveDiagram"), args));
  m_newUnsaved = false;
  m_modified = false;
  const qint32 newId = args[1].toInt();
  if (newId != 0 && newId != m_ddId) {
    // The Encyclopedia needs both ids, so it is told before m_ddId takes the new one.
    ency->RekeyDiagram(m_ddId, newId, this);
    m_ddId = newId;
  }
}

void Diagram::saveAs(const char* member, const QString& sName, qint32 lType, bool returnCopy,
                     qx::com::ObjectRef* copy) {
  checkValid(member);
  if (ReadOnly()) RaiseError(QXERR_OPENEDASREADONLY, procedure(member), LocalString(kSaveReadOnlyText));
  CheckRequiredProperties();
  // This raiseError takes the text before the source, the other way round from RaiseError used
  // above.
  if (servedByDefinition()) qx::com::raiseError(QXERR_INVALIDOBJECT, LocalString(kVoxNotSupportedText), procedure(member));
  Application* application = objectModelState().gApplication.get();
  // The copy is looked for in the application's present Encyclopedia if there is an application,
  // and otherwise in this wrapper's own.
  const qx::com::Ptr<Encyclopedia> ency =
      application ? application->encyclopedia().ptr<Encyclopedia>() : parent();
  if (m_dgxMode) {
    QVariantList args{m_handle, lType, sName, 0};
    CheckImfResult(ImfCall("QXSaveDiagramAsDGX", args));
    // In DGX mode the engine leaves the copy open and returns its handle in args[3]. It is closed
    // at once, so the copy has to be found again by name and type if the caller wants it.
    QVariantList close{args[3].toInt()};
    CheckImfResult(ImfCall("QXCloseDiagramDGX", close));
    if (returnCopy) {
      if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      QString name = sName;
      qint32 type = lType;
      // The list is held while it is read: nothing else keeps it.
      const qx::com::Ptr<QXObjects> list = ency->GetFilteredDiagrams(name, type).ptr<QXObjects>();
      if (!list) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      *copy = list->Item(1);
    }
  } else {
    QVariantList args{m_handle, lType, sName, 0, 0};
    CheckImfResult(ImfCall("QXSaveDiagramAs", args));
    if (returnCopy) {
      if (!ency) qx::com::raiseError(qx::com::ObjectVariableNotSet);
      *copy = ency->GetCurrentDiagram();
    }
  }
}

void Diagram::SaveAs(const QString& sName, qint32 lType) { saveAs("SaveAs", sName, lType, false, nullptr); }

qx::com::ObjectRef Diagram::SaveAs2(const QString& sName, qint32 lType) {
  qx::com::ObjectRef copy;
  saveAs("SaveAs2", sName, lType, true, &copy);
  return copy;
}

void Diagram::Delete() {
  qx::com::Ptr<Encyclopedia> ency = checkValid("Delete");
  if (ReadOnly()) RaiseError(QXERR_OPENEDASREADONLY, procedure("Delete"), LocalString(kDeleteReadOnlyText));
  // Set before anything is deleted, so that a close notification arriving meanwhile makes
  // AfterDiagramClosed return early and ReleaseDiagram does not delete a second time.
  m_deleted = true;
  ency->RemoveDiagramFromCollection(this);
  if (!isOpen()) {
    // Type and name come from the definition, so they are read before it is closed and dropped
    // below.
    const qint32 type = QXType();
    const qint32 id = m_ddId;
    const QString itemName = name();
    // The first argument is -1 to enter the region and 0 to leave it.
    QVariantList enter{-1, kCriticalRegionNetId};
    CheckImfResult(ImfCall("QXCriticalRegion", enter));
    bool deleted = false;
    qint32 leaveResult = 0;
    {
      // The region is left on every way out, the failing ones included.
      const auto leave = qScopeGuard([&] {
        try {
          QVariantList args{0, kCriticalRegionNetId};
          leaveResult = ImfCall("QXCriticalRegion", args);
        } catch (const qx::com::ComError&) {
          // Marks a leave call that raised; the check after the block then skips the result. A
          // failed delete is reported ahead of a failed leave.
          leaveResult = -1;
        }
      });
      if (m_def) {
        m_def->CloseDefinition();
        m_def.reset();
      }
      qint32 flags = 1;
      deleted = engineRequests().DeleteEntity(kClassDiagram, type, id, itemName, flags);
    }
    if (!deleted)
      qx::com::raiseError(kDeleteFailedNumber, LocalString(kDeleteFailedText), QStringLiteral("QX Object Model"));
    if (leaveResult != -1) CheckImfResult(leaveResult);
  } else {
    QVariantList args{m_handle};
    CheckImfResult(ImfCall(imf("QXDeleteDiagram"), args));
    m_dgxMode = false;
  }
  // With the handle gone, ReleaseDiagram lets the symbols go without closing the deleted diagram.
  // The Encyclopedia is cleared last because releasing the symbols needs it, and from then on the
  // destructor does nothing.
  m_handle = 0;
  ReleaseDiagram();
  m_parent = qx::com::WeakPtr<Encyclopedia>();
}

// ---- drops and representational consistency ------------------------------------------------

void Diagram::drop(const QByteArray& list, qint32 x, qint32 y) {
  const qint32 point[2] = {x, y};
  qxdesign().QXS_DgmDrop(m_handle, list, point);
  // What was dropped changed the open diagram: the next Save writes it.
  if (isOpen()) m_modified = true;
}

void Diagram::AcceptDropOfObjectAt(const qx::com::ObjectRef& r_obj, qint32& ptX, qint32& ptY) {
  try {
    QObject* obj = r_obj.get();
    QString list;
    if (qobject_cast<Diagram*>(obj) || qobject_cast<Definition*>(obj)) {
      // A single object gives, for example, "001;0000000123,01,0005", with a semicolon after the
      // count.
      list = QStringLiteral("001;") + dropEntryOf(QVariant::fromValue(r_obj));
    } else if (qobject_cast<qx::com::Collection*>(obj) || qobject_cast<QXObjects*>(obj)) {
      const auto* collection = qobject_cast<qx::com::Collection*>(obj);
      const qint32 count = collection ? collection->Count() : qobject_cast<QXObjects*>(obj)->Count();
      // A list has a comma after its count: two items give
      // "002,0000000005,01,0003,0000000009,03,0012".
      list = QStringLiteral("%1,").arg(count, 3, 10, QLatin1Char('0'));
      QStringList entries;
      for (const QVariant& item : qx::com::enumerate(QVariant::fromValue(r_obj))) entries << dropEntryOf(item);
      list += entries.join(QLatin1Char(','));
    } else {
      // A single object of another kind, a lone Symbol included, is ignored, although symbols are
      // accepted as items of a list.
      return;
    }
    drop(list.toUtf8(), ptX, ptY);
  } catch (const qx::com::ComError&) {
    // A drop that cannot be made ends quietly.
  }
}

void Diagram::AcceptDropOfObject(const qx::com::ObjectRef& r_obj) {
  // Without a point from the caller, -1 is passed for both coordinates.
  qint32 x = -1;
  qint32 y = -1;
  AcceptDropOfObjectAt(r_obj, x, y);
}

void Diagram::AcceptDropOfTypeAt(qint32 v_lngClass, qint32 v_lngType, qint32& ptX, qint32& ptY) {
  if ((v_lngClass != 1 && v_lngClass != 3) || v_lngType <= 0) return;
  try {
    // A type has no stored object yet, so the id is 0: class 3 and type 12 give
    // "001;0000000000,03,0012".
    drop((QStringLiteral("001;") + dropEntry(0, v_lngClass, v_lngType)).toUtf8(), ptX, ptY);
  } catch (const qx::com::ComError&) {
    // A drop that cannot be made ends quietly.
  }
}

void Diagram::AcceptDropOfType(qint32 v_lngClass, qint32 v_lngType) {
  qint32 x = -1;
  qint32 y = -1;
  AcceptDropOfTypeAt(v_lngClass, v_lngType, x, y);
}

qint32 Diagram::RefreshForRepresentationalConsistency() {
  // A closed diagram answers 1 without a library call, while TriggerInitializeEvent answers 0 in
  // the same case.
  if (!isOpen()) return 1;
  return qxdesign().RefreshForRepresentationalConsistency3(m_handle, 0, 0, libraryFlag(m_dgxMode));
}

qint32 Diagram::TriggerInitializeEvent() {
  if (!isOpen()) return 0;
  return qxdesign().DesignWndInit2(m_handle, 0, 0, libraryFlag(m_dgxMode));
}

qint32 Diagram::RefreshForRepresentationalConsistency2(const QString& strNewDefDDIDsAsCsv) {
  if (!isOpen()) return 1;
  return qxdesign().RefreshForRepresentationalConsistency7(m_handle, 0, 0, libraryFlag(m_dgxMode),
                                                           strNewDefDDIDsAsCsv.toUtf8());
}

void Diagram::ShowRepConInconsistencies() {
  qint32 h = m_handle;
  qxdesign().ShowRepConInconsistencies2(h, -1, nullptr);
}

qint16 Diagram::RepConInconsistenciesXML(const QString& v_strFilename) {
  qint32 h = m_handle;
  // The named array keeps the bytes alive while the library reads them through constData.
  const QByteArray file = v_strFilename.toUtf8();
  return qxdesign().ShowRepConInconsistencies2(h, 0, file.constData());
}

}  // namespace qx::main
