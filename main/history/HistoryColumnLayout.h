#pragma once
// The history grid's column layout, kept per user in "ObjectHistoryColumn.xml" in the
// product's folder under the user's local application data. The document: a root element with
// a comment, a version element (its Value is the layout version) and one empty Column element
// per grid column in display order, each with its width in twips, visibility ("1"/"0"), sort
// flag ("1": descending), data type (3 whole number, 7 date, 8 text) and key (the history
// record's field name). Every element and attribute name is the text of a string id, looked up
// each time it is needed.
#include "platform/xml/Document.h"

#include <QString>

namespace qx::main {

// String ids of the layout's names (main-program numbering); Value, Type, Name and Column are
// the filter document's and the history records' own (HistoryFilterTemplate.h).
inline constexpr qint32 kLayoutRootName = 56335;
inline constexpr qint32 kLayoutVersionName = 56377;
inline constexpr qint32 kLayoutWidthName = 56345;
inline constexpr qint32 kLayoutVisibleName = 56340;
inline constexpr qint32 kLayoutSortName = 56341;
inline constexpr qint32 kLayoutComment = 656;
// The version this program writes; a file of an older version gives way to the default.
inline constexpr qint32 kLayoutVersion = 5;

// The layout file's full path (the folder is made when missing); worked out anew on each call.
QString ObjectHistoryColumnsFile();

// The layout as XML text: the file's when it loads and its version is 5 or later, else the
// built-in default (sixteen columns). Never writes the file. A failing string lookup while the
// default is built raises; a default that does not parse gives "".
QString LoadObjectHistoryColumns();

// Writes the document to the layout file, replacing it only when the whole text is written.
// Raises 91 without a document and the save's error when it cannot be written.
void SaveObjectHistoryColumns(const qx::xml::Document& document);

}  // namespace qx::main
