#pragma once
// One INI (profile) file in memory with the Windows reading rules: sections and keys
// matched trimmed and ignoring case (full Unicode case folding), the first section and the
// first key of a name win, keys and values trimmed, a section name runs to the last ']' of
// its header line. Edits touch only the lines they change; every other line keeps its bytes, so
// comments, order, line ends, a UTF-8 BOM and even bytes that are not UTF-8 survive a write.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qx::win {

class IniDocument {
 public:
  static IniDocument parse(const QByteArray& bytes);
  QByteArray toBytes() const;

  // The form under which section and key names are matched: blanks trimmed, case folded.
  // Callers that compare names read from a profile use it too, so there is one rule.
  static QString nameKey(const QString& name);

  // Whether a key or a "key=value" line of a section can be written so that it reads back:
  // no '=' in a key, and neither may start with '[' (a section header) or ';' (a comment).
  static bool isWritableKey(const QString& key);
  static bool isWritableSectionLine(const QString& line);

  bool hasSection(const QString& section) const;

  // The value of `key` in `section`, trimmed, with one pair of matching surrounding quotes
  // (" or ') removed; nullopt when the key is absent. A key present with an empty value
  // gives "".
  std::optional<QString> value(const QString& section, const QString& key) const;

  // Section names in file order.
  QStringList sectionNames() const;
  // Names of the keys (lines with '=') of the section, in file order.
  QStringList keyNames(const QString& section) const;
  // The section's lines as GetPrivateProfileSection gives them: "key=value" (both trimmed,
  // quotes kept) and other non-comment lines trimmed; blank and ';' lines left out.
  QStringList sectionEntries(const QString& section) const;

  // Edits. Each returns whether the document changed. Section and key names are written
  // trimmed, as they are matched.
  bool setValue(const QString& section, const QString& key, const QString& value);
  bool removeKey(const QString& section, const QString& key);
  bool removeSection(const QString& section);  // every section of that name
  bool replaceSection(const QString& section, const QStringList& entries);

 private:
  struct Entry {
    QString key;    // trimmed, case kept
    QString value;  // trimmed, quotes kept; empty for lines without '='
    bool hasEquals = false;
    int line = 0;
  };
  struct Section {
    QString name;
    int header = 0;  // line index of "[name]"
    int end = 0;     // one past the section's last line
    QList<Entry> entries;
    QHash<QString, int> firstEntry;  // case-folded key -> index in entries
  };

  void reindex();
  const Section* findSection(const QString& name) const;
  QByteArray encodeLine(const QString& text) const;
  void appendSection(const QString& section, const QStringList& lines);
  int lastContentLine(const Section& s) const;

  QList<QByteArray> lines_;  // raw bytes of each line without '\n' (a '\r' stays)
  bool bom_ = false;
  bool crlf_ = false;
  QList<Section> sections_;
  QHash<QString, int> firstSection_;  // case-folded name -> index in sections_
};

}  // namespace qx::win
