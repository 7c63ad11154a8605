/*
 * Wraps one encyclopedia definition: it opens, reads, changes, saves and deletes it through engine
 * calls. The state is an id (m_ddId), an engine handle that is 0 while closed, the read-only mark
 * and a weak link to the Encyclopedia that lists the wrapper. OpenDefinition or CreateDefinition
 * gets the handle, and the members that read or write the item check it first. Engine calls take a
 * QVariantList whose output slots are read back afterwards, and CheckImfResult is given the result
 * codes that are not handled on the spot.
 */
#include "main/objectmodel/Definition.h"

#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/EngineInterface.h"
#include "main/infrastructure/EngineLibrary.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/MetaModelReads.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <QByteArray>
#include <QScopeGuard>

#include <cstdint>

namespace qx::main {

namespace {

// Object-model errors (QXModelerErrors) and their description strings.
constexpr qint32 QXERR_REQUIREDPROPERTYABSENT = 8192;
constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_OBJECTISLOCKED = 8205;
constexpr qint32 QXERR_OPENEDASREADONLY = 8206;
constexpr qint32 QXERR_OBJECTISBEINGEDITED = 8213;
constexpr qint32 kInvalidObjectText = 49;
constexpr qint32 kDeleteReadOnlyText = 50;
constexpr qint32 kLockedText = 51;
constexpr qint32 kSaveReadOnlyText = 53;
constexpr qint32 kDeleteRefusedText = 170;
constexpr qint32 kDeleteFailedText = 171;
constexpr qint32 kDeleteFailedCodeText = 172;
constexpr qint32 kRequiredPropertyText = 173;
constexpr qint32 kBeingEditedText = 453;
constexpr qint32 kNamePropertyText = 55375;
constexpr qint32 kUpdateDatePropertyText = 55822;
constexpr qint32 kUpdateTimePropertyText = 55823;

// Engine result codes.
constexpr qint32 IME_DEFOPENFAILED = 61;
constexpr qint32 IME_DEFNOSUCHATTR = 73;
constexpr qint32 IME_DEFDELFAILED = 74;

// Bits of a property's edit flags: the first selects the properties CreateDefinition fills with
// defaults, the second those Save insists on.
constexpr qint32 EDITFLAG_DEFAULT = 8;
constexpr qint32 EDITFLAG_REQUIRED = 1024;

constexpr qint32 kNameMax = 81;
constexpr qint32 kValueMax = 32768;
constexpr qint32 kMetricMax = 4000;
constexpr qint32 kStatusMessageMax = 256;
constexpr qint32 kLockMessageMax = 200;
constexpr qint32 kDeleteMessageMax = 513;
constexpr qint32 kCreationRegion = 8301;

// Builds the source text of an error, for example "Definition.Save" from "Save".
QString source(const char* member) { return QStringLiteral("Definition.") + QLatin1String(member); }

using BeingEditedFn = int16_t (*)(int32_t);
using OpenLockInheritFn = int32_t (*)(int32_t, int32_t*, int32_t*, int32_t, int32_t, char*, int32_t);

// The metamodel properties of the item, in the metamodel's order.
QList<qx::com::ObjectRef> metaProperties(const qx::com::ObjectRef& metaItem) {
  return metaModelReads().MetaProperties(metaItem);
}

}  // namespace

// No exception may leave a destructor, so errors on closing are only logged. The wrapper is taken
// out of the collection even after a failed close, but not while the encyclopedia is terminating.
Definition::~Definition() {
  Encyclopedia* ency = m_ency.get();
  if (!ency) return;  // a detached wrapper ends without engine calls
  try {
    ReleaseDefinition();
  } catch (const qx::com::ComError& e) {
    WriteLog(QStringLiteral("Definition %1: closing at its end failed: %2 - %3").arg(m_ddId).arg(e.number()).arg(e.description()));
  } catch (const std::exception& e) {
    WriteLog(QStringLiteral("Definition %1: closing at its end failed: %2").arg(m_ddId).arg(QString::fromLocal8Bit(e.what())));
  } catch (...) {
    WriteLog(QStringLiteral("Definition %1: closing at its end failed").arg(m_ddId));
  }
  if (!ency->isTerminating()) ency->RemoveDefinitionFromCollection(this);
}

// ---- state ------------------------------------------------------------------------------

void Definition::SetEncyclopedia(Encyclopedia* ency) { m_ency = ency; }
Encyclopedia* Definition::GetEncyclopedia() const { return m_ency.get(); }

// Both parts are needed: a handle counts for nothing once the encyclopedia has gone.
bool Definition::isOpen() const { return m_ency.get() && m_handle != 0; }

// Guard at the start of members that need the handle; raises 8194 with the member's name as
// source.
void Definition::checkOpen(const char* member) const {
  if (!isOpen()) RaiseError(QXERR_INVALIDOBJECT, source(member), LocalString(kInvalidObjectText));
}

qx::com::ObjectRef Definition::encyclopedia() const {
  // Needs the encyclopedia only, so it also answers for a closed definition.
  if (!m_ency.get()) RaiseError(QXERR_INVALIDOBJECT, source("Encyclopedia"), LocalString(kInvalidObjectText));
  return qx::com::ObjectRef(m_ency.lock());
}

bool Definition::ReadOnly() {
  checkOpen("ReadOnly");
  return m_readOnly;
}

// ---- opening and closing ----------------------------------------------------------------

void Definition::OpenDefinition() {
  Encyclopedia* ency = m_ency.get();
  if (!ency) RaiseError(QXERR_INVALIDOBJECT, source("OpenDefinition"), LocalString(kInvalidObjectText));
  // A read-only opening takes no lock, so the checks for an edit in progress and for a locked item
  // are skipped. The engine puts the handle into args[1].
  if (ency->IsOpeningReadOnly()) {
    QVariantList args{m_ddId, 0};
    CheckImfResult(ImfCall("QXOpenDefinition", args));
    m_handle = args[1].toInt();
    m_readOnly = true;
    return;
  }
  // One byte more than kLockMessageMax (200), which leaves room for a terminating null.
  QByteArray message(201, ' ');
  // Asked before the lock is tried, so that an item being edited gives its own error, 8213, and
  // not the one for a locked item.
  if (editLibraryFunction<BeingEditedFn>("bIsItemBeingEdited")(m_ddId) != 0)
    RaiseError(QXERR_OBJECTISBEINGEDITED, source("OpenDefinition"), LocalString(kBeingEditedText));
  // The engine writes through pointers to these copies. m_handle takes the new handle only after
  // the result has been checked, so a refused opening leaves the member as it was.
  int32_t id = m_ddId;
  int32_t handle = m_handle;
  const int32_t rc = engineLibraryFunction<OpenLockInheritFn>("OpenLockDefinitionInheritInner")(
      1, &id, &handle, 1, 1, message.data(), kLockMessageMax);
  // Code 61 is handled before CheckImfResult so that the engine's own message reaches the user.
  // qstrnlen keeps the read inside the buffer, and an empty message is replaced by the general
  // text for a locked item.
  if (rc == IME_DEFOPENFAILED) {
    QString text = TrimAtNull(QString::fromUtf8(message.constData(), qstrnlen(message.constData(), message.size())));
    if (text.isEmpty()) text = LocalString(kLockedText);
    RaiseError(QXERR_OBJECTISLOCKED, source("OpenDefinition"), text);
  }
  CheckImfResult(rc);
  m_handle = handle;
  // With this option the status is not asked for, and the definition counts as writable.
  if (commandLineOptions().gNoOMStatusChecks) {
    m_readOnly = false;
    return;
  }
  QVariantList args{m_handle, QString(), kStatusMessageMax};
  // Inverted sense: 0 means frozen or checked out. Never raised.
  m_readOnly = ImfCall("QXFrozenOrCheckedOut", args) == 0;
}

void Definition::CloseDefinition() {
  if (!isOpen()) return;
  QVariantList args{m_handle};
  CheckImfResult(ImfCall("QXCloseDefinition", args));
  // Cleared only after the engine has accepted the close. If it reports an error, the wrapper
  // still counts as open.
  m_handle = 0;
}

void Definition::ReleaseDefinition() {
  if (isOpen()) CloseDefinition();
}

// ---- identity and fields ----------------------------------------------------------------

QString Definition::AuditID() { return GetField(DEFNFLD_QXAUDITID); }

bool Definition::Locked() { return IsTrueText(GetField(DEFNFLD_QXLOCK)); }

QString Definition::name() {
  checkOpen("Name");
  // Early-bound where the engine object offers its interface: lists read every item's name.
  qint32 handle = m_handle;
  // Both branches ask the engine for the same name with the same maximum length. Without the
  // interface the call goes by member name, and the text comes back in args[1].
  if (qx::engine::ImfInterface* imf = imfInterfaceOf(state().gImfEngine.get())) {
    QString name;
    CheckImfResult(imf->QXGetDefinitionName(handle, name, kNameMax));
    return name;
  }
  QVariantList args{handle, QString(), kNameMax};
  CheckImfResult(ImfCall("QXGetDefinitionName", args));
  return args[1].toString();
}

qint32 Definition::QXType() {
  checkOpen("QXType");
  QVariantList args{m_handle, 0};
  CheckImfResult(ImfCall("QXGetDefinitionType", args));
  return args[1].toInt();
}

qint32 Definition::RealQXClass() {
  checkOpen("RealQXClass");
  QVariantList args{m_handle, 0};
  CheckImfResult(ImfCall("QXGetDefinitionClass", args));
  return args[1].toInt();
}

// The metamodel is keyed in two steps, first by class and then by type within that class, so both
// numbers are read from the open definition.
qx::com::ObjectRef Definition::MetaItem() {
  checkOpen("MetaItem");
  const qint32 type = QXType();
  const qint32 qxClass = RealQXClass();
  const qx::com::ObjectRef metaModel = m_ency.get()->metaModel();
  const qx::com::ObjectRef metaClass = metaModelReads().ClassByKey(metaModel, qxClass);
  return metaModelReads().ItemByKey(metaClass, type);
}

QString Definition::TypeName() { return metaModelReads().TypeName(MetaItem()); }

QString Definition::UpdateDate() { return GetProperty(LocalString(kUpdateDatePropertyText)); }
QString Definition::UpdateTime() { return GetProperty(LocalString(kUpdateTimePropertyText)); }

QString Definition::GetField(qint32 FieldID) {
  checkOpen("GetField");
  QVariantList args{m_handle, FieldID, QString(), kValueMax};
  CheckImfResult(ImfCall("QXGetDefinitionField", args));
  return args[2].toString();
}

void Definition::SetField(qint32 FieldID, const QString& value) {
  checkOpen("SetField");
  QVariantList args{m_handle, FieldID, value};
  CheckImfResult(ImfCall("QXSetDefinitionField", args));
}

QString Definition::GetProperty(const QString& propName) {
  checkOpen("GetProperty");
  // The name is not read as an attribute: a request for the localized name property, in any letter
  // case, goes to name().
  if (propName.compare(LocalString(kNamePropertyText), Qt::CaseInsensitive) == 0) return name();
  QVariantList args{m_handle, propName, QString(), kValueMax};
  const qint32 rc = ImfCall("QXGetAttribute", args);
  // 73: the definition has no such property; what the engine left is the answer.
  if (rc != IME_DEFNOSUCHATTR) CheckImfResult(rc);
  return args[2].toString();
}

void Definition::SetProperty(const QString& propName, const QString& value) {
  checkOpen("SetProperty");
  QVariantList args{m_handle, propName, value};
  CheckImfResult(ImfCall("QXSetAttribute", args));
}

QString Definition::GetMetric(qint32 Metric) {
  // Takes the length that getMetric writes back, which this caller did not ask for.
  QVariant chars;
  return getMetric(Metric, {}, &chars, {});
}
QString Definition::GetMetric(qint32 Metric, const QVariant& FieldType) {
  QVariant chars;
  return getMetric(Metric, FieldType, &chars, {});
}
QString Definition::GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars) {
  return getMetric(Metric, FieldType, &NbrChars, {});
}
QString Definition::GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars, const QVariant& NbrDec) {
  return getMetric(Metric, FieldType, &NbrChars, NbrDec);
}

namespace {
// An optional numeric argument: its value, or the default when omitted or Missing.
qint32 optionalLong(const QVariant& v, qint32 fallback) {
  // Only an omitted argument gets the fallback; an explicit 0 is passed on as 0.
  if (!v.isValid() || qx::vb::IsMissing(v)) return fallback;
  return qx::vb::CLng(v);
}
}  // namespace

// The definition has to be open, although the engine call takes its id and not the handle.
// NbrChars is both input and output.
QString Definition::getMetric(qint32 Metric, const QVariant& FieldType, QVariant* NbrChars, const QVariant& NbrDec) {
  checkOpen("GetMetric");
  qint32 chars = optionalLong(*NbrChars, 0);
  // An omitted or zero length becomes 4000, and the caller's variable is set to it. A length of 10
  // is passed on as 10 and left alone. The result buffer is 4000 characters in both cases.
  if (chars == 0) {
    chars = kMetricMax;
    *NbrChars = chars;
  }
  QVariantList args{m_ddId, Metric, optionalLong(FieldType, FLDTYPAUTO), chars, optionalLong(NbrDec, 0), QString(),
                    kMetricMax};
  CheckImfResult(ImfCall("QXGetEntityMetricValue", args));
  return qx::vb::Trim(args[5].toString());
}

// ---- freeze and check-out -----------------------------------------------------------------

bool Definition::Frozen() {
  checkOpen("Frozen");
  // The mark has no flag of its own here: a definition is frozen when the property naming who
  // froze it is not empty. CheckedOut works the same way.
  return !GetProperty(QStringLiteral("Frozen by")).isEmpty();
}

bool Definition::CheckedOut() {
  checkOpen("CheckedOut");
  return !GetProperty(QStringLiteral("Checked out by")).isEmpty();
}

void Definition::setFrozen(bool value) {
  checkOpen("Frozen");
  // The current state is read while the definition is still open, because changeMark closes it
  // before it acts.
  changeMark(value, Frozen(), ACTION_FREEZE, ACTION_UNFREEZE, source("Frozen"));
}

void Definition::setCheckedOut(bool value) {
  checkOpen("CheckedOut");
  changeMark(value, CheckedOut(), ACTION_CHECKOUT, ACTION_CHECKIN, source("CheckedOut"));
}

void Definition::changeMark(bool value, bool current, qint32 setAction, qint32 clearAction, const QString&) {
  // Setting a mark that is already in the wanted state does nothing, so the definition is neither
  // closed nor reopened.
  if (value == current) return;
  const qint32 action = value ? setAction : clearAction;
  const bool reopen = m_handle != 0;
  // The action goes by id, with this wrapper's handle given up first. Freezing an open, unfrozen
  // item closes it, sends ACTION_FREEZE and opens it again, and that opening works out m_readOnly
  // afresh.
  if (reopen) CloseDefinition();
  QVariantList args{m_ddId, action};
  // A refused action leaves the wrapper closed: members that need it open raise 8194.
  CheckImfResult(ImfCall("QXFreezeOrCheckOut", args));
  if (reopen) OpenDefinition();
}

// ---- creation, saving, deletion -------------------------------------------------------------

void Definition::CreateDefinition(const QString& defName, qint32 type) {
  // The order matters: lock the encyclopedia, enter the critical region, create, fill in defaults,
  // save, close, and open again under the id the save returned. An error at any step leaves
  // through the guard below.
  if (!m_ency.get()) RaiseError(QXERR_INVALIDOBJECT, source("CreateDefinition"), LocalString(kInvalidObjectText));
  bool locked = false;
  bool inRegion = false;
  // Leaves the critical region and unlocks the encyclopedia on every way out; the first error
  // met travels on unchanged.
  const auto release = qScopeGuard([&]() noexcept {
    try {
      // Each flag is set only after its step succeeded, so only what was really taken is undone,
      // in reverse order. The two try blocks are separate so that a failure to leave the region
      // does not prevent the unlocking. Nothing may be thrown here, as another error may already
      // be on its way.
      if (inRegion) {
        QVariantList args{0, kCreationRegion};
        ImfCall("QXCriticalRegion", args);
      }
    } catch (...) {
      WriteLog(QStringLiteral("Definition.CreateDefinition: leaving the critical region failed"));
    }
    try {
      if (locked) {
        QVariantList args;
        ImfCall("QXCloseUnlockEncyclopedia", args);
      }
    } catch (...) {
      WriteLog(QStringLiteral("Definition.CreateDefinition: unlocking the encyclopedia failed"));
    }
  });
  {
    QVariantList args;
    CheckImfResult(ImfCall("QXOpenLockEncyclopedia", args));
    locked = true;
  }
  {
    QVariantList args{-1, kCreationRegion};
    CheckImfResult(ImfCall("QXCriticalRegion", args));
    inRegion = true;
  }
  {
    QVariantList args{defName, type, 0};
    CheckImfResult(ImfCall("QXCreateDefinition", args));
    m_handle = args[2].toInt();
  }
  // Comes after the creation because MetaItem reads the type and class through the new handle.
  for (const qx::com::ObjectRef& prop : metaProperties(MetaItem())) {
    if (!(metaModelReads().EditFlags(prop) & EDITFLAG_DEFAULT)) continue;
    const QString propName = metaModelReads().PropertyName(prop);
    // Stays 0 for a property that is not a key, which therefore gets its default in any case. A
    // key property gets it only when empty: one that already has 5 characters keeps them.
    qint32 length = 0;
    if (metaModelReads().Key(prop)) {
      QVariantList args{m_handle, propName, 0};
      CheckImfResult(ImfCall("QXGetAttributeLength", args));
      length = args[2].toInt();
    }
    if (length == 0) {
      QVariantList args{m_handle, propName, metaModelReads().Default(prop)};
      CheckImfResult(ImfCall("QXSetAttribute", args));
    }
  }
  m_readOnly = false;
  qint32 newId = 0;
  {
    QVariantList args{m_handle, 0};
    CheckImfResult(ImfCall("QXSaveDefinition", args));
    newId = args[1].toInt();
  }
  {
    QVariantList args{m_handle};
    ImfCall("QXCloseDefinition", args);  // its result is not looked at
  }
  // The handle used for creating is closed by now. This one belongs to the saved definition,
  // opened and locked by its new id.
  QVariantList args{-1, newId, 0};
  CheckImfResult(ImfCall("QXOpenLockDefinition", args));
  m_handle = args[2].toInt();
}

void Definition::Save() {
  checkOpen("Save");
  if (ReadOnly()) RaiseError(QXERR_OPENEDASREADONLY, source("Save"), LocalString(kSaveReadOnlyText));
  // Id 0 marks a definition not saved before; only then are the required properties checked.
  if (m_ddId == 0) {
    for (const qx::com::ObjectRef& prop : metaProperties(MetaItem())) {
      if (!(metaModelReads().EditFlags(prop) & EDITFLAG_REQUIRED)) continue;
      const QString propName = metaModelReads().PropertyName(prop);
      QVariantList args{m_handle, propName, QString(), kValueMax};
      const qint32 rc = ImfCall("QXGetAttribute", args);
      // A property the engine does not know (73) and one with an empty value both count as absent
      // and raise 8192. Other codes fall through to CheckImfResult.
      if (rc == IME_DEFNOSUCHATTR || (rc == 0 && args[2].toString().isEmpty()))
        RaiseError(QXERR_REQUIREDPROPERTYABSENT, source("Save"),
                   LocalString(kRequiredPropertyText) + u'"' + propName + u'"');
      CheckImfResult(rc);
    }
  }
  QVariantList args{m_handle, 0};
  CheckImfResult(ImfCall("QXSaveDefinition", args));
  const qint32 newId = args[1].toInt();
  // The first save can change the id, for example from 0 to 57. The collection is then told both
  // numbers, so m_ddId may be overwritten only after RekeyDefinition has run.
  if (newId != m_ddId) {
    m_ency.get()->RekeyDefinition(m_ddId, newId, this);
    m_ddId = newId;
  }
}

void Definition::Delete() {
  checkOpen("Delete");
  if (ReadOnly()) RaiseError(QXERR_OPENEDASREADONLY, source("Delete"), LocalString(kDeleteReadOnlyText));
  QVariantList args{m_handle, QString(), kDeleteMessageMax};
  const qint32 rc = ImfCall("QXDeleteDefinitionDeep", args);
  if (rc == 0) {
    // The engine's handle ended with the deletion, so it is cleared and not closed. Without an
    // encyclopedia the wrapper is detached: members that need it open raise 8194, and the
    // destructor returns at once.
    m_handle = 0;
    Encyclopedia* ency = m_ency.get();
    ency->RemoveDefinitionFromCollection(this);
    m_ency = nullptr;
    return;
  }
  // After a refusal the handle and the collection entry stay, which is why name() can still be
  // read for the message. Code 74 adds the engine's own explanation, other codes add their number.
  const QString crlf = QStringLiteral("\r\n");
  QString description;
  if (rc == IME_DEFDELFAILED)
    description = crlf + LocalString(kDeleteRefusedText) + QString::number(m_ddId) + QStringLiteral(" - '") + name() +
                  crlf + crlf + args[1].toString();
  else
    description = crlf + LocalString(kDeleteFailedText) + QString::number(m_ddId) + QStringLiteral(" - '") + name() +
                  LocalString(kDeleteFailedCodeText) + QString::number(rc);
  // The number is the same for both kinds of failure: vbObjectError plus 4170 (4096 + 74). Only
  // the description tells them apart.
  throw qx::com::ComError(qx::com::vbObjectError + 4096 + IME_DEFDELFAILED, description, QStringLiteral("QX Object Model"));
}

}  // namespace qx::main
