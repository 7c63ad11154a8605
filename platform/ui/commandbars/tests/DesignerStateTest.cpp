// The designer state as XML text: a save followed by a load gives the same command bars back,
// the paths the program relies on are there, callers' own elements pass, and damaged states
// load what they can.
#include "platform/ui/commandbars/CommandBars.h"

#include "platform/com/Com.h"

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx::ui;
using qx::com::ComError;
using qx::com::Ptr;
using qx::xml::Document;
using qx::xml::Node;

namespace {

// Saves are written under this name and loads ask for it. A load that asks for a different name is
// refused, so the hand-written state further down that is loaded with it carries the same value in
// its Profile attribute.
const QString kProfile = QStringLiteral("DesignerFile");

// A set of command bars holding every control type, shared pop-ups, the catalogue, pictures,
// bindings and hidden commands, with texts that need escaping.
Ptr<CommandBars> fixture() {
  auto bars = qx::com::makePtr<CommandBars>();
  // The menu bar is there as soon as the object is made, so the fixture fills it rather than
  // adding one. Bars added later follow it, which is why the tests find the first added bar as
  // Item(2).
  CommandBar* menu = bars->ActiveMenuBar();
  CommandBarControl* file = menu->Controls()->Add(ControlPopup, 1000, QStringLiteral("&File"));
  file->setParameter(QStringLiteral("id_File"));
  CommandBarControl* open = file->popupBar()->Controls()->Add(ControlButton, 101, QStringLiteral("&Open <a> & b"));
  open->setParameter(QStringLiteral("QXIDM_101"));
  open->setTooltipText(QStringLiteral("Open \"it\""));
  open->setDescriptionText(QStringLiteral("Opens < & >"));
  open->setCategory(QStringLiteral("File"));
  open->setIconId(7);
  open->setStyle(3);
  // A pop-up inside a pop-up. It takes describe() down to depth 2 and checks that nested bars are
  // tied back to the right controls on load.
  CommandBarControl* recent = file->popupBar()->Controls()->Add(ControlButtonPopup, 1001, QStringLiteral("Recent"));
  recent->setBeginGroup(true);
  recent->popupBar()->Controls()->Add(ControlButton, 1002, QStringLiteral("a.txt"))->setChecked(true);

  CommandBar* standard = bars->Add(QStringLiteral("Standard & More"));
  standard->Controls()->Add(ControlButton, 101, QStringLiteral("Open"))->setEnabled(false);
  CommandBarControl* split = standard->Controls()->Add(ControlSplitButtonPopup, 300, QStringLiteral("Colour"));
  split->popupBar()->Controls()->Add(ControlButton, 301, QStringLiteral("Red"));
  split->popupBar()->SetTearOffPopup(QStringLiteral("Colours"), 60500, 135);
  CommandBarControl* combo = standard->Controls()->Add(ControlComboBox, 400, QStringLiteral("Zoom"));
  combo->AddItem(QStringLiteral("50%"));
  combo->AddItem(QStringLiteral("<100%> & more"));
  combo->setListIndex(2);
  combo->setWidth(80);
  combo->setDropDownListStyle(false);
  CommandBarControl* edit = standard->Controls()->Add(ControlEdit, 401, QStringLiteral("Find"));
  edit->setText(QStringLiteral("x < y && z"));
  edit->setVisible(false);
  // The one control given hide flags. The path test counts a single Control with a non-empty
  // HideFlags attribute, so for controls without flags the attribute has to be absent or empty.
  standard->Controls()->Add(ControlCustom, 402, QStringLiteral("Label"))->setHideFlags(2);
  // A copy of the File pop-up on a toolbar shares its bar.
  file->Copy(standard);
  CommandBar* side = bars->Add(QStringLiteral("Side"), PositionLeft);
  side->setVisible(false);
  side->setCloseable(false);
  side->Controls()->Add(ControlButton, 500, QStringLiteral("S"));
  // A row and an offset different from those of the other bars, so that a load which lost the
  // placement would show up in the "row" and "off" parts of describe().
  bars->Add(QStringLiteral("Second row"))->setPlacement(PositionTop, 1, 40);

  // The catalogue is saved as a bar titled "Controls" and is described separately from the listed
  // bars. Three controls are added here, and the path tests count on exactly three.
  CommandBarControls* catalogue = bars->DesignerControls();
  CommandBarControl* c1 = catalogue->Add(ControlButton, 101, QStringLiteral("&Open"));
  c1->setParameter(QStringLiteral("QXIDM_101"));
  CommandBarControl* c2 = catalogue->Add(ControlPopup, 1000, QStringLiteral("&File"));
  c2->setParameter(QStringLiteral("id_File"));
  CommandBarControl* customize = catalogue->Add(ControlButton, CustomizeCommandId, QStringLiteral("Customize"));
  customize->setVisible(false);

  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  // Two pictures of different size go under the same id 7, so one IconSet has to keep both. The id
  // 101 below gets one picture only.
  bars->Icons()->AddBitmap(image, 7);
  bars->Icons()->AddBitmap(image.scaled(32, 32), 7);
  bars->Icons()->AddBitmap(image, 101);
  bars->KeyBindings()->Add(KeyControl, 'O', 101);
  // The path test looks for this binding as virt 12 and key 112, so combined modifier flags must
  // be saved as one number.
  bars->KeyBindings()->Add(KeyControl | KeyShift, 112, 101);
  bars->Options()->AddHiddenCommand(301);
  return bars;
}

// Everything a state holds, as text, to compare two sets of command bars.
QString describe(CommandBars* bars) {
  QStringList out;
  // A std::function because the lambda calls itself for the pop-ups, which a plain auto lambda
  // cannot do by its own name.
  std::function<void(const CommandBar*, int)> bar = [&](const CommandBar* b, int depth) {
    out << QStringLiteral("%1bar '%2' type %3 pos %4 row %5 off %6 vis %7 cust %8 close %9 tear %10/%11/%12")
               .arg(QString(depth * 2, ' '), b->Title())
               .arg(b->Type())
               .arg(b->Position())
               .arg(b->row())
               .arg(b->offset())
               .arg(b->Visible())
               .arg(b->Customizable())
               .arg(b->Closeable())
               .arg(b->tearOffCaption())
               .arg(b->tearOffId())
               .arg(b->tearOffWidth());
    for (const auto& c : b->controls()) {
      // The five texts go in with one arg() call, so a percent sequence inside one of them cannot
      // be taken for the place of another. The item list, which holds percent signs in the
      // fixture, comes last.
      out << QStringLiteral("%1- %2 %3 '%4' p'%5' tip'%6' d'%7' cat'%8' icon %9 style %10 w %11 g %12 h %13 "
                            "e %14 v %15 c %16 t'%17' li %18 dd %19 items %20")
                 .arg(QString(depth * 2, ' '))
                 .arg(c->Type())
                 .arg(c->Id())
                 .arg(c->Caption(), c->Parameter(), c->TooltipText(), c->DescriptionText(), c->Category())
                 .arg(c->IconId())
                 .arg(c->Style())
                 .arg(c->Width())
                 .arg(c->BeginGroup())
                 .arg(c->HideFlags())
                 .arg(c->Enabled())
                 .arg(c->Visible())
                 .arg(c->Checked())
                 .arg(c->Text())
                 .arg(c->ListIndex())
                 .arg(c->DropDownListStyle())
                 .arg(c->items().join('|'));
      // Listed bars start at depth 0 and pop-ups are followed down to depth 3, so the walk ends
      // even if a bar were reachable from itself. A shared pop-up is written out again at each
      // control that opens it. The text therefore shows equal content but not shared identity,
      // which the tests compare by pointer.
      if (c->popupBar() && depth < 3) bar(c->popupBar(), depth + 1);
    }
  };
  for (const auto& b : bars->bars()) bar(b.get(), 0);
  bar(bars->catalogue(), 0);
  for (const auto& k : bars->KeyBindings()->items())
    out << QStringLiteral("key %1 %2 %3").arg(k->FVirt()).arg(k->Key()).arg(k->Command());
  // A picture is represented by its id, its size and the one pixel at (3,3) in hexadecimal. That
  // is enough for the single-colour images used here, but it would miss damage elsewhere in a
  // detailed picture.
  for (auto it = bars->Icons()->sets().cbegin(); it != bars->Icons()->sets().cend(); ++it)
    for (const auto& e : it.value())
      out << QStringLiteral("icon %1 %2x%3 %4").arg(it.key()).arg(e.image.width()).arg(e.image.height()).arg(e.image.pixel(3, 3), 0, 16);
  QList<qint32> hidden = bars->Options()->hiddenCommands().values();
  // Sorted so that the text does not depend on the order in which the container hands out the ids.
  // Otherwise two equal sets could compare as different.
  std::sort(hidden.begin(), hidden.end());
  for (qint32 h : hidden) out << QStringLiteral("hidden %1").arg(h);
  return out.join('\n');
}

// Turns a raised ComError into its number so that a test can compare it, with 0 for a call that
// raised nothing. An exception of another type is not caught and fails the test by itself.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

TEST(DesignerState, ASaveLoadsBackIntoTheSameCommandBars) {
  Ptr<CommandBars> original = fixture();
  const QString xml = original->SaveStateToXMLString(kProfile);
  EXPECT_TRUE(xml.startsWith(QStringLiteral("<CommandBarsState")));  // no declaration first

  auto loaded = qx::com::makePtr<CommandBars>();
  loaded->LoadStateFromXMLString(xml, kProfile);
  EXPECT_TRUE(loaded->loadProblems().isEmpty()) << loaded->loadProblems().join('\n').toStdString();
  EXPECT_EQ(describe(loaded.get()), describe(original.get()));
  // Saving the loaded bars must give the very same text. This also covers what describe() leaves
  // out, such as the bar ids, and requires a stable order of elements and attributes.
  EXPECT_EQ(loaded->SaveStateToXMLString(kProfile), xml);

  // Pop-up bars shared by copies stay shared; bar ids survive.
  CommandBar* menu = loaded->ActiveMenuBar();
  CommandBar* standard = loaded->Item(2);
  // A pointer comparison on purpose: two separate bars with equal content would pass describe()
  // but fail here. The copy of File was the last control put on this toolbar, hence last().
  EXPECT_EQ(menu->controls()[0]->popupBar(), standard->controls().last()->popupBar());
  EXPECT_EQ(menu->BarID(), original->ActiveMenuBar()->BarID());
  EXPECT_EQ(standard->BarID(), original->Item(2)->BarID());

  // Loading again replaces, it does not add.
  loaded->LoadStateFromXMLString(xml, kProfile);
  EXPECT_EQ(describe(loaded.get()), describe(original.get()));
}

// The XPath expressions act as a contract on element and attribute names. Renaming one in the
// writer and the loader together would still pass the round trip above, but would fail here.
TEST(DesignerState, TheDocumentHasThePathsTheProgramReads) {
  Ptr<CommandBars> bars = fixture();
  Document doc = Document::create();
  ASSERT_TRUE(doc.loadXML(bars->SaveStateToXMLString(kProfile)));
  auto count = [&](const QString& xpath) { return doc.selectNodes(xpath).length(); };
  EXPECT_EQ(count(QStringLiteral("//CommandBars/CommandBar[@Class='CXTPMenuBar']")), 1);
  // The three added bars: "Standard & More", "Side" and "Second row". The bar on the left and the
  // invisible state of "Side" make no difference to the class name.
  EXPECT_EQ(count(QStringLiteral("//CommandBars/CommandBar[@Class='CXTPToolBar']")), 3);
  EXPECT_EQ(count(QStringLiteral("//CommandBar[@Title='Controls']/Controls/Control")), 3);
  EXPECT_EQ(count(QStringLiteral("//CommandBar[@Title='Controls']/Controls/Control[@Parameter='QXIDM_101'][@Id='101']")), 1);
  EXPECT_EQ(count(QStringLiteral("//Control[@HideFlags!='']")), 1);
  // XPath compares with > as numbers, so of the pictures 16 and 32 wide under id 7 only the second
  // one counts.
  EXPECT_EQ(count(QStringLiteral("//Images/IconSet[@Id='7']/Icon[@Width>'16']")), 1);
  EXPECT_EQ(count(QStringLiteral("//Shortcuts/Accel[@virt='12'][@key='112'][@Id='101']")), 1);
  // A pop-up control names the bar it opens, which is in the document once.
  const Node file = doc.selectSingleNode(QStringLiteral("//CommandBar[@Class='CXTPMenuBar']/Controls/Control[@Id='1000']"));
  const QString barId = file.getAttribute(QStringLiteral("CommandBarId"));
  EXPECT_EQ(count(QStringLiteral("//CommandBar[@BarID='%1']").arg(barId)), 1);
  // Two controls name the bar: File on the menu bar and its copy on the toolbar. The bar element
  // itself was counted once just above.
  EXPECT_EQ(count(QStringLiteral("//Control[@CommandBarId='%1']").arg(barId)), 2);
  EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//Control[@Id='401']")).getAttribute(QStringLiteral("Text")),
            QStringLiteral("x < y && z"));
}

TEST(DesignerState, CallersElementsAreAcceptedWhenTheStateIsLoaded) {
  Ptr<CommandBars> original = fixture();
  Document doc = Document::create();
  ASSERT_TRUE(doc.loadXML(original->SaveStateToXMLString(kProfile)));
  // What the program adds: tags under catalogue controls and bars, the docking layout last.
  for (const Node& control : doc.selectNodes(QStringLiteral("//CommandBar[@Title='Controls']/Controls/Control"))) {
    Node tags = doc.createElement(QStringLiteral("QXTags"));
    tags.setAttribute(QStringLiteral("IsQXTool"), QStringLiteral("True"));
    tags.setAttribute(QStringLiteral("MacroArgs"), QStringLiteral("a<b&c"));
    // The loop variable is const, so the append goes through a Node copy. The copy refers to the
    // same element, as the later count of three tagged controls in the text confirms.
    Node(control).appendChild(tags);
  }
  Node band = doc.createElement(QStringLiteral("QXTags"));
  band.setAttribute(QStringLiteral("IsQXBand"), QStringLiteral("True"));
  band.setAttribute(QStringLiteral("Name"), QStringLiteral("Standard"));
  doc.selectSingleNode(QStringLiteral("//CommandBar[@Class='CXTPToolBar']")).appendChild(band);
  Node dock = doc.createElement(QStringLiteral("DockSystemState"));
  dock.setText(QStringLiteral("<layout> & more"));
  doc.documentElement().appendChild(dock);
  // The text is taken from the root element rather than from the document, so it begins with the
  // state element just as a saved state does.
  const QString text = doc.documentElement().xml();

  auto loaded = qx::com::makePtr<CommandBars>();
  loaded->LoadStateFromXMLString(text, kProfile);
  // Elements the loader does not know raise no problem, in contrast to unknown attributes, which
  // the next test expects to be reported.
  EXPECT_TRUE(loaded->loadProblems().isEmpty()) << loaded->loadProblems().join('\n').toStdString();
  EXPECT_EQ(describe(loaded.get()), describe(original.get()));
  // The program reads its own additions back from the text it kept.
  Document again = Document::create();
  ASSERT_TRUE(again.loadXML(text));
  EXPECT_EQ(again.selectSingleNode(QStringLiteral("//DockSystemState")).text(), QStringLiteral("<layout> & more"));
  EXPECT_EQ(again.selectNodes(QStringLiteral("//Control/QXTags[@IsQXTool='True']")).length(), 3);
  // A state saved now carries no stale copy of them: the program writes fresh ones.
  EXPECT_FALSE(loaded->SaveStateToXMLString(kProfile).contains(QStringLiteral("QXTags")));
}

// Each damaged spot in the text below is meant to be reported and then stepped over. The test
// checks both the wording of the reports and the value that stands in for what was missing.
TEST(DesignerState, MissingAndUnknownAttributesLoadWhatTheyCanAndAreReported) {
  const QString xml = QStringLiteral(R"(<CommandBarsState Profile="DesignerFile" Colour="blue">
    <CommandBars>
      <CommandBar Title="Menu Bar" Class="CXTPMenuBar" BarID="1" Type="0" Listed="1">
        <Controls>
          <Control Type="2" Id="10" Caption="File" CommandBarId="5"/>
          <Control Id="11" Caption="No type" Shiny="yes"/>
          <Control Type="1" Caption="No id"/>
          <Control Type="1" Id="12" Caption="Bad" Enabled="maybe" Width="wide"/>
          <Control Type="2" Id="13" Caption="Lost" CommandBarId="99"/>
        </Controls>
      </CommandBar>
      <CommandBar Title="File" Class="PopupBar" BarID="5" Type="2" Listed="0">
        <Controls><Control Type="1" Id="20" Caption="Open"/></Controls>
      </CommandBar>
      <CommandBar Class="CXTPToolBar" BarID="2" Listed="1"><Controls/></CommandBar>
      <CommandBar Title="Orphan" Class="PopupBar" BarID="6" Type="2" Listed="0"/>
    </CommandBars>
    <Shortcuts>
      <Accel virt="8" key="78" Id="20"/>
      <Accel virt="8" Id="21"/>
      <Accel virt="8" key="255" Id="22"/>
    </Shortcuts>
    <Images><IconSet Id="3"><Icon Width="16">not a picture</Icon></IconSet><IconSet/></Images>
  </CommandBarsState>)");
  auto bars = qx::com::makePtr<CommandBars>();
  bars->LoadStateFromXMLString(xml, kProfile);
  const QStringList problems = bars->loadProblems();
  const QString all = problems.join('\n');
  for (const char* expected : {"unknown attribute Colour", "unknown attribute Shiny", "attribute Type is missing",
                               "attribute Id is missing", "Enabled is not a Boolean", "Width is not a number",
                               "no bar has the CommandBarId 99", "attribute Title is missing",
                               "'Orphan' (BarID 6) is opened by no control", "Accel 2",
                               "key 255 has no key", "IconSet 3, Icon: the picture cannot be read",
                               "IconSet: attribute Id is missing"})
    EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();
  // Thirteen phrases are looked for but fourteen problems are expected, because one phrase can
  // match several reports: both control 11 and the bar with BarID 2 lack a Type. The exact number
  // also catches a report that is repeated or raised without cause.
  EXPECT_EQ(problems.size(), 14) << all.toStdString();
  // What could be read is there.
  CommandBar* menu = bars->ActiveMenuBar();
  ASSERT_EQ(menu->controls().size(), 5);
  EXPECT_EQ(menu->controls()[0]->popupBar()->controls()[0]->Caption(), QStringLiteral("Open"));
  EXPECT_EQ(menu->controls()[1]->Type(), ControlButton);
  EXPECT_EQ(menu->controls()[2]->Id(), 0);
  EXPECT_TRUE(menu->controls()[3]->Enabled());
  // A pop-up whose bar id 99 is not in the document still gets a bar of its own, an empty one, so
  // code that follows popupBar() has something to work on.
  EXPECT_TRUE(menu->controls()[4]->popupBar()->controls().isEmpty());
  // The menu bar and the toolbar. The two bars with Listed="0", File and Orphan, are not counted.
  EXPECT_EQ(bars->Count(), 2);
  // Of the three Accel records the second has no key and the third a key that is refused, so the
  // first alone remains.
  EXPECT_EQ(bars->KeyBindings()->Count(), 1);
}

// The check of the text has to be finished before the loader clears anything. The bars are full
// when each bad text arrives, so a load that cleared them too early would change the description.
TEST(DesignerState, TextThatIsNoStateIsRefusedAndChangesNothing) {
  Ptr<CommandBars> bars = fixture();
  const QString before = describe(bars.get());
  struct Case {
    const char* name;
    QString xml;
    QString profile;
  };
  const QString good = bars->SaveStateToXMLString(kProfile);
  // The last case is a perfectly good state asked for under the wrong profile name, which shows
  // that the name alone is reason enough to refuse.
  const Case cases[] = {{"not XML", QStringLiteral("<CommandBarsState><CommandBars>"), kProfile},
                        {"another document", QStringLiteral("<Toolbars/>"), kProfile},
                        {"empty", QString(), kProfile},
                        {"another profile", good, QStringLiteral("Other")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf([&] { bars->LoadStateFromXMLString(c.xml, c.profile); }), qx::com::InvalidProcedureCall);
    EXPECT_EQ(describe(bars.get()), before);
  }
  // Through late binding the error reaches the caller the same way.
  EXPECT_EQ(errorOf([&] { qx::com::call(bars.get(), "LoadStateFromXMLString", {QStringLiteral("<x"), kProfile}); }),
            qx::com::InvalidProcedureCall);
}

TEST(DesignerState, PersistenceOptionsChooseWhatIsSavedAndLoaded) {
  Ptr<CommandBars> bars = fixture();
  Ptr<PersistOptions> o(new PersistOptions);
  // As the program sets them: all but the second and the fourth.
  for (int i : {1, 3, 5, 6, 7, 8}) o->put_Option(i, true);
  // With these settings the text has no Options element but still has the pictures, which the two
  // checks below rely on.
  for (int i : {2, 4}) o->put_Option(i, false);
  const QString full = bars->SaveStateToXMLString(kProfile, qx::com::toVariant(o));
  EXPECT_FALSE(full.contains(QStringLiteral("<Options")));
  EXPECT_TRUE(full.contains(QStringLiteral("<Images")));

  // The fields are changed on the object already in use, and a new variant is made for each save.
  // Each switch must remove its own part: the Images, the Shortcuts and the Enabled attributes.
  o->m_images = false;
  o->m_shortcuts = false;
  o->m_states = false;
  const QString lean = bars->SaveStateToXMLString(kProfile, qx::com::toVariant(o));
  EXPECT_FALSE(lean.contains(QStringLiteral("<Images")));
  EXPECT_FALSE(lean.contains(QStringLiteral("<Shortcuts")));
  EXPECT_FALSE(lean.contains(QStringLiteral("Enabled=")));
  o->m_compact = true;
  // The other three switches are still off here, so the comparison with the lean text measures the
  // compact form alone.
  EXPECT_LT(bars->SaveStateToXMLString(kProfile, qx::com::toVariant(o)).size(), lean.size());

  // A load with images off keeps the pictures the loader has.
  auto other = qx::com::makePtr<CommandBars>();
  QImage blue(16, 16, QImage::Format_ARGB32);
  blue.fill(Qt::blue);
  other->Icons()->AddBitmap(blue, 7);
  Ptr<PersistOptions> noImages(new PersistOptions);
  noImages->m_images = false;
  other->LoadStateFromXMLString(full, kProfile, qx::com::toVariant(noImages));
  // The saved text holds two red pictures under id 7. One blue picture afterwards means that they
  // neither replaced nor joined the loader's own.
  EXPECT_EQ(other->Icons()->sets().value(7).size(), 1);
  EXPECT_EQ(other->Icons()->sets().value(7)[0].image.pixel(0, 0), QColor(Qt::blue).rgba());
  EXPECT_EQ(other->Item(2)->Title(), QStringLiteral("Standard & More"));

  // The options object round-trips when chosen.
  bars->Options()->setUpdatePeriod(600000);
  bars->Options()->setLunaColors(false);
  bars->Options()->setToolBarIconSize(24);
  bars->setVisualTheme(2);
  // No options argument is passed to this save or to the load that follows. In that case the
  // Options element is written and read, unlike in the first save of this test.
  const QString withOptions = bars->SaveStateToXMLString(kProfile);
  auto third = qx::com::makePtr<CommandBars>();
  third->LoadStateFromXMLString(withOptions, kProfile);
  EXPECT_EQ(third->Options()->UpdatePeriod(), 600000);
  EXPECT_FALSE(third->Options()->LunaColors());
  EXPECT_EQ(third->Options()->ToolBarIconSize(), 24);
  EXPECT_EQ(third->VisualTheme(), 2);
  // The numbers 1 to 8 were set above, and 9 is the first one past them.
  EXPECT_EQ(errorOf([&] { o->Option(9); }), qx::com::SubscriptOutOfRange);
}

TEST(DesignerState, ADesignerFileIsLoadedFromDisk) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("initial.xcb"));
  {
    // The inner block ends the life of the file object, which closes it and writes out its buffer
    // before the load opens the same path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<CommandBarsState Profile="Designer"><CommandBars>
      <CommandBar Title="Controls" Class="PopupBar" BarID="1" Type="2" Listed="0" Catalogue="1"><Controls>
        <Control Type="1" Id="35001" Caption="&amp;Customize..." Visible="0"/>
        <Control Type="1" Id="10008" Caption="Customize" Category="Tools"/>
      </Controls></CommandBar></CommandBars></CommandBarsState>)");
  }
  auto bars = qx::com::makePtr<CommandBars>();
  bars->Add(QStringLiteral("Kept"));
  // The path is given with backslashes on any platform, so the loader has to accept them even
  // where the system separates folders with a slash.
  EXPECT_TRUE(bars->LoadDesignerBars(QDir::toNativeSeparators(path).replace('/', '\\')));
  EXPECT_TRUE(bars->loadProblems().isEmpty()) << bars->loadProblems().join('\n').toStdString();
  EXPECT_EQ(bars->DesignerControls()->Count(), 2);
  // Of the two controls in the file the one with id 35001 is hidden, so this shows both that the
  // id is found and that Visible="0" was read.
  EXPECT_FALSE(bars->DesignerControls()->Find(ControlAny, CustomizeCommandId)->Visible());
  EXPECT_EQ(bars->Count(), 2);  // a file without bars leaves the bars alone
  // A file that does not exist gives false and one entry in the problem list, not an exception.
  EXPECT_FALSE(bars->LoadDesignerBars(dir.filePath(QStringLiteral("missing.xcb"))));
  EXPECT_EQ(bars->loadProblems().size(), 1);
}

}  // namespace
