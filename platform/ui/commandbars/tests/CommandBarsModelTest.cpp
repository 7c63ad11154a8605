// The command-bar model without any view: controls of each type, combo lists, pop-up bars,
// bars and positions, the catalogue, key bindings, layout, the update pass and late-bound use.
#include "platform/ui/commandbars/CommandBars.h"

#include "platform/ui/Timer.h"

#include "platform/com/Com.h"

#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace qx::ui;
using qx::com::ComError;
using qx::com::ObjectRef;
using qx::com::Ptr;

namespace {

// Records the notifications of a command-bar set as "Event:detail" lines.
struct Recorder : QObject {
  // Each handler adds one line to log as its event is raised, so the order of the lines is the
  // order of the events. Tests make the Recorder after the set of bars, so it goes first at the
  // end of the test.
  explicit Recorder(CommandBars* bars) {
    // A control is written as its id and a bar as its title; anything else, a null reference
    // included, becomes "nothing". The handlers capture this helper by value because it is a local
    // of the constructor and they run long after that has returned.
    auto name = [](const ObjectRef& r) -> QString {
      if (auto* c = r.as<CommandBarControl>()) return QString::number(c->Id());
      if (auto* b = r.as<CommandBar>()) return b->Title();
      return QStringLiteral("nothing");
    };
    qx::com::connectEvent(bars, &CommandBars::Execute, this, [this, name](ObjectRef c) { log << "Execute:" + name(c); });
    qx::com::connectEvent(bars, &CommandBars::Update, this, [this, name](ObjectRef c) { log << "Update:" + name(c); });
    qx::com::connectEvent(bars, &CommandBars::UpdateRequest, this, [this] { log << QStringLiteral("UpdateRequest"); });
    qx::com::connectEvent(bars, &CommandBars::ToolBarVisibleChanged, this,
                          [this, name](ObjectRef b) { log << "ToolBarVisibleChanged:" + name(b); });
    qx::com::connectEvent(bars, &CommandBars::InitCommandsPopup, this,
                          [this, name](ObjectRef b) { log << "InitCommandsPopup:" + name(b); });
    // The bool goes through arg() as a number, so a pop-up titled File gives "Tracking:File:1"
    // when it opens and "Tracking:File:0" when it closes.
    qx::com::connectEvent(bars, &CommandBars::TrackingModeChanged, this, [this, name](ObjectRef b, bool mode) {
      log << QStringLiteral("Tracking:%1:%2").arg(name(b)).arg(mode);
    });
    qx::com::connectEvent(bars, &CommandBars::ControlSelected, this,
                          [this, name](ObjectRef c) { log << "ControlSelected:" + name(c); });
  }
  // Hands out the log and leaves it empty, so an expectation sees just what was raised since the
  // last take(). Tests also call it for this effect alone, to drop events of their set-up.
  QStringList take() { return std::exchange(log, {}); }
  QStringList log;
};

// Runs f and returns the number of the ComError it raises, or 0 when it raises none, so a call
// that wrongly succeeds fails the comparison too. Exceptions of other types pass through and fail
// the test.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ComError& e) {
    return e.number();
  }
  return 0;
}

TEST(CommandBarsModel, ControlsOfEachTypeAreAddedFoundCopiedDeletedAndExecuted) {
  struct Case {
    int type;
    bool hasPopup;
    bool raisesExecute;
  };
  // The two flags are independent: a split button has a pop-up bar and also raises Execute, while
  // the other two pop-up types have the bar but raise nothing when executed.
  const Case cases[] = {{ControlButton, false, true},          {ControlPopup, true, false},
                        {ControlButtonPopup, true, false},     {ControlSplitButtonPopup, true, true},
                        {ControlComboBox, false, true},        {ControlEdit, false, true},
                        {ControlCustom, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto bars = qx::com::makePtr<CommandBars>();
    Recorder rec(bars.get());
    CommandBar* tb = bars->Add(QStringLiteral("Standard"), PositionTop);
    CommandBarControl* first = tb->Controls()->Add(ControlButton, 10, QStringLiteral("First"));
    CommandBarControl* ctl = tb->Controls()->Add(c.type, 100, QStringLiteral("C&trl"));
    ctl->setParameter(QStringLiteral("QXIDM_100"));
    EXPECT_EQ(ctl->Type(), c.type);
    // Indexes count from 1, so the control added after First has 2.
    EXPECT_EQ(ctl->Index(), 2);
    EXPECT_EQ(ctl->parentBar(), tb);
    EXPECT_EQ(ctl->popupBar() != nullptr, c.hasPopup);
    if (c.hasPopup) {
      EXPECT_EQ(ctl->popupBar()->Type(), BarPopup);
    }
    EXPECT_EQ(tb->FindControl(c.type, 100), ctl);
    EXPECT_EQ(tb->FindControl(ControlAny, 100), ctl);
    EXPECT_EQ(tb->FindControl(QVariant(), 100), ctl);
    // The id is right and the type is wrong, which must find nothing. The type asked for is Edit,
    // except in the Edit case, where it is Button, so it differs from the real one in each case.
    EXPECT_EQ(tb->FindControl(c.type == ControlEdit ? ControlButton : ControlEdit, 100), nullptr);

    // Copy before the first control: the copy keeps the states and the tool name.
    ctl->setChecked(true);
    ctl->setEnabled(false);
    // Position 1 puts the copy in front of everything: the copy gets 1, First moves from 1 to 2
    // and the source from 2 to 3.
    CommandBarControl* copy = ctl->Copy(tb, 1);
    EXPECT_EQ(copy->Index(), 1);
    EXPECT_EQ(first->Index(), 2);
    EXPECT_EQ(ctl->Index(), 3);
    EXPECT_EQ(copy->Parameter(), QStringLiteral("QXIDM_100"));
    EXPECT_TRUE(copy->Checked());
    EXPECT_FALSE(copy->Enabled());
    EXPECT_EQ(copy->popupBar(), ctl->popupBar());  // pop-up copies share their bar
    copy->setChecked(false);
    EXPECT_TRUE(ctl->Checked());  // but keep their own states

    // The copy is disabled at this point and still raises its event: Execute() on a control does
    // not look at Enabled, unlike executeCommand(), which refuses a disabled control.
    copy->Execute();
    EXPECT_EQ(rec.take(), c.raisesExecute ? QStringList{"Execute:100"} : QStringList{});

    // This reference keeps the control alive once Delete() has taken it off its bar; the checks
    // below read its state, and the plain pointer would not keep it.
    Ptr<CommandBarControl> held(copy);
    copy->Delete();
    EXPECT_EQ(tb->Controls()->Count(), 2);
    // With real positions starting at 1, 0 says that the control is on no bar, and its parent bar
    // is null to match.
    EXPECT_EQ(held->Index(), 0);
    EXPECT_EQ(held->parentBar(), nullptr);
    EXPECT_EQ(first->Index(), 1);
    held->Execute();  // a deleted control runs nothing
    EXPECT_TRUE(rec.take().isEmpty());
  }
}

TEST(CommandBarsModel, CopyPlacesBeforeAPositionOrAtTheEnd) {
  struct Case {
    QVariant before;
    int expectedIndex;
  };
  // The bar holds three controls, so 4 means the end. No value, a left-out argument, 0 and
  // anything past the last control all append; 1 and 3 insert before the control that has that
  // index.
  const Case cases[] = {{QVariant(), 4}, {qx::com::missing(), 4}, {0, 4}, {1, 1}, {3, 3}, {4, 4}, {99, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before.toString().toStdString());
    auto bars = qx::com::makePtr<CommandBars>();
    CommandBar* tb = bars->Add(QStringLiteral("T"));
    for (int i = 1; i <= 3; ++i) tb->Controls()->Add(ControlButton, i, QString::number(i));
    CommandBarControl* source = bars->DesignerControls()->Add(ControlButton, 50, QStringLiteral("From catalogue"));
    EXPECT_EQ(source->Copy(tb, c.before)->Index(), c.expectedIndex);
    // Wherever the copy lands, the indexes must run 1, 2, 3, 4 without gaps or repeats, in step
    // with the zero-based list.
    for (int i = 0; i < tb->controls().size(); ++i) EXPECT_EQ(tb->controls()[i]->Index(), i + 1);
  }
  auto bars = qx::com::makePtr<CommandBars>();
  // Three kinds of bad input give three different errors: an unknown control type, a null target
  // bar for a copy, and an index into a bar that has no controls.
  EXPECT_EQ(errorOf([&] { bars->DesignerControls()->Add(7, 1, QString()); }), qx::com::InvalidProcedureCall);
  CommandBarControl* c = bars->DesignerControls()->Add(ControlButton, 1, QString());
  EXPECT_EQ(errorOf([&] { c->Copy(nullptr); }), qx::com::ObjectVariableNotSet);
  EXPECT_EQ(errorOf([&] { bars->ActiveMenuBar()->Controls()->Item(1); }), qx::com::SubscriptOutOfRange);
}

TEST(CommandBarsModel, ComboListsKeepTextAndIndexInStep) {
  auto bars = qx::com::makePtr<CommandBars>();
  CommandBarControl* combo = bars->Add(QStringLiteral("T"))->Controls()->Add(ControlComboBox, 1, QString());
  combo->AddItem(QStringLiteral("b"));
  combo->AddItem(QStringLiteral("c"));
  combo->AddItem(QStringLiteral("a"), 1);  // at the top
  EXPECT_EQ(combo->ListCount(), 3);
  EXPECT_EQ(combo->List(1), QStringLiteral("a"));
  // FindItem() minds the case of letters and answers 0, which is no valid position, when nothing
  // matches.
  EXPECT_EQ(combo->FindItem(QStringLiteral("c")), 3);
  EXPECT_EQ(combo->FindItem(QStringLiteral("C")), 0);

  // The list is a, b, c, so index 2 is b. Inserting "first" at the top makes b the third item, and
  // removing it again brings b back to 2; the selection follows the item and not the number.
  combo->setListIndex(2);
  EXPECT_EQ(combo->Text(), QStringLiteral("b"));
  combo->AddItem(QStringLiteral("first"), 1);  // the selection moves down with its item
  EXPECT_EQ(combo->ListIndex(), 3);
  combo->RemoveItem(1);
  EXPECT_EQ(combo->ListIndex(), 2);
  combo->setText(QStringLiteral("c"));  // a text of the list selects it
  EXPECT_EQ(combo->ListIndex(), 3);
  combo->setText(QStringLiteral("typed"));  // an editable box keeps any text
  EXPECT_EQ(combo->Text(), QStringLiteral("typed"));
  EXPECT_EQ(combo->ListIndex(), 0);

  combo->setDropDownListStyle(false);  // a pure list shows only its items
  // A text that is not in a pure list leaves the box empty instead of being kept or refused with
  // an error.
  combo->setText(QStringLiteral("nope"));
  EXPECT_EQ(combo->Text(), QString());
  combo->setText(QStringLiteral("b"));
  EXPECT_EQ(combo->ListIndex(), 2);
  // Removing the selected item clears both index and text; the selection does not slide on to c,
  // which now takes position 2.
  combo->RemoveItem(2);
  EXPECT_EQ(combo->ListIndex(), 0);
  EXPECT_EQ(combo->Text(), QString());
  // This replaces the text of an item in place, so a, c becomes A, c and no position changes.
  combo->put_List(1, QStringLiteral("A"));
  EXPECT_EQ(combo->List(1), QStringLiteral("A"));
  combo->Clear();
  EXPECT_EQ(combo->ListCount(), 0);

  // The list is empty here. Reading an item outside it is a subscript error, but selecting one is
  // an invalid call, so callers that test error numbers must tell the two apart.
  EXPECT_EQ(errorOf([&] { combo->List(1); }), qx::com::SubscriptOutOfRange);
  EXPECT_EQ(errorOf([&] { combo->setListIndex(5); }), qx::com::InvalidProcedureCall);
  CommandBarControl* edit = combo->parentBar()->Controls()->Add(ControlEdit, 2, QString());
  edit->setText(QStringLiteral("x < y & z"));
  EXPECT_EQ(edit->Text(), QStringLiteral("x < y & z"));
  // An edit box answers 0 when asked for its list size, yet raises an error for members that would
  // change or select items, even for setListIndex(0).
  EXPECT_EQ(edit->ListCount(), 0);
  EXPECT_EQ(errorOf([&] { edit->AddItem(QStringLiteral("x")); }), qx::com::ObjectDoesntSupport);
  EXPECT_EQ(errorOf([&] { edit->setListIndex(0); }), qx::com::ObjectDoesntSupport);
  EXPECT_EQ(edit->hWnd(), 0);  // no view
}

TEST(CommandBarsModel, ItemDataMovesWithItsItem) {
  auto bars = qx::com::makePtr<CommandBars>();
  CommandBarControl* combo = bars->Add(QStringLiteral("T"))->Controls()->Add(ControlComboBox, 1, QString());
  combo->AddItem(QStringLiteral("b"));
  combo->AddItem(QStringLiteral("c"));
  EXPECT_FALSE(combo->ItemData(1).isValid());  // Empty until set
  combo->put_ItemData(1, 7);
  combo->put_ItemData(2, 9);
  // Before this b has 7 and c has 9. With a in front, position 1 has no data, b keeps 7 at 2 and c
  // keeps 9 at 3; removing b then brings c and its 9 to position 2.
  combo->AddItem(QStringLiteral("a"), 1);  // before both: their data moves with them
  EXPECT_FALSE(combo->ItemData(1).isValid());
  EXPECT_EQ(combo->ItemData(2).toInt(), 7);
  EXPECT_EQ(combo->ItemData(3).toInt(), 9);
  combo->RemoveItem(2);
  EXPECT_EQ(combo->ItemData(2).toInt(), 9);
  // By name, as late-bound callers set it.
  qx::com::put(combo, "ItemData", 5, {1});
  EXPECT_EQ(qx::com::call(combo, "ItemData", {1}).toInt(), 5);
  // A copy keeps the data; clearing drops it.
  CommandBarControl* copy = combo->Copy(combo->parentBar());
  EXPECT_EQ(copy->ItemData(2).toInt(), 9);
  combo->Clear();
  combo->AddItem(QStringLiteral("x"));
  // Item 1 held 5 before Clear(), so an empty value here shows that the data went with the old
  // items and is not picked up by a new one at the same position.
  EXPECT_FALSE(combo->ItemData(1).isValid());
  EXPECT_EQ(errorOf([&] { combo->ItemData(2); }), qx::com::SubscriptOutOfRange);
  EXPECT_EQ(errorOf([&] { combo->put_ItemData(0, 1); }), qx::com::SubscriptOutOfRange);
  CommandBarControl* button = combo->parentBar()->Controls()->Add(ControlButton, 2, QString());
  EXPECT_EQ(errorOf([&] { button->ItemData(1); }), qx::com::ObjectDoesntSupport);
  EXPECT_EQ(errorOf([&] { button->Activate(); }), qx::com::ObjectDoesntSupport);
  combo->Activate();  // no view: nothing to open, no failure
}

TEST(CommandBarsModel, PopupBarsNestAndAreSearchedRecursively) {
  auto bars = qx::com::makePtr<CommandBars>();
  CommandBarControl* file = bars->ActiveMenuBar()->Controls()->Add(ControlPopup, 1, QStringLiteral("&File"));
  CommandBar* fileMenu = file->popupBar();
  EXPECT_EQ(fileMenu->parentControl(), file);
  // The pop-up bar takes its title from the caption of its control, with the ampersand of the
  // mnemonic left in.
  EXPECT_EQ(fileMenu->Title(), QStringLiteral("&File"));
  CommandBarControl* recent = fileMenu->Controls()->Add(ControlPopup, 2, QStringLiteral("Recent"));
  CommandBarControl* deep = recent->popupBar()->Controls()->Add(ControlButton, 3, QStringLiteral("a.txt"));
  // The button sits two levels down, in File and then Recent. Without the last argument the search
  // stays on the listed bars themselves and does not enter their pop-ups.
  EXPECT_EQ(bars->FindControl(ControlAny, 3), nullptr);
  EXPECT_EQ(bars->FindControl(ControlAny, 3, QVariant(), true), deep);
  EXPECT_EQ(bars->ActiveMenuBar()->FindControl(ControlButton, 3, false, true), deep);
  deep->setVisible(false);
  // True as the third argument limits the search to visible controls. False, as passed above,
  // still finds a visible one, so it does not mean hidden controls.
  EXPECT_EQ(bars->FindControl(ControlAny, 3, true, true), nullptr);
  // A pop-up bar shared by two controls (and opening itself) is searched once, and ends.
  recent->Copy(recent->popupBar());
  // No control has id 99, so the search has to walk everything before it gives up. Recent's bar
  // now holds a control that opens that same bar, and a walk that did not remember visited bars
  // would go round for ever.
  EXPECT_EQ(bars->FindControl(ControlAny, 99, QVariant(), true), nullptr);
  EXPECT_GT(fileMenu->BarID(), 0);
  EXPECT_NE(fileMenu->BarID(), recent->popupBar()->BarID());
  EXPECT_EQ(bars->barById(fileMenu->BarID()), fileMenu);
}

TEST(CommandBarsModel, BarsTakePositionsAndAreListedInOrder) {
  struct Case {
    QVariant position;
    int type;
    int expectedPosition;
  };
  // Without a position, or with an unknown one such as 9, a bar goes to the top. Position 5 also
  // changes the type to a pop-up bar, whereas a floating bar remains a normal one.
  const Case cases[] = {{QVariant(), BarNormal, PositionTop}, {0, BarNormal, PositionTop},
                        {1, BarNormal, PositionBottom},       {2, BarNormal, PositionLeft},
                        {3, BarNormal, PositionRight},        {4, BarNormal, PositionFloating},
                        {5, BarPopup, PositionPopup},         {9, BarNormal, PositionTop}};
  auto bars = qx::com::makePtr<CommandBars>();
  Recorder rec(bars.get());
  EXPECT_EQ(bars->Item(1), bars->ActiveMenuBar());
  EXPECT_EQ(bars->ActiveMenuBar()->Type(), BarMenuBar);
  // The menu bar is item 1. The title uses n before it is raised and the checks use it after, so
  // Bar1 is item 2, and after the seven cases n is 8, the count with the menu bar.
  int n = 1;
  for (const Case& c : cases) {
    CommandBar* bar = bars->Add(QStringLiteral("Bar%1").arg(n), c.position);
    ++n;
    EXPECT_EQ(bar->Type(), c.type);
    EXPECT_EQ(bar->Position(), c.expectedPosition);
    EXPECT_EQ(bar->Index(), n);
    EXPECT_EQ(bars->Item(n), bar);
  }
  EXPECT_EQ(bars->Count(), n);
  CommandBar* second = bars->Item(2);
  second->setPosition(PositionRight);
  EXPECT_EQ(second->Position(), PositionRight);
  EXPECT_EQ(second->property("DockingArea").toInt(), PositionRight);
  second->setVisible(false);
  second->setVisible(false);  // no change, no event
  // The log has not been emptied since the Recorder was made, so this one line also shows that
  // adding the bars and moving one to the right raised none of the recorded events.
  EXPECT_EQ(rec.take(), QStringList{"ToolBarVisibleChanged:Bar1"});
  Ptr<CommandBar> held(second);
  second->Delete();
  EXPECT_EQ(bars->Count(), n - 1);
  EXPECT_EQ(held->Index(), 0);
  // Later bars move up by one when a bar goes, so index 2 now means Bar2. Code that keeps an index
  // across a Delete() ends up at another bar.
  EXPECT_EQ(bars->Item(2)->Title(), QStringLiteral("Bar2"));
  EXPECT_EQ(errorOf([&] { bars->ActiveMenuBar()->Delete(); }), qx::com::InvalidProcedureCall);
  EXPECT_EQ(errorOf([&] { bars->Item(0); }), qx::com::SubscriptOutOfRange);
  // Bar ids are unique; taking one that is used is refused.
  EXPECT_EQ(errorOf([&] { bars->Item(2)->setBarID(bars->ActiveMenuBar()->BarID()); }), qx::com::InvalidProcedureCall);
  bars->Item(2)->setBarID(777);
  EXPECT_EQ(bars->barById(777), bars->Item(2));
}

TEST(CommandBarsModel, TheCatalogueFindsAndAddsDesignedControls) {
  auto bars = qx::com::makePtr<CommandBars>();
  CommandBarControls* catalogue = bars->DesignerControls();
  CommandBarControl* open = catalogue->Add(ControlButton, 101, QStringLiteral("&Open"));
  open->setParameter(QStringLiteral("QXIDM_101"));
  CommandBarControl* view = catalogue->Add(ControlPopup, 200, QStringLiteral("&View"));
  EXPECT_EQ(catalogue->Count(), 2);
  EXPECT_EQ(catalogue->Item(2), view);
  EXPECT_EQ(catalogue->Find(ControlAny, 101), open);
  EXPECT_EQ(catalogue->Find(ControlPopup, 101), nullptr);
  EXPECT_EQ(catalogue->Find(ControlPopup, 200), view);
  EXPECT_EQ(catalogue->Find(ControlAny, 5), nullptr);
  EXPECT_EQ(bars->FindControl(ControlAny, 101), nullptr);  // the catalogue is not a listed bar
  // The late-bound enumeration needs the collection as a variant, hence the wrapping in a Ptr; it
  // must yield as many controls as Count() reports.
  EXPECT_EQ(qx::com::enumerate(qx::com::toVariant(Ptr<CommandBarControls>(catalogue))).size(), 2);
  catalogue->DeleteAll();
  EXPECT_EQ(catalogue->Count(), 0);
}

TEST(CommandBarsModel, KeyBindingsMapVirtualKeysAndRunTheirCommand) {
  struct Case {
    int flags, key;
    QString sequence;
  };
  const Case cases[] = {{KeyControl, 'N', "Ctrl+N"},
                        {KeyShift, 116, "Shift+F5"},
                        {KeyAlt | KeyControl, 46, "Ctrl+Alt+Del"},
                        {KeyControl | KeyShift, 'S', "Ctrl+Shift+S"},
                        {KeyVirtual | KeyControl, '1', "Ctrl+1"},
                        {0, 112, "F1"},
                        {KeyControl, 187, "Ctrl+="},
                        {0, 13, "Return"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence.toStdString());
    EXPECT_EQ(keySequence(c.flags, c.key).toString(QKeySequence::PortableText), c.sequence);
    // The way back from the Qt key must give the same virtual key and flags. KeyVirtual is masked
    // out because the key sequence has no place for it: KeyVirtual with KeyControl comes back as
    // KeyControl alone.
    const QKeyCombination k = keySequence(c.flags, c.key)[0];
    EXPECT_EQ(virtualKeyFromQtKey(k.key()), c.key);
    EXPECT_EQ(flagsFromModifiers(k.keyboardModifiers()), c.flags & ~KeyVirtual);
  }
  // A key without a Qt counterpart gives an empty sequence, and KeyBindings::Add() below refuses
  // that same key with an error.
  EXPECT_TRUE(keySequence(0, 255).isEmpty());

  auto bars = qx::com::makePtr<CommandBars>();
  Recorder rec(bars.get());
  KeyBindings* keys = bars->KeyBindings();
  keys->Add(KeyControl, 'N', 101);
  keys->Add(KeyControl | KeyShift, 'N', 102);
  keys->Add(KeyControl | KeyVirtual, 'N', 103);  // the same key: replaces
  // Three calls leave two entries, since KeyVirtual does not count when keys are compared. For the
  // same reason Remove(KeyControl, 'N') further down removes the binding that was added with
  // KeyVirtual.
  EXPECT_EQ(keys->Count(), 2);
  EXPECT_EQ(keys->FindCommand(KeyControl, 'N'), 103);
  EXPECT_EQ(keys->sequenceFor(102).toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Shift+N"));
  EXPECT_EQ(errorOf([&] { keys->Add(0, 255, 1); }), qx::com::InvalidProcedureCall);

  // A bound command runs the catalogue's control, when it is enabled.
  CommandBarControl* designed = bars->DesignerControls()->Add(ControlButton, 103, QStringLiteral("New"));
  EXPECT_TRUE(bars->executeCommand(103));
  designed->setEnabled(false);
  // The result tells whether something ran. A disabled designed control gives false and raises no
  // event, and so does id 104, which belongs to no control; the log below holds just the two
  // successful runs.
  EXPECT_FALSE(bars->executeCommand(103));
  // Without a designed control, a control of the bars runs.
  bars->Add(QStringLiteral("T"))->Controls()->Add(ControlButton, 102, QStringLiteral("Other"));
  EXPECT_TRUE(bars->executeCommand(102));
  EXPECT_FALSE(bars->executeCommand(104));
  EXPECT_EQ(rec.take(), (QStringList{"Execute:103", "Execute:102"}));
  keys->Remove(KeyControl, 'N');
  EXPECT_EQ(keys->Count(), 1);
  keys->RemoveAll();
  EXPECT_EQ(keys->Count(), 0);
}

TEST(CommandBarsModel, RecalcLayoutWithNothingShownLaysTheBarsOutInRows) {
  auto bars = qx::com::makePtr<CommandBars>();
  CommandBar* standard = bars->Add(QStringLiteral("Standard"));
  CommandBar* edit = bars->Add(QStringLiteral("Edit"));
  CommandBar* left = bars->Add(QStringLiteral("Left"), PositionLeft);
  for (int i = 0; i < 4; ++i) standard->Controls()->Add(ControlButton, i + 1, QString());
  edit->Controls()->Add(ControlComboBox, 10, QString())->setWidth(120);
  left->Controls()->Add(ControlButton, 20, QString());
  bars->RecalcLayout();
  // GetWindowRect() writes to its four arguments and gives right and bottom as the first pixel
  // outside. QRect takes corner points that lie inside, hence the minus 1: a left of 0 and a right
  // of 100 make a width of 100.
  auto rect = [](CommandBar* b) {
    QVariant l, t, r, bt;
    b->GetWindowRect(l, t, r, bt);
    return QRect(QPoint(l.toInt(), t.toInt()), QPoint(r.toInt() - 1, bt.toInt() - 1));
  };
  const QRect menu = rect(bars->ActiveMenuBar());
  const QRect s = rect(standard);
  const QRect e = rect(edit);
  EXPECT_EQ(menu.top(), 0);
  EXPECT_EQ(s.top(), menu.bottom() + 1);  // under the menu bar
  EXPECT_EQ(e.top(), s.bottom() + 1);     // each new bar starts a row
  // Four buttons at 23 each and 8 for the bar itself make 100; the Edit bar has the same 8 plus
  // the width of 120 set on its combo box, 128 in all.
  EXPECT_EQ(s.width(), 8 + 4 * 23);
  EXPECT_EQ(e.width(), 8 + 120);
  EXPECT_EQ(rect(left).left(), 0);
  EXPECT_GT(rect(left).top(), e.bottom());

  // Docking Edit right of Standard puts it into Standard's row, just after it.
  bars->RecalcLayout();
  // The point is the first pixel to the right of Standard, at half its height. It is built from
  // rectangles of the last RecalcLayout(), so the layout has to be current before docking, and it
  // must run again before the new rectangle is read.
  bars->DockToolBar(edit, s.left() + s.width(), (s.top() + s.bottom() + 1) / 2, PositionTop);
  bars->RecalcLayout();
  EXPECT_EQ(edit->row(), standard->row());
  EXPECT_EQ(rect(edit).top(), s.top());
  EXPECT_EQ(rect(edit).left(), s.left() + s.width());
  // A point in no row starts a new row at the end.
  bars->DockToolBar(edit, 0, 700, PositionTop);
  // DockToolBar() sets the row at once, so it can be read without a layout pass; just the
  // rectangles wait for RecalcLayout().
  EXPECT_GT(edit->row(), standard->row());
  // Hidden bars take no room.
  standard->setVisible(false);
  bars->RecalcLayout();
  // Edit still has the later row, but a row whose bars are all hidden adds no height, so Edit
  // moves up to touch the menu bar.
  EXPECT_EQ(rect(edit).top(), menu.bottom() + 1);
}

TEST(CommandBarsModel, TheUpdatePassVisitsTheShownBarsAtTheUpdatePeriod) {
  // The clock stands in before the set is made and outlives it, so the periodic pass runs when the
  // test advances the time and no real waiting is needed.
  ManualClock clock;
  auto bars = qx::com::makePtr<CommandBars>();
  Recorder rec(bars.get());
  CommandBar* a = bars->Add(QStringLiteral("A"));
  CommandBar* b = bars->Add(QStringLiteral("B"));
  CommandBar* hidden = bars->Add(QStringLiteral("Hidden"));
  bars->ActiveMenuBar()->Controls()->Add(ControlPopup, 1, QStringLiteral("File"))
      ->popupBar()->Controls()->Add(ControlButton, 11, QStringLiteral("Open"));
  a->Controls()->Add(ControlButton, 2, QString());
  a->Controls()->Add(ControlButton, 3, QString());
  b->Controls()->Add(ControlEdit, 4, QString());
  hidden->Controls()->Add(ControlButton, 5, QString());
  hidden->setVisible(false);
  // Hiding the bar raised ToolBarVisibleChanged; this drops it so that the next check can expect
  // an empty log.
  rec.take();
  clock.advance(99);
  EXPECT_TRUE(rec.take().isEmpty());
  clock.advance(1);
  // The pass comes at 100 and not at 99. It goes through the menu bar first and then the bars in
  // their order; 11 is left out because its pop-up is closed, and 5 because its bar is hidden.
  EXPECT_EQ(rec.take(), (QStringList{"Update:1", "Update:2", "Update:3", "Update:4"}));

  // The handler's changes are the control's state.
  qx::com::connectEvent(bars.get(), &CommandBars::Update, &rec, [](ObjectRef r) {
    auto* c = r.as<CommandBarControl>();
    c->setEnabled(c->Id() != 2);
    c->setChecked(c->Id() == 3);
  });
  clock.advance(100);
  EXPECT_FALSE(a->controls()[0]->Enabled());
  EXPECT_TRUE(a->controls()[1]->Checked());

  // A longer period; an open pop-up's controls are updated as it opens and at each pass.
  bars->Options()->setUpdatePeriod(600000);
  rec.take();
  clock.advance(1000);
  EXPECT_TRUE(rec.take().isEmpty());
  CommandBar* fileMenu = bars->ActiveMenuBar()->controls()[0]->popupBar();
  // The test plays the part of the view here: the controls are updated first, then the pop-up is
  // reported as open. From then on each pass visits 11 after the listed bars, until popupClosed()
  // ends it.
  bars->updatePopup(fileMenu);
  bars->popupOpened(fileMenu);
  EXPECT_EQ(rec.take(), (QStringList{"Update:11", "Tracking:File:1"}));
  clock.advance(600000);
  EXPECT_EQ(rec.take(), (QStringList{"Update:1", "Update:2", "Update:3", "Update:4", "Update:11"}));
  bars->popupClosed(fileMenu);
  EXPECT_EQ(rec.take(), QStringList{"Tracking:File:0"});
  EXPECT_EQ(errorOf([&] { bars->Options()->setUpdatePeriod(0); }), qx::com::InvalidProcedureCall);
}

TEST(CommandBarsModel, PopupsOfTheCommandBarsRaiseTheirNotifications) {
  auto bars = qx::com::makePtr<CommandBars>();
  Recorder rec(bars.get());
  CommandBar* standard = bars->Add(QStringLiteral("Standard"));
  bars->Add(QStringLiteral("Fixed"))->setCloseable(false);
  CommandBarControl* item = standard->Controls()->Add(ControlButton, 7, QStringLiteral("Seven"));

  // The context pop-up of a control: empty unless a handler fills it.
  EXPECT_FALSE(bars->buildContextPopup(item));
  EXPECT_EQ(bars->currentControl(), item);
  qx::com::connectEvent(bars.get(), &CommandBars::ContextMenu, &rec, [&](ObjectRef info) {
    auto* i = info.as<ContextMenuInfo>();
    rec.log << QStringLiteral("ContextMenu:%1").arg(i->control()->Id());
    i->bar()->Controls()->Add(ControlButton, 505, QStringLiteral("Hide"));
  });
  // The set is asked again now that a handler adds an entry. The assertion stops the test on a
  // null result, because the next line uses the pointer.
  Ptr<CommandBar> context = bars->buildContextPopup(item);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->controls().size(), 1);
  EXPECT_EQ(rec.take(), QStringList{"ContextMenu:7"});

  // The toolbar pop-up: one entry per toolbar and the Customize entry.
  QString builtFor;
  qx::com::connectEvent(bars.get(), &CommandBars::CustomizePopupBuilt, &rec, [&](ObjectRef bar, ObjectRef popup) {
    // The event comes after the entries are in place, so a handler can already find the Customize
    // entry and change it.
    builtFor = bar.as<CommandBar>()->Title();
    EXPECT_TRUE(popup.as<CommandBar>()->FindControl(ControlAny, CustomizeCommandId));
  });
  Ptr<CommandBar> popup = bars->buildToolbarPopup(standard);
  EXPECT_EQ(builtFor, QStringLiteral("Standard"));
  // Standard, Fixed and Customize make three; the menu bar gets no entry. The entries are indexed
  // directly below, so a wrong count has to end the test here.
  ASSERT_EQ(popup->controls().size(), 3);
  EXPECT_EQ(popup->controls()[0]->Caption(), QStringLiteral("Standard"));
  EXPECT_TRUE(popup->controls()[0]->Checked());
  EXPECT_FALSE(popup->controls()[1]->Enabled());  // a bar that cannot be closed
  EXPECT_TRUE(popup->controls()[2]->BeginGroup());
  popup->controls()[0]->Execute();  // hides the bar instead of raising Execute
  EXPECT_FALSE(standard->Visible());
  EXPECT_EQ(rec.take(), QStringList{"ToolBarVisibleChanged:Standard"});
  // The temporary pop-up lives until the end of this statement, which is long enough for its entry
  // to run. Showing the bar asks for an update as well, which hiding it did not.
  bars->buildToolbarPopup(standard)->controls()[0]->Execute();
  EXPECT_TRUE(standard->Visible());
  EXPECT_EQ(rec.take(), (QStringList{"ToolBarVisibleChanged:Standard", "UpdateRequest"}));
}

TEST(CommandBarsModel, ObjectsAreReachableLateBound) {
  auto bars = qx::com::makePtr<CommandBars>();
  const QVariant tb = qx::com::call(bars.get(), "Add", {QStringLiteral("Standard"), 0});
  const QVariant ctl = qx::com::call(qx::com::get(tb, "Controls"), "Add", {ControlComboBox, 42, QStringLiteral("Zoom")});
  qx::com::put(ctl, "Parameter", QStringLiteral("QXIDM_42"));
  qx::com::call(ctl, "AddItem", {QStringLiteral("100%")});
  qx::com::put(ctl, "ListIndex", 1);
  EXPECT_EQ(qx::com::get(ctl, "Text").toString(), QStringLiteral("100%"));
  EXPECT_EQ(qx::com::get(ctl, "List", {1}).toString(), QStringLiteral("100%"));
  EXPECT_EQ(qx::com::toObjectRef(qx::com::get(ctl, "Parent")).get(), qx::com::toObjectRef(tb).get());
  EXPECT_EQ(qx::com::get(bars.get(), "Count").toInt(), 2);
  // An empty member name calls the default member, here the same as Item(2), which is Standard
  // since the menu bar is item 1.
  EXPECT_EQ(qx::com::toObjectRef(qx::com::call(bars.get(), {}, {2})).get(), qx::com::toObjectRef(tb).get());
  qx::com::call(qx::com::get(bars.get(), "KeyBindings"), "Add", {KeyControl, 'Z', 42});
  qx::com::call(qx::com::get(bars.get(), "Options"), "AddHiddenCommand", {42});
  EXPECT_TRUE(bars->Options()->IsHiddenCommand(42));
  // The pictures of an image manager, shared by reference.
  auto manager = qx::com::makePtr<ImageManager>();
  // The picture is added to the manager after this line and is then found through the bars, which
  // works because both hold the same object; a copy taken here would lack it.
  qx::com::putRef(bars.get(), "Icons", qx::com::get(manager.get(), "Icons"));
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::yellow);
  qx::com::call(qx::com::get(manager.get(), "Icons"), "AddBitmap", {image, 42, 0, false});
  EXPECT_TRUE(bars->Icons()->HasIcon(42));
  EXPECT_EQ(errorOf([&] { qx::com::call(bars->Icons(), "AddBitmap", {QStringLiteral("no picture"), 1}); }),
            qx::com::TypeMismatch);
  const QVariant found = qx::com::call(bars.get(), "FindControl", {qx::com::missing(), 42});
  EXPECT_EQ(qx::com::get(found, "Parameter").toString(), QStringLiteral("QXIDM_42"));

  // A generic sink receives the events by name, with the control as an object.
  QStringList seen;
  auto connection = qx::com::connectEventHandler(bars.get(), bars.get(), [&](const QString& event, QVariantList& args) {
    if (event == u"Execute") seen << qx::com::get(args[0], "Parameter").toString();
  });
  qx::com::call(ctl, "Execute");
  EXPECT_EQ(seen, QStringList{"QXIDM_42"});
  // The handler writes to seen by reference, and bars, declared earlier, is destroyed after seen.
  // Disconnecting first keeps a late event from reaching a list that is gone.
  connection.disconnect();
}

TEST(CommandBarsModel, StatusBarPanesAndTheTabWorkspaceWithoutAView) {
  auto bars = qx::com::makePtr<CommandBars>();
  StatusBar* sb = bars->StatusBar();
  StatusBarPane* p1 = sb->AddPane(1);
  sb->AddPane(5)->setVisible(false);
  EXPECT_EQ(errorOf([&] { sb->AddPane(1); }), qx::com::InvalidProcedureCall);
  // A hidden pane keeps its place in the count, so pane 5 has index 2. Ids are unique within the
  // status bar and an unknown one gives null.
  EXPECT_EQ(sb->FindPane(5)->Index(), 2);
  EXPECT_EQ(sb->FindPane(9), nullptr);
  p1->setText(QStringLiteral("Ready"));
  p1->setStyle(PaneStretch);
  p1->setWidth(75);
  EXPECT_EQ(errorOf([&] { p1->setHandle(123456); }), qx::com::InvalidProcedureCall);
  EXPECT_EQ(qx::com::get(qx::com::call(sb, "FindPane", {1}), "Text").toString(), QStringLiteral("Ready"));
  QList<int> clicks;
  qx::com::connectEvent(sb, &StatusBar::PaneDblClick, sb, [&](ObjectRef p) { clicks << p.as<StatusBarPane>()->Id(); });
  // The second argument marks a double click, which is why PaneDblClick is the event that arrives.
  sb->raisePaneClick(p1, true);
  EXPECT_EQ(clicks, QList<int>{1});

  TabWorkspace* ws = bars->ShowTabWorkspace(true);
  EXPECT_TRUE(ws->Enabled());
  TabWorkspaceItem* a = ws->addItem(11, QStringLiteral("A"));
  TabWorkspaceItem* b = ws->addItem(12, QStringLiteral("B"));
  QStringList selected;
  qx::com::connectEvent(ws, &TabWorkspace::SelectedChanged, ws,
                        [&](ObjectRef i) { selected << i.as<TabWorkspaceItem>()->Caption(); });
  b->setSelected(true);
  // Selecting the selected item again raises nothing, so the three calls give two events, B and
  // then A.
  b->setSelected(true);
  a->setSelected(true);
  EXPECT_EQ(selected, (QStringList{"B", "A"}));
  EXPECT_TRUE(a->Selected());
  EXPECT_EQ(ws->ItemCount(), 2);
  // Items are removed by id but read by position: with 11 gone, B moves up to position 1.
  ws->removeItem(11);
  EXPECT_EQ(ws->Item(1), b);
}

}  // namespace
