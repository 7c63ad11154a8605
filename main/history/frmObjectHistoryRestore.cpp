// The Restore command of the object-history pane: each selected definition record brought back
// to the version it describes, by overwriting the definition, by a copy under a free name, or,
// where the definition is gone, by putting it back from the history store. Every step is
// reported in an output log window.
#include "main/history/frmObjectHistory.h"

#include "main/display/QXDisplay.h"
#include "main/display/frmPropCompare.h"
#include "main/display/vsfGroup.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/infrastructure/WrapperOf.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaModel.h"
#include "main/metamodel/MetaProperty.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXCollection.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Conversions.h"
#include "platform/xml/Document.h"

#include <cmath>
#include <exception>
#include <limits>

namespace qx::main {
namespace {

// Class number a history record must carry to be restorable. CanRestoreSelection and
// RestoreSelectedVersions compare it with the record's class attribute, and the engine calls below
// pass it as the class argument.
constexpr qint32 kDefinitionClass = 3;
constexpr qint32 kLockReadWrite = 3;  // NETOPENREADWRITE
constexpr qint32 kFieldQualifiedName = 12;
constexpr qint32 kRestoreRegion = 8624;
constexpr qint32 kDefinitionOpenFailed = 61;  // IME_DEFOPENFAILED: another session holds it
constexpr qint32 kLockMessageMax = 201;
// Answers and button styles carry the values of the Windows message box, so the result of
// ShowMessage can be compared with them directly.
constexpr qint32 kYes = 6, kNo = 7, kCancel = 2;
constexpr qint32 kYesNoCancel = 3, kExclamationOk = 48;
// Ends the log lines. RestoreObjectVersion also compares the localised separator with it, so that
// a separator which is itself a line break does not produce a doubled one.
const QString kLineBreak = QStringLiteral("\r\n");

// String ids of the restore.
constexpr qint32 kTextNotOpened = 524, kTextNotRead = 621, kTextNoVersion = 742, kTextOverwrite = 821,
                 kTextCancelled = 822, kTextOverwritten = 823, kTextCopy = 824, kTextCopied = 825,
                 kTextNotRestored = 826, kTextPutBack = 827, kTextLogCaption = 828, kTextUnsupported = 829,
                 kTextOverwriteOther = 830, kTextCopyOther = 831, kTextFound = 832, kTextOverwrittenClash = 833,
                 kTextTypeReadOnly = 834, kTextInstanceReadOnly = 835, kTextSeparator = 836, kTextHeading = 837,
                 kTextVersionField = 56375, kTextPutBackFailed = 57161 /* shipped as 57164 */,
                 kTextNoHistory = 57162 /* shipped as 57165 */;

// The leading number of an attribute text, rounded to a 32-bit integer (0 for none).
qint32 numberOf(const QString& text) {
  // Val reads the number at the start of the text and ignores what follows, so "12 (old)" gives 12
  // and a text without a leading number gives 0.
  double value = 0;
  try {
    value = qx::vb::Val(text);
  } catch (const std::exception&) {
    // An unreadable text counts as 0. The callers treat 0 as "not given" for a type or an id, so
    // bad input leads to a skipped row rather than an exception.
    return 0;
  }
  if (!std::isfinite(value)) return 0;
  // Rounding comes before the range tests, so the final cast works on a whole number within range.
  // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
  // 4. A text of 99999999999 ends up as 2147483647, because casting a double that is out of range
  // would be undefined.
  value = std::nearbyint(value);
  if (value > std::numeric_limits<qint32>::max()) return std::numeric_limits<qint32>::max();
  if (value < std::numeric_limits<qint32>::min()) return std::numeric_limits<qint32>::min();
  return qint32(value);
}

// A name in the written form of qualified names: quoted where its characters need it.
QString quoteIfNeeded(const QString& text) {
  // The quoting rule itself belongs to the utilities object. Both sides of the name comparison in
  // RestoreObjectVersion pass through here, otherwise a quoted and an unquoted spelling of one
  // name would look like a rename.
  return qx::com::call(QXUtilitiesObject(), "QXQuoteIfNeeded", {text, false}).toString();
}

// The description of a failure, as the log shows it.
QString errorText(const std::exception& e) {
  // A ComError carries its description as a QString. Other exceptions offer a byte string, which
  // is read as UTF-8.
  if (const auto* com = dynamic_cast<const qx::com::ComError*>(&e)) return com->description();
  return QString::fromUtf8(e.what());
}

// The engine's answer of one IMF member; the outputs land in args.
qint32 imf(const char* member, QVariantList args, QVariantList* out = nullptr) {
  // The list is taken by value, so the caller's literals stay untouched while ImfCall writes into
  // this copy. The whole list goes back, which keeps positions aligned: an output passed as the
  // third argument is read with value(2).
  const qint32 rc = ImfCall(member, args);
  if (out) *out = args;
  return rc;
}

// Renames a definition by id. A refusal because another session holds the definition raises
// with the engine's words for it (who holds it) rather than the bare result code.
void renameDefinition(qint32 id, const QString& name) {
  const qint32 rc = imf("QXRemoteRenameDefinition", {id, name});
  // The rename itself tells no more than the code. Asking for a lock on the same definition makes
  // the engine deliver its message in the fourth argument, and that text is then raised in place
  // of the number.
  if (rc == kDefinitionOpenFailed) {
    QVariantList out;
    imf("QXOpenLockDefinitionReturn", {true, id, 0, QString(), kLockMessageMax}, &out);
    // A handle above 0 means the lock was granted after all. It was wanted for its message alone,
    // so it is given back at once, otherwise this session would go on holding the definition.
    if (out.value(2).toInt() > 0) imf("QXCloseDefinition", {out.value(2)});  // free again meanwhile
    const QString why = out.value(3).toString().trimmed();
    if (!why.isEmpty()) qx::com::raiseError(ImfErrorNumber(rc), why, LocalString(351));
  }
  // Reached for each result other than the refusal, success included, and for a refusal that came
  // without any words.
  CheckImfResult(rc);
}

// The type name of a definition type, as the engine gives it.
QString definitionTypeName(qint32 type) {
  QVariantList out;
  // The result code is not consulted. If the engine leaves the third argument as it was, the name
  // is simply empty.
  imf("QXGetMinorTypeName2", {kDefinitionClass, type, QString(), 129}, &out);
  return out.value(2).toString().trimmed();
}

// A definition (class 3) found by name and type: its id, or 0.
qint32 findDefinition(const QString& name, qint32 type) {
  QVariantList out;
  // A failed call counts as not found. Since 0 stands for "none", callers test the id against 0
  // before using it as a target.
  if (imf("QXFindDefinition", {0, name, type, 0}, &out) != 0) return 0;
  return out.value(3).toInt();
}

// The metamodel class of definitions of the open encyclopedia.
MetaClass& definitionMetaClass(Encyclopedia& ency) {
  qx::com::Ptr<MetaClass> metaClass = wrapperOf<MetaModel>(ency.metaModel()).metaClass(kDefinitionClass);
  // Raising here lets the callers work with a reference and no null test. In BuildQualifiedName
  // the error leads to the plain name.
  if (!metaClass) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *metaClass;
}

}  // namespace

qx::xml::Node frmObjectHistory::HistoryRecordOfRow(qint32 row, qint32* recordNumber) const {
  // Without a loaded history the grid is not asked and the number is 0. The number is handed out
  // beside the node so that a caller can tell a row without a record number from a number whose
  // record was not found.
  const qint32 number = !hasHistory() ? 0 : rowRecordNumber(row);
  if (recordNumber) *recordNumber = number;
  return findHistoryRecord(number);
}

namespace {
// A property element of a history record by its name attribute; null when the record has none.
qx::xml::Node recordProperty(const HistoryNames& n, const qx::xml::Node& record, const QString& name) {
  // A name holding an apostrophe cannot be written in the XPath literal: no record has it.
  if (name.contains(QLatin1Char('\''))) return {};
  // Builds a path such as ./column[@name='Type'], with the element and attribute names taken from
  // HistoryNames. The leading "./" limits the search to direct children of this record.
  return record.selectSingleNode(QStringLiteral("./") + n.column + QStringLiteral("[@") + n.name + QStringLiteral("='") +
                                 name + QStringLiteral("']"));
}
}  // namespace

// Decides whether the restore command can be offered: one selected definition record is enough.
// Rows of other classes may be selected as well, because RestoreSelectedVersions passes over them
// by the same class test.
bool frmObjectHistory::CanRestoreSelection() {
  try {
    Encyclopedia& ency = requireApplicationEncyclopedia();
    // The read-only state counts just where workspaces are enabled. A failure while asking, for
    // instance with no open encyclopedia, also answers no.
    if (ency.IsEncyWorkspaceEnabled() && ency.IsWorkspaceReadOnly()) return false;
  } catch (const std::exception&) {
    return false;
  }
  const vsfGroup& g = *VSFlexGrid1;
  if (!hasHistory() || g.SelectedRows() <= 0) return false;
  for (qint32 i = 0; i < g.SelectedRows(); ++i) {
    try {
      const qx::xml::Node record = HistoryRecordOfRow(g.SelectedRow(i));
      if (record.isNull()) continue;
      const qx::xml::Node cls = recordProperty(m_names, record, m_names.className);
      if (!cls.isNull() && numberOf(cls.getAttribute(m_names.internalValue)) == kDefinitionClass) return true;
    } catch (const std::exception&) {
      // This row counts as not restorable.
    }
  }
  return false;
}

// Walks the selected rows, takes the arguments for RestoreObjectVersion out of each history record
// and opens one log for the whole run. Failures stay within their row; a cancel answered in a
// message box ends the walk.
void frmObjectHistory::RestoreSelectedVersions() {
  vsfGroup& g = *VSFlexGrid1;
  if (!hasHistory() || g.SelectedRows() <= 0) return;
  const HistoryNames& n = m_names;
  // The rows are taken first: message boxes and the log window must not change the walk.
  QList<qint32> rows;
  for (qint32 i = 0; i < g.SelectedRows(); ++i) rows << g.SelectedRow(i);
  auto log = qx::com::makePtr<QXDisplay>();
  log->StartLog(LocalString(kTextLogCaption), QString(), 1, 0, 0);
  const QString versionField = LocalString(kTextVersionField);
  for (qint32 row : std::as_const(rows)) {
    // Row numbers start above 0 for records, so the heading row and a missing selection are passed
    // over.
    if (row <= 0) continue;
    try {
      qint32 number = 0;
      const qx::xml::Node record = HistoryRecordOfRow(row, &number);
      // No record number means the row cannot be traced to the history. The user is told with the
      // class and name shown in the grid, as there is no record to take them from.
      if (number <= 0) {
        ShowMessage(FormatLocalString(LocalString(kTextNotOpened), {g.TextMatrix(row, g.ColIndex(n.className)).toLower(),
                                                                      g.TextMatrix(row, g.ColIndex(n.name))}),
                    kExclamationOk);
        continue;
      }
      if (record.isNull()) continue;
      const auto valueA = [&](const QString& name) {
        return recordProperty(n, record, name).getAttribute(n.internalValue);
      };
      // The class test comes before the other attributes are read, since a mixed selection is
      // allowed and other classes are skipped without a message.
      if (numberOf(valueA(n.className)) != kDefinitionClass) continue;
      const qint32 type = numberOf(valueA(n.type));
      if (type == 0) continue;
      const qint32 workspace = numberOf(valueA(n.workspace));
      const qx::xml::Node id = recordProperty(n, record, n.id);
      // A record without a positive id is not restored, although the id is not passed on:
      // RestoreObjectVersion gets the id to work with from the version reader.
      if (id.isNull() || numberOf(id.getAttribute(n.value)) <= 0) continue;
      const qx::xml::Node guid = recordProperty(n, record, n.guid);
      const qx::xml::Node version = recordProperty(n, record, versionField);
      const qx::xml::Node name = recordProperty(n, record, n.name);
      // The version number says what to read and the name is needed for the log of an early
      // refusal, so a record lacking either is skipped. A missing guid is tolerated and travels as
      // an empty text.
      if (version.isNull() || name.isNull()) continue;
      // The answer 1 means the user cancelled, which applies to the remaining rows too. Refused,
      // declined and failed restores answer 0 and the walk goes on.
      if (RestoreObjectVersion(*log, name.getAttribute(n.value), type, workspace,
                               guid.isNull() ? QString() : guid.getAttribute(n.internalValue),
                               numberOf(version.getAttribute(n.value))) == 1)
        break;
    } catch (const std::exception&) {
      // This row is abandoned; the next one is handled.
    }
  }
  // Reached after a cancel and after failed rows as well, because the exceptions of a row are
  // caught inside the loop.
  log->StopLog(1);
}

// Restores one version in stages: refuse types that cannot be written, read the stored version,
// find the present definition, then put back, overwrite or copy. Returns 1 if the user cancelled
// and 0 otherwise, so a 0 does not say that something was restored; the log does.
qint32 frmObjectHistory::RestoreObjectVersion(QXDisplay& log, const QString& name, qint32 typeNumber,
                                              qint32 workspaceId, const QString& guid, qint32 version) {
  const QString separator = LocalString(kTextSeparator);
  // Writes the heading that the outcome text continues. The early refusals use the name from the
  // history record; once the version has been read, the qualified name built from its data takes
  // its place.
  const auto heading = [&](const QString& typeName, const QString& objectName) {
    log.LogText(FormatLocalString(LocalString(kTextHeading), {typeName, objectName}) + separator + QStringLiteral(" "));
  };
  qx::com::Ptr<qx::com::Object> reader = propCompareCalls().NewPropertyHistoryReader();
  Encyclopedia& ency = requireApplicationEncyclopedia();
  MetaClass& definitions = definitionMetaClass(ency);

  bool supported = false;
  const qx::com::Ptr<QXCollection> supportedItems = definitions.GetSupportedMetaItems();
  // QXCollection counts from 1, so the loop runs up to and including Count and stops at the first
  // matching type.
  for (qint32 i = 1; i <= supportedItems->Count() && !supported; ++i)
    supported = wrapperOf<MetaItem>(supportedItems->Item(i)).TypeNumber() == typeNumber;
  const QString typeName = definitionTypeName(typeNumber);
  if (!supported) {
    heading(typeName, name);
    log.LogText(LocalString(kTextUnsupported) + kLineBreak);
    return 0;
  }
  {
    QVariantList out;
    // The flag is trusted only if the call itself succeeded. This asks about the type as a whole;
    // the single definition is asked about further down, when a target is known.
    if (imf("QXIsClassTypeReadOnly", {kDefinitionClass, typeNumber, 0}, &out) == 0 && out.value(2).toInt() != 0) {
      heading(typeName, name);
      log.LogText(LocalString(kTextTypeReadOnly) + kLineBreak);
      return 0;
    }
  }

  // These are variants because the reader writes into them by reference. Afterwards ddIdOut holds
  // the definition's id, versionName its name and versionData the property memo that the rest of
  // the method works from.
  QVariant workspace = workspaceId, ddIdOut = 0, versionInOut = version, versionName = QString(),
           versionData = QString(), value1 = 0, value2 = 0;
  const qint32 read = qx::com::call(reader, "ReadVersion",
                                    {propCompareCalls().ControlBlock(), QString(), qx::com::byRef(workspace),
                                     qx::com::byRef(ddIdOut), guid, qx::com::byRef(versionInOut),
                                     qx::com::byRef(versionName), qx::com::byRef(versionData),
                                     qx::com::byRef(value1), qx::com::byRef(value2)})
                          .toInt();
  if (read == 0) {
    heading(typeName, name);
    // The reader reports failure with 0 and uses the version argument to tell why: a negative
    // number coming back selects the text for a missing version, any other the text for one that
    // could not be read.
    log.LogText(LocalString(versionInOut.toInt() < 0 ? kTextNoVersion : kTextNotRead) + kLineBreak);
    return 0;
  }
  const qint32 ddId = ddIdOut.toInt();
  const QString oldName = versionName.toString(), data = versionData.toString();
  // The name stored with the version is just the last part. The key values that qualify it sit in
  // the version's data, so both are needed to find the definition as it was then.
  const QString restoredName = BuildQualifiedName(typeNumber, oldName, data);
  heading(typeName, restoredName);

  // From here on a failure ends this object's restore: it is logged, a rename done for an
  // overwrite is taken back and the lock is released without commit.
  const bool wasReadOnly = ency.openObjectsAsReadOnly();
  // Tells the failure path and the normal end whether a lock is still to be released. The failure
  // path clears it, which keeps the lock from being closed twice.
  bool locked = false;
  qint32 result = 0;
  // Nonzero just between a successful rename and the Save that follows. An exception in that span
  // makes the handler give the definition its former name again.
  qint32 renamedTarget = 0;
  QString renamedFrom;
  try {
    qint32 mode = kLockReadWrite;
    if (ency.OpenLock(mode)) {
      locked = true;
      // Objects opened while the questions are asked are read-only. The flag is lifted directly
      // before GetDefinitionById or CreateDefinition, where a writable object is needed.
      ency.setOpenObjectsAsReadOnly(true);

      QString currentName, currentTypeName;
      bool exists = false, nameClash = false;
      qint32 target = 0;
      QString question1 = FormatLocalString(LocalString(kTextOverwrite), {typeName, restoredName});
      QString question2 = FormatLocalString(LocalString(kTextCopy), {typeName, restoredName});
      QVariantList out;
      // The id is tried before the name, because a definition renamed or retyped since that
      // version still has its id. If it opens, it is the target whatever it is called today.
      if (imf("QXOpenLockDefinition", {false, ddId, 0}, &out) == 0) {
        QVariant handle = out.value(2);
        QVariantList field, type;
        imf("QXGetDefinitionField", {handle, kFieldQualifiedName, QString(), 81}, &field);
        imf("QXGetDefinitionType", {handle, 0}, &type);
        // The handle is closed before anything is asked or changed, so this method's own open does
        // not stand in the way of the later rename and save.
        imf("QXCloseDefinition", {handle});
        // The engine may give the name as stored; it is compared and shown in the written form
        // the restored name has (a quoted name stays as it is).
        currentName = quoteIfNeeded(field.value(2).toString());
        const qint32 currentType = type.value(1).toInt();
        currentTypeName = definitionTypeName(currentType);
        const qint32 found = findDefinition(restoredName, typeNumber);
        // Example: the version was called Order, its definition 40 is now Purchase, and definition
        // 55 of the same type has taken the name Order. Then found is 55 and differs from 40, so
        // nameClash is set and definition 40 gets its old properties without being renamed.
        if (found != 0 && found != ddId && restoredName != currentName && currentType == typeNumber) {
          nameClash = true;
          log.LogText((separator == kLineBreak ? QString() : kLineBreak) + QStringLiteral(" ") +
                      FormatLocalString(LocalString(kTextFound), {typeName, restoredName}) + separator +
                      QStringLiteral(" "));
        }
        target = ddId;
        // When name or type has changed, both questions are worded with the present name and type,
        // so the user sees which definition the answer will affect.
        if (restoredName != currentName || typeName != currentTypeName) {
          log.LogText(kLineBreak + QStringLiteral(" ") +
                      FormatLocalString(LocalString(kTextFound), {currentTypeName, currentName}) + separator +
                      QStringLiteral(" "));
          question1 = FormatLocalString(LocalString(kTextOverwriteOther), {currentTypeName, currentName});
          question2 = FormatLocalString(LocalString(kTextCopyOther), {currentTypeName, currentName});
        }
        exists = true;
      } else {
        // The old id is gone, but a definition of this name and type may have been created since.
        // It becomes the target, and currentName stays empty, which marks that no rename is
        // needed.
        target = findDefinition(restoredName, typeNumber);
        exists = target != 0;
      }

      bool done = false;
      if (!exists) {
        // Put back from the history store under the old id, as the next version.
        const qint32 nextVersion = GetNextVersionNumber(oldName, ddId);
        QVariantList frame;
        imf("QXGetFrameWindow", {0}, &frame);
        // The region is entered with 1 and left with 0, and left only if it was entered. A refused
        // entry stays in status and is logged like a failure of the restore call.
        qint32 status = imf("QXCriticalRegion", {1, kRestoreRegion});
        if (status == 0) {
          // The buffers are named variables so that their bytes outlive the call. The store gets
          // the unqualified name; the key parts are contained in the data.
          QByteArray nameBuffer = oldName.toUtf8(), dataBuffer = data.toUtf8();
          status = qxdesign().iDBRestoreObject(frame.value(0).toInt(), ddId, kDefinitionClass, typeNumber, nameBuffer,
                                               dataBuffer, 0, nextVersion);
          imf("QXCriticalRegion", {0, kRestoreRegion});
        }
        log.LogText((status == 0 ? LocalString(kTextPutBack) : FormatLocalString(LocalString(kTextPutBackFailed), {status})) +
                    kLineBreak);
        // Set after a failure too: there is no existing definition that the questions below could
        // refer to.
        done = true;
      }

      // A read-only existing definition is not overwritten: only a copy is offered.
      bool askCopy = false;
      if (!done) {
        QVariantList open;
        if (imf("QXOpenLockDefinition", {false, target, 0}, &open) == 0) {
          QVariant handle = open.value(2);
          QVariantList readOnly;
          // This check needs an open handle to the definition itself, unlike the type check above.
          // Only a successful call with a nonzero flag counts as read-only.
          const bool instanceReadOnly =
              imf("QXIsClassTypeReadOnlyInstance", {kDefinitionClass, typeNumber, handle, 0}, &readOnly) == 0 &&
              readOnly.value(3).toInt() != 0;
          imf("QXCloseDefinition", {handle});
          if (instanceReadOnly) {
            log.LogText(kLineBreak + QStringLiteral(" ") + LocalString(kTextInstanceReadOnly) + kLineBreak +
                        QStringLiteral(" "));
            askCopy = true;
          }
        }
      }
      if (!done && !askCopy) {
        const qint32 answer = ShowMessage(question1, kYesNoCancel);
        if (answer == kCancel) {
          log.LogText(kLineBreak + LocalString(kTextCancelled) + kLineBreak);
          // The 1 travels back to RestoreSelectedVersions and stops the walk over the remaining
          // rows.
          result = 1;
          done = true;
        } else if (answer == kYes) {
          // Three cases go without a rename: a target found by name, where currentName is empty, a
          // name taken by another definition, and a name that has not changed.
          if (!currentName.isEmpty() && !nameClash && currentName != restoredName) {
            renameDefinition(target, restoredName);
            // Noted after the rename has succeeded, so that a refused rename is not "taken back"
            // by the handler.
            renamedTarget = target;
            renamedFrom = currentName;
          }
          ency.setOpenObjectsAsReadOnly(false);
          qint32 id = target;
          // The reference below does not own the object; held keeps it alive until the save is
          // done.
          const qx::com::ObjectRef held = ency.GetDefinitionById(id);
          Definition& definition = wrapperOf<Definition>(held);
          // Every property of the type is emptied first, so that what the old version did not
          // have ends up empty; nothing reaches the store before Save.
          if (qx::com::Ptr<MetaItem> item = definitions.metaItem(typeNumber)) {
            const qx::com::Ptr<QXCollection> properties = item->MetaProperties();
            for (qint32 i = 1; i <= properties->Count(); ++i)
              definition.SetProperty(wrapperOf<MetaProperty>(properties->Item(i)).name(), QString());
          }
          // The GUID is written back as well, since this is the same definition returning to an
          // earlier state.
          ApplyPropertyMemo(log, &definition, data, true);
          definition.Save();
          // From here the rename belongs to a saved state, so a later failure must not undo it.
          renamedTarget = 0;
          log.LogText(LocalString(nameClash ? kTextOverwrittenClash : kTextOverwritten) + kLineBreak);
          done = true;
        } else {
          // A No to overwriting is not the end: it leads to the second question, which offers a
          // copy.
          askCopy = true;
        }
      }
      if (!done && askCopy) {
        const qint32 answer = ShowMessage(question2, kYesNoCancel);
        if (answer == kCancel) {
          log.LogText(kLineBreak + LocalString(kTextCancelled) + kLineBreak);
          result = 1;
        } else if (answer == kYes) {
          // The number is added to the last name part before qualification. With a key value Sales
          // and the name Order, Sales.Order2 is tried first, then Sales.Order3, until
          // findDefinition returns 0.
          qint32 suffix = 2;
          QString copyName = BuildQualifiedName(typeNumber, oldName + QString::number(suffix), data);
          while (findDefinition(copyName, typeNumber) != 0)
            copyName = BuildQualifiedName(typeNumber, oldName + QString::number(++suffix), data);
          ency.setOpenObjectsAsReadOnly(false);
          qint32 type = typeNumber;
          const qx::com::ObjectRef held = ency.CreateDefinition(copyName, type);
          Definition& copy = wrapperOf<Definition>(held);
          // The GUID is left out, so the copy does not take over the identity of the definition it
          // was made from.
          ApplyPropertyMemo(log, &copy, data, false);
          copy.Save();
          log.LogText(FormatLocalString(LocalString(kTextCopied), {copyName}) + kLineBreak);
        } else {
          // Declining the copy is logged and answers 0, so the next selected row is still offered.
          log.LogText(LocalString(kTextNotRestored) + kLineBreak);
        }
      }
    }
  } catch (const std::exception& e) {
    log.LogText(errorText(e) + kLineBreak);
    // The plain engine call is used here instead of renameDefinition, which could raise a second
    // error inside the handler. It runs while the lock is still held.
    if (renamedTarget != 0) imf("QXRemoteRenameDefinition", {renamedTarget, renamedFrom});
    if (locked) {
      qint32 mode = kLockReadWrite;
      // Releasing without commit gives up what was done under the lock. A failure of the release
      // itself is swallowed, so that the read-only setting is still put back below.
      bool commit = false;
      try {
        ency.CloseUnLockCommit(mode, commit);
      } catch (const std::exception&) {
      }
      locked = false;
    }
  }
  // Normal end, also after a cancel or a declined copy, where there is nothing of this object to
  // commit.
  if (locked) {
    qint32 mode = kLockReadWrite;
    bool commit = true;
    ency.CloseUnLockCommit(mode, commit);
  }
  ency.setOpenObjectsAsReadOnly(wasReadOnly);
  return result;
}

// Copies the properties of a version memo into a definition without saving it; the caller calls
// Save. A property the definition refuses is logged and the others are still applied.
void frmObjectHistory::ApplyPropertyMemo(QXDisplay& log, Definition* definition, const QString& versionData,
                                         bool withGuid) {
  if (!definition || versionData.isEmpty()) return;
  const qx::com::Ptr<qx::com::Object> utilities = QXUtilitiesObject();
  // The utility moves this position forward by reference, starting at 1. It has to live outside
  // the loop, otherwise the first property would be read again and again.
  QVariant position = 1;
  bool more = true;
  while (more) {
    QVariant property = QString(), value = QString();
    // The answer says whether more follows, not whether this call delivered something. The body
    // therefore still handles the property that arrives together with a false.
    more = qx::vb::CBool(qx::com::call(utilities, "QXUtil_GetNextProperty",
                                       {versionData, qx::com::byRef(position), qx::com::byRef(property),
                                        qx::com::byRef(value)}));
    const QString name = property.toString();
    if (name.isEmpty() || (name == u"GUID" && !withGuid)) continue;
    try {
      definition->SetProperty(name, value.toString());
    } catch (const std::exception& e) {
      log.LogText(errorText(e) + kLineBreak);
    }
  }
}

// Asks the history service for the records of this object and returns the highest version found
// plus one: stored versions 1, 2 and 5 give 6. The caller needs a number that is not yet taken in
// the store.
qint32 frmObjectHistory::GetNextVersionNumber(const QString& name, qint32 ddId) {
  // The filter is built as a document, so that any name (quotes, ampersands, angle brackets)
  // arrives as the value it is.
  qx::xml::Document filter = qx::xml::Document::create();
  qx::xml::Node root = filter.appendChild(filter.createElement(QStringLiteral("Filters")));
  const auto add = [&](std::initializer_list<std::pair<const char*, QString>> attributes) {
    qx::xml::Node element = root.appendChild(filter.createElement(QStringLiteral("Filter")));
    for (const auto& [attribute, value] : attributes) element.setAttribute(QString::fromLatin1(attribute), value);
  };
  root.appendChild(filter.createComment(QStringLiteral(" Partial name follows typical QX rules; empty = all, * = wild card ")));
  // The stars let the name match anywhere. The id in the Context element is what ties the request
  // to the one object.
  add({{"Name", QStringLiteral("Name")}, {"Caption", QStringLiteral("All or part of the name:")},
       {"Value", QStringLiteral("*") + name + QStringLiteral("*")}});
  root.appendChild(filter.createComment(QStringLiteral(" Class always comes before Type. Type is not valid without a Class ")));
  add({{"Name", QStringLiteral("Class")}, {"Caption", QStringLiteral("Class of object:")}, {"InternalValue", QString()},
       {"Value", QString()}});
  add({{"Name", QStringLiteral("Type")}, {"Caption", QStringLiteral("Type of object:")}, {"InternalValue", QString()},
       {"Value", QString()}});
  root.appendChild(filter.createComment(QStringLiteral(" Specific objects for use by QXZW or Selected item context ")));
  add({{"Name", QStringLiteral("Context")}, {"SelectedItem", QStringLiteral("1")}, {"ActiveCR", QString()},
       {"ID", QString::number(ddId)}, {"GUID", QString()}});
  root.appendChild(filter.createComment(QStringLiteral(" WithinLast values yy-mm-dd non standard date format ")));
  add({{"Name", QStringLiteral("When")}, {"Caption", QStringLiteral("When was it modified?")}, {"WithinLast", QString()},
       {"FromDate", QString()}, {"ToDate", QString()}});
  add({{"Name", QStringLiteral("Why")}, {"Caption", QStringLiteral("Why was it modified?")}, {"ChangeRequest", QString()}});
  add({{"Name", QStringLiteral("Where")}, {"Caption", QStringLiteral("Where was it modified?")},
       {"CurrentWorkspace", QString()}, {"FromWorkspace", QString()}, {"ToWorkspace", QString()},
       {"ToWorkspace2", QString()}});
  add({{"Name", QStringLiteral("DataSet")}, {"Caption", QStringLiteral("Current and Historic data?")}, {"Value", QString()}});
  add({{"Name", QStringLiteral("DataSet")}, {"Caption", QStringLiteral("All, Current / Workspaces or history?")},
       {"InternalValue", QString()}, {"Value", QString()}});

  QVariant historyXml = QString(), rc = 0;
  qx::com::call(state().gServicesEngine, "GetHistoryAsXML", {filter.xml(), qx::com::byRef(historyXml), qx::com::byRef(rc)});
  qx::xml::Document history = qx::xml::Document::create();
  // A history that cannot be read gives no number: a guess could collide with a stored version.
  if (!history.loadXML(historyXml.toString()))
    qx::com::raiseError(qx::com::InvalidProcedureCall, LocalString(kTextNoHistory));
  const qx::xml::NodeList records = history.selectNodes(QStringLiteral("//") + m_names.record);
  // A readable history without records is a valid answer, and numbering starts at 1.
  if (records.length() == 0) return 1;
  qint32 highest = 0;
  for (qint32 i = 0; i < records.length(); ++i) {
    const qx::xml::Node version = recordProperty(m_names, records.item(i), QStringLiteral("Version"));
    // A record without a version counts as -1 and cannot raise the maximum, which starts at 0. If
    // no record has a version the result is 1.
    highest = std::max(highest, version.isNull() ? -1 : numberOf(version.getAttribute(m_names.value)));
  }
  return highest + 1;
}

// Puts the values of the type's key properties in front of the name, joined by dots. Key value
// Sales and name Order give Sales.Order, each part quoted on its own where needed, so that a dot
// inside a part is not taken for a separator.
QString frmObjectHistory::BuildQualifiedName(qint32 typeNumber, const QString& name, const QString& versionData) {
  if (versionData.isEmpty()) return name;
  try {
    const qx::com::Ptr<qx::com::Object> utilities = QXUtilitiesObject();
    QString result;
    MetaClass& definitions = definitionMetaClass(requireApplicationEncyclopedia());
    if (qx::com::Ptr<MetaItem> item = definitions.metaItem(typeNumber)) {
      const qx::com::Ptr<QXCollection> properties = item->MetaProperties();
      // The outer loop follows the metamodel, so the parts come in the order of the type's
      // properties whatever their order in the memo. The price is a fresh scan from position 1 for
      // each key property.
      for (qint32 i = 1; i <= properties->Count(); ++i) {
        MetaProperty& property = wrapperOf<MetaProperty>(properties->Item(i));
        if (!property.Key()) continue;
        QVariant position = 1;
        bool more = true;
        while (more) {
          QVariant propertyName = QString(), value = QString();
          more = qx::vb::CBool(qx::com::call(utilities, "QXUtil_GetNextProperty",
                                             {versionData, qx::com::byRef(position), qx::com::byRef(propertyName),
                                              qx::com::byRef(value)}));
          // A continue still evaluates the loop condition, so skipping the last property ends the
          // scan properly.
          if (propertyName.toString().isEmpty() || propertyName.toString() != property.name()) continue;
          if (!result.isEmpty()) result += QLatin1Char('.');
          result += quoteIfNeeded(value.toString());
        }
      }
    }
    if (!result.isEmpty()) result += QLatin1Char('.');
    return result + quoteIfNeeded(name);
  } catch (const std::exception&) {
    // Without the metamodel or the utilities the bare name is the best answer available; a
    // half-built qualified name is not handed out.
    return name;
  }
}

}  // namespace qx::main
