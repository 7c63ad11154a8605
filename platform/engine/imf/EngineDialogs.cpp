/*
 * Keeps the one set of dialogs the engine talks to and runs the edits that go through them.
 * Callers reach the installed dialogs through engineDialogs, which falls back to a set that
 * cancels everything. Editing a definition opens it in the engine state, lets the dialog change
 * the open record, then saves and closes it, while a shared set of ids stops a second editor on
 * the same item. Attribute edits go another way: the dialog returns a list of changes, which is
 * checked as a whole and then written to the open diagram.
 */
#include "platform/engine/imf/EngineDialogs.h"

#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/ImfSupport.h"
#include "platform/engine/imf/areas/DiagramAreaSupport.h"
#include "platform/engine/diagram/DiagramFields.h"
#include "platform/engine/ModelStore.h"
#include "platform/win/MessageBox.h"

#include <QSet>

namespace qx::engine {
namespace {

// Overrides just the three pure virtual dialogs; the others already cancel or do nothing in the
// base class. A new pure virtual dialog needs an answer here as well.
class QuietDialogs : public EngineDialogs {
 public:
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
};

// Holds the installed dialogs, null until some are set. As a static inside a function it is built
// at first use, so it can be used during start-up whatever the order of initialisation.
std::shared_ptr<EngineDialogs>& installed() {
  static std::shared_ptr<EngineDialogs> dialogs;
  return dialogs;
}

// Ids of the definitions whose editor is open now, shared by editDefinition, which adds and
// removes them, and isItemBeingEdited.
QSet<qint32>& beingEdited() {
  static QSet<qint32> ids;
  return ids;
}

}  // namespace

// The former dialogs are handed back to the caller, so a test can install its own and put the old
// ones back afterwards.
std::shared_ptr<EngineDialogs> setEngineDialogs(std::shared_ptr<EngineDialogs> dialogs) {
  return std::exchange(installed(), std::move(dialogs));
}

// The reference does not keep the dialogs alive, so it should be fetched for each use and not
// stored across a call of setEngineDialogs.
EngineDialogs& engineDialogs() {
  static QuietDialogs quiet;
  return installed() ? *installed() : quiet;
}

// This and the following defaults cancel without touching their outputs, so a set of dialogs needs
// to override only those it really shows.
EngineDialogs::Answer EngineDialogs::pickPen(bool, bool, Pen*) { return Answer::Cancel; }

EngineDialogs::Answer EngineDialogs::editAttributes(qint32, qint32, bool, qint32, QList<AttributeChange>*) {
  return Answer::Cancel;
}

void EngineDialogs::showInconsistencies(qint32, const QList<Inconsistency>&, qint32) {}

EngineDialogs::Answer EngineDialogs::editReportQuery(const QString&, QString*, qint32) { return Answer::Cancel; }

EngineDialogs::Answer EngineDialogs::saveFile(const QString&, const QString&, const QString&, QString*) {
  return Answer::Cancel;
}

EngineDialogs::Answer EngineDialogs::openFile(const QString&, const QString&, QString*) { return Answer::Cancel; }

EngineDialogs::Answer EngineDialogs::chooseFolder(const QString&, QString*) { return Answer::Cancel; }

EngineDialogs::Answer EngineDialogs::choosePrinter(QPrinter*) { return Answer::Cancel; }

void EngineDialogs::showComparison(const QString&, const QList<ComparisonLine>&) {}

EngineDialogs::Answer EngineDialogs::pageSetup(QPrinter*) { return Answer::Cancel; }

EngineDialogs::Answer EngineDialogs::printPreview(QPrinter*, const std::function<void(QPrinter*)>&) {
  return Answer::Cancel;
}

qint32 showPenPicker(bool showColour, bool offerColourEnabled, qint32 startStyle, qint32 startColour,
                     bool startColourEnabled, qint32& cancel, qint32& style, qint32& colour, qint32& colourEnabled) {
  EngineDialogs::Pen pen{startStyle, startColour, startColourEnabled};
  const bool chosen = engineDialogs().pickPen(showColour, offerColourEnabled, &pen) != EngineDialogs::Answer::Cancel;
  // The dialog works directly on pen and may have changed it before the user cancelled, so the
  // start values are put back.
  if (!chosen) pen = EngineDialogs::Pen{startStyle, startColour, startColourEnabled};
  cancel = chosen ? 0 : 1;
  style = pen.style;
  colour = pen.colour;
  colourEnabled = pen.colourEnabled ? 1 : 0;
  return 0;
}

bool isItemBeingEdited(qint32 ddId) { return beingEdited().contains(ddId); }

// The steps depend on their order: refuse a second editor, open (with a lock unless read-only),
// edit, save, close. Once the definition is open, each way out closes it again.
qint32 editDefinition(qint32 ddId, bool readOnly, qint32 parentWindow) {
  using namespace imf;
  if (!ency()) return kNoEncyclopedia;
  if (isItemBeingEdited(ddId)) return IME_DEFOPENFAILED;
  Error err;
  const qint32 h = state().openDefinition(ddId, !readOnly, &err);
  if (h <= 0) return code(err);
  // The id is marked only after the open succeeded, so a failed open leaves no mark behind that
  // would block later edits.
  beingEdited().insert(ddId);
  const EngineDialogs::Answer answer = engineDialogs().editDefinition(h, readOnly, parentWindow);
  beingEdited().remove(ddId);
  qint32 rc = IME_OK;
  if (answer != EngineDialogs::Answer::Cancel && !readOnly) {
    // The definition is looked up afresh because the editor has run in between; if the handle no
    // longer leads to it, the answer is IME_DEFBADHANDLE.
    OpenDefinition* d = state().definition(h);
    qint32 id = ddId;
    if (!d || !state().saveDefinition(h, &id, &err)) {
      rc = d ? code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED) : IME_DEFBADHANDLE;
    } else {
      // The item is copied before the close, since d must not be used afterwards and the shell is
      // told its class, type and id only once the definition is closed.
      const Item item = d->record.item;
      state().closeDefinition(h);
      state().callHost(answer == EngineDialogs::Answer::Ok ? QStringLiteral("EditDefinitionPostOK")
                                                           : QStringLiteral("EditDefinitionPostApply"),
                       {item.itemClass, item.type, item.ddId});
      return IME_OK;
    }
  }
  // Cancel, read-only viewing and a failed save all end here, and the definition is closed without
  // being saved.
  state().closeDefinition(h);
  return rc;
}

// The definition is stored and its handle closed before the editor starts, because editDefinition
// opens it anew by id. Cancelling that editor therefore keeps the new definition.
qint32 createAndEditDefinition(qint32 type, const QString& nameIn, qint32* ddId) {
  using namespace imf;
  // The output is cleared first, so it reads 0 on each failure before the definition is stored.
  if (ddId) *ddId = 0;
  if (!ency()) return kNoEncyclopedia;
  QString name = nameIn;
  // A name of nothing but blanks counts as empty and brings up the name dialog; any other name is
  // taken as given.
  if (name.trimmed().isEmpty() && engineDialogs().newItemName(kDefinitionClass, type, &name) == EngineDialogs::Answer::Cancel)
    return IME_CREATENULLNAME;
  Error err;
  const qint32 h = state().createDefinition(name, type, &err);
  if (h <= 0) return code(err, IME_DEFFINDFAILED, IME_DEFCREATEFAILED);
  qint32 id = 0;
  const bool saved = state().saveDefinition(h, &id, &err);
  state().closeDefinition(h);
  if (!saved) return code(err, IME_DEFFINDFAILED, IME_DEFSAVEFAILED);
  if (ddId) *ddId = id;
  notifyNewObject(id);
  return editDefinition(id, false, 0);
}

qint32 editItemAttributes(qint32 diagramHandle, qint32 symbolHandle) {
  OpenDiagram* d = imf::ency() ? imf::state().diagram(diagramHandle) : nullptr;
  if (!d) return IME_DIAGBADHANDLE;
  if (symbolHandle && !d->document.symbol(symbolHandle)) return IME_SYMBADHANDLE;
  // A read-only diagram still gets its dialog, so the values can be looked at, but whatever comes
  // back is dropped below with IME_OK.
  const bool readOnly = d->readOnly || d->viewOnly;
  const qint32 parentWindow = d->windowHandle;
  QList<EngineDialogs::AttributeChange> changes;
  if (engineDialogs().editAttributes(diagramHandle, symbolHandle, readOnly, parentWindow, &changes) ==
          EngineDialogs::Answer::Cancel ||
      readOnly)
    return IME_OK;
  // Every value is checked before any is written, so that a refused one leaves the item as it was.
  ModelStore& store = imf::ency()->store();
  const ItemRecord& record = symbolHandle ? d->document.symbol(symbolHandle)->record : d->document.record();
  for (const EngineDialogs::AttributeChange& change : changes) {
    Error err;
    const MetaProperty* p = store.metamodel().property(record.item.itemClass, record.item.type, change.name);
    // "Name" is matched in any case and checked as a name. Other values are checked against their
    // property; one the metamodel does not know passes here and is left to the attribute call
    // below.
    const bool fine = change.name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0
                          ? store.checkNameShape(record.item.itemClass, record.item.type, change.value, &err)
                          : !p || store.checkValue(*p, change.value, &err);
    if (!fine) {
      qx::win::MsgBox(QStringLiteral("%1: %2").arg(change.name, err.message), qx::win::vbOKOnly | qx::win::vbExclamation,
                      QStringLiteral("Attributes"));
      return IME_INVALIDVALUE;
    }
  }
  for (const EngineDialogs::AttributeChange& change : changes) {
    const qint32 rc = symbolHandle ? diagramarea::symbolSetAttribute(diagramHandle, symbolHandle, change.name, change.value)
                                   : diagramarea::setAttribute(diagramHandle, change.name, change.value);
    if (rc != IME_OK) {
      qx::win::MsgBox(QStringLiteral("%1 cannot be changed here.").arg(change.name),
                      qx::win::vbOKOnly | qx::win::vbExclamation, QStringLiteral("Attributes"));
      return rc;
    }
  }
  // The save commands follow the diagram that has now changed.
  if (!changes.isEmpty()) EngineMenus::instance().updateStates();
  return IME_OK;
}

// Answers true without asking when no encyclopedia is open, when the item cannot be read, or when
// it is no definition: the question concerns only definitions that symbols show.
bool confirmDeleteOfDefinitionInUse(qint32 ddId) {
  Encyclopedia* e = imf::ency();
  if (!e) return true;
  ModelStore& store = e->store();
  Item definition;
  if (!store.read(ddId, &definition) || definition.itemClass != kDefinitionClass) return true;
  qint32 symbols = 0;
  QSet<qint32> diagrams;
  for (const qint32 symbol : store.related(kRelDefines, ddId)) {
    Item item;
    if (!store.read(symbol, &item) || item.itemClass != kSymbolClass) continue;
    ++symbols;
    // A set counts each diagram once: two symbols on one diagram and a third on another are
    // reported as 3 symbols on 2 diagrams.
    diagrams.insert(item.diagramId);
  }
  if (symbols == 0) return true;
  const QString text =
      QStringLiteral("\"%1\" is shown by %2 symbol(s) on %3 diagram(s). Deleting it takes it from those symbols.\n\n"
                     "Delete it all the same?")
          .arg(definition.name)
          .arg(symbols)
          .arg(diagrams.size());
  return qx::win::MsgBox(text, qx::win::vbYesNo | qx::win::vbQuestion | qx::win::vbDefaultButton2,
                         QStringLiteral("Delete Definition")) == qx::win::vbYes;
}

}  // namespace qx::engine
