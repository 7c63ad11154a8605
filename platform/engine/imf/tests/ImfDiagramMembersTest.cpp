// The diagram, symbol, line, colour, attribute, display-mode and image members of the IMF
// engine object, called by name as macros call them, against the store: result codes,
// by-reference outputs, texts cut at the caller's maximum and the shell's notifications.
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineData.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"
#include "platform/engine/HotspotMapFile.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/win/Folders.h"
#include "platform/win/Library.h"
#include "platform/win/Menus.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/ui/VoxDrawing.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QFile>
#include <QDir>
#include <QImage>
#include <QPicture>
#include <QXmlStreamReader>

#include <QUuid>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qx::engine;
using qx::com::makePtr;

// QString lives in the global namespace, and GoogleTest finds a printer by argument-dependent
// lookup, so this overload has to stand outside the unnamed namespace below. Without it a failed
// comparison would list the string's characters one at a time instead of showing readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The first two are diagram types, as passed to QXCreateDiagram; the others are symbol types, as
// passed to QXCreateSymbol and QXCreateLineSym. Symbol field 0 reads the type back, so a task
// named Check shows up as "Check/23" in the walk of the first test.
constexpr qint32 kProcess = 1, kEr = 70, kTask = 23, kStart = 20, kEnd = 22, kFlow = 35, kEntity = 40;

// Gives each test a fresh copy of the sample, a recording host in the shell's place and an engine
// object whose members are called by name. The engine state behind them is one instance for the
// process, so what a test leaves open or set has to be dropped in TearDown.
class ImfDiagramMembersTest : public ::testing::Test {
 protected:
  // The host is in place before the sample is opened, so what opening it reports lands in the
  // recording too. The clear() at the end throws that away, and the tests then count their own
  // calls. It has to keep the answer registered just before it: the first test still gets 7001 for
  // its first window.
  void SetUp() override {
    state().setHost(&host_);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe", &path_));
    // Windows of a shell: numbered from 7001.
    host_.answer("OpenDiagramWindowCallback", [this](QVariantList& args) {
      // The window number goes back through the by-reference argument, not through the return
      // value, and the engine uses it as the diagram's handle. The counter starts at 7000 and is
      // raised before use, so three windows in one test get 7001, 7002 and 7003.
      args[0] = ++window_;
      return QVariant(0);
    });
    host_.clear();
  }
  // The engine state was handed the address of host_, a member of this fixture. Resetting here
  // happens while host_ is still alive; left to a later moment, the state could report to an
  // object that is gone.
  void TearDown() override { state().reset(); }

  static EngineState& state() { return EngineState::instance(); }
  // Calls a member by name with its arguments by reference; the result code.
  qint32 call(const char* member, QVariantList& args) { return qx::com::call(imf_, member, args).toInt(); }
  // Takes a braced list directly, for calls whose outputs the test does not read. A named list
  // binds to the overload above instead, which is how a test gets at the values the member wrote
  // into it.
  qint32 call(const char* member, QVariantList&& args) { return qx::com::call(imf_, member, args).toInt(); }
  // Reads a field as text: the member writes it into element 3 and cuts it at max characters. A
  // failing code is reported without stopping the test, and the text left in element 3 is
  // returned, so the caller's own comparison usually fails as well.
  QString symbolField(qint32 h, qint32 s, qint32 field, qint32 max = 1024) {
    QVariantList a{h, s, field, QString(), max};
    EXPECT_EQ(call("QXGetSymbolField", a), IME_OK) << field;
    return a[3].toString();
  }
  // Flattens the recording into one line per call, so a whole conversation with the shell can be
  // compared as a list. Two members carry a distinguishing argument: SymbolEvent its fourth,
  // giving "SymbolEvent:66", and QXIsBusy its first, giving "QXIsBusy:1". value() yields an empty
  // text where a call has fewer arguments.
  QStringList shellCalls() {
    QStringList out;
    for (const auto& c : host_.calls()) {
      QString line = c.member;
      if (c.member == "SymbolEvent") line += ":" + c.arguments.value(3).toString();
      if (c.member == "QXIsBusy") line += ":" + c.arguments.value(0).toString();
      out << line;
    }
    return out;
  }

  QString path_;
  // Declared before imf_ on purpose of lifetime: members are destroyed in reverse order, so the
  // engine object is released while the host still exists.
  RecordingEngineHost host_;
  qint32 window_ = 7000;
  qx::com::Ptr<ImfEngine> imf_ = makePtr<ImfEngine>();
};

}  // namespace

// Follows one diagram from creation to a deleted copy and compares the shell's whole conversation
// at the end. Every changing, opening or closing call added in between may therefore alter that
// final list. Finding diagrams, walking symbols and asking for the current diagram leave no entry
// in it.
TEST_F(ImfDiagramMembersTest, DiagramsLiveThroughTheMembersWithTheShellsNotifications) {
  // Create in a window, draw, connect, move, resize.
  QVariantList create{"Order Check", kProcess, 0};
  ASSERT_EQ(call("QXCreateDiagram", create), IME_OK);
  const qint32 h = create[2].toInt();
  EXPECT_EQ(h, 7001);
  QVariantList s1{h, "Start", kStart, 0}, s2{h, "Check", kTask, 0};
  ASSERT_EQ(call("QXCreateSymbol", s1), IME_OK);
  ASSERT_EQ(call("qxcreatesymbol", s2), IME_OK);  // names in any case
  const qint32 a = s1[3].toInt(), b = s2[3].toInt();
  // Symbol handles have to fit in 16 bits and not be negative; the mask would change any other
  // value.
  EXPECT_EQ(a & 0xFFFF, a);
  // Element 4 is the node the line starts at, element 6 the node it ends at, and element 8
  // receives the new line's handle. The flow here runs from Start to Check.
  QVariantList line{h, "", kFlow, 0, a, 0, b, 0, 0};
  ASSERT_EQ(call("QXCreateLineSym", line), IME_OK);
  const qint32 flow = line[8].toInt();
  EXPECT_EQ(call("QXSetSymbolField", {h, b, 2, "400 200"}), IME_OK);  // LOC: bottom-right corner
  // Resizing keeps the bottom-right corner set just before and moves the top-left one. With the
  // corner at 400 200 and a size of 150 by 100, the symbol covers 250 to 400 across and 100 to 200
  // down, which is what the geometry call further down returns.
  EXPECT_EQ(call("QXSetSymbolField", {h, b, 3, "150 100"}), IME_OK);  // SIZE
  EXPECT_EQ(symbolField(h, b, 2), "400 200");
  // Resizing the node has to carry the attached line along without a further call. The point is
  // the middle of 250 to 399 and of 100 to 199, rounded down: 649 / 2 gives 324 and 299 / 2 gives
  // 149.
  EXPECT_EQ(symbolField(h, flow, 93), "324 149");  // the line's end followed to the centre
  EXPECT_EQ(symbolField(h, flow, 4), "0x0001");
  EXPECT_EQ(symbolField(h, a, 4), "0x0000");
  // Being cut is not an error: symbolField still expects IME_OK, so a caller cannot tell from the
  // code that "Check" came back as "Che".
  EXPECT_EQ(symbolField(h, b, 23, 3), "Che");  // cut at the caller's maximum
  QVariantList geometry{h, b, 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetSymbolGeometry", geometry), IME_OK);
  EXPECT_EQ(geometry.mid(2), (QVariantList{250, 100, 400, 200}));

  // Save: the id comes back; the diagram is then found by a name pattern and its type.
  QVariantList save{h, 0};
  ASSERT_EQ(call("QXSaveDiagram", save), IME_OK);
  const qint32 id = save[1].toInt();
  // Element 0 is the id to search after, with 0 for the beginning, and element 3 receives the id
  // found. The pattern also shows that case is ignored and that * stands for any ending: "order
  // CH*" finds "Order Check".
  QVariantList find{0, "order CH*", kProcess, 0};
  ASSERT_EQ(call("QXFindDiagram", find), IME_OK);
  EXPECT_EQ(find[3].toInt(), id);
  // Continues after the diagram just found, and no other name matches. The output starts at -1 so
  // that the 0 read afterwards proves the member wrote it.
  QVariantList next{id, "order CH*", kProcess, -1};
  EXPECT_EQ(call("QXFindDiagram", next), IME_DIAGFINDFAILED);
  EXPECT_EQ(next[3].toInt(), 0);  // written on failure too

  // Close and open again: the symbols walk in drawing order.
  ASSERT_EQ(call("QXCloseDiagram", {h}), IME_OK);
  QVariantList open{id, 0};
  ASSERT_EQ(call("QXOpenDiagram", open), IME_OK);
  const qint32 h2 = open[1].toInt();
  EXPECT_EQ(h2, 7002);
  QStringList walked;
  // Element 1 is the symbol id to search after and element 4 receives the next one, so copying 4
  // into 1 steps through the diagram until a call answers something other than IME_OK. The walk
  // yields ids, not handles: each must be opened with QXOpenSymbol before its fields can be read,
  // and field 42 gives the id back.
  for (QVariantList w{h2, 0, "", 0, 0}; call("QXFindSymbol", w) == IME_OK; w[1] = w[4]) {
    QVariantList o{h2, w[4], 0};
    ASSERT_EQ(call("QXOpenSymbol", o), IME_OK);
    walked << symbolField(h2, o[2].toInt(), 23) + "/" + symbolField(h2, o[2].toInt(), 0);
    EXPECT_EQ(symbolField(h2, o[2].toInt(), 42), w[4].toString());
  }
  EXPECT_EQ(walked, (QStringList{"Start/20", "Check/23", "/35"}));

  // Save as: a copy, open in a new window and current.
  QVariantList saveAs{h2, kProcess, "Order Check 2", 0, 0};
  ASSERT_EQ(call("QXSaveDiagramAs", saveAs), IME_OK);
  EXPECT_EQ(saveAs[3].toInt(), 7003);
  QVariantList current{0};
  ASSERT_EQ(call("QXGetCurrentDiagram", current), IME_OK);
  EXPECT_EQ(current[0].toInt(), 7003);
  QVariantList found{0, "Order Check 2", kProcess, 0};
  ASSERT_EQ(call("QXFindDiagram", found), IME_OK);
  EXPECT_EQ(found[3].toInt(), saveAs[4].toInt());

  // Delete the copy: gone from the store, its window closed.
  ASSERT_EQ(call("QXDeleteDiagram", {saveAs[3]}), IME_OK);
  QVariantList again{0, "Order Check 2", kProcess, 0};
  EXPECT_EQ(call("QXFindDiagram", again), IME_DIAGFINDFAILED);

  // The order is part of the contract. Opening a window is framed by QXIsBusy:1 and QXIsBusy:2,
  // with the window asked for before DiagramOpen, since its number is the handle. The same six
  // entries come back for creating, for opening and for saving as, while saving as adds no
  // DiagramSave of its own.
  EXPECT_EQ(shellCalls(),
            (QStringList{"QXIsBusy:1", "OpenDiagramWindowCallback", "ShowToolbox", "DiagramOpen", "DiagramViewChanged", "QXIsBusy:2",
                         "SymbolEvent:12", "SymbolEvent:12", "SymbolEvent:9", "SymbolEvent:64", "SymbolEvent:64", "SymbolEvent:66",
                         "SymbolEvent:66", "DiagramSave", "DiagramClose", "QXIsBusy:1", "OpenDiagramWindowCallback", "ShowToolbox",
                         "DiagramOpen", "DiagramViewChanged", "QXIsBusy:2", "QXIsBusy:1", "OpenDiagramWindowCallback",
                         "ShowToolbox", "DiagramOpen", "DiagramViewChanged", "QXIsBusy:2", "DiagramClose",
                         "AdjustForDeletedObject"}));
}

// The connection rules hold for each end of a line as it is set, and a Task keeps a name.
TEST_F(ImfDiagramMembersTest, EachLineEndKeepsTheRulesAndTasksKeepANameAsTheyAreSet) {
  QVariantList create{"Ends", kProcess, 0};
  ASSERT_EQ(call("QXCreateDiagram", create), IME_OK);
  const qint32 h = create[2].toInt();
  QVariantList end{h, "", kEnd, 0}, task{h, "Pack", kTask, 0};
  ASSERT_EQ(call("QXCreateSymbol", end), IME_OK);
  ASSERT_EQ(call("QXCreateSymbol", task), IME_OK);
  // QXCreateSymbol with a line type makes a line attached to nothing, so each end can be set and
  // checked by itself. QXCreateLineSym would set both ends in one call.
  QVariantList flow{h, "", kFlow, 0};
  ASSERT_EQ(call("QXCreateSymbol", flow), IME_OK);  // a line with both ends open
  const QVariant line = flow[3];
  // Code 6 names the start of the line and code 8 its other end. The refused call must leave the
  // start open, because the same line is attached to the task right after.
  EXPECT_EQ(call("QXConnectNodeSymToLineSym", {h, 6, end[3], line}), IME_WRONGCONNECTION);  // no flow starts at an end
  QVariantList start{h, 6, task[3], line};
  EXPECT_EQ(call("QXConnectNodeSymToLineSym", start), IME_OK);
  EXPECT_EQ(call("QXConnectNodeSymToLineSym", {h, 8, end[3], line}), IME_OK);
  // The rule holds for ends given at creation as well: the End symbol stands in the start position
  // here, and the other position is left at 0.
  EXPECT_EQ(call("QXCreateLineSym", {h, "", kFlow, 0, end[3], 0, 0, 0, 0}), IME_WRONGCONNECTION);

  // A task's name can be set at creation, through the attribute called Name and through field 23.
  // Each way refuses an empty or blank one, and the read that follows shows that the refused
  // changes left "Pack" in place.
  EXPECT_EQ(call("QXCreateSymbol", {h, "", kTask, 0}), IME_CREATENULLNAME);
  EXPECT_EQ(call("QXSetSymAttribute", {h, task[3], "Name", " "}), IME_CREATENULLNAME);
  EXPECT_EQ(call("QXSetSymbolField", {h, task[3], 23, ""}), IME_CREATENULLNAME);
  QVariantList name{h, task[3], 23, QString(), 81};
  EXPECT_EQ(call("QXGetSymbolField", name), IME_OK);
  EXPECT_EQ(name[3].toString(), "Pack");

  // A symbol's GUID (SYMFLD_GUID_FOR_ENCYCOMP), before the diagram is first stored: its own, kept
  // by the engine, not the user's to write.
  const QString guid = symbolField(h, task[3].toInt(), 124, 80);
  EXPECT_FALSE(QUuid::fromString(guid).isNull()) << guid.toStdString();
  // Two symbols of one diagram must not share a GUID. The refused write after this is followed by
  // another read, since a failing code alone would not prove that the value was kept.
  EXPECT_NE(symbolField(h, end[3].toInt(), 124, 80), guid);
  EXPECT_NE(call("QXSetSymbolField", {h, task[3], 124, "{00000000-0000-0000-0000-000000000001}"}), IME_OK);
  EXPECT_EQ(symbolField(h, task[3].toInt(), 124, 80), guid);
}

// Checks refusals against an ER diagram with two entities and a relationship between them, then
// against a diagram locked by a second session. The table's calls share the one diagram, so a
// refused call that changed something could upset the cases after it.
TEST_F(ImfDiagramMembersTest, FailuresAnswerTheirCodesAndWriteOutputs) {
  QVariantList create{"Codes", kEr, 0};
  ASSERT_EQ(call("QXCreateDiagram", create), IME_OK);
  const qint32 h = create[2].toInt();
  QVariantList e1{h, "Customer", kEntity, 0}, e2{h, "Order", kEntity, 0};
  ASSERT_EQ(call("QXCreateSymbol", e1), IME_OK);
  ASSERT_EQ(call("QXCreateSymbol", e2), IME_OK);
  // The relationship starts at Customer and ends at Order. The table relies on this: detaching
  // Order with code 6, the start, answers IME_NOCONNECTION because Order hangs on the other end.
  QVariantList rel{h, "", 41, 0, e1[3], 0, e2[3], 0, 0};
  ASSERT_EQ(call("QXCreateLineSym", rel), IME_OK);
  const qint32 line = rel[8].toInt();

  struct Case {
    const char* member;
    QVariantList args;
    qint32 rc;
  };
  // Some rows depend on earlier state. "Sales Data Model" is a duplicate because the sample
  // already holds it, and an 81-character name is already too long. "Subject Area" answers IME_OK
  // although this test never set it, while a name the type does not know answers
  // IME_DEFNOSUCHATTR.
  const Case cases[] = {
      {"QXGetDiagramField", {12345, 0, QString(), 81}, IME_DIAGBADHANDLE},
      {"QXGetSymbolField", {h, 999, 0, QString(), 81}, IME_SYMBADHANDLE},
      {"QXCreateDiagram", {"", kEr, 0}, IME_CREATENULLNAME},
      {"QXCreateDiagram", {QString(81, 'x'), kEr, 0}, IME_NAMETOOLONG},
      {"QXCreateDiagram", {"Sales Data Model", kEr, 0}, IME_DEFDUP},
      {"QXCreateSymbol", {h, "Task", kTask, 0}, IME_UNKNOWNOBJECT},  // an ER diagram holds no tasks
      {"QXConnectNodeSymToLineSym", {h, 7, e1[3], line}, IME_BADCONNECTCODE},
      {"QXDisconNodeSymFromLineSym", {h, 6, e2[3], line}, IME_NOCONNECTION},
      {"QXGetDiagramAttribute", {h, "No Such Thing", QString(), 2}, IME_DEFNOSUCHATTR},
      {"QXGetDiagramAttribute", {h, "Subject Area", QString(), 2}, IME_OK},
      {"QXGetSymAttribute", {h, e1[3], "No Such Thing", QString(), 2}, IME_DEFNOSUCHATTR},
      {"QXSetSymbolField", {h, e1[3], 2, "x y"}, IME_INVALIDVALUE},
      {"QXSetSymbolField", {h, e1[3], 42, "5"}, IME_NOPERMISSION},
      {"QXGetDiagramField", {h, 50, QString(), 81}, IME_INVALIDVALUE},
      {"QXPlaceDiagramNodes", {h, 9}, IME_INVALIDVALUE},
      {"QXOpenDiagram", {987654, 0}, IME_DIAGFINDFAILED},
      {"QXSetSymbolSelectState", {h, e1[3], 1}, IME_OK},
      {"QXCreateControl", {h, "", "", 0, "", "", 0, 0, 0, 0, 0, 0, "", 0}, IME_NOTAVAILABLE},
  };
  for (const Case& c : cases) {
    // The table is const and the members write their outputs into the list they are given, so each
    // case runs on a copy.
    QVariantList args = c.args;
    EXPECT_EQ(call(c.member, args), c.rc) << c.member << " " << args.value(1).toString().toStdString();
  }
  // A relationship may connect entities only: to a note it is refused.
  QVariantList note{h, "", 11, 0};
  ASSERT_EQ(call("QXCreateSymbol", note), IME_OK);
  EXPECT_EQ(call("QXConnectNodeSymToLineSym", {h, 8, note[3], line}), IME_WRONGCONNECTION);

  // Opening a diagram another session holds: 61, and the handle written 0.
  QVariantList save{h, 0};
  ASSERT_EQ(call("QXSaveDiagram", save), IME_OK);
  ASSERT_EQ(call("QXCloseDiagram", {h}), IME_OK);
  OpenOptions bob;
  bob.auditId = "BOB";
  // Opens the same file as a second session under another audit id and takes the diagram's lock
  // there. The session has to outlive the calls below, so it is kept in a variable of the test;
  // the diagram was closed first so that this engine no longer has it open.
  auto other = Encyclopedia::open(path_, bob);
  ASSERT_TRUE(other && other->store().lock(save[1].toInt()));
  // The handle starts at -5, so reading 0 afterwards shows that the failing call wrote its output.
  QVariantList open{save[1], -5};
  EXPECT_EQ(call("QXOpenDiagram", open), IME_DEFOPENFAILED);
  EXPECT_EQ(open[1].toInt(), 0);
  // Element 0 asks for the lock, element 1 is the stored id and element 2 receives the handle.
  // With 1 the other session's lock makes the call fail; with 0 the diagram opens without it.
  QVariantList dgx{1, save[1], 0};
  EXPECT_EQ(call("QXOpenLockDiagramDGX", dgx), IME_DEFOPENFAILED);
  dgx = {0, save[1], 0};
  EXPECT_EQ(call("QXOpenLockDiagramDGX", dgx), IME_OK);  // without the lock it opens
}

// Works mostly through the members ending in DGX, which open no window and tell the shell nothing.
// The recording is checked for being empty both after creation and at the very end, so a plain
// member used in between must not notify about this diagram either.
TEST_F(ImfDiagramMembersTest, ColoursAttributesAndDisplayModes) {
  QVariantList create{"Look", kProcess, 0};
  ASSERT_EQ(call("QXCreateDiagramDGX", create), IME_OK);  // no window, no notifications
  const qint32 h = create[2].toInt();
  EXPECT_TRUE(host_.calls().isEmpty());
  QVariantList s{h, "Check", kTask, 0};
  ASSERT_EQ(call("QXCreateSymbolDGX", s), IME_OK);
  const qint32 t = s[3].toInt();

  // A colour switched off keeps its parts.
  ASSERT_EQ(call("QXSetSymbolFillColorDGX", {h, t, 1, 10, 20, 30}), IME_OK);
  ASSERT_EQ(call("QXSetSymbolFillColorDGX", {h, t, 0, 10, 20, 30}), IME_OK);
  QVariantList fill{h, t, -1, -1, -1, -1};
  ASSERT_EQ(call("QXGetSymbolFillColorDGX", fill), IME_OK);
  EXPECT_EQ(fill.mid(2), (QVariantList{0, 10, 20, 30}));
  // The name's font colour stands apart from the font colour, which it shows until set.
  ASSERT_EQ(call("QXSetSymbolFontColor", {h, t, 1, 200, 0, 0}), IME_OK);
  QVariantList forName{h, t, 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetSymbolFontColorForName", forName), IME_OK);
  EXPECT_EQ(forName.mid(2), (QVariantList{1, 200, 0, 0}));
  ASSERT_EQ(call("QXSetSymbolFontColorForName", {h, t, 1, 0, 0, 255}), IME_OK);
  ASSERT_EQ(call("QXGetSymbolFontColorForName", forName), IME_OK);
  EXPECT_EQ(forName.mid(2), (QVariantList{1, 0, 0, 255}));
  QVariantList font{h, t, 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetSymbolFontColor", font), IME_OK);
  EXPECT_EQ(font.mid(2), (QVariantList{1, 200, 0, 0}));

  // Attributes: set, walk, length, delete.
  ASSERT_EQ(call("QXSetSymAttribute", {h, t, "Performer", "Clerk"}), IME_OK);
  ASSERT_EQ(call("QXSetSymAttributeDGX", {h, t, "Duration", "5 min"}), IME_OK);
  QStringList names;
  // Element 2 is the name to search after, empty for the beginning; the next name arrives in
  // element 3 and its value in element 5, each cut at 80. Feeding the name back steps through the
  // attributes in the order in which they were set.
  for (QVariantList w{h, t, "", QString(), 80, QString(), 80}; call("QXFindSymAttrNameAndValue", w) == IME_OK; w[2] = w[3])
    names << w[3].toString() + "=" + w[5].toString();
  EXPECT_EQ(names, (QStringList{"Performer=Clerk", "Duration=5 min"}));
  // The length counts characters of the stored value: "5 min" gives 5, the space included. A
  // caller can use it to choose the maximum for reading.
  QVariantList length{h, t, "Duration", 0};
  ASSERT_EQ(call("QXGetSymAttributeLength", length), IME_OK);
  EXPECT_EQ(length[3].toInt(), 5);
  ASSERT_EQ(call("QXDeleteSymAttribute", {h, t, "Duration"}), IME_OK);
  EXPECT_EQ(call("QXDeleteSymAttribute", {h, t, "Duration"}), IME_DEFNOSUCHATTR);

  // Display modes: the metamodel's default for tasks on process diagrams, then the
  // diagram's own, then the symbol's.
  QVariantList mode{h, 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetNextDisplayModeForDiagramDGX", mode), IME_OK);
  EXPECT_EQ(mode.mid(2), (QVariantList{kTask, 1, 0}));
  // The switch given as 1 comes back as -1, the number Basic uses for True, while 3, 4 and 5 come
  // back unchanged. The same conversion shows for the symbol's own mode below, set with 1, 7, 8
  // and read as -1, 7, 8.
  ASSERT_EQ(call("QXSetDisplayModeForDiagram4DGX", {h, kTask, kProcess, 1, 3, 4, 5}), IME_OK);
  QVariantList four{h, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetNextDisplayModeForDiagram4DGX", four), IME_OK);
  EXPECT_EQ(four.mid(3), (QVariantList{kTask, kProcess, -1, 3, 4, 5}));
  ASSERT_EQ(call("QXSetDisplayModeForSymbolDGX", {h, t, 1, 7, 8}), IME_OK);
  QVariantList sym{h, t, 0, 0, 0};
  ASSERT_EQ(call("QXGetDisplayModeForSymbolDGX", sym), IME_OK);
  EXPECT_EQ(sym.mid(2), (QVariantList{-1, 7, 8}));

  // Saved and saved as under a new name: found by name and type.
  QVariantList save{h, 0};
  ASSERT_EQ(call("QXSaveDiagramDGX", save), IME_OK);
  // Saving as hands back a second handle in element 3. Closing that one leaves the first diagram
  // open, and the copy is then found in the store by name and type.
  QVariantList copy{h, kProcess, "Look Copy", 0};
  ASSERT_EQ(call("QXSaveDiagramAsDGX", copy), IME_OK);
  ASSERT_EQ(call("QXCloseDiagramDGX", {copy[3]}), IME_OK);
  QVariantList found{0, "Look Copy", kProcess, 0};
  EXPECT_EQ(call("QXFindDiagram", found), IME_OK);
  EXPECT_TRUE(host_.calls().isEmpty());
}

// Draws a sample diagram to several kinds of file. Some members work on the open diagram's handle
// and others on the stored id kept in open[0]; mixing the two up would name a diagram that is not
// there.
TEST_F(ImfDiagramMembersTest, ImagesOfADiagram) {
  ModelStore& store = state().encyclopedia()->store();
  QVariantList open{store.findByName(kDiagramClass, kEr, "Sales Data Model"), 0};
  ASSERT_EQ(call("QXOpenDiagramDGX", open), IME_OK);
  const qint32 h = open[1].toInt();
  QVariantList extent{h, 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetDiagramGeometry", extent), IME_OK);
  const qint32 left = extent[1].toInt(), top = extent[2].toInt(), right = extent[3].toInt(), bottom = extent[4].toInt();
  EXPECT_GT(right - left, 700);
  const QString bmp = qx::test::testRoot() + "/d.tmp";
  // The first four numbers are the part of the diagram to draw and the next two the size of the
  // picture. 4000 by 4000 is refused as too big, so the call after it asks for half the diagram's
  // extent, whole numbers rounded down.
  EXPECT_EQ(call("QXCreateDiagramBitMap", {h, left, top, right, bottom, 4000, 4000, bmp}), IME_BITMAPTOOBIG);
  ASSERT_EQ(call("QXCreateDiagramBitMap", {h, left, top, right, bottom, (right - left) / 2, (bottom - top) / 2, bmp}), IME_OK);
  QFile f(bmp);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // A Windows bitmap starts with the letters BM. The file is named .tmp, so the check does not
  // rest on its suffix, and the reader below is told the format outright.
  EXPECT_EQ(f.read(2), "BM");
  EXPECT_EQ(QImage(bmp, "BMP").width(), (right - left) / 2);
  const QString svg = qx::test::testRoot() + "/d.svg";
  ASSERT_EQ(call("QXDiagramToSVG", {h, svg}), IME_OK);
  EXPECT_TRUE(QFile::exists(svg));
  QVariantList meta{open[0], 0, 0, 0};
  ASSERT_EQ(call("QXGetDiagramMetaFile", meta), IME_OK);
  EXPECT_NE(meta[1].toInt(), 0);
  // The member only proposes a name with the wanted suffix. It must not create the file, which the
  // last of these checks makes sure of.
  QVariantList name{path_, "png", QString(), 1024};
  ASSERT_EQ(call("QXGeneratePictureFileName", name), IME_OK);
  EXPECT_TRUE(name[2].toString().endsWith(".png"));
  EXPECT_FALSE(QFile::exists(name[2].toString()));

  // The stored diagram as a picture file with its header, at full size and at half size with a
  // border; the picture read back has the header's size. A name longer than the caller's
  // maximum writes nothing; a diagram that is not there is refused.
  QVariantList full{open[0], 0, 100, 0, 0, QString(), 260, QString(), 80};
  ASSERT_EQ(call("QXDiagramToMetaAndHdr", full), IME_OK);
  // This member takes one argument more before its outputs, so the file name and the header stand
  // at 6 and 8 instead of 5 and 7. The loop below picks them accordingly.
  QVariantList half{open[0], 0, 50, 0, 0, 1, QString(), 260, QString(), 80};
  ASSERT_EQ(call("QXDiagramToMetaAndHdrxqq", half), IME_OK);
  for (const auto& [file, header] : {std::pair{full[5].toString(), full[7].toString()}, std::pair{half[6].toString(), half[8].toString()}}) {
    QPicture picture;
    EXPECT_TRUE(file.startsWith(qx::win::GetTempPath())) << file.toStdString();
    ASSERT_TRUE(picture.load(file)) << file.toStdString();
    const QRect r = picture.boundingRect();
    // The header holds left, top, right and bottom. The right and bottom are computed as left plus
    // width and top plus height, because QRect::right() and bottom() give the last pixel inside,
    // one less than that.
    EXPECT_EQ(header, QStringLiteral("%1 %2 %3 %4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height()));
    EXPECT_GT(r.width(), 100);
    QFile::remove(file);
  }
  // Section 2 is the third number of the header, the right edge. At full size it should be about
  // twice the one at 50 percent; a difference of up to 4 is allowed, since halving rounds and the
  // smaller picture also has a border.
  EXPECT_NEAR(full[7].toString().section(' ', 2, 2).toInt(), 2 * half[8].toString().section(' ', 2, 2).toInt(), 4);
  // The temporary folder may already hold pictures from elsewhere, so the refused calls are judged
  // by comparing its listing before and after, not by expecting it to be empty.
  const QStringList before = QDir(qx::win::GetTempPath()).entryList({"QX_*.qpic"});
  // With a maximum of 3 no full file name fits. Unlike the texts that are cut, a file name is not
  // shortened, as it would name another file; both outputs stay "keep".
  QVariantList tooLong{open[0], 0, 100, 0, 0, "keep", 3, "keep", 80};
  EXPECT_EQ(call("QXDiagramToMetaAndHdr", tooLong), IME_RETURNFILENAMETOOLONG);
  EXPECT_EQ(tooLong.mid(5, 3), (QVariantList{"keep", 3, "keep"}));
  QVariantList missing{999999, 0, 100, 0, 0, "keep", 260, "keep", 80};
  EXPECT_NE(call("QXDiagramToMetaAndHdr", missing), IME_OK);
  EXPECT_EQ(QDir(qx::win::GetTempPath()).entryList({"QX_*.qpic"}), before);
}

// A DGX drawing file appended to a stored sketch opened without a window: the sketch's drawing
// keeps its own elements and gains the file's, numbered after them with their connector
// following; refusals leave the drawing as it was.
TEST_F(ImfDiagramMembersTest, DrawingFileAppendedToASketch) {
  Encyclopedia& ency = *state().encyclopedia();
  const qint32 sketch = ency.store().findByName(kDiagramClass, 80, "Order Desk Layout");
  ASSERT_GT(sketch, 0);
  const QString stored = ModelStore::dgxFileName(sketch);
  // Reads and parses the drawing from the encyclopedia's stored file at each call, so the
  // comparisons below see what is stored and not what an open diagram holds in memory.
  const auto drawing = [&] {
    QByteArray data;
    qx::ui::VoxDrawing d;
    QString why;
    EXPECT_TRUE(ency.files().read(stored, &data));
    EXPECT_TRUE(qx::ui::readVoxDrawing(data, &d, &why)) << why.toStdString();
    return d;
  };
  const qx::ui::VoxDrawing before = drawing();
  // The numbers expected after the append rest on this count: with six elements in the sketch, the
  // two added ones must become 7 and 8.
  ASSERT_EQ(before.elements.size(), 6);

  const QString file = qx::test::testRoot() + "/extra.dgx";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file numbers its elements from 1 again, and its connector refers to shape 1. Appended, the
  // shape becomes 7 and the connector 8, and both ends of the connector must be rewritten to 7;
  // left at 1 they would point at an element of the sketch.
  f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drawing version=\"1\">\n"
          "<Shape id=\"1\" kind=\"ellipse\" x=\"500\" y=\"40\" width=\"100\" height=\"60\">Courier</Shape>\n"
          "<Connector id=\"2\" from=\"1\" to=\"1\">waits</Connector>\n</Drawing>\n");
  f.close();
  const QString bad = qx::test::testRoot() + "/bad.dgx";
  QFile b(bad);
  ASSERT_TRUE(b.open(QIODevice::WriteOnly));
  b.write("<Drawing version=\"1\"><Shape id=\"x\"/></Drawing>");
  b.close();

  // Opened with 0 in the first element, so without the lock. Appending changes the stored drawing
  // and is therefore refused with IME_NOPERMISSION; the same diagram is opened again with the lock
  // for the calls that follow.
  QVariantList readOnly{0, sketch, 0};
  ASSERT_EQ(call("QXOpenLockDiagramDGX", readOnly), IME_OK);
  EXPECT_EQ(call("QXDiagramAppendDGX", {readOnly[2], file}), IME_NOPERMISSION);
  ASSERT_EQ(call("QXCloseDiagramDGX", {readOnly[2]}), IME_OK);
  QVariantList open{1, sketch, 0};
  ASSERT_EQ(call("QXOpenLockDiagramDGX", open), IME_OK);
  const qint32 h = open[2].toInt();
  EXPECT_EQ(call("QXDiagramAppendDGX", {h, qx::test::testRoot() + "/none.dgx"}), IME_FILENOTFOUND);
  EXPECT_EQ(call("QXDiagramAppendDGX", {h, bad}), IME_PARSEERROR);
  EXPECT_EQ(call("QXDiagramAppendDGX", {12345, file}), IME_DIAGBADHANDLE);
  EXPECT_EQ(drawing(), before);
  ASSERT_EQ(call("QXDiagramAppendDGX", {h, file}), IME_OK);
  // Read while the diagram is still open and with no save call before it: the append itself writes
  // the drawing to the store.
  const qx::ui::VoxDrawing after = drawing();
  ASSERT_EQ(after.elements.size(), 8);
  EXPECT_EQ(after.elements.mid(0, 6), before.elements);
  EXPECT_EQ(after.elements[6].id, 7);
  EXPECT_EQ(after.elements[6].text, "Courier");
  EXPECT_EQ(after.elements[7].id, 8);
  EXPECT_EQ(after.elements[7].from, 7);
  EXPECT_EQ(after.elements[7].to, 7);
  ASSERT_EQ(call("QXCloseDiagramDGX", {h}), IME_OK);

  // A diagram of a type without a drawing refuses it.
  QVariantList process{1, ency.store().findByName(kDiagramClass, kEr, "Sales Data Model"), 0};
  ASSERT_EQ(call("QXOpenLockDiagramDGX", process), IME_OK);
  EXPECT_EQ(call("QXDiagramAppendDGX", {process[2], file}), IME_BADOBJECTCLASS);
}

// The hotspot map written by the engine in one call is the map read field by field through the
// members by name, for a diagram of nodes, a line and a note that stands for no definition, and
// for a stored diagram of the sample, at several extents and scales.
TEST_F(ImfDiagramMembersTest, HotspotMapInOneCallEqualsTheMapReadFieldByField) {
  QVariantList create{"Hotspots", kEr, 0};
  ASSERT_EQ(call("QXCreateDiagram", create), IME_OK);
  const qint32 made = create[2].toInt();
  QVariantList e1{made, "Customer", kEntity, 0}, e2{made, "Order", kEntity, 0}, note{made, "", 11, 0};
  ASSERT_EQ(call("QXCreateSymbol", e1), IME_OK);
  ASSERT_EQ(call("QXCreateSymbol", e2), IME_OK);
  ASSERT_EQ(call("QXCreateSymbol", note), IME_OK);
  QVariantList rel{made, "", 41, 0, e1[3], 0, e2[3], 0, 0};
  ASSERT_EQ(call("QXCreateLineSym", rel), IME_OK);
  // Moves the second entity well away from the first, so that the relationship between them has an
  // extent to be mapped and scaled.
  ASSERT_EQ(call("QXSetSymbolField", {made, e2[3], 2, "900 700"}), IME_OK);
  QVariantList definition{made, note[3], -1};
  EXPECT_EQ(call("QXGetSymbolDefinition", definition), IME_DEFFINDFAILED) << "the note stands for no definition";

  ModelStore& store = state().encyclopedia()->store();
  QVariantList open{store.findByName(kDiagramClass, kEr, "Sales Data Model"), 0};
  ASSERT_EQ(call("QXOpenDiagram", open), IME_OK);
  const qint32 stored = open[1].toInt();

  struct Case {
    const char* what;
    qint32 handle;
    qint32 left, top;
    QVariant scale;
    int lines;  // Symbol elements at least
  };
  // The made diagram has two entities, a note and a relationship, hence at least 4 Symbol
  // elements; the note counts although it depicts no definition. The minimum keeps two empty maps
  // from passing as equal.
  const Case cases[] = {
      {"made, full size", made, 0, 0, 1.0, 4},
      {"made, moved and halved", made, 40, 60, 0.5, 4},
      {"made, a scale given as text", made, -15, 7, "0.37", 4},
      {"stored, full size", stored, 0, 0, 1.0, 5},
      {"stored, reduced", stored, 100, 80, 0.2734375, 5},
  };
  const QString folder = qx::test::testRoot() + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString byEngine = folder + "engine.hsp", byFields = folder + "fields.hsp";
    // Removed before each case, so a call that answers IME_OK without writing cannot pass on the
    // file of the case before.
    QFile::remove(byEngine);
    ASSERT_EQ(call("QXWriteHotspotMap", {c.handle, c.left, c.top, c.scale, byEngine}), IME_OK);
    // This reader fetches the same data by calling the engine object's members by name, so the two
    // maps come from separate paths. They are compared byte for byte, which makes the order of
    // elements and the form of numbers part of the agreement.
    ImfHotspotReader reader{qx::com::ObjectRef(imf_)};
    ASSERT_TRUE(writeHotspotMapFile(reader, c.handle, c.left, c.top, c.scale.toDouble(), byFields));
    QFile a(byEngine), b(byFields);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray map = a.readAll();
    EXPECT_EQ(map, b.readAll());
    EXPECT_GE(map.count("<Symbol "), c.lines) << map.toStdString();
  }

  // Failures: nothing written.
  const QString file = folder + "failed.hsp";
  struct Failure {
    const char* what;
    QVariantList args;
    qint32 rc;
  };
  const Failure failures[] = {
      {"no such diagram", {12345, 0, 0, 1.0, file}, IME_DIAGBADHANDLE},
      {"no file name", {made, 0, 0, 1.0, QString()}, IME_INVALIDOUTPUTFILE},
      {"a scale that is no number", {made, 0, 0, "half", file}, IME_BADPARAMETER},
      {"a folder that does not exist", {made, 0, 0, 1.0, folder + "none/x.hsp"}, IME_UNABLETOWRITEOUTPUT},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    QVariantList args = f.args;
    EXPECT_EQ(call("QXWriteHotspotMap", args), f.rc);
    EXPECT_FALSE(QFile::exists(file));
  }
  // The injector is one shared instance, so it has to be cleared before anything else runs. The
  // call is checked with EXPECT and not ASSERT, so that clear() is reached even when the code is
  // wrong.
  FaultInjector::instance().failCall(QString::fromLatin1(kHotspotElementFault), 1, 2);
  EXPECT_EQ(call("QXWriteHotspotMap", {made, 0, 0, 1.0, file}), IME_UNABLETOWRITEOUTPUT);
  FaultInjector::instance().clear();
  EXPECT_FALSE(QFile::exists(file)) << "an element that could not be made saves nothing";
}

TEST_F(ImfDiagramMembersTest, TreesOfConnectedSymbols) {
  ModelStore& store = state().encyclopedia()->store();
  QVariantList open{store.findByName(kDiagramClass, kEr, "Sales Data Model"), 0};
  ASSERT_EQ(call("QXOpenDiagramDGX", open), IME_OK);
  const qint32 h = open[1].toInt();
  QVariantList find{h, 0, "Customer", 0, 0};
  ASSERT_EQ(call("QXFindSymbol", find), IME_OK);
  QVariantList sym{h, find[4], 0};
  ASSERT_EQ(call("QXOpenSymbol", sym), IME_OK);
  // Element 1 is the handle of the symbol to start from and element 2 receives the tree. The tree
  // is grown along the lines of the diagram, which makes the starting symbol its root.
  QVariantList tree{h, sym[2], 0};
  ASSERT_EQ(call("QXCreateTreeSymbolConnected", tree), IME_OK);
  const qint32 t = tree[2].toInt();
  // Pre-order: Customer, Order, then what hangs off Order (Order Line, Product, Invoice, Payment).
  QStringList names;
  QList<qint32> depths;
  // Element 1 is the node to go on from, 0 for the beginning, and element 2 receives the next one.
  // Node field 23 gives the symbol's name and the long value 2 the depth, counted from 0 at the
  // root.
  for (QVariantList w{t, 0, 0}; call("QXGetNextTreeNode", w) == IME_OK; w[1] = w[2]) {
    QVariantList f{t, w[2], 23, QString(), 80};
    ASSERT_EQ(call("QXGetNodeField", f), IME_OK);
    names << f[3].toString();
    QVariantList depth{t, w[2], 2, 0};
    ASSERT_EQ(call("QXGetNodeLong", depth), IME_OK);
    depths << depth[3].toInt();
  }
  EXPECT_EQ(names, (QStringList{"Customer", "Order", "Order Line", "Product", "Invoice", "Payment"}));
  // Read with the names: Order Line and Invoice both hang off Order at depth 2, Product off Order
  // Line and Payment off Invoice at depth 3. Pre-order finishes the Order Line branch before it
  // starts on Invoice.
  EXPECT_EQ(depths, (QList<qint32>{0, 1, 2, 3, 2, 3}));
  // The second node was reached by the Customer-Order relationship.
  QVariantList root{t, 0, 0};
  // With node 0 the member answers the first node at the top of the tree; with a node it answers
  // that node's first child. Two calls thus lead from the tree to Customer and on to Order.
  ASSERT_EQ(call("QXGetChildHead", root), IME_OK);
  QVariantList child{t, root[2], 0};
  ASSERT_EQ(call("QXGetChildHead", child), IME_OK);
  QVariantList conn{child[2], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(call("QXOpenConnectedNodeNode", conn), IME_OK);
  EXPECT_EQ(conn[2].toInt() & 0xFFFF, conn[2].toInt());
  EXPECT_EQ(conn[4].toInt(), 4);  // the relationship's "many" end is at Order
  EXPECT_EQ(conn[8].toInt(), 1);
  // Hand-made nodes keep their own fields and properties.
  QVariantList added{t, child[2], 0};
  ASSERT_EQ(call("QXInsertAfterNode", added), IME_OK);
  ASSERT_EQ(call("QXSetNodeProperty", {t, added[2], "Note", "mine"}), IME_OK);
  // Property names are matched without regard to case, "note" finding "Note", and the value is cut
  // at the maximum of 2, turning "mine" into "mi".
  QVariantList prop{t, added[2], "note", QString(), 2};
  ASSERT_EQ(call("QXGetNodeProperty", prop), IME_OK);
  EXPECT_EQ(prop[3].toString(), "mi");
  QVariantList parent{t, added[2], 0};
  ASSERT_EQ(call("QXGetParentNode", parent), IME_OK);
  EXPECT_EQ(parent[2].toInt(), root[2].toInt());
  // A deleted node's handle goes dead and answers IME_NULLHANDLE, and so does the handle of a
  // destroyed tree. A second QXDestroyTree is thus refused with a code.
  ASSERT_EQ(call("QXDeleteNode", {t, child[2]}), IME_OK);
  QVariantList gone{t, child[2], 23, QString(), 80};
  EXPECT_EQ(call("QXGetNodeField", gone), IME_NULLHANDLE);
  ASSERT_EQ(call("QXDestroyTree", {t}), IME_OK);
  EXPECT_EQ(call("QXDestroyTree", {t}), IME_NULLHANDLE);
}

TEST_F(ImfDiagramMembersTest, CommentsAndObjectivesAttachToNodesAndAreStoredWithTheDiagram) {
  ModelStore& store = state().encyclopedia()->store();
  const qint32 diagramId = store.findByName(kDiagramClass, kEr, "Sales Data Model");
  // Both are ordinary definitions of the sample. What makes one a comment or an objective is the
  // member that attaches it, and the table attaches this same definition in both roles.
  const qint32 comment = store.findByName(kDefinitionClass, 30, "Product");
  const qint32 objective = store.findByName(kDefinitionClass, 10, "Order to Cash");
  ASSERT_TRUE(diagramId && comment && objective);
  QVariantList open{diagramId, 0};
  ASSERT_EQ(call("QXOpenDiagram", open), IME_OK);
  const qint32 h = open[1].toInt();
  QVariantList find{h, 0, "Customer", 0, 0};
  ASSERT_EQ(call("QXFindSymbol", find), IME_OK);
  QVariantList opened{h, find[4], 0};
  ASSERT_EQ(call("QXOpenSymbol", opened), IME_OK);
  // The handle serves the calls on this opened diagram. The id is what the store's relations are
  // kept under, and it still names the symbol after the diagram is closed and opened again.
  const qint32 customer = opened[2].toInt(), customerId = find[4].toInt();
  QVariantList lineFind{h, 0, "", 41, 0};
  ASSERT_EQ(call("QXFindSymbol", lineFind), IME_OK);
  QVariantList lineOpen{h, lineFind[4], 0};
  ASSERT_EQ(call("QXOpenSymbol", lineOpen), IME_OK);
  const qint32 line = lineOpen[2].toInt();

  struct Case {
    const char* member;
    QVariantList args;
    qint32 rc;
    bool changes;  // a symbol event 66 is heard
  };
  // The rows run in order and build on each other. Comments and objectives are separate lists: the
  // definition held as a comment can also be attached as an objective and detached from there, and
  // detaching the objective as a comment answers IME_NORELATION. After the last row one comment
  // and one objective remain, which the save below must store.
  const Case cases[] = {
      {"QXAttachCommentToSymbol", {h, customer, comment}, IME_OK, true},
      {"QXAttachCommentToSymbol", {h, customer, comment}, IME_OK, false},  // already there: nothing changes
      {"QXAttachObjectiveToSymbol", {h, customer, objective}, IME_OK, true},
      {"QXAttachObjectiveToSymbol", {h, customer, comment}, IME_OK, true},
      {"QXDetachObjectiveFromSymbol", {h, customer, comment}, IME_OK, true},
      {"QXDetachObjectiveFromSymbol", {h, customer, comment}, IME_NORELATION, false},
      {"QXDetachCommentFromSymbol", {h, customer, objective}, IME_NORELATION, false},
      {"QXAttachCommentToSymbol", {h, line, comment}, IME_INVALIDVALUE, false},  // lines take none
      {"QXAttachCommentToSymbol", {h, customer, 0}, IME_NULLDDID, false},
      {"QXAttachCommentToSymbol", {h, customer, diagramId}, IME_DEFFINDFAILED, false},  // not a definition
      {"QXAttachObjectiveToSymbol", {h, customer, 987654}, IME_DEFFINDFAILED, false},
      {"QXAttachObjectiveToSymbol", {h, 999, objective}, IME_SYMBADHANDLE, false},
      {"QXDetachCommentFromSymbol", {12345, customer, comment}, IME_DIAGBADHANDLE, false},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the list compared afterwards holds this one member's
    // notifications. Attaching what is already there answers IME_OK yet must stay silent, which
    // the code alone would not show.
    host_.clear();
    QVariantList args = c.args;
    EXPECT_EQ(call(c.member, args), c.rc) << c.member << " " << args.value(2).toInt();
    EXPECT_EQ(shellCalls(), c.changes ? QStringList{"SymbolEvent:66"} : QStringList{}) << c.member;
  }

  // Saved as the symbol's relations: explained by the comment, partly fulfilling the objective.
  QVariantList save{h, 0};
  ASSERT_EQ(call("QXSaveDiagram", save), IME_OK);
  EXPECT_EQ(store.related(kRelExplainedBy, customerId), QList<qint32>{comment});
  EXPECT_EQ(store.related(kRelPartlyFulfils, customerId), QList<qint32>{objective});
  // The relation type one above is the same relation seen from the other side: asked from the
  // comment, it answers the symbol.
  EXPECT_EQ(store.related(kRelExplainedBy + 1, comment), QList<qint32>{customerId});

  // Detached and saved: gone from the store; what stays is read back on the next open.
  ASSERT_EQ(call("QXDetachCommentFromSymbol", {h, customer, comment}), IME_OK);
  ASSERT_EQ(call("QXSaveDiagram", save), IME_OK);
  EXPECT_TRUE(store.related(kRelExplainedBy, customerId).isEmpty());
  ASSERT_EQ(call("QXCloseDiagram", {h}), IME_OK);
  QVariantList dgx{diagramId, 0};
  ASSERT_EQ(call("QXOpenDiagramDGX", dgx), IME_OK);
  const qint32 d = dgx[1].toInt();
  // A pointer into the open document. It serves for the checks and the handle before the document
  // is changed again; after the attaching and saving below, the symbol is looked up anew by its
  // id.
  const DiagramSymbol* s = state().diagram(d)->document.symbolById(customerId);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->commentIds.isEmpty());
  EXPECT_EQ(s->objectiveIds, QList<qint32>{objective});

  // A comment whose definition is deleted before the save is dropped; the save goes through.
  ItemRecord note;
  ASSERT_TRUE(store.prepareNew(kDefinitionClass, 30, "Passing Remark", &note));
  ASSERT_TRUE(store.save(note));
  const qint32 ddFound = s->handle;
  ASSERT_EQ(call("QXAttachCommentToSymbolDGX", {d, ddFound, note.item.ddId}), IME_OK);
  ASSERT_EQ(call("QXAttachCommentToSymbolDGX", {d, ddFound, comment}), IME_OK);
  // The definition goes from the store while the open diagram still lists it as a comment. The
  // save must drop that one and keep the other, both in the stored relations and in the document
  // in memory.
  ASSERT_TRUE(store.deleteDeep(note.item.ddId));
  QVariantList saveDgx{d, 0};
  ASSERT_EQ(call("QXSaveDiagramDGX", saveDgx), IME_OK);
  EXPECT_EQ(store.related(kRelExplainedBy, customerId), QList<qint32>{comment});
  EXPECT_EQ(state().diagram(d)->document.symbolById(customerId)->commentIds, QList<qint32>{comment});
}

// Changes to a symbol already stored are written by the next save, whichever member made them.
TEST_F(ImfDiagramMembersTest, ChangesToStoredSymbolsAreSaved) {
  ModelStore& store = state().encyclopedia()->store();
  const qint32 diagramId = store.findByName(kDiagramClass, kEr, "Sales Data Model");
  QVariantList open{diagramId, 0};
  ASSERT_EQ(call("QXOpenDiagram", open), IME_OK);
  const qint32 h = open[1].toInt();
  QVariantList find{h, 0, "Order", 0, 0};
  ASSERT_EQ(call("QXFindSymbol", find), IME_OK);
  QVariantList sym{h, find[4], 0};
  ASSERT_EQ(call("QXOpenSymbol", sym), IME_OK);
  ASSERT_EQ(call("QXSetSymbolFillColor", {h, sym[2], 1, 10, 20, 30}), IME_OK);
  // The diagram is made the child of its own symbol merely because its id is at hand. The child is
  // stored as a relation of the symbol and is read back from the store at the end.
  ASSERT_EQ(call("QXSetSymbolChild", {h, sym[2], diagramId}), IME_OK);
  QVariantList save{h, 0};
  ASSERT_EQ(call("QXSaveDiagram", save), IME_OK);
  ASSERT_EQ(call("QXCloseDiagram", {h}), IME_OK);
  // Closed and opened again, so the colour read below comes from the store and not from the
  // document that was edited. The symbol's id from the first search still finds it, while its
  // handle has to be fetched anew.
  QVariantList again{diagramId, 0};
  ASSERT_EQ(call("QXOpenDiagramDGX", again), IME_OK);
  QVariantList reopened{again[1], find[4], 0};
  ASSERT_EQ(call("QXOpenSymbolDGX", reopened), IME_OK);
  QVariantList fill{again[1], reopened[2], 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetSymbolFillColorDGX", fill), IME_OK);
  EXPECT_EQ(fill.mid(2), (QVariantList{1, 10, 20, 30}));
  EXPECT_EQ(store.related(kRelShowTo, find[4].toInt()), QList<qint32>{diagramId});
}

TEST_F(ImfDiagramMembersTest, TreesParsedFromPropertiesAndReadFromTheStore) {
  ModelStore& store = state().encyclopedia()->store();
  // Pre-order walk of a tree: "name/depth" of each node (definition field 7, or symbol field 23).
  auto walk = [&](qint32 t, qint32 field = 7) {
    QStringList out;
    for (QVariantList w{t, 0, 0}; call("QXGetNextTreeNode", w) == IME_OK; w[1] = w[2]) {
      QVariantList f{t, w[2], field, QString(), 80}, depth{t, w[2], 2, 0};
      EXPECT_EQ(call("QXGetNodeField", f), IME_OK);
      EXPECT_EQ(call("QXGetNodeLong", depth), IME_OK);
      out << f[3].toString() + "/" + depth[3].toString();
    }
    return out;
  };
  const qint32 customerId = store.findByName(kDefinitionClass, 30, "Customer");
  QVariantList def{customerId, 0};
  ASSERT_EQ(call("QXOpenDefinition", def), IME_OK);
  const qint32 customer = def[1].toInt();

  // A list property: one node per item it names, with the item's fields and properties.
  QVariantList parsed{customer, "Attributes", 0, 0};
  ASSERT_EQ(call("QXCreateTreeParseDef", parsed), IME_OK);
  const qint32 t = parsed[3].toInt();
  EXPECT_EQ(walk(t), (QStringList{"Customer.Number/0", "Customer.Name/0", "Customer.Credit Limit/0"}));
  QVariantList first{t, 0, 0};
  ASSERT_EQ(call("QXGetChildHead", first), IME_OK);
  const qint32 n = first[2].toInt();
  // For a node that stands for an item, field 8 is the name of its type and field 4 its id as
  // text; a property such as Domain is read from the item itself.
  QVariantList typeName{t, n, 8, QString(), 80}, id{t, n, 4, QString(), 20}, domain{t, n, "Domain", QString(), 80};
  ASSERT_EQ(call("QXGetNodeField", typeName), IME_OK);
  ASSERT_EQ(call("QXGetNodeField", id), IME_OK);
  ASSERT_EQ(call("QXGetNodeProperty", domain), IME_OK);
  EXPECT_EQ(typeName[3].toString(), "Attribute");
  EXPECT_EQ(id[3].toString().toInt(), store.findByName(kDefinitionClass, 31, "Customer.Number"));
  EXPECT_EQ(domain[3].toString(), "Identifier");
  // Parsing a node of that tree parses the item it stands for.
  QVariantList ofNode{n, "Domain", 0, 0};
  ASSERT_EQ(call("QXCreateTreeParseNode", ofNode), IME_OK);
  EXPECT_EQ(walk(ofNode[3].toInt()), QStringList{"Identifier/0"});

  // Following the references: each item once on a path (a cycle of supertypes ends).
  for (const auto& [entity, super] : {std::pair{"Order Line", "Order"}, std::pair{"Order", "Order Line"}}) {
    ItemRecord r;
    ASSERT_TRUE(store.read(store.findByName(kDefinitionClass, 30, entity), &r));
    r.properties.set("Supertype", super);
    ASSERT_TRUE(store.save(r));
  }
  QVariantList line{store.findByName(kDefinitionClass, 30, "Order Line"), 0};
  ASSERT_EQ(call("QXOpenDefinition", line), IME_OK);
  // From Order Line the property names Order, at depth 0, and Order names Order Line, at depth 1.
  // That one names Order again, which is already on the path, so the branch ends. The entity
  // parsed from is not on the path itself and may appear once. Without following, Order alone
  // remains.
  QVariantList followed{line[1], "Supertype", 1, 0}, flat{line[1], "Supertype", 0, 0};
  ASSERT_EQ(call("QXCreateTreeParseDef", followed), IME_OK);
  ASSERT_EQ(call("QXCreateTreeParseDef", flat), IME_OK);
  EXPECT_EQ(walk(followed[3].toInt()), (QStringList{"Order/0", "Order Line/1"}));
  EXPECT_EQ(walk(flat[3].toInt()), QStringList{"Order/0"});

  // Text properties give a node per non-blank line; a hand-made node parses its own property.
  QVariantList text{customer, "Description", 0, 0};
  ASSERT_EQ(call("QXCreateTreeParseDef", text), IME_OK);
  EXPECT_EQ(walk(text[3].toInt()), QStringList{"A person or company that buys from us./0"});
  QVariantList own{0}, added{0, 0, 0};
  ASSERT_EQ(call("QXCreateTree", own), IME_OK);
  added[0] = own[0];
  ASSERT_EQ(call("QXInsertAfterNode", added), IME_OK);
  // The text holds an empty line and spaces around "two". The empty line gives no node and the
  // spaces are trimmed, so three nodes remain.
  ASSERT_EQ(call("QXSetNodeProperty", {own[0], added[2], "Steps", "one\r\n\r\n  two \r\nthree"}), IME_OK);
  QVariantList steps{added[2], "Steps", 0, 0};
  ASSERT_EQ(call("QXCreateTreeParseNode", steps), IME_OK);
  EXPECT_EQ(walk(steps[3].toInt()), (QStringList{"one/0", "two/0", "three/0"}));

  // From the store: diagrams with their symbols under them, in drawing order.
  QVariantList diagrams{"Sales*", 1, kEr, 0};
  ASSERT_EQ(call("QXCreateTreeDBIO", diagrams), IME_OK);
  const QStringList dbio = walk(diagrams[3].toInt());
  ASSERT_EQ(dbio.size(), 12);
  EXPECT_EQ(dbio.mid(0, 3), (QStringList{"Sales Data Model/0", "Customer/1", "Order/1"}));
  QVariantList entities{"Cust*", 3, 30, 0};
  ASSERT_EQ(call("QXCreateTreeDBIO", entities), IME_OK);
  EXPECT_EQ(walk(entities[3].toInt()), QStringList{"Customer/0"});
  QVariantList entityNode{entities[3], 0, 0};
  ASSERT_EQ(call("QXGetChildHead", entityNode), IME_OK);
  QVariantList attrs{entityNode[2], "Primary Key", 0, 0};
  ASSERT_EQ(call("QXCreateTreeParseNode", attrs), IME_OK);
  EXPECT_EQ(walk(attrs[3].toInt()), QStringList{"Customer.Number/0"});
  // A symbol's node parses the definition it depicts.
  QVariantList dgx{store.findByName(kDiagramClass, kEr, "Sales Data Model"), 0};
  ASSERT_EQ(call("QXOpenDiagramDGX", dgx), IME_OK);
  QVariantList symbols{"Customer", kEntity, dgx[1], 0};
  ASSERT_EQ(call("QXCreateTreeSymbol", symbols), IME_OK);
  QVariantList symbolNode{symbols[3], 0, 0};
  ASSERT_EQ(call("QXGetChildHead", symbolNode), IME_OK);
  QVariantList viaSymbol{symbolNode[2], "Primary Key", 0, 0};
  ASSERT_EQ(call("QXCreateTreeParseNode", viaSymbol), IME_OK);
  EXPECT_EQ(walk(viaSymbol[3].toInt()), QStringList{"Customer.Number/0"});

  // Refusals: the tree handle comes back 0.
  struct Case {
    const char* member;
    QVariantList args;
    qint32 rc;
  };
  // Each handle starts at -1 and has to come back as 0, so a macro that ignores the code does not
  // go on with a stale tree.
  const Case cases[] = {
      {"QXCreateTreeParseDef", {customer, "No Such Thing", 0, -1}, IME_DEFNOSUCHATTR},
      {"QXCreateTreeParseDef", {12345, "Attributes", 0, -1}, IME_DEFBADHANDLE},
      {"QXCreateTreeParseNode", {12345, "Attributes", 0, -1}, IME_NULLHANDLE},
      {"QXCreateTreeParseNode", {added[2], "Not Set", 0, -1}, IME_DEFNOSUCHATTR},
      {"QXCreateTreeDBIO", {"", 4, 0, -1}, IME_INVALIDVALUE},
  };
  for (const Case& c : cases) {
    QVariantList args = c.args;
    EXPECT_EQ(call(c.member, args), c.rc) << c.member;
    EXPECT_EQ(args[3].toInt(), 0) << c.member;
  }
  // A definition list's handle is no node (the two kinds once shared a span of handles).
  QVariantList list{"*", 3, 30, 0, 0, 1, QString(), 80, 0, 0};
  ASSERT_EQ(call("QXOpenDefinitionList", list), IME_OK);
  EXPECT_EQ(call("QXGetNodeField", {0, list[9], 7, QString(), 80}), IME_NULLHANDLE);
  ASSERT_EQ(call("QXCloseDefinitionList", {list[9]}), IME_OK);
}

// The shell keeps a draw menu per diagram type: the first diagram of a type has its draw
// popups built, reported and handed over with the type's XML; a later switch back to that
// type only asks the shell to swap its bands in, and the engine's popups follow quietly.
TEST_F(ImfDiagramMembersTest, DrawMenusAreKeptByTheShellPerDiagramType) {
  EngineMenus& menus = EngineMenus::instance();
  menus.build();
  // Serves as a scope guard and owns nothing: the menus are a shared instance, and destroy() has
  // to run even when an ASSERT leaves the test early, or the next test would build over what
  // remains.
  const std::unique_ptr<EngineMenus, void (*)(EngineMenus*)> unbuild(&menus, [](EngineMenus* m) { m->destroy(); });
  using qx::win::HMENU;
  auto items = [](HMENU menu) {
    QStringList out;
    for (int i = 0; i < qx::win::GetMenuItemCount(menu); ++i) {
      QString text;
      qx::win::GetMenuString(menu, qx::win::UINT(i), &text, 256, qx::win::MF_BYPOSITION);
      out << QString::number(qx::win::GetMenuItemID(menu, i)) + " " + text;
    }
    return out;
  };
  // The shell's cache, as the shell keeps it: type -> (menu, xml).
  QHash<qint32, QPair<qint32, qint32>> kept;
  // Switched off near the end to play a shell that refuses to keep menus; the handler below reads
  // it at each call.
  bool caching = true;
  qsizetype swaps = 0;
  host_.answer("StoreDrawMenuForDiagram", [&](QVariantList& a) {
    if (!caching) return QVariant(false);
    if (!kept.contains(a[0].toInt())) kept.insert(a[0].toInt(), {a[1].toInt(), a[2].toInt()});
    return QVariant(true);
  });
  // Plays both uses of the call. With a menu argument of 0 the engine has nothing at hand and
  // receives the kept menu and XML; with a menu given it only asks for the bands to be swapped,
  // which is counted. An unknown type answers false, and the engine then has to build.
  host_.answer("RestoreDrawMenuForDiagram", [&](QVariantList& a) {
    if (!kept.contains(a[0].toInt())) return QVariant(false);
    if (a[1].toInt() == 0) {
      a[1] = kept[a[0].toInt()].first;
      a[2] = kept[a[0].toInt()].second;
    } else {
      ++swaps;
    }
    return QVariant(true);
  });
  auto services = makePtr<ServicesEngine>();
  const qint32 drawTask = DiagramOps::drawCommand(kTask, false), drawEntity = DiagramOps::drawCommand(kEntity, false);

  // First process diagram: asked, built with every draw item flagged, handed over.
  host_.clear();
  QVariantList process{"Kept", kProcess, 0};
  ASSERT_EQ(call("QXCreateDiagram", process), IME_OK);
  // Keeps the calls that matter for the handover, each with its second argument. The engine first
  // asks for a kept menu with 0, is told there is none, offers the one it built, and only then
  // reports the diagram as open.
  QStringList protocol;
  for (const auto& c : host_.calls())
    if (c.member.contains("DrawMenu") || c.member == "DiagramOpen") protocol << c.member + " " + c.arguments.value(1).toString();
  ASSERT_TRUE(kept.contains(kProcess));
  const qint32 processMenu = kept[kProcess].first, processXml = kept[kProcess].second;
  EXPECT_EQ(protocol, (QStringList{"RestoreDrawMenuForDiagram 0", "StoreDrawMenuForDiagram " + QString::number(processMenu),
                                   "DiagramOpen "}));
  for (const auto& c : host_.calls()) {
    if (c.member == "AppendMenuProc" && DiagramOps::isDrawCommand(c.arguments.value(2).toInt()))
      EXPECT_TRUE(c.arguments.value(1).toInt() & kDrawPopupItem) << c.arguments.value(3).toString().toStdString();
  }
  // The kept menu is the Draw popup itself (the node commands, then the line popup); the XML
  // names the same commands and is what the services engine answers for the type.
  const QStringList processNodes = items(menus.popup("DrawNode")), processLines = items(menus.popup("DrawLine"));
  EXPECT_EQ(HMENU(processMenu), menus.popup("Draw"));
  EXPECT_EQ(items(HMENU(processMenu)), processNodes);
  // The line popup is the last item of the node popup, hence position size minus 1. It is also why
  // the count of XML commands below takes off 2: this item and the select command are no draw
  // commands.
  EXPECT_EQ(qx::win::GetSubMenu(HMENU(processMenu), int(processNodes.size()) - 1), menus.popup("DrawLine"));
  ASSERT_TRUE(menus.diagramTypeXmlText(processXml));
  QStringList xmlCommands;
  QString xmlType;
  for (QXmlStreamReader r(*menus.diagramTypeXmlText(processXml)); !r.atEnd();) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    if (r.name() == u"QXDiagramType") xmlType = r.attributes().value("Number").toString();
    if (r.name() == u"QXDrawCommand") xmlCommands << r.attributes().value("Id").toString();
    EXPECT_FALSE(r.hasError());
  }
  EXPECT_EQ(xmlType, QString::number(kProcess));
  EXPECT_TRUE(xmlCommands.contains(QString::number(drawTask)));
  // All but the select command and the line popup's item.
  EXPECT_EQ(xmlCommands.size(), processNodes.size() - 2 + processLines.size());
  QVariantList drawXml{kProcess, QString(), -1};
  qx::com::call(services, "GetDrawMenuXML", drawXml);
  EXPECT_EQ(drawXml[1].toString(), *menus.diagramTypeXmlText(processXml));
  EXPECT_EQ(drawXml[2].toInt(), IME_OK);
  // 1023 is no diagram type. The text starts as "x" and the code as -1, so the checks show that a
  // refusal clears the first and writes the second.
  QVariantList notADiagram{kTask + 1000, QString("x"), -1};
  qx::com::call(services, "GetDrawMenuXML", notADiagram);
  EXPECT_EQ(notADiagram[1].toString(), QString());
  EXPECT_EQ(notADiagram[2].toInt(), IME_INVALIDVALUE);

  // An ER diagram next, then back to the process window: the shell swaps its bands in, the
  // engine reports nothing and serves the process commands again.
  QVariantList er{"Kept Data", kEr, 0};
  ASSERT_EQ(call("QXCreateDiagram", er), IME_OK);
  EXPECT_TRUE(kept.contains(kEr));
  EXPECT_TRUE(items(menus.popup("DrawNode")).join(";").contains(QString::number(drawEntity)));
  host_.clear();
  // The first handle is the window being left and the second the one being entered. Here the ER
  // diagram gives way to the process diagram, whose menu the shell already keeps.
  qx::com::call(services, "DiagramWindowSwitched", {er[2], process[2]});
  EXPECT_EQ(swaps, 1);
  // The ER popup goes out (reported first) and the kept one comes back, its items untold.
  const QStringList told = host_.members().filter("MenuProc");
  EXPECT_EQ(told.mid(0, 2), QStringList({"RemoveMenuProc", "InsertMenuProc"}));
  EXPECT_FALSE(told.contains("AppendMenuProc"));
  // members() and calls() run in parallel, so the position of the name finds the call. The flag in
  // its third argument tells the shell that the popup comes back with its items, which is why no
  // AppendMenuProc follows.
  EXPECT_EQ(host_.calls()[host_.members().indexOf("InsertMenuProc")].arguments.value(2).toInt() & kKeepItemsFlag,
            kKeepItemsFlag);
  EXPECT_EQ(items(menus.popup("DrawNode")), processNodes);
  EXPECT_EQ(items(menus.popup("DrawLine")), processLines);
  EXPECT_EQ(call("QXExecuteMenuCommand", {drawTask}), IME_OK);
  EXPECT_EQ(call("QXExecuteMenuCommand", {drawEntity}), IME_INVALIDVALUE);
  EXPECT_EQ(state().diagram(process[2].toInt())->drawTool, kTask);

  // The shell releases the XML by name through the engine library, once.
  auto release = reinterpret_cast<void (*)(int32_t)>(
      qx::win::GetProcAddress(qx::win::LoadLibrary(QStringLiteral("qxdesign.dll")), "ReleaseDiagramTypeXML"));
  ASSERT_NE(release, nullptr);
  release(kept[kEr].second);
  EXPECT_EQ(menus.diagramTypeXmlText(kept[kEr].second), nullptr);
  release(kept[kEr].second);  // a second release is ignored
  // A kept menu the shell has destroyed meanwhile: the engine builds and reports again.
  qx::win::DestroyMenu(HMENU(kept[kEr].first));
  host_.clear();
  qx::com::call(services, "DiagramWindowSwitched", {process[2], er[2]});
  EXPECT_TRUE(host_.members().contains("AppendMenuProc"));
  EXPECT_TRUE(items(menus.popup("DrawNode")).join(";").contains(QString::number(drawEntity)));

  // With caching off the shell keeps nothing: the engine drops the XML it offered at once and
  // its own menu when the next type takes the popup's place.
  caching = false;
  QVariantList apps{"Kept Apps", 2, 0};
  host_.clear();
  ASSERT_EQ(call("QXCreateDiagram", apps), IME_OK);
  // Remembers the menu offered to a shell that refuses it. The XML is gone as soon as the offer
  // has failed, but the menu is still in use as the Draw popup; it is destroyed only when the
  // switch back to the process diagram replaces it.
  HMENU offered = 0;
  for (const auto& c : host_.calls()) {
    if (c.member != "StoreDrawMenuForDiagram") continue;
    offered = HMENU(c.arguments[1].toInt());
    EXPECT_EQ(offered, menus.popup("Draw"));
    EXPECT_EQ(menus.diagramTypeXmlText(c.arguments[2].toInt()), nullptr);
  }
  ASSERT_NE(offered, HMENU(0));
  EXPECT_FALSE(kept.contains(2));
  qx::com::call(services, "DiagramWindowSwitched", {apps[2], process[2]});
  EXPECT_FALSE(qx::win::IsMenu(offered));
  EXPECT_TRUE(qx::win::IsMenu(HMENU(processMenu))) << "a kept menu is never destroyed by the engine";
}

// The remaining members of a windowed diagram, one case each: "@d" stands for the diagram's
// handle, "@a" and "@b" for two tasks, "@f" for the flow between them, "@id" for the
// diagram's id and "@ida" for the first task's id.
TEST_F(ImfDiagramMembersTest, DrawMenusFollowTheActiveDiagramAndTheirCommandsRun) {
  EngineMenus& menus = EngineMenus::instance();
  menus.build();
  const std::unique_ptr<EngineMenus, void (*)(EngineMenus*)> unbuild(&menus, [](EngineMenus* m) { m->destroy(); });
  // Lists the command ids of a popup by position, read from the menu itself and not from what the
  // shell was told, so the two can be checked against each other.
  auto commands = [&](const char* popup) {
    QList<qint32> out;
    const qx::win::HMENU menu = menus.popup(popup);
    for (int i = 0; i < qx::win::GetMenuItemCount(menu); ++i) out << qint32(qx::win::GetMenuItemID(menu, i));
    return out;
  };
  const qint32 drawTask = DiagramOps::drawCommand(kTask, false), drawFlow = DiagramOps::drawCommand(kFlow, true),
               drawEntity = DiagramOps::drawCommand(kEntity, false);

  // A process diagram opened in a window: its node types after the select command, its lines
  // apart; the shell hears each item.
  host_.clear();
  QVariantList create{"Drawn", kProcess, 0};
  ASSERT_EQ(call("QXCreateDiagram", create), IME_OK);
  const qint32 process = create[2].toInt();
  QList<qint32> nodes = commands("DrawNode");
  EXPECT_EQ(nodes.value(0), DiagramOps::kSelectToolCommand);
  EXPECT_TRUE(nodes.contains(drawTask));
  EXPECT_FALSE(nodes.contains(drawEntity));
  EXPECT_FALSE(nodes.contains(drawFlow));
  EXPECT_TRUE(commands("DrawLine").contains(drawFlow));
  qsizetype appended = 0;
  for (const auto& c : host_.calls())
    if (c.member == "AppendMenuProc" && c.arguments.value(2).toInt() == drawTask) ++appended;
  // Exactly one report per item: a second one would show the command twice in the shell's menu.
  // The items have to be reported before DiagramOpen, as the next check compares.
  EXPECT_EQ(appended, 1);
  EXPECT_LT(shellCalls().indexOf("AppendMenuProc"), shellCalls().indexOf("DiagramOpen"));

  // The commands, as the command bars and macros send them.
  const struct {
    qint32 command;
    qint32 rc;
    qint32 tool;
  } cases[] = {
      {drawTask, IME_OK, kTask},
      {drawFlow, IME_OK, kFlow},
      {drawEntity, IME_INVALIDVALUE, kFlow},  // not a command of this diagram's menus
      {DiagramOps::kSelectToolCommand, IME_OK, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("QXExecuteMenuCommand", {c.command}), c.rc) << c.command;
    EXPECT_EQ(state().diagram(process)->drawTool, c.tool) << c.command;
  }

  // Layout Diagram spreads symbols drawn on one spot; Redraw answers.
  QVariantList s1{process, "One", kTask, 0}, s2{process, "Two", kTask, 0};
  ASSERT_EQ(call("QXCreateSymbol", s1), IME_OK);
  ASSERT_EQ(call("QXCreateSymbol", s2), IME_OK);
  // Puts both tasks on the same spot: with the corner at 130 90 and a size of 120 by 80, each
  // covers 10 to 130 across and 10 to 90 down.
  for (const QVariant& s : {s1[3], s2[3]}) {
    ASSERT_EQ(call("QXSetSymbolField", {process, s, 3, "120 80"}), IME_OK);   // SIZE
    ASSERT_EQ(call("QXSetSymbolField", {process, s, 2, "130 90"}), IME_OK);   // LOC: bottom-right corner
  }
  EXPECT_EQ(call("QXExecuteMenuCommand", {kCommandLayoutDiagram}), IME_OK);
  QVariantList g1{process, s1[3], 0, 0, 0, 0}, g2{process, s2[3], 0, 0, 0, 0};
  ASSERT_EQ(call("QXGetSymbolGeometry", g1), IME_OK);
  ASSERT_EQ(call("QXGetSymbolGeometry", g2), IME_OK);
  // Built from two corner points, a QRect counts both as inside, so symbols that merely touch
  // along an edge would already intersect. The layout therefore has to leave a gap.
  const QRect r1(QPoint(g1[2].toInt(), g1[3].toInt()), QPoint(g1[4].toInt(), g1[5].toInt()));
  const QRect r2(QPoint(g2[2].toInt(), g2[3].toInt()), QPoint(g2[4].toInt(), g2[5].toInt()));
  EXPECT_FALSE(r1.intersects(r2)) << g1[2].toInt() << "," << g2[2].toInt();
  EXPECT_EQ(call("QXExecuteMenuCommand", {kCommandRedraw}), IME_OK);

  // Save Diagram stores the current diagram; a new one gets its id. With nothing left to save,
  // Save Diagram and Save All are off and say why.
  ASSERT_TRUE(state().diagram(process)->document.isDirty());
  for (const qint32 save : {kCommandSaveDiagram, kCommandSaveAll}) EXPECT_TRUE(menus.isEnabled(save)) << save;
  EXPECT_EQ(call("QXExecuteMenuCommand", {kCommandSaveDiagram}), IME_OK);
  EXPECT_FALSE(state().diagram(process)->document.isDirty());
  EXPECT_FALSE(state().diagram(process)->document.record().item.isNew());
  for (const qint32 save : {kCommandSaveDiagram, kCommandSaveAll}) {
    EXPECT_FALSE(menus.isEnabled(save)) << save;
    EXPECT_THAT(menus.disabledReason(save).toStdString(), ::testing::HasSubstr("unsaved changes")) << save;
    // A disabled command is refused when sent by number too, so a macro cannot get round the
    // greyed menu item.
    EXPECT_EQ(call("QXExecuteMenuCommand", {save}), IME_NOPERMISSION) << save;
  }

  // A diagram of another type opened next: the menus follow it, and what was drawable on the
  // process diagram is no longer offered.
  QVariantList er{"Data", kEr, 0};
  ASSERT_EQ(call("QXCreateDiagram", er), IME_OK);
  nodes = commands("DrawNode");
  EXPECT_TRUE(nodes.contains(drawEntity));
  EXPECT_FALSE(nodes.contains(drawTask));
  EXPECT_EQ(call("QXExecuteMenuCommand", {drawTask}), IME_INVALIDVALUE);
  // The tool is set on the diagram that is now active; each open diagram keeps its own.
  EXPECT_EQ(call("QXExecuteMenuCommand", {drawEntity}), IME_OK);
  EXPECT_EQ(state().diagram(er[2].toInt())->drawTool, kEntity);
}

TEST_F(ImfDiagramMembersTest, CloseEncyclopediaCommandAsksTheShellFirst) {
  EngineMenus& menus = EngineMenus::instance();
  menus.build();
  const std::unique_ptr<EngineMenus, void (*)(EngineMenus*)> unbuild(&menus, [](EngineMenus* m) { m->destroy(); });
  qint32 answer = 1;
  // The shell answers through the by-reference argument: anything it leaves other than 0 keeps the
  // encyclopedia open. The variable is captured by reference, so the test can change the answer
  // between two commands without registering a new handler.
  host_.answer("EncyAboutToChange", [&answer](QVariantList& args) {
    args[0] = answer;
    return QVariant();
  });
  EXPECT_EQ(call("QXExecuteMenuCommand", {kCommandCloseEncyclopedia}), IME_OK);
  EXPECT_TRUE(state().encyclopedia()) << "the shell kept it";
  EXPECT_FALSE(shellCalls().contains("EncyClose"));
  answer = 0;
  EXPECT_EQ(call("QXExecuteMenuCommand", {kCommandCloseEncyclopedia}), IME_OK);
  EXPECT_FALSE(state().encyclopedia());
  EXPECT_TRUE(shellCalls().contains("EncyClose"));
  // With no encyclopedia open the command is off and answers IME_NOPERMISSION.
  EXPECT_EQ(call("QXExecuteMenuCommand", {kCommandCloseEncyclopedia}), IME_NOPERMISSION);
}

TEST_F(ImfDiagramMembersTest, LineConnectionPointsMoveTheLinesEnds) {
  QVariantList create{"Points", kProcess, 0};
  ASSERT_EQ(call("QXCreateDiagram", create), IME_OK);
  const qint32 h = create[2].toInt();
  QVariantList a{h, "A", kTask, 0}, b{h, "B", kTask, 0};
  ASSERT_EQ(call("QXCreateSymbol", a), IME_OK);
  ASSERT_EQ(call("QXCreateSymbol", b), IME_OK);
  // With a size of 100 by 60, A covers 40 to 140 across and 40 to 100 down, and B covers 340 to
  // 440 at the same height. The points used below follow from this: 140,50 lies on A's right edge,
  // 340,90 on B's left edge, and 300,70 between the two.
  for (const auto& [s, loc] : {std::pair{a[3], "140 100"}, std::pair{b[3], "440 100"}}) {
    ASSERT_EQ(call("QXSetSymbolField", {h, s, 3, "100 60"}), IME_OK);  // SIZE
    ASSERT_EQ(call("QXSetSymbolField", {h, s, 2, loc}), IME_OK);       // LOC: bottom-right corner
  }
  QVariantList f{h, "", kFlow, 0, a[3], 0, b[3], 0, 0};
  ASSERT_EQ(call("QXCreateLineSym", f), IME_OK);
  const qint32 line = f[8].toInt();
  auto ends = [&] {
    const QList<LinePoint>& p = state().diagram(h)->document.symbol(line)->points;
    return QString("%1,%2 %3,%4").arg(p.first().x).arg(p.first().y).arg(p.last().x).arg(p.last().y);
  };
  // The ends as the engine fitted them before any point was set. The first accepted case moves
  // only the start, so the end half of this text still has to be there.
  const QString fitted = ends();
  const struct {
    const char* member;
    qint32 code;
    QVariant node, symbol;
    qint32 x, y, rc;
    QString ends;  // empty: unchanged
  } cases[] = {
      {"QXSetLineConnectionXY", 6, a[3], line, 140, 50, IME_OK, ""},
      {"QXSetLineConnectionXYDGX", 8, b[3], line, 340, 90, IME_OK, ""},
      {"QXSetLineConnectionXYDGX2", 0, a[3], line, 90, 100, IME_OK, ""},  // list position 0: the start
      {"QXSetLineConnectionXY", 6, b[3], line, 340, 70, IME_NOCONNECTION, ""},
      {"QXSetLineConnectionXY", 7, a[3], line, 140, 70, IME_BADCONNECTCODE, ""},
      {"QXSetLineConnectionXYDGX2", 2, a[3], line, 140, 70, IME_BADCONNECTCODE, ""},
      {"QXSetLineConnectionXY", 6, a[3], line, 300, 70, IME_INVALIDVALUE, ""},  // outside the node
      {"QXSetLineConnectionXY", 6, line, a[3], 140, 70, IME_SYMBADSIGNATURE, ""},
  };
  // One entry per accepted call. The step counter moves on only after IME_OK, so a refused call is
  // compared with the state the last accepted one left, which shows that it changed nothing.
  QStringList expected{"140,50 " + fitted.section(' ', 1), "140,50 340,90", "90,100 340,90"};
  int step = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.member, {h, c.code, c.node, c.symbol, c.x, c.y}), c.rc) << c.member << " " << c.code;
    if (c.rc == IME_OK) ++step;
    EXPECT_EQ(ends(), expected.value(step - 1)) << c.member << " " << c.code;
  }
  // The anchored end follows its node.
  ASSERT_EQ(call("QXSetSymbolField", {h, a[3], 2, "150 120"}), IME_OK);
  EXPECT_EQ(ends(), "100,120 340,90");
  // The anchors are the line's own: saved and read again.
  QVariantList save{h, 0};
  ASSERT_EQ(call("QXSaveDiagram", save), IME_OK);
  ASSERT_EQ(call("QXCloseDiagram", {h}), IME_OK);
  QVariantList open{save[1], 0};
  ASSERT_EQ(call("QXOpenDiagram", open), IME_OK);
  const DiagramDocument& doc = state().diagram(open[1].toInt())->document;
  QStringList reread;
  for (const DiagramSymbol& s : doc.symbols())
    if (s.isLine()) reread << QString("%1,%2 %3,%4").arg(s.points.first().x).arg(s.points.first().y).arg(s.points.last().x).arg(s.points.last().y);
  EXPECT_EQ(reread, QStringList{"100,120 340,90"});
}

// Runs a wide range of members against one small diagram and compares result codes only; the
// outputs are not looked at. It thus shows that each name is reachable with this number of
// arguments and answers as expected.
TEST_F(ImfDiagramMembersTest, EachMemberOnceByName) {
  QVariantList create{"Table", kProcess, 0};
  ASSERT_EQ(call("QXCreateDiagram", create), IME_OK);
  const qint32 d = create[2].toInt();
  QVariantList a{d, "A", kTask, 0}, b{d, "B", kTask, 0};
  ASSERT_EQ(call("QXCreateSymbol", a), IME_OK);
  ASSERT_EQ(call("QXCreateSymbol", b), IME_OK);
  QVariantList f{d, "", kFlow, 0, a[3], 0, b[3], 0, 0};
  ASSERT_EQ(call("QXCreateLineSym", f), IME_OK);
  QVariantList save{d, 0};
  ASSERT_EQ(call("QXSaveDiagram", save), IME_OK);
  // Field 42 gives the symbol's id as text; it is turned into a number for the table. It is read
  // after the save, when the diagram is in the store.
  QVariantList idA{d, a[3], 42, QString(), 20};
  ASSERT_EQ(call("QXGetSymbolField", idA), IME_OK);
  const QHash<QString, QVariant> names{{"@d", d}, {"@a", a[3]}, {"@b", b[3]}, {"@f", f[8]}, {"@id", save[1]}, {"@ida", idA[3].toInt()}};
  struct Case {
    const char* member;
    QVariantList args;
    qint32 rc;
  };
  // The order matters. QXGetSymbolDefinition fails at first and succeeds once
  // QXFindOrCreateLockSymDef has given the task a definition; the segment calls use the point
  // inserted just before them. The calls that detach, delete and close come last, after which no
  // diagram is current.
  const Case cases[] = {
      {"QXOpenOrActivateDiagram", {"@id", 0}, IME_OK},
      {"QXShowDiagram", {"@d", 9}, IME_NOPERMISSION},  // no view answers in this test
      {"QXSetDiagramField", {"@d", 27, "1"}, IME_OK},
      {"QXSetDiagramAttribute", {"@d", "Author", "Ann"}, IME_OK},
      {"QXGetDiagramAttributeFmtd", {"@d", "Author", QString(), 80}, IME_OK},
      {"QXSetDiagramAttributeFmtd", {"@d", "Author", "Bo"}, IME_OK},
      {"QXCurrentDiagramIsClean", {}, 1},
      {"QXSetDiagramDirty", {}, IME_OK},
      {"QXFindWindowById", {"@id", 0}, IME_OK},
      {"QXFindDiagramWithSymbolId", {"@ida", 0}, IME_OK},
      {"QXIsDiagramTypeSupported", {kProcess, 0}, IME_OK},
      {"QXRefreshExplorerDiagram", {"@id"}, IME_OK},
      {"QXFindSymbolId", {0, "A", kTask, 0}, IME_OK},
      {"QXOpenSymbolById", {"@d", "@ida", 0}, IME_OK},
      {"QXSaveSymbol", {"@d", "@a", 0}, IME_OK},
      {"QXCloseSymbol", {"@d", "@a"}, IME_OK},
      {"QXGetSymbolDefinition", {"@d", "@a", 0}, IME_DEFFINDFAILED},
      {"QXFindOrCreateLockSymDef", {1, "@d", "@a", 0, 1}, IME_OK},
      {"QXGetSymbolDefinition", {"@d", "@a", 0}, IME_OK},
      {"QXSetSymbolSelectState", {"@d", "@a", 1}, IME_OK},
      {"QXGetSymbolSelectState", {"@d", "@a", 0}, IME_OK},
      {"QXMakeSymbolVisible", {"@d", "@a"}, IME_OK},
      {"QXSetSymbolChild", {"@d", "@a", "@id"}, IME_OK},
      {"QXGetRelatedSymbol", {"@d", "@a", 5, 0}, IME_OK},
      {"QXGetRelatedSymbol", {"@d", "@f", 8, 0}, IME_OK},
      {"QXInsertSymbolInTree", {"@d", 0, 0, "@a"}, IME_OK},
      {"QXGetSymbolAdjunctGeometryDGX", {"@d", "@a", 0, 0, 0, 0, 0, 0, 0}, IME_OK},
      {"QXSetSymbolAdjunctGeometryDGX", {"@d", "@a", 1, 100, 100, 80, 20}, IME_OK},
      {"QXResizeOneSymbolByHandle", {"@d", "@a"}, IME_OK},
      {"QXResizeAllSymbols", {"@d"}, IME_OK},
      {"QXConnectNodeSymToLineSymDGX2", {"@d", 1, "@b", "@f"}, IME_OK},
      {"QXInsertLinePointXY", {"@d", "@f", -1, -1, 5, 5}, IME_NOMATCHSEGMENT},
      {"QXInsertNextLinePointXYDGX", {"@d", "@f", 1, 0, 300, 300}, IME_OK},
      {"QXGetLineSegmentLoc", {"@d", "@f", 1, 0, 0, 0}, IME_OK},
      {"QXGetLineSegmentTypeDGX", {"@d", "@f", 2, 0}, IME_OK},
      {"QXSetLineSegmentTypeDGX", {"@d", "@f", 2, 310, 310, 1}, IME_OK},
      {"QXReduceSymLineSegments", {"@d", "@f"}, IME_OK},
      {"QXGetConnectionSegment", {"@d", "@f", 1, 0, 0}, IME_OK},
      {"QXIsThisAssociativeLineType", {"@d", "@f", 0}, IME_OK},
      {"QXGetAssociativeLineSegmentLocDGX", {"@d", "@f", 0, 0, 0, 0, 0}, IME_OK},
      {"QXSetSymbolPenColor", {"@d", "@a", 1, 1, 2, 3}, IME_OK},
      {"QXGetSymbolPenColorDGX", {"@d", "@a", 0, 0, 0, 0}, IME_OK},
      {"QXSetSymbolFontColorForGC", {"@d", "@a", 1, 1, 2, 3}, IME_OK},
      {"QXGetSymbolFontColorForOtherDGX", {"@d", "@a", 0, 0, 0, 0}, IME_OK},
      {"QXGetSymOrDefAttribute", {"@d", "@a", "Description", QString(), 80}, IME_OK},
      {"QXGetSymOrDefAttributeLength", {"@d", "@a", "Description", 0}, IME_OK},
      {"QXSetSymAttributeFmtd", {"@d", "@a", "Performer", "X"}, IME_OK},
      {"QXGetSymAttributeFmtd", {"@d", "@a", "Performer", QString(), 80}, IME_OK},
      {"QXGetSymAttributeFmtdLength", {"@d", "@a", "Performer", 0}, IME_OK},
      {"QXFindSymAttrNameAndValueExtDGX", {"@d", "@a", "", QString(), 80, QString(), 80, 0, 0, 0, 0, 0}, IME_OK},
      {"QXSetDisplayModeForDiagram", {"@d", kTask, 2, 0}, IME_OK},
      {"QXGetNextDisplayModeForDiagram", {"@d", 0, 0, 0, 0}, IME_OK},
      {"QXSetDisplayModeForDiagram2", {"@d", kTask, kProcess, 2, 0}, IME_OK},
      {"QXGetNextDisplayModeForDiagram2", {"@d", 0, 0, 0, 0, 0, 0}, IME_OK},
      {"QXSetDisplayModeForDiagram3", {"@d", kTask, kProcess, 1, 2, 0}, IME_OK},
      {"QXGetNextDisplayModeForDiagram3", {"@d", 0, 0, 0, 0, 0, 0, 0}, IME_OK},
      {"QXSetDisplayModeForSymbolOnAnyDgm", {kTask, kProcess, 4, 5}, IME_OK},
      {"QXGetNextDisplayModeForSymbolOnAnyDgm", {kTask, 0, 0, 0, 0}, IME_OK},
      {"QXSetDisplayModeForSymbol", {"@d", "@a", 1, 1, 1}, IME_OK},
      {"QXGetDisplayModeForSymbol", {"@d", "@a", 0, 0, 0}, IME_OK},
      {"QXDiagramToSVGForVisualise", {"@d", ""}, IME_INVALIDOUTPUTFILE},
      {"QXPlaceDiagramNodes", {"@d", 1}, IME_OK},
      {"QXRouteDiagramLines", {"@d"}, IME_OK},
      {"QXCreateTree", {0}, IME_OK},
      {"QXCreateTreeSymbol", {"*", 0, "@d", 0}, IME_OK},
      {"QXDisconNodeSymFromLineSym", {"@d", 6, "@a", "@f"}, IME_OK},
      {"QXDeleteSymbolNoMessage", {"@d", "@f"}, IME_OK},
      {"QXDeleteDiagramSymbols", {"@d"}, IME_OK},
      {"QXCloseAllWindows", {}, IME_OK},
      {"QXGetCurrentDiagram", {0}, IME_DIAGNOCURRENT},
  };
  for (const Case& c : cases) {
    // Works on a copy, in which a text argument that equals one of the names as a whole is
    // replaced by its value. Other texts, such as "Author" or a pattern, pass through as they are.
    QVariantList args = c.args;
    for (QVariant& v : args)
      if (v.typeId() == QMetaType::QString && names.contains(v.toString())) v = names.value(v.toString());
    EXPECT_EQ(call(c.member, args), c.rc) << c.member;
  }
}
