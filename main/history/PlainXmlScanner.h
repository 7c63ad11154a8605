#pragma once
// PlainXmlScanner: a fast pull reader for the plain XML the history answers are made of.
#include <QString>
#include <QStringView>

#include <vector>

namespace qx::main {

// Reads XML of plain elements, attributes and text, as the history answer and the record XML
// are, much faster than a general reader. It stops at anything else: a comment, CDATA, a
// document type, a processing instruction other than a UTF-8 declaration, a namespace, a name
// beginning with "xml" or beyond ASCII letters, digits, "_", "-" and ".", an entity other than the five predefined ones,
// and any fault of well-formedness. The caller then hands the text to the XML library, so that
// what it does not read the library reads as before.
class PlainXmlScanner {
 public:
  enum Token { StartElement, EndElement, Characters, EndDocument, Stop };
  struct Attribute {
    QStringView name;
    QString value;
  };

  explicit PlainXmlScanner(QStringView text) : p_(text.begin()), end_(text.end()) {}

  Token next() {
    if (stopped_) return Stop;
    if (pendingEnd_) {  // the end of an element written "<a/>"
      pendingEnd_ = false;
      return finishEnd();
    }
    if (open_.empty()) return rootDone_ ? prolog(false) : prolog(true);
    if (p_ == end_) return stop();
    if (*p_ != u'<') return characters();
    ++p_;
    if (p_ != end_ && *p_ == u'/') {
      ++p_;
      const QStringView n = readName();
      skipSpace();
      if (n.isEmpty() || p_ == end_ || *p_ != u'>' || n != open_.back()) return stop();
      ++p_;
      name_ = n;
      return finishEnd();
    }
    return startElement();
  }

  QStringView name() const { return name_; }
  qsizetype attributeCount() const { return attributeCount_; }
  const Attribute& attribute(qsizetype i) const { return attributes_[size_t(i)]; }
  const QString& text() const { return text_; }
  // Where reading stands: after the token last returned (after the ">" of a start or end tag).
  const QChar* position() const { return p_; }

 private:
  Token stop() {
    stopped_ = true;
    return Stop;
  }
  static bool nameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
  static bool nameChar(char16_t c) { return nameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }
  static bool space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
  void skipSpace() {
    while (p_ != end_ && space(p_->unicode())) ++p_;
  }
  QStringView readName() {
    const QChar* start = p_;
    if (p_ == end_ || !nameStart(p_->unicode())) return {};
    while (p_ != end_ && nameChar(p_->unicode())) ++p_;
    return QStringView(start, p_);
  }
  // Before the document element (with its declaration) or after it: only white space.
  Token prolog(bool before) {
    if (before && !declarationRead_) {
      declarationRead_ = true;
      if (QStringView(p_, end_).startsWith(u"<?xml") && !readDeclaration()) return stop();
    }
    skipSpace();
    if (p_ == end_) return before ? stop() : EndDocument;
    if (!before || *p_ != u'<') return stop();
    ++p_;
    return startElement();
  }
  // version 1.0, an optional UTF-8 encoding and standalone, in that order.
  bool readDeclaration() {
    p_ += 5;
    const auto pseudoAttribute = [this](QStringView wanted, QStringView* value) {
      const QChar* at = p_;
      skipSpace();
      if (p_ == at || !QStringView(p_, end_).startsWith(wanted)) return p_ = at, false;
      p_ += wanted.size();
      skipSpace();
      if (p_ == end_ || *p_ != u'=') return false;
      ++p_;
      skipSpace();
      if (p_ == end_ || (*p_ != u'"' && *p_ != u'\'')) return false;
      const QChar quote = *p_++;
      const QChar* start = p_;
      while (p_ != end_ && *p_ != quote) ++p_;
      if (p_ == end_) return false;
      *value = QStringView(start, p_++);
      return true;
    };
    QStringView value;
    if (!pseudoAttribute(u"version", &value) || value != u"1.0") return false;
    if (pseudoAttribute(u"encoding", &value) && value.compare(u"UTF-8", Qt::CaseInsensitive) != 0) return false;
    if (pseudoAttribute(u"standalone", &value) && value != u"yes" && value != u"no") return false;
    skipSpace();
    if (!QStringView(p_, end_).startsWith(u"?>")) return false;
    p_ += 2;
    return true;
  }
  Token startElement() {
    name_ = readName();
    if (name_.isEmpty() || name_.startsWith(u"xml", Qt::CaseInsensitive)) return stop();
    attributeCount_ = 0;
    for (;;) {
      const QChar* before = p_;
      skipSpace();
      if (p_ == end_) return stop();
      if (*p_ == u'>') {
        ++p_;
        break;
      }
      if (*p_ == u'/') {
        if (++p_ == end_ || *p_ != u'>') return stop();
        ++p_;
        pendingEnd_ = true;
        break;
      }
      if (p_ == before) return stop();  // attributes are parted by white space
      const QStringView attributeName = readName();
      if (attributeName.isEmpty() || attributeName.startsWith(u"xml", Qt::CaseInsensitive)) return stop();
      for (qsizetype i = 0; i < attributeCount_; ++i)
        if (attributes_[size_t(i)].name == attributeName) return stop();
      skipSpace();
      if (p_ == end_ || *p_ != u'=') return stop();
      ++p_;
      skipSpace();
      if (p_ == end_ || (*p_ != u'"' && *p_ != u'\'')) return stop();
      const QChar quote = *p_++;
      if (size_t(attributeCount_) == attributes_.size()) attributes_.emplace_back();
      Attribute& a = attributes_[size_t(attributeCount_++)];
      a.name = attributeName;
      a.value.resize(0);
      if (!readText(a.value, quote.unicode())) return stop();
      ++p_;  // the closing quote
    }
    open_.push_back(name_);
    return StartElement;
  }
  Token finishEnd() {
    name_ = open_.back();
    open_.pop_back();
    if (open_.empty()) rootDone_ = true;
    return EndElement;
  }
  Token characters() {
    text_.resize(0);
    return readText(text_, u'<') ? Characters : stop();
  }
  // Text up to `until` (left unread), references replaced and line ends made LF; in an
  // attribute value (a quote as `until`) TAB, LF and CR become spaces.
  bool readText(QString& out, char16_t until) {
    const bool attribute = until != u'<';
    const QChar* run = p_;
    const auto flush = [&] {
      if (p_ > run) out.append(run, p_ - run);
    };
    while (p_ != end_) {
      const char16_t c = p_->unicode();
      if (c == until) {
        flush();
        return true;
      }
      if (c >= 0x20 && c < 0xD800 && c != u'&' && c != u'<' && c != u'>') {
        ++p_;
        continue;
      }
      flush();
      if (c == u'<') return false;
      if (c == u'&') {
        if (!readReference(out)) return false;
      } else if (c == u'>') {
        // "]]>" may not stand in text.
        if (!attribute && out.endsWith(QLatin1StringView("]]"))) return false;
        out += u'>';
        ++p_;
      } else if (c == u'\r' || c == u'\n' || c == u'\t') {
        ++p_;
        if (c == u'\r' && p_ != end_ && *p_ == u'\n') ++p_;
        out += attribute ? u' ' : (c == u'\t' ? u'\t' : u'\n');
      } else if (QChar::isHighSurrogate(c)) {
        if (p_ + 1 == end_ || !p_[1].isLowSurrogate()) return false;
        out.append(p_, 2);
        p_ += 2;
      } else if (c >= 0xE000 && c <= 0xFFFD) {
        out += *p_++;
      } else {
        return false;  // a control character, a lone low surrogate, U+FFFE or U+FFFF
      }
      run = p_;
    }
    return false;
  }
  bool readReference(QString& out) {
    ++p_;  // "&"
    const QChar* start = p_;
    while (p_ != end_ && *p_ != u';' && p_ - start < 12) ++p_;
    if (p_ == end_ || *p_ != u';') return false;
    const QStringView ref(start, p_++);
    if (ref == u"amp") out += u'&';
    else if (ref == u"lt") out += u'<';
    else if (ref == u"gt") out += u'>';
    else if (ref == u"quot") out += u'"';
    else if (ref == u"apos") out += u'\'';
    else if (ref.startsWith(u'#')) {
      const bool hex = ref.size() > 1 && ref[1] == u'x';
      const QStringView digits = ref.mid(hex ? 2 : 1);
      if (digits.isEmpty()) return false;
      char32_t code = 0;
      for (const QChar d : digits) {
        const char16_t u = d.unicode();
        const int v = u >= u'0' && u <= u'9' ? u - u'0'
                      : hex && u >= u'a' && u <= u'f' ? u - u'a' + 10
                      : hex && u >= u'A' && u <= u'F' ? u - u'A' + 10
                                                    : -1;
        if (v < 0) return false;
        code = code * (hex ? 16 : 10) + char32_t(v);
        if (code > 0x10FFFF) return false;
      }
      const bool valid = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
      if (!valid) return false;
      const char32_t units[] = {code};
      out += QString::fromUcs4(units, 1);
    } else {
      return false;
    }
    return true;
  }

  const QChar* p_;
  const QChar* end_;
  std::vector<QStringView> open_;
  QStringView name_;
  std::vector<Attribute> attributes_;
  qsizetype attributeCount_ = 0;
  QString text_;
  bool pendingEnd_ = false;
  bool rootDone_ = false;
  bool declarationRead_ = false;
  bool stopped_ = false;
};

}  // namespace qx::main
