// The Encyclopedia's item members: creating definitions and diagrams, the result lists of
// definitions and diagrams, the engine's current diagram and the main window's active one,
// activating a diagram's window, renaming an item and a relation metric between two items.
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/QXObjects.h"
#include "main/objectmodel/QXUI.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"

namespace qx::main {

namespace {

constexpr qint32 kClassDiagram = 1;
constexpr qint32 kClassDefinition = 3;

constexpr qint32 QXERR_INVALIDOBJECT = 8194;
constexpr qint32 QXERR_INVALIDTYPE = 8207;
constexpr qint32 kInvalidTypeText = 73;
constexpr qint32 kCreateDefinitionFailedText = 74;
constexpr qint32 kCreateDiagramFailedText = 77;
constexpr qint32 kNameTooLongText = 800;
constexpr qint32 kDuplicateNameText = 801;
constexpr qint32 kNullNameText = 802;
constexpr qint32 kMetricObjectText = 182;

// Plain engine result codes. CreateDefinition compares them only after taking the error base off
// the raised number.
constexpr qint32 IME_CREATENULLNAME = 17;
constexpr qint32 IME_NAMETOOLONG = 19;
constexpr qint32 IME_DEFDUP = 62;

constexpr qint32 kDirectCreateMode = 6;
constexpr qint32 DIAGFLD_BREADONLY = 12;
constexpr qint32 DIAGFLD_QXIDENTITY = 14;
constexpr qint32 kCurrentFieldMax = 81;
constexpr qint32 kActiveFieldMax = 255;
// Serves twice: as the number of characters asked for by default and as the size limit of the
// result buffer.
constexpr qint32 kMetricMax = 4000;

const char* const kDiagramProgId = "QXModeler.Diagram";

// The highest type of the class; a type above it raises 8207 for the member.
void checkType(qint32 itemClass, qint32 type, const QString& member) {
  // The engine puts the highest type into args[1]. If that is 200, type 200 passes and 201 raises;
  // there is no lower limit here.
  QVariantList args{itemClass, 0};
  CheckImfResult(ImfCall("QXGetMetaDataMaxType", args));
  if (type > args[1].toInt()) RaiseError(QXERR_INVALIDTYPE, member, LocalString(kInvalidTypeText));
}

// A diagram field as text; the engine's result in *rc.
QString diagramField(qint32 hDgm, qint32 field, qint32 max, qint32* rc) {
  // The buffer is one character longer than the limit passed with it: 82 blanks for 81, 256 for
  // 255.
  QVariantList args{hDgm, field, QString(max + 1, u' '), max};
  *rc = ImfCall("QXGetDiagramField", args);
  // Cuts the text at the first null, so the blanks left over from the buffer do not reach the
  // conversion to a number.
  return TrimAtNull(args[2].toString());
}

// A message of ours followed by the engine's text: a blank between them unless ours ends in
// one ("An item of that name already exists." and "The engine reported ..." are two sentences).
QString withEngineText(const QString& lead, const QString& engineText) {
  if (lead.isEmpty() || engineText.isEmpty() || lead.back().isSpace()) return lead + engineText;
  return lead + u' ' + engineText;
}

// Builds each of the four result lists. The two GetAll members pass type 0 and an empty name, the
// filtered ones the client's values.
qx::com::ObjectRef newList(Encyclopedia* ency, qint32 kind, qint32 type, const QString& nameFilter) {
  auto list = qx::com::makePtr<QXObjects>();
  list->SetEncyclopedia(ency);
  list->Init(kind, 0, nullptr, type, nameFilter);
  return list;
}

}  // namespace

// ---- creating ---------------------------------------------------------------------------

qx::com::ObjectRef Encyclopedia::CreateDefinition(QString& name, qint32& QXType) {
  const QString member = QStringLiteral("Encyclopedia.CreateDefinition");
  // The type is checked before a wrapper exists, so a refused type needs no clean-up and keeps its
  // own message.
  checkType(kClassDefinition, QXType, member);
  qx::com::Ptr<Definition> def = qx::com::makePtr<Definition>();
  try {
    def->SetQXClass(kClassDefinition);
    def->SetEncyclopedia(this);
    if (m_blnDirectCreate) {
      // Made straight in the engine; the wrapper stays out of the definition cache.
      QVariantList args{name, QXType, kDirectCreateMode, 0};
      CheckImfResult(ImfCall("QXCreateDefinitionEx", args));
      // The engine returns the new definition's handle in args[3]. The wrapper did not open it
      // itself, so the handle and the writable state are set by hand.
      def->SetHandle(args[3].toInt());
      def->SetReadOnly(false);
    } else {
      def->CreateDefinition(name, QXType);
    }
  } catch (const qx::com::ComError& e) {
    def.reset();
    // Takes the base off to get back the engine's own code. An error of ImfErrorNumber(0) + 62
    // gives 62 and so text 801; a code not listed below, or an error from elsewhere, keeps the
    // general text 74.
    const qint32 resultCode = e.number() - ImfErrorNumber(0);
    qint32 text = kCreateDefinitionFailedText;
    if (resultCode == IME_NAMETOOLONG)
      text = kNameTooLongText;
    else if (resultCode == IME_DEFDUP)
      text = kDuplicateNameText;
    else if (resultCode == IME_CREATENULLNAME)
      text = kNullNameText;
    // The error number goes on unchanged; only the text is replaced by the chosen lead and the
    // engine's words.
    RaiseError(e.number(), member, withEngineText(LocalString(text), e.description()));
  }
  return def;
}

namespace {

// Shared by the normal and the quiet member, which differ only in the flag handed to the wrapper.
// Errors name "Encyclopedia.CreateDiagram" as their source for both.
qx::com::ObjectRef createDiagram(Encyclopedia* ency, const QString& name, qint32 type, bool quiet) {
  const QString member = QStringLiteral("Encyclopedia.CreateDiagram");
  checkType(kClassDiagram, type, member);
  qx::com::Ptr<qx::com::Object> dgm;
  try {
    dgm = qx::com::createObject(QString::fromLatin1(kDiagramProgId));
    DiagramWrappers& wrappers = diagramWrappers();
    wrappers.SetQXClass(*dgm, kClassDiagram);
    wrappers.SetEncyclopedia(*dgm, ency);
    wrappers.CreateDiagram(*dgm, name, type, quiet);
  } catch (const qx::com::ComError& e) {
    // Null when the class itself could not be created; in that case only the error remains to be
    // passed on.
    if (dgm) {
      try {
        // The half-made diagram goes without touching the caches.
        diagramWrappers().SetEncyclopedia(*dgm, nullptr);
      } catch (const qx::com::ComError&) {
        // Dropping it goes on regardless.
      }
    }
    dgm.reset();
    RaiseError(e.number(), member, withEngineText(LocalString(kCreateDiagramFailedText), e.description()));
  }
  return dgm;
}

}  // namespace

qx::com::ObjectRef Encyclopedia::CreateDiagram(QString& name, qint32& QXType) {
  return createDiagram(this, name, QXType, false);
}

qx::com::ObjectRef Encyclopedia::CreateDiagramQuiet(QString& name, qint32& QXType) {
  return createDiagram(this, name, QXType, true);
}

// ---- result lists -----------------------------------------------------------------------

qx::com::ObjectRef Encyclopedia::GetAllDefinitions() { return newList(this, QXObjects::KindDefinitions, 0, {}); }

qx::com::ObjectRef Encyclopedia::GetFilteredDefinitions(QString& WildCardName, qint32& QXType) {
  return newList(this, QXObjects::KindDefinitions, QXType, WildCardName);
}

qx::com::ObjectRef Encyclopedia::GetAllDiagrams() { return newList(this, QXObjects::KindDiagrams, 0, {}); }

qx::com::ObjectRef Encyclopedia::GetFilteredDiagrams(QString& WildCardName, qint32& QXType) {
  return newList(this, QXObjects::KindDiagrams, QXType, WildCardName);
}

// ---- current and active diagram ---------------------------------------------------------

qx::com::ObjectRef Encyclopedia::GetCurrentDiagram() {
  qint32 h = 0;
  qint32 ddId = 0;
  try {
    QVariantList args{0};
    // A result other than 0 means no current diagram, which is answered with null and not with an
    // error.
    if (ImfCall("QXGetCurrentDiagram", args) != 0) return {};
    h = args[0].toInt();
    qint32 rc = 0;
    const QString identity = diagramField(h, DIAGFLD_QXIDENTITY, kCurrentFieldMax, &rc);
    if (rc != 0) return {};
    ddId = qx::vb::CLng(qx::vb::Val(identity));
  } catch (const qx::com::ComError&) {
    return {};
  }
  // From here on failures give null.
  try {
    qint32 rc = 0;
    const QString readOnly = diagramField(h, DIAGFLD_BREADONLY, kCurrentFieldMax, &rc);
    if (rc != 0) return {};
    qx::com::Ptr<qx::com::Object> dgm;
    if (IsTrueText(readOnly)) {
      // The engine holds it read-only: a fresh wrapper on the current diagram, not cached.
      dgm = qx::com::createObject(QString::fromLatin1(kDiagramProgId));
      DiagramWrappers& wrappers = diagramWrappers();
      wrappers.SetDdId(*dgm, ddId);
      wrappers.SetQXClass(*dgm, kClassDiagram);
      wrappers.SetEncyclopedia(*dgm, this);
      // Attaches the wrapper to the handle the engine already has, where GetDiagramById would open
      // the diagram by its id.
      wrappers.OpenDiagramOnHandle(*dgm, h);
    } else {
      // The engine holds this diagram writable, so the client's read-only switch is put aside for
      // the lookup. A read lock still counts, because IsOpeningReadOnly looks at both.
      const bool remembered = m_blnOpenObjectsAsReadOnly;
      m_blnOpenObjectsAsReadOnly = false;
      try {
        dgm = GetDiagramById(ddId).ptr<qx::com::Object>();
      } catch (const qx::com::ComError&) {
        // The switch has to be restored on failure as well as on success, or later requests by the
        // client would open items in the wrong mode.
        m_blnOpenObjectsAsReadOnly = remembered;
        return {};
      }
      m_blnOpenObjectsAsReadOnly = remembered;
    }
    // A wrapper without a handle is told which one the engine uses, so that it works on the
    // diagram that is already open.
    if (dgm && diagramWrappers().Handle(*dgm) == 0) diagramWrappers().AfterDiagramOpened(*dgm, h);
    return dgm;
  } catch (const qx::com::ComError&) {
    return {};
  }
}

qx::com::ObjectRef Encyclopedia::GetActiveDiagram() {
  try {
    const MainWindowCalls::ActiveDiagramWindow window = mainWindowCalls().ActiveDiagramWindowInfo();
    if (window.diagramWindow) {
      qint32 rc = 0;
      const QString identity = diagramField(window.diagramHandle, DIAGFLD_QXIDENTITY, kActiveFieldMax, &rc);
      qint32 id = qx::vb::CLng(qx::vb::Val(identity));
      // A text without a leading number converts to 0, so an unreadable identity ends here instead
      // of being looked up.
      if (id <= 0) return {};
      qx::com::ObjectRef dgm = GetDiagramById(id);
      // A wrapper with handle 0 has no open diagram behind it and is not handed out as the active
      // one.
      if (dgm && diagramWrappers().Handle(*dgm.get()) == 0) return {};
      return dgm;
    }
    if (window.genericWindow && window.tag.startsWith(u"VOX")) {
      // The id follows the three letters of the tag: "VOX4711" gives "4711" and then 4711. No
      // handle is checked for this kind of window.
      qint32 id = qx::vb::CLng(qx::vb::Val(window.tag.mid(3)));
      return GetDiagramById(id);
    }
  } catch (const qx::com::ComError&) {
    // The window and engine queries answer null rather than raise.
  }
  return {};
}

// The object is read by property name, so it need not be a particular C++ class. Unlike the
// getters above, this member lets errors reach the caller.
bool Encyclopedia::SetActiveDiagram(qx::com::ObjectRef& Dgm) {
  const qint32 handle = qx::com::get(Dgm, "Handle").toInt();
  if (handle != 0) {
    // Succeeds only when the window that became active reports the same handle as the one asked
    // for.
    return newQXUI()->SetActiveDiagramWindow(handle) == handle;
  }
  // Handle 0 means the engine has no open diagram to activate. The type then decides whether an
  // external window may show it, and such a window is found by ddId.
  QVariantList args{qx::com::get(Dgm, "QXType").toInt(), 0};
  if (ImfCall("QXIsThisaVOXDiagramType", args) == 0 && args[1].toInt() != 0)
    return mainWindowCalls().FocusExternalDiagramWindow(qx::com::get(Dgm, "ddId").toInt());
  return false;
}

// ---- renaming and metrics ---------------------------------------------------------------

bool Encyclopedia::RenameItem(qint32 v_lngID, const QString& v_strNewName) {
  try {
    qx::com::Ptr<Definition> def;
    {
      const bool remembered = m_blnOpenObjectsAsReadOnly;
      // The definition must be opened writable, since the test below asks for its lock. The
      // client's switch is put back on both ways out.
      m_blnOpenObjectsAsReadOnly = false;
      try {
        qint32 id = v_lngID;
        def = GetDefinitionById(id).ptr<Definition>();
      } catch (const qx::com::ComError&) {
        m_blnOpenObjectsAsReadOnly = remembered;
        return false;
      }
      m_blnOpenObjectsAsReadOnly = remembered;
    }
    // The rename goes ahead only for a definition whose lock this program holds and which is
    // neither frozen nor checked out.
    if (!def || !def->Locked() || def->Frozen() || def->CheckedOut()) return false;
    // The lock must go with the wrapper before the engine renames (a wrapper no client holds
    // closes its definition).
    def.reset();
    // The name is quoted where needed before it goes to the engine, which gets the id and the name
    // as plain arguments.
    const QString quoted = qx::com::call(QXUtilitiesObject(), "QXQuoteIfNeeded", {v_strNewName, false}).toString();
    QVariantList args{v_lngID, quoted};
    return ImfCall("QXRemoteRenameDefinition", args) == 0;
  } catch (const qx::com::ComError&) {
    return false;
  }
}

QString Encyclopedia::GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric) {
  // The omitted values become local variants, so the 4000 that the full form writes back into its
  // character count ends here unseen.
  QVariant fieldType = FLDTYPAUTO, chars = 0, decimals = 0;
  return GetRelationMetric(QXObject1, QXObject2, Relation, Depth, Metric, fieldType, chars, decimals);
}

QString Encyclopedia::GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric, QVariant& FieldType) {
  QVariant chars = 0, decimals = 0;
  return GetRelationMetric(QXObject1, QXObject2, Relation, Depth, Metric, FieldType, chars, decimals);
}

QString Encyclopedia::GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric, QVariant& FieldType, QVariant& NbrChars) {
  QVariant decimals = 0;
  return GetRelationMetric(QXObject1, QXObject2, Relation, Depth, Metric, FieldType, NbrChars, decimals);
}

QString Encyclopedia::GetRelationMetric(QVariant& QXObject1, QVariant& QXObject2, qint32 Relation, qint32 Depth,
                                        qint32 Metric, QVariant& FieldType, QVariant& NbrChars, QVariant& NbrDec) {
  const QString member = QStringLiteral("Encyclopedia.GetRelationMetric");
  // Turns an argument into its id. Nothing in place of an object and an object whose ddId cannot
  // be read as a number both end in error 8194 with text 182.
  auto idOf = [&](const QVariant& object) {
    if (qx::com::toObjectRef(object).isNothing()) RaiseError(QXERR_INVALIDOBJECT, member, LocalString(kMetricObjectText));
    try {
      return qx::vb::CLng(qx::com::get(object, "ddId"));
    } catch (const qx::com::ComError&) {
      RaiseError(QXERR_INVALIDOBJECT, member, LocalString(kMetricObjectText));
    }
  };
  const qint32 id1 = idOf(QXObject1);
  const qint32 id2 = idOf(QXObject2);
  // Empty and missing arguments take the fallback. Other values go through CLng, so a text that is
  // no number raises.
  auto numberOr = [](const QVariant& v, qint32 fallback) {
    return qx::com::isEmpty(v) || qx::com::isMissing(v) ? fallback : qx::vb::CLng(v);
  };
  const qint32 fieldType = numberOr(FieldType, FLDTYPAUTO);
  qint32 chars = numberOr(NbrChars, 0);
  // A count of 0, given or defaulted, becomes 4000. With an omitted argument there is no caller's
  // variable to update, hence the test for missing.
  if (chars == 0) {
    chars = kMetricMax;
    if (!qx::com::isMissing(NbrChars)) NbrChars = chars;  // as Definition.GetMetric, the caller sees it
  }
  const qint32 decimals = numberOr(NbrDec, 0);
  // The buffer holds 4001 blanks and its limit stays at 4000 whatever count was asked for; the
  // count travels separately in args[6].
  QVariantList args{id1, id2, Relation, Depth, Metric, fieldType, chars, decimals, QString(kMetricMax + 1, u' '), kMetricMax};
  CheckImfResult(ImfCall("QXGetRelationMetricValue", args));
  // The cut at the null must come first: trimming alone would stop at the null and leave the
  // blanks in front of it. A buffer of "  12", a null and blanks gives "12".
  return TrimAtNull(args[8].toString()).trimmed();
}

}  // namespace qx::main
