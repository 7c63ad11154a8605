#pragma once
// The main program's texts. Its code names string ids in its own (older) numbering; the one
// string table the program ships uses the newer numbering of the libraries. shipId() maps an
// id of the main program onto the table, and every lookup of the main program goes through
// LocalString(), so the mapping is made here and nowhere else:
//   below 1000            unchanged
//   1000 to 45853         unchanged (ids the newer table does not renumber)
//   45854 to 46268        plus 1 (the tool-caption block)
//   46269 and above       plus 3
// Ids of the libraries are already in the shipped numbering and never pass through here.
#include <QString>
#include <QVariantList>

namespace qx::main {

constexpr qint32 shipId(qint32 mainId) {
  if (mainId < 45854) return mainId;
  if (mainId <= 46268) return mainId + 1;
  return mainId + 3;
}

// The text of a main-program string id, from the application-wide Resource object (its
// locale, with the US-English fallback). Lookups do not fail: a missing text is empty.
QString LocalString(qint32 mainId);
// The US-English text of a main-program string id, whatever the locale; empty when missing.
QString USEnglishString(qint32 mainId);

// The Resource object's TextsGeneration: the same number while LocalString gives the same
// texts, so that texts looked up may be kept; -1 (keep nothing) also when it cannot tell.
qint64 LocalTextsGeneration();

// The source text with "{0}", "{1}", ... replaced by the values in order (Resource's
// FormatLocalString: text put in by the last value is not searched again). At most ten values.
QString FormatLocalString(const QString& source, const QVariantList& values);

// Texts the whole program uses.
QString MainSection();   // 55025: the main settings section
QString ProductTitle();  // 55023: the product title of captions
QString ProductName();   // 55024: the product name of error sources and the banner
// The version text of log lines: "{0}.{1}" of strings 54795 and 54541.
QString VersionText();

}  // namespace qx::main
