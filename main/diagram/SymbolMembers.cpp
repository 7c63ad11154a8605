// Symbol: selection, show, connect, delete and save; properties, metrics and related objects.
#include "main/diagram/Symbol.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaProperty.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/OfCollection.h"
#include "main/objectmodel/QXObjects.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

#include <QScopeGuard>

namespace qx::main {

namespace {

constexpr qint32 QXERR_REQUIREDPROPERTYABSENT = 8192;
constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_BADDDID = 8195;
constexpr qint32 QXERR_DIAGRAMNOTOPEN = 8198;
constexpr qint32 QXERR_DIAGRAMNOTSAME = 8201;
constexpr qint32 QXERR_OPENEDASREADONLY = 8206;
constexpr qint32 kNoParentText = 105;
constexpr qint32 kNotOpenText = 106;
constexpr qint32 kNotSameDiagramText = 107;
constexpr qint32 kDeleteReadOnlyText = 108;
constexpr qint32 kNoIdText = 110;
constexpr qint32 kSaveReadOnlyText = 111;
constexpr qint32 kRequiredPropertyText = 390;

constexpr qint32 IME_DEFNOSUCHATTR = 73;
constexpr qint32 EDITFLAG_REQUIRED = 1024;
constexpr qint32 RELCONNSTART = 6;
constexpr qint32 RELCONNEND = 8;
constexpr qint32 RELSHOWTO = 4;
constexpr qint32 kRelatedItemsList = 4;
constexpr qint32 kMetricMax = 4000;
constexpr qint32 kValueMax = 32768;

QString procedure(const char* member) { return QStringLiteral("Symbol.") + QLatin1String(member); }

// The source is always "Symbol." plus the member name, and the description comes from the local
// string table under the text number.
[[noreturn]] void raise(qint32 number, const char* member, qint32 text) {
  RaiseError(number, procedure(member), LocalString(text));
}

// An invalid variant and a VB missing argument both count as left out. A value that is passed, 0
// included, goes through CLng.
qint32 optionalLong(const QVariant& v, qint32 fallback) {
  if (!v.isValid() || qx::vb::IsMissing(v)) return fallback;
  return qx::vb::CLng(v);
}

}  // namespace

// ---- selection, show, connect, delete and save ------------------------------------------------

void Symbol::checkSelectable(const char* member) const {
  checkValid(member);
  // A quietly opened diagram has no selection and no view.
  if (m_diagram->DGXMode()) raise(QXERR_INVALIDOBJECT, member, kNoParentText);
}

bool Symbol::Selected() {
  checkSelectable("Selected");
  checkOpen("Selected");
  // The third argument is the engine's output slot; the 0 here is only a placeholder until the
  // call overwrites it.
  QVariantList args{diagramHandle(), m_handle, 0};
  CheckImfResult(ImfCall("QXGetSymbolSelectState", args));
  return args[2].toInt() != 0;
}

void Symbol::setSelected(bool value) {
  checkSelectable("Selected");
  checkOpen("Selected");
  QVariantList args{diagramHandle(), m_handle, value ? 1 : 0};
  CheckImfResult(ImfCall("QXSetSymbolSelectState", args));
}

void Symbol::Show() {
  checkSelectable("Show");
  if (diagramHandle() == 0) raise(QXERR_DIAGRAMNOTOPEN, "Selected", kNotOpenText);
  QVariantList args{diagramHandle(), m_handle};
  CheckImfResult(ImfCall("QXMakeSymbolVisible", args));
}

void Symbol::connectLine(const char* member, const qx::com::ObjectRef& line, qint32 relation) {
  checkValid(member);
  // Raises 91 for Nothing and 438 for an object that is no Symbol, before anything is read from
  // the line.
  Symbol& lineSymbol = wrapperOf<Symbol>(line);
  const qint32 lineHandle = lineSymbol.Handle();
  // The engine joins symbols by handle, so both this symbol and the line must have one; a symbol
  // known only by its definition has handle 0.
  if (lineHandle == 0 || m_handle == 0) raise(QXERR_DIAGRAMNOTOPEN, member, kNotOpenText);
  // Symbol handles are unique only within one diagram: a line of another diagram would name
  // some other symbol of this one.
  const qx::com::ObjectRef lineDiagram = lineSymbol.diagram();
  // Compares the wrapper objects themselves, not their ids, so both symbols must hold the very
  // same Diagram object.
  if (lineDiagram.get() != m_diagram.get()) raise(QXERR_DIAGRAMNOTSAME, member, kNotSameDiagramText);
  QVariantList args{diagramHandle(), relation, m_handle, lineHandle};
  CheckImfResult(ImfCall(imf("QXConnectNodeSymToLineSym").constData(), args));
  markDiagramModified();
}

void Symbol::ConnectFrom(const qx::com::ObjectRef& Line) { connectLine("ConnectTo", Line, RELCONNEND); }
void Symbol::ConnectTo(const qx::com::ObjectRef& Line) { connectLine("ConnectTo", Line, RELCONNSTART); }

// Removes the symbol from the open diagram through the engine, then detaches this wrapper. The
// checks for a parent, an open diagram and write access come before the engine call, so a refused
// delete leaves the wrapper as it was.
void Symbol::Delete() {
  checkParent("Delete");
  const qint32 hDgm = diagramHandle();
  if (hDgm == 0) raise(QXERR_DIAGRAMNOTOPEN, "Delete", kNotOpenText);
  if (m_diagram->ReadOnly()) raise(QXERR_OPENEDASREADONLY, "Delete", kDeleteReadOnlyText);
  QVariantList args{hDgm, m_handle};
  CheckImfResult(ImfCall(imf("QXDeleteSymbol").constData(), args));
  // Detached from here on: no handle, out of the diagram's cache, no parent.
  const qx::com::Ptr<Diagram> parentDiagram = m_diagram;
  // The local pointer holds its own reference, so the diagram stays alive through the calls below
  // and past the reset of m_diagram.
  parentDiagram->markModified();
  m_handle = 0;
  parentDiagram->RemoveSymbolFromCollection(qx::com::ObjectRef(this));
  m_diagram.reset();
}

// Saves along one of two paths: without a handle the definition is saved in the symbol's place,
// otherwise the engine saves the symbol in its diagram. The check for required properties runs
// only for a symbol that has a handle but no stored identity yet.
void Symbol::Save() {
  checkValid("Save");
  if (m_diagram->ReadOnly()) raise(QXERR_OPENEDASREADONLY, "Save", kSaveReadOnlyText);
  if (m_handle == 0) {
    m_def->Save();
    // Taken again after the save, so that the symbol follows the identity the definition holds
    // now.
    m_ddId = m_def->ddId();
    return;
  }
  if (m_ddId == 0) {
    // A symbol made through this wrapper and never saved: every required property is set.
    QString value;
    for (const qx::com::Ptr<MetaProperty>& prop : wrapperOf<qx::main::MetaItem>(MetaItem()).propertyList()) {
      // EditFlags is a bit set, so other bits may accompany 1024; properties without that bit are
      // not read at all.
      if ((prop->EditFlags() & EDITFLAG_REQUIRED) == 0) continue;
      const QString propName = prop->name();
      try {
        // An attribute the engine does not know reads as empty text here, so a required one then
        // counts as absent.
        value = GetProperty(propName);
      } catch (const qx::com::ComError&) {
        // The value read before stands in.
      }
      if (value.isEmpty())
        RaiseError(QXERR_REQUIREDPROPERTYABSENT, procedure("Save"),
                   FormatLocalString(LocalString(kRequiredPropertyText), {propName}));
    }
  }
  QVariantList args{diagramHandle(), m_handle, 0};
  CheckImfResult(ImfCall(imf("QXSaveSymbol").constData(), args));
}

// ---- properties, metrics and related objects --------------------------------------------------

QString Symbol::GetProperty(const QString& name) {
  checkValid("GetProperty");
  // The name has its own accessor and is answered there in any letter case, whether or not the
  // symbol has a handle.
  if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) return this->name();
  if (m_handle == 0) return m_def->GetProperty(name);
  // The engine writes the value into the fourth argument; the fifth passes the limit of 32768 for
  // it.
  QVariantList args{diagramHandle(), m_handle, name, QString(), kValueMax};
  const qint32 rc = ImfCall(imf("QXGetSymAttribute").constData(), args);
  // An unknown attribute is no error for the caller and reads as empty text, so this code is
  // sorted out before the general check.
  if (rc == IME_DEFNOSUCHATTR) return QString();
  CheckImfResult(rc);
  return args[3].toString();
}

QString Symbol::GetMetric(qint32 Metric) {
  // The width that getMetric writes back needs somewhere to go; a caller of this form never sees
  // it.
  QVariant chars;
  return getMetric(Metric, {}, &chars, {});
}
QString Symbol::GetMetric(qint32 Metric, const QVariant& FieldType) {
  QVariant chars;
  return getMetric(Metric, FieldType, &chars, {});
}
QString Symbol::GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars) {
  return getMetric(Metric, FieldType, &NbrChars, {});
}
QString Symbol::GetMetric(qint32 Metric, const QVariant& FieldType, QVariant& NbrChars, const QVariant& NbrDec) {
  return getMetric(Metric, FieldType, &NbrChars, NbrDec);
}

// Does the work for the GetMetric overloads, which differ only in the arguments they leave out.
// NbrChars must not be null, as it is read at once and may be written.
QString Symbol::getMetric(qint32 Metric, const QVariant& FieldType, QVariant* NbrChars, const QVariant& NbrDec) {
  checkValid("GetMetric");
  qint32 chars = optionalLong(*NbrChars, 0);
  // A width of 0 or one left out becomes 4000, and the caller's variable is set to match. A call
  // with 20 keeps 20.
  if (chars == 0) {
    chars = kMetricMax;
    *NbrChars = chars;
  }
  // The value comes back in the sixth argument. The last one stays at 4000 even when fewer
  // characters are asked for.
  QVariantList args{ddId(), Metric, optionalLong(FieldType, FLDTYPAUTO), chars, optionalLong(NbrDec, 0), QString(),
                    kMetricMax};
  CheckImfResult(ImfCall("QXGetEntityMetricValue", args));
  return qx::vb::Trim(args[5].toString());
}

qx::com::ObjectRef Symbol::GetPropertyAsCollection(const QString& Propname) {
  checkValid("GetPropertyAsCollection");
  auto list = qx::com::makePtr<OfCollection>();
  list->Initialize(qx::com::ObjectRef(this), Propname);
  return qx::com::ObjectRef(list);
}

qx::com::ObjectRef Symbol::GetRelatedObjects(qint32 RelType) {
  checkValid("GetRelatedObjects");
  // An open symbol's identity is the engine's (field 42): a new symbol has stored ddId 0.
  const qint32 id = ddId();
  // Related items are looked up by identity, so a symbol with id 0 has nothing to search from.
  if (id == 0) raise(QXERR_BADDDID, "GetRelatedObjects", kNoIdText);
  auto list = qx::com::makePtr<QXObjects>();
  // m_ency is locked only for this statement; the temporary strong reference keeps the raw pointer
  // valid during the call.
  list->SetEncyclopedia(m_ency.lock().get());
  list->Init(kRelatedItemsList, id, nullptr, RelType, QString());
  return qx::com::ObjectRef(list);
}

qx::com::ObjectRef Symbol::GetChildDiagrams() { return GetRelatedObjects(RELSHOWTO); }

QString Symbol::GetPropertyAsXML(const QString& Propname) {
  checkValid("GetPropertyAsCollection");
  // A definition opened here is dropped again however the call ends (OpenSymbolDefinition
  // puts the Encyclopedia's read-only mode back itself).
  const bool openedHere = !m_def;
  // A definition that was already open before the call is left open, since the caller may still be
  // using it.
  const auto drop = qScopeGuard([&] {
    if (openedHere) m_def.reset();
  });
  if (openedHere) OpenSymbolDefinition();
  if (!m_def) return QString();
  try {
    // The engine fills the third argument with the XML and the fourth with a result code; a code
    // other than 0 discards the XML.
    QVariantList args{m_def->Handle(), Propname, QString(), 0};
    qx::com::call(state().gServicesEngine, "GetPropertyAsXML", args);
    return args[3].toInt() == 0 ? args[2].toString() : QString();
  } catch (const qx::com::ComError&) {
    // The services engine's failures read as no XML.
    return QString();
  }
}

// Unlike GetPropertyAsXML, this opens no definition: without a handle it relies on m_def being
// there already, and with one it asks for the symbol's own property.
QString Symbol::GetPropertyAsXMLInner(const QString& Propname) {
  checkValid("GetPropertyAsCollection");
  try {
    if (m_handle == 0) {
      QVariantList args{m_def->Handle(), Propname, QString(), 0};
      qx::com::call(state().gServicesEngine, "GetPropertyAsXML", args);
      return args[3].toInt() == 0 ? args[2].toString() : QString();
    }
    // The first argument tells the engine whether the diagram was opened quietly, as VB's True
    // (-1) or False (0). The XML and the result code follow in the fifth and sixth arguments.
    QVariantList args{m_diagram->DGXMode() ? -1 : 0, diagramHandle(), m_handle, Propname, QString(), 0};
    qx::com::call(state().gServicesEngine, "GetSymbolPropertyAsXML", args);
    return args[5].toInt() == 0 ? args[4].toString() : QString();
  } catch (const qx::com::ComError&) {
    // The services engine's failures read as no XML.
    return QString();
  }
}

}  // namespace qx::main
