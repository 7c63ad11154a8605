// Drops on the main window: which data wins, repository items kept for the next tick and
// opened there, the item list's numbers, text and files in output windows, XML files imported
// after the loop, and the drop's error message. The output windows are the program's own, docked
// in the loaded main window; the main module's item openings, the new-object dialog and the
// application's import are recording stand-ins.
#include "main/shell/tests/MainWindowFixture.h"
#include "main/infrastructure/PaneInterfaces.h"

#include "main/commandbars/CommandBarsState.h"
#include "main/commandbars/QXDockSystem.h"
#include "main/browser/BrowserCalls.h"
#include "main/browser/FNewRequested.h"
#include "main/infrastructure/ApplicationCalls.h"
#include "main/display/frmDisplay.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"
#include "platform/ui/docking/DockingPane.h"
#include "platform/ui/Timer.h"
#include "platform/ui/richtext/RichText.h"
#include "platform/win/DataObject.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

#include <utility>

namespace qx::main::test {
namespace {

// One list shared by every recorder, so a test can compare the order of calls across them. Being a
// function-local static it outlives each test, and SetUp empties it.
QStringList& calls() {
  static QStringList list;
  return list;
}

// Lists become "[a,b]" and booleans "true" or "false"; other types go through QVariant's own
// conversion, so an invalid value gives an empty string.
QString text(const QVariant& v) {
  if (v.typeId() == QMetaType::QStringList) return "[" + v.toStringList().join(",") + "]";
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? "true" : "false";
  return v.toString();
}

// Takes the place of the open explorer pane. Only NewRequested answers; the other members raise an
// error, so a drop that reached for them would not pass unnoticed. It writes to calls() directly
// and not through handOn, so the `during` hook does not run for it.
class FakeBrowser : public QWidget, public qx::main::ClassicExplorerPane {
  Q_OBJECT
 public:
  void NewRequested(qint32& kind) override { calls() << "Browser.NewRequested " + QString::number(kind); }
  QObject* ctlBrowse() const override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshAllTabs() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void RefreshDetail() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
  void BrowserCloseUnlockEncy() override { qx::com::raiseError(qx::com::ObjectDoesntSupport); }
};

// What the drop hands on, recorded as "Name arg1 arg2": the main module's item openings, the
// new-object dialog's request and the application's import; `during` runs inside each.
std::function<void(const QString&)>& during() {
  // Empty unless a test sets it. The tests' lambdas capture the fixture or their own locals, so
  // SetUp and TearDown both reset it, or a later test would run a hook whose captures are gone.
  static std::function<void(const QString&)> hook;
  return hook;
}
// Records before running the hook, so a routine whose hook raises an error still appears in the
// list. The hook is given only the routine's name. Parts are joined by single spaces, so an empty
// last argument leaves a trailing space, as in "OpenDiagramTimed 5 12 ".
void handOn(const QStringList& parts) {
  calls() << parts.join(' ');
  if (during()) during()(parts.first());
}

class RecordingBrowserCalls : public BrowserCalls {
 public:
  // The two booleans are written differently: remind goes through text() and reads "false", edit
  // goes through QString::number and reads "0". Opening item 12345 of kind 3 therefore gives
  // "OpenItemFromBrowser 3 0 12345 false 0 0".
  bool OpenItemFromBrowser(qint32 kind, qint32 unused, qint32 id, bool remind, bool edit, qint32 option) override {
    handOn({"OpenItemFromBrowser", QString::number(kind), QString::number(unused), QString::number(id), text(remind),
            QString::number(edit), QString::number(option)});
    return true;
  }
  void OpenDiagramTimed(qint32 kind, qint32 type, const QString& name) override {
    handOn({"OpenDiagramTimed", QString::number(kind), QString::number(type), name});
  }
};

// The new-object dialog of the main window's NewFormRequested: records the kind asked for and
// offers nothing.
class NewObjectRequest : public FNewRequested {
  Q_OBJECT
 public:
  bool SetFormData(const QString&, const QString&, qint32 kind, qint32, qint32, qint32) override {
    handOn({"NewFormRequested", QString::number(kind)});
    return false;
  }
};

class RecordingEncyclopedia : public HeldEncyclopedia {
 public:
  // With fromFile true the first argument is a path and not XML text, so the tests expect lines
  // like "SetXMLEx /data/d.xml 1 true true". Nothing is read from disk here.
  bool SetXMLEx(const QString& xml, qint32 collision, bool fromFile, bool validate) override {
    handOn({"SetXMLEx", xml, QString::number(collision), text(fromFile), text(validate)});
    return true;
  }
  bool OpenLock(qint32) override { return true; }
  bool CloseUnLock(qint32) override { return false; }
  QString ReadTextFile(const QString&) override { return {}; }
};

class RecordingApplication : public ApplicationCalls {
 public:
  void BrowserRefresh() override { handOn({"BrowserRefresh"}); }
  // Each call hands out a new object owned by the caller. It holds no state of its own, since its
  // records go to the shared list.
  std::unique_ptr<HeldEncyclopedia> Encyclopedia() override { return std::make_unique<RecordingEncyclopedia>(); }
};

class DropTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    calls().clear();
    during() = nullptr;
    // The calls in place before the test are kept, so that TearDown can put them back for whatever
    // test runs next.
    previousBrowser = setBrowserCalls(std::make_shared<RecordingBrowserCalls>());
    previousApplication = setApplicationCalls(std::make_shared<RecordingApplication>());
    neighbours->newRequestedDialog = [] { return new NewObjectRequest; };
    // Loaded for its docking system (the output windows dock there); its tick, which runs
    // routines of its own, is left out: the tests call ProcessPendingDrop themselves.
    loadWindow()->MenuTimer()->stop();
  }
  void TearDown() override {
    // outputWindows() lists every form in displayForms(), so a form left over would show up in the
    // next test's expectations. They are deleted before the base class takes its own things down.
    for (frmDisplay* f : displayForms()) delete f;
    during() = nullptr;
    setBrowserCalls(previousBrowser);
    setApplicationCalls(previousApplication);
    // One test points this at a browser on its own stack, which is already destroyed here; left
    // set, it would dangle into the next test.
    commandBarsState().gClassicExplorerForm = nullptr;
    MainWindowTest::TearDown();
  }

  // Registering the same name again returns the same format number, so the data built here and the
  // code that reads the drop meet on the name alone.
  static qint32 itemsFormat() { return qx::win::RegisterClipboardFormat("QXCFObjects"); }
  // The item list as the grid offers it: 16-bit characters, ended by a NUL.
  static QByteArray itemBytes(const QString& items) {
    // The text after the NUL must never turn up in the pending drop: it shows that reading ends at
    // the NUL and not at the end of the buffer.
    const QString withNul = items + QChar(0) + "rest of the buffer";
    // Two bytes for each UTF-16 unit. This constructor copies the bytes, so the result stays valid
    // after withNul is gone.
    return QByteArray(reinterpret_cast<const char*>(withNul.utf16()), withNul.size() * 2);
  }
  // The handler changes effect in place and the helper returns it: 3 offers copy and move, 1
  // coming back means taken as a copy, and 0 means not taken.
  qint32 drop(const QMimeData& mime, qint32 effect = 3) {
    form->MDIForm_OLEDragDrop(qx::win::DataObject(&mime), effect, 1, 0, 0, 0);
    return effect;
  }
  qint32 dropText(const QString& t) {
    // This object is gone when the helper returns, so whatever waits for the tick cannot depend on
    // it.
    QMimeData mime;
    mime.setText(t);
    return drop(mime);
  }

  // The output windows made, oldest first: "<caption>|<text>", with "(hidden)" for a pane that
  // is not shown.
  QStringList outputWindows() const {
    QStringList shown;
    QXDockSystem* dock = form->Dock();
    for (frmDisplay* f : displayForms()) {
      // The pane is looked up by the form's window handle. A form that was never docked is listed
      // as "(no pane)", which fails the comparison instead of ending in a null pointer.
      const qx::ui::DockingPane* pane = dock->GetPaneByhWnd(f->hWnd());
      QString line = pane ? pane->Title() : QStringLiteral("(no pane)");
      if (pane && pane->Closed()) line += QStringLiteral(" (hidden)");
      shown << line + u'|' + f->RTFBox()->Text();
    }
    return shown;
  }

  std::shared_ptr<BrowserCalls> previousBrowser;
  std::shared_ptr<ApplicationCalls> previousApplication;
};

}  // namespace

// Two conditions must hold together: the data is of a known kind, and the source offers a copy.
// Offers 3 and 7 contain the copy bit 1 and come back as 1; offer 2 does not, so even plain text
// comes back as 0.
TEST_F(DropTest, DragOverAcceptsOnlyKnownDataAndOnlyAsACopy) {
  struct Case {
    const char* what;
    // A function and not ready-made data, because QMimeData is a QObject and cannot be copied into
    // the table.
    std::function<void(QMimeData&)> fill;
    qint32 effectIn;
    qint32 effectOut;
  };
  const QList<Case> cases = {
      {"nothing", [](QMimeData&) {}, 3, 0},
      {"html only", [](QMimeData& m) { m.setData("text/html", "<b>x</b>"); }, 3, 0},
      {"items", [](QMimeData& m) { qx::win::setDataObjectData(m, itemsFormat(), itemBytes("000")); }, 3, 1},
      {"text", [](QMimeData& m) { m.setText("x"); }, 3, 1},
      {"rich text", [](QMimeData& m) { qx::win::setDataObjectData(m, qx::win::vbCFRTF, "{\\rtf1 x}"); }, 7, 1},
      {"files", [](QMimeData& m) { qx::win::setDataObjectData(m, qx::win::vbCFFiles, QStringList{"/tmp/a.txt"}); }, 3, 1},
      {"text, move only", [](QMimeData& m) { m.setText("x"); }, 2, 0},
  };
  for (const Case& c : cases) {
    QMimeData mime;
    c.fill(mime);
    qint32 effect = c.effectIn;
    form->MDIForm_OLEDragOver(qx::win::DataObject(&mime), effect, 1, 0, 0, 0, 2);
    EXPECT_EQ(effect, c.effectOut) << c.what;
  }
}

TEST_F(DropTest, TheFirstOfferedKindDecidesAndItemsWaitForTheNextTick) {
  // Items and text: only the items count, and nothing is opened during the drop.
  QMimeData both;
  // The list is a three-character count, then for each item a ten-digit id, a two-digit kind and a
  // four-digit number. This one names item 12345 of kind 3, with 0 as the last number.
  qx::win::setDataObjectData(both, itemsFormat(), itemBytes("001;0000012345,03,0000"));
  // The text is a valid item list too, but with id 99, so the pending drop shows which of the two
  // was taken.
  both.setText("QX^STR001;0000000099,01,0000");
  EXPECT_EQ(drop(both), 1);
  EXPECT_EQ(form->pendingDrop(), "001;0000012345,03,0000");
  EXPECT_TRUE(calls().isEmpty()) << calls().join("\n").toStdString();

  // The tick opens it once and empties the pending drop.
  form->ProcessPendingDrop();
  EXPECT_EQ(calls(), QStringList{"OpenItemFromBrowser 3 0 12345 false 0 0"});
  EXPECT_TRUE(form->pendingDrop().isEmpty());
  form->ProcessPendingDrop();
  EXPECT_EQ(calls().size(), 1);

  // A second drop before the tick replaces the first.
  calls().clear();
  dropText("QX^STR001;0000000001,01,0000");
  dropText("QX^STR001;0000000002,02,0000");
  form->ProcessPendingDrop();
  EXPECT_EQ(calls(), QStringList{"OpenItemFromBrowser 2 0 2 false 0 0"});

  // Rich text wins over text.
  calls().clear();
  QMimeData rich;
  qx::win::setDataObjectData(rich, qx::win::vbCFRTF, "{\\rtf1 hello}");
  rich.setText("hello");
  EXPECT_EQ(drop(rich), 1);
  EXPECT_TRUE(calls().isEmpty());
  // Both formats carry the same word, so only the caption "RTF:" tells that the rich text was
  // used.
  EXPECT_EQ(outputWindows(), QStringList{"RTF:|hello"});
}

TEST_F(DropTest, TheItemMarkerIsCaseSensitiveAndOtherTextOpensInAnOutputWindow) {
  EXPECT_EQ(dropText("qx^str001;0000012345,03,0000"), 1);
  EXPECT_TRUE(form->pendingDrop().isEmpty());
  // Text without the exact marker is shown whole, with its first characters kept; a recognised
  // marker is cut off before the list is stored.
  EXPECT_EQ(outputWindows(), QStringList{"Text:|qx^str001;0000012345,03,0000"});
  EXPECT_EQ(dropText("QX^STR001;0000012345,03,0000"), 1);
  EXPECT_EQ(form->pendingDrop(), "001;0000012345,03,0000");
  EXPECT_EQ(outputWindows().size(), 1);
  EXPECT_EQ(calls(), QStringList());
}

// The id and last number decide the route: a nonzero id opens the item, a zero id with a nonzero
// number opens a diagram, and both zero asks for a new object. So "0000000000,05,0012" becomes
// OpenDiagramTimed 5 12, and "0000000000,07,0000" becomes NewFormRequested 7.
TEST_F(DropTest, TheItemListIsReadByPositionAndStopsAtANumberTooLarge) {
  const QString overflow = "QX Ole Drop Error. Data is ";
  struct Case {
    QString items;
    QStringList opened;
    bool logged;
  };
  // The edge cases: "  2" counts as 2, a count that is no number opens nothing and logs nothing, a
  // missing last field reads as 0, and a count of 5 with one item opens that one. 9999999999
  // exceeds the 32-bit maximum 2147483647: items before it stay opened, those after it are not
  // tried, and the list is logged.
  const QList<Case> cases = {
      {"001;0000012345,03,0000", {"OpenItemFromBrowser 3 0 12345 false 0 0"}, false},
      {"001;0000000000,05,0012", {"OpenDiagramTimed 5 12 "}, false},
      {"001;0000000000,07,0000", {"NewFormRequested 7"}, false},
      {"  2;0000000001,01,0000;0000000002,02,0003",
       {"OpenItemFromBrowser 1 0 1 false 0 0", "OpenItemFromBrowser 2 3 2 false 0 0"}, false},
      {"abc;0000012345,03,0000", {}, false},
      {"001;0000000001,03", {"OpenItemFromBrowser 3 0 1 false 0 0"}, false},
      {"005;0000000001,01,0000", {"OpenItemFromBrowser 1 0 1 false 0 0"}, false},
      {"002;9999999999,03,0000;0000000001,03,0000", {}, true},
      {"002;0000000001,03,0000;9999999999,03,0000", {"OpenItemFromBrowser 3 0 1 false 0 0"}, true},
  };
  for (const Case& c : cases) {
    calls().clear();
    QMimeData mime;
    qx::win::setDataObjectData(mime, itemsFormat(), itemBytes(c.items));
    drop(mime);
    form->ProcessPendingDrop();
    EXPECT_EQ(calls(), c.opened) << c.items.toStdString();
    // The log is not emptied between the cases, so each one searches for its own list followed by
    // a line end, in either style.
    EXPECT_EQ(log().contains(overflow + c.items + "\n") || log().contains(overflow + c.items + "\r\n"), c.logged)
        << c.items.toStdString() << "\n" << log().toStdString();
  }
  EXPECT_FALSE(log().contains(overflow + "abc"));
}

TEST_F(DropTest, NewObjectsGoToTheOpenBrowserAndADropArrivingMeanwhileIsHandled) {
  // The hook plays a user who drops something else while the new-object dialog is up. It reacts to
  // that routine alone, so the opening of item 42 does not start another drop.
  during() = [this](const QString& routine) {
    if (routine == "NewFormRequested") dropText("QX^STR001;0000000042,04,0000");
  };
  dropText("QX^STR002;0000000000,07,0000;0000000009,01,0000");
  form->ProcessPendingDrop();
  // The drop that arrived during the dialog is opened before the first drop's remaining item: 42
  // comes ahead of 9, and neither is lost.
  EXPECT_EQ(calls(), (QStringList{"NewFormRequested 7", "OpenItemFromBrowser 4 0 42 false 0 0",
                                  "OpenItemFromBrowser 1 0 9 false 0 0"}));

  calls().clear();
  FakeBrowser browser;
  // With an explorer pane set, the same request goes to its NewRequested and the dialog is not
  // asked. The hook is still in place but does not run, so exactly one call is recorded.
  commandBarsState().gClassicExplorerForm = &browser;
  dropText("QX^STR001;0000000000,07,0000");
  form->ProcessPendingDrop();
  EXPECT_EQ(calls(), QStringList{"Browser.NewRequested 7"});
}

TEST_F(DropTest, TextFilesOpenInTheLoopAndXmlFilesAreImportedAfterIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString d = folder.path();
  // Only the two files that are to be read as text are written to disk; the XML files need only
  // their paths, because the import merely records them.
  for (const auto& [name, content] : {std::pair{"a.TXT", "alpha"}, std::pair{"e.cpp", "int e;"}}) {
    QFile file(d + u'/' + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QStringList files;
  // The upper-case "TXT" and mixed-case "Xml" check that the case of an extension does not matter.
  // "c.text" and "f" are expected to leave neither a window nor an import.
  for (const char* name : {"a.TXT", "b.Xml", "c.text", "d.xml", "e.cpp", "f"}) files << d + u'/' + QLatin1String(name);
  // Set at the first call handed on and then left alone. It must be 2 although both XML files
  // stand before e.cpp in the list, which shows that the imports wait until the last text window
  // is open.
  qsizetype windowsAtImport = -1;
  during() = [&](const QString&) {
    if (windowsAtImport < 0) windowsAtImport = outputWindows().size();
  };
  QMimeData mime;
  qx::win::setDataObjectData(mime, qx::win::vbCFFiles, files);
  EXPECT_EQ(drop(mime), 1);
  const QString caption = LocalString(320);
  // With an empty caption the comparison below would hold for the bare path, so the string is
  // checked first.
  EXPECT_FALSE(caption.isEmpty());
  EXPECT_EQ(outputWindows(), (QStringList{caption + files[0] + "|alpha", caption + files[4] + "|int e;"}));
  EXPECT_EQ(calls(), (QStringList{"SetXMLEx " + files[1] + " 1 true true", "SetXMLEx " + files[3] + " 1 true true",
                                  "BrowserRefresh"}));
  EXPECT_EQ(windowsAtImport, 2);
  EXPECT_TRUE(qx::win::MessageBoxService::recorded().isEmpty());
}

// A dropped file the import refuses is named with the reason and ends the import (nothing after
// it imported, the browsers not refreshed); in quiet mode the same words go to the log only.
TEST_F(DropTest, AFailingImportNamesTheFileAndEndsTheImport) {
  // Raises inside handOn after the call was recorded, so d.xml is in the list although its import
  // failed, and a try at e.xml would be seen as well.
  during() = [](const QString&) { qx::com::raiseError(qx::com::E_FAIL, QStringLiteral("cannot import")); };
  const QString named = FormatLocalString(LocalString(146), {QStringLiteral("/data/d.xml")});
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "shown");
    state().gQuietMode = quiet;
    calls().clear();
    // Drops the box recorded in the first pass, so that the quiet pass sees only its own.
    qx::win::MessageBoxService::reset();
    QMimeData mime;
    qx::win::setDataObjectData(mime, qx::win::vbCFFiles, QStringList{"/data/d.xml", "/data/e.xml"});
    // A failed import turns the offered effect 3 into 0, so the source learns that nothing was
    // taken.
    EXPECT_EQ(drop(mime), 0);
    EXPECT_EQ(calls(), QStringList{"SetXMLEx /data/d.xml 1 true true"});
    const auto shown = qx::win::MessageBoxService::recorded();
    if (quiet) {
      EXPECT_TRUE(shown.isEmpty());
    } else {
      ASSERT_EQ(shown.size(), 1);
      EXPECT_EQ(shown[0].request.style, qx::win::vbExclamation);
      EXPECT_EQ(shown[0].request.text, named + "\r\ncannot import");
    }
    EXPECT_TRUE(log().contains(named)) << log().toStdString();
  }
}

TEST_F(DropTest, TheWindowTakesQtDropsThroughTheHandlers) {
  QMimeData items;
  qx::win::setDataObjectData(items, itemsFormat(), itemBytes("001;0000012345,03,0000"));
  QMimeData html;
  html.setData("text/html", "<b>x</b>");
  const QPoint at(20, 20);
  // Qt hands drag events only to widgets that accept drops, so without this setting none of the
  // events below would reach the handlers.
  EXPECT_TRUE(form->acceptDrops());

  QDragEnterEvent refused(at, Qt::CopyAction | Qt::MoveAction, &html, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.data(), &refused);
  EXPECT_FALSE(refused.isAccepted());

  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &items, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.data(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  // The source offers copy and move; the handler's effect has to arrive back in the Qt event as a
  // copy, or a source could remove its original.
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

  // Must follow the accepted drag enter above: QApplication delivers a drop to the widget that
  // last accepted one, and with none it would reach no handler.
  QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &items, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.data(), &dropped);
  EXPECT_TRUE(dropped.isAccepted());
  EXPECT_EQ(form->pendingDrop(), "001;0000012345,03,0000");
}

}  // namespace qx::main::test

#include "test_main_window_drop.moc"
