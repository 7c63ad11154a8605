// The version rules of the user toolbar file: which files are used, which are copied aside and
// under what name, and what a rejected file still gives (its docking layout and key bindings).
#include "main/commandbars/tests/ToolbarFileFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/ui/commandbars/CommandBars.h"
#include "platform/xml/NodeList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <optional>

using namespace qx::main;
using namespace qx::main::test;

namespace {

const QString kTools = QStringLiteral(
    "<QXTool Name='QXIDM_157' ToolID='157' Caption='Save'/>"
    "<QXTool Name='QXIDM_259' ToolID='259' Caption='Close'/>");
const QString kBands = QStringLiteral(
    "<QXBand Type='0' Name='Standard' Visible='True' Wrappable='False' Caption='Standard'>"
    "  <QXTool Name='QXIDM_157'/></QXBand>");
const QString kLayout = QStringLiteral("<Panes><Pane Id='3'/></Panes> & more");

class ToolbarFileVersionTest : public ToolbarFileTest {
 protected:
  void SetUp() override {
    ToolbarFileTest::SetUp();
    QCoreApplication::setApplicationVersion("9.1.500");
    definition = definitionFile(kTools, kBands);
  }

  // A user toolbar file as this program writes it (with the tool QXIDM_259 on the Standard
  // toolbar and a key of its own), with the three version captions replaced (nothing: the
  // version control is left out).
  QString userFile(std::optional<QString> version, std::optional<QString> format, std::optional<QString> locale) {
    auto toolbar = freshToolbar();
    toolbar->Load(definition, QString());
    toolbar->Bands()->find("Standard")->Tools()->add(259, "QXIDM_259");
    toolbar->m_objToolBar()->KeyBindings()->Add(4, 116, 259);
    const QString path = engine->userToolbarFile;
    toolbar->Save(path, kLayout);

    qx::xml::Document doc = loadXml(path);
    const std::pair<const char*, std::optional<QString>> captions[] = {
        {"QXVersion", version}, {"QXTBVersion", format}, {"QXTBLocale", locale}};
    for (const auto& [name, caption] : captions) {
      for (qx::xml::Node control : doc.selectNodes("//CommandBar[@Title='Controls']/Controls/Control")) {
        if (control.getAttribute("Parameter") != name) continue;
        if (caption)
          control.setAttribute("Caption", *caption);
        else
          control.parentNode().removeChild(control);
      }
    }
    EXPECT_TRUE(doc.save(path));
    return path;
  }

  QString definition;
};

}  // namespace

TEST_F(ToolbarFileVersionTest, TheRulesDecideWhichUserFilesAreUsedAndWhichAreCopiedAside) {
  const struct {
    std::optional<QString> version, format, locale;
    bool used;
    const char* copySuffix;  // nullptr: no copy
  } cases[] = {
      {"V9_1_500", "5", "409", true, nullptr},  // written by this program
      {"V9_1_499", "5", "409", true, nullptr},  // by an older one
      {"V8_7_900", "6", "409", true, nullptr},  // a later format is read
      {"V9_2_0", "5", "409", false, "V9_2_0"},  // by a newer program
      {"V10_0_0", "5", "409", false, "V10_0_0"},
      {"V9_1_500", "4", "409", false, nullptr},  // an older format
      {"V9_1_500", "x", "409", false, nullptr},
      {"V9_1_500", std::nullopt, "409", false, nullptr},
      {"V9_1_500", "5", "407", false, nullptr},  // another locale
      {"V9_1_500", "5", std::nullopt, false, nullptr},
      {std::nullopt, "5", "409", false, "unknown-version"},  // a version that cannot be read
      {"V9_x_1", "5", "409", false, "unknown-version"},
      {"V9_1", "5", "409", false, "unknown-version"},
      {"V9_9_9/../../../escape", "5", "409", false, "unknown-version"},
  };
  for (const auto& c : cases) {
    const std::string what = c.version.value_or("(none)").toStdString() + " " +
                             c.format.value_or("(none)").toStdString() + " " +
                             c.locale.value_or("(none)").toStdString();
    QDir(folder + "/user").removeRecursively();
    QDir().mkpath(folder + "/user");
    const QString path = userFile(c.version, c.format, c.locale);

    auto toolbar = freshToolbar();
    toolbar->Load(definition, path);
    EXPECT_EQ(toolbar->IsUserTBFile(), c.used) << what;
    // The user file's own tool on the Standard toolbar shows which file was used.
    EXPECT_EQ(bandToolNames(toolbar->Bands()->find("Standard")),
              c.used ? QStringList({"QXIDM_157", "QXIDM_259"}) : QStringList({"QXIDM_157"}))
        << what;
    // Used or not, the layout and the keys of the file are there.
    EXPECT_EQ(toolbar->GetDockState(), kLayout) << what;
    EXPECT_EQ(toolbar->m_objToolBar()->KeyBindings()->FindCommand(4, 116), 259) << what;
    // The version controls are there after every load, with this program's values.
    EXPECT_EQ(toolbar->Tools()->item("QXVersion")->Caption(), "V9_1_500") << what;
    EXPECT_EQ(toolbar->Tools()->item("QXTBVersion")->Caption(), "5") << what;
    EXPECT_EQ(toolbar->Tools()->item("QXTBLocale")->Caption(), "409") << what;

    QStringList expectedFiles = {"qxuser.tbf"};
    if (c.copySuffix) expectedFiles << QStringLiteral("qxuser.tbf.") + c.copySuffix;
    EXPECT_EQ(QDir(folder + "/user").entryList(QDir::Files, QDir::Name), expectedFiles) << what;
    if (c.copySuffix) {
      EXPECT_EQ(readFile(path + "." + c.copySuffix), readFile(path)) << what;
    }
    EXPECT_FALSE(commandBarsState().gMenuUpdateBusy) << what;
  }
  // Nothing was written outside the user folder.
  EXPECT_FALSE(QFile::exists(folder + "/escape"));
  EXPECT_FALSE(QFile::exists(installFolder() + "/escape"));
}

TEST_F(ToolbarFileVersionTest, AMissingOrUnreadableUserFileLeavesTheDefinitionFile) {
  auto toolbar = freshToolbar();
  toolbar->Load(definition, folder + "/user/none.tbf");
  EXPECT_FALSE(toolbar->IsUserTBFile());
  EXPECT_TRUE(toolbar->GetDockState().isEmpty());

  const QString broken = write("user/broken.tbf", "<CommandBarsState><unclosed>");
  auto other = freshToolbar();
  other->Load(definition, broken);
  EXPECT_FALSE(other->IsUserTBFile());
  EXPECT_TRUE(other->Tools()->item("QXIDM_157"));
  // The unreadable file is kept aside (not overwritten at exit) and reported once.
  EXPECT_EQ(messages().size(), 1);
  EXPECT_EQ(QDir(folder + "/user").entryList(QDir::Files), QStringList({"broken.tbf.damaged"}));
}

TEST_F(ToolbarFileVersionTest, AUserFileTheCommandBarsRefuseEndsTheProgram) {
  // XML that passes the version rules but is no designer state of the command bars.
  const QString body = QStringLiteral(
      "<Other><CommandBar Title='Controls'><Controls>"
      "<Control Parameter='QXVersion' Caption='V9_1_500'/><Control Parameter='QXTBVersion' Caption='5'/>"
      "<Control Parameter='QXTBLocale' Caption='409'/></Controls></CommandBar></Other>");
  for (bool qa : {false, true}) {
    commandLineOptions().gQAReporting = qa;
    qx::win::MessageBoxService::reset();
    engine->programEnds = 0;
    const QString path = write("user/qxuser.tbf", body);
    auto toolbar = freshToolbar();
    toolbar->Load(definition, path);
    EXPECT_EQ(engine->programEnds, 1) << qa;
    ASSERT_EQ(messages().size(), 1) << qa;
    if (qa) {
      EXPECT_EQ(messages()[0], FormatLocalString(LocalString(456), {"\r\n", engine->userToolbarFile}));
      EXPECT_TRUE(QFile::exists(path));  // kept for the tester
    } else {
      EXPECT_EQ(messages()[0], LocalString(442));
      EXPECT_FALSE(QFile::exists(path));  // the next start builds from the definition file
    }
  }
}
