#include "platform/engine/services/ReportScript.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <optional>

namespace qx::engine {
namespace {

// ---- tokens -------------------------------------------------------------------------------

struct Token {
  enum Kind { Word, Quoted, Punct, End } kind = End;
  QString text;
};

// Splits a script into words, quoted texts (no escapes: a quote ends the text) and the
// punctuation { } , =. False for an unterminated quote.
bool tokenize(const QString& s, QList<Token>* out) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    const QChar c = s.at(i);
    if (c.isSpace()) {
      ++i;
    } else if (c == u'"') {
      const qsizetype close = s.indexOf(u'"', i + 1);
      if (close < 0) return false;
      out->append({Token::Quoted, s.mid(i + 1, close - i - 1)});
      i = close + 1;
    } else if (c == u'{' || c == u'}' || c == u',' || c == u'=') {
      out->append({Token::Punct, QString(c)});
      ++i;
    } else {
      qsizetype j = i;
      while (j < n && !s.at(j).isSpace() && s.at(j) != u'"' && s.at(j) != u'{' && s.at(j) != u'}' && s.at(j) != u',' &&
             s.at(j) != u'=')
        ++j;
      out->append({Token::Word, s.mid(i, j - i)});
      i = j;
    }
  }
  return true;
}

class Tokens {
 public:
  explicit Tokens(QList<Token> t) : t_(std::move(t)) {}
  const Token& peek() const { return at_ < t_.size() ? t_.at(at_) : end_; }
  Token take() { return at_ < t_.size() ? t_.at(at_++) : end_; }
  bool atEnd() const { return at_ >= t_.size(); }
  bool isWord(const char* w) const {
    return peek().kind == Token::Word && peek().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  }
  bool isPunct(char p) const { return peek().kind == Token::Punct && peek().text == QChar::fromLatin1(p); }
  bool takeWord(const char* w) {
    if (!isWord(w)) return false;
    ++at_;
    return true;
  }
  bool takePunct(char p) {
    if (!isPunct(p)) return false;
    ++at_;
    return true;
  }

 private:
  QList<Token> t_;
  qsizetype at_ = 0;
  Token end_;
};

// ---- the parsed report --------------------------------------------------------------------

struct Column {
  QString name;     // what is read: a standard column, a FIELD alias or a property
  QString caption;  // the column's header
};

struct Condition {
  enum Kind { Equals, Like } kind = Equals;
  QString field;
  QString value;
};

struct Report {
  bool ignoreCase = false;
  QHash<QString, QString> fieldSources;  // FIELD alias (folded) -> property
  QHash<QString, QString> fieldLegends;  // FIELD alias (folded) -> caption
  QList<Column> columns;
  QSet<qint32> classes;  // empty: every class
  bool currentOnly = false;
  qint32 typeNumber = 0;
  QString namePattern;
  QList<Condition> conditions;
};

enum class Parse { Ok, Bad, Invalid };

qint32 classOfWord(const QString& word) {
  if (word.compare(QLatin1String("Diagram"), Qt::CaseInsensitive) == 0) return kDiagramClass;
  if (word.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) return kSymbolClass;
  if (word.compare(QLatin1String("Definition"), Qt::CaseInsensitive) == 0) return kDefinitionClass;
  return 0;
}

QString classWord(qint32 itemClass) {
  switch (itemClass) {
    case kDiagramClass: return QStringLiteral("Diagram");
    case kSymbolClass: return QStringLiteral("Symbol");
    default: return QStringLiteral("Definition");
  }
}

bool isValue(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted; }

Parse parseSetting(Tokens& t, Report* r) {
  if (!t.takePunct('{')) return Parse::Bad;
  if (t.takeWord("IGNORECASE")) {
    r->ignoreCase = true;
  } else if (t.takeWord("DECIMALSEPARATOR") || t.takeWord("LISTSEPARATOR")) {
    if (t.peek().kind != Token::Quoted) return Parse::Bad;
    t.take();
  } else if (t.takeWord("MEASUREMENT")) {
    if (!t.takeWord("English") && !t.takeWord("Metric")) return Parse::Invalid;
  } else if (t.takeWord("REPORTFORMAT")) {
    if (t.peek().kind != Token::Word) return Parse::Bad;
    bool ok = false;
    t.take().text.toInt(&ok);
    if (!ok) return Parse::Bad;
  } else {
    return Parse::Bad;
  }
  return t.takePunct('}') ? Parse::Ok : Parse::Bad;
}

Parse parseField(Tokens& t, Report* r) {
  if (t.peek().kind != Token::Quoted) return Parse::Bad;
  const QString alias = foldName(t.take().text);
  if (!t.takePunct('{')) return Parse::Bad;
  while (!t.takePunct('}')) {
    if (t.takeWord("SOURCE")) {
      if (!t.takeWord("PROPERTY") || t.peek().kind != Token::Quoted) return Parse::Bad;
      r->fieldSources.insert(alias, t.take().text);
    } else if (t.takeWord("LENGTH")) {
      if (t.peek().kind != Token::Word) return Parse::Bad;
      t.take();
    } else if (t.takeWord("TYPE")) {
      if (!t.takeWord("CHARACTER")) return Parse::Invalid;
    } else if (t.takeWord("LEGEND")) {
      if (t.peek().kind != Token::Quoted) return Parse::Bad;
      r->fieldLegends.insert(alias, t.take().text);
    } else {
      return Parse::Bad;
    }
  }
  return r->fieldSources.contains(alias) ? Parse::Ok : Parse::Invalid;
}

Parse parseWhere(Tokens& t, Report* r) {
  if (t.takeWord("CLASS")) {
    if (!t.takePunct('=')) return Parse::Bad;
    do {
      if (t.peek().kind != Token::Word) return Parse::Bad;
      const qint32 itemClass = classOfWord(t.take().text);
      if (!itemClass) return Parse::Invalid;
      r->classes.insert(itemClass);
    } while (t.takePunct(','));
    return Parse::Ok;
  }
  if (t.isWord("Current")) {
    t.take();
    if (!t.takePunct('=') || t.peek().kind != Token::Word) return Parse::Bad;
    const QString v = t.take().text;
    if (v.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0) r->currentOnly = true;
    else if (v.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0) return Parse::Invalid;
    return Parse::Ok;
  }
  if (t.peek().kind != Token::Quoted) return Parse::Bad;
  const QString field = t.take().text;
  Condition c;
  c.field = field;
  if (t.takePunct('=')) {
    c.kind = Condition::Equals;
  } else if (t.takeWord("like")) {
    c.kind = Condition::Like;
  } else {
    return Parse::Bad;
  }
  if (t.takePunct('{')) {
    // A braced word, such as a GUID in its registry form, is one value.
    if (t.peek().kind != Token::Word) return Parse::Bad;
    c.value = u'{' + t.take().text + u'}';
    if (!t.takePunct('}')) return Parse::Bad;
  } else {
    if (!isValue(t.peek())) return Parse::Bad;
    c.value = t.take().text;
  }
  if (c.kind == Condition::Equals && field.compare(QLatin1String("Type Number"), Qt::CaseInsensitive) == 0) {
    bool ok = false;
    r->typeNumber = c.value.toInt(&ok);
    return ok ? Parse::Ok : Parse::Invalid;
  }
  if (c.kind == Condition::Like && field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 &&
      r->namePattern.isEmpty()) {
    r->namePattern = c.value;
    return Parse::Ok;
  }
  r->conditions << c;
  return Parse::Ok;
}

Parse parseTabular(Tokens& t, Report* r) {
  if (t.peek().kind != Token::Word) return Parse::Bad;
  bool ok = false;
  t.take().text.toInt(&ok);
  if (!ok || !t.takePunct('{')) return Parse::Bad;
  if (!t.takeWord("SELECT")) return Parse::Bad;
  do {
    if (!isValue(t.peek())) return Parse::Bad;
    Column col;
    col.name = t.take().text;
    col.caption = r->fieldLegends.value(foldName(col.name), col.name);
    if (t.takeWord("LEGEND")) {
      if (t.peek().kind != Token::Quoted) return Parse::Bad;
      col.caption = t.take().text;
    }
    r->columns << col;
  } while (t.takePunct(','));
  while (t.takeWord("WHERE")) {
    const Parse p = parseWhere(t, r);
    if (p != Parse::Ok) return p;
  }
  return t.takePunct('}') ? Parse::Ok : Parse::Bad;
}

Parse parse(const QString& script, Report* r) {
  QList<Token> list;
  if (!tokenize(script, &list)) return Parse::Bad;
  Tokens t(std::move(list));
  bool tabular = false;
  while (!t.atEnd()) {
    Parse p = Parse::Ok;
    if (t.takeWord("SETTING")) {
      p = parseSetting(t, r);
    } else if (t.takeWord("Explicit")) {
      if (!t.takeWord("off") && !t.takeWord("on")) p = Parse::Bad;
    } else if (t.takeWord("FIELD")) {
      p = parseField(t, r);
    } else if (t.takeWord("TABULAR")) {
      if (tabular) return Parse::Invalid;  // one block only
      tabular = true;
      p = parseTabular(t, r);
    } else {
      p = Parse::Bad;
    }
    if (p != Parse::Ok) return p;
  }
  return tabular ? Parse::Ok : Parse::Invalid;
}

// ---- matching -----------------------------------------------------------------------------

// A whole-text match where "*" stands for any run of characters; the expression is built once
// and matched against every item of a run.
class Wildcard {
 public:
  Wildcard(const QString& pattern, bool ignoreCase) {
    QString rx;
    const QStringList parts = pattern.split(u'*');
    for (qsizetype i = 0; i < parts.size(); ++i) {
      if (i) rx += QStringLiteral(".*");
      rx += QRegularExpression::escape(parts.at(i));
    }
    re_ = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                             ignoreCase ? QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption
                                        : QRegularExpression::DotMatchesEverythingOption);
  }
  bool matches(const QString& text) const { return re_.match(text).hasMatch(); }

 private:
  QRegularExpression re_;
};

bool sameText(const QString& a, const QString& b, bool ignoreCase) {
  return a.compare(b, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// ---- the document -------------------------------------------------------------------------

// What a column (or condition field) reads: a standard column from the item's own record, or
// a property (a FIELD alias through its source property, any other name as itself).
struct Source {
  enum Kind { Name, Identity, Audit, UpdateDate, Type, Class, Property } kind = Property;
  QString property;
};

Source sourceOf(const Report& r, const QString& column) {
  const QString key = foldName(column);
  if (key == QLatin1String("name")) return {Source::Name, {}};
  if (key == QLatin1String("identity")) return {Source::Identity, {}};
  if (key == QLatin1String("audit")) return {Source::Audit, {}};
  if (key == QLatin1String("update date")) return {Source::UpdateDate, {}};
  if (key == QLatin1String("type")) return {Source::Type, {}};
  if (key == QLatin1String("class")) return {Source::Class, {}};
  return {Source::Property, r.fieldSources.value(key, column)};
}

// Appends text as an attribute value: the markup characters and the line breaks escaped.
// Runs of plain characters go in whole.
void appendEscaped(QString& out, QStringView text) {
  qsizetype plain = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'"') continue;
    out += text.sliced(plain, i - plain);
    plain = i + 1;
    switch (c) {
      case u'&': out += QStringView(u"&amp;"); break;
      case u'<': out += QStringView(u"&lt;"); break;
      case u'>': out += QStringView(u"&gt;"); break;
      case u'"': out += QStringView(u"&quot;"); break;
      case u'\n': out += QStringView(u"&#10;"); break;
      case u'\r': out += QStringView(u"&#13;"); break;
      case u'\t': out += QStringView(u"&#9;"); break;
      default: break;  // characters XML cannot carry at all are left out
    }
  }
  out += text.sliced(plain);
}

void appendNumber(QString& out, qint64 n) {
  char16_t digits[24];
  qsizetype at = std::size(digits);
  const bool negative = n < 0;
  quint64 v = negative ? 0 - quint64(n) : quint64(n);
  do {
    digits[--at] = char16_t(u'0' + v % 10);
    v /= 10;
  } while (v);
  if (negative) digits[--at] = u'-';
  out += QStringView(digits + at, std::size(digits) - at);
}

// Writes the report document of one run into one buffer as the items pass: the schema first,
// then one QXItem per item. Values are read once per run where they can be: type names, and
// the properties of an item for all the columns and conditions that name them.
class DocumentWriter {
 public:
  DocumentWriter(Encyclopedia& ency, const Report& r, const QString& reportName) : ency_(ency), report_(r) {
    for (const Condition& c : r.conditions) {
      conditionSources_ << sourceOf(r, c.field);
      patterns_ << (c.kind == Condition::Like ? std::optional<Wildcard>(Wildcard(c.value, r.ignoreCase)) : std::nullopt);
    }
    out_ += QStringView(u"<QXReport><QXReportDefinition Name=\"");
    appendEscaped(out_, reportName);
    out_ += QStringView(u"\"><QXSchema><QXSchemaLevel Number=\"1\">");
    for (const Column& c : r.columns) {
      columnSources_ << sourceOf(r, c.name);
      out_ += QStringView(u"<QXColumn Name=\"");
      appendEscaped(out_, c.caption);
      out_ += QStringView(u"\"/>");
      // What every item's property of this column starts with.
      QString head = QStringLiteral("<QXProperty QXPrpName=\"");
      appendEscaped(head, c.caption);
      head += QStringView(u"\" QXPrpValue=\"");
      columnHeads_ << head;
    }
    out_ += QStringView(u"</QXSchemaLevel></QXSchema></QXReportDefinition><QXLevel Number=\"1\">");
  }

  // Writes the item when the conditions hold. False when a property read failed.
  bool add(const Item& item) {
    bool ok = true;
    record_.reset();
    for (qsizetype i = 0; i < report_.conditions.size(); ++i) {
      const Condition& c = report_.conditions.at(i);
      const QString v = valueOf(item, conditionSources_.at(i), &ok);
      if (!ok) return false;
      const bool pass = patterns_.at(i) ? patterns_.at(i)->matches(v) : sameText(c.value, v, report_.ignoreCase);
      if (!pass) return true;
    }
    const qsizetype mark = out_.size();
    out_ += QStringView(u"<QXItem DDID=\"");
    appendNumber(out_, item.ddId);
    out_ += QStringView(u"\" Class=\"");
    appendNumber(out_, item.itemClass);
    out_ += QStringView(u"\" Type=\"");
    appendNumber(out_, item.type);
    out_ += QStringView(u"\">");
    for (qsizetype c = 0; c < columnSources_.size(); ++c) {
      out_ += columnHeads_.at(c);
      const Source& source = columnSources_.at(c);
      switch (source.kind) {
        case Source::Name: appendEscaped(out_, item.name); break;
        case Source::Identity: appendNumber(out_, item.ddId); break;
        case Source::Audit: appendEscaped(out_, item.auditId); break;
        case Source::UpdateDate: appendEscaped(out_, item.updateDate); break;
        case Source::Type: appendEscaped(out_, typeName(item)); break;
        case Source::Class: appendEscaped(out_, classWord(item.itemClass)); break;
        case Source::Property: appendEscaped(out_, valueOf(item, source, &ok)); break;
      }
      if (!ok) {
        out_.truncate(mark);
        return false;
      }
      out_ += QStringView(u"\"/>");
    }
    out_ += QStringView(u"</QXItem>");
    ++items_;
    return true;
  }

  qsizetype items() const { return items_; }
  // Whether a column or condition names a property (read with the item's whole record);
  // else the columns of a listing are all it reads.
  bool readsProperties() const {
    const auto isProperty = [](const Source& s) { return s.kind == Source::Property; };
    return std::any_of(columnSources_.cbegin(), columnSources_.cend(), isProperty) ||
           std::any_of(conditionSources_.cbegin(), conditionSources_.cend(), isProperty);
  }

  QString finish() {
    out_ += QStringView(u"</QXLevel></QXReport>");
    return std::move(out_);
  }

 private:
  // False in *ok when a property read failed.
  QString valueOf(const Item& item, const Source& source, bool* ok) {
    switch (source.kind) {
      case Source::Name: return item.name;
      case Source::Identity: return QString::number(item.ddId);
      case Source::Audit: return item.auditId;
      case Source::UpdateDate: return item.updateDate;
      case Source::Type: return typeName(item);
      case Source::Class: return classWord(item.itemClass);
      case Source::Property: break;
    }
    if (!record_) {
      ItemRecord record;
      record.item = item;
      Error err;
      if (!ency_.store().readProperties(item.ddId, &record.properties, &err)) {
        *ok = false;
        return {};
      }
      record_ = std::move(record);
    }
    QString value;
    Error err;
    if (!ency_.store().propertyValue(*record_, source.property, &value, &err)) return {};
    return value;
  }

  const QString& typeName(const Item& item) {
    const quint64 key = (quint64(quint32(item.itemClass)) << 32) | quint32(item.type);
    auto found = typeNames_.constFind(key);
    if (found != typeNames_.cend()) return *found;
    const MetaType* type = ency_.metamodel().type(item.itemClass, item.type);
    return *typeNames_.insert(key, type ? type->name : QString::number(item.type));
  }

  Encyclopedia& ency_;
  const Report& report_;
  QList<Source> conditionSources_, columnSources_;
  QList<std::optional<Wildcard>> patterns_;
  QStringList columnHeads_;
  QHash<quint64, QString> typeNames_;
  std::optional<ItemRecord> record_;  // the current item's properties, once read
  QString out_;
  qsizetype items_ = 0;
};

// The ids the current diagram covers: itself, its symbols and the definitions they depict.
QSet<qint32> currentItems(Encyclopedia& ency, qint32 diagramId, Error* err) {
  QSet<qint32> ids;
  if (!diagramId) return ids;
  ids.insert(diagramId);
  for (qint32 symbol : ency.store().symbolsOf(diagramId, err)) {
    ids.insert(symbol);
    for (qint32 definition : ency.store().related(kRelDefinedBy, symbol, err)) ids.insert(definition);
  }
  return ids;
}

qint32 run(Encyclopedia& ency, const Report& r, const QString& reportName, qint32 currentDiagramId, QString* out) {
  QList<qint32> classes = r.classes.values();
  std::sort(classes.begin(), classes.end());
  // Every class: one pass over the store rather than one per class.
  if (classes.isEmpty() || classes.size() == 3) classes = {0};
  Error err;
  const QSet<qint32> current = r.currentOnly ? currentItems(ency, currentDiagramId, &err) : QSet<qint32>();
  if (err.code != ErrorCode::None) return IME_ERROR;

  // The store narrows by class, type and name (folded, bound as a LIKE pattern); letter case,
  // when it counts, and the other conditions are checked here as the items are read.
  std::optional<Wildcard> exactCase;
  if (!r.namePattern.isEmpty() && !r.ignoreCase) exactCase.emplace(r.namePattern, false);
  DocumentWriter writer(ency, r, reportName);
  const ModelStore::ItemColumns columns = writer.readsProperties() ? ModelStore::ItemColumns::All : ModelStore::ItemColumns::Listing;
  bool readFailed = false;
  for (qint32 itemClass : classes) {
    ItemFilter filter{itemClass, r.typeNumber, {}, 0};
    if (!r.namePattern.isEmpty()) filter.name = r.namePattern;
    const bool ok = ency.store().visitItems(filter, columns, [&](const Item& item) {
      if (r.currentOnly && !current.contains(item.ddId)) return true;
      if (exactCase && !exactCase->matches(item.name)) return true;
      readFailed = !writer.add(item);
      return !readFailed;
    }, &err);
    if (!ok || readFailed) return IME_ERROR;
  }
  if (!writer.items()) return IME_EMPTYREPORT;
  *out = writer.finish();
  return IME_OK;
}

QString substituteDefines(QString script, const QString& defines) {
  for (const QString& line : defines.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    const qsizetype bar = line.indexOf(u'|');
    if (bar <= 0) continue;
    script.replace(line.left(bar), line.mid(bar + 1));
  }
  return script;
}

}  // namespace

qint32 runReportScript(Encyclopedia& ency, const QString& script, const QString& defines, qint32 currentDiagramId,
                       QString* document) {
  Report report;
  switch (parse(substituteDefines(script, defines), &report)) {
    case Parse::Bad: return IME_BADPARSE;
    case Parse::Invalid: return IME_INVALIDREPORT;
    case Parse::Ok: break;
  }
  return run(ency, report, QStringLiteral("QXReportString"), currentDiagramId, document);
}

qint32 runSimpleSearch(Encyclopedia& ency, const QString& text, qint32 classFilter, QString* document) {
  Report report;
  report.ignoreCase = true;
  switch (classFilter) {
    case 1: report.classes = {kDiagramClass, kSymbolClass}; break;
    case 2: report.classes = {kDefinitionClass}; break;
    case 3: report.classes = {kDiagramClass}; break;
    case 4: report.classes = {kSymbolClass}; break;
    default: break;
  }
  if (!text.isEmpty()) report.namePattern = QLatin1Char('*') + text + QLatin1Char('*');
  for (const char* name : {"Name", "Identity", "Audit", "Update Date", "Type", "Class"})
    report.columns << Column{QString::fromLatin1(name), QString::fromLatin1(name)};
  return run(ency, report, QStringLiteral("QXSimpleSearch"), 0, document);
}

}  // namespace qx::engine
