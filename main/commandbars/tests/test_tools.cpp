// Tools and tool collections: the main collection and band copies, the tool types, combo and
// edit boxes, pictures and styles, adding, inserting and removing, and what the tool check is
// told.
#include "main/commandbars/tests/ToolbarFixture.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLineOptions.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/commandbars/CommandBars.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QImage>

using namespace qx::main;
using namespace qx::main::test;
using qx::com::Ptr;
using qx::ui::CommandBarControl;

namespace {

// Reads the band through its collection by position, so the result shows the order on the bar.
QStringList namesOn(QXToolbarBand* band) {
  QStringList names;
  for (qint32 i = 0; i < band->Tools()->Count(); ++i) names << band->Tools()->itemAt(i)->name();
  return names;
}

QColor pixelOf(qx::ui::ImageManagerIcons* icons, qint32 id) {
  const auto sets = icons->sets();
  // An unknown icon gives an invalid colour, which equals none of the colours the tests look for.
  // A missing picture thus fails the comparison instead of crashing. One pixel is enough, as the
  // test images have a single colour.
  if (!sets.contains(id) || sets[id].isEmpty()) return QColor();
  return sets[id].first().image.pixelColor(0, 0);
}

}  // namespace

// ---- lookups --------------------------------------------------------------------------------

TEST_F(ToolbarTest, MainToolsAreFoundByNameInAnyCaseAndByPosition) {
  mainTool(101, "QXIDM_101");
  mainTool(102, "QXIDM_102");
  mainTool(103, "12");  // a name that looks like a number is still reached by position only
  EXPECT_EQ(tools()->BandName(), "MAINTOOLS");
  EXPECT_EQ(tools()->Count(), 3);
  // A text that reads as a number is a position, even with blanks around it: "1" gives the second
  // tool and " 2 " the third. "12" therefore asks for position 12 of three tools and finds
  // nothing, although a tool has that name. The value 4e12 does not fit into 32 bits and must not
  // wrap round to a valid position.
  const struct {
    QVariant index;
    const char* name;  // nullptr: nothing
  } cases[] = {
      {"QXIDM_102", "QXIDM_102"}, {"qxidm_102", "QXIDM_102"}, {0, "QXIDM_101"},
      {2, "12"},                  {"1", "QXIDM_102"},        {" 2 ", "12"},
      {"12", nullptr},            {3, nullptr},              {-1, nullptr},
      {"QXIDM_999", nullptr},     {4e12, nullptr},
  };
  for (const auto& c : cases) {
    Ptr<QXToolbarTool> tool = tools()->lookup(c.index);
    EXPECT_EQ(tool ? tool->name() : QString("<nothing>"), c.name ? QString(c.name) : QString("<nothing>"))
        << c.index.toString().toStdString();
  }
  // The same through the late-bound default member.
  EXPECT_EQ(qx::com::get(qx::com::call(tools(), "", {"qxidm_101"}), "toolID").toInt(), 101);
  // A missing name gives Nothing to late-bound callers, not an error.
  EXPECT_TRUE(qx::com::isNothing(qx::com::call(tools(), "Item", {"missing"})));
}

TEST_F(ToolbarTest, BandCollectionsFindTheirControlsByExactNameOrPosition) {
  mainTool(101, "QXIDM_101");
  mainTool(102, "QXIDM_102");
  QXToolbarBand* band = toolbarBand("Standard", {"QXIDM_101", "QXIDM_102"});
  QXToolbarTools* onBand = band->Tools();
  EXPECT_EQ(onBand->BandName(), "Standard");
  EXPECT_EQ(onBand->Count(), 2);
  EXPECT_EQ(onBand->lookup("QXIDM_102")->toolID(), 102);
  EXPECT_FALSE(onBand->lookup("qxidm_102"));  // the bar's controls compare names exactly
  EXPECT_EQ(onBand->lookup("1")->name(), "QXIDM_102");
  EXPECT_FALSE(onBand->lookup(2));
  // This index counts from one, unlike the positions taken by lookup: tool 102 is at position 1
  // and has index 2. An id that is not there gives -1.
  EXPECT_EQ(onBand->IndexOfControlById(102), 2);
  EXPECT_EQ(onBand->IndexOfControlById(7), -1);
  EXPECT_EQ(tools()->IndexOfControlById(102), 2);
  // Only the main collection can be enumerated.
  EXPECT_EQ(qx::com::enumerate(qx::com::toVariant(Ptr<QXToolbarTools>(tools()))).size(), 2);
  // Enumerating a band's collection raises an error, so code that walks a band has to go by Count
  // and itemAt, as namesOn does.
  EXPECT_EQ(errorOf([&] { onBand->enumerate(); }), qx::com::ObjectVariableNotSet);
}

TEST_F(ToolbarTest, BandCopiesAreMadeAfreshButShareTheMainToolsState) {
  Ptr<QXToolbarTool> main = mainTool(201, "id_File", 5, "&File");
  QXToolbarBand* fileBand = bands()->Add("id_File", 2, 201);
  QXToolbarBand* menu = toolbarBand("Menu", {"id_File"});

  Ptr<QXToolbarTool> a = menu->Tools()->lookup("id_File");
  Ptr<QXToolbarTool> b = menu->Tools()->lookup(0);
  ASSERT_TRUE(a && b);
  // Each lookup on a band makes a new tool object around the same bar control. Comparing such
  // objects by pointer tells nothing; their controls can be compared.
  EXPECT_NE(a.get(), b.get());
  EXPECT_FALSE(a->isMain());
  EXPECT_EQ(a->Control(), b->Control());
  EXPECT_NE(a->Control(), main->Control());  // a copy of the catalogue control on the bar

  // Written through one copy and read through the main tool and the other copy: these values are
  // kept on the main tool, so a copy may be dropped without losing them.
  a->setUpdateFlags(0x400);
  a->setExecCommandID("57");
  a->setIsDrawMenuPopup(true);
  a->setSubBand(fileBand);
  EXPECT_EQ(main->UpdateFlags(), 0x400);
  EXPECT_EQ(b->UpdateFlags(), 0x400);
  EXPECT_EQ(main->ExecCommandID(), "57");
  EXPECT_TRUE(b->IsDrawMenuPopup());
  EXPECT_EQ(main->SubBand(), fileBand);
  EXPECT_EQ(b->SubBand(), fileBand);
  EXPECT_EQ(b->SubBandName(), "id_File");

  // A check mark set with propagation lands on the main tool's control, not on the copy.
  b->Checked2(true, true);
  EXPECT_TRUE(main->Checked());
  EXPECT_FALSE(b->Checked());
  // With the second argument false the mark goes to the control of this copy alone.
  b->Checked2(true, false);
  EXPECT_TRUE(b->Checked());

  // The state lives on the main tool: without it a copy has nothing to answer with.
  tools()->Remove("id_File");
  EXPECT_EQ(errorOf([&] { b->UpdateFlags(); }), qx::com::ObjectVariableNotSet);
}

// ---- tool types ----------------------------------------------------------------------------

TEST_F(ToolbarTest, KindsControlTypesAndToolTypesMapBothWays) {
  // The kind chooses the control type, and the tool type is derived from the control. The way back
  // is not unique: kinds 1 and 6 both give control type 4 and tool type 1. Kinds outside the
  // table, such as 7 and -1, become plain buttons.
  const struct {
    qint32 kind, controlType, toolType;
  } cases[] = {
      {0, 1, 0}, {1, 4, 1}, {2, 5, 2}, {3, 6, 3}, {4, 8, 4}, {5, 3, 5}, {6, 4, 1}, {7, 1, 0}, {-1, 1, 0},
  };
  qint32 id = 300;
  for (const auto& c : cases) {
    // Each case needs a new name, since adding a known name returns the tool already there with
    // its old type.
    ++id;
    Ptr<QXToolbarTool> tool = mainTool(id, QString("T%1").arg(id), c.kind);
    EXPECT_EQ(tool->Control()->Type(), c.controlType) << c.kind;
    EXPECT_EQ(tool->ControlType(), c.toolType) << c.kind;
    tool->setControlType(3);  // cannot be changed
    EXPECT_EQ(tool->ControlType(), c.toolType);
  }
  // Controls of a type not in the table (a plain pop-up) read as plain commands.
  EXPECT_EQ(ToolTypeForControlType(qx::ui::ControlPopup), 0);
  // Add's flags: pop-up, and the second kind.
  EXPECT_EQ(tools()->add(401, "P5", true)->Control()->Type(), qx::ui::ControlButtonPopup);
  EXPECT_EQ(tools()->add(402, "P6", true, true)->Control()->Type(), qx::ui::ControlSplitButtonPopup);
  // The flag for the second kind counts only together with the pop-up flag; alone it still gives a
  // plain button.
  EXPECT_EQ(tools()->add(403, "P0", false, true)->Control()->Type(), qx::ui::ControlButton);
}

TEST_F(ToolbarTest, FixedAndSetOnceProperties) {
  // The id 0 leaves the tool without an id, so that it can be given one later, once.
  Ptr<QXToolbarTool> tool = mainTool(0, "QXIDM_NEW");
  EXPECT_EQ(tool->Alignment(), 4);
  // Writing the alignment is accepted without an error but changes nothing.
  qx::com::put(tool.get(), "Alignment", 1);
  EXPECT_EQ(tool->Alignment(), 4);
  tool->setToolID(555);
  EXPECT_EQ(tool->toolID(), 555);
  tool->setToolID(556);  // a control keeps the id it has
  EXPECT_EQ(tool->toolID(), 555);
  EXPECT_TRUE(tool->IgnoreControlText());
  tool->setCaption("&New");
  tool->setDescription("Makes a new one");
  tool->setCategory("File");
  tool->setBeginGroup(true);
  EXPECT_EQ(tool->Control()->Caption(), "&New");
  EXPECT_EQ(tool->Control()->DescriptionText(), "Makes a new one");
  EXPECT_EQ(qx::com::get(tool.get(), "name").toString(), "QXIDM_NEW");
  EXPECT_TRUE(tool->Control()->BeginGroup());
}

// ---- combo and edit boxes ------------------------------------------------------------------

TEST_F(ToolbarTest, ComboListsCountFromZeroForItemsAndFromOneForTheSelection) {
  Ptr<QXToolbarTool> combo = mainTool(10033, "QXIDM_10033", 2);
  for (const char* z : {"50%", "75%", "100%"}) combo->CBListAddItem(z);
  // The list is now 25%, 50%, 75%, 100%.
  combo->CBListAddItemAtTop("25%");
  EXPECT_EQ(combo->CBListCount(), 4);
  EXPECT_EQ(combo->CBListItem(0), "25%");
  EXPECT_EQ(combo->CBListItem(3), "100%");
  // The result counts from one, so that 0 can mean not found: "75%" is item 2 for CBListItem but 3
  // here.
  EXPECT_EQ(combo->CBListFindItem("75%"), 3);
  EXPECT_EQ(combo->CBListFindItem("80%"), 0);
  EXPECT_TRUE(combo->CanItemBeAdded("80%"));
  EXPECT_FALSE(combo->CanItemBeAdded("75%"));

  combo->setCBListIndex(1);
  EXPECT_EQ(combo->Text(), "25%");
  // Index 0 means no selection and clears the text as well.
  combo->setCBListIndex(0);
  EXPECT_EQ(combo->Text(), "");
  combo->setText("100%");
  EXPECT_EQ(combo->CBListIndex(), 4);
  // A text that is not in the list is kept as typed, and the index falls to 0. An index of 0
  // therefore does not imply an empty text.
  combo->setText("80%");
  EXPECT_EQ(combo->CBListIndex(), 0);
  EXPECT_EQ(combo->Text(), "80%");

  // RemoveItem counts from one, unlike CBListItem: this removes "25%", the first entry. With
  // "100%" taken off the end, 50% and 75% remain.
  combo->CBListRemoveItem(1);
  combo->CBListRemoveLastItem();
  EXPECT_EQ(combo->CBListItem(0), "50%");
  EXPECT_EQ(combo->CBListCount(), 2);
  combo->setCBWidth(120);
  EXPECT_EQ(combo->Control()->Width(), 120);
  EXPECT_EQ(combo->CBWidth(), 120);
  // The edit width belongs to edit boxes, so a combo box answers 0.
  EXPECT_EQ(combo->EditWidth(), 0);
  combo->CBListClear();
  EXPECT_EQ(combo->CBListCount(), 0);
}

TEST_F(ToolbarTest, MoveItemToTopKeepsTheSelectionOnItsItem) {
  // Moving "c" turns a, b, c, d into c, a, b, d. The selected "c" goes from 3 to 1, "a" from 1 to
  // 2, "b" from 2 to 3, and "d" stays at 4. With nothing selected before, the index ends at 1.
  const struct {
    qint32 listIndex;  // before moving "c" (position 3) to the top
    qint32 after;
  } cases[] = {{3, 1}, {1, 2}, {2, 3}, {4, 4}, {0, 1}};
  for (const auto& c : cases) {
    Ptr<QXToolbarTool> combo = mainTool(10060 + c.listIndex, QString("C%1").arg(c.listIndex), 2);
    for (const char* s : {"a", "b", "c", "d"}) combo->CBListAddItem(s);
    qx::com::put(combo.get(), "CBListIndex", c.listIndex);
    combo->MoveItemToTop("c");
    EXPECT_EQ(combo->CBListIndex(), c.after) << c.listIndex;
    EXPECT_EQ(combo->CBListItem(0), "c");
    EXPECT_EQ(combo->CBListItem(2), "b");
    combo->MoveItemToTop("x");  // not in the list: nothing moves
    EXPECT_EQ(combo->CBListIndex(), c.after);
  }
}

// On the wrong kind of tool these calls do nothing and raise no error, so callers need not test
// the type first. The getters answer with 0, an empty text or false.
TEST_F(ToolbarTest, ListAndWidthOperationsOnlyActOnTheirKindOfTool) {
  Ptr<QXToolbarTool> button = mainTool(501, "B");
  Ptr<QXToolbarTool> edit = mainTool(502, "E", 3);
  for (QXToolbarTool* t : {button.get(), edit.get()}) {
    t->CBListAddItem("x");
    t->CBListAddItemAtTop("y");
    t->CBListRemoveLastItem();
    t->CBListClear();
    t->MoveItemToTop("x");
    EXPECT_EQ(t->CBListCount(), 0);
    EXPECT_EQ(t->CBListItem(0), "");
    EXPECT_EQ(t->CBListFindItem("x"), 0);
    // False although "x" is in no list: without a list nothing can be added.
    EXPECT_FALSE(t->CanItemBeAdded("x"));
    t->setCBWidth(99);
    EXPECT_EQ(t->CBWidth(), 0);
    t->setText("typed");
    EXPECT_EQ(t->CBListIndex(), 0);
  }
  button->setEditWidth(80);
  EXPECT_EQ(button->EditWidth(), 0);
  edit->setEditWidth(80);
  EXPECT_EQ(edit->EditWidth(), 80);
  // The text set in the loop is kept by the edit box; only its list index has no meaning and reads
  // 0.
  EXPECT_EQ(edit->Text(), "typed");
  EXPECT_EQ(edit->CBHwnd(), 0);  // no view shows it
}

// ---- styles and pictures -------------------------------------------------------------------

TEST_F(ToolbarTest, StyleAppliesToPlainAndPopupButtonsOnly) {
  // Only the styles 1 to 3 are kept, and only on kinds 0 and 5. Other values read back as 0: style
  // 4 on a plain button, 7 on a pop-up button, or any style on a combo box.
  const struct {
    qint32 kind;
    qint32 set, reads;
  } cases[] = {
      {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 0}, {0, 0, 0}, {0, -1, 0},
      {5, 2, 2}, {5, 7, 0}, {2, 2, 0}, {3, 2, 0}, {1, 2, 0}, {4, 3, 0},
  };
  qint32 id = 600;
  for (const auto& c : cases) {
    ++id;
    Ptr<QXToolbarTool> tool = mainTool(id, QString("S%1").arg(id), c.kind);
    tool->setStyle(c.set);
    EXPECT_EQ(tool->Style(), c.reads) << c.kind << " " << c.set;
    // Style() reading 0 could also mean that a stored value is hidden, so the control itself is
    // checked for the kinds that ignore the style.
    if (c.kind != 0 && c.kind != 5) {
      EXPECT_EQ(tool->Control()->Style(), 0) << "ignored";
    }
  }
}

TEST_F(ToolbarTest, SetPictureSharesRegisteredPicturesAndLoadsOwnResources) {
  qx::ui::ImageManagerIcons* icons = atb->iconCollection();
  writeResource("1701.bmp", Qt::red);  // the resource of tool 701

  // Another tool's id: that tool's picture is shown, nothing is loaded.
  Ptr<QXToolbarTool> sharing = mainTool(700, "QXIDM_700");
  sharing->SetPicture(701);
  // The icon id and the style are set even though no picture is registered under 701 yet. The
  // picture can be added later by the tool that owns it.
  EXPECT_EQ(sharing->Control()->IconId(), 701);
  EXPECT_EQ(sharing->Style(), 2);
  EXPECT_FALSE(icons->HasIcon(700));
  EXPECT_FALSE(icons->HasIcon(701));

  // Its own id: its resource (id + 1000) is registered under the control's icon id.
  Ptr<QXToolbarTool> own = mainTool(701, "QXIDM_701");
  own->SetPicture(701);
  EXPECT_EQ(own->Style(), 2);
  EXPECT_EQ(pixelOf(icons, 701), QColor(Qt::red));

  // Without an argument: the iconID from the toolbar file, else the tool id.
  Ptr<QXToolbarTool> fromFile = mainTool(702, "QXIDM_702");
  fromFile->setIconID(701);
  fromFile->SetPicture();
  // The iconID 701 wins over the tool's own id 702.
  EXPECT_EQ(fromFile->Control()->IconId(), 701);
  Ptr<QXToolbarTool> noResource = mainTool(703, "QXIDM_703");
  // Starts from the picture style, so that the fall back to 1 becomes visible when no resource is
  // found.
  noResource->setStyle(2);
  noResource->SetPicture();
  EXPECT_EQ(noResource->Style(), 1);
  // Zero, a negative id, an empty text and a path that does not exist all leave the tool with its
  // caption and raise no error.
  for (const QVariant& nothing : {QVariant(0), QVariant(-5), QVariant(""), QVariant("/no/such.bmp")}) {
    noResource->SetPicture(nothing);
    EXPECT_EQ(noResource->Style(), 1) << nothing.toString().toStdString();
  }

  // A picture file.
  writeResource("blue.png", Qt::blue, "PNG");
  Ptr<QXToolbarTool> file = mainTool(704, "QXIDM_704");
  // A text is taken as the path of a picture file, and the image is registered under the tool's
  // own id.
  file->SetPicture(installFolder() + "/data/resources/blue.png");
  EXPECT_EQ(file->Style(), 2);
  EXPECT_EQ(pixelOf(icons, 704), QColor(Qt::blue));
}

TEST_F(ToolbarTest, PicturesFromThePictureLoaderAndBetweenTools) {
  qx::ui::ImageManagerIcons* icons = atb->iconCollection();
  // Resource 1801 belongs to tool 801, by the rule of id + 1000.
  writeResource("1801.bmp", Qt::yellow);
  // Create gives a control the bitmap resource of its id.
  Ptr<QXToolbarTool> created = qx::com::makePtr<QXToolbarTool>();
  // This tool is built by hand and not by a collection, so it has to be given its toolbar. That is
  // done before Create, which puts the picture into the toolbar's icon collection.
  created->setToolbar(atb.get());
  created->Create(bars->DesignerControls()->Add(qx::ui::ControlButton, 801, "Yellow"));
  EXPECT_EQ(created->Style(), 2);
  EXPECT_EQ(pixelOf(icons, 801), QColor(Qt::yellow));
  Ptr<QXToolbarTool> plain = qx::com::makePtr<QXToolbarTool>();
  plain->setToolbar(atb.get());
  plain->Create(bars->DesignerControls()->Add(qx::ui::ControlButton, 802, "Plain"));
  // There is no resource 1802, so the tool shows its caption.
  EXPECT_EQ(plain->Style(), 1);

  // A picture object, as the utilities library makes them, is registered under the icon id.
  QByteArray bmp;
  {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // The buffer writes into the byte array outside the block and is closed at its end, so the
    // bytes are complete when they are passed on.
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
  }
  const QVariant picture = qx::com::call(QXUtilitiesObject(), "QX_Util_PictureFromByteArray", {bmp});
  ASSERT_TRUE(qx::com::toObjectRef(picture));
  Ptr<QXToolbarTool> tool = mainTool(803, "QXIDM_803");
  tool->SetPicture(picture);
  EXPECT_EQ(tool->Style(), 2);
  EXPECT_EQ(pixelOf(icons, 803), QColor(Qt::magenta));
  // Anything that holds no picture leaves the caption.
  tool->SetPicture(qx::com::toVariant(Ptr<QXToolbarTool>(tool)));
  EXPECT_EQ(tool->Style(), 1);
}

TEST_F(ToolbarTest, CopyAndClearPicture) {
  qx::ui::ImageManagerIcons* icons = atb->iconCollection();
  Ptr<QXToolbarTool> source = mainTool(901, "QXIDM_901");
  // 950 is not the tool's own id, so this only sets the icon id and needs no resource.
  source->SetPicture(950);
  Ptr<QXToolbarTool> target = mainTool(902, "QXIDM_902");
  target->CopyPicture(source.get());
  // Copying takes over the icon id and the style; the image is not registered a second time under
  // 902.
  EXPECT_EQ(target->Control()->IconId(), 950);
  EXPECT_EQ(target->Style(), 2);
  Ptr<QXToolbarTool> captionOnly = mainTool(903, "QXIDM_903");
  // Style 1 shows no picture, so there is nothing to copy and the target's icon id stays 0.
  captionOnly->setStyle(1);
  Ptr<QXToolbarTool> untouched = mainTool(904, "QXIDM_904");
  untouched->CopyPicture(captionOnly.get());
  EXPECT_EQ(untouched->Control()->IconId(), 0);

  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::cyan);
  // Registered under the target's own id, while its control still points to 950. ClearPicture has
  // to deal with both: it removes image 902 and sets the control back from 950 to 902.
  icons->addImage(902, image);
  target->ClearPicture();
  EXPECT_FALSE(icons->HasIcon(902));
  EXPECT_EQ(target->Control()->IconId(), 902);
}

// ---- adding, inserting, removing -----------------------------------------------------------

TEST_F(ToolbarTest, AddingANameTwiceGivesTheSameToolAndOneControl) {
  Ptr<QXToolbarTool> first = tools()->add(1001, "QXIDM_1001");
  // The name is the key, in any case of letters. On the second call the other id and the pop-up
  // flag are ignored, so the tool keeps id 1001 and the catalogue gets no second control.
  Ptr<QXToolbarTool> again = tools()->add(1002, "qxidm_1001", true);
  EXPECT_EQ(first.get(), again.get());
  EXPECT_EQ(bars->DesignerControls()->Count(), 1);
  EXPECT_EQ(first->toolID(), 1001);
  EXPECT_EQ(first->Control()->Parameter(), "QXIDM_1001");
  // A control made elsewhere in the catalogue becomes a main tool under its Parameter.
  CommandBarControl* control = bars->DesignerControls()->Add(qx::ui::ControlButton, 1003, "Other");
  // The Parameter has to be set before the control is adopted, because it becomes the tool's key
  // in the collection.
  control->setParameter("QXIDM_1003");
  Ptr<QXToolbarTool> adopted = tools()->AddFromControl(control);
  EXPECT_EQ(tools()->lookup("QXIDM_1003"), adopted);
  EXPECT_TRUE(adopted->isMain());
  // Adopting a name twice is an error, unlike add, which hands back the tool it already has.
  EXPECT_EQ(errorOf([&] { tools()->AddFromControl(control); }), qx::com::KeyAlreadyAssociated);
  // Only the main collection adds with a caption.
  QXToolbarBand* band = toolbarBand("Standard", {});
  EXPECT_FALSE(band->Tools()->AddWithCaption(1004, "X", "X", 0));
}

TEST_F(ToolbarTest, InsertPutsACopyAtAZeroBasedPosition) {
  for (const char* n : {"A", "B", "C", "N"}) mainTool(0, n);
  // Positions 0 to 2 name an existing control, and the copy goes in front of it. With three
  // controls on the band, -1, 3 and 7 name none, and the copy is appended.
  const struct {
    qint32 position;
    QStringList after;
  } cases[] = {
      {-1, {"A", "B", "C", "N"}}, {3, {"A", "B", "C", "N"}}, {7, {"A", "B", "C", "N"}},
      {0, {"N", "A", "B", "C"}},  {1, {"A", "N", "B", "C"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    QXToolbarBand* band = toolbarBand(QString("Band%1").arg(++n), {"A", "B", "C"});
    // Only a copy goes onto the band, so the same main tool serves for each case.
    band->Tools()->Insert(c.position, tools()->item("N").get());
    EXPECT_EQ(namesOn(band), c.after) << c.position;
  }
  // The main collection does not take insertions.
  tools()->Insert(0, tools()->item("A").get());
  EXPECT_EQ(tools()->Count(), 4);
}

TEST_F(ToolbarTest, AToolMustBeInTheMainCollectionBeforeItGoesOnABand) {
  QXToolbarBand* band = toolbarBand("Standard", {});
  for (bool qa : {false, true}) {
    // The messages of the previous pass are dropped, so each pass sees its own.
    qx::win::MessageBoxService::reset();
    commandLineOptions().gQAReporting = qa;
    // The add fails with null and leaves the band unchanged in both passes. The QA flag decides
    // only whether a message appears.
    EXPECT_FALSE(band->Tools()->add(0, "QXIDM_MISSING"));
    EXPECT_EQ(band->Tools()->Count(), 0);
    EXPECT_EQ(messages(), qa ? QStringList({"Toolbar Error - Missing tool from main tools collection - 'QXIDM_MISSING'"})
                             : QStringList());
  }
}

TEST_F(ToolbarTest, CopiesTakeTheMainToolsStyle) {
  Ptr<QXToolbarTool> main = mainTool(1101, "QXIDM_1101");
  // The picture is set before the tool goes on the band, since the copy takes style and icon id
  // from the main tool as it is made.
  main->SetPicture(1150);
  QXToolbarBand* band = toolbarBand("Standard", {"QXIDM_1101"});
  Ptr<QXToolbarTool> copy = band->Tools()->lookup(0);
  EXPECT_EQ(copy->Style(), 2);
  EXPECT_EQ(copy->Control()->IconId(), 1150);
  EXPECT_EQ(copy->toolID(), 1101);
}

TEST_F(ToolbarTest, RemovingFromTheMainCollectionTakesTheControlAndThePicture) {
  qx::ui::ImageManagerIcons* icons = atb->iconCollection();
  for (qint32 id : {1201, 1202, 1203}) {
    mainTool(id, QString("QXIDM_%1").arg(id));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    icons->addImage(id, image);
  }
  // Names are found in any case here, whereas a band's Remove compares them exactly.
  tools()->Remove("qxidm_1202");
  EXPECT_FALSE(tools()->lookup("QXIDM_1202"));
  EXPECT_FALSE(icons->HasIcon(1202));
  EXPECT_FALSE(bars->DesignerControls()->Find(qx::ui::ControlAny, 1202));
  tools()->Remove("QXIDM_MISSING");  // nothing to remove: no error
  // A position past the end is ignored in the main collection; on a band the same raises an error.
  tools()->Remove(5);
  tools()->Remove("0");  // a numeric text is a position
  // With 1202 gone, position 0 was 1201, so 1203 is the one left.
  EXPECT_EQ(tools()->Count(), 1);
  EXPECT_EQ(tools()->itemAt(0)->name(), "QXIDM_1203");
  tools()->RemoveAll();
  EXPECT_EQ(tools()->Count(), 0);
  EXPECT_EQ(bars->DesignerControls()->Count(), 0);
  EXPECT_TRUE(icons->sets().isEmpty());
}

TEST_F(ToolbarTest, RemovingFromABandDeletesOnlyTheBarsControl) {
  for (const char* n : {"A", "B", "C"}) mainTool(0, n);
  QXToolbarBand* band = toolbarBand("Standard", {"A", "B", "C"});
  band->Tools()->Remove("B");
  band->Tools()->Remove("b");  // exact names: nothing found, nothing happens
  EXPECT_EQ(namesOn(band), QStringList({"A", "C"}));
  // Positions count from zero: of A and C, position 1 is C.
  band->Tools()->Remove(1);
  EXPECT_EQ(namesOn(band), QStringList({"A"}));
  // A missing name is passed over in silence, but a position past the end raises an error.
  EXPECT_EQ(errorOf([&] { band->Tools()->Remove(4); }), qx::com::SubscriptOutOfRange);
  band->Tools()->RemoveAll();
  EXPECT_EQ(band->Tools()->Count(), 0);
  EXPECT_EQ(tools()->Count(), 3);  // the main tools stay
}

// ---- messages and the tool check ----------------------------------------------------------

TEST_F(ToolbarTest, ASubBandOnAToolThatIsNoPopupIsReportedToQA) {
  Ptr<QXToolbarTool> button = mainTool(1301, "QXIDM_1301", 0, "Print");
  QXToolbarBand* band = bands()->Add("id_Print", 0);
  button->setSubBand(band);
  // The report goes out only with the QA flag set. Without it the same assignment is silent.
  EXPECT_TRUE(messages().isEmpty());
  commandLineOptions().gQAReporting = true;
  button->setSubBand(band);
  EXPECT_EQ(messages(), QStringList{"Error in toolbar file - Unable to convert tool to Popup - Print - QXIDM_1301 OBJ = 1"});
  EXPECT_EQ(button->SubBand(), band);  // kept all the same
}

TEST_F(ToolbarTest, TheToolCheckHearsOfChangedTextsOnly) {
  Ptr<QXToolbarTool> tool = mainTool(1401, "QXIDM_1401", 0, "Open");
  tool->setToolTipText("Opens");
  tool->setCaption("Close");
  EXPECT_TRUE(toolCheck->calls.isEmpty());  // not under the tool check
  commandLineOptions().gToolCheck = true;
  // The values are compared with those now in force, set before the check was switched on. An
  // empty macro argument equals one never set, so it is no change either.
  tool->setCaption("Close");
  tool->setToolTipText("Opens");
  tool->setMacroArgument("");
  EXPECT_TRUE(toolCheck->calls.isEmpty()) << toolCheck->calls.join('|').toStdString();
  tool->setCaption("Open");
  tool->setToolTipText("Opens a file");
  tool->setMacroArgument("arg");
  // One call for each changed text. It carries the tool's name only, not which text changed.
  EXPECT_EQ(toolCheck->calls, QStringList(3, "UpdateTool QXIDM_1401"));
}

TEST_F(ToolbarTest, TheToolCheckHearsOfCommandToolsPlacedOnBands) {
  for (auto [id, name] : {std::pair{1501, "QXIDM_1501"}, {1502, "QXIDM_1502"}, {12000, "Internal"}, {60001, "Pool"}})
    mainTool(id, name);
  // The band is filled before the check is switched on, so this first tool is not among the
  // recorded calls.
  QXToolbarBand* band = toolbarBand("Standard", {"QXIDM_1501"});
  commandLineOptions().gToolCheck = true;
  band->Tools()->add(1502, "QXIDM_1502");                    // appended: no caption
  // The final 0 is the position. Giving it makes this an insertion, which is reported with a
  // caption, unlike the append above.
  band->Tools()->add(1502, "QXIDM_1502", false, false, false, 0);  // inserted: its own caption
  band->Tools()->add(12000, "Internal");                     // shell-internal ids are not recorded
  band->Tools()->add(60001, "Pool");                         // nor ids without a command
  EXPECT_EQ(toolCheck->calls, QStringList({"AddToolToBand Standard QXIDM_1502 ''",
                                           "AddToolToBand Standard QXIDM_1502 'QXIDM_1502'"}));
}
