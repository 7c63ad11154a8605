/*
 * Turns RTF bytes into a list of formatted runs, and such a list back into RTF. Reader walks the
 * bytes once with a stack of group states: an opening brace copies the top state, a closing one
 * drops it, and control words change it or the tables. Text bytes wait in a buffer until their
 * format, destination or code page is about to change, then are decoded and appended as a run.
 * Font and colour numbers are resolved against the tables read so far, so the tables must come
 * before the text that uses them. The writer collects its tables first for the same reason.
 */
#include "platform/ui/richtext/Rtf.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace qx::ui::rtf {

namespace {

enum class Dest : std::uint8_t { Text, Skip, FontTable, ColourTable };

// What a group inherits and gives up at its end. Because the opening brace copies it, bold set
// inside {\b x} is gone after the closing brace, and a group within a skipped group is skipped
// too.
struct State {
  Format format;
  Dest dest = Dest::Text;
  int uc = 1;          // fallback characters after \uN
  int fontIndex = -1;  // \f in force (-1: the default font)
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose content is not text of the document.
bool isSkippedDestination(const QByteArray& w) {
  static const char* const names[] = {
      "pict", "object", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
      "info", "stylesheet", "fldinst", "footnote", "annotation", "atnid", "atnauthor", "listtable",
      "listoverridetable", "revtbl", "rsidtbl", "xmlnstbl", "themedata", "colorschememapping", "datastore",
      "latentstyles", "generator", "filetbl", "nonshppict", "shppict", "shp", "bkmkstart", "bkmkend",
      "pntext", "pntxta", "pntxtb", "private", "template", "title", "subject", "author", "operator",
      "keywords", "comment", "doccomm", "company", "falt", "panose", "mmathPr", "wgrffmtfilter", "pgdsctbl"};
  for (const char* n : names)
    if (w == n) return true;
  return false;
}

// The decoder of a Windows code page; 1252 when the page is unknown.
std::unique_ptr<QStringDecoder> decoderFor(int codePage) {
  QByteArray name;
  switch (codePage) {
    case 65001: name = "UTF-8"; break;
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    default: name = "windows-" + QByteArray::number(codePage); break;
  }
  // Stateless: each decode stands alone, so a multibyte character cut by a flush leaves nothing
  // behind that would distort the next piece.
  auto d = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
  if (!d->isValid()) d = std::make_unique<QStringDecoder>("windows-1252", QStringConverter::Flag::Stateless);
  return d;
}

class Reader {
 public:
  Reader(const QByteArray& data, const ReadLimits& limits) : m_data(data), m_limits(limits) {
    m_decoder = decoderFor(1252);
    m_stack.reserve(64);
    m_stack.append(State{});
  }

  Runs run() {
    const qsizetype n = m_data.size();
    qsizetype i = 0;
    while (i < n) {
      const char c = m_data[i];
      if (c == '{') {
        flushBytes();
        m_skipFallback = 0;
        // With the default limit of 256 the stack holds the bottom state and 255 groups. A deeper
        // group is just counted: it shares the top state, so a format set in it outlasts its own
        // closing brace.
        if (m_stack.size() < m_limits.maxDepth) {
          State inner = m_stack.last();  // a copy: appending may move the list
          m_stack.append(std::move(inner));
        } else {
          ++m_overflow;
        }
        ++i;
        continue;
      }
      if (c == '}') {
        flushBytes();
        m_skipFallback = 0;
        // Counted groups close first, which keeps the remaining braces matched with the states
        // they opened.
        if (m_overflow > 0) {
          --m_overflow;
        } else if (m_stack.size() > 1) {
          endGroup();
        }  // an unbalanced brace at the top is ignored
        ++i;
        continue;
      }
      if (c == '\\') {
        i = controlAt(i);
        continue;
      }
      // Raw line ends are layout, not text, and use up no fallback character; hence this test
      // precedes the one below.
      if (c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      if (m_skipFallback > 0) {
        --m_skipFallback;
        ++i;
        continue;
      }
      textByte(c);
      ++i;
    }
    flushBytes();
    return std::move(m_runs);
  }

 private:
  State& state() { return m_stack.last(); }

  // The ended state's destination decides whether a pending name is a font entry. After a
  // semicolon m_fontIndex is already -1, so {\f0 Arial;} is not added twice.
  void endGroup() {
    const State ended = m_stack.takeLast();
    // A font entry may end with its group instead of a semicolon.
    if (ended.dest == Dest::FontTable && m_fontIndex >= 0 && (!m_fontBytes.isEmpty() || !m_fontName.isEmpty())) addFont();
    m_fontBytes.clear();
    m_fontName.clear();
  }

  void textByte(char c) {
    switch (state().dest) {
      case Dest::Skip: return;
      case Dest::ColourTable:
        // A semicolon closes an entry, and one without components becomes -1, automatic. From
        // "\colortbl;\red200;" the list is -1, 200, and \cf1 finds 200.
        if (c == ';') {
          if (m_colours.size() < m_limits.maxTableEntries) m_colours.append(m_haveRgb ? m_rgb : -1);
          m_rgb = 0;
          m_haveRgb = false;
        }
        return;
      case Dest::FontTable:
        if (c == ';') {
          addFont();
        } else if (static_cast<unsigned char>(c) >= 0x20) {
          m_fontBytes.append(c);
        }
        return;
      case Dest::Text:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return;
        m_bytes.append(c);
        return;
    }
  }

  void addFont() {
    flushFontName();
    if (m_fontIndex >= 0 && m_fonts.size() < m_limits.maxTableEntries) {
      // A sparse table: font numbers need not be dense; keep (number, name) pairs.
      m_fonts.append({m_fontIndex, m_fontName.trimmed()});
    }
    m_fontName.clear();
    m_fontIndex = -1;
  }

  void flushFontName() {
    if (!m_fontBytes.isEmpty()) {
      m_fontName += m_decoder->decode(m_fontBytes);
      m_fontBytes.clear();
    }
  }

  // The first entry with the number wins. A number not in the table gives an empty name, the
  // view's default font; write() relies on this.
  QString fontName(int index) const {
    for (const auto& [number, name] : m_fonts)
      if (number == index) return name;
    return {};
  }

  // Decodes the collected bytes in one go, since in a double-byte page the halves of one character
  // may arrive as two \'hh escapes. Call it before changing format, destination or decoder,
  // because emitText reads the state of that moment.
  void flushBytes() {
    if (m_bytes.isEmpty()) return;
    const QString text = m_decoder->decode(m_bytes);
    m_bytes.clear();
    emitText(text);
  }

  void emitText(const QString& text) {
    if (state().dest != Dest::Text || text.isEmpty()) return;
    Format f = state().format;
    if (state().fontIndex >= 0) f.font = fontName(state().fontIndex);
    append(m_runs, text, f);
  }

  void emitChar(char16_t ch) {
    flushBytes();
    emitText(QString(QChar(ch)));
  }

  // Reads the control word or symbol at i; returns the index after it.
  qsizetype controlAt(qsizetype i) {
    const qsizetype n = m_data.size();
    ++i;  // the backslash
    if (i >= n) return i;
    const char c = m_data[i];
    if (!isLetter(c)) {
      // A control symbol.
      if (c == '\'') {
        // \'hh: two hex digits, checked against the data.
        const int hi = i + 1 < n ? hexValue(m_data[i + 1]) : -1;
        const int lo = i + 2 < n ? hexValue(m_data[i + 2]) : -1;
        // A broken escape loses its backslash and apostrophe, and what follows is read as usual:
        // \'4g gives 4g. When the data ends after one good digit, that digit goes too.
        if (hi < 0 || lo < 0) return std::min(n, i + 1 + (hi >= 0 && i + 2 >= n ? 1 : 0));  // a cut escape goes
        if (m_skipFallback > 0) {
          --m_skipFallback;
          return i + 3;
        }
        const char byte = char(hi * 16 + lo);
        if (static_cast<unsigned char>(byte) < 0x20 && byte != '\t') return i + 3;  // no control characters
        if (state().dest == Dest::Text) {
          m_bytes.append(byte);
        } else {
          textByte(byte);
        }
        return i + 3;
      }
      if (m_skipFallback > 0 && c != '*') {
        --m_skipFallback;
        return i + 1;
      }
      switch (c) {
        case '\\':
        case '{':
        case '}': textByte(c); break;
        case '~': emitChar(0x00A0); break;
        case '_': emitChar(0x2011); break;
        case '-': break;  // optional hyphen
        case '\r':
        case '\n':
          // An escaped line end is a paragraph break, like \par. When CR LF follows the backslash,
          // the CR gives the break and run() passes over the LF.
          flushBytes();
          emitText(QStringLiteral("\n"));
          break;
        case '*':
          // An ignorable destination: none of them holds text of the document.
          flushBytes();
          state().dest = Dest::Skip;
          break;
        default: break;
      }
      return i + 1;
    }
    // A control word: letters, an optional number, an optional space.
    const qsizetype start = i;
    while (i < n && isLetter(m_data[i])) ++i;
    // Keeps at most 32 letters while i passes the whole word. The names compared are all shorter,
    // so an overlong word matches none of them.
    const QByteArray word = m_data.mid(start, std::min<qsizetype>(i - start, 32));
    bool hasParam = false;
    bool negative = false;
    std::int64_t value = 0;
    if (i < n && m_data[i] == '-' && i + 1 < n && isDigit(m_data[i + 1])) {
      negative = true;
      ++i;
    }
    while (i < n && isDigit(m_data[i])) {
      hasParam = true;
      // Below the bound one more digit still fits 64 bits. Past it, digits are consumed but not
      // added, so they do not turn up as text.
      if (value < 10'000'000'000LL) value = value * 10 + (m_data[i] - '0');  // saturates, keeps reading
      ++i;
    }
    if (i < n && m_data[i] == ' ') ++i;
    value = std::clamp<std::int64_t>(negative ? -value : value, -2147483647LL, 2147483647LL);
    // Comes before the fallback and skipped-group checks, because the raw bytes may hold braces or
    // backslashes that must not be parsed. With 10 bytes left, \bin4000 skips 10.
    if (word == "bin") {
      // \binN: N bytes of binary data, never past the end.
      flushBytes();
      const std::int64_t skip = std::max<std::int64_t>(0, value);
      return std::min<qsizetype>(n, i + qsizetype(std::min<std::int64_t>(skip, n - i)));
    }
    if (m_skipFallback > 0) {
      --m_skipFallback;
      return i;
    }
    controlWord(word, hasParam, int(value));
    return i;
  }

  void controlWord(const QByteArray& w, bool hasParam, int value) {
    // The reference holds for the whole function, as nothing below pushes or pops a state.
    State& s = state();
    if (s.dest == Dest::Skip) return;  // nothing inside a skipped group counts
    auto on = [&] { return !hasParam || value != 0; };
    // Destinations first: they change where the group's text goes.
    if (w == "fonttbl") {
      flushBytes();
      s.dest = Dest::FontTable;
      return;
    }
    if (w == "colortbl") {
      flushBytes();
      s.dest = Dest::ColourTable;
      m_rgb = 0;
      m_haveRgb = false;
      return;
    }
    if (isSkippedDestination(w)) {
      flushBytes();
      s.dest = Dest::Skip;
      return;
    }
    // Components are clamped (\red300 gives 255) and each replaces its own byte. Another word
    // leaves m_haveRgb alone, so it does not turn an automatic entry into black.
    if (s.dest == Dest::ColourTable) {
      const int part = std::clamp(value, 0, 255);
      if (w == "red") m_rgb = (m_rgb & ~0xFF) | part;
      else if (w == "green") m_rgb = (m_rgb & ~0xFF00) | (part << 8);
      else if (w == "blue") m_rgb = (m_rgb & ~0xFF0000) | (part << 16);
      else return;
      m_haveRgb = true;
      return;
    }
    if (s.dest == Dest::FontTable) {
      if (w == "u") {
        flushFontName();
        int code = value < 0 ? value + 65536 : value;
        if (code >= 0x20 && code <= 0xFFFF) m_fontName += QChar(char16_t(code));
        m_skipFallback = s.uc;
        return;
      }
      if (w == "f") {
        flushFontName();
        // Without a semicolon or a group of its own, a name is closed by the next \fN.
        if (!m_fontName.trimmed().isEmpty() && m_fontIndex >= 0) addFont();
        m_fontName.clear();
        m_fontIndex = std::max(0, value);
      }
      return;  // family, charset, pitch: not kept
    }
    // Character formats and special characters of the text.
    if (w == "b" || w == "i" || w == "ul" || w == "ulnone" || w == "ul0" || w == "cf" || w == "fs" || w == "f" ||
        w == "plain") {
      flushBytes();
      // \cf looks its colour up at once: 0 or a number past the table gives automatic. \fs without
      // a number means 24 half-points, that is 12 points, and \fs0 is raised to 2.
      if (w == "b") s.format.bold = on();
      else if (w == "i") s.format.italic = on();
      else if (w == "ul") s.format.underline = on();
      else if (w == "ulnone" || w == "ul0") s.format.underline = false;
      else if (w == "cf") s.format.colour = value > 0 && value < m_colours.size() ? m_colours[value] : -1;
      else if (w == "fs") s.format.halfPoints = hasParam ? std::clamp(value, 2, m_limits.maxHalfPoints) : 24;
      else if (w == "f") s.fontIndex = hasParam ? std::max(0, value) : -1;
      else if (w == "plain") {
        s.format = Format{};
        s.fontIndex = m_defaultFont;
      }
      return;
    }
    if (w == "par") {
      emitChar('\n');
    } else if (w == "line") {
      emitChar(0x2028);
    } else if (w == "tab") {
      emitChar('\t');
    } else if (w == "u") {
      int code = value;
      if (code < 0) code += 65536;
      if ((code >= 0x20 || code == '\t') && code <= 0xFFFF) emitChar(char16_t(code));  // no control characters
      // Set even when the character was dropped, as its fallback follows all the same.
      m_skipFallback = s.uc;
    } else if (w == "uc") {
      s.uc = std::clamp(value, 0, 8);
    } else if (w == "ansicpg") {
      // Bytes read so far belong to the old page. The decoder is not part of State, so the new
      // page stays in force after the group ends.
      flushBytes();
      m_decoder = decoderFor(value);
    } else if (w == "deff") {
      m_defaultFont = std::max(0, value);
      if (m_stack.size() >= 1) s.fontIndex = m_defaultFont;
    } else if (w == "emdash") {
      emitChar(0x2014);
    } else if (w == "endash") {
      emitChar(0x2013);
    } else if (w == "lquote") {
      emitChar(0x2018);
    } else if (w == "rquote") {
      emitChar(0x2019);
    } else if (w == "ldblquote") {
      emitChar(0x201C);
    } else if (w == "rdblquote") {
      emitChar(0x201D);
    } else if (w == "bullet") {
      emitChar(0x2022);
    }
    // Every other word (paragraph settings, \pard, \rtf, \ansi, unknown words) changes nothing.
  }

  // A reference: the caller's bytes must outlive the reader.
  const QByteArray& m_data;
  ReadLimits m_limits;
  QList<State> m_stack;
  // Open groups beyond maxDepth, which have no state of their own.
  int m_overflow = 0;
  int m_skipFallback = 0;
  std::unique_ptr<QStringDecoder> m_decoder;
  QByteArray m_bytes;
  Runs m_runs;
  // Tables.
  QList<QPair<int, QString>> m_fonts;
  int m_fontIndex = -1;
  QString m_fontName;
  QByteArray m_fontBytes;
  int m_defaultFont = -1;
  QList<qint32> m_colours;
  qint32 m_rgb = 0;
  bool m_haveRgb = false;
};

// Works on UTF-16 units and leaves out the remaining control characters. The space after \tab and
// \line and the line end after \par close the word; the reader drops them again.
void escapeText(QByteArray& out, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    switch (ch) {
      case '\\': out += "\\\\"; break;
      case '{': out += "\\{"; break;
      case '}': out += "\\}"; break;
      case '\t': out += "\\tab "; break;
      case '\n': out += "\\par\n"; break;
      case 0x2028: out += "\\line "; break;
      default:
        if (ch >= 0x20 && ch < 0x80) {
          out += char(ch);
        } else if (ch >= 0x80) {
          out += "\\u" + QByteArray::number(ch > 0x7FFF ? int(ch) - 65536 : int(ch)) + "?";
        }
        break;
    }
  }
}

}  // namespace

bool looksLikeRtf(const QByteArray& data) {
  qsizetype i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n')) ++i;
  return data.mid(i, 5) == "{\\rtf";
}

void append(Runs& runs, const QString& text, const Format& format) {
  // Lists built through here hold no empty run and no neighbours of equal format. Comparing two
  // lists with == depends on both rules.
  if (text.isEmpty()) return;
  if (!runs.isEmpty() && runs.last().format == format) {
    runs.last().text += text;
  } else {
    runs.append(Run{text, format});
  }
}

Runs read(const QByteArray& data, const ReadLimits& limits) { return Reader(data, limits).run(); }

QString plainText(const Runs& runs) {
  QString out;
  for (const Run& r : runs) out += r.text;
  return out;
}

QByteArray write(const Runs& runs) {
  QStringList fonts;
  QList<qint32> colours;
  // A first pass, since the tables precede the text; the order of first use gives the numbers.
  for (const Run& r : runs) {
    if (!r.format.font.isEmpty() && !fonts.contains(r.format.font)) fonts << r.format.font;
    if (r.format.colour >= 0 && !colours.contains(r.format.colour)) colours << r.format.colour;
  }
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1";
  out += "{\\fonttbl";
  for (qsizetype i = 0; i < fonts.size(); ++i) {
    out += "{\\f" + QByteArray::number(i) + ' ';
    QString name = fonts[i];
    name.remove(QLatin1Char(';'));
    escapeText(out, name);
    out += ";}";
  }
  // The lone semicolon is entry 0, automatic, so the colours count from 1.
  out += "}\n{\\colortbl ;";
  for (qint32 c : colours)
    out += "\\red" + QByteArray::number(c & 0xFF) + "\\green" + QByteArray::number((c >> 8) & 0xFF) + "\\blue" +
           QByteArray::number((c >> 16) & 0xFF) + ';';
  out += "}\n\\pard";
  // \plain clears what the previous run set, so only switches that turn something on are needed.
  for (const Run& r : runs) {
    const Format& f = r.format;
    // A run in the view's default font names a font number the table does not hold.
    out += "\\plain\\f" + QByteArray::number(f.font.isEmpty() ? fonts.size() : fonts.indexOf(f.font));
    if (f.halfPoints > 0) out += "\\fs" + QByteArray::number(f.halfPoints);
    if (f.bold) out += "\\b";
    if (f.italic) out += "\\i";
    if (f.underline) out += "\\ul";
    if (f.colour >= 0) out += "\\cf" + QByteArray::number(colours.indexOf(f.colour) + 1);
    // Ends the last control word; without it, text starting with a digit would be read as part of
    // its number.
    out += ' ';
    escapeText(out, r.text);
  }
  out += "}";
  return out;
}

}  // namespace qx::ui::rtf
