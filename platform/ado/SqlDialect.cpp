/*
 * Turns a statement written for one server product into text the connected engine accepts.
 * mapStatement asks the registered mappers, then the built-in rules that replace a whole statement
 * recognised by its text, and last a rewrite token by token; the first stage that answers ends the
 * search. An "if exists" statement is split in two and each half goes through mapStatement again.
 * The mapper list is shared by the whole process and has no lock. The functions at the end check
 * names that are put into SQL text directly, where a parameter cannot be used.
 */
#include "platform/ado/SqlDialect.h"

#include "platform/ado/AdoError.h"
#include "platform/ado/SqlTokens.h"

#include <QList>
#include <QRegularExpression>

#include <utility>

namespace qx::ado {
namespace {

// ---- registered mappers -------------------------------------------------------------------

struct MapperEntry {
  // The handle for removal, needed because std::function objects cannot be compared with each
  // other.
  int id;
  StatementMapper mapper;
};

// The list is created on first use, so a mapper may be registered during static initialisation
// without depending on the order of source files.
QList<MapperEntry>& mappers() {
  static QList<MapperEntry> list;
  return list;
}

// ---- tokens ---------------------------------------------------------------------------------

using Tok = SqlTok;
using Token = SqlToken;

// With brackets set, a [name] becomes one token, so that marks and words inside it are not taken
// for SQL.
QList<Token> tokenize(const QString& s, bool brackets = true) { return tokenizeSql(s, brackets); }
bool isWord(const Token& t, const char* word) { return isSqlWord(t, word); }
bool isChar(const Token& t, char c) { return isSqlChar(t, c); }
qsizetype nextSolid(const QList<Token>& t, qsizetype i) { return nextSolidToken(t, i); }
qsizetype prevSolid(const QList<Token>& t, qsizetype i) { return prevSolidToken(t, i); }

// Index of the ")" that closes the "(" at open, or -1.
qsizetype matchingParen(const QList<Token>& t, qsizetype open) {
  // Counts nesting from open on. For the tokens of "(a(b))" the depth goes 1, 2, 1, 0 and the last
  // parenthesis is returned; unbalanced text ends with -1.
  int depth = 0;
  for (qsizetype i = open; i < t.size(); ++i) {
    if (isChar(t[i], '(')) ++depth;
    if (isChar(t[i], ')') && --depth == 0) return i;
  }
  return -1;
}

// Tells whether token i is a schema prefix that can be dropped together with the dot after it.
// Both dbo and [dbo] count, in any case, but the dot must follow directly.
bool isDboPrefix(const QList<Token>& t, qsizetype i) {
  const bool dbo = isWord(t[i], "dbo") ||
                   (t[i].kind == Tok::Bracket && t[i].text.compare(QLatin1String("[dbo]"), Qt::CaseInsensitive) == 0);
  if (!dbo || i + 1 >= t.size() || !isChar(t[i + 1], '.')) return false;
  // Only the leading part of a name: "x.dbo.y" keeps its qualifier.
  return i == 0 || !isChar(t[i - 1], '.');
}

// The statement with the lexical rewrites applied.
QString rewriteTokens(const QString& text, const StatementContext& ctx) {
  QList<Token> t = tokenize(text, ctx.dialect == Dialect::SqlServer);
  // Two separate questions: kind is the engine that will run the text, dialect is the product it
  // was written for. A rule may depend on one or on both.
  const bool pg = ctx.kind == ProviderKind::PostgreSQL;
  const bool sqlServer = ctx.dialect == Dialect::SqlServer;
  const bool oracle = ctx.dialect == Dialect::Oracle;
  QList<Token> out;
  out.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    // Applies to each engine, as neither SQLite nor PostgreSQL has a dbo schema by default.
    if (sqlServer && isDboPrefix(t, i)) {
      ++i;  // drop "dbo" and its "."
      continue;
    }
    // Looks for exactly "(", "nolock", ")" after WITH, passing -1 along as soon as one is absent.
    // A common table expression such as "WITH x AS (...)" or a longer hint list therefore falls
    // through and is kept.
    if (sqlServer && isWord(tok, "with")) {
      const qsizetype a = nextSolid(t, i + 1);
      const qsizetype b = a >= 0 && isChar(t[a], '(') ? nextSolid(t, a + 1) : -1;
      const qsizetype c = b >= 0 && isWord(t[b], "nolock") ? nextSolid(t, b + 1) : -1;
      if (c >= 0 && isChar(t[c], ')')) {
        i = c;
        continue;
      }
    }
    // Only PostgreSQL needs this, since SQLite reads bracketed names itself. The doubled "]]" is
    // undone before quotes are doubled: [a]]b"c] becomes "a]b""c".
    if (pg && sqlServer && tok.kind == Tok::Bracket) {
      QString name = tok.text.mid(1, tok.text.size() - 2);
      name.replace(QLatin1String("]]"), QLatin1String("]"));
      name.replace(QLatin1Char('"'), QLatin1String("\"\""));
      out.push_back({Tok::Quoted, QLatin1Char('"') + name + QLatin1Char('"')});
      continue;
    }
    // PostgreSQL selects without a FROM clause, so "SELECT f(1) FROM dual" becomes "SELECT f(1) ".
    // Skipping to a drops both words and what lies between them.
    if (pg && oracle && isWord(tok, "from")) {
      const qsizetype a = nextSolid(t, i + 1);
      if (a >= 0 && isWord(t[a], "dual")) {
        i = a;
        continue;
      }
    }
    if (pg && oracle && isWord(tok, "table")) {
      const qsizetype p = prevSolid(t, i - 1);
      const qsizetype open = nextSolid(t, i + 1);
      // The word before decides: after FROM, JOIN or a comma this is a table function, while
      // "CREATE TABLE (" or "ALTER TABLE" must stay untouched.
      if (p >= 0 && (isWord(t[p], "from") || isWord(t[p], "join") || isChar(t[p], ',')) && open >= 0 &&
          isChar(t[open], '(')) {
        const qsizetype close = matchingParen(t, open);
        // An unmatched "(" gives -1, and the word is then copied unchanged.
        if (close > open) {
          // Keep what is inside, dropping "TABLE(" and its ")".
          QString inner;
          for (qsizetype k = open + 1; k < close; ++k) inner += t[k].text;
          // The inside is rewritten on its own because the loop jumps past it, so nested uses are
          // handled too. "FROM TABLE(f(x)) t" becomes "FROM f(x) t".
          out.push_back({Tok::Other, rewriteTokens(inner, ctx)});
          i = close;
          continue;
        }
      }
    }
    out.push_back(tok);
  }
  QString s;
  for (const Token& tok : out) s += tok.text;
  return s;
}

// A cheap test that spares most statements the tokenizer. It has to look for a word of each rule
// in rewriteTokens, so a new rule there needs its word here or it will not run. A false hit costs
// only time: "individual" contains "dual" but is not changed, because the rewrite compares whole
// tokens.
bool needsTokenRewrite(const StatementContext& ctx, const QString& s) {
  if (ctx.dialect == Dialect::Native) return false;
  return s.contains(QLatin1Char('[')) || s.contains(QLatin1String("dbo"), Qt::CaseInsensitive) ||
         s.contains(QLatin1String("nolock"), Qt::CaseInsensitive) ||
         s.contains(QLatin1String("dual"), Qt::CaseInsensitive) ||
         s.contains(QLatin1String("table"), Qt::CaseInsensitive);
}

// ---- recognised statements -------------------------------------------------------------------

QRegularExpression rx(const char* pattern) {
  // Case is ignored for the whole pattern, including literals in it, so 'USERENV' matches
  // 'userenv' as well.
  return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption |
                                                        QRegularExpression::DotMatchesEverythingOption);
}

// Takes the inside of a literal, without its outer quotes, and undoes the doubling: it''s becomes
// it's. The result is meant to be bound as a value, not put back into SQL text.
QString unquoteLiteral(const QString& s) {
  QString v = s;
  v.replace(QLatin1String("''"), QLatin1String("'"));
  return v;
}

Statement plain(const QString& text, QVariantList values = {}) { return Statement{text, std::move(values), nullptr}; }

// The session (client) entries of this database, for the connection counts.
constexpr char kPgSessions[] =
    "FROM pg_stat_activity WHERE datname = current_database() AND backend_type = 'client backend'";
// client_hostname is often null, and client_addr is null for local socket connections, so the
// fallbacks make sure that grouping gets a value.
constexpr char kPgHost[] = "COALESCE(client_hostname, host(client_addr), '')";

// Builds the connection count from the two optional groups of the pattern: the program name to
// leave out and the GROUP BY list. SQLite keeps no list of sessions, so it gets the constant 1.
std::optional<Statement> sysprocessesCount(const QRegularExpressionMatch& m, ProviderKind kind) {
  if (kind == ProviderKind::SQLite) return plain(QStringLiteral("SELECT 1 AS Connections"));
  QString where = QLatin1String(kPgSessions);
  QVariantList values;
  // A group that took no part in the match starts at -1. This differs from a literal that is
  // present but empty, which still adds the condition.
  if (m.capturedStart(1) >= 0) {
    where += QLatin1String(" AND application_name IS DISTINCT FROM ?");
    // Bound to the marker just added. IS DISTINCT FROM keeps sessions whose application name is
    // null, which "<>" would drop.
    values << unquoteLiteral(m.captured(1));
  }
  QString groupBy;
  if (m.capturedStart(2) >= 0) {
    QStringList cols;
    for (QString c : m.captured(2).split(QLatin1Char(','))) {
      c = c.trimmed().toLower();
      // Only these four columns have a counterpart. With another one the statement is not
      // recognised, as leaving it out of the grouping would give a different count.
      if (c == QLatin1String("dbid"))
        cols << QStringLiteral("datid");
      else if (c == QLatin1String("hostname"))
        cols << QLatin1String(kPgHost);
      else if (c == QLatin1String("loginame"))
        cols << QStringLiteral("usename");
      else if (c == QLatin1String("program_name"))
        cols << QStringLiteral("application_name");
      else
        return std::nullopt;
    }
    groupBy = QLatin1String(" GROUP BY ") + cols.join(QLatin1String(", "));
  }
  // The outer count runs over the rows of the inner query. With a GROUP BY these are groups, so
  // three sessions from one host grouped by hostname count as 1.
  return plain(QStringLiteral("SELECT COUNT(*) AS \"Connections\" FROM (SELECT 1 AS one ") + where + groupBy +
                   QStringLiteral(") innerquery"),
               values);
}

std::optional<Statement> builtinRules(const StatementContext& ctx, const Statement& in);

// Splits "if exists(<query>) <statement>" into the statement to run and its precondition. "if
// exists(select * from dbo.T) delete from dbo.T", in the SQL Server dialect, gives "delete from T"
// with the precondition "select * from T".
std::optional<Statement> ifExists(const StatementContext& ctx, const Statement& in) {
  static const QRegularExpression head = rx(R"re(^\s*if\s+exists\s*\()re");
  const QRegularExpressionMatch m = head.match(in.text);
  if (!m.hasMatch()) return std::nullopt;
  const QList<Token> t = tokenize(in.text);
  // Find the "(" after EXISTS and its match.
  qsizetype open = -1;
  // The pattern has made sure that the first parenthesis is the one after EXISTS. Its partner is
  // found through tokens, since a regular expression cannot follow nested parentheses.
  for (qsizetype i = 0; i < t.size(); ++i)
    if (isChar(t[i], '(')) {
      open = i;
      break;
    }
  const qsizetype close = open >= 0 ? matchingParen(t, open) : -1;
  if (close < 0) return std::nullopt;
  QString condition, rest;
  for (qsizetype k = open + 1; k < close; ++k) condition += t[k].text;
  for (qsizetype k = close + 1; k < t.size(); ++k) rest += t[k].text;
  if (rest.trimmed().isEmpty()) return std::nullopt;
  // Both halves pass through the full mapping, so registered mappers, built-in rules and the
  // lexical rewrite apply to each of them separately.
  Statement result = mapStatement(ctx, plain(rest.trimmed()));
  result.precondition = std::make_shared<Statement>(mapStatement(ctx, plain(condition.trimmed())));
  return result;
}

// Tries the whole-statement patterns in turn and returns at the first match. The patterns for
// complete statements are anchored at both ends, so a larger query that merely contains such a
// text is left alone. The dialect is not tested here: the text alone decides.
std::optional<Statement> builtinRules(const StatementContext& ctx, const Statement& in) {
  if (!in.values.isEmpty()) return std::nullopt;  // recognised texts carry their values inline
  const QString& s = in.text;
  const bool pg = ctx.kind == ProviderKind::PostgreSQL;

  static const QRegularExpression databases =
      rx(R"re(^\s*select\s+name\s+from\s+(?:master\s*\.\s*(?:dbo\s*)?\.\s*)?sysdatabases(?:\s+order\s+by\s+name)?\s*;?\s*$)re");
  // The rows come ordered by name whether or not the text asked for it. On PostgreSQL, templates
  // and databases that refuse connections are left out.
  if (databases.match(s).hasMatch())
    return plain(pg ? QStringLiteral("SELECT datname AS name FROM pg_database WHERE datallowconn AND NOT "
                                     "datistemplate ORDER BY datname")
                    : QStringLiteral("SELECT name FROM pragma_database_list ORDER BY name"));

  static const QRegularExpression tableExists = rx(
      R"re(^\s*select\s+\*\s+from\s+information_schema\s*\.\s*tables\s+where\s+table_name\s*=\s*'((?:[^']|'')*)'\s*;?\s*$)re");
  if (QRegularExpressionMatch m = tableExists.match(s); m.hasMatch()) {
    const QString name = unquoteLiteral(m.captured(1));
    // The aliases are quoted because PostgreSQL folds unquoted names to lower case, and callers
    // may look for the upper-case column names. current_schemas(false) limits the search to the
    // search path without the implicit system schemas.
    if (pg)
      return plain(QStringLiteral("SELECT table_catalog AS \"TABLE_CATALOG\", table_schema AS \"TABLE_SCHEMA\", "
                                  "table_name AS \"TABLE_NAME\", table_type AS \"TABLE_TYPE\" FROM "
                                  "information_schema.tables WHERE lower(table_name) = lower(?) AND table_schema = "
                                  "ANY (current_schemas(false))"),
                   {name});
    // SQLite has no information_schema, so the same four columns are built from sqlite_master.
    // NOCASE ignores case for ASCII letters only.
    return plain(QStringLiteral("SELECT NULL AS TABLE_CATALOG, 'main' AS TABLE_SCHEMA, name AS TABLE_NAME, CASE type "
                                "WHEN 'view' THEN 'VIEW' ELSE 'BASE TABLE' END AS TABLE_TYPE FROM sqlite_master WHERE "
                                "type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
                 {name});
  }

  // The plain search keeps most texts away from ifExists. If that finds no match, the rules below
  // still get their turn.
  if (s.contains(QLatin1String("exists"), Qt::CaseInsensitive))
    if (auto r = ifExists(ctx, in)) return r;

  static const QRegularExpression processes = rx(
      R"re(^\s*select\s+count\s*\(\s*dbid\s*\)\s+as\s+'?connections'?\s+from\s*\(\s*select\s+dbid\s+from\s+master\s*\.\s*dbo\s*\.\s*sysprocesses(?:\s+with\s*\(\s*nolock\s*\))?\s+where\s+dbid\s*>\s*0\s+and\s+db_name\s*\(\s*dbid\s*\)\s*=\s*\(\s*select\s+db_name\s*\(\s*\)\s*\)\s+and\s*\(\s*not\s+hostname\s*=\s*''\s*\)\s*(?:and\s*\(\s*not\s+program_name\s*=\s*'((?:[^']|'')*)'\s*\)\s*)?(?:group\s+by\s+([\w\s,]+?))?\s*\)\s*innerquery\s*;?\s*$)re");
  if (QRegularExpressionMatch m = processes.match(s); m.hasMatch()) return sysprocessesCount(m, ctx.kind);

  if (!pg) return std::nullopt;  // the rest are server catalogues only

  static const QRegularExpression sessions = rx(
      R"re(^\s*select\s+count\s*\(\s*username\s*\)\s+as\s+connections\s+from\s*\(\s*select\s+(distinct\s+)?username\s*,\s*osuser\s*,\s*terminal\s+from\s+v\$session\s+where\s+username\s+is\s+not\s+null\s+and\s+schemaname\s*=\s*\(\s*select\s+sys_context\s*\(\s*'userenv'\s*,\s*'current_schema'\s*\)\s+from\s+dual\s*\)\s*\)\s*;?\s*$)re");
  // The original counts non-null user names, hence COUNT(*) together with "usename IS NOT NULL".
  // DISTINCT merges sessions by user and host alone, as osuser is not among the selected columns.
  if (QRegularExpressionMatch m = sessions.match(s); m.hasMatch())
    return plain(QStringLiteral("SELECT COUNT(*) AS \"Connections\" FROM (SELECT ") +
                 (m.capturedStart(1) >= 0 ? QStringLiteral("DISTINCT ") : QString()) +
                 QStringLiteral("usename, ") + QLatin1String(kPgHost) + QStringLiteral(" AS terminal ") +
                 QLatin1String(kPgSessions) + QStringLiteral(" AND usename IS NOT NULL) sessions"));

  static const QRegularExpression logins = rx(R"re(^\s*exec(?:ute)?\s+(?:dbo\s*\.\s*)?sp_helplogins\s*;?\s*$)re");
  if (logins.match(s).hasMatch())
    return plain(QStringLiteral("SELECT rolname AS \"LoginName\" FROM pg_roles WHERE rolcanlogin ORDER BY rolname"));

  static const QRegularExpression schemaSwitch = rx(
      R"re(^\s*alter\s+session\s+set\s+current_schema\s*=\s*(?:"((?:[^"]|"")+)"|([A-Za-z_][A-Za-z0-9_$#]*))\s*;?\s*$)re");
  if (QRegularExpressionMatch m = schemaSwitch.match(s); m.hasMatch()) {
    // Exactly one of the two groups took part: the quoted spelling, which may hold doubled quotes,
    // or the plain one.
    QString schema = m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
    schema.replace(QLatin1String("\"\""), QLatin1String("\""));
    // The schema as it exists (found without case, an exact match first), else as given.
    return plain(QStringLiteral("SELECT set_config('search_path', COALESCE((SELECT quote_ident(nspname) FROM "
                                "pg_namespace WHERE lower(nspname) = lower(?) ORDER BY nspname = ? DESC LIMIT 1), "
                                "quote_ident(?)), false) AS search_path"),
                 {schema, schema, schema});
  }

  static const QRegularExpression currentSchema = rx(
      R"re(^\s*select\s+sys_context\s*\(\s*'userenv'\s*,\s*'current_schema'\s*\)\s*(?:as\s+([A-Za-z_][A-Za-z0-9_]*)\s*)?from\s+dual\s*;?\s*$)re");
  if (QRegularExpressionMatch m = currentSchema.match(s); m.hasMatch()) {
    // The alias is quoted to keep its case, so "as Owner" gives a column named Owner and not
    // owner. quoteIdentifier raises an error for an alias of more than 63 characters.
    const QString alias = m.capturedStart(1) >= 0 ? m.captured(1) : QStringLiteral("CURRENT_SCHEMA");
    return plain(QStringLiteral("SELECT current_schema() AS ") + quoteIdentifier(alias));
  }

  static const QRegularExpression authPrefix = rx(
      R"re(^\s*select\s+name\s*,\s*value\s+from\s+v\$parameter\s+where\s+name\s*=\s*'os_authent_prefix'\s*;?\s*$)re");
  // A constant row that reads no catalogue; the casts fix the type of both columns as text.
  if (authPrefix.match(s).hasMatch())
    return plain(QStringLiteral("SELECT CAST('os_authent_prefix' AS text) AS name, CAST('' AS text) AS value"));

  static const QRegularExpression users = rx(
      R"re(^\s*select\s+username\s*,\s*default_tablespace\s+from\s+dba_users\s+where\s+default_tablespace\s*=\s*'USERS'\s+order\s+by\s+username\s*;?\s*$)re");
  if (users.match(s).hasMatch())
    return plain(QStringLiteral("SELECT rolname AS username, CAST('USERS' AS text) AS default_tablespace FROM "
                                "pg_roles WHERE rolcanlogin ORDER BY rolname"));

  static const QRegularExpression owners = rx(
      R"re(^\s*select\s+owner\s+from\s+all_tables\s+where\s+table_name\s*=\s*'((?:[^']|'')*)'\s+order\s+by\s+owner\s*;?\s*$)re");
  // Both sides are raised to upper case because the name may come in Oracle's upper-case form
  // while PostgreSQL usually stores lower case. DISTINCT keeps a schema from appearing twice when
  // it holds names that differ only in case.
  if (QRegularExpressionMatch m = owners.match(s); m.hasMatch())
    return plain(QStringLiteral("SELECT DISTINCT table_schema AS owner FROM information_schema.tables WHERE "
                                "upper(table_name) = upper(?) ORDER BY owner"),
                 {unquoteLiteral(m.captured(1))});

  return std::nullopt;
}

}  // namespace

int addStatementMapper(StatementMapper mapper) {
  static int next = 0;
  // Ids start at 1 and are not given out again after a removal, so an old id cannot remove a newer
  // mapper.
  const int id = ++next;
  mappers().push_back({id, std::move(mapper)});
  return id;
}

void removeStatementMapper(int id) {
  // An id that is not in the list removes nothing.
  mappers().removeIf([id](const MapperEntry& e) { return e.id == id; });
}

Statement mapStatement(const StatementContext& context, const Statement& in) {
  // A copy: a mapper may remove itself while it runs.
  const QList<MapperEntry> list = mappers();
  // The first answer is final: later mappers, built-in rules and the lexical rewrite do not see
  // it. A mapper must therefore return text the engine can run as it stands.
  for (const MapperEntry& e : list)
    if (std::optional<Statement> s = e.mapper(context, in)) return *s;
  if (std::optional<Statement> s = builtinRules(context, in)) return *s;
  if (!needsTokenRewrite(context, in.text)) return in;
  // Values and precondition are carried over unchanged. The rewrite neither drops nor reorders "?"
  // markers, so each value still meets its own marker.
  Statement out = in;
  out.text = rewriteTokens(in.text, context);
  return out;
}

int countMarkers(const QString& sql, Dialect dialect) {
  if (!sql.contains(QLatin1Char('?'))) return 0;
  int n = 0;
  // "WHERE a = '?' AND b = ?" counts 1. For "[a?]" the dialect matters: as a SQL Server name it
  // counts 0.
  for (const Token& t : tokenize(sql, dialect == Dialect::SqlServer))
    if (isChar(t, '?')) ++n;
  return n;
}

bool isPlainIdentifier(const QString& name) {
  // One first character and up to 62 more make 63, the length at which PostgreSQL cuts names by
  // default.
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]{0,62}$"));
  return pattern.match(name).hasMatch();
}

QString tableReference(const QString& name) {
  // The split looks at dots only, before any quoting. A name such as [a.b] falls into "[a" and
  // "b]", and both are refused below.
  const QStringList parts = name.trimmed().split(QLatin1Char('.'));
  QStringList out;
  for (QString part : parts) {
    part = part.trimmed();
    // More than two characters are required, so "[]" does not count as wrapped and is then refused
    // as a plain name.
    const bool wrapped = part.size() > 2 && ((part.front() == QLatin1Char('[') && part.back() == QLatin1Char(']')) ||
                                             (part.front() == QLatin1Char('"') && part.back() == QLatin1Char('"')));
    const QString bare = wrapped ? part.mid(1, part.size() - 2) : part;
    // Wider than a plain name, with blanks and a leading digit allowed, but without quotes or
    // brackets, so the text can be put between quotes with no doubling.
    static const QRegularExpression quotedName(QStringLiteral("^[A-Za-z0-9_$ #@\\-]{1,63}$"));
    if (!wrapped && isPlainIdentifier(bare))
      out << bare;
    else if (wrapped && quotedName.match(bare).hasMatch())
      out << QLatin1Char('"') + bare + QLatin1Char('"');
    else
      raiseAdo(adErrInvalidArgument, "Recordset", QStringLiteral("\"%1\" is not a valid table name.").arg(name.left(70)));
  }
  // Three parts that are each valid, as in a.b.c, get through the loop and are refused here.
  if (out.isEmpty() || out.size() > 2)
    raiseAdo(adErrInvalidArgument, "Recordset", QStringLiteral("\"%1\" is not a valid table name.").arg(name.left(70)));
  // For example, sales.[Order Details] comes out as sales."Order Details".
  return out.join(QLatin1Char('.'));
}

// Quoting keeps the case of the name and lets it be a reserved word. A plain name cannot contain a
// quote, so nothing inside needs doubling.
QString quoteIdentifier(const QString& name) {
  if (!isPlainIdentifier(name))
    raiseAdo(adErrInvalidArgument, "Connection", QStringLiteral("\"%1\" is not a valid name.").arg(name.left(70)));
  return QLatin1Char('"') + name + QLatin1Char('"');
}

}  // namespace qx::ado
