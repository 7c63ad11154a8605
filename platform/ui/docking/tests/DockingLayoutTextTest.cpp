// The layout text: saved and loaded it gives back the panes, tags, tab groups and floating
// frames; it travels as XML element text; damaged, cut-short and foreign texts load what
// they can, and an empty or unreadable one changes nothing.
#include "platform/ui/docking/DockingControl.h"
#include "platform/ui/docking/tests/DockingTestSupport.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

using namespace qx::ui;
using qx::com::Ptr;
using qx::ui::test::describe;

namespace {

struct PaneFacts {
  int id, tag, icon, options;
  QString title;
  bool closed, autoHidden, floating, selected;
  bool operator==(const PaneFacts&) const = default;
};

QList<PaneFacts> facts(const DockingControl& c) {
  QList<PaneFacts> out;
  for (const DockingPane* p : c.panes())
    out.append({p->Id(), p->Tag(), p->IconId(), p->Options(), p->Title(), p->Closed(), p->AutoHidden(), p->Floating(),
                p->Selected()});
  return out;
}

// A layout with every kind of place: nested splits, tab groups, a closed and an auto-hidden
// pane, a floating frame of two groups, and titles XML and the record format must survive.
Ptr<DockingControl> sample() {
  Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
  DockingPane* explorer = c->createPane(1, 260, 500, DockSide::Right);
  explorer->setTitle(QStringLiteral("Classic explorer"));
  explorer->setTag(2 | 0x10000);
  explorer->setIconId(30005);
  DockingPane* props = c->createPane(2, 260, 300, DockSide::Bottom, explorer);
  props->setTitle(QStringLiteral("Properties <of> \"A & B\"; x=1 100%"));
  props->setTag(1 | 0x10000);
  DockingPane* refBy = c->createPane(3, 260, 300, DockSide::Right);
  refBy->setTitle(QStringLiteral("Référencé par — 参照"));
  refBy->setTag(14);
  c->attachPane(refBy, props);
  props->Select();
  DockingPane* views = c->createPane(4, 220, 500, DockSide::Left);
  views->setTitle(QStringLiteral("Views\texplorer\nline two"));
  views->setTag(10 | 0x10000);
  views->setOptions(DockingPane::NoCloseButton | DockingPane::NoFloat);
  DockingPane* preview = c->createPane(5, 600, 150, DockSide::Bottom);
  preview->setTag(13);
  preview->setClosed(true);
  DockingPane* history = c->createPane(6, 600, 150, DockSide::Bottom);
  history->setTag(11 | 0x10000);
  history->Hide();
  DockingPane* output = c->createPane(7, 250, 180, DockSide::Top);
  output->setTag(3 | 0x10000);
  c->floatPane(output, QRect(700, 250, 250, 180));
  DockingPane* result = c->createPane(8, 250, 90, DockSide::Bottom, output);
  result->setTag(3);
  result->setTitle(QString());
  return c;
}

TEST(DockingLayoutText, SavedAndLoadedGivesBackTheSameLayout) {
  Ptr<DockingControl> a = sample();
  const QString text = a->saveState();
  Ptr<DockingControl> b = qx::com::makePtr<DockingControl>();
  b->createPane(99, 10, 10, DockSide::Top);  // replaced by the loaded panes
  EXPECT_TRUE(b->loadState(text)) << b->loadProblems().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(describe(*b), describe(*a));
  EXPECT_EQ(describe(*b), QStringLiteral("right:v([1],[2*,3]) left:[4] bottom:v([5],[6]) "
                                         "float(700,250,250x180):v([7],[8])"));
  EXPECT_TRUE(facts(*b) == facts(*a));
  for (const DockingPane* p : b->panes()) EXPECT_EQ(p->Handle(), 0) << "a loaded layout brings back empty panes";
  EXPECT_EQ(b->saveState(), text);
}

TEST(DockingLayoutText, TravelsAsXmlElementText) {
  const QString text = sample()->saveState();
  for (const QChar ch : text) {
    EXPECT_TRUE(ch == QLatin1Char('\n') || (ch.unicode() >= 0x20 && ch.unicode() < 0x7F)) << int(ch.unicode());
    EXPECT_TRUE(ch != QLatin1Char('<') && ch != QLatin1Char('>') && ch != QLatin1Char('&'));
  }
  QString xml;
  QXmlStreamWriter w(&xml);
  w.writeStartDocument();
  w.writeStartElement(QStringLiteral("CommandBars"));
  w.writeTextElement(QStringLiteral("DockSystemState"), text);
  w.writeEndElement();
  w.writeEndDocument();
  // Indented by a writer that pretty-prints: the lines still read.
  QString indented = xml;
  indented.replace(QStringLiteral("\n"), QStringLiteral("\n    "));
  for (const QString& doc : {xml, indented}) {
    QXmlStreamReader r(doc);
    QString back;
    while (!r.atEnd())
      if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("DockSystemState"))
        back = r.readElementText();
    Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
    EXPECT_TRUE(c->loadState(back)) << c->loadProblems().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c->saveState(), text);
  }
}

TEST(DockingLayoutText, AnEmptyOrForeignTextChangesNothing) {
  for (const QString& text : {QString(), QStringLiteral("  \n "), QStringLiteral("<xml>not a layout</xml>"),
                              QStringLiteral("QXDockLayout version=1")}) {
    Ptr<DockingControl> c = sample();
    const QString before = c->saveState();
    EXPECT_FALSE(c->LoadStateFromString(text));
    EXPECT_FALSE(c->loadProblems().isEmpty());
    EXPECT_EQ(c->saveState(), before) << text.toStdString();
  }
}

TEST(DockingLayoutText, ATextCutAnywhereLoadsWhatItStillHolds) {
  const Ptr<DockingControl> full = sample();
  const QString text = full->saveState();
  const QList<PaneFacts> all = facts(*full);
  for (qsizetype cut = 0; cut < text.size(); ++cut) {
    Ptr<DockingControl> c = qx::com::makePtr<DockingControl>();
    const bool whole = c->loadState(text.left(cut));
    ASSERT_FALSE(whole) << cut;
    // Every pane whose record survived whole comes back with its id, tag and title, and
    // every pane has a place.
    const QList<PaneFacts> got = facts(*c);
    for (qsizetype i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, all[i].id) << cut;
      EXPECT_EQ(got[i].tag, all[i].tag) << cut;
      EXPECT_EQ(got[i].title, all[i].title) << cut;
    }
    for (const DockingPane* p : c->panes()) EXPECT_NE(p->group(), nullptr) << cut;
    int placed = 0;
    for (const DockNode* g : c->layout().groups()) placed += int(g->panes.size());
    EXPECT_EQ(placed, c->Count()) << cut;
  }
}

TEST(DockingLayoutText, AnOldLayoutWithUnknownPanesAndRecordsLoadsWhatItCan) {
  // Written by another version: a pane type this program no longer has (77), an unknown
  // field and record, a group naming a pane that is not there, a pane without a place, and a
  // second left side.
  const QString text = QStringLiteral(
      "QXDockLayout version=3;\n"
      "pane n=1 id=1 tag=65538 icon=30005 closed=0 autohidden=0 title=Explorer flavour=old;\n"
      "pane n=2 id=2 tag=77 title=Gone%20tool;\n"
      "pane n=3 id=3 tag=13 closed=1;\n"
      "pane id=4 tag=1;\n"
      "frame n=1 side=right;\n"
      "group n=2 parent=1 size=260,500 panes=1,2,9 selected=2;\n"
      "splitter n=3 parent=1 ratio=0.5;\n"
      "frame n=4 side=left;\n"
      "frame n=5 side=left;\n"
      "frame n=6 side=middle;\n"
      "group n=7 parent=6 size=1,1 panes=3;\n"
      "end;\n");
  Ptr<DockingControl> c = sample();
  EXPECT_FALSE(c->loadState(text));
  EXPECT_EQ(describe(*c), QStringLiteral("right:h([1,2*],[3])"));
  EXPECT_EQ(c->Count(), 3);
  EXPECT_EQ(c->paneById(2)->Tag(), 77);
  EXPECT_EQ(c->paneById(2)->Title(), QStringLiteral("Gone tool"));
  EXPECT_TRUE(c->paneById(3)->Closed());
  const QString problems = c->loadProblems().join(QLatin1Char('\n'));
  for (const char* expected : {"line 5: a pane record", "pane 9", "unknown record \"splitter\"", "repeated side",
                               "line 12: a group record without a place", "pane 3 had no place"})
    EXPECT_TRUE(problems.contains(QLatin1String(expected))) << expected << "\n" << problems.toStdString();
}

}  // namespace
