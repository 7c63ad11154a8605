/*
 * Converts macro projects between ProjectData and an indented JSON file, and single modules
 * between ModuleData and the text of .bas, .cls and .frm files. Reading a project goes from
 * readProjectFile, which bounds the size, to readProjectDocument, which tries ProjectReader first
 * and falls back on Qt's JSON classes if that gives up. Both routes apply the same rules to names,
 * kinds and duplicates, so a rule changed in one must change in the other. Module text is handled
 * with bare LF inside and gets CRLF only as the last step of moduleFileText.
 */
#include "platform/vba/ProjectFile.h"

#include "platform/com/ComError.h"
#include "platform/vba/Host.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <utility>

namespace qx::vba {

namespace {

// Written into each project document and compared exactly by both readers.
const QString kFormat = QStringLiteral("qx-macro-project");
// Both readers demand equality, so raising this number makes them refuse documents that carry the
// old one.
constexpr int kVersion = 1;

// Callers rely on this not returning: the code after each check goes on as if the check had
// passed.
[[noreturn]] void badFile(const QString& file, const QString& fault) {
  qx::com::raiseError(InvalidFileFormat, QStringLiteral("The macro project file '%1' is not valid: %2").arg(file, fault));
}

// CRLF must be replaced before lone CR; in the other order "a\r\nb" would become "a\n\nb" and gain
// an empty line.
QString normalizedLines(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// A project file of the usual shape, read in one pass straight into its data. Qt's JSON reader
// builds a document first and, for a string holding escapes (every line of a module's code ends
// in one), appends its characters one at a time: for a large project that took as long as
// parsing all its modules. This reader takes only a file of exactly the shape the program
// writes, whose values the checks of readProjectDocument accept; on anything else (other keys,
// types or numbers, a value those checks refuse, malformed JSON or UTF-8) it gives up, and the
// general reading takes the file and words the fault.
class ProjectReader {
 public:
  // Keeps pointers into bytes and copies nothing, so the array must outlive the reader and stay
  // unchanged.
  explicit ProjectReader(const QByteArray& bytes) : p(bytes.constData()), end(bytes.constData() + bytes.size()) {}

  // Returns false at the first deviation, possibly with out partly filled, so the caller must then
  // discard out. Keys may come in any order. Each std::exchange sets the key's flag and yields its
  // former value, so a key met a second time ends the reading.
  bool read(ProjectData& out) {
    bool format = false, version = false, name = false, references = false, modules = false;
    if (!eat('{')) return false;
    do {
      QString key;
      if (!string(key) || !eat(':')) return false;
      if (key == QLatin1String("format")) {
        QString f;
        if (std::exchange(format, true) || !string(f) || f != kFormat) return false;
      } else if (key == QLatin1String("version")) {
        int v = 0;
        if (std::exchange(version, true) || !integer(v) || v != kVersion) return false;
      } else if (key == QLatin1String("name")) {
        if (std::exchange(name, true) || !string(out.name) || !isIdentifier(out.name)) return false;
      } else if (key == QLatin1String("references")) {
        if (std::exchange(references, true) || !eat('[')) return false;
        if (!eat(']')) {
          do {
            QString r;
            if (!string(r)) return false;
            out.references.append(r);
          } while (eat(','));
          // A trailing comma never gets here: after eat(',') the loop needs another string, and
          // "]" is none.
          if (!eat(']')) return false;
        }
      } else if (key == QLatin1String("modules")) {
        if (std::exchange(modules, true) || !moduleList(out.modules)) return false;
      } else {
        return false;
      }
    } while (eat(','));
    if (!eat('}')) return false;
    skipSpace();
    // Only white space may follow the closing brace. The references flag is left out because a
    // project may lack that key; the general reading accepts this too.
    return p == end && format && version && name && modules;
  }

 private:
  // Next unread byte, at most end. A failed step doesn't put it back, since any failure ends the
  // whole reading.
  const char* p;
  const char* end;

  void skipSpace() {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
  }
  // Skips white space, then takes c if it comes next. On a mismatch the other character stays
  // unread, which lets callers test for an optional ',' or ']'.
  bool eat(char c) {
    skipSpace();
    if (p == end || *p != c) return false;
    ++p;
    return true;
  }

  bool moduleList(QList<ModuleData>& out) {
    if (!eat('[')) return false;
    if (eat(']')) return true;
    // Lower-cased names met so far: "Main" and "main" count as the same module.
    QSet<QString> seen;
    do {
      ModuleData m;
      bool name = false, kind = false, code = false;
      if (!eat('{')) return false;
      do {
        QString key;
        if (!string(key) || !eat(':')) return false;
        if (key == QLatin1String("name")) {
          if (std::exchange(name, true) || !string(m.name) || !isIdentifier(m.name)) return false;
        } else if (key == QLatin1String("kind")) {
          if (std::exchange(kind, true) || !integer(m.kind) || m.kind < 0 || m.kind > 2) return false;
        } else if (key == QLatin1String("code")) {
          if (std::exchange(code, true) || !string(m.code)) return false;
        } else {
          return false;
        }
      } while (eat(','));
      if (!eat('}') || !name || !kind || !code) return false;
      // Taken before the append below, which moves m and its name away.
      const QString folded = m.name.toLower();
      if (seen.contains(folded)) return false;
      seen.insert(folded);
      out.append(std::move(m));
    } while (eat(','));
    return eat(']');
  }

  // A whole number of up to nine digits, as JSON writes it.
  bool integer(int& out) {
    skipSpace();
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    const char* start = p;
    int v = 0;
    while (p < end && *p >= '0' && *p <= '9' && p - start < 9) v = v * 10 + (*p++ - '0');
    // Refuses a lone "-" and leading zeros such as "01", neither of which is JSON; "0" itself
    // passes.
    if (p == start || (*start == '0' && p - start > 1)) return false;
    // The loop stops after nine digits, so v is at most 999999999 and can't overflow an int. A
    // tenth digit, a fraction or an exponent gives up here. A version written as 1.0 thus goes to
    // the general reading, which compares it as a double and accepts it.
    if (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E')) return false;
    out = negative ? -v : v;
    return true;
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Reads four hex digits at q and moves q past them only on success: "00e9" gives 14 * 16 + 9 =
  // 233, U+00E9.
  bool hex4(const char*& q, char16_t& out) const {
    if (end - q < 4) return false;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = hexDigit(q[k]);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    q += 4;
    out = char16_t(v);
    return true;
  }

  // A string: its UTF-16 is written straight into out, sized first by the bytes up to the
  // closing quote (never fewer than the UTF-16 units they make).
  bool string(QString& out) {
    skipSpace();
    if (p == end || *p != '"') return false;
    // This first pass only looks for the closing quote. A backslash skips two bytes, so an escaped
    // quote doesn't end the string; one as the last byte carries q beyond end, hence the >= below.
    const char* q = ++p;
    while (q < end && *q != '"') q += *q == '\\' ? 2 : 1;
    if (q >= end) return false;
    // The size is an upper bound: a plain byte makes one unit, an escape of two or six bytes makes
    // one, and UTF-8 of two, three or four bytes makes one, one or two.
    out.resize(q - p);
    char16_t* w = reinterpret_cast<char16_t*>(out.data());
    char16_t* const first = w;
    q = p;
    // Needs no test against end, because the first pass found a closing quote and this pass stops
    // at the same one: escapes are stepped over alike, and a quote is neither a hex digit nor a
    // UTF-8 continuation byte.
    for (;;) {
      const uchar c = uchar(*q);
      if (c == '"') break;
      // JSON allows control characters in a string only as escapes, so a raw line break or tab
      // gives up.
      if (c < 0x20) return false;
      if (c < 0x80 && c != '\\') {
        *w++ = c;
        ++q;
        continue;
      }
      if (c == '\\') {
        ++q;
        switch (*q++) {
          case '"': *w++ = u'"'; break;
          case '\\': *w++ = u'\\'; break;
          case '/': *w++ = u'/'; break;
          case 'b': *w++ = u'\b'; break;
          case 'f': *w++ = u'\f'; break;
          case 'n': *w++ = u'\n'; break;
          case 'r': *w++ = u'\r'; break;
          case 't': *w++ = u'\t'; break;
          case 'u': {
            char16_t u = 0;
            if (!hex4(q, u)) return false;
            if (QChar::isLowSurrogate(u)) return false;
            if (QChar::isHighSurrogate(u)) {
              char16_t low = 0;
              if (end - q < 2 || q[0] != '\\' || q[1] != 'u') return false;
              q += 2;
              if (!hex4(q, low) || !QChar::isLowSurrogate(low)) return false;
              *w++ = u;
              u = low;
            }
            *w++ = u;
            break;
          }
          default: return false;
        }
        continue;
      }
      // UTF-8 of two to four bytes, shortest form, no surrogates, at most U+10FFFF.
      const int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      // n is 0 for stray continuation bytes and for 0xC0 and 0xC1, which could only start overlong
      // forms.
      if (n == 0 || c > 0xF4 || end - q < n) return false;
      // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for n = 2, 3 or 4. For C3 A9, v
      // starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
      char32_t v = c & (0x7F >> n);
      for (int k = 1; k < n; ++k) {
        const uchar b = uchar(q[k]);
        if ((b & 0xC0) != 0x80) return false;
        v = (v << 6) | (b & 0x3F);
      }
      if ((n == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)))
        return false;
      q += n;
      if (v >= 0x10000) {
        *w++ = QChar::highSurrogate(v);
        *w++ = QChar::lowSurrogate(v);
      } else {
        *w++ = char16_t(v);
      }
    }
    // Cuts the unused tail: the four bytes a\"b reserve four units but write three.
    out.truncate(w - first);
    p = q + 1;
    return true;
  }
};

}  // namespace

// ProjectReader knows just these keys. A key added here without adding it there would send every
// written file through the slower general reading. QJsonObject sorts its keys, so the order in the
// file isn't the order given here.
QByteArray writeProjectDocument(const ProjectData& data) {
  QJsonArray modules;
  for (const ModuleData& m : data.modules)
    modules.append(QJsonObject{{QStringLiteral("name"), m.name},
                               {QStringLiteral("kind"), m.kind},
                               {QStringLiteral("code"), m.code}});
  QJsonObject root{{QStringLiteral("format"), kFormat},
                   {QStringLiteral("version"), kVersion},
                   {QStringLiteral("name"), data.name},
                   {QStringLiteral("references"), QJsonArray::fromStringList(data.references)},
                   {QStringLiteral("modules"), modules}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Returns a fully checked project or raises InvalidFileFormat; file only serves to name the
// document in the message.
ProjectData readProjectDocument(const QByteArray& bytes, const QString& file) {
  if (bytes.size() > maxProjectFileSize) badFile(file, QStringLiteral("it is larger than %1 bytes").arg(maxProjectFileSize));
  // This data lives only within the if, so whatever a failed attempt left in it is dropped and the
  // general reading starts from an empty project.
  if (ProjectData data; ProjectReader(bytes).read(data)) return data;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError)
    badFile(file, QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset));
  if (!doc.isObject()) badFile(file, QStringLiteral("it holds no project"));
  const QJsonObject root = doc.object();
  if (root.value(QStringLiteral("format")).toString() != kFormat) badFile(file, QStringLiteral("it is no macro project"));
  const QJsonValue version = root.value(QStringLiteral("version"));
  if (!version.isDouble() || version.toDouble() != kVersion)
    badFile(file, QStringLiteral("version %1 is not supported").arg(version.toVariant().toString()));
  ProjectData data;
  data.name = root.value(QStringLiteral("name")).toString();
  if (!isIdentifier(data.name)) badFile(file, QStringLiteral("the project name '%1' is no name").arg(data.name));
  const QJsonValue refs = root.value(QStringLiteral("references"));
  // A missing key means no references, while null or another type is refused.
  if (!refs.isUndefined() && !refs.isArray()) badFile(file, QStringLiteral("the references are no list"));
  for (const QJsonValue& r : refs.toArray()) {
    if (!r.isString()) badFile(file, QStringLiteral("a reference is no file name"));
    data.references.append(r.toString());
  }
  const QJsonValue modules = root.value(QStringLiteral("modules"));
  if (!modules.isArray()) badFile(file, QStringLiteral("the modules are no list"));
  QSet<QString> seen;
  for (const QJsonValue& v : modules.toArray()) {
    if (!v.isObject()) badFile(file, QStringLiteral("a module is no object"));
    const QJsonObject o = v.toObject();
    ModuleData m;
    m.name = o.value(QStringLiteral("name")).toString();
    if (!isIdentifier(m.name)) badFile(file, QStringLiteral("the module name '%1' is no name").arg(m.name));
    if (seen.contains(m.name.toLower())) badFile(file, QStringLiteral("the module '%1' appears twice").arg(m.name));
    seen.insert(m.name.toLower());
    const QJsonValue kind = o.value(QStringLiteral("kind"));
    if (!kind.isDouble() || (kind.toDouble() != 0 && kind.toDouble() != 1 && kind.toDouble() != 2))
      badFile(file, QStringLiteral("the module '%1' has an unknown kind").arg(m.name));
    m.kind = kind.toInt();
    const QJsonValue code = o.value(QStringLiteral("code"));
    if (!code.isString()) badFile(file, QStringLiteral("the module '%1' has no code").arg(m.name));
    m.code = code.toString();
    data.modules.append(m);
  }
  return data;
}

ProjectData readProjectFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    // Existence is looked at only after opening failed, to tell error 53 (no such file) from 75
    // (there, but unreadable).
    if (!QFileInfo::exists(path)) qx::com::raiseError(53, QStringLiteral("File not found: %1").arg(path));
    qx::com::raiseError(75, QStringLiteral("The macro project file '%1' cannot be read").arg(path));
  }
  // Checked before reading, so an oversized file isn't loaded just to be refused.
  if (f.size() > maxProjectFileSize) badFile(path, QStringLiteral("it is larger than %1 bytes").arg(maxProjectFileSize));
  // Read one byte past the limit: a file that grows meanwhile is still refused. The first read
  // asks for the size the file has now (asking for the limit would allocate that much).
  const qint64 size = f.size();
  QByteArray bytes = f.read(size + 1);
  // Runs only if the extra byte arrived. With size 100, getting 101 bytes means the file grew; the
  // total is then capped at maxProjectFileSize + 1, enough for readProjectDocument to see that the
  // limit is passed.
  if (bytes.size() > size) bytes += f.read(maxProjectFileSize + 1 - bytes.size());
  return readProjectDocument(bytes, path);
}

// QSaveFile writes to a temporary file and puts it in place of path on commit, so a failed open, a
// short write or a failed commit leaves the former file as it was.
void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    qx::com::raiseError(75, QStringLiteral("The file '%1' cannot be written: %2").arg(path, f.errorString()));
}

// Builds the header that parseModuleFile recognizes, so kind and name survive a round trip. Code
// that isn't empty gains a final line break if it lacks one.
QString moduleFileText(const ModuleData& m) {
  QString head;
  if (m.kind == ClassModule) {
    head = QStringLiteral("VERSION 1.0 CLASS\nBEGIN\n  MultiUse = -1  'True\nEND\n");
  } else if (m.kind == FormModule) {
    head = QStringLiteral("VERSION 5.00\nBegin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} %1\nEnd\n").arg(m.name);
  }
  head += QStringLiteral("Attribute VB_Name = \"%1\"\n").arg(m.name);
  QString code = normalizedLines(m.code);
  if (!code.isEmpty() && !code.endsWith(QLatin1Char('\n'))) code += QLatin1Char('\n');
  QString text = head + code;
  // Works because head and code hold only bare LF here; a CRLF left in the code would turn into CR
  // CR LF.
  text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return text;
}

// defaultKind holds unless the header shows a class or a form. The name stays empty when no
// VB_Name line gives one, and the code comes back with LF line ends.
ModuleData parseModuleFile(const QString& text, int defaultKind) {
  static const QRegularExpression nameAttr(QStringLiteral("^Attribute\\s+VB_Name\\s*=\\s*\"([^\"]*)\"\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
  ModuleData m;
  m.kind = defaultKind;
  const QStringList lines = normalizedLines(text).split(QLatin1Char('\n'));
  int i = 0;
  // VERSION line and its BEGIN ... END block (nested Begin blocks of forms included).
  if (i < lines.size() && lines[i].trimmed().startsWith(QLatin1String("VERSION "), Qt::CaseInsensitive)) {
    if (lines[i].contains(QLatin1String("CLASS"), Qt::CaseInsensitive)) m.kind = ClassModule;
    ++i;
    // Counts open Begin blocks. For a class header, BEGIN makes it 1, the MultiUse line is passed
    // over, END makes it 0, and the Attribute line that follows ends the loop.
    int depth = 0;
    while (i < lines.size()) {
      const QString t = lines[i].trimmed();
      // Needs the whole word: a line such as "BeginProperty Font" must not raise depth, since
      // "EndProperty" wouldn't lower it again.
      if (t.startsWith(QLatin1String("Begin"), Qt::CaseInsensitive) &&
          (t.size() == 5 || t.at(5).isSpace())) {
        // Only an outermost Begin with something after it marks a form; the bare BEGIN of a class
        // header doesn't.
        if (depth == 0 && t.size() > 5 && m.kind != ClassModule) m.kind = FormModule;
        ++depth;
      } else if (t.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0 && depth > 0) {
        --depth;
      } else if (depth == 0) {
        break;
      }
      ++i;
    }
  }
  // Attribute lines of the module (the procedures' own attributes stay with the code).
  while (i < lines.size() && lines[i].startsWith(QLatin1String("Attribute "), Qt::CaseInsensitive)) {
    // Attribute lines other than VB_Name are passed over and don't reach the code. The first line
    // that doesn't start with "Attribute ", even a blank or indented one, ends the header.
    const auto match = nameAttr.match(lines[i].trimmed());
    if (match.hasMatch()) m.name = match.captured(1);
    ++i;
  }
  m.code = lines.mid(i).join(QLatin1Char('\n'));
  return m;
}

// Goes by the part after the last dot, in any letter case, so "Tools.v2.BAS" is a standard module.
// Callers must check for -1, which means no module file and is not a kind.
int moduleKindOfFile(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("bas")) return StandardModule;
  if (ext == QLatin1String("cls")) return ClassModule;
  if (ext == QLatin1String("frm")) return FormModule;
  return -1;
}

}  // namespace qx::vba
