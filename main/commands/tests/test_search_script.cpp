// The texts the search toolbar builds: the report script of a scoped name search, the WHERE
// summary of a report query, and which tools are search tools.
#include "main/tests/MainTestSupport.h"
#include "main/commands/CreateReport.h"
#include "main/commands/SearchCommand.h"
#include "main/commands/SearchWhereText.h"

#include "platform/com/ComError.h"

using namespace qx::main;
using namespace qx::main::test;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The script as it must read, written out here line by line.
QString expectedScript(const QStringList& whereLines) {
  // The text is spelled out rather than put together with the functions under test, so a change in
  // any of them shows up here. Every WHERE line ends with a blank and a line break, while the
  // closing brace ends with a blank alone.
  QString s = QStringLiteral("SETTING { DECIMALSEPARATOR \".\" }\r\n"
                             "SETTING { LISTSEPARATOR \",\" }\r\n"
                             "SETTING { MEASUREMENT English }\r\n"
                             "SETTING { IGNORECASE }\r\n"
                             "SETTING { REPORTFORMAT 4 }\r\n"
                             "\tTABULAR 1\r\n"
                             "\t{ \r\n"
                             "SELECT \"Name\" LEGEND \"Name\", \"Identity\" LEGEND \"Identity\", \"Audit\" LEGEND \"Audit\", "
                             "\"Update Date\" LEGEND \"Update Date\", \"Type\" LEGEND \"Type\", "
                             "\"Class\" LEGEND \"QXClassMarker\" \r\n");
  for (const QString& line : whereLines) s += line + QStringLiteral(" \r\n");
  return s + QStringLiteral("\t} ");
}

class SearchScriptTest : public MainTest {};

}  // namespace

TEST_F(SearchScriptTest, ScriptOfEveryScopeAndText) {
  const QString cls = QStringLiteral("WHERE CLASS = ");
  const QString current = QStringLiteral("WHERE Current = T");
  // Scopes 5 and 6 are scopes 4 and 2 with the line for Current added after the class. Scope 0 and
  // the values outside 1 to 6 give no class line, so the search isn't limited by class.
  const QList<QPair<qint32, QStringList>> scopes = {
      {0, {}},
      {1, {cls + "Diagram, Symbol"}},
      {2, {cls + "Definition"}},
      {3, {cls + "Diagram"}},
      {4, {cls + "Symbol"}},
      {5, {cls + "Symbol", current}},
      {6, {cls + "Definition", current}},
      {7, {}},
      {-1, {}},
  };
  // The text and the name clause it gives (none for an empty text once quotes are taken out).
  const QList<QPair<QString, QString>> texts = {
      {"", ""},
      {"\"\"\"", ""},
      {"a b ", "WHERE \"Name\" like \"*a b *\""},
      {"x*y", "WHERE \"Name\" like \"*x*y*\""},
      {"say \"hi\"", "WHERE \"Name\" like \"*say hi*\""},
  };
  // Every scope meets every text, 45 scripts in all. The name clause comes after the scope's
  // lines. Double quotes are taken out of the text, while its asterisks and trailing blank stay:
  // "a b " becomes "*a b *".
  for (const auto& [scope, classLines] : scopes) {
    for (const auto& [text, nameLine] : texts) {
      QStringList lines = classLines;
      if (!nameLine.isEmpty()) lines << nameLine;
      const QString script = BuildAdvancedSearchReport(scope, text);
      EXPECT_EQ(script, expectedScript(lines)) << scope << " [" << text.toStdString() << "]";
      EXPECT_TRUE(script.endsWith(QStringLiteral("\t} "))) << scope;
    }
  }
}

TEST_F(SearchScriptTest, PiecesOfTheScript) {
  // A caption with a double quote goes in as it is.
  EXPECT_EQ(AppendSelectColumns({{"Name", "Say \"x\""}, {"Type", "T"}}),
            QStringLiteral("SELECT \"Name\" LEGEND \"Say \"x\"\", \"Type\" LEGEND \"T\""));
  // No columns give no text at all, not a bare SELECT.
  EXPECT_EQ(AppendSelectColumns({}), QString());
  EXPECT_EQ(AppendWhereNameLike(""), QString());
  // The piece ends with a blank but no line break; that has to come from whoever puts the script
  // together.
  EXPECT_EQ(AppendWhereClass("Symbol"), QStringLiteral("WHERE CLASS = Symbol "));
  QString script;
  StartReportScript(script);
  EXPECT_TRUE(script.endsWith(QStringLiteral("SETTING { IGNORECASE }\r\nSETTING { REPORTFORMAT 4 }")));
  AppendTabular(script);
  OpenReportBlock(script);
  CloseReportBlock(script);
  // The pieces append to the same string, so the order of the calls is the order in the script. No
  // line break follows the last setting or the opening brace here, though the full script has one
  // in both places.
  EXPECT_TRUE(script.endsWith(QStringLiteral("4 }\tTABULAR 1\r\n\t{ \t} ")));
}

// A condition runs from the keyword to the next carriage return and line feed, and conditions are
// joined with a comma and a blank. The keyword must be in capitals. A WHERE that is part of a
// longer word, or that has the line end right after it, ends the scan, so conditions further down
// are lost.
TEST(SearchWhereText, SummaryOfAQuery) {
  const struct {
    const char* what;
    QString query;
    QString summary;
  } cases[] = {
      {"no keyword", "SELECT \"Name\"\r\n", ""},
      {"lower case", "\twhere \"Name\" like \"*a*\"\r\n", ""},
      {"two conditions", "\tWHERE CLASS = Symbol\r\n\tWHERE \"Name\" like \"*a*\"  \r\n", "CLASS = Symbol, \"Name\" like \"*a*\""},
      {"spaces trimmed, tabs kept", "x WHERE   \ta = 1\t  \r\n", "\ta = 1\t"},
      {"after LF and CR", "x\nWHERE a\r\ny\rWHERE b\r\n", "a, b"},
      {"ELSEWHERE stops the scan", "x WHERE a\r\nELSEWHERE b\r\n WHERE c\r\n", "a"},
      {"not followed by a blank", " WHERE\r\n WHERE a\r\n", ""},
      {"followed by a tab, which stays", " WHERE\ta\r\n", "\ta"},
      {"no CR LF, first", " WHERE a", ""},
      {"no CR LF, later", " WHERE a\r\n WHERE b", "a, "},
      {"LF alone is no line end", " WHERE a\n WHERE b\r\n", "a\n WHERE b, b"},
      // A keyword that opens the query counts as one at the start of a line.
      {"at the very start", "WHERE a\r\n", "a"},
      // An empty first condition leaves the summary empty, so no separator follows it.
      {"empty condition", " WHERE \r\n WHERE b\r\n", "b"},
  };
  // After a condition the scan goes on behind its keyword, not behind its line end. In "LF alone
  // is no line end" the first condition therefore takes in the second WHERE, which is then found
  // again and adds "b". In "no CR LF, later" the separator is added before the second condition
  // turns out to have no end, which leaves "a, ".
  for (const auto& c : cases) EXPECT_EQ(BuildWhereText(c.query), c.summary) << c.what;
}

TEST(SearchTools, WhichToolsAreSearchTools) {
  for (const char* name : {"id_SearchContext", "QXIDM_10036", "QXIDM_10037", "QXIDM_10038", "QXIDM_10039",
                           "QXIDM_10040", "QXIDM_10042", "QXIDM_10057", "QXIDM_10058", "QXIDM_10059", "QXIDM_10064"})
    EXPECT_TRUE(IsSearchContextTool(QString::fromLatin1(name))) << name;
  // Names are compared whole and with case. 10041 and 10060 lie between or next to accepted
  // numbers, so the tools can't be tested as a range.
  for (const char* name : {"", "id_searchcontext", "qxidm_10036", "QXIDM_10041", "QXIDM_10060", "QXIDM_1003", "id_Search"})
    EXPECT_FALSE(IsSearchContextTool(QString::fromLatin1(name))) << name;
}

TEST(SearchTools, AdvancedEntryByPosition) {
  AdvancedSearchTables& tables = advancedSearches();
  // The tables are shared by the whole program, and tables is a reference to them, so a real copy
  // is needed to put them back at the end. The checks are EXPECT, not ASSERT, so that a failed one
  // still reaches that line.
  const AdvancedSearchTables saved = tables;
  // Position 3 stands in slots 1 and 4, and the first one wins. Zeros are free slots, so looking
  // for position 0 finds nothing.
  tables.positions = {0, 3, 0, 5, 3};
  tables.scripts = {"", "a", "", "b", "c"};
  const struct {
    qint32 position;
    bool found;
    qint32 slot;
  } cases[] = {{3, true, 1}, {5, true, 3}, {0, false, -7}, {-1, false, -7}, {4, false, -7}, {1, false, -7}};
  for (const auto& c : cases) {
    // The odd start value shows that slot is left untouched when nothing is found. Positions 4 and
    // 1 are valid slot numbers but not in the table, so they aren't found.
    qint32 slot = -7;
    EXPECT_EQ(FindAdvancedSearchIndex(c.position, slot), c.found) << c.position;
    EXPECT_EQ(slot, c.slot) << c.position;
  }
  // A table without slots is a failure of the caller's.
  tables.positions.clear();
  qint32 slot = 0;
  // An empty table throws, whereas a filled one without the position returns false.
  EXPECT_THROW(FindAdvancedSearchIndex(1, slot), qx::com::ComError);
  tables = saved;
}
