#pragma once
// The command configuration tables: a band, tool or tool category is named in the toolbar files
// and in code by a fixed key, never by its text; these lookups turn the key into its text in
// the user's language (usEnglish False) or in US English (True):
//   GetBandCaption       band name
//   GetToolCaption       tool name, or a band-qualified key "<band name>_<tool name>" that gives
//                        a tool another caption on that one band
//   GetToolDescription   tool name or band-qualified key; the text is the tool tip
//   GetCategoryCaption   tool category
// Keys compare exactly (case-sensitive, whole text). An empty key, or one that no row holds,
// gives "" without asking the string table. Errors of the string table reach the caller.
#include <QString>

namespace qx::main {

QString GetBandCaption(const QString& key, bool usEnglish);
QString GetToolCaption(const QString& key, bool usEnglish);
QString GetToolDescription(const QString& key, bool usEnglish);
QString GetCategoryCaption(const QString& key, bool usEnglish);

}  // namespace qx::main
