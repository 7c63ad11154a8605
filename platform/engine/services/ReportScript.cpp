#include "platform/engine/services/ReportScript.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/ImfCodes.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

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
  if (!isValue(t.peek())) return Parse::Bad;
  c.value = t.take().text;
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

// A whole-text match where "*" stands for any run of characters.
bool wildcardMatch(const QString& pattern, const QString& text, bool ignoreCase) {
  QString rx;
  const QStringList parts = pattern.split(u'*');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i) rx += QStringLiteral(".*");
    rx += QRegularExpression::escape(parts.at(i));
  }
  QRegularExpression re(QRegularExpression::anchoredPattern(rx), ignoreCase
                                                                    ? QRegularExpression::CaseInsensitiveOption |
                                                                          QRegularExpression::DotMatchesEverythingOption
                                                                    : QRegularExpression::DotMatchesEverythingOption);
  return re.match(text).hasMatch();
}

bool sameText(const QString& a, const QString& b, bool ignoreCase) {
  return a.compare(b, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// ---- the document -------------------------------------------------------------------------

QString typeName(const Metamodel& meta, const Item& item) {
  const MetaType* type = meta.type(item.itemClass, item.type);
  return type ? type->name : QString::number(item.type);
}

// The value of a column (or condition field) for an item: the standard columns from the
// item's own record, a FIELD alias through its property, any other name as a property.
QString valueOf(Encyclopedia& ency, const Report& r, const Item& item, const QString& column,
                QHash<qint32, ItemRecord>& records, bool* ok) {
  const QString key = foldName(column);
  if (key == QLatin1String("name")) return item.name;
  if (key == QLatin1String("identity")) return QString::number(item.ddId);
  if (key == QLatin1String("audit")) return item.auditId;
  if (key == QLatin1String("update date")) return item.updateDate;
  if (key == QLatin1String("type")) return typeName(ency.metamodel(), item);
  if (key == QLatin1String("class")) return classWord(item.itemClass);
  const QString property = r.fieldSources.value(key, column);
  auto found = records.find(item.ddId);
  if (found == records.end()) {
    ItemRecord record;
    record.item = item;
    Error err;
    if (!ency.store().readProperties(item.ddId, &record.properties, &err)) {
      *ok = false;
      return {};
    }
    found = records.insert(item.ddId, record);
  }
  QString value;
  Error err;
  if (!ency.store().propertyValue(*found, property, &value, &err)) return {};
  return value;
}

QString document(const QString& reportName, const QList<Column>& columns, const QList<QList<QString>>& rows,
                 const QList<Item>& items) {
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartElement(QStringLiteral("QXReport"));
  w.writeStartElement(QStringLiteral("QXReportDefinition"));
  w.writeAttribute(QStringLiteral("Name"), reportName);
  w.writeStartElement(QStringLiteral("QXSchema"));
  w.writeStartElement(QStringLiteral("QXSchemaLevel"));
  w.writeAttribute(QStringLiteral("Number"), QStringLiteral("1"));
  for (const Column& c : columns) {
    w.writeStartElement(QStringLiteral("QXColumn"));
    w.writeAttribute(QStringLiteral("Name"), c.caption);
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  w.writeEndElement();
  w.writeStartElement(QStringLiteral("QXLevel"));
  w.writeAttribute(QStringLiteral("Number"), QStringLiteral("1"));
  for (qsizetype i = 0; i < items.size(); ++i) {
    const Item& item = items.at(i);
    w.writeStartElement(QStringLiteral("QXItem"));
    w.writeAttribute(QStringLiteral("DDID"), QString::number(item.ddId));
    w.writeAttribute(QStringLiteral("Class"), QString::number(item.itemClass));
    w.writeAttribute(QStringLiteral("Type"), QString::number(item.type));
    for (qsizetype c = 0; c < columns.size(); ++c) {
      w.writeStartElement(QStringLiteral("QXProperty"));
      w.writeAttribute(QStringLiteral("QXPrpName"), columns.at(c).caption);
      w.writeAttribute(QStringLiteral("QXPrpValue"), rows.at(i).at(c));
      w.writeEndElement();
    }
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
  return out;
}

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
  if (classes.isEmpty()) classes = {kDiagramClass, kSymbolClass, kDefinitionClass};
  Error err;
  const QSet<qint32> current = r.currentOnly ? currentItems(ency, currentDiagramId, &err) : QSet<qint32>();
  if (err.code != ErrorCode::None) return IME_ERROR;

  // The store narrows by class, type and name (folded, bound as a LIKE pattern); letter case,
  // when it counts, and the other conditions are checked here.
  QList<Item> matched;
  for (qint32 itemClass : classes) {
    ItemFilter filter{itemClass, r.typeNumber, {}, 0};
    if (!r.namePattern.isEmpty()) filter.name = r.namePattern;
    QList<Item> items;
    if (!ency.store().readItems(filter, &items, &err)) return IME_ERROR;
    for (const Item& item : items) {
      if (r.currentOnly && !current.contains(item.ddId)) continue;
      if (!r.namePattern.isEmpty() && !r.ignoreCase && !wildcardMatch(r.namePattern, item.name, false)) continue;
      matched << item;
    }
  }

  QHash<qint32, ItemRecord> records;
  QList<Item> kept;
  QList<QList<QString>> rows;
  for (const Item& item : matched) {
    bool ok = true, pass = true;
    for (const Condition& c : r.conditions) {
      const QString v = valueOf(ency, r, item, c.field, records, &ok);
      pass = c.kind == Condition::Like ? wildcardMatch(c.value, v, r.ignoreCase) : sameText(c.value, v, r.ignoreCase);
      if (!pass) break;
    }
    if (!ok) return IME_ERROR;
    if (!pass) continue;
    QList<QString> row;
    for (const Column& col : r.columns) row << valueOf(ency, r, item, col.name, records, &ok);
    if (!ok) return IME_ERROR;
    kept << item;
    rows << row;
  }
  if (kept.isEmpty()) return IME_EMPTYREPORT;
  *out = document(reportName, r.columns, rows, kept);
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
