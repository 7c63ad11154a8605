#pragma once
// The work behind the commands of the options table (EngineOptionsCommands.cpp): the glossary,
// the options dialogs over the program's settings, user-defined properties, locks, freeze and
// check-out on the selected items, the users and locks lists, the encyclopedia manager, the
// help window and the spelling check. Each run function answers an IME_ code; each reason
// function answers why its command cannot run now ("" when it can).
//
// Dialogs by object name (shown through qx::ui::showModal, so tests answer them):
// "frmGlossary" (table "grdGlossary": Term, Definition; "cmdAdd", "cmdRemove", "cmdOK",
// "cmdCancel"), "frmOptions" (one editor per setting named "opt:<key>"; "cmdOK", "cmdCancel"),
// "frmUserProperties" (list "lstProperties", line "txtName", "cmdAdd", "cmdRemove", "cmdOK",
// "cmdCancel"), "frmItemList" (read-only table "grdItems", "cmdClose"; with actions, buttons
// "cmd<Action>"), "frmEncyclopediaManager" (list "lstFiles", "cmdCreate", "cmdCopy",
// "cmdDelete", "cmdCompact", "cmdClose"), "frmSpelling" (line "txtWord", list "lstSuggestions",
// "cmdChange", "cmdIgnore", "cmdAdd", "cmdClose"), the help window "frmHelp" (a QTextBrowser
// "helpText", not modal).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qx::engine::options {

// ---- the program's settings (through its settings forwarder, by ProgID) -------------------
// The main section of the program's settings.
QString mainSection();
QString readSetting(const QString& section, const QString& key, const QString& defaultValue = {});
// False (with *why) when the settings cannot be written.
bool writeSetting(const QString& section, const QString& key, const QString& value, QString* why = nullptr);
// What the commands' states keep of the settings (the spelling dictionary) is read again when
// next asked: the engine wrote a setting, an encyclopedia opened or closed, a command reads them.
void settingsMayHaveChanged();

// ---- glossary -----------------------------------------------------------------------------
struct GlossaryEntry {
  QString term, definition;
  qint32 ddId = 0;  // the definition the entry was taken from (0: written by the user)
};
// The glossary kept in the open encyclopedia (empty when there is none or none is open).
QList<GlossaryEntry> readGlossary();
bool writeGlossary(const QList<GlossaryEntry>& entries, QString* why);
// The glossary's text as a file of that kind: CSV (cells that a spreadsheet would run as a
// formula are prefixed with a quote) or HTML (escaped).
QByteArray glossaryCsv(const QList<GlossaryEntry>& entries);
QByteArray glossaryHtml(const QList<GlossaryEntry>& entries);
qint32 createGlossary(qint32 command);
qint32 updateGlossary(qint32 command);
qint32 showGlossary(qint32 command);
qint32 exportGlossary(qint32 command);
qint32 printGlossary(qint32 command);
qint32 glossaryOptions(qint32 command);
QString noGlossary(qint32 command);

// ---- options ------------------------------------------------------------------------------
qint32 optionsDialog(qint32 command);
qint32 userProperties(qint32 command);
qint32 importUserProperties(qint32 command);
// The user-defined property names of an item kind (1 diagrams, 2 symbols, 3 definitions),
// kept in the encyclopedia.
QStringList userPropertyNames(qint32 itemClass);
bool setUserPropertyNames(qint32 itemClass, const QStringList& names, QString* why);
// Reads a user-properties file ("<kind>\t<name>" lines, kind Diagram, Symbol or Definition):
// the names per kind, or false with *why (nothing is changed then).
bool parseUserProperties(const QByteArray& data, QList<QPair<qint32, QString>>* entries, QString* why);

// ---- locks, freeze, check-out, users ------------------------------------------------------
qint32 lockCommand(qint32 command);
QString lockOffReason(qint32 command);
qint32 connectedUsers(qint32 command);
qint32 encyclopediaLocks(qint32 command);
qint32 lockReport(qint32 command);
qint32 encyclopediaManager(qint32 command);
// The items the lock commands act on: the definitions the selected symbols depict (a symbol
// depicting none itself), or the current diagram when nothing is selected.
QList<qint32> lockTargets();

// ---- help and spelling ----------------------------------------------------------------------
// Opens the help window at a page of data/help ("" the contents page).
void showHelp(const QString& page = {});
qint32 helpCommand(qint32 command);
qint32 spelling(qint32 command);
QString spellingOffReason(qint32 command);
// Suggestions for a word ("" dictionary: the shipped en_US one); empty when it is spelt right
// or no dictionary is there (*ok false then).
QStringList spellingSuggestions(const QString& word, bool* misspelt, bool* ok = nullptr);

// ---- commands that cannot work here ------------------------------------------------------
QString missingPart(qint32 command);

}  // namespace qx::engine::options
