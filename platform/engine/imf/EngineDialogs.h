#pragma once
// The dialogs the engine shows (the definition editor for now), behind one seam: the program
// installs the windowed ones; without them (tests, quiet runs) the quiet stand-in answers
// as a user who cancels, and tests install scripted ones.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

namespace qx::engine {

class EngineDialogs {
 public:
  enum class Answer { Cancel = 0, Ok = 1, Apply = 2 };
  virtual ~EngineDialogs() = default;
  // The definition editor over the definition open under handle (changes go into the open
  // record; the engine saves them on Ok or Apply). parentWindow 0: the engine's frame.
  virtual Answer editDefinition(qint32 handle, bool readOnly, qint32 parentWindow) = 0;
  // The name of a new item (diagram or definition) of the class and type, in a dialog titled
  // after the type (Ok with *name set, or Cancel).
  virtual Answer newItemName(qint32 itemClass, qint32 type, QString* name) = 0;
  // The encyclopedia to open, chosen by the user (Ok with *path set, or Cancel).
  virtual Answer browseEncyclopedia(QString* path) = 0;
  // The pen picker: a pen style (line kind in the low four bits, width above, as symbols keep
  // it), a colour (red in the low byte) offered when showColour, and, when offerColourEnabled,
  // whether the colour applies at all. Ok with *pen changed, or Cancel (the quiet answer).
  struct Pen {
    qint32 style = 0;
    qint32 colour = 0;
    bool colourEnabled = true;
  };
  virtual Answer pickPen(bool showColour, bool offerColourEnabled, Pen* pen);
  // The attribute dialog of an open diagram (symbolHandle 0) or of one of its symbols that
  // depicts no definition: the item's fields and the properties of its type. Ok with *changes
  // holding the values the user changed ("Name" for the item's name), or Cancel (the quiet
  // answer). The dialog changes nothing itself: editItemAttributes stores the changes.
  struct AttributeChange {
    QString name;
    QString value;
  };
  virtual Answer editAttributes(qint32 diagramHandle, qint32 symbolHandle, bool readOnly, qint32 parentWindow,
                                QList<AttributeChange>* changes);
  // The symbols of an open diagram that disagree with their definitions (named otherwise, or
  // depicting a definition that no longer exists), shown to the user with a way to go to each
  // symbol and open its definition. The quiet form shows nothing.
  struct Inconsistency {
    qint32 symbolHandle = 0;
    qint32 symbolId = 0;
    QString symbolName;
    qint32 definitionId = 0;
    QString definitionName;  // empty when the definition no longer exists
    bool definitionMissing = false;
  };
  virtual void showInconsistencies(qint32 diagramHandle, const QList<Inconsistency>& found, qint32 parentWindow);
  // The report editor on a free report query: Ok with *query set to the edited text (at most
  // maxLength characters), or Cancel (the quiet answer).
  virtual Answer editReportQuery(const QString& current, QString* query, qint32 maxLength);
  // A file to write: Ok with *path set to the chosen file (defaultSuffix added to a name
  // without one), or Cancel (the quiet answer). filter: "Description (*.ext)".
  virtual Answer saveFile(const QString& title, const QString& filter, const QString& defaultSuffix, QString* path);
  // An existing file to read: Ok with *path set to the chosen file, or Cancel (the quiet
  // answer). filter: "Description (*.ext)".
  virtual Answer openFile(const QString& title, const QString& filter, QString* path);
  // An existing folder to write into: Ok with *path set to the chosen folder, or Cancel (the
  // quiet answer).
  virtual Answer chooseFolder(const QString& title, QString* path);
  // Printing through Qt's print support; the quiet answer of each is Cancel. The print
  // dialog: Ok with the printer chosen and set up. The page set-up: Ok with the printer's
  // page layout changed. The print preview, drawn by paint whenever it asks: Ok when it
  // closed after printing.
  virtual Answer choosePrinter(QPrinter* printer);
  virtual Answer pageSetup(QPrinter* printer);
  virtual Answer printPreview(QPrinter* printer, const std::function<void(QPrinter*)>& paint);
  // A comparison shown as a tree: each line at its level (0 a heading, 1 an item under the
  // heading before it, 2 a detail of the item before it), its cells in the columns Change,
  // Type, Name, Before, Now. The quiet form shows nothing.
  struct ComparisonLine {
    int level = 0;
    QStringList cells;
  };
  virtual void showComparison(const QString& title, const QList<ComparisonLine>& lines);
};

// Installs the dialogs (null: the quiet ones); returns those installed before.
std::shared_ptr<EngineDialogs> setEngineDialogs(std::shared_ptr<EngineDialogs> dialogs);
EngineDialogs& engineDialogs();

// Opens the definition in the editor: locked unless read-only, saved on Ok or Apply, then
// the shell hears EditDefinitionPostOK or EditDefinitionPostApply (class, type, id). An item
// already open in an editor is refused (IME_DEFOPENFAILED). Returns an IMF result code.
qint32 editDefinition(qint32 ddId, bool readOnly, qint32 parentWindow);
// Creates a definition of the type (named by the dialog when name is empty), stores it, tells
// the shell (AdjustForNewObject) and opens it in the editor; *ddId receives its id. A
// cancelled name answers IME_CREATENULLNAME.
qint32 createAndEditDefinition(qint32 type, const QString& name = {}, qint32* ddId = nullptr);
// The services engine's pen pickers: the dialog's answer in the outputs (cancel 1 and the start
// values back when the user cancels, else cancel 0 and the chosen pen). Returns 0.
qint32 showPenPicker(bool showColour, bool offerColourEnabled, qint32 startStyle, qint32 startColour,
                     bool startColourEnabled, qint32& cancel, qint32& style, qint32& colour, qint32& colourEnabled);
// The attribute dialog over the open diagram (symbolHandle 0) or one of its symbols: what the
// user changed goes into the open diagram through the engine's attribute calls (as
// QXSetDiagramAttribute and QXSetSymAttribute do), the diagram turns dirty and its save stores
// it. Every value is checked first: one the store refuses is named to the user and nothing is
// changed. Returns an IMF result code (IME_OK also when the user cancelled).
qint32 editItemAttributes(qint32 diagramHandle, qint32 symbolHandle);
// Whether the item is open in an engine edit dialog now.
bool isItemBeingEdited(qint32 ddId);
// Before a user's delete of a definition that symbols depict: asks whether to delete it all
// the same, naming how many symbols on how many diagrams show it (No is the default). True to
// go on: nothing depicts it, or the user said Yes.
bool confirmDeleteOfDefinitionInUse(qint32 ddId);

}  // namespace qx::engine
