#pragma once
// The engine's dialogs as windows, for the program to install (setEngineDialogs): the
// definition editor (the item's name and the properties of its type), the name of a new
// definition, and the choice of an encyclopedia file. They are shown modally through the ui
// layer, so tests answer them as a user would.
//
// Editor widgets, by object name: "name" (the item's name), "property:<name>" (one editor per
// visible property of the type: a check box for truth values, a combo box for value lists, a
// text box otherwise), and the buttons "cmdOK", "cmdApply", "cmdCancel".
// Attribute dialog ("frmEditAttributes"): a property grid ("grdAttributes", two columns) of
// the categories "Fields" (the item's name "name", and read-only "field:Type", "field:Id",
// "field:Updated By", "field:Updated") and "Properties" (the "property:<name>" editors as in
// the definition editor), and the buttons "cmdSave" (off when read-only) and "cmdCancel".
// Inconsistency list ("frmRepConInconsistencies"): a list ("lstInconsistencies": symbol,
// definition, problem; a double click goes to the symbol), "cmdGoTo" (selects the symbol on its
// diagram and brings it into view), "cmdDefinition" (opens the definition in its editor; off
// when it no longer exists), "cmdClose". With nothing to list, a message says so.
// Pen picker ("frmPenPicker"): "cboStyle" (line kind), "cboWidth", "cmdColor" (shown when the
// colour is offered; opens a colour dialog), "chkColorEnabled" (ShowPenPicker2 only), "cmdOK",
// "cmdCancel".
// Report editor ("frmReportQuery"): "txtQuery" (the query, at most the length asked for),
// "cmdOK", "cmdCancel".
// Save-file question ("frmSaveFile"): a file dialog that asks before replacing a file.
// Folder choice ("frmChooseFolder"): a file dialog of existing folders.
// Comparison ("frmComparison"): the tree "differences" and the button "cmdClose".
// Printing: the print dialog ("frmPrint"), the page set-up ("frmPageSetup") and the print
// preview ("frmPrintPreview"), Qt's own.
#include "platform/engine/imf/EngineDialogs.h"

namespace qx::engine {

class WindowedEngineDialogs : public EngineDialogs {
 public:
  Answer editDefinition(qint32 handle, bool readOnly, qint32 parentWindow) override;
  Answer newItemName(qint32 itemClass, qint32 type, QString* name) override;
  Answer browseEncyclopedia(QString* path) override;
  Answer editAttributes(qint32 diagramHandle, qint32 symbolHandle, bool readOnly, qint32 parentWindow,
                        QList<AttributeChange>* changes) override;
  void showInconsistencies(qint32 diagramHandle, const QList<Inconsistency>& found, qint32 parentWindow) override;
  Answer pickPen(bool showColour, bool offerColourEnabled, Pen* pen) override;
  Answer editReportQuery(const QString& current, QString* query, qint32 maxLength) override;
  Answer saveFile(const QString& title, const QString& filter, const QString& defaultSuffix, QString* path) override;
  Answer openFile(const QString& title, const QString& filter, QString* path) override;
  Answer chooseFolder(const QString& title, QString* path) override;
  Answer choosePrinter(QPrinter* printer) override;
  Answer pageSetup(QPrinter* printer) override;
  Answer printPreview(QPrinter* printer, const std::function<void(QPrinter*)>& paint) override;
  void showComparison(const QString& title, const QList<ComparisonLine>& lines) override;
};

}  // namespace qx::engine
