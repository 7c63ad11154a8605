// The add-ins' extension tools: the collection's ids and lookups, the error for an invalid
// tool, the macro registration, and the public class that add-ins use.
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/commandbars/QXToolBarExtension.h"
#include "main/commandbars/QXToolBarExtensions.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;

namespace {

// Upper-case letters on purpose: kGuid.toLower() is then a different string for the same GUID,
// which is how the tests check that letter case does not matter.
const QString kGuid = QStringLiteral("{6B1D7E2A-0C44-4F0B-9E51-2A7C3D9F0A11}");
// A second add-in, used to show that what is done for kGuid leaves other add-ins' tools alone.
const QString kOtherGuid = QStringLiteral("{0F3C0D44-9A2B-4C7E-8D16-5E2F1A7B3C90}");

}  // namespace

// The three main tools leave a hole at 0x10002, so Add has to step over ids that are taken: the
// first extension gets 0x10002, and the second skips 0x10003 and gets 0x10004.
TEST_F(ToolbarTest, ExtensionToolsTakeInternalIdsThatNoToolHas) {
  QXToolBarExtensions* extensions = atb->ExtensionTools();
  mainTool(0x10000, "QXIDM_A");
  mainTool(0x10001, "QXIDM_B");
  mainTool(0x10003, "QXIDM_C");

  QXToolBarExtension* first = extensions->Add(tools(), 1, kGuid);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->InternalToolID(), 0x10002);
  EXPECT_EQ(first->ExtensionToolID(), 1);
  EXPECT_EQ(first->ExtensionGUID(), kGuid);
  EXPECT_EQ(first->MacroEventHandler(), "");
  EXPECT_EQ(first->TextValue().toString(), "");
  QXToolBarExtension* second = extensions->Add(tools(), 2, kGuid);
  EXPECT_EQ(second->InternalToolID(), 0x10004);
  // The same tool again: the same extension, and one more id used up.
  EXPECT_EQ(extensions->Add(tools(), 1, kGuid.toLower()), first);
  // The repeated Add consumed 0x10005 although it returned the existing object, so the next id is
  // 0x10006 while the count stays at two.
  EXPECT_EQ(extensions->nextInternalId(), 0x10006);
  EXPECT_EQ(extensions->Count(), 2);

  // The reader's ids are taken as given.
  QXToolBarExtension* read = extensions->AddWithInternalToolID(QString("70000"), 7, kOtherGuid);
  // The id was passed as the text "70000" and comes back as a number.
  EXPECT_EQ(read->InternalToolID(), 70000);
  // GUID and tool id identify an extension, not the internal id: asking with 70001 returns the
  // object made with 70000.
  EXPECT_EQ(extensions->AddWithInternalToolID(70001, 7, kOtherGuid), read);

  // Lookups; absent ones give nothing.
  EXPECT_EQ(extensions->ItemByQXToolbarID(0x10004), second);
  // 0x10005 was used up by the repeated Add, but no extension carries it.
  EXPECT_EQ(extensions->ItemByQXToolbarID(0x10005), nullptr);
  EXPECT_EQ(extensions->ItemByExtensionID(kGuid.toLower(), 2), second);
  EXPECT_EQ(extensions->ItemByExtensionID(kGuid, 3), nullptr);
  QList<QXToolBarExtension*> order;
  for (const QVariant& v : qx::com::enumerate(qx::com::toVariant(Ptr<QXToolBarExtensions>(extensions))))
    order << qx::com::toObjectRef(v).as<QXToolBarExtension>();
  // Enumeration follows the order of adding, and the repeated calls leave no duplicates.
  EXPECT_EQ(order, (QList<QXToolBarExtension*>{first, second, read}));

  // The macro goes to every tool of the add-in, whatever the letter case of its GUID.
  extensions->RegisterExtensionMacroEventHandler(kGuid.toLower(), "MAC_Addin.OnClick");
  EXPECT_EQ(first->MacroEventHandler(), "MAC_Addin.OnClick");
  EXPECT_EQ(second->MacroEventHandler(), "MAC_Addin.OnClick");
  // This extension belongs to kOtherGuid, so the registration passes it by.
  EXPECT_EQ(read->MacroEventHandler(), "");
}

// The cases share one collection, so the checks after the loop see the sum of all four calls.
TEST_F(ToolbarTest, AnExtensionToolNeedsAGuidAndAToolIdOfAtLeastOne) {
  QXToolBarExtensions* extensions = atb->ExtensionTools();
  const struct {
    qint32 toolId;
    QString guid;
    // Both paths test this flag: an Add that returns for an invalid case fails in the try block,
    // and one that throws for a valid case fails in the handler.
    bool valid;
  } cases[] = {{0, kGuid, false}, {-5, kGuid, false}, {1, "", false}, {1, kGuid, true}};
  for (const auto& c : cases) {
    try {
      // Late-bound, as the readers and add-ins reach it.
      qx::com::call(atb.get(), "ExtensionTools");
      QXToolBarExtension* made = extensions->Add(tools(), c.toolId, c.guid);
      EXPECT_TRUE(c.valid) << c.toolId;
      EXPECT_TRUE(made);
    } catch (const qx::com::ComError& e) {
      EXPECT_FALSE(c.valid) << c.toolId;
      EXPECT_EQ(e.number(), 8215);
      EXPECT_EQ(e.source(), "QXToolBarExtensions.Add");
      // The expected text is built from the string table with the tool id and GUID filled in, so
      // the check does not repeat the wording.
      EXPECT_EQ(e.description(), FormatLocalString(LocalString(458), {c.toolId, c.guid}));
      EXPECT_TRUE(e.description().contains(QString::number(c.toolId)));
    }
  }
  // The three rejected calls add nothing and use up no id; only {1, kGuid} does both.
  EXPECT_EQ(extensions->Count(), 1);
  EXPECT_EQ(extensions->nextInternalId(), QXToolBarExtensions::kFirstInternalId + 1);
}

TEST_F(ToolbarTest, AddInsChangeTheirToolThroughTheExtensionObject) {
  // The class is public: an add-in can make one, but it reaches no tool until the reader set it.
  Ptr<qx::com::Object> loose = qx::com::createObject(QXToolBarExtension::kProgId);
  EXPECT_EQ(qx::com::clsidFromProgId(QXToolBarExtension::kProgId), QUuid(QXToolBarExtension::kClassId));
  // With no tool set, reading a property raises an error instead of returning an empty value.
  EXPECT_EQ(errorOf([&] { qx::com::get(loose, "Text"); }), qx::com::ObjectVariableNotSet);

  QXToolBarExtension* extension = atb->ExtensionTools()->Add(tools(), 1, kGuid);
  // The main tool has to carry the extension's internal id and the key built from the same GUID
  // and tool id.
  Ptr<QXToolbarTool> tool = mainTool(extension->InternalToolID(), GetExtensionToolKey(kGuid, 1), 2, "Add-in");
  tool->setIsExtensionTool(true);
  extension->setTool(tool.get());
  // Held as a plain object so that the members below are reached by name, as an add-in reaches
  // them.
  Ptr<qx::com::Object> object(extension);

  const struct {
    const char* member;
    QVariant value;
    // Reads the tool directly, to prove that the value arrived there and was not just kept by the
    // extension.
    std::function<QVariant()> onTool;
  } cases[] = {
      {"Text", "entered", [&] { return QVariant(tool->Text()); }},
      {"ToolTip", "Runs the add-in", [&] { return QVariant(tool->ToolTipText()); }},
      {"Caption", "&Add-in", [&] { return QVariant(tool->Caption()); }},
      {"Checked", true, [&] { return QVariant(tool->Checked()); }},
  };
  for (const auto& c : cases) {
    // Cleared on each pass; otherwise the first write would leave the flag set and the later
    // members would pass without setting it.
    commandBarsState().gMenusDirty = false;
    qx::com::put(object, c.member, c.value);
    EXPECT_EQ(c.onTool(), c.value) << c.member;
    EXPECT_EQ(qx::com::get(object, c.member), c.value) << c.member;
    EXPECT_TRUE(commandBarsState().gMenusDirty) << c.member;
  }
  // The extension keeps its own copy of the text beside the tool's.
  EXPECT_EQ(extension->TextValue().toString(), "entered");

  // The combo list.
  for (const char* item : {"one", "two"}) qx::com::call(object, "CBListAdd", {item});
  // Positions count from 1, so "two" is 2 and 0 is free to mean not found.
  EXPECT_EQ(qx::com::call(object, "CBListFindItem", {"two"}).toInt(), 2);
  EXPECT_EQ(qx::com::call(object, "CBListFindItem", {"three"}).toInt(), 0);
  tool->setCBListIndex(2);
  EXPECT_EQ(qx::com::get(object, "CBListIndex").toInt(), 2);
  qx::com::call(object, "CBListClear");
  EXPECT_EQ(tool->CBListCount(), 0);
  // Clearing the list also leaves the extension's stored text empty.
  EXPECT_EQ(extension->TextValue().toString(), "");

  // The command handlers move the text between the tool and the extension.
  tool->setText("from the tool");
  commandBarsState().gMenusDirty = false;
  extension->ReadTextFromTool();
  EXPECT_EQ(extension->TextValue().toString(), "from the tool");
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  qx::com::put(object, "Text", "from the add-in");
  // Changes the tool behind the extension's back; the stored text is still "from the add-in", and
  // WriteTextToTool puts it back.
  tool->setText("overwritten");
  extension->WriteTextToTool();
  EXPECT_EQ(tool->Text(), "from the add-in");
}

// The tool is made with control type 0, a button, so neither direction may copy text.
TEST_F(ToolbarTest, ExtensionTextsMoveOnlyForComboAndEditTools) {
  QXToolBarExtension* extension = atb->ExtensionTools()->Add(tools(), 4, kGuid);
  Ptr<QXToolbarTool> button = mainTool(extension->InternalToolID(), GetExtensionToolKey(kGuid, 4), 0, "Button");
  extension->setTool(button.get());
  button->setText("button text");
  commandBarsState().gMenusDirty = false;
  extension->ReadTextFromTool();
  EXPECT_EQ(extension->TextValue().toString(), "");
  // The menus are marked dirty even though no text was copied.
  EXPECT_TRUE(commandBarsState().gMenusDirty);
  extension->WriteTextToTool();
  // The stored text is empty here, so a write that ignored the control type would have wiped the
  // button's text.
  EXPECT_EQ(button->Text(), "button text");
}
