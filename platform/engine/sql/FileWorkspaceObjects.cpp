#include "platform/engine/sql/FileWorkspaceObjects.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Procedure.h"
#include "platform/ado/SqlDialect.h"
#include "platform/ado/SqlTokens.h"
#include "platform/com/Variant.h"
#include "platform/engine/EngineClock.h"
#include "platform/engine/StoredFileName.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>

namespace qx::engine::schema {
namespace {

using ado::Statement;
using ado::StatementContext;

// ---- statements ---------------------------------------------------------------------------

// An attribute value as the server's XML functions write it.
QString xmlEscaped(const char* column) {
  return QStringLiteral(
             "replace(replace(replace(replace(replace(%1, '&', '&amp;'), '<', '&lt;'), '>', '&gt;'), '\"', "
             "'&quot;'), char(13), '&#x0d;')")
      .arg(QLatin1String(column));
}

// The workspace tree (id twice): each workspace in tree order (parents first, siblings by id)
// opens its element, and closes it and those of its ancestors that end with it.
QString treeSql() {
  return QStringLiteral(
             "SELECT coalesce(group_concat(x, ''), '') FROM ("
             "WITH RECURSIVE t(wid, depth, path) AS ("
             "SELECT WID, 0, printf('%05d', WID) FROM Workspace WHERE (? = 0 AND ParentWID IS NULL) OR WID = ? "
             "UNION ALL SELECT w.WID, t.depth + 1, t.path || '/' || printf('%05d', w.WID) "
             "FROM Workspace w JOIN t ON w.ParentWID = t.wid WHERE t.depth < 32767), "
             "o AS (SELECT wid, depth, path, lead(depth, 1, 0) OVER (ORDER BY path) AS nextdepth FROM t) "
             "SELECT '<Workspace ID=\"' || w.WID || '\" Name=\"' || %1 || '\"' || "
             "CASE WHEN w.Path IS NULL THEN '' ELSE ' Path=\"' || %2 || '\"' END || "
             "' Baseline=\"' || w.Baseline || '\"' || "
             "CASE WHEN o.nextdepth > o.depth THEN '>' "
             "ELSE '/>' || replace(hex(zeroblob(o.depth - o.nextdepth)), '00', '</Workspace>') END AS x "
             "FROM o JOIN Workspace w ON w.WID = o.wid ORDER BY o.path)")
      .arg(xmlEscaped("w.Name"), xmlEscaped("w.Path"));
}

struct ServerFunction {
  const char* name;
  int idUses;  // how often the subquery binds the id
  QString (*sql)();
};

const QList<ServerFunction>& serverFunctions() {
  static const QList<ServerFunction> list = {
      {"qxsf_workspacesretrievetree", 2, &treeSql},
      {"qxsf_workspacesretrieveviewnames", 1,
       [] {
         return QStringLiteral("SELECT 'Files' AS TableName, 'qxsf_workspacefiles(' || WID || ')' AS ViewName "
                               "FROM Workspace WHERE WID = ?");
       }},
      {"qxsf_wsretrieveviewnames", 1,
       [] {
         return QStringLiteral("SELECT 'Files' AS TableName, 'qxsf_workspacefiles(' || WID || ')' AS ViewName "
                               "FROM Workspace WHERE WID = ?");
       }},
      {"qxsf_workspacefiles", 1,
       [] { return QStringLiteral("SELECT Name, Date, Type, WID, Version, Activity FROM Files WHERE WID = ?"); }},
      {"qxsf_wspathastable", 1,
       [] {
         return QStringLiteral(
             "WITH RECURSIVE up(wid, parentwid, wname, depth) AS ("
             "SELECT WID, ParentWID, Name, 0 FROM Workspace WHERE WID = ? "
             "UNION ALL SELECT w.WID, w.ParentWID, w.Name, up.depth + 1 FROM Workspace w JOIN up "
             "ON w.WID = up.parentwid WHERE up.depth < 32767) "
             "SELECT wname AS Name FROM up ORDER BY depth DESC");
       }},
  };
  return list;
}

// ---- tokens ---------------------------------------------------------------------------------

using Tok = qx::ado::SqlTok;
using Token = qx::ado::SqlToken;

QList<Token> tokenize(const QString& s) { return qx::ado::tokenizeSql(s); }
bool isWord(const Token& t, const char* w) { return qx::ado::isSqlWord(t, w); }
bool isChar(const Token& t, char c) { return qx::ado::isSqlChar(t, c); }
bool isDbo(const Token& t) {
  return isWord(t, "dbo") ||
         (t.kind == Tok::Bracket && t.text.compare(QLatin1String("[dbo]"), Qt::CaseInsensitive) == 0);
}
qsizetype nextSolid(const QList<Token>& t, qsizetype i) { return qx::ado::nextSolidToken(t, i); }

// Drops trailing spaces of out; the index of its last token, or -1.
qsizetype lastSolid(QList<Token>& out) {
  while (!out.isEmpty() && !out.back().solid()) out.pop_back();
  return out.size() - 1;
}

// A call "name ( id )" starting at tokens[i]: the index of its ")" and the id's value (a bound
// value when the id is a marker); -1 when tokens[i] starts no such call.
qsizetype callAt(const QList<Token>& t, qsizetype i, const QVariantList& values, qsizetype markersBefore,
                 QVariant* id) {
  const qsizetype open = nextSolid(t, i + 1);
  if (open < 0 || !isChar(t[open], '(')) return -1;
  qsizetype arg = nextSolid(t, open + 1);
  bool negative = false;
  if (arg >= 0 && isChar(t[arg], '-')) {
    negative = true;
    arg = nextSolid(t, arg + 1);
  }
  if (arg < 0) return -1;
  const qsizetype close = nextSolid(t, arg + 1);
  if (close < 0 || !isChar(t[close], ')')) return -1;
  if (isChar(t[arg], '?') && !negative) {
    if (markersBefore >= values.size()) return -1;
    *id = values[markersBefore];
    return close;
  }
  bool ok = false;
  const qlonglong v = t[arg].kind == Tok::Word ? t[arg].text.toLongLong(&ok) : 0;
  if (!ok) return -1;
  *id = negative ? -v : v;
  return close;
}

const ServerFunction* functionNamed(const Token& t) {
  if (t.kind != Tok::Word) return nullptr;
  for (const ServerFunction& f : serverFunctions())
    if (t.text.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

// The statement with the server functions answered on the engine; nullopt when it names none.
// sqlite: every function becomes a subquery; otherwise only the file manager's list query
// "SELECT ... FROM qxsf_workspacefiles(id) [WHERE ...] [ORDER BY ...]" is changed (to Files).
std::optional<Statement> mapFunctions(const Statement& in, bool sqlite) {
  const QList<Token> t = tokenize(in.text);
  QList<Token> out;
  QVariantList values;
  qsizetype markers = 0;  // markers of the input seen so far
  bool changed = false;
  int depth = 0;
  bool closeWhere = false;  // the list query's own condition is open: close it at its end
  const qsizetype first = nextSolid(t, 0);
  const bool select = first >= 0 && isWord(t[first], "select");
  int fromCount = 0;
  for (const Token& tok : t)
    if (isWord(tok, "from") || isWord(tok, "join") || isWord(tok, "union")) ++fromCount;

  for (qsizetype i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    if (closeWhere && depth == 0 &&
        (isWord(tok, "order") || isWord(tok, "group") || isWord(tok, "limit") || isChar(tok, ';'))) {
      lastSolid(out);
      out.push_back({Tok::Other, QStringLiteral(") ")});
      closeWhere = false;
    }
    if (isChar(tok, '(')) ++depth;
    if (isChar(tok, ')')) --depth;
    // Oracle's "FROM DUAL" after a function of ours: neither engine has the table.
    if (isWord(tok, "dual") && depth == 0 && lastSolid(out) >= 0 && isWord(out.back(), "from")) {
      out.pop_back();
      changed = true;
      continue;
    }
    if (isChar(tok, '?')) {
      values << in.values.value(markers++);
      out.push_back(tok);
      continue;
    }
    const ServerFunction* f = functionNamed(tok);
    QVariant id;
    const qsizetype close = f ? callAt(t, i, in.values, markers, &id) : -1;
    if (close < 0) {
      out.push_back(tok);
      continue;
    }
    // "dbo." before the name goes.
    qsizetype last = lastSolid(out);
    bool droppedDbo = false;
    if (last >= 1 && isChar(out[last], '.') && isDbo(out[last - 1])) {
      out.resize(last - 1);
      last = lastSolid(out);
      droppedDbo = true;
    }
    const bool markerId = isChar(t[nextSolid(t, nextSolid(t, i + 1) + 1)], '?');
    const qsizetype after = nextSolid(t, close + 1);
    const bool listQuery = qstrcmp(f->name, "qxsf_workspacefiles") == 0 && select && fromCount == 1 && depth == 0 &&
                           last >= 0 && isWord(out[last], "from") &&
                           (after < 0 || isWord(t[after], "where") || isWord(t[after], "order") ||
                            isChar(t[after], ';'));
    if (listQuery) {
      out.push_back({Tok::Other, QStringLiteral(" Files WHERE WID = ?")});
      values << id;
      if (markerId) ++markers;
      i = close;
      if (after >= 0 && isWord(t[after], "where")) {
        out.push_back({Tok::Other, QStringLiteral(" AND (")});
        i = after;
        closeWhere = true;
      }
      changed = true;
      continue;
    }
    // Oracle's TABLE( f(id) ) loses its wrapper.
    qsizetype end = close;
    bool droppedWrapper = false;
    if (last >= 1 && isChar(out[last], '(')) {
      QList<Token> probe = out.mid(0, last);
      const qsizetype w = lastSolid(probe);
      const qsizetype wrapClose = nextSolid(t, close + 1);
      if (w >= 0 && isWord(probe[w], "table") && wrapClose >= 0 && isChar(t[wrapClose], ')')) {
        out = probe.mid(0, w);
        end = wrapClose;
        --depth;  // the wrapper's "(" was counted
        droppedWrapper = true;
      }
    }
    if (!sqlite) {  // the server has the function: only the schema prefix and the wrapper go
      out.push_back({Tok::Space, QStringLiteral(" ")});  // lastSolid took the space before it
      for (qsizetype k = i; k <= close; ++k) {
        if (isChar(t[k], '?')) values << in.values.value(markers++);
        out.push_back(t[k]);
      }
      i = end;
      changed = changed || droppedDbo || droppedWrapper;
      continue;
    }
    out.push_back({Tok::Other, QLatin1Char('(') + f->sql() + QLatin1Char(')')});
    for (int k = 0; k < f->idUses; ++k) values << id;
    if (markerId) ++markers;
    i = end;
    changed = true;
  }
  if (closeWhere) out.push_back({Tok::Other, QStringLiteral(")")});
  if (!changed || markers != in.values.size()) return std::nullopt;
  QString text;
  for (const Token& tok : out) text += tok.text;
  return Statement{text, values, in.precondition};
}

std::optional<Statement> mapServerFunctions(const StatementContext& ctx, const Statement& in) {
  if (!in.text.contains(QLatin1String("qxsf_"), Qt::CaseInsensitive)) return std::nullopt;
  std::optional<Statement> mapped = mapFunctions(in, ctx.kind == ado::ProviderKind::SQLite);
  if (!mapped) return std::nullopt;
  // The rest of the statement as any other (the dialect's own rewrites); it names no function
  // of ours any more, so this mapper lets it pass.
  return ado::mapStatement(ctx, *mapped);
}

// The connection count of the exclusive-access checks (the server's session list): on a file
// it is the number of sessions the encyclopedia records, one at least (a check made without
// an open session counts itself). Sessions of ended processes are gone by then: every open
// for writing removes them.
std::optional<Statement> mapConnectionCount(const StatementContext& ctx, const Statement& in) {
  if (ctx.kind != ado::ProviderKind::SQLite) return std::nullopt;
  static const QRegularExpression count(
      QStringLiteral(R"re(^\s*select\s+count\s*\(\s*dbid\s*\)\s+as\s+'?connections'?\s+from\s*\(\s*select\s+dbid\s+from\s+master\s*\.\s*dbo\s*\.\s*sysprocesses\b)re"),
      QRegularExpression::CaseInsensitiveOption);
  if (!count.match(in.text).hasMatch()) return std::nullopt;
  return Statement{QStringLiteral("SELECT MAX(1, COUNT(*)) AS Connections FROM EngineSession"), {}, nullptr};
}

// ---- procedures ---------------------------------------------------------------------------

// The results of the procedures.
constexpr qint32 kDone = 0;
constexpr qint32 kNoWorkspace = -1;
constexpr qint32 kReadOnly = -2;
constexpr qint32 kBadList = -3;
constexpr qint32 kBadName = -4;

// The attribute Name of every <item> child of the root <root>, in order (a child without it
// gives a null string); nullopt when the text is no well-formed XML. Another root lists none.
std::optional<QStringList> listedNames(const QString& xml, QLatin1String root, QLatin1String item) {
  QXmlStreamReader r(xml);
  QStringList names;
  int depth = 0;
  bool rootMatches = false;
  while (!r.atEnd()) {
    const QXmlStreamReader::TokenType type = r.readNext();
    if (type == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) rootMatches = r.name() == root;
      if (depth == 2 && rootMatches && r.name() == item) {
        const QXmlStreamAttributes a = r.attributes();
        names << (a.hasAttribute(QLatin1String("Name")) ? a.value(QLatin1String("Name")).toString() : QString());
      }
    } else if (type == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  if (r.hasError()) return std::nullopt;
  return names;
}

// A reserved-file pattern ("*" any run, "?" one character) matches a name, ignoring case and
// reading "/" as "\".
bool matchesPattern(const QString& name, const QString& pattern) {
  QString rx;
  for (const QChar c : normaliseStoredName(pattern)) {
    if (c == u'*')
      rx += QLatin1String(".*");
    else if (c == u'?')
      rx += QLatin1Char('.');
    else
      rx += QRegularExpression::escape(QString(c));
  }
  const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return re.match(normaliseStoredName(name)).hasMatch();
}

[[noreturn]] void failed(ado::Connection& c, const QSqlQuery& q) { c.fail(q.lastError(), ado::provider::E_FAIL_); }

// 0, or -1 / -2 for a workspace that is missing or takes no changes.
qint32 workspaceWritable(ado::Connection& c, const QVariant& wid) {
  bool ok = false;
  const qlonglong id = com::isNull(wid) ? 0 : wid.toLongLong(&ok);
  if (!ok) return kNoWorkspace;
  QSqlQuery q(c.database());
  q.prepare(QStringLiteral("SELECT ReadOnly, Baseline FROM Workspace WHERE WID = ?"));
  q.addBindValue(id);
  if (!q.exec()) failed(c, q);
  if (!q.next()) return kNoWorkspace;
  return q.value(0).toLongLong() != 0 || q.value(1).toLongLong() != 0 ? kReadOnly : kDone;
}

QString textOf(const QVariant& v) { return com::isNull(v) || !v.isValid() ? QString() : v.toString(); }

ado::ProcedureResult runFileProcedure(ado::Connection& c, const ado::ProcedureCall& call, bool insert) {
  const auto answer = [](qint32 rc) {
    ado::ProcedureResult r;
    r.outputs << rc;
    return r;
  };
  const QVariant wid = call.inputs.value(1);
  if (const qint32 rc = workspaceWritable(c, wid); rc != kDone) return answer(rc);
  // A null list lists nothing (as the server's XML functions read it).
  const QVariant list = call.inputs.value(0);
  std::optional<QStringList> names = com::isNull(list) || !list.isValid()
                                         ? std::optional<QStringList>(QStringList())
                                         : listedNames(textOf(list), QLatin1String("Root"), QLatin1String("File"));
  std::optional<QStringList> reserved = QStringList();
  if (!insert && !textOf(call.inputs.value(2)).isEmpty())
    reserved = listedNames(textOf(call.inputs.value(2)), QLatin1String("ReservedFiles"), QLatin1String("ReservedFile"));
  if (!names || !reserved) return answer(kBadList);
  for (const QString& name : std::as_const(*names)) {
    if (name.isNull() || !isSafeStoredName(name)) return answer(kBadName);
    for (const QString& pattern : std::as_const(*reserved))
      if (!pattern.isNull() && matchesPattern(name, pattern)) return answer(kBadName);
  }
  const qint64 workspace = wid.toLongLong();
  c.atomically([&] {
    QSqlQuery q(c.database());
    if (insert) {
      const QDateTime when = now();
      q.prepare(QStringLiteral("INSERT OR IGNORE INTO Files (Name, WID, Data, Date, Version, Activity, Time32) "
                               "VALUES (?, ?, X'', ?, 0, 'A', ?)"));
      for (const QString& name : std::as_const(*names)) {
        q.addBindValue(normaliseStoredName(name));
        q.addBindValue(workspace);
        q.addBindValue(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.addBindValue(qint64(qint32(quint32(when.toSecsSinceEpoch()))));
        if (!q.exec()) failed(c, q);
      }
    } else {
      q.prepare(QStringLiteral("DELETE FROM Files WHERE WID = ? AND Name = ?"));
      for (const QString& name : std::as_const(*names)) {
        q.addBindValue(workspace);
        q.addBindValue(normaliseStoredName(name));
        if (!q.exec()) failed(c, q);
      }
    }
  });
  return answer(kDone);
}

// The procedure's name without "dbo." and quotes, in lower case; empty for another schema.
QString bareProcedureName(const QString& full) {
  QStringList parts;
  for (QString p : full.trimmed().split(QLatin1Char('.'))) {
    p = p.trimmed();
    if (p.size() >= 2 && ((p.front() == u'[' && p.back() == u']') || (p.front() == u'"' && p.back() == u'"')))
      p = p.mid(1, p.size() - 2);
    parts << p;
  }
  if (parts.size() > 2 || (parts.size() == 2 && parts[0].compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0))
    return {};
  return parts.last().toLower();
}

bool isEncyclopedia(ado::Connection& c) {
  const QStringList tables = c.database().tables();
  const auto has = [&](const char* name) {
    for (const QString& t : tables)
      if (t.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  return has("Workspace") && has("Files");
}

std::optional<ado::ProcedureInfo> supplyProcedure(ado::Connection& c, const QString& name) {
  const QString bare = bareProcedureName(name);
  const bool insert = bare == QLatin1String("qxsp_workspacesinsertfileinto");
  if (!insert && bare != QLatin1String("qxsp_workspacesdeletefile")) return std::nullopt;
  if (!isEncyclopedia(c)) return std::nullopt;
  ado::ProcedureInfo info;
  info.name = bare;
  info.isProcedure = false;
  info.returnType = ado::adEmpty;
  info.arguments = {{QStringLiteral("p_xml"), ado::adVarWChar, ado::adParamInput},
                    {QStringLiteral("p_wid"), ado::adInteger, ado::adParamInput},
                    {QStringLiteral("p_reserved"), ado::adVarWChar, ado::adParamInput},
                    {QStringLiteral("p_result"), ado::adInteger, ado::adParamOutput}};
  info.body = [insert](ado::Connection& conn, const ado::ProcedureCall& call) {
    return runFileProcedure(conn, call, insert);
  };
  return info;
}

}  // namespace

void installFileWorkspaceObjects() {
  static const bool installed = [] {
    ado::addStatementMapper(&mapServerFunctions);
    ado::addStatementMapper(&mapConnectionCount);
    ado::addProcedureSupplier(&supplyProcedure);
    return true;
  }();
  Q_UNUSED(installed);
}

namespace {
// Installed with the library, so that every process that has the engine answers them.
const bool installedAtLoad = (installFileWorkspaceObjects(), true);
}  // namespace

}  // namespace qx::engine::schema
