// The working command line: option reading and removal, the option pass, the credentials that
// never stay in it, and the scrub of the process's argument vector.
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/com/ComError.h"

#include "testsupport/TestEnvironment.h"

#include <QFile>

#include <sys/stat.h>

#include <string>
#include <vector>

using namespace qx::main;
using namespace qx::main::test;

namespace {

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const qx::com::ComError& e) {
    return e.number();
  }
  return 0;
}

class MainOptionsTest : public MainTest {
 protected:
  // The option pass over a working command line (with the separating blank of the entry).
  void readOptions(const QString& commandLine) {
    state().gCommandLine = commandLine;
    ReadCommandLineOptions();
    ReadLateCommandLineOptions();
  }
};

// An argument vector laid out as the system lays out a process's: one area, each argument
// followed by its NUL.
struct ArgumentArea {
  explicit ArgumentArea(const std::vector<std::string>& arguments) {
    std::vector<std::size_t> starts;
    for (const std::string& a : arguments) {
      starts.push_back(text.size());
      text += a;
      text.push_back('\0');
    }
    for (std::size_t at : starts) argv.push_back(text.data() + at);
  }
  // What /proc/<pid>/cmdline shows of it: the text up to its NUL when the area's last byte is
  // no NUL (a rewritten line), else the whole area.
  std::string shown() const { return text.back() != '\0' ? std::string(text.c_str()) : text; }
  std::vector<std::string> pointedAt() const { return {argv.begin(), argv.end()}; }
  int argc() const { return int(argv.size()); }

  std::string text;
  std::vector<char*> argv;
};

QStringList qStrings(const std::vector<std::string>& strings, std::size_t from = 0) {
  QStringList list;
  for (std::size_t i = from; i < strings.size(); ++i) list << QString::fromStdString(strings[i]);
  return list;
}

}  // namespace

TEST(MainOptions, FindValueAndRemove) {
  enum Op { Has, Value };
  const struct {
    const char* commandLine;
    Op op;
    const char* option;
    bool remove;
    const char* result;  // "1"/"0" for Has, the value for Value
    const char* after;
  } cases[] = {
      // An option must be followed by a blank or the end: a prefix of another option is not it.
      {"-ExecuteMacroOnStartArg x ", Has, "-ExecuteMacroOnStart", false, "0", "-ExecuteMacroOnStartArg x "},
      {"-allowdbase ", Has, "-allowd", false, "0", "-allowdbase "},
      {"-allowdbase ", Has, "-allowdbase", true, "1", ""},
      // ... but it may end a longer word.
      {"prog x-log ", Has, "-log", false, "1", "prog x-log "},
      // Case does not matter; the blank after the option goes with it.
      {"a -NOMSG b ", Has, "-nomsg", true, "1", "a b "},
      // The first occurrence counts and is removed; the second stays.
      {"-log -x -log ", Has, "-log", true, "1", "-x -log "},
      // An option at the very end.
      {"a -nomsg", Has, "-nomsg", true, "1", "a "},
      {"a -Encyclopedia", Value, "-Encyclopedia", true, "", "a "},
      // Quoted values with blanks; the blank after the value stays for the next option.
      {"q -Encyclopedia \"C:\\My Ency\" -nomsg ", Value, "-Encyclopedia", true, "C:\\My Ency", "q  -nomsg "},
      {"-Encyclopedia \"C:\\x y", Value, "-Encyclopedia", true, "C:\\x y", ""},
      {"-WorkspaceID    12 -x ", Value, "-WorkspaceID", false, "12", "-WorkspaceID    12 -x "},
      {"-WorkspaceID    12 -x ", Value, "-workspaceid", true, "12", " -x "},
      {"a -ExecuteMacroOnStart m -ExecuteMacroOnStartArg x ", Value, "-ExecuteMacroOnStart", true, "m",
       "a  -ExecuteMacroOnStartArg x "},
      {"-ExecuteMacroOnStartArg x ", Value, "-ExecuteMacroOnStart", true, "", "-ExecuteMacroOnStartArg x "},
      // Absent, and an empty option name, which is no option.
      {"-a -b ", Value, "-c", true, "", "-a -b "},
      {"-a -b ", Has, "", true, "0", "-a -b "},
  };
  for (const auto& c : cases) {
    resetProgramState();
    state().gCommandLine = c.commandLine;
    const QString result = c.op == Has ? QString::number(HasOption(c.option, c.remove))
                                       : GetOptionValue(c.option, c.remove);
    EXPECT_EQ(result, c.result) << c.commandLine << " / " << c.option;
    EXPECT_EQ(state().gCommandLine, c.after) << c.commandLine << " / " << c.option;
  }
  resetProgramState();
}

TEST(MainOptions, ProcessCommandLineQuotesWhatHoldsBlanks) {
  EXPECT_EQ(ProcessCommandLine({"-Encyclopedia", "/data/My Ency", "", "-nomsg"}),
            "-Encyclopedia \"/data/My Ency\" \"\" -nomsg");
  EXPECT_EQ(ProcessCommandLine({}), "");
}

TEST_F(MainOptionsTest, WorkingCommandLineAddsTheSettingsOptions) {
  BuildWorkingCommandLine({"-log"});
  EXPECT_EQ(state().gCommandLine, "-log ");  // the separating blank stays when nothing is stored
  WriteIni(MainSection(), LocalString(56317), "-timing -Encyclopedia \"/data/a b\"");
  BuildWorkingCommandLine({});
  EXPECT_EQ(state().gCommandLine, " -timing -Encyclopedia \"/data/a b\"");
  ReadCommandLineOptions();
  EXPECT_TRUE(commandLineOptions().gTiming);
  EXPECT_EQ(commandLineOptions().gEncyclopediaOption, "/data/a b");
}

TEST_F(MainOptionsTest, TheOptionPassSetsItsGlobals) {
  ProgramState& s = state();
  CommandLineOptions& options = commandLineOptions();
  // Start values of start-up that one option clears.
  auto fresh = [&] {
    resetProgramState();
    state().gDetailKnownOnly = state().gDetailFormatted = true;
  };
  fresh();
  readOptions("-QAReporting -WSOff -NoUniform -ExportMacro -RWQXMacros -ToolCheck -NoOMStatusChecks -timing ");
  EXPECT_TRUE(options.gQAReporting && options.gExportMacro &&
              options.gRWQXMacros && options.gToolCheck &&
              options.gNoOMStatusChecks && options.gTiming);
  EXPECT_FALSE(options.gWorkspacesOn);
  EXPECT_FALSE(options.gUniformSelection);
  EXPECT_EQ(s.gCommandLine, "-QAReporting -WSOff -NoUniform -ToolCheck -NoOMStatusChecks -timing ");

  fresh();
  readOptions("x ");
  EXPECT_TRUE(options.gWorkspacesOn);
  EXPECT_TRUE(options.gUniformSelection);
  EXPECT_TRUE(options.gOracle2Version);  // every start
  EXPECT_FALSE(options.gOracle2);
  EXPECT_TRUE(s.gDetailKnownOnly && s.gDetailFormatted);
  EXPECT_EQ(options.gWorkspaceIDOption, 0);

  fresh();
  readOptions("-macrogen -fulldetails -allowdbase -oracle2version -VTQtesting -menutest -batchfile ");
  EXPECT_TRUE(options.gMacroGen && options.gRWQXMacros && options.gAllowDBase &&
              options.gOracle2 && options.gVTQTesting && options.gMenuTest);
  EXPECT_FALSE(s.gDetailKnownOnly || s.gDetailFormatted);
  EXPECT_TRUE(options.gRunBatchFile);  // present without a value: nothing will run
  EXPECT_EQ(options.gBatchFile, "");
  EXPECT_EQ(s.gCommandLine, "-allowdbase -oracle2version ");

  fresh();
  readOptions("-lsexport P1 -lsimport P2 -batchfile /tmp/b.txt -ddlgen -permmapgen -autoloadgen ");
  EXPECT_TRUE(options.gLSExport && options.gLSAutomation &&
              options.gRunBatchFile && options.gDDLGen && options.gPermMapGen &&
              options.gAutoLoadGen);
  EXPECT_FALSE(options.gLSImport);
  EXPECT_EQ(options.gLSProfile, "P1");
  EXPECT_EQ(options.gBatchFile, "/tmp/b.txt");
  EXPECT_EQ(s.gCommandLine, "-lsexport P1 -lsimport P2  -autoloadgen ");

  fresh();
  readOptions("-minimal -novba -noextprjs -ExecuteMacroOnStart \"Proj.Mod.Run\" -ExecuteMacroOnStartArg 42 -OldPropertyGrid ");
  EXPECT_TRUE(options.gMinimalStart && options.gNoVBA &&
              options.gNoExtProjects && options.gOldPropertyGrid);
  EXPECT_EQ(options.gStartupMacro, "Proj.Mod.Run");
  EXPECT_EQ(options.gStartupMacroArg, "42");
  EXPECT_EQ(s.gCommandLine, "-novba -noextprjs   -OldPropertyGrid ");
}

TEST_F(MainOptionsTest, WorkspaceIdAndTheOracleSwitch) {
  const struct {
    const char* value;
    qint16 id;
  } cases[] = {{"7", 7}, {"7.5", 8}, {"6.5", 6}, {"abc", 0}, {"-3", -3}};
  for (const auto& c : cases) {
    resetProgramState();
    readOptions(QStringLiteral("-WorkspaceID %1 ").arg(c.value));
    EXPECT_EQ(commandLineOptions().gWorkspaceIDOption, c.id) << c.value;
  }
  resetProgramState();
  EXPECT_EQ(errorOf([this] { readOptions("-WorkspaceID 99999 "); }), qx::com::Overflow);

  resetProgramState();
  WriteIni(MainSection(), LocalString(56476), "T");
  readOptions(" ");
  EXPECT_TRUE(commandLineOptions().gOracle2);
  resetProgramState();
  WriteIni(MainSection(), LocalString(56476), "True");  // exactly "T" only
  readOptions(" ");
  EXPECT_FALSE(commandLineOptions().gOracle2);
}

TEST_F(MainOptionsTest, CredentialsNeverStayInTheWorkingCommandLine) {
  ProgramState& s = state();
  WriteIni(MainSection(), LocalString(56317), "-lspassword stored -nomsg");
  BuildWorkingCommandLine({"-lsexport", "P", "-LSUSER", "bob", "-lspassword", "secret word", "-lsuser", "eve",
                           "-Encyclopedia", "/e"});
  EXPECT_FALSE(s.gCommandLine.contains("secret", Qt::CaseInsensitive));
  EXPECT_FALSE(s.gCommandLine.contains("stored"));
  EXPECT_FALSE(s.gCommandLine.contains("bob") || s.gCommandLine.contains("eve"));
  EXPECT_EQ(s.gCommandLine, "-lsexport P -Encyclopedia /e -nomsg");
  ReadCommandLineOptions();
  EXPECT_EQ(commandLineOptions().gLSUser, "bob");  // the first occurrence counts
  EXPECT_EQ(commandLineOptions().gLSPassword, "secret word");
  EXPECT_TRUE(commandLineOptions().gLSAutomation && commandLineOptions().gLSExport);
  EXPECT_FALSE(commandLineOptions().commandLineCredentials.passwordGiven);  // the copy taken early is gone
  EXPECT_TRUE(commandLineOptions().commandLineCredentials.password.isEmpty());
  EXPECT_FALSE(s.gCommandLine.contains("secret"));

  // The settings' extra options are read as arguments, never as text: however the options are
  // run together, quoted or joined to their values there, none stays, and neither does its value.
  for (const char* extra : {"x-lspassword secret -nomsg", "-LSPASSWORD=secret -nomsg", "\"-lspassword secret\" -nomsg",
                            "-lspassword \"ab\"secret -nomsg", "-lsuser \"b o b\" -lspassword \"se cret\" -nomsg",
                            "\"-nomsg -lspassword secret\"", "-password secret -nomsg", "-password=secret -nomsg",
                            "-lspassword-lspassword secret -nomsg"}) {
    SCOPED_TRACE(extra);
    resetProgramState();
    WriteIni(MainSection(), LocalString(56317), extra);
    BuildWorkingCommandLine({});
    EXPECT_FALSE(s.gCommandLine.contains("secret") || s.gCommandLine.contains("cret")) << s.gCommandLine.toStdString();
    EXPECT_FALSE(s.gCommandLine.contains("b o b")) << s.gCommandLine.toStdString();
    EXPECT_FALSE(HasOption("-lspassword") || HasOption("-lsuser") || HasOption("-lspasswordfile") || HasOption("-password"));
    EXPECT_TRUE(HasOption("-nomsg")) << s.gCommandLine.toStdString();
  }

  // A password without a user is not used, and still leaves the command line.
  resetProgramState();
  WriteIni(MainSection(), LocalString(56317), "");
  BuildWorkingCommandLine({"-lspassword", "alone"});
  ReadCommandLineOptions();
  EXPECT_EQ(commandLineOptions().gLSPassword, "");
  EXPECT_FALSE(commandLineOptions().gLSAutomation);
  EXPECT_FALSE(s.gCommandLine.contains("alone"));
}

TEST_F(MainOptionsTest, AConnectionStringsPasswordStaysOutOfTheLineAndReachesTheOpen) {
  ProgramState& s = state();
  const struct {
    const char* name;
    QStringList arguments;
    const char* extra;
    const char* encyclopedia;  // what the open gets
    const char* inLine;        // what the working line shows of it
  } cases[] = {
      {"a data link with Password",
       {"-Encyclopedia", "UDL=/d/a.udl|Provider=SQLOLEDB;Data Source=srv;Password=LEAK;User ID=u"}, "",
       "UDL=/d/a.udl|Provider=SQLOLEDB;Data Source=srv;Password=LEAK;User ID=u",
       "UDL=/d/a.udl|Provider=SQLOLEDB;Data Source=srv;User ID=u"},
      {"a named connection with a quoted PWD",
       {"-Encyclopedia", "ConnectionName=Main|UDL=/d/1.qxr|Provider=MSOLEDBSQL;Server=s;PWD=\"LE;AK\""}, "",
       "ConnectionName=Main|UDL=/d/1.qxr|Provider=MSOLEDBSQL;Server=s;PWD=\"LE;AK\"",
       "ConnectionName=Main|UDL=/d/1.qxr|Provider=MSOLEDBSQL;Server=s"},
      {"a plain connection string", {"-Encyclopedia", "Provider=SQLOLEDB;Data Source=srv; pwd = 'LE''AK'"}, "",
       "Provider=SQLOLEDB;Data Source=srv; pwd = 'LE''AK'", "Provider=SQLOLEDB;Data Source=srv"},
      {"from the extra options, quoted", {}, "-nomsg -Encyclopedia \"UDL=/d/a b.udl|Provider=SQLOLEDB;Password=LEAK\"",
       "UDL=/d/a b.udl|Provider=SQLOLEDB;Password=LEAK", "UDL=/d/a b.udl|Provider=SQLOLEDB"},
      {"from the extra options, unquoted", {}, "-Encyclopedia UDL=/d/a.udl|Provider=SQLOLEDB;PWD=LEAK -nomsg",
       "UDL=/d/a.udl|Provider=SQLOLEDB;PWD=LEAK", "UDL=/d/a.udl|Provider=SQLOLEDB"},
      {"the given one counts before the extra one", {"-Encyclopedia", "/d/plain.qxe"},
       "-Encyclopedia UDL=/d/a.udl|Provider=SQLOLEDB;PWD=LEAK", "/d/plain.qxe", "/d/plain.qxe"},
      {"a file", {"-Encyclopedia", "/d/Sample.qxe"}, "", "/d/Sample.qxe", "/d/Sample.qxe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    WriteIni(MainSection(), LocalString(56317), c.extra);
    BuildWorkingCommandLine(c.arguments);
    EXPECT_FALSE(s.gCommandLine.contains("LEAK") || s.gCommandLine.contains("AK")) << s.gCommandLine.toStdString();
    EXPECT_EQ(GetOptionValue("-Encyclopedia"), c.inLine);
    ReadCommandLineOptions();
    EXPECT_EQ(commandLineOptions().gEncyclopediaOption, c.encyclopedia);
    EXPECT_FALSE(commandLineOptions().commandLineCredentials.encyclopediaGiven);  // the copy taken early is gone
  }
}

TEST_F(MainOptionsTest, PasswordFromAFileOnlyItsOwnerMayUse) {
  const QString file = qx::test::testRoot() + "/ls.pw";
  qx::test::writeTextFile(file, "from file\r\nsecond line\n");
  const QByteArray path = QFile::encodeName(file);

  ::chmod(path.constData(), 0600);
  BuildWorkingCommandLine({"-lsuser", "bob", "-lspasswordfile", file});
  ReadCommandLineOptions();
  EXPECT_EQ(commandLineOptions().gLSPassword, "from file");
  EXPECT_FALSE(state().gCommandLine.contains("ls.pw"));

  // "-lspassword" given as well wins over the file.
  resetProgramState();
  BuildWorkingCommandLine({"-lsuser", "bob", "-lspasswordfile", file, "-lspassword", "typed"});
  ReadCommandLineOptions();
  EXPECT_EQ(commandLineOptions().gLSPassword, "typed");

  // Readable or writable by others, missing, or not a file: refused with 75.
  for (mode_t mode : {0640, 0604, 0620, 0602}) {
    ::chmod(path.constData(), mode);
    resetProgramState();
    EXPECT_EQ(errorOf([&] { BuildWorkingCommandLine({"-lsuser", "b", "-lspasswordfile", file}); }), 75) << mode;
  }
  resetProgramState();
  EXPECT_EQ(errorOf([&] { BuildWorkingCommandLine({"-lspasswordfile", file + ".missing"}); }), 75);
  resetProgramState();
  EXPECT_EQ(errorOf([&] { BuildWorkingCommandLine({"-lspasswordfile", qx::test::testRoot()}); }), 75);
}

TEST(MainOptions, TheArgumentVectorShowsNoCredentialNorItsLength) {
  // Each case twice, with a short and a long secret: what the system shows is the same.
  const struct {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the secret
    const char* shown;                   // after the program's name
  } cases[] = {
      {"options", {"-lsuser", "bob", "-LSPassword", "@", "-lspasswordfile", "/home/u/pw", "-x-lspassword", "@", "-nomsg"},
       "-lsuser bob -LSPassword *** -lspasswordfile /home/u/pw -x-lspassword *** -nomsg"},
      {"option and value in one argument", {"-lspassword @ -nomsg", "-disableui"}, "-lspassword *** -disableui"},
      {"joined by =", {"-lspassword=@", "-password=@", "-disableui"}, "-lspassword=*** -password=*** -disableui"},
      {"-password", {"-password", "@", "-disableui"}, "-password *** -disableui"},
      {"a data link's Password",
       {"-Encyclopedia", "UDL=/d/a.udl|Provider=SQLOLEDB;Data Source=srv;Password=@;User ID=u"},
       "-Encyclopedia UDL=/d/a.udl|Provider=SQLOLEDB;Data Source=srv;Password=***;User ID=u"},
      {"a quoted PWD", {"-Encyclopedia", "Provider=SQLOLEDB; PWD = \"@;@\" ;Server=s"},
       "-Encyclopedia Provider=SQLOLEDB; PWD = ***;Server=s"},
      {"single quotes, doubled inside", {"-Encyclopedia", "Provider=x;password='@''@'"}, "-Encyclopedia Provider=x;password=***"},
      {"a quote left open", {"-Encyclopedia", "Provider=x;Pwd=\"@;Server=s"}, "-Encyclopedia Provider=x;Pwd=***"},
      {"an option and its connection string in one argument", {"-Encyclopedia UDL=a|Provider=x;Password=@", "-nomsg"},
       "-Encyclopedia UDL=a|Provider=x;Password=*** -nomsg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shownBefore;
    for (const std::string secret : {"LEAK", "LEAKLEAKLEAKLEAKLEAKLEAK"}) {
      std::vector<std::string> given = {"/opt/qx/qxmodeler"};
      for (std::string a : c.arguments) {
        for (std::size_t at; (at = a.find('@')) != std::string::npos;) a.replace(at, 1, secret);
        given.push_back(a);
      }
      ArgumentArea area(given);
      ScrubCredentialArguments(area.argc(), area.argv.data());
      EXPECT_EQ(area.shown(), "/opt/qx/qxmodeler " + std::string(c.shown));
      EXPECT_EQ(area.text.find("LEAK"), std::string::npos) << "the area still holds the secret";
      if (!shownBefore.empty()) EXPECT_EQ(area.shown(), shownBefore) << "the length of the secret shows";
      shownBefore = area.shown();
      // argv now points at the masked arguments; the program gets them as they were given.
      for (const std::string& a : area.pointedAt()) EXPECT_EQ(a.find("LEAK"), std::string::npos) << a;
      EXPECT_EQ(TakeStartArguments(area.argc(), area.argv.data()), qStrings(given, 1));
      EXPECT_EQ(TakeStartArguments(area.argc(), area.argv.data()), qStrings(area.pointedAt(), 1)) << "taken once";
    }
  }

  // Without a credential the area is left as it is, each argument with its NUL; a password read
  // from standard input ("-") is none.
  const std::vector<std::string> plain = {"qxmodeler", "-disableui", "-lsuser", "bob", "-lspassword", "-", "-Encyclopedia",
                                          "UDL=/d/a.udl|Provider=SQLite;Data Source=/d/a.qxe"};
  ArgumentArea area(plain);
  const std::string before = area.text;
  ScrubCredentialArguments(area.argc(), area.argv.data());
  EXPECT_EQ(area.text, before);
  EXPECT_EQ(area.pointedAt(), plain);
  EXPECT_EQ(TakeStartArguments(area.argc(), area.argv.data()), qStrings(plain, 1));
}

TEST_F(MainOptionsTest, CredentialsLeaveTheArgumentsBeforeTheyAreJoined) {
  // Whatever the password holds and however it is given, no piece of it reaches the working
  // command line (which is logged, handed over and given to the engine), the options after it
  // stay options, and the process's own argument vector no longer shows it.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* user;
    const char* password;
    const char* workingLine;  // without the settings' part
  } cases[] = {
      {"quotes inside the value", {"-lspassword", "\"ab\"LEAKcd", "-disableui"}, "", "\"ab\"LEAKcd", "-disableui "},
      {"a value starting with a quote", {"-lsuser", "bob", "-lspassword", "\"LEAK", "-disableui", "-nomsg"}, "bob", "\"LEAK",
       "-disableui -nomsg "},
      {"a user without a value", {"-lsuser", "-lspassword", "LEAK", "-disableui"}, "", "LEAK", "-disableui "},
      {"option and value joined by =", {"-LSPASSWORD=LEAK", "-disableui"}, "", "LEAK", "-disableui "},
      {"option and value in one argument", {"-lspassword LEAK", "-disableui"}, "", "LEAK", "-disableui "},
      {"blanks in the value", {"-lspassword", "LEAK with blanks", "-disableui"}, "", "LEAK with blanks", "-disableui "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    resetProgramState();
    WriteIni(MainSection(), LocalString(56317), "");
    QStringList arguments;
    for (const std::string& a : c.arguments) arguments << QString::fromStdString(a);
    BuildWorkingCommandLine(arguments);
    ProgramState& s = state();
    EXPECT_EQ(s.gCommandLine, c.workingLine);
    EXPECT_FALSE(s.gCommandLine.contains("LEAK"));
    EXPECT_EQ(commandLineOptions().commandLineCredentials.password, c.password);
    EXPECT_EQ(commandLineOptions().commandLineCredentials.user, c.user);
    EXPECT_TRUE(HasOption("-disableui")) << "the option after the password is still an option";

    // The argument vector as the system shows it (/proc/<pid>/cmdline).
    std::vector<std::string> given = {"qxmodeler"};
    given.insert(given.end(), c.arguments.begin(), c.arguments.end());
    ArgumentArea area(given);
    ScrubCredentialArguments(area.argc(), area.argv.data());
    EXPECT_EQ(area.text.find("LEAK"), std::string::npos) << area.shown();
    EXPECT_EQ(TakeStartArguments(area.argc(), area.argv.data()), arguments);
  }
  resetProgramState();
}
