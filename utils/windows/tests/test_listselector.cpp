// The list selector, driven through its widgets: one, none or several selected, cancel and
// the close box, double click, preselection by substring, sorting, the place at the mouse and
// the minimum size.
#include "utils/general/QXUtilities.h"
#include "utils/testsupport/UiTestSupport.h"

#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Twips.h"

#include "platform/com/Collection.h"
#include "platform/com/Dispatch.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

using namespace qx::utils;
using namespace qx::utils::test;
using qx::com::Ptr;
using qx::ui::pixelsX;
using qx::ui::pixelsY;

namespace {

using ListSelectorTest = UiTest;

// Deliberately not in alphabetical order: the double click on index 3 expects Delta, which holds
// only while an unsorted list keeps the order it was given.
const QVariant kTexts = QVariant(QVariantList{"Alpha", "Beta", "Gamma", "Delta"});

QTreeWidget* listOf(QDialog* d) { return child<QTreeWidget>(d, "lstValues"); }

// Clears the selection first, so an empty list of texts leaves nothing selected, whatever the
// dialog had preselected.
void select(QDialog* d, const QStringList& texts) {
  QTreeWidget* list = listOf(d);
  list->clearSelection();
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    if (texts.contains(list->topLevelItem(i)->text(0))) list->topLevelItem(i)->setSelected(true);
}

// Sorted, so that expectations do not depend on the order in which the view reports its selection.
QStringList selected(QDialog* d) {
  QStringList texts;
  for (QTreeWidgetItem* item : listOf(d)->selectedItems()) texts << item->text(0);
  texts.sort();
  return texts;
}

// The events go to the viewport, which is where an item view receives the mouse, and the point is
// relative to it. The press has to come first, because the view accepts a double click only on the
// item that was pressed before.
void doubleClick(QDialog* d, const QPoint& at) {
  QWidget* viewport = listOf(d)->viewport();
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(viewport, &press);
  // In a release event the button that changed is the left one, while the set of buttons still
  // held is already empty.
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(viewport, &release);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(viewport, &dbl);
}

TEST_F(ListSelectorTest, WhatTheUserConfirms) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  const struct {
    const char* name;
    bool multi;
    // Runs while the dialog is open and has to close it, or ShowListSelector would not return.
    std::function<void(QDialog*)> act;
    QString expected;
  } cases[] = {
      {"one", false, [](QDialog* d) { select(d, {"Gamma"}); child<QPushButton>(d, "cmdOK")->click(); }, "Gamma"},
      {"none", false, [](QDialog* d) { select(d, {}); child<QPushButton>(d, "cmdOK")->click(); }, ""},
      {"several", true, [](QDialog* d) { select(d, {"Beta", "Delta"}); child<QPushButton>(d, "cmdOK")->click(); }, ""},
      {"cancel", false, [](QDialog* d) { select(d, {"Beta"}); child<QPushButton>(d, "cmdCancel")->click(); }, ""},
      {"close box", false, [](QDialog* d) { select(d, {"Beta"}); d->close(); }, ""},
      {"double click on an item", false,
       [](QDialog* d) { doubleClick(d, listOf(d)->visualItemRect(listOf(d)->topLevelItem(3)).center()); }, "Delta"},
  };
  for (const auto& c : cases) {
    qx::ui::onNextModalDialog(c.act);
    // Nothing selected, several selected, Cancel and the close box all give the same empty text,
    // so a caller cannot tell them apart.
    EXPECT_EQ(u->ShowListSelector(QStringLiteral("Pick"), kTexts, QString(), c.multi), c.expected) << c.name;
  }
  // A double click below the items confirms nothing; the dialog stays until Cancel.
  qx::ui::onNextModalDialog([](QDialog* d) {
    // Three pixels above the lower edge of the viewport, which the four items do not reach.
    doubleClick(d, QPoint(5, listOf(d)->viewport()->height() - 3));
    EXPECT_TRUE(d->isVisible());
    child<QPushButton>(d, "cmdCancel")->click();
  });
  // Beta is preselected here, and Cancel still gives an empty text instead of handing the
  // preselection back.
  EXPECT_EQ(u->ShowListSelector(QStringLiteral("Pick"), kTexts, QStringLiteral("Beta")), QString());
}

TEST_F(ListSelectorTest, PreselectionBySubstringAndSorting) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  Ptr<qx::com::Collection> texts = qx::com::makePtr<qx::com::Collection>();
  // Mixed case and out of order, so that a case-sensitive sort, which puts AB and C before a,
  // would be noticed.
  for (const char* t : {"b", "AB", "a", "C"}) texts->Add(QString::fromLatin1(t));
  QStringList order, pre;
  QString caption;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    caption = d->windowTitle();
    for (int i = 0; i < listOf(d)->topLevelItemCount(); ++i) order << listOf(d)->topLevelItem(i)->text(0);
    pre = selected(d);
    screenshot(d, QStringLiteral("listselector"));
    // OK without touching the list confirms the preselected item, which is how the result becomes
    // AB.
    child<QPushButton>(d, "cmdOK")->click();
  });
  // Late-bound with a collection, as the main program calls it.
  const QVariant result = qx::com::call(u, "ShowListSelector2",
                                        {QStringLiteral("Run macro"), qx::com::toVariant(texts), QStringLiteral("AB"),
                                         true, false, true});
  EXPECT_EQ(caption, QStringLiteral("Run macro"));
  EXPECT_EQ(order, QStringList({"a", "AB", "b", "C"}));  // ignoring letter case
  EXPECT_EQ(pre, QStringList({"AB"}));                   // "a" and "b" are not inside "AB" (exact case)
  EXPECT_EQ(result.toString(), QStringLiteral("AB"));

  // Both A and AB are inside "AB".
  qx::ui::onNextModalDialog([&](QDialog* d) {
    pre = selected(d);
    child<QPushButton>(d, "cmdOK")->click();
  });
  EXPECT_EQ(u->ShowListSelector(QStringLiteral("x"), QVariant(QVariantList{"A", "AB", "B"}), QStringLiteral("AB"), true),
            QString());  // two selected: no single answer
  // B is a part of "AB" as well, so all three items are preselected once several may be selected.
  EXPECT_EQ(pre, QStringList({"A", "AB", "B"}));
}

TEST_F(ListSelectorTest, PlaceAtTheMouseAndMinimumSize) {
  Ptr<QXUtilities> u = qx::com::makePtr<QXUtilities>();
  QPoint place;
  // So near the corner the offsets would put the dialog off the screen: at 15 twips to the pixel,
  // 5 * 15 - 400 = -325 across and 75 - 600 = -525 down. The place is held at 0, 0 instead.
  qx::ui::setTestPointer(QPoint(5, 5));
  qx::ui::onNextModalDialog([&](QDialog* d) {
    place = d->pos();
    d->close();
  });
  u->ShowListSelector(QStringLiteral("x"), kTexts, QString(), false, true);
  EXPECT_EQ(place, QPoint(0, 0));

  qx::ui::setTestPointer(QPoint(400, 300));
  qx::ui::onNextModalDialog([&](QDialog* d) {
    place = d->pos();
    d->close();
  });
  u->ShowListSelector(QStringLiteral("x"), kTexts, QString(), false, true);
  // The dialog opens 400 twips left of the pointer and 600 above it. At 15 twips to the pixel that
  // is 5600 and 3900 twips, or about 373 and 260 pixels.
  EXPECT_EQ(place, QPoint(pixelsX(400 * qx::ui::twipsPerPixelX() - 400), pixelsY(300 * qx::ui::twipsPerPixelY() - 600)));
  qx::ui::setTestPointer(std::nullopt);

  QSize smallest, inner;
  QPoint ok, cancel;
  qx::ui::onNextModalDialog([&](QDialog* d) {
    // Far below the minimum, so the sizes read next are those the dialog enforces and not the ones
    // asked for.
    d->resize(10, 10);
    // Both sizes are needed: the minimum applies to the window with its frame, while the buttons
    // are placed by the area inside it.
    smallest = d->frameGeometry().size();
    inner = d->size();
    ok = child<QPushButton>(d, "cmdOK")->pos();
    cancel = child<QPushButton>(d, "cmdCancel")->pos();
    screenshot(d, QStringLiteral("listselector-minimum"));
    d->close();
  });
  u->ShowListSelector(QStringLiteral("Smallest"), kTexts, QString());
  EXPECT_EQ(smallest, QSize(pixelsX(4800), pixelsY(3465)));
  // The buttons keep fixed distances in twips from the right and lower edges, so the inner size is
  // converted back first. An inner width of 4800 twips would put OK at 4800 - 2310 = 2490 and
  // Cancel at 3625.
  const double w = qx::ui::twipsX(inner.width()), h = qx::ui::twipsY(inner.height());
  EXPECT_EQ(ok, QPoint(pixelsX(w - 2310), pixelsY(h - 370)));
  EXPECT_EQ(cancel, QPoint(pixelsX(w - 1175), pixelsY(h - 370)));
}

}  // namespace
