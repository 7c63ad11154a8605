// The procedural interface of the running program called from outside its own code, on a copy of
// the sample, with the table of ImfMemberTable.h: by a macro module that the program's macro host
// runs (the table written out in the macro language, as a user writes such calls: typed
// variables for what a member hands back, values for the rest), and by a client in another
// process over the session bus. Each checks every answer; the test then checks what the calls
// left on disk and in the encyclopedia.
#include "main/tests/ProgramFixture.h"
#include "main/tests/ImfMemberTable.h"
#include "main/macros/MacroExecution.h"

#include "platform/com/Variant.h"
#include "platform/engine/imf/generated/ImfMembers.h"
#include "platform/win/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QPicture>

#include <algorithm>
#include <cstring>

namespace qx::main::test {
namespace {

// One parameter of a member as the member list declares it.
struct MemberParam {
  bool byRef = false;
  QString vbaType;
};

QList<MemberParam> parametersOf(const char* member) {
  for (const engine::MemberInfo& m : engine::kImfMembers) {
    if (std::strcmp(m.name, member) != 0) continue;
    QList<MemberParam> params;
    for (QString p : QString::fromLatin1(m.parameters).split(u',', Qt::SkipEmptyParts)) {
      p = p.trimmed().section(u'=', 0, 0);
      MemberParam param;
      param.byRef = p.endsWith(u'&');
      if (param.byRef) p.chop(1);
      const QChar kind = p.isEmpty() ? QChar() : p.back();
      param.vbaType = kind == u'$'   ? QStringLiteral("String")
                      : kind == u'%' ? QStringLiteral("Integer")
                      : kind == u'!' ? QStringLiteral("Boolean")
                      : kind == u'?' || kind == u'@' ? QStringLiteral("Variant")
                                                     : QStringLiteral("Long");
      params << param;
    }
    EXPECT_EQ(m.state, engine::MemberState::built) << member;
    return params;
  }
  ADD_FAILURE() << "no such member: " << member;
  return {};
}

// A value as the macro language writes it: a literal, or the variable of a saved output.
QString vbaValue(const QVariant& v, const QString& folder) {
  if (!v.isValid()) return QStringLiteral("Empty");
  if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (v.metaType().id() != QMetaType::QString) return QString::number(v.toLongLong());
  QString s = v.toString();
  if (s.startsWith(u"@dir/")) s = folder + s.mid(4);
  else if (s.startsWith(u'@')) return QStringLiteral("saved_") + s.mid(1);
  QStringList parts;
  QString run;
  const auto flush = [&] {
    if (!run.isEmpty()) parts << u'"' + run.replace(u'"', QStringLiteral("\"\"")) + u'"';
    run.clear();
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s.at(i);
    if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n') {
      flush();
      parts << QStringLiteral("vbCrLf");
      ++i;
    } else if (c == u'\r' || c == u'\n' || c == u'\t') {
      flush();
      parts << (c == u'\r' ? QStringLiteral("vbCr") : c == u'\n' ? QStringLiteral("vbLf") : QStringLiteral("vbTab"));
    } else {
      run += c;
    }
  }
  flush();
  return parts.isEmpty() ? QStringLiteral("\"\"") : parts.join(QStringLiteral(" & "));
}

// The table as a module of the macro language: RunTable calls every case on the IQXImf object
// of Application and answers "ran <n> cases" after a line for each answer that is not the
// expected one.
QString imfMemberTableModule(const QString& folder) {
  const QList<ImfMemberCase> table = imfMemberTable();
  QStringList savedNames;
  for (const ImfMemberCase& c : table)
    for (const auto& [index, name] : c.save)
      if (!savedNames.contains(name)) savedNames << name;
  QString code = QStringLiteral(
      "Option Explicit\n"
      "Private failures As String\n\n"
      "Private Sub Fail(ByVal n As Long, ByVal member As String, ByVal what As String)\n"
      "  failures = failures & n & \" \" & member & \" \" & what & vbLf\n"
      "End Sub\n\n"
      // The rules of imfTableMismatch.
      "Private Sub Expect(ByVal n As Long, ByVal member As String, ByVal what As String, ByVal got As Variant, "
      "ByVal want As Variant)\n"
      "  Dim g As String, w As String\n"
      "  g = CStr(got)\n"
      "  w = CStr(want)\n"
      "  If w = \"#\" Then\n"
      "    If g <> \"\" And g <> \"0\" Then Exit Sub\n"
      "    Fail n, member, what & \": got [\" & g & \"], want any\"\n"
      "  ElseIf Left(w, 1) = \"~\" Then\n"
      "    If InStr(1, g, Mid(w, 2), vbBinaryCompare) > 0 Then Exit Sub\n"
      "    Fail n, member, what & \": got [\" & g & \"], want [\" & Mid(w, 2) & \"] in it\"\n"
      "  ElseIf StrComp(g, w, vbBinaryCompare) <> 0 Then\n"
      "    Fail n, member, what & \": got [\" & g & \"], want [\" & w & \"]\"\n"
      "  End If\n"
      "End Sub\n\n"
      "Private Sub ExpectObject(ByVal n As Long, ByVal member As String, ByVal what As String, ByVal got As Variant)\n"
      "  If IsObject(got) Then\n"
      "    If Not got Is Nothing Then Exit Sub\n"
      "  End If\n"
      "  Fail n, member, what & \": got [\" & TypeName(got) & \"], want an object\"\n"
      "End Sub\n\n"
      "Public Function RunTable()\n"
      "  Dim imf As Object\n"
      "  Dim rc As Variant\n");
  for (const QString& name : savedNames) code += QStringLiteral("  Dim saved_%1 As Variant\n").arg(name);
  code += QStringLiteral("  failures = \"\"\n  Set imf = Application.Interface(\"IQXIMF\")\n");
  int n = 0;
  for (const ImfMemberCase& c : table) {
    ++n;
    const QString member = QString::fromLatin1(c.member);
    const QList<MemberParam> params = parametersOf(c.member);
    EXPECT_EQ(params.size(), c.args.size()) << c.member;
    code += QStringLiteral("\n  ' %1 %2\n").arg(n).arg(member);
    QStringList args;
    for (qsizetype i = 0; i < c.args.size(); ++i) {
      const QString value = vbaValue(c.args[i], folder);
      if (!params.value(i).byRef) {
        args << value;
        continue;
      }
      const QString variable = QStringLiteral("c%1_%2").arg(n).arg(i);
      // An Empty argument: a Variant of the caller's that was never set.
      if (!c.args[i].isValid())
        code += QStringLiteral("  Dim %1 As Variant\n").arg(variable);
      else
        code += QStringLiteral("  Dim %1 As %2\n  %1 = %3\n").arg(variable, params.value(i).vbaType, value);
      args << variable;
    }
    code += QStringLiteral(
                "  rc = Empty\n  On Error Resume Next\n  rc = imf.%1(%2)\n"
                "  If Err.Number <> 0 Then Fail %3, \"%1\", \"raised \" & Err.Number & \": \" & Err.Description\n"
                "  On Error GoTo 0\n"
                "  Expect %3, \"%1\", \"result\", rc, %4\n")
                .arg(member, args.join(QStringLiteral(", ")))
                .arg(n)
                .arg(c.result);
    for (const auto& [index, expected] : c.out) {
      QString text;
      const QList<ImfTableStep> path = imfTableObjectPath(expected.toString(), &text);
      if (!path.isEmpty()) {
        QString chain = QStringLiteral("c%1_%2").arg(n).arg(index);
        for (const ImfTableStep& step : path) {
          QStringList stepArgs;
          for (const QVariant& a : step.args) stepArgs << vbaValue(a, folder);
          chain += u'.' + step.member + (stepArgs.isEmpty() ? QString() : u'(' + stepArgs.join(QStringLiteral(", ")) + u')');
        }
        code += QStringLiteral("  Expect %1, \"%2\", \"output %3 %4\", %5, %6\n")
                    .arg(n)
                    .arg(member)
                    .arg(index)
                    .arg(QString(expected.toString()).replace(u'"', QStringLiteral("\"\"")), chain, vbaValue(text, folder));
      } else if (expected.toString() == kImfTableObject)
        code += QStringLiteral("  ExpectObject %1, \"%2\", \"output %3\", c%1_%3\n").arg(n).arg(member).arg(index);
      else
        code += QStringLiteral("  Expect %1, \"%2\", \"output %3\", c%1_%3, %4\n")
                  .arg(n)
                  .arg(member)
                  .arg(index)
                  .arg(vbaValue(expected, folder));
    }
    for (const auto& [index, name] : c.save) code += QStringLiteral("  saved_%1 = c%2_%3\n").arg(name).arg(n).arg(index);
  }
  code += QStringLiteral("\n  RunTable = failures & \"ran %1 cases\"\nEnd Function\n").arg(n);
  return code;
}

class ProgramImfMembersTest : public ProgramFixture {
 protected:
  // A fresh folder for one run with the files the table reads.
  static QString prepareFolder(const QString& name) {
    const QString folder = qx::test::testRoot() + u'/' + name;
    QDir(folder).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(folder));
    for (const auto& [file, data] : imfMemberTableFiles()) {
      QFile f(folder + u'/' + file);
      EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(data) == data.size()) << file.toStdString();
    }
    return folder;
  }

  // The machine's enterprise-manager catalogue, which the program reads when asked for it.
  static void writeCatalogue() {
    const QString path = qx::win::machineRoot() + QStringLiteral("/catalogue/enterprise-catalogue.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(kImfTableCatalogue) == kImfTableCatalogue.size());
  }

  // What a run of the table answered (its lines) and left behind: every case ran and matched,
  // the file came back as it was, the CSV's definitions are in the encyclopedia and every GUID
  // is in the registry form.
  void expectTableRan(const QString& answer, const QString& folder) {
    EXPECT_EQ(answer.trimmed().toStdString(), QStringLiteral("ran %1 cases").arg(imfMemberTable().size()).toStdString())
        << "messages: " << messages.join(" | ").toStdString();
    QFile in(folder + QStringLiteral("/in.txt")), out(folder + QStringLiteral("/out.txt"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << "nothing was decompressed";
    EXPECT_EQ(out.readAll(), in.readAll());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/never.txt")));
    EXPECT_EQ(readStore(sample, "SELECT COUNT(*) FROM Entity WHERE Class = 3 AND Type = 30 AND Name IN ('Shipper', "
                                "'Carrier') AND Deleted = 0"),
              "2");
    EXPECT_EQ(readStore(sample, "SELECT COUNT(*) FROM Entity WHERE Name IN ('NewOne', 'NewTwo')"), "0");
    EXPECT_EQ(readStore(sample, "SELECT COUNT(*) FROM Entity WHERE GUID IS NULL OR GUID NOT LIKE '{%}'"), "0");
    // The generated files: where they were asked for, and no folder made for a refused one.
    const auto text = [&](const char* name) {
      QFile f(folder + u'/' + QLatin1String(name));
      return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    };
    EXPECT_TRUE(text("menus.rc").startsWith(u"FILE MENU")) << text("menus.rc").left(80).toStdString();
    EXPECT_TRUE(text("dialogs.rc").contains(u"CAPTION \"Entity\"")) << text("dialogs.rc").left(200).toStdString();
    EXPECT_TRUE(text("drawing.bas").contains(u"Public Function MakeDiagram_Order_to_Cash(")) << text("drawing.bas").left(200).toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/never.bas")));
    // The sketch's drawing gained the shape of the appended file, numbered after its own six.
    EXPECT_EQ(readStore(sample, "SELECT COUNT(*) FROM Files WHERE Name LIKE '%.DGX' AND CAST(Data AS TEXT) LIKE "
                                "'%<Shape id=\"7\" kind=\"ellipse\"%>Courier</Shape>%'"),
              "1");
    // The diagram's pictures, in the program's temporary folder: one at full size, one at half.
    QList<QRect> pictures;
    for (const QFileInfo& file : QDir(qx::win::GetTempPath()).entryInfoList({QStringLiteral("QX_*.qpic")}, QDir::Files, QDir::Time)) {
      QPicture picture;
      EXPECT_TRUE(picture.load(file.absoluteFilePath())) << file.fileName().toStdString();
      pictures << picture.boundingRect();
      QFile::remove(file.absoluteFilePath());
    }
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_GT(pictures[0].width(), 100);
    EXPECT_NEAR(pictures[0].width() + pictures[1].width(), 3 * std::min(pictures[0].width(), pictures[1].width()), 4);
  }
};

// A macro project of the program's start, with macros allowed, whose module Members holds the
// table; its RunTable is run through the macro host as the macro's tool runs it.
TEST_F(ProgramImfMembersTest, AMacroCallsTheMemberTable) {
  const QString folder = prepareFolder(QStringLiteral("macro"));
  writeCatalogue();
  const QString project = qx::test::testRoot() + QStringLiteral("/macros/Tools.mac");
  QDir().mkpath(QFileInfo(project).absolutePath());
  qx::vba::ProjectData tools;
  tools.name = QStringLiteral("Tools");
  tools.modules << qx::vba::ModuleData{QStringLiteral("Members"), 0, imfMemberTableModule(folder)};
  qx::vba::writeFileAtomically(project, qx::vba::writeProjectDocument(tools));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("TemporaryAutoLoad1"), project + QStringLiteral("|bProjectActive"));
  WriteIni(QStringLiteral("Macros"), QStringLiteral("SecurityLevel"), QStringLiteral("1"));
  ASSERT_NE(startWithSample(), nullptr);

  // The result slot, and no arguments.
  QVariant argument = QVariant::fromValue(qx::com::SafeArray(QVariantList{QVariant()}, 0));
  ASSERT_TRUE(macros::ExecuteMacro(QStringLiteral("MAC_Tools.Members.RunTable"), &argument))
      << messages.join(" | ").toStdString();
  expectTableRan(argument.value<qx::com::SafeArray>().values.value(0).toString(), folder);
}

// The same table from a client in another process, on a private session bus.
TEST_F(ProgramImfMembersTest, AClientInAnotherProcessCallsTheMemberTable) {
  qx::com::remote::test::PrivateBus bus;
  const QString address = bus.address();
  if (address.isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started: no private session bus";
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  ASSERT_NE(startWithSample(), nullptr);
  const QString folder = prepareFolder(QStringLiteral("client"));
  writeCatalogue();
  const ClientRun client = runClient(QString::fromUtf8(QX_IMF_MEMBER_CLIENT), {folder}, address);
  ASSERT_TRUE(client.ended) << "the client did not end";
  EXPECT_EQ(client.exitCode, 0) << client.errors.toStdString();
  expectTableRan(client.output, folder);
}

}  // namespace
}  // namespace qx::main::test
