/*
 * Turns engine result codes and member failures into COM errors, and holds the text helpers for
 * flags, quoting, XML, line breaks and replacing. CheckImfResult and RaiseError look up their
 * texts and end in qx::com::raiseError. The only state kept is the quoting mode in the program
 * state, which QuoteNameIfNeeded reaches through quotingMode.
 */
#include "main/infrastructure/ObjMdl.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Strings.h"

namespace qx::main {
namespace {

constexpr quint32 kObjectErrorBase = 0x80040000u;
// This is 0x80041000, so engine result code 5 is raised as 0x80041005.
constexpr quint32 kImfErrorBase = kObjectErrorBase + 4096u;

enum QuotingMode : qint32 { NotRead = 0, NewRule = 1, OldRule = 2 };

// The characters that made a name need quotes before the quoting change.
const QString& oldRuleSpecials() {
  static const QString chars = QStringLiteral(" ./+,\r\n\t;[{()}]@'\\*|`");
  return chars;
}

// Reads the setting on the first call and keeps the answer in the program state, where NotRead (0)
// means still to be read. A setting changed later has no effect while the stored mode is not 0.
QuotingMode quotingMode() {
  qint32& mode = state().quotingMode;
  if (mode == NotRead) {
    // Passed by reference: the call writes its answer into this variable, which is read after it
    // returns.
    QVariant value = QString();
    qx::com::call(QXUtilitiesObject(), "QXGetSetting",
                  {QStringLiteral("RevertQuotingChange"), qx::com::byRef(value), 1, QStringLiteral("Modelhall")});
    mode = value.toString().toUpper() == u"Y" ? OldRule : NewRule;
  }
  return QuotingMode(mode);
}

}  // namespace

qint32 MemberErrorNumber(qint32 number) {
  // The unsigned cast keeps the sign out of the shift. 5 has upper half 0 and becomes 0x80040005,
  // 0x80040005 has 0x8004 and stays the same, and -5 has 0xFFFF and ends as -1.
  const quint32 upper = quint32(number) >> 16;
  if (upper == 0 || upper == 0x8004u) return qint32(quint32(number) | kObjectErrorBase);
  return -1;
}

qint32 ImfErrorNumber(qint32 resultCode) { return qint32(kImfErrorBase + quint32(resultCode)); }

void CheckImfResult(qint32 resultCode) {
  if (resultCode == 0) return;
  const QString source = LocalString(351);
  const QString description = LocalString(352) + QStringLiteral(" (") + QString::number(resultCode) + u')';
  qx::com::raiseError(ImfErrorNumber(resultCode), description, source);
}

void RaiseError(qint32 number, const QString& memberName, const QString& description) {
  const qint32 raised = MemberErrorNumber(number);
  const QString source = ProductName() + u'.' + memberName;
  qx::com::raiseError(raised, raised == -1 ? LocalString(353) : description, source);
}

bool IsTrueText(const QString& text) { return text == u"T" || text == u"1" || text == u"-1"; }

QString QuoteNameIfNeeded(const QString& name) {
  if (quotingMode() == NewRule)
    return qx::com::call(QXUtilitiesObject(), "QXQuoteIfNeeded", {name, false}).toString();
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) return name;
  for (const QChar c : oldRuleSpecials())
    if (name.contains(c)) return u'"' + name + u'"';
  return name;
}

QString UnquoteName(const QString& text) {
  // The size test keeps a lone quote, which is both first and last character, from counting as a
  // pair.
  if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) return text.mid(1, text.size() - 2);
  return text;
}

qint32 CountTextOccurrences(const QString& text, const QString& find) {
  qint32 count = 0;
  int position = qx::vb::InStr(1, text, find, qx::vb::vbTextCompare);
  while (position > 0) {
    ++count;
    // Moves on by one character, not by the length of find, so that overlaps count: "aaa" holds
    // "aa" twice.
    position = qx::vb::InStr(position + 1, text, find, qx::vb::vbTextCompare);
  }
  return count;
}

QString EscapeXml(const QString& text) {
  // One pass; most texts (type and property names) have nothing to escape and are handed back
  // as they are.
  const auto special = [](QChar c) { return c == u'&' || c == u'<' || c == u'>' || c == u'"'; };
  qsizetype first = 0;
  while (first < text.size() && !special(text.at(first))) ++first;
  if (first == text.size()) return text;
  QString out;
  out.reserve(text.size() + 16);
  // The part before the first special character is already checked, so it is copied in one piece.
  out.append(QStringView(text).left(first));
  for (qsizetype i = first; i < text.size(); ++i) {
    const QChar c = text.at(i);
    switch (c.unicode()) {
      case u'&': out += QLatin1String("&amp;"); break;
      case u'>': out += QLatin1String("&gt;"); break;
      case u'<': out += QLatin1String("&lt;"); break;
      case u'"': out += QLatin1String("&quot;"); break;
      default: out += c; break;
    }
  }
  return out;
}

QString NormaliseLineBreaks(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // Looks back in the source text, not in out, so two bare line feeds in a row each get their
    // own carriage return.
    if (c == u'\n' && (i == 0 || text.at(i - 1) != u'\r')) out += u'\r';
    out += c;
  }
  return out;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement) {
  // An empty find would match at every position and the loop below would never end.
  if (find.isEmpty()) return text;
  QString s = text;
  qsizetype position = s.indexOf(find);
  while (position >= 0) {
    s.replace(position, find.size(), replacement);
    // Resumes behind the inserted text; otherwise replacing "a" by "aa" would keep finding its own
    // output.
    position = s.indexOf(find, position + replacement.size());
  }
  return s;
}

}  // namespace qx::main
