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
#include <utility>
#include <vector>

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
  bool selectedOnly = false;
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
  if (t.isWord("Current") || t.isWord("Selected")) {
    bool& flag = t.isWord("Current") ? r->currentOnly : r->selectedOnly;
    t.take();
    if (!t.takePunct('=') || t.peek().kind != Token::Word) return Parse::Bad;
    const QString v = t.take().text;
    if (v.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0) flag = true;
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
// a property (a FIELD alias through its source property, any other name as itself). In a
// sub-report that walks relations, "Relation" is the name of the relation walked.
struct Source {
  enum Kind { Name, Identity, Audit, UpdateDate, Type, Class, Relation, Property } kind = Property;
  QString property;
};

Source sourceOf(const Report& r, const QString& column, bool relationWalk = false) {
  const QString key = foldName(column);
  if (key == QLatin1String("name")) return {Source::Name, {}};
  if (key == QLatin1String("identity")) return {Source::Identity, {}};
  if (key == QLatin1String("audit")) return {Source::Audit, {}};
  if (key == QLatin1String("update date")) return {Source::UpdateDate, {}};
  if (key == QLatin1String("type")) return {Source::Type, {}};
  if (key == QLatin1String("class")) return {Source::Class, {}};
  if (relationWalk && key == QLatin1String("relation")) return {Source::Relation, {}};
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

// A level of a run: the parsed script, how its items are reached from the level above, and
// what the writer prepares once per run (the sources of its columns and conditions, the
// patterns of its conditions, the start of each column's property element).
struct Level {
  Report report;
  ReportWalk walk = ReportWalk::None;
  qint32 number = 1;
  QList<Source> orderBy;
  QList<Source> conditionSources, columnSources;
  QList<std::optional<Wildcard>> patterns;
  std::optional<Wildcard> namePattern;  // sub-levels: the store does not narrow their items
  QStringList columnHeads;
  std::vector<Level> children;
};

// Prepares a level and its sub-levels, numbering them in the order the schema lists them.
void prepare(Level& level, qint32* nextNumber) {
  const Report& r = level.report;
  const bool relationWalk = level.walk == ReportWalk::Relations;
  level.number = (*nextNumber)++;
  for (const Condition& c : r.conditions) {
    level.conditionSources << sourceOf(r, c.field, relationWalk);
    level.patterns << (c.kind == Condition::Like ? std::optional<Wildcard>(Wildcard(c.value, r.ignoreCase)) : std::nullopt);
  }
  for (const Column& c : r.columns) {
    level.columnSources << sourceOf(r, c.name, relationWalk);
    QString head = QStringLiteral("<QXProperty QXPrpName=\"");
    appendEscaped(head, c.caption);
    head += QStringView(u"\" QXPrpValue=\"");
    level.columnHeads << head;
  }
  if (level.walk != ReportWalk::None && !r.namePattern.isEmpty()) level.namePattern.emplace(r.namePattern, r.ignoreCase);
  for (Level& child : level.children) prepare(child, nextNumber);
}

// Writes the report document of one run into one buffer as the items pass: the schema of every
// level first, then one QXItem per item of the top level, each with the nested levels of its
// sub-reports. Values are read once per run where they can be: type names and relation names,
// and the properties of an item for all the columns and conditions that name them.
class DocumentWriter {
 public:
  DocumentWriter(Encyclopedia& ency, Level& top, const QString& reportName, bool header = false,
                 const ReportSink* sink = nullptr)
      : ency_(ency), top_(top), sink_(sink && *sink ? sink : nullptr) {
    qint32 next = 1;
    prepare(top_, &next);
    out_ += QStringView(u"<QXReport><QXReportDefinition Name=\"");
    appendEscaped(out_, reportName);
    out_ += QStringView(u"\"><QXSchema>");
    writeSchema(top_);
    out_ += QStringView(u"</QXSchema></QXReportDefinition>");
    if (header) {
      out_ += QStringView(u"<QXReportHeader Name=\"");
      appendEscaped(out_, reportName);
      out_ += QStringView(u"\"/>");
    }
    out_ += QStringView(u"<QXLevel Number=\"1\">");
  }

  // Writes an item of the top level when its conditions hold (with its properties when they
  // were read with it). False when a read failed.
  bool add(const Item& item, const ItemRecord* record = nullptr) {
    bool wrote = false;
    if (!write(top_, item, QString(), record, &wrote)) return false;
    if (wrote) ++items_;
    if (sink_ && out_.size() >= kSlice && !flush()) return false;
    return true;
  }

  // Whether a sink refused a slice.
  bool sinkFailed() const { return sinkFailed_; }

  qsizetype items() const { return items_; }
  // Whether a column or condition of the top level names a property (read with the item's
  // whole record); else the columns of a listing are all it reads.
  bool readsProperties() const {
    const auto isProperty = [](const Source& s) { return s.kind == Source::Property; };
    return std::any_of(top_.columnSources.cbegin(), top_.columnSources.cend(), isProperty) ||
           std::any_of(top_.conditionSources.cbegin(), top_.conditionSources.cend(), isProperty);
  }

  // The text of a standard column, for sorting.
  QString standardValue(const Item& item, const Source& source) {
    const ItemRecord* none = nullptr;
    std::optional<ItemRecord> unread;
    bool ok = true;
    return valueOf(item, source, QString(), none, unread, &ok);
  }

  // The document (empty when a sink took it: its last slice goes there now).
  QString finish() {
    out_ += QStringView(u"</QXLevel></QXReport>");
    if (sink_) {
      flush();
      return QString();
    }
    return std::move(out_);
  }

 private:
  void writeSchema(const Level& level) {
    out_ += QStringView(u"<QXSchemaLevel Number=\"");
    appendNumber(out_, level.number);
    out_ += QStringView(u"\">");
    for (const Column& c : level.report.columns) {
      out_ += QStringView(u"<QXColumn Name=\"");
      appendEscaped(out_, c.caption);
      out_ += QStringView(u"\"/>");
    }
    out_ += QStringView(u"</QXSchemaLevel>");
    for (const Level& child : level.children) writeSchema(child);
  }

  // Whether a sub-level takes the item: its class, type and name conditions (the store
  // narrowed the top level by them already).
  static bool takes(const Level& level, const Item& item) {
    const Report& r = level.report;
    if (!r.classes.isEmpty() && !r.classes.contains(item.itemClass)) return false;
    if (r.typeNumber && r.typeNumber != item.type) return false;
    return !level.namePattern || level.namePattern->matches(item.name);
  }

  bool write(const Level& level, const Item& item, const QString& relation, const ItemRecord* record, bool* wrote) {
    bool ok = true;
    std::optional<ItemRecord> read;  // the item's properties, once read (when not given)
    for (qsizetype i = 0; i < level.report.conditions.size(); ++i) {
      const Condition& c = level.report.conditions.at(i);
      const QString v = valueOf(item, level.conditionSources.at(i), relation, record, read, &ok);
      if (!ok) return false;
      const bool pass = level.patterns.at(i) ? level.patterns.at(i)->matches(v) : sameText(c.value, v, level.report.ignoreCase);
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
    for (qsizetype c = 0; c < level.columnSources.size(); ++c) {
      out_ += level.columnHeads.at(c);
      const Source& source = level.columnSources.at(c);
      switch (source.kind) {
        case Source::Name: appendEscaped(out_, item.name); break;
        case Source::Identity: appendNumber(out_, item.ddId); break;
        case Source::Audit: appendEscaped(out_, item.auditId); break;
        case Source::UpdateDate: appendEscaped(out_, item.updateDate); break;
        case Source::Type: appendEscaped(out_, typeName(item)); break;
        case Source::Class: appendEscaped(out_, classWord(item.itemClass)); break;
        case Source::Relation: appendEscaped(out_, relation); break;
        case Source::Property: appendEscaped(out_, valueOf(item, source, relation, record, read, &ok)); break;
      }
      if (!ok) {
        out_.truncate(mark);
        return false;
      }
      out_ += QStringView(u"\"/>");
    }
    for (const Level& child : level.children)
      if (!writeChildren(child, item.ddId)) {
        out_.truncate(mark);
        return false;
      }
    out_ += QStringView(u"</QXItem>");
    *wrote = true;
    return true;
  }

  // The nested level of a sub-report under the item with id parentId; nothing when it lists
  // no item.
  bool writeChildren(const Level& level, qint32 parentId) {
    QList<std::pair<qint32, QString>> reached;  // id, relation name
    Error err;
    ModelStore& store = ency_.store();
    if (level.walk == ReportWalk::Symbols) {
      for (qint32 id : store.symbolsOf(parentId, &err)) reached.append({id, QString()});
    } else if (level.walk == ReportWalk::Relations) {
      qint32 type = 0, id = 0;
      while (store.nextRelation(parentId, type, id, &type, &id, &err)) reached.append({id, relationName(type)});
    }
    if (err.code != ErrorCode::None) return false;
    const qsizetype mark = out_.size();
    out_ += QStringView(u"<QXLevel Number=\"");
    appendNumber(out_, level.number);
    out_ += QStringView(u"\">");
    bool any = false;
    for (const auto& [id, relation] : reached) {
      Item item;
      if (!store.read(id, &item, &err)) {
        if (err.code == ErrorCode::NoSuchItem) continue;  // a relation to an item of another workspace
        return false;
      }
      if (!takes(level, item)) continue;
      bool wrote = false;
      if (!write(level, item, relation, nullptr, &wrote)) return false;
      any = any || wrote;
    }
    if (!any) {
      out_.truncate(mark);
      return true;
    }
    out_ += QStringView(u"</QXLevel>");
    return true;
  }

  // False in *ok when a property read failed.
  QString valueOf(const Item& item, const Source& source, const QString& relation, const ItemRecord*& record,
                  std::optional<ItemRecord>& read, bool* ok) {
    switch (source.kind) {
      case Source::Name: return item.name;
      case Source::Identity: return QString::number(item.ddId);
      case Source::Audit: return item.auditId;
      case Source::UpdateDate: return item.updateDate;
      case Source::Type: return typeName(item);
      case Source::Class: return classWord(item.itemClass);
      case Source::Relation: return relation;
      case Source::Property: break;
    }
    if (!record) {
      ItemRecord fresh;
      fresh.item = item;
      Error err;
      if (!ency_.store().readProperties(item.ddId, &fresh.properties, &err)) {
        *ok = false;
        return {};
      }
      read = std::move(fresh);
      record = &*read;
    }
    QString value;
    Error err;
    if (!ency_.store().propertyValue(*record, source.property, &value, &err)) return {};
    return value;
  }

  const QString& typeName(const Item& item) {
    const quint64 key = (quint64(quint32(item.itemClass)) << 32) | quint32(item.type);
    auto found = typeNames_.constFind(key);
    if (found != typeNames_.cend()) return *found;
    const MetaType* type = ency_.metamodel().type(item.itemClass, item.type);
    return *typeNames_.insert(key, type ? type->name : QString::number(item.type));
  }

  const QString& relationName(qint32 relationType) {
    auto found = relationNames_.constFind(relationType);
    if (found != relationNames_.cend()) return *found;
    const MetaRelationType* t = ency_.metamodel().relationType(relationType);
    return *relationNames_.insert(relationType, t && !t->name.isEmpty() ? t->name : QString::number(relationType));
  }

  // Hands what is written to the sink; the buffer keeps its room for the next slice.
  bool flush() {
    if (!(*sink_)(out_)) {
      sinkFailed_ = true;
      return false;
    }
    out_.truncate(0);
    return true;
  }

  static constexpr qsizetype kSlice = 1 << 16;
  Encyclopedia& ency_;
  Level& top_;
  const ReportSink* sink_ = nullptr;
  bool sinkFailed_ = false;
  QHash<quint64, QString> typeNames_;
  QHash<qint32, QString> relationNames_;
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

// The sort key of an item: the standard columns given, each folded for comparing without
// regard to case (Identity as a number of fixed width), joined by a character that sorts before
// any text; keys compared as they are order the items as the columns do.
QString sortKey(const Item& item, const QList<Source>& keys, DocumentWriter& writer) {
  QString key;
  for (const Source& source : keys) {
    if (source.kind == Source::Identity) key += QStringLiteral("%1").arg(item.ddId, 11, 10, QLatin1Char('0'));
    else key += writer.standardValue(item, source).toCaseFolded();
    key += QChar(1);
  }
  return key;
}

// Sorts pointers to items by their sort keys, made once per item; a stable sort keeps the
// store's order among equals.
template <class T>
void sortByKeys(std::vector<const T*>& items, const QList<Source>& keys, DocumentWriter& writer,
                const Item& (*itemOf)(const T&)) {
  std::vector<std::pair<QString, const T*>> keyed;
  keyed.reserve(items.size());
  for (const T* item : items) keyed.emplace_back(sortKey(itemOf(*item), keys, writer), item);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) items[i] = keyed[i].second;
}

qint32 run(Encyclopedia& ency, Level& top, const QString& reportName, const ReportContext& context, bool header,
           QString* out, const ReportSink* sink = nullptr, bool documentWhenEmpty = false) {
  const Report& r = top.report;
  QList<qint32> classes = r.classes.values();
  std::sort(classes.begin(), classes.end());
  // Every class: one pass over the store rather than one per class.
  if (classes.isEmpty() || classes.size() == 3) classes = {0};
  Error err;
  const QSet<qint32> current = r.currentOnly ? currentItems(ency, context.currentDiagramId, &err) : QSet<qint32>();
  if (err.code != ErrorCode::None) return IME_ERROR;
  const QSet<qint32> selected(context.selectedIds.cbegin(), context.selectedIds.cend());

  // The store narrows by class, type and name (folded, bound as a LIKE pattern); letter case,
  // when it counts, and the other conditions are checked here as the items are read.
  std::optional<Wildcard> exactCase;
  if (!r.namePattern.isEmpty() && !r.ignoreCase) exactCase.emplace(r.namePattern, false);
  DocumentWriter writer(ency, top, reportName, header, sink);
  const auto failed = [&writer] { return writer.sinkFailed() ? IME_UNABLETOWRITEOUTPUT : IME_ERROR; };
  const auto wanted = [&](const Item& item) {
    return (!r.currentOnly || current.contains(item.ddId)) && (!r.selectedOnly || selected.contains(item.ddId)) &&
           (!exactCase || exactCase->matches(item.name));
  };
  if (writer.readsProperties()) {
    // The items with their properties, in two reads per class however many items; a sort
    // moves pointers to them, not the records.
    std::vector<QList<ItemRecord>> reads;  // each list's items stay where they are
    reads.reserve(size_t(classes.size()));
    std::vector<const ItemRecord*> records;
    for (qint32 itemClass : classes) {
      ItemFilter filter{itemClass, r.typeNumber, r.namePattern, 0};
      QList<ItemRecord>& read = reads.emplace_back();
      if (!ency.store().readAll(filter, &read, &err)) return IME_ERROR;
      records.reserve(records.size() + size_t(read.size()));
      for (const ItemRecord& record : std::as_const(read))
        if (wanted(record.item)) records.push_back(&record);
    }
    if (!top.orderBy.isEmpty())
      sortByKeys<ItemRecord>(records, top.orderBy, writer, [](const ItemRecord& r) -> const Item& { return r.item; });
    for (const ItemRecord* record : records)
      if (!writer.add(record->item, record)) return failed();
  } else {
    const bool sorted = !top.orderBy.isEmpty();
    QList<Item> held;  // a sorted report's items, written once all are read
    bool readFailed = false;
    for (qint32 itemClass : classes) {
      ItemFilter filter{itemClass, r.typeNumber, r.namePattern, 0};
      const bool ok = ency.store().visitItems(filter, ModelStore::ItemColumns::Listing, [&](const Item& item) {
        if (!wanted(item)) return true;
        if (sorted) {
          held.append(item);
          return true;
        }
        readFailed = !writer.add(item);
        return !readFailed;
      }, &err);
      if (!ok || readFailed) return failed();
    }
    if (sorted) {
      std::vector<const Item*> items;
      items.reserve(size_t(held.size()));
      for (const Item& item : std::as_const(held)) items.push_back(&item);
      sortByKeys<Item>(items, top.orderBy, writer, [](const Item& i) -> const Item& { return i; });
      for (const Item* item : items)
        if (!writer.add(*item)) return failed();
    }
  }
  if (!writer.items()) {
    if (documentWhenEmpty && !sink) *out = writer.finish();
    return IME_EMPTYREPORT;
  }
  *out = writer.finish();
  return writer.sinkFailed() ? IME_UNABLETOWRITEOUTPUT : IME_OK;
}

QString substituteDefines(QString script, const QString& defines) {
  for (const QString& line : defines.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    const qsizetype bar = line.indexOf(u'|');
    if (bar <= 0) continue;
    script.replace(line.left(bar), line.mid(bar + 1));
  }
  return script;
}

qint32 parseCode(Parse p) {
  switch (p) {
    case Parse::Bad: return IME_BADPARSE;
    case Parse::Invalid: return IME_INVALIDREPORT;
    case Parse::Ok: break;
  }
  return IME_OK;
}

// The levels of a named report, parsed; the codes of a script that does not parse.
qint32 levelOf(const ReportQuery& query, const QString& defines, bool top, Level* level) {
  if (const qint32 rc = parseCode(parse(substituteDefines(query.script, defines), &level->report))) return rc;
  level->walk = query.walk;
  if (top == (query.walk != ReportWalk::None)) return IME_INVALIDREPORT;  // only sub-reports walk
  for (const QString& column : query.orderBy) {
    const Source source = sourceOf(level->report, column);
    if (source.kind == Source::Property) return IME_INVALIDREPORT;  // sorting reads no properties
    level->orderBy << source;
  }
  for (const ReportQuery& sub : query.subReports) {
    Level child;
    if (const qint32 rc = levelOf(sub, defines, false, &child)) return rc;
    level->children.push_back(std::move(child));
  }
  return IME_OK;
}

}  // namespace

qint32 runReportScript(Encyclopedia& ency, const QString& script, const QString& defines, qint32 currentDiagramId,
                       QString* document) {
  Level top;
  if (const qint32 rc = parseCode(parse(substituteDefines(script, defines), &top.report))) return rc;
  ReportContext context;
  context.currentDiagramId = currentDiagramId;
  return run(ency, top, QStringLiteral("QXReportString"), context, false, document);
}

qint32 runReportQuery(Encyclopedia& ency, const ReportQuery& query, const QString& defines, const QString& reportName,
                      const ReportContext& context, QString* document, const ReportSink& sink) {
  Level top;
  if (const qint32 rc = levelOf(query, defines, true, &top)) return rc;
  return run(ency, top, reportName, context, true, document, &sink);
}

qint32 runSimpleSearch(Encyclopedia& ency, const QString& text, qint32 classFilter, QString* document) {
  Level top;
  Report& report = top.report;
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
  // A search that finds nothing still hands out its document (the columns, no rows): the user
  // sees an empty list rather than a document that cannot be read.
  return run(ency, top, QStringLiteral("QXSimpleSearch"), ReportContext(), false, document, nullptr, true);
}

}  // namespace qx::engine
