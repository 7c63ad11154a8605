#pragma once
// One locale's string table: the UTF-8 file data/strings/<locale>.txt below a program folder,
// read whole into memory (id -> text). The format is described at the top of
// data/strings/409.txt: "id<TAB>text" lines with \n, \r, \t, \0 and \\ escapes.
#include <QHash>
#include <QString>

#include <memory>

namespace qx::res {

// True for a locale code of 1 to 4 hexadecimal digits ("409", "c0a"); anything else (a path,
// an empty text) is no locale and must never reach a file name.
bool isValidLocale(const QString& locale);

class StringTable {
 public:
  // The file that holds the table of a valid locale below the program folder.
  static QString filePath(const QString& programFolder, const QString& locale);
  // Reads the table of `locale`; null when the locale is not valid or the file is missing or
  // unreadable. Malformed lines are skipped with a warning in the Qt log.
  static std::shared_ptr<const StringTable> load(const QString& programFolder, const QString& locale);

  // The text of an id; empty when the table does not hold it.
  QString text(qint32 id) const { return m_texts.value(id); }

 private:
  QHash<qint32, QString> m_texts;
};

}  // namespace qx::res
