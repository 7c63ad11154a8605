// Diagram: properties and metrics, showing, focusing, hiding, saving and deleting, and drops and
// representational consistency, against the recording IMF engine, a recording binding of the
// engine library, the recording services engine and a main module whose delete is scripted.
#include "main/diagram/tests/DiagramFixture.h"

#include "main/infrastructure/EngineCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/ObjectModelState.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"

#include <functional>

namespace qx::main::test {
namespace {

// An object-model error: number, procedure and text.
void expectRaised(const Raised& r, qint32 number, const char* procedure, const QString& text, const std::string& where) {
  // Callers pass the number without its base, so 8195 stands for kBase + 8195 here. An error
  // raised with a plain number, such as the 8194 of SaveAs on a closed diagram, cannot be checked
  // with this helper.
  EXPECT_EQ(r.number, kBase + number) << where;
  // Only the end of the source is compared, because whatever stands before the class name is not
  // part of the expectation. The added dot makes the match start at a whole name: "Diagram.Show"
  // needs a source ending in ".Diagram.Show".
  EXPECT_TRUE(r.source.endsWith(QLatin1String(".") + QLatin1String(procedure))) << where << ": " << r.source.toStdString();
  // The expected description is built from the same full number as the first check, so number and
  // text have to agree with each other.
  EXPECT_EQ(r.description, describedAs(kBase + number, text)) << where;
}

// The engine library as the diagram calls it: every call recorded as a line of text.
class RecordingDesign : public QxdesignCalls {
 public:
  // Calls stay in the order they were made and the tests compare the whole list, so an extra call
  // or a swapped pair fails as surely as a missing one. Clear it before each case of a table.
  QStringList calls;
  qint32 openResult = 0;
  // Handed out through the handle parameter of OpenDiagramExt. A test sets it before the open and
  // then expects to find it on the wrapper.
  qint32 openHandle = 0;
  qint32 OpenDiagramExt(qint32& ddId, qint32& handle, qint32 mode) override {
    calls << QStringLiteral("OpenDiagramExt %1 %2").arg(ddId).arg(mode);
    // The handle is written whatever openResult says, so both members have to be set to script a
    // particular outcome.
    handle = openHandle;
    return openResult;
  }
  qint32 QXS_DgmDrop(qint32 h, const QByteArray& list, const qint32 point[2]) override {
    // The two elements of the point are recorded last. A drop without a position shows up as -1
    // -1, one at 40, 50 as 40 50.
    calls << QStringLiteral("QXS_DgmDrop %1 %2 %3 %4").arg(h).arg(QString::fromLatin1(list)).arg(point[0]).arg(point[1]);
    return 0;
  }
  qint32 RefreshForRepresentationalConsistency3(qint32 h, qint32 a, qint32 b, qint32 dgx) override {
    calls << QStringLiteral("Refresh3 %1 %2 %3 %4").arg(h).arg(a).arg(b).arg(dgx);
    // The consistency calls and the init call answer different numbers (7, 8, 9 and 3), so a test
    // that sees one come back through the wrapper knows which library call produced it.
    return 7;
  }
  qint32 RefreshForRepresentationalConsistency7(qint32 h, qint32 a, qint32 b, qint32 dgx, const QByteArray& ids) override {
    calls << QStringLiteral("Refresh7 %1 %2 %3 %4 %5").arg(h).arg(a).arg(b).arg(dgx).arg(QString::fromLatin1(ids));
    return 8;
  }
  qint32 DesignWndInit2(qint32 h, qint32 a, qint32 b, qint32 dgx) override {
    calls << QStringLiteral("DesignWndInit2 %1 %2 %3 %4").arg(h).arg(a).arg(b).arg(dgx);
    return 9;
  }
  qint16 ShowRepConInconsistencies2(qint32& h, qint16 show, const char* file) override {
    // A null file name is written as "none", which keeps a call without a file apart from one that
    // passes an empty path.
    calls << QStringLiteral("ShowRepCon %1 %2 %3").arg(h).arg(show).arg(file ? QString::fromUtf8(file) : QStringLiteral("none"));
    return 3;
  }
};

// The main module's delete, scripted; `during` runs inside it.
class DeletingEngine : public RecordingEngine {
 public:
  QStringList deletes;
  bool result = true;
  // Runs after the delete has been recorded and before the result is returned. If it raises, the
  // result is not returned at all; an empty function is skipped.
  std::function<void()> during;
  bool DeleteEntity(qint32 itemClass, qint32 type, qint32 id, const QString& name, qint32& flags) override {
    // The flags are recorded as they arrive and left unchanged, so the caller sees its own value
    // again.
    deletes << QStringLiteral("%1 %2 %3 %4 %5").arg(itemClass).arg(type).arg(id).arg(name).arg(flags);
    if (during) during();
    return result;
  }
};

// The values index kPathNames and the per-path expectations in the tables, so the order here, in
// the names and in each table row must stay the same. PathCount is not a state; it only sizes
// arrays and ends loops.
enum Path { Closed, Windowed, Quiet, Vox, PathCount };
const char* const kPathNames[] = {"closed", "windowed", "quiet", "vox"};

class DiagramMembersTest : public DiagramTest {
 protected:
  // The base set-up comes first, so the library binding, services engine and main module installed
  // below are the last ones set before a test body runs.
  void SetUp() override {
    DiagramTest::SetUp();
    design = std::make_shared<RecordingDesign>();
    setQxdesignCalls(design);
    services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
    state().gServicesEngine = services;
    deleting = std::make_shared<DeletingEngine>();
    setEngineCalls(deleting);
    // The diagram with ddId 11 counts as open in a window under handle 31. Wrappers bound to an id
    // without an entry here, such as 10, start closed.
    windows[11] = 31;
    // The keys are field numbers the wrapper asks the engine for. As the tests below show, 12
    // tells whether the open diagram is read-only ("T" or "F"), 14 gives the ddId of a newly
    // created one, 18 the name and 21 the type.
    diagramFields = {{12, "F"}, {14, "12"}, {18, "Open name"}, {21, "4"}};
    // Definition handles are 500 + ddId: the Vox wrapper's definition (ddId 13) has a Vox type.
    voxTypes = {9};
    // 513 is 500 + 13, the definition behind the Vox diagram, and gets type 9. Other handles get
    // definitionType as it stands when the call is made, so a test may still change it after
    // set-up.
    imf->answer("QXGetDefinitionType", [this](QVariantList& a) {
      a[1] = a[0].toInt() == 513 ? 9 : definitionType;
      return 0;
    });
  }
  void TearDown() override {
    // The binding and the services engine are held outside the fixture, so they are let go here;
    // otherwise this test's recorders would still be installed after it ends.
    setQxdesignCalls(nullptr);
    state().gServicesEngine.reset();
    DiagramTest::TearDown();
  }

  // A wrapper on each way of being open; the Vox one is open in the engine (handle 41).
  qx::com::Ptr<Diagram> onPath(Path p) {
    // The four ways lead to different engine calls for the same member: the closed and the Vox
    // wrapper work through their definition, the windowed one through the diagram calls and the
    // quiet one through the DGX calls.
    switch (p) {
      // A wrapper bound to ddId 10 starts read-only, which would make Save and Delete refuse, so
      // it is made writable first.
      case Closed: return writable(bound(10));
      case Windowed: return bound(11);
      case Quiet: {
        // This one is created and not bound, so it is also new and unsaved, which the save tests
        // depend on. Class and Encyclopedia are set before CreateQuiet. Its handle in these tests
        // is 77.
        auto d = qx::com::makePtr<Diagram>();
        d->SetQXClass(1);
        d->SetEncyclopedia(qx::com::ObjectRef(ency));
        d->CreateQuiet(QStringLiteral("Quiet"), 4);
        return d;
      }
      default: {
        auto d = bound(13);
        // Tells the wrapper that the engine has it open under handle 41 without making an open
        // call, so no such call lands in the record.
        d->AfterDiagramOpened(41);
        return writable(d);
      }
    }
  }
  static qx::com::Ptr<Diagram> writable(qx::com::Ptr<Diagram> d) {
    d->SetReadOnly(false);
    return d;
  }

  std::shared_ptr<RecordingDesign> design;
  qx::com::Ptr<qx::engine::RecordingServicesEngine> services;
  std::shared_ptr<DeletingEngine> deleting;
};

// ---- properties, metrics and related objects ------------------------------------------------

TEST_F(DiagramMembersTest, PropertiesByState) {
  // Code 73 stands for a property the diagram does not have and has to read as an empty text; code
  // 5 stands for any other failure and has to raise.
  imf->answer("QXGetDiagramAttribute", [](QVariantList& a) {
    if (a[1].toString() == u"Missing") return 73;
    if (a[1].toString() == u"Broken") return 5;
    // The prefix names the engine call that answered: "attr" for the windowed form, "dgx" for the
    // quiet one and "def" for the definition. The table therefore checks the route as well as the
    // value.
    a[2] = QStringLiteral("attr ") + a[1].toString();
    return 0;
  });
  imf->answer("QXGetDiagramAttributeDGX", [](QVariantList& a) {
    if (a[1].toString() == u"Missing") return 73;
    a[2] = QStringLiteral("dgx ") + a[1].toString();
    return 0;
  });
  // This answer knows no missing property, so the closed and Vox columns expect "def Missing"
  // where the open ones expect an empty text.
  imf->answer("QXGetAttribute", [](QVariantList& a) {
    a[2] = QStringLiteral("def ") + a[1].toString();
    return 0;
  });
  const QString nameProperty = LocalString(55375);
  // With an empty name the first two rows would no longer test the name property, so the test
  // stops here.
  ASSERT_FALSE(nameProperty.isEmpty());
  struct Row {
    QString property;
    QString at[PathCount];
    qint32 error = 0;  // on the open paths
  };
  // The name property is recognised in upper and lower case alike and answered from the wrapper's
  // name, without any of the three prefixes. The windowed and quiet columns see field 18, "Open
  // name"; the closed and Vox ones keep "Closed name".
  const QList<Row> rows = {
      {nameProperty.toUpper(), {"Closed name", "Open name", "Open name", "Closed name"}},
      {nameProperty.toLower(), {"Closed name", "Open name", "Open name", "Closed name"}},
      {"Owner", {"def Owner", "attr Owner", "dgx Owner", "def Owner"}},
      {"Missing", {"def Missing", "", "", "def Missing"}},
  };
  for (int p = 0; p < PathCount; ++p) {
    auto d = onPath(Path(p));
    for (const Row& row : rows) {
      QString got;
      // If the call raises, the text stays empty, which the "Missing" row also expects on open
      // diagrams. The check of the number is what tells the two apart.
      const Raised r = raisedBy([&] { got = d->GetProperty(row.property); });
      const std::string where = row.property.toStdString() + " " + kPathNames[p];
      EXPECT_EQ(r.number, 0) << where << ": " << r.description.toStdString();
      EXPECT_EQ(got, row.at[p]) << where;
    }
  }
  // Any other engine code is an error.
  auto windowed = onPath(Windowed);
  // Engine codes are raised on top of kBase + 4096, so code 5 arrives as kBase + 4101.
  EXPECT_EQ(raisedBy([&] { windowed->GetProperty(QStringLiteral("Broken")); }).number, kBase + 4096 + 5);
}

TEST_F(DiagramMembersTest, SetPropertyMarksOnlyAnOpenDiagramModified) {
  // A Vox diagram has a handle but still writes to its definition and stays unmodified. Having a
  // handle is therefore not enough to choose the diagram call.
  const struct {
    Path path;
    const char* engine;
    bool modified;
  } rows[] = {{Closed, "QXSetAttribute", false},
              {Windowed, "QXSetDiagramAttribute", true},
              {Quiet, "QXSetDiagramAttributeDGX", true},
              {Vox, "QXSetAttribute", false}};
  for (const auto& row : rows) {
    auto d = onPath(row.path);
    // Cleared after the wrapper has been opened, so that only calls made by SetProperty itself can
    // satisfy the check below.
    imf->clear();
    d->SetProperty(QStringLiteral("Owner"), QStringLiteral("Ann"));
    EXPECT_EQ(d->isModified(), row.modified) << kPathNames[row.path];
    EXPECT_TRUE(imf->members().contains(QLatin1String(row.engine))) << kPathNames[row.path];
  }
}

TEST_F(DiagramMembersTest, MetricsRelatedObjectsAndPropertyXml) {
  QVariantList seen;
  imf->answer("QXGetEntityMetricValue", [&](QVariantList& a) {
    // Copied before the answer is filled in, so the text argument is seen as the wrapper passed
    // it, empty.
    seen = a;
    a[5] = QStringLiteral("  42 ");
    return 0;
  });
  auto d = onPath(Windowed);
  // A limit of 0 is replaced by 4000, and the replacement goes to the engine and back into this
  // variable. The omitted second argument becomes 65.
  QVariant chars = 0;
  EXPECT_EQ(d->GetMetric(3, QVariant(), chars), QStringLiteral("42"));
  EXPECT_EQ(chars.toInt(), 4000) << "the caller's variable";
  EXPECT_EQ(seen, (QVariantList{11, 3, 65, 4000, 0, QString(), 4000}));
  QVariant ten = 10;
  // A limit other than 0 is kept: 67, 10 and 2 reach the engine just as the caller gave them, and
  // the variable still holds 10 afterwards.
  d->GetMetric(3, 67, ten, 2);
  EXPECT_EQ(ten.toInt(), 10);
  EXPECT_EQ(seen.mid(2, 3), (QVariantList{67, 10, 2}));
  imf->answer("QXGetEntityMetricValue", 8);
  EXPECT_EQ(raisedBy([&] { d->GetMetric(3); }).number, kBase + 4096 + 8);

  // No ddId yet (a quiet create whose identity cannot be read): no related objects.
  diagramFields.remove(14);
  // With field 14 gone the create has no identity to read, so the ddId stays 0 although the
  // diagram is open.
  auto noId = onPath(Quiet);
  ASSERT_EQ(noId->ddId(), 0);
  expectRaised(raisedBy([&] { noId->GetRelatedObjects(5); }), 8195, "Diagram.GetRelatedObjects", LocalString(60),
               "GetRelatedObjects");
  // GetParentSymbol looks among the related objects, so its error carries the name of
  // GetRelatedObjects and not its own.
  expectRaised(raisedBy([&] { noId->GetParentSymbol(); }), 8195, "Diagram.GetRelatedObjects", LocalString(60),
               "GetParentSymbol");

  // The property XML of an open diagram comes through a definition opened read-only for the
  // call; the Encyclopedia's mode is put back, also when that open fails.
  services->answer("GetPropertyAsXML", [](QVariantList& a) {
    a[2] = QStringLiteral("<QXProperty/>");
    a[3] = 0;
    return 0;
  });
  // Set from inside the engine's open, because the mode is already put back when GetPropertyAsXML
  // returns and could not be observed from outside.
  bool modeDuringOpen = false;
  imf->answer("QXOpenDefinition", [&](QVariantList& a) {
    modeDuringOpen = ency->openObjectsAsReadOnly();
    a[1] = 500 + a[0].toInt();
    return 0;
  });
  // The mode starts as writable so that both changes can be seen, to read-only for the open and
  // back afterwards. Starting from read-only, the checks would pass even if nothing were switched.
  ency->setOpenObjectsAsReadOnly(false);
  EXPECT_EQ(d->GetPropertyAsXML(QStringLiteral("Owner")), QStringLiteral("<QXProperty/>"));
  EXPECT_TRUE(modeDuringOpen);
  EXPECT_FALSE(ency->openObjectsAsReadOnly());
  // Now the open itself fails with code 25, so the mode has to be put back while the error is on
  // its way out.
  imf->answer("QXOpenDefinition", 25);
  EXPECT_NE(raisedBy([&] { d->GetPropertyAsXML(QStringLiteral("Owner")); }).number, 0);
  EXPECT_FALSE(ency->openObjectsAsReadOnly()) << "restored after the failed open";
  // A services-engine failure is an empty text.
  services->answer("GetDiagramPropertyAsXML", [](QVariantList& a) {
    // A text is supplied together with the failing code 3, so the empty result below can only come
    // from the code being checked before the text is used.
    a[3] = QStringLiteral("<x/>");
    a[4] = 3;
    return 3;
  });
  EXPECT_EQ(d->GetPropertyAsXMLInner(QStringLiteral("Owner")), QString());
}

// ---- show, focus, hide ----------------------------------------------------------------------

TEST_F(DiagramMembersTest, ShowOpensByReadOnlyStateAndRekeys) {
  // A read-only wrapper opens through the engine library with mode 1, not QXOpenDiagram.
  auto readOnly = bound(10);
  // Reading bound(10) as read-only is the precondition of the whole case; a writable wrapper would
  // take the QXOpenDiagram way instead.
  ASSERT_TRUE(readOnly->ReadOnly());
  design->openHandle = 55;
  diagramFields[12] = "T";
  readOnly->Show();
  // The record reads as ddId 10 followed by mode 1.
  EXPECT_EQ(design->calls, QStringList{"OpenDiagramExt 10 1"});
  EXPECT_TRUE(called({"QXOpenDiagram"}).isEmpty());
  EXPECT_EQ(readOnly->Handle(), 55);
  // Once the diagram is open the wrapper gives up its definition object. Hide binds it again, as
  // the ShowQuiet test checks.
  EXPECT_FALSE(readOnly->definitionObject());
  EXPECT_FALSE(objectModelState().gProcessingObjModelDgmOpen) << "busy 7 cleared again by 9";

  // A writable wrapper opens through QXOpenDiagram; the engine holding it read-only re-keys it.
  auto d = writable(bound(20));
  // Enters the wrapper in the Encyclopedia's cache, with 0 as the previous id. The key is a letter
  // for the access mode followed by the ddId, so writable 20 becomes "W20".
  ency->RekeyDiagram(0, 20, d.get());
  ASSERT_EQ(d->GetCacheKey(), QStringLiteral("W20"));
  imf->answer("QXOpenDiagram", [](QVariantList& a) {
    a[1] = 32;
    return 0;
  });
  // Field 12 still holds "T" from the case above. The engine therefore reports the diagram as
  // read-only, although the wrapper asked for it writable, and the key changes from "W20" to
  // "R20".
  d->Show();
  EXPECT_EQ(d->Handle(), 32);
  EXPECT_TRUE(d->ReadOnly());
  EXPECT_EQ(d->GetCacheKey(), QStringLiteral("R20"));
  // One entry means that the wrapper moved to its new key; had the old one been left behind, the
  // count would be 2.
  EXPECT_EQ(ency->DiagramCount(), 1);
  expectRaised(raisedBy([&] { d->Show(); }), 8199, "Diagram.Show", LocalString(62), "open again");

  // Locked by another user: 8205 under "Diagram.OpenDefinition"; the wrapper stays usable.
  auto locked = writable(bound(21));
  imf->answer("QXOpenDiagram", 61);
  // Engine code 61 is singled out and raised as 8205 with its own text, not as kBase + 4096 + 61
  // like the codes that go through the general check.
  expectRaised(raisedBy([&] { locked->Show(); }), 8205, "Diagram.OpenDefinition", LocalString(63), "locked");
  // After the refusal the wrapper is closed as before: its definition object is there, it is
  // hidden and the global busy flag is off. The next Show on the same wrapper relies on this.
  EXPECT_TRUE(locked->definitionObject());
  EXPECT_TRUE(locked->Hidden());
  EXPECT_FALSE(objectModelState().gProcessingObjModelDgmOpen);
  // Another failure goes to CheckImfResult.
  imf->answer("QXOpenDiagram", 25);
  EXPECT_EQ(raisedBy([&] { locked->Show(); }).number, kBase + 4096 + 25);

  // Quietly open: Show refuses.
  auto quiet = onPath(Quiet);
  expectRaised(raisedBy([&] { quiet->Show(); }), 8194, "Diagram.Show", LocalString(56), "quiet");
}

TEST_F(DiagramMembersTest, ShowQuietRefusesBeforeChangingTheWrapper) {
  // Read-only: refused, and the wrapper is as before (not in DGX mode, still valid).
  auto readOnly = bound(10);
  expectRaised(raisedBy([&] { readOnly->ShowQuiet(); }), 8194, "Diagram.ShowQuiet", LocalString(56), "read-only");
  EXPECT_FALSE(readOnly->DGXMode());
  EXPECT_TRUE(readOnly->Hidden());
  EXPECT_EQ(readOnly->name(), QStringLiteral("Closed name"));
  // The lock call was not made, so the refusal is decided from the wrapper's own read-only state
  // before the engine is asked.
  EXPECT_TRUE(called({"QXOpenLockDiagramDGX"}).isEmpty());

  // Locked: 8205 under its own name; the wrapper stays usable.
  auto d = writable(bound(10));
  imf->answer("QXOpenLockDiagramDGX", 61);
  expectRaised(raisedBy([&] { d->ShowQuiet(); }), 8205, "Diagram.ShowQuiet", LocalString(63), "locked");
  EXPECT_FALSE(d->DGXMode());
  EXPECT_TRUE(d->definitionObject());

  QVariantList seen;
  // The engine opens it read-only, so that its definition comes back read-only after the close.
  diagramFields[12] = "T";
  imf->answer("QXOpenLockDiagramDGX", [&](QVariantList& a) {
    // Copied before the handle is filled in, which is why the last of the three arguments is
    // expected to be 0 and not 66.
    seen = a;
    a[2] = 66;
    return 0;
  });
  d->ShowQuiet();
  EXPECT_EQ(seen, (QVariantList{1, 10, 0}));
  EXPECT_EQ(d->Handle(), 66);
  EXPECT_TRUE(d->DGXMode());
  // As with Show, the definition object is given up while the diagram is open quietly.
  EXPECT_FALSE(d->definitionObject());
  // The second ShowQuiet and SetFocus raise the same number and text as the read-only case; only
  // the member's name in the source differs.
  expectRaised(raisedBy([&] { d->ShowQuiet(); }), 8194, "Diagram.ShowQuiet", LocalString(56), "again");
  expectRaised(raisedBy([&] { d->SetFocus(); }), 8194, "Diagram.SetFocus", LocalString(56), "focus");

  // Hide of the quiet diagram closes it through the DGX call and binds the definition again.
  imf->clear();
  d->Hide();
  // The filter matches the beginning of a call's name, so this list would also show a
  // QXCloseDiagram. Exactly one entry proves that the DGX form was used alone.
  EXPECT_EQ(called({"QXClose"}), QStringList{"QXCloseDiagramDGX"});
  EXPECT_FALSE(d->DGXMode());
  EXPECT_EQ(d->Handle(), 0);
  EXPECT_TRUE(d->definitionObject());
}

TEST_F(DiagramMembersTest, HideAndFocusByState) {
  auto closed = onPath(Closed);
  // Hiding what is already closed is an error, while focusing it is silently ignored, so callers
  // may call SetFocus without asking for the state first.
  expectRaised(raisedBy([&] { closed->Hide(); }), 8198, "Diagram.Hide", LocalString(58), "closed");
  EXPECT_EQ(raisedBy([&] { closed->SetFocus(); }).number, 0) << "nothing to focus";

  auto windowed = onPath(Windowed);
  imf->clear();
  windowed->Hide();
  EXPECT_EQ(called({"QXClose"}), QStringList{"QXCloseDiagram"});
  EXPECT_EQ(windowed->Handle(), 0);

  auto vox = onPath(Vox);
  imf->clear();
  vox->Hide();
  // The wrapper lets go of handle 41 without telling the engine, so the handle becomes 0 and no
  // close call is recorded.
  EXPECT_TRUE(called({"QXClose"}).isEmpty()) << "the Vox editor closes in the editors control";
  EXPECT_EQ(vox->Handle(), 0);

  // Scripted only now, because the windowed Hide above needs a close that succeeds. Code 26 is
  // raised as kBase + 4122.
  imf->answer("QXCloseDiagram", 26);
  auto failing = onPath(Windowed);
  EXPECT_EQ(raisedBy([&] { failing->Hide(); }).number, kBase + 4096 + 26);
}

// ---- save -----------------------------------------------------------------------------------

TEST_F(DiagramMembersTest, SaveWritesWhatChangedAndRekeysOnANewId) {
  // Captured by reference and used as the engine's answer: 0 says that the current diagram is
  // clean, 1 that it has changes. Assigning it later changes what the next Save is told.
  qint32 clean = 0;
  imf->answer("QXCurrentDiagramIsClean", [&](QVariantList&) { return clean; });
  qint32 savedId = 11;
  // The engine hands the ddId back through the second argument. While it equals 11 the wrapper
  // keeps its key.
  imf->answer("QXSaveDiagram", [&](QVariantList& a) {
    a[1] = savedId;
    return 0;
  });
  auto d = onPath(Windowed);
  // The wrapper must be in the cache before it is saved, otherwise the change of key at the end of
  // this part could not be seen.
  ency->RekeyDiagram(0, 11, d.get());

  // Clean and untouched: nothing is written.
  imf->clear();
  d->Save();
  EXPECT_TRUE(called({"QXSaveDiagram"}).isEmpty());
  // A symbol's change marks the diagram modified: written even though the engine's current
  // diagram answers clean.
  d->markModified();
  d->Save();
  EXPECT_EQ(called({"QXSaveDiagram"}), QStringList{"QXSaveDiagram"});
  // Save has to reset the flag. If it stayed set, each later Save would write again even when
  // nothing had changed.
  EXPECT_FALSE(d->isModified());
  // A property written through the wrapper, too.
  imf->clear();
  d->SetProperty(QStringLiteral("Owner"), QStringLiteral("Ann"));
  d->Save();
  EXPECT_EQ(called({"QXSaveDiagram"}), QStringList{"QXSaveDiagram"});
  // The engine's own changes (not clean) are written.
  imf->clear();
  clean = 1;
  d->Save();
  EXPECT_EQ(called({"QXSaveDiagram"}), QStringList{"QXSaveDiagram"});

  // A new ddId re-keys the wrapper.
  savedId = 99;
  // The engine still answers not clean, so this Save writes too and gets 99 back. The key goes
  // from "W11" to "W99", and the count of 1 shows that no entry for 11 is left.
  d->Save();
  EXPECT_EQ(d->ddId(), 99);
  EXPECT_EQ(d->GetCacheKey(), QStringLiteral("W99"));
  EXPECT_EQ(ency->DiagramCount(), 1);

  // A quiet diagram saves through the DGX form.
  auto quiet = onPath(Quiet);
  imf->clear();
  quiet->Save();
  // Nothing was changed on this diagram; being new and unsaved is reason enough to write it.
  EXPECT_EQ(called({"QXSaveDiagram"}), QStringList{"QXSaveDiagramDGX"}) << "new and unsaved";
  EXPECT_FALSE(quiet->isNewUnsaved());

  // Read-only refuses.
  auto readOnly = bound(10);
  expectRaised(raisedBy([&] { readOnly->Save(); }), 8206, "Diagram.Save", LocalString(61), "read-only");
  // A closed one saves its definition.
  auto closed = onPath(Closed);
  imf->clear();
  closed->Save();
  // The two checks belong together: at least one of the two calls was made, and it was not the
  // diagram call, so the definition was saved.
  EXPECT_FALSE(called({"QXSaveDefinition", "QXSaveDiagram"}).isEmpty());
  EXPECT_TRUE(called({"QXSaveDiagram"}).isEmpty());
}

TEST_F(DiagramMembersTest, RequiredPropertiesOnlyForNewUnsavedDiagrams) {
  // Owner becomes the one property the save check demands, and with the attributes cleared its
  // value reads as empty.
  setMetaProperties({property(QStringLiteral("Owner"), 1024)});
  attributes.clear();

  // The three save members are held as callables so that the same three situations run against
  // each; a new save member only needs a row.
  const struct {
    const char* name;
    std::function<void(Diagram*)> save;
    const char* source;
  } saves[] = {{"Save", [](Diagram* d) { d->Save(); }, "Save"},
               {"SaveAs", [](Diagram* d) { d->SaveAs(QStringLiteral("Copy"), 4); }, "SaveAs"},
               {"SaveAs2", [](Diagram* d) { d->SaveAs2(QStringLiteral("Copy"), 4); }, "SaveAs2"}};
  for (const auto& s : saves) {
    // New and unsaved, owner empty: refused, naming the property.
    auto created = onPath(Quiet);
    ASSERT_TRUE(created->isNewUnsaved());
    // The check is shared by the three members, so the source is "Diagram.Save/SaveAs" for each of
    // them. The name of the missing property follows the text in quotes.
    expectRaised(raisedBy([&] { s.save(created.get()); }), 8192, "Diagram.Save/SaveAs",
                 LocalString(176) + QStringLiteral("\"Owner\""), s.name);
    // A diagram that was not made here saves with the property empty.
    auto existing = onPath(Windowed);
    // Only the number of the required-property error is ruled out. The save may still end in
    // another error, which is not what this test is about.
    EXPECT_NE(raisedBy([&] { s.save(existing.get()); }).number, kBase + 8192) << s.name;
    // With a value the check lets the new diagram through.
    attributes[QStringLiteral("Owner")] = QStringLiteral("Ann");
    EXPECT_NE(raisedBy([&] { s.save(created.get()); }).number, kBase + 8192) << s.name;
    // Emptied for the next member in the table, which would otherwise find an owner and not be
    // refused.
    attributes.clear();
  }
}

TEST_F(DiagramMembersTest, SaveAsByState) {
  // Closed or Vox: the plain number 8194 under the member's own name.
  for (Path p : {Closed, Vox}) {
    auto d = onPath(p);
    for (const char* member : {"SaveAs", "SaveAs2"}) {
      const Raised r = raisedBy([&] {
        if (QLatin1String(member) == QLatin1String("SaveAs")) d->SaveAs(QStringLiteral("Copy"), 4);
        else d->SaveAs2(QStringLiteral("Copy"), 4);
      });
      // The number comes without kBase, so expectRaised does not fit and the three parts are
      // compared in full.
      EXPECT_EQ(r.number, 8194) << member << " " << kPathNames[p];
      EXPECT_EQ(r.source, QStringLiteral("Diagram.") + QLatin1String(member));
      EXPECT_EQ(r.description, describedAs(8194, LocalString(452)));
    }
  }
  // Windowed: QXSaveDiagramAs; the wrapper stays on its own diagram. SaveAs2 hands out the
  // engine's current diagram (none here).
  imf->answer("QXGetCurrentDiagram", 30);
  auto d = onPath(Windowed);
  imf->clear();
  // QXGetCurrentDiagram fails with 30, and SaveAs2 answers this with an empty reference and not
  // with an error, since the copy itself has been saved.
  EXPECT_TRUE(d->SaveAs2(QStringLiteral("Copy"), 5).isNothing());
  ASSERT_EQ(imf->calls().size() >= 1, true);
  EXPECT_EQ(imf->calls().first().member, QStringLiteral("QXSaveDiagramAs"));
  // The first three arguments are the wrapper's handle, the type and the new name, here 31, 5 and
  // "Copy".
  EXPECT_EQ(imf->calls().first().arguments.mid(0, 3), (QVariantList{31, 5, QStringLiteral("Copy")}));
  EXPECT_EQ(d->Handle(), 31);
  EXPECT_EQ(d->ddId(), 11);
  // Quiet: the copy is saved and closed at once.
  imf->answer("QXSaveDiagramAsDGX", [](QVariantList& a) {
    // 88 is the handle of the copy. The wrapper has to close it, since nothing else holds it.
    a[3] = 88;
    return 0;
  });
  auto quiet = onPath(Quiet);
  // Marks the diagram modified beforehand, so that the last check of this test has a flag which
  // SaveAs could wrongly clear.
  quiet->SetProperty(QStringLiteral("x"), QStringLiteral("y"));
  imf->clear();
  quiet->SaveAs(QStringLiteral("Copy"), 4);
  EXPECT_EQ(called({"QXSaveDiagramAs", "QXCloseDiagram"}), (QStringList{"QXSaveDiagramAsDGX", "QXCloseDiagramDGX"}));
  // The close names 88, the copy's handle, and not 77, the handle of the wrapper's own diagram,
  // which stays open.
  EXPECT_EQ(imf->calls().last().arguments, QVariantList{88});
  EXPECT_TRUE(quiet->isNewUnsaved()) << "a copy leaves the flags alone";
  EXPECT_TRUE(quiet->isModified());
}

// ---- delete ---------------------------------------------------------------------------------

TEST_F(DiagramMembersTest, DeleteLeavesTheCriticalRegionOnEveryPath) {
  QList<QVariantList> regions;
  imf->answer("QXCriticalRegion", [&](QVariantList& a) {
    regions << a;
    return 0;
  });
  // The outcomes are success, a delete that answers False and a delete that raises. False becomes
  // engine code 74, raised as kBase + 4170; a raised number is passed on unchanged.
  const struct {
    const char* name;
    bool result;
    bool raises;
    qint32 number;  // 0: none
  } rows[] = {{"deleted", true, false, 0},
              {"refused", false, false, qint32(kBase + 4096 + 74)},
              {"delete raises", true, true, kBase + 5}};
  for (const auto& row : rows) {
    regions.clear();
    deleting->deletes.clear();
    deleting->result = row.result;
    deleting->during = row.raises ? std::function<void()>([] { qx::com::raiseError(kBase + 5); }) : nullptr;
    auto d = onPath(Closed);
    // Cached first, so that the count can show the entry being dropped.
    ency->RekeyDiagram(0, 10, d.get());
    ASSERT_EQ(ency->DiagramCount(), 1);
    const Raised r = raisedBy([&] { d->Delete(); });
    EXPECT_EQ(r.number, row.number) << row.name;
    if (!row.raises && !row.result) {
      EXPECT_EQ(r.source, QStringLiteral("QX Object Model"));
      EXPECT_EQ(r.description, describedAs(row.number, LocalString(175)));
    }
    // Each outcome needs one entry with -1 and then one leave with 0. If the leave were skipped
    // when the delete raises, only the first pair would be in this list.
    EXPECT_EQ(regions, (QList<QVariantList>{{-1, -999}, {0, -999}})) << row.name;
    // The text reads as class 1, type 4, ddId 10, the name and flags 1.
    EXPECT_EQ(deleting->deletes, QStringList{"1 4 10 Closed name 1"}) << row.name;
    // The wrapper counts as deleted even when the delete was refused or raised, so callers must
    // not go on using it after an error.
    EXPECT_TRUE(d->isDeleted()) << row.name;
    EXPECT_EQ(ency->DiagramCount(), 0) << row.name << ": uncached before the delete";
    if (row.number == 0) {
      // Checked only after a success: the wrapper is then cut off from its Encyclopedia and asking
      // for its state raises 8194.
      EXPECT_EQ(raisedBy([&] { d->Hidden(); }).number, kBase + 8194) << "detached";
    }
  }
  // Read-only refuses before anything.
  auto readOnly = bound(10);
  regions.clear();
  expectRaised(raisedBy([&] { readOnly->Delete(); }), 8206, "Diagram.Delete", LocalString(57), "read-only");
  // The critical region is not entered, so there is nothing to leave on this path.
  EXPECT_TRUE(regions.isEmpty());

  // Open diagrams go through the engine's own delete.
  for (Path p : {Windowed, Quiet}) {
    auto d = onPath(p);
    imf->clear();
    d->Delete();
    // Windowed and quiet diagrams each use their own form of the delete call, without going
    // through the main module's DeleteEntity.
    EXPECT_EQ(called({"QXDeleteDiagram"}), QStringList{p == Quiet ? "QXDeleteDiagramDGX" : "QXDeleteDiagram"});
    EXPECT_EQ(d->Handle(), 0);
    EXPECT_EQ(raisedBy([&] { d->Hidden(); }).number, kBase + 8194);
  }
}

// ---- drops and representational consistency --------------------------------------------------

TEST_F(DiagramMembersTest, DropListsByWhatIsDropped) {
  auto target = onPath(Windowed);
  auto item = [](qint32 id, qint32 cls, qint32 type) {
    auto i = qx::com::makePtr<StubItem>();
    i->id = id;
    i->itemClass = cls;
    i->type = type;
    return qx::com::ObjectRef(i);
  };
  auto listOf = [](const QList<qx::com::ObjectRef>& items) {
    auto c = qx::com::makePtr<qx::com::Collection>();
    for (const qx::com::ObjectRef& i : items) c->Add(QVariant::fromValue(i));
    return qx::com::ObjectRef(c);
  };
  // Set before the definition is fetched, so that the engine gives type 12 for it and for the
  // diagrams' definitions; the lists below show it as 0012.
  definitionType = 12;
  qint32 definitionId = 4712;
  const qx::com::ObjectRef definition = ency->GetDefinitionById(definitionId);
  ASSERT_FALSE(definition.isNothing());
  const qx::com::ObjectRef closedDiagram(bound(4711));
  // A symbol of the closed diagram depicting the definition (its type is the definition's).
  auto symbol = qx::com::makePtr<Symbol>();
  symbol->SetEncyclopedia(qx::com::ObjectRef(ency));
  symbol->SetDiagram(closedDiagram);
  symbol->SetDdId(4713);
  symbol->SetQXClass(2);
  symbol->SetDefinitionObject(definition);

  // A list is the count in three digits, then ddId in ten, class in two and type in four, padded
  // with zeros: 4711, 1, 12 gives "0000004711,01,0012". A single object puts a semicolon after the
  // count, a collection a comma, even with one item. The widths are minimums: class 123 and type
  // 12345 are written in full. An item without a type, an unknown object or nothing produces no
  // call and no error.
  const struct {
    const char* name;
    qx::com::ObjectRef dropped;
    QString list;  // "" = nothing sent
  } rows[] = {
      {"a diagram", closedDiagram, "001;0000004711,01,0012"},
      {"a definition", definition, "001;0000004712,03,0012"},
      {"a list", listOf({item(4711, 3, 12), item(4712, 3, 12)}), "002,0000004711,03,0012,0000004712,03,0012"},
      {"a list of one", listOf({item(4711, 3, 12)}), "001,0000004711,03,0012"},
      {"a list with a symbol", listOf({item(4711, 3, 12), qx::com::ObjectRef(symbol)}),
       "002,0000004711,03,0012,0000004713,02,0012"},
      {"wider numbers", listOf({item(2147483647, 123, 12345)}), "001,2147483647,123,12345"},
      {"an item without a type", listOf({qx::com::ObjectRef(qx::com::makePtr<UntypedItem>())}), ""},
      {"another object", item(1, 3, 12), ""},
      {"nothing", qx::com::ObjectRef(), ""},
  };
  for (const auto& row : rows) {
    design->calls.clear();
    EXPECT_EQ(raisedBy([&] { target->AcceptDropOfObject(row.dropped); }).number, 0) << row.name;
    // A drop without a position passes -1 for both coordinates, and an empty expectation means
    // that the library is not called, not that it gets an empty list.
    const QStringList expected =
        row.list.isEmpty() ? QStringList() : QStringList{QStringLiteral("QXS_DgmDrop 31 %1 -1 -1").arg(row.list)};
    EXPECT_EQ(design->calls, expected) << row.name;
  }
  design->calls.clear();
  // Named variables and not literals, holding the position that has to replace the -1 -1 of the
  // plain drop.
  qint32 x = 40, y = 50;
  target->AcceptDropOfObjectAt(definition, x, y);
  EXPECT_EQ(design->calls, QStringList{"QXS_DgmDrop 31 001;0000004712,03,0012 40 50"});

  // New objects of a type: classes 1 and 3 with a type above 0 only.
  const struct {
    qint32 itemClass, type;
    QString list;
  } types[] = {{3, 12, "001;0000000000,03,0012"}, {1, 4, "001;0000000000,01,0004"}, {2, 20, ""}, {3, 0, ""}, {3, -1, ""}};
  for (const auto& t : types) {
    design->calls.clear();
    target->AcceptDropOfType(t.itemClass, t.type);
    const QStringList expected =
        t.list.isEmpty() ? QStringList() : QStringList{QStringLiteral("QXS_DgmDrop 31 %1 -1 -1").arg(t.list)};
    EXPECT_EQ(design->calls, expected) << t.itemClass << "/" << t.type;
  }
}

TEST_F(DiagramMembersTest, RepresentationalConsistencyWithAndWithoutAHandle) {
  auto closed = onPath(Closed);
  // Without a handle the two refresh members answer 1 and TriggerInitializeEvent answers 0. These
  // values come from the wrapper itself, as the empty record shows.
  EXPECT_EQ(closed->RefreshForRepresentationalConsistency(), 1);
  EXPECT_EQ(closed->RefreshForRepresentationalConsistency2(QStringLiteral("1,2")), 1);
  EXPECT_EQ(closed->TriggerInitializeEvent(), 0);
  EXPECT_TRUE(design->calls.isEmpty()) << "the library is not called without a handle";

  auto windowed = onPath(Windowed);
  auto quiet = onPath(Quiet);
  // With a handle the library's own answers come through: 7, 8 and 9 are what RecordingDesign
  // returns.
  EXPECT_EQ(windowed->RefreshForRepresentationalConsistency(), 7);
  EXPECT_EQ(quiet->RefreshForRepresentationalConsistency2(QStringLiteral("5,6")), 8);
  EXPECT_EQ(quiet->TriggerInitializeEvent(), 9);
  windowed->ShowRepConInconsistencies();
  EXPECT_EQ(windowed->RepConInconsistenciesXML(QStringLiteral("/tmp/out.xml")), 3);
  // The last argument of the refresh and init calls is 0 for the windowed diagram (31) and -1 for
  // the quiet one (77). Showing inconsistencies passes -1 and no file, while the XML form passes 0
  // and the path.
  EXPECT_EQ(design->calls, (QStringList{"Refresh3 31 0 0 0", "Refresh7 77 0 0 -1 5,6", "DesignWndInit2 77 0 0 -1",
                                        "ShowRepCon 31 -1 none", "ShowRepCon 31 0 /tmp/out.xml"}));
}

}  // namespace
}  // namespace qx::main::test
