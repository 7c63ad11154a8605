// A diagram's symbols and selection, and the Symbol's selection, show, connect, delete, save,
// properties, metrics and relations, against the recording IMF engine, a recording engine
// library and a real Diagram.
#include "main/diagram/tests/SymbolFixture.h"
#include "main/metamodel/MetaClass.h"
#include "main/metamodel/MetaItem.h"
#include "main/metamodel/MetaRepresents.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/macros/MacroState.h"

#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/imf/generated/RecordingServicesEngine.h"
#include "platform/ui/WindowHandles.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>

namespace qx::main::test {

// A diagram view as the 0x402 message reaches it.
class MessageWindow : public QWidget {
  Q_OBJECT
 public:
  // Both lists grow with each message, so a test can check how many arrived, while name holds the
  // text of the latest one.
  QList<quint32> messages;
  QList<qint64> wParams;
  QByteArray name;
  // Invokable so that it can be called by name through Qt's meta-object system. lParam carries the
  // address of a null-terminated text. QByteArray copies its bytes, so name stays valid after the
  // sender's buffer is gone.
  Q_INVOKABLE qint64 windowMessage(quint32 message, qint64 wParam, qint64 lParam) {
    messages << message;
    wParams << wParam;
    name = QByteArray(reinterpret_cast<const char*>(lParam));
    return 1;
  }
};

namespace {

// The tests expect a refusal as kBase plus the program's own number, for example 8194, and a
// failed engine call as kBase + 4096 plus the engine's result.
constexpr qint32 kBase = qx::com::vbObjectError;

// A number of 0 means that nothing was raised.
struct Raised {
  qint32 number = 0;
  QString source, description;
};
// Turns a raised ComError into values a test can compare. An exception of another type is not
// caught here and fails the test that called it.
Raised raisedBy(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const qx::com::ComError& e) {
    return {e.number(), e.source(), e.description()};
  }
  return {};
}
// Passes the expected text through ComError as well, so the comparison holds whatever ComError
// does to a description.
QString describedAs(qint32 number, const QString& text) { return qx::com::ComError(number, text).description(); }

class RecordingDesign : public QxdesignCalls {
 public:
  QStringList calls;
  // Runs inside QXS_DgmDrop, before it returns, so a test can add symbols to the diagram as a side
  // effect of the drop.
  std::function<void()> onDrop;
  void EmptySelectHWND(qint32 h) override { calls << QStringLiteral("EmptySelectHWND %1").arg(h); }
  qint32 QXS_DgmDrop(qint32 h, const QByteArray& list, const qint32*) override {
    calls << QStringLiteral("QXS_DgmDrop %1 %2").arg(h).arg(QString::fromLatin1(list));
    if (onDrop) onDrop();
    return 0;
  }
};

class SymbolMembersTest : public SymbolTest {
 protected:
  // The answers capture this and read the members at each call. A test can therefore change
  // listed, symbolFields or openSymbolResult later without registering the answer again.
  void SetUp() override {
    SymbolTest::SetUp();
    design = std::make_shared<RecordingDesign>();
    setQxdesignCalls(design);
    // Each listed symbol opens under handle 100 + its id; QXFindSymbol walks `listed`.
    imf->answer("QXOpenSymbol", [this](QVariantList& a) {
      // The handle goes out through the third argument: id 5 gives 105. A failed open gives handle
      // 0 along with its result code.
      a[2] = openSymbolResult == 0 ? 100 + a[1].toInt() : 0;
      return openSymbolResult;
    });
    // Finds the id after the one passed in; 0 starts the walk. With {5, 6}, 0 gives 5, 5 gives 6,
    // and 6 gives result 1, the end. Reading n symbols to the end therefore takes n + 1 calls. An
    // id that is not listed has index -1 and starts again at the first.
    auto find = [this](QVariantList& a) {
      const qsizetype at = a[1].toInt() == 0 ? 0 : listed.indexOf(a[1].toInt()) + 1;
      if (at >= listed.size()) return 1;
      a[4] = listed[at];
      return 0;
    };
    imf->answer("QXFindSymbol", find);
    imf->answer("QXFindSymbolDGX", find);
    // Field 42, the engine's identity: 100 less than the handle of a listed symbol.
    auto field = [this](QVariantList& a) {
      const qint32 h = a[1].toInt(), f = a[2].toInt();
      // This case comes before symbolFields, so for handles from 100 up an entry for field 42
      // there has no effect: handle 106 gives "6". Lower handles fall through to the map.
      if (f == 42 && h >= 100) {
        a[3] = QString::number(h - 100);
        return 0;
      }
      if (!symbolFields.contains(f)) return 3;
      a[3] = symbolFields.value(f);
      return 0;
    };
    imf->answer("QXGetSymbolField", field);
    imf->answer("QXGetSymbolFieldDGX", field);
    imf->answer("QXGetMetaDataMaxType", [this](QVariantList& a) {
      a[1] = maxType;
      return 0;
    });
    // Both select-state answers share the set of selected handles, so what the program writes
    // through one can be read back through the other.
    imf->answer("QXGetSymbolSelectState", [this](QVariantList& a) {
      a[2] = selected.contains(a[1].toInt()) ? 1 : 0;
      return 0;
    });
    imf->answer("QXSetSymbolSelectState", [this](QVariantList& a) {
      if (a[2].toInt()) selected.insert(a[1].toInt());
      else selected.remove(a[1].toInt());
      return 0;
    });
  }
  // The recorder, the heat map flag and the services engine are program-wide state. Left in place,
  // they would reach the next test.
  void TearDown() override {
    setQxdesignCalls(nullptr);
    macroState().gHMManagerLoaded = false;
    state().gServicesEngine.reset();
    SymbolTest::TearDown();
  }
  // Counts exact member names among the calls recorded since the last imf->clear(). Clearing drops
  // the recorded calls but keeps the answers.
  qint32 count(const char* member) const { return qint32(imf->members().count(QString::fromLatin1(member))); }
  // Compares the source by its ending, with a dot in front, so the leading part of the name is
  // left open while "Symbol.Save" still has to match as a whole.
  static void expectError(const Raised& r, qint32 number, const char* source, const QString& text, const char* where) {
    EXPECT_EQ(r.number, kBase + number) << where;
    EXPECT_TRUE(r.source.endsWith(QLatin1String(".") + QLatin1String(source))) << where << ": " << r.source.toStdString();
    EXPECT_EQ(r.description, describedAs(kBase + number, text)) << where;
  }

  std::shared_ptr<RecordingDesign> design;
  // Engine ids in list order, not handles: id 5 here is handle 105 elsewhere.
  QList<qint32> listed;
  // Handles, unlike listed.
  QSet<qint32> selected;
  qint32 maxType = 900;
};

TEST_F(SymbolMembersTest, GetSymbolByIdCachesOneWrapperAndReportsAFailedOpen) {
  for (const qint32 ddId : {kOpenDiagram, kClosedDiagram}) {
    dgm = bound(ddId);
    // Drops the calls made while binding, so the open counted below belongs to GetSymbolById.
    imf->clear();
    const qx::com::ObjectRef first = dgm->GetSymbolById(kSymbolId);
    const qx::com::ObjectRef second = dgm->GetSymbolById(kSymbolId);
    EXPECT_EQ(first.get(), second.get()) << ddId;
    EXPECT_EQ(dgm->symbolCount(), 1) << ddId;
    if (ddId == kClosedDiagram) {
      // The closed diagram's key is built on the stored id, 5.
      EXPECT_EQ(qx::com::call(first, "GetCacheKey").toString(), QStringLiteral("R5"));
    } else {
      EXPECT_EQ(count("QXOpenSymbol"), 1);
      // The open diagram's key ends in the symbol's handle in hexadecimal: id 5 opens as handle
      // 105, which is 0x69.
      EXPECT_EQ(qx::com::call(first, "GetCacheKey").toString(), QStringLiteral("WFFFF0069"));
    }
  }
  dgm = bound(kOpenDiagram);
  openSymbolResult = 25;
  const Raised r = raisedBy([&] { dgm->GetSymbolById(kSymbolId); });
  // Engine result 25 becomes kBase + 4121.
  const qint32 own = kBase + 4096 + 25;
  EXPECT_EQ(r.number, own);
  EXPECT_TRUE(r.source.endsWith(QLatin1String(".Diagram.GetSymbolById"))) << r.source.toStdString();
  EXPECT_TRUE(r.description.startsWith(LocalString(66))) << r.description.toStdString();
  EXPECT_GT(r.description.size(), LocalString(66).size()) << "the failure's own description follows";
  // A failed open must leave no wrapper in the cache, or the next GetSymbolById would return a
  // symbol without a handle.
  EXPECT_EQ(dgm->symbolCount(), 0);
}

TEST_F(SymbolMembersTest, GetSymbolByHandleReadsTheListOnceOnAMiss) {
  dgm = bound(kOpenDiagram);
  listed = {5, 6};
  imf->clear();
  // Keep this reference for the whole test: it holds the wrapper of 106 alive. Nothing holds 105
  // after the read, so a later read has to open that one again.
  const qx::com::ObjectRef found = dgm->GetSymbolByHandle(106);
  ASSERT_FALSE(found.isNothing());
  EXPECT_EQ(qx::com::get(found, "Handle").toInt(), 106);
  EXPECT_EQ(count("QXFindSymbol"), 3) << "one full read: two symbols and the end";
  imf->clear();
  EXPECT_EQ(dgm->GetSymbolByHandle(106).get(), found.get());
  EXPECT_EQ(count("QXFindSymbol"), 0) << "a cached symbol needs no read";
  imf->clear();
  // No listed symbol has handle 999, so the search reads 5, 6 and the end before it gives Nothing.
  EXPECT_TRUE(dgm->GetSymbolByHandle(999).isNothing());
  EXPECT_EQ(count("QXFindSymbol"), 3);
  EXPECT_EQ(count("QXOpenSymbol"), 1) << "the held symbol is not opened again; the released one is";
}

TEST_F(SymbolMembersTest, CreateSymbolChecksInOrder) {
  // Each row breaks one or more rules and names the error that must win. Type 901 is above maxType
  // 900 and is reported even on a detached diagram; the heat map flag lifts the read-only refusal
  // but not the closed one. Error 0 means the call succeeds, and text is the LocalString number.
  const struct Row {
    const char* what;
    std::function<qx::com::Ptr<Diagram>()> diagram;
    qint32 type;
    bool heatMap;
    qint32 error, text;
  } rows[] = {
      {"type too large, detached", [] { return qx::com::makePtr<Diagram>(); }, 901, false, 8207, 67},
      {"detached", [] { return qx::com::makePtr<Diagram>(); }, 7, false, 8194, 56},
      {"read-only", [&] { diagramFields[12] = QStringLiteral("T"); return bound(kOpenDiagram); }, 7, false, 8206, 68},
      {"read-only, heat map", [&] { diagramFields[12] = QStringLiteral("T"); return bound(kOpenDiagram); }, 7, true, 0, 0},
      {"closed", [&] { return bound(kClosedDiagram); }, 7, true, 8198, 58},
      {"open", [&] { return bound(kOpenDiagram); }, 7, false, 0, 0},
  };
  for (const Row& row : rows) {
    // The read-only rows set this field to "T" when their diagram is made. Resetting it first,
    // before row.diagram() runs, keeps one row from making the next read-only.
    diagramFields[12] = QStringLiteral("F");
    macroState().gHMManagerLoaded = row.heatMap;
    dgm = row.diagram();
    qx::com::ObjectRef made;
    const Raised r = raisedBy([&] { made = dgm->CreateSymbol(QStringLiteral("New"), row.type); });
    if (row.error) {
      expectError(r, row.error, "Diagram.CreateSymbol", LocalString(row.text), row.what);
      continue;
    }
    ASSERT_EQ(r.number, 0) << row.what << ": " << r.description.toStdString();
    EXPECT_EQ(qx::com::get(made, "Handle").toInt(), createdSymbolHandle) << row.what;
    // The created symbol must be in the diagram's cache as the same object, not as a second
    // wrapper for the same handle.
    EXPECT_EQ(dgm->FindSymbolByHandle(createdSymbolHandle).get(), made.get()) << row.what;
    EXPECT_TRUE(dgm->isModified()) << row.what;
  }
  macroState().gHMManagerLoaded = false;
  dgm = bound(kOpenDiagram);
  createSymbolResult = 30;
  const Raised r = raisedBy([&] { dgm->CreateSymbol(QStringLiteral("New"), 7); });
  // Engine result 30 becomes kBase + 4126, and the symbol that could not be created is not cached.
  EXPECT_EQ(r.number, kBase + 4096 + 30);
  EXPECT_TRUE(r.description.startsWith(LocalString(69))) << r.description.toStdString();
  EXPECT_EQ(dgm->symbolCount(), 0);
}

TEST_F(SymbolMembersTest, ClosedDiagramListsThroughTheRelationAndRefusesAFilter) {
  dgm = bound(kClosedDiagram);
  QList<qint32> relations;
  imf->answer("QXFindRelatedId", [&](QVariantList& a) {
    // Records which relation is asked for. Result 1 then ends the walk at once, so the collection
    // is empty after a single query.
    relations << a[1].toInt();
    return 1;
  });
  const qx::com::ObjectRef all = dgm->GetAllSymbols();
  EXPECT_FALSE(qx::com::call(all, "IsMoreThan", {0}).toBool());
  EXPECT_EQ(relations, QList<qint32>{2});
  EXPECT_EQ(count("QXFindSymbol"), 0);
  expectError(raisedBy([&] { dgm->GetFilteredSymbols(QStringLiteral("*"), 0); }), 8198, "Diagram.GetFilteredSymbols",
              LocalString(58), "filtered");
}

TEST_F(SymbolMembersTest, CreateSymbolRepresentingSetsPropertiesAndTellsTheView) {
  MessageWindow view;
  // Must come before bound(), so that the diagram is bound to this widget's handle and the message
  // reaches it.
  windows[kOpenDiagram] = qint32(qx::ui::handleOf(&view));
  dgm = bound(kOpenDiagram);
  // Definition 900 is an "Entity" of type 12 with the key property "Code"; symbol type 12
  // represents nodes.
  setMetaProperties({property(QStringLiteral("Code"), 0, true), property(QStringLiteral("Notes"))});
  typeName = QStringLiteral("Entity");
  auto node = qx::com::makePtr<MetaRepresents>();
  node->setRepresentationalType(enuQXSYM_NODE);
  metaModel->classByKey(2).itemByKey(12).setRepresents(node);
  definitionType = 12;
  imf->answer("QXGetDefinitionClass", [](QVariantList& a) {
    a[1] = 3;
    return 0;
  });
  // Of the two, just "Code" is a key property, so it alone should be copied to the symbol.
  const QMap<QString, QString> definitionProperties = {{"Code", "C-1"}, {"Notes", "not copied"}};
  imf->answer("QXGetAttribute", [definitionProperties](QVariantList& a) {
    a[2] = definitionProperties.value(a[1].toString());
    return 0;
  });
  qint32 definitionId = 900;
  const qx::com::ObjectRef def = ency->GetDefinitionById(definitionId);
  ASSERT_FALSE(def.isNothing());
  // The engine's name is longer than the 255 bytes the message can carry.
  symbolFields[23] = QString(300, QLatin1Char('n'));
  symbolFields[0] = QStringLiteral("12");  // the created symbol's type
  // Replaces the answer from SetUp, so field 42 also comes from symbolFields instead of being
  // worked out from the handle.
  imf->answer("QXGetSymbolField", [this](QVariantList& a) {
    a[3] = symbolFields.value(a[2].toInt());
    return symbolFields.contains(a[2].toInt()) ? 0 : 3;
  });

  const qx::com::ObjectRef made = dgm->CreateSymbolRepresenting(12, def);
  ASSERT_FALSE(made.isNothing());
  const QMap<QString, QString> want = {{"Object Identifier", "900"}, {"Object Type Number", "12"},
                                       {"Object Class Number", "3"}, {"Symbol Represents", "Entity"},
                                       {"Code", "C-1"}};
  // Compares the whole map, so an extra property such as "Notes" fails the test as surely as a
  // missing one.
  EXPECT_EQ(symbolAttributes, want);
  ASSERT_EQ(view.messages, QList<quint32>{0x402});
  EXPECT_EQ(view.wParams, QList<qint64>{12});
  // The 300 characters of the engine's name are cut to 255.
  EXPECT_EQ(view.name, QByteArray(255, 'n'));

  // A failing property write gives Nothing; the created symbol stays on the diagram.
  imf->answer("QXSetSymAttribute", [](QVariantList&) { return 9; });
  // From here the counts cover just the second creation: one symbol created, none deleted, and no
  // further message to the view.
  imf->clear();
  EXPECT_TRUE(dgm->CreateSymbolRepresenting(12, def).isNothing());
  EXPECT_EQ(count("QXCreateSymbol"), 1);
  EXPECT_EQ(count("QXDeleteSymbol"), 0);
  EXPECT_EQ(view.messages.size(), 1);
}

TEST_F(SymbolMembersTest, CreateSymbolForExplorerDiagramByKind) {
  dgm = bound(kOpenDiagram);
  auto item = qx::com::makePtr<StubItem>();
  // An item that is neither a symbol nor a definition gives Nothing, and no engine member with
  // "Create" in its name is called.
  EXPECT_TRUE(dgm->CreateSymbolForExplorerDiagram(qx::com::ObjectRef(item)).isNothing());
  EXPECT_TRUE(imf->members().filter(QStringLiteral("Create")).isEmpty());

  qx::com::Ptr<Symbol> source = inState(Open);
  imf->clear();
  const qx::com::ObjectRef made = dgm->CreateSymbolForExplorerDiagram(qx::com::ObjectRef(source));
  ASSERT_FALSE(made.isNothing());
  const auto creates = imf->calls();
  bool sawCreate = false;
  for (const auto& c : creates) {
    if (c.member == QLatin1String("QXCreateSymbol")) {
      sawCreate = true;
      // The new symbol has type 816 whatever the source's type is; here the source is of type 7.
      EXPECT_EQ(c.arguments[2].toInt(), 816);
    }
  }
  EXPECT_TRUE(sawCreate);
  // The attributes describe the source symbol, not the new one: its id 5, its type 7 and its class
  // 2.
  EXPECT_EQ(symbolAttributes.value("Object Identifier"), "5");
  EXPECT_EQ(symbolAttributes.value("Object Type Number"), "7");
  EXPECT_EQ(symbolAttributes.value("Object Type"), "Process");
  EXPECT_EQ(symbolAttributes.value("Object Class Number"), "2");
  EXPECT_EQ(symbolAttributes.value("Object Class"), "Symbol");
}

TEST_F(SymbolMembersTest, ADroppedDefinitionGivesTheLastSymbolThatShowsIt) {
  dgm = bound(kOpenDiagram);
  listed = {5};
  // The drop adds two symbols; the later one that shows the definition wins.
  design->onDrop = [this] { listed << 6 << 7 << 8; };
  // Keyed by handle. After the drop, 106 and 108 both show definition 900 and 107 shows another,
  // so the expected result is 108. Handle 105 was there before the drop.
  QMap<qint32, QString> shows = {{105, "1"}, {106, "900"}, {107, "12"}, {108, "900"}};
  imf->answer("QXGetSymAttribute", [&](QVariantList& a) {
    a[3] = shows.value(a[1].toInt());
    return 0;
  });
  qint32 id = 900;
  const qx::com::ObjectRef def = ency->GetDefinitionById(id);
  ASSERT_FALSE(def.isNothing());
  const qx::com::ObjectRef made = dgm->CreateSymbolForExplorerDiagram(def);
  ASSERT_FALSE(made.isNothing());
  EXPECT_EQ(qx::com::get(made, "Handle").toInt(), 108);
  ASSERT_EQ(design->calls.size(), 1);
  // The recorded text holds the diagram's handle, 300, and then the list, in which id 900 is
  // padded to ten digits.
  EXPECT_TRUE(design->calls[0].startsWith(QStringLiteral("QXS_DgmDrop 300 001;0000000900,03,"))) << design->calls[0].toStdString();

  // Nothing new on the diagram: Nothing.
  design->onDrop = nullptr;
  // Handles 106 and 108 still show definition 900, but they were already on the diagram before
  // this call. Existing symbols must not be taken for the result of the drop.
  EXPECT_TRUE(dgm->CreateSymbolForExplorerDiagram(def).isNothing());
}

TEST_F(SymbolMembersTest, SelectionNeverRaises) {
  dgm = bound(kClosedDiagram);
  // A closed diagram gives Nothing, whereas an open one with no selection gives an empty
  // collection, as checked below. Callers have to handle both.
  EXPECT_TRUE(dgm->SelectedSymbols().isNothing());
  dgm->ClearSelection();
  EXPECT_TRUE(design->calls.isEmpty());

  dgm = bound(kOpenDiagram);
  listed = {5, 6, 7};
  const qx::com::ObjectRef none = dgm->SelectedSymbols();
  ASSERT_FALSE(none.isNothing());
  EXPECT_EQ(qx::com::get(none, "Count").toInt(), 0);

  // Picked as 7, then 5, to show that the selection is read back in the diagram's order and not in
  // the order it was set.
  auto pick = qx::com::makePtr<qx::com::Collection>();
  pick->Add(QVariant::fromValue(dgm->GetSymbolById(7)));
  pick->Add(QVariant::fromValue(dgm->GetSymbolById(5)));
  dgm->SelectedSymbols(qx::com::ObjectRef(pick));
  // The old selection is emptied once for the whole diagram, not symbol by symbol. The recorder
  // just notes this call and leaves the selected set as it is.
  EXPECT_EQ(design->calls, QStringList{QStringLiteral("EmptySelectHWND 300")});
  const qx::com::ObjectRef now = dgm->SelectedSymbols();
  ASSERT_EQ(qx::com::get(now, "Count").toInt(), 2);
  EXPECT_EQ(qx::com::get(qx::com::call(now, "Item", {1}), "Handle").toInt(), 105) << "list order";

  // An engine that fails the selection calls: still no error.
  imf->answer("QXGetSymbolSelectState", [](QVariantList&) { return 9; });
  imf->answer("QXSetSymbolSelectState", [](QVariantList&) { return 9; });
  EXPECT_TRUE(dgm->SelectedSymbols().isNothing());
  EXPECT_NO_THROW(dgm->SelectedSymbols(qx::com::ObjectRef(pick)));
  EXPECT_NO_THROW(dgm->ClearSelection());
}

// ---- Symbol ---------------------------------------------------------------------------------

TEST_F(SymbolMembersTest, SelectedAndShowRefuseAQuietDiagram) {
  dgm = qx::com::makePtr<Diagram>();
  dgm->SetQXClass(1);
  dgm->SetEncyclopedia(qx::com::ObjectRef(ency));
  diagramFields[14] = QStringLiteral("12");
  diagramFields[21] = QStringLiteral("4");
  // Gives the diagram without a window. Creating a symbol on it works, but selecting and showing
  // are refused.
  dgm->CreateQuiet(QStringLiteral("Quiet"), 4);
  qx::com::Ptr<Symbol> sym = boundTo(dgm);
  sym->CreateSymbol(QStringLiteral("New"), 7);
  expectError(raisedBy([&] { (void)sym->Selected(); }), 8194, "Symbol.Selected", LocalString(105), "get");
  expectError(raisedBy([&] { sym->setSelected(true); }), 8194, "Symbol.Selected", LocalString(105), "let");
  expectError(raisedBy([&] { sym->Show(); }), 8194, "Symbol.Show", LocalString(105), "show");
  // The refusal comes before the engine is asked.
  EXPECT_EQ(count("QXGetSymbolSelectState") + count("QXMakeSymbolVisible"), 0);
}

TEST_F(SymbolMembersTest, ConnectsPassTheirRelationAndRefuseALineOfAnotherDiagram) {
  qx::com::Ptr<Symbol> node = inState(Open);
  qx::com::Ptr<Diagram> here = dgm;
  qx::com::Ptr<Symbol> line = boundTo(here);
  // The handle is set directly, without opening anything, so that the foreign symbol below can be
  // given the same one.
  line->SetHandle(43);
  QList<QVariantList> connects;
  imf->answer("QXConnectNodeSymToLineSym", [&](QVariantList& a) {
    connects << a;
    return 0;
  });
  node->ConnectFrom(qx::com::ObjectRef(line));
  node->ConnectTo(qx::com::ObjectRef(line));
  ASSERT_EQ(connects.size(), 2);
  // The arguments are diagram, relation, node and line. The node comes before the line in both
  // directions; the relation alone differs, 8 for ConnectFrom and 6 for ConnectTo.
  EXPECT_EQ(connects[0], (QVariantList{kDiagramHandle, 8, node->Handle(), 43}));
  EXPECT_EQ(connects[1], (QVariantList{kDiagramHandle, 6, node->Handle(), 43}));
  EXPECT_TRUE(here->isModified());

  // The same handle on another diagram names another symbol: both connects refuse it.
  windows[12] = 301;
  qx::com::Ptr<Diagram> elsewhere = bound(12);
  qx::com::Ptr<Symbol> foreign = boundTo(elsewhere);
  foreign->SetHandle(43);
  // ConnectFrom also reports its refusal under the name Symbol.ConnectTo, so the expected source
  // is the same for both.
  expectError(raisedBy([&] { node->ConnectFrom(qx::com::ObjectRef(foreign)); }), 8201, "Symbol.ConnectTo",
              LocalString(107), "from");
  expectError(raisedBy([&] { node->ConnectTo(qx::com::ObjectRef(foreign)); }), 8201, "Symbol.ConnectTo",
              LocalString(107), "to");
  EXPECT_EQ(connects.size(), 2);
  foreign->SetHandle(0);
  // This line is still on the other diagram, yet the missing handle is what gets reported: that
  // check comes before the comparison of diagrams.
  expectError(raisedBy([&] { node->ConnectTo(qx::com::ObjectRef(foreign)); }), 8198, "Symbol.ConnectTo",
              LocalString(106), "no handle");
}

TEST_F(SymbolMembersTest, DeleteDetachesAndUncaches) {
  dgm = bound(kOpenDiagram);
  qx::com::Ptr<Symbol> sym = dgm->GetSymbolById(kSymbolId).ptr<Symbol>();
  ASSERT_TRUE(sym);
  // Kept now because Delete sets the symbol's own handle to 0, and the cache is searched by the
  // old one afterwards.
  const qint32 handle = sym->Handle();
  // A failing engine delete keeps everything.
  imf->answer("QXDeleteSymbol", [](QVariantList&) { return 4; });
  EXPECT_EQ(raisedBy([&] { sym->Delete(); }).number, kBase + 4096 + 4);
  // The engine has to delete first. If the wrapper were detached before a failing call, the symbol
  // would remain on the diagram with no wrapper for it.
  EXPECT_EQ(dgm->FindSymbolByHandle(handle).get(), sym.get());
  EXPECT_FALSE(dgm->isModified());
  imf->answer("QXDeleteSymbol", [](QVariantList&) { return 0; });
  sym->Delete();
  EXPECT_EQ(sym->Handle(), 0);
  EXPECT_TRUE(dgm->FindSymbolByHandle(handle).isNothing());
  EXPECT_EQ(dgm->symbolCount(), 0);
  EXPECT_TRUE(dgm->isModified());
  // A deleted symbol behaves as a detached one: reading its name raises 8194, though its class
  // number is kept.
  EXPECT_EQ(raisedBy([&] { (void)sym->name(); }).number, kBase + 8194);
  EXPECT_EQ(sym->QXClass(), 2);

  diagramFields[12] = QStringLiteral("T");
  dgm = bound(kOpenDiagram);
  sym = dgm->GetSymbolById(kSymbolId).ptr<Symbol>();
  imf->clear();
  expectError(raisedBy([&] { sym->Delete(); }), 8206, "Symbol.Delete", LocalString(108), "read-only");
  EXPECT_EQ(count("QXDeleteSymbol"), 0);
}

TEST_F(SymbolMembersTest, SaveChecksRequiredPropertiesOnlyForANewSymbol) {
  setMetaProperties({property(QStringLiteral("Owner"), 1024)});
  imf->answer("QXGetSymAttribute", [this](QVariantList& a) {
    // Result 73 stands for a property that has no value, which is how the check learns that Owner
    // is missing.
    if (!symbolAttributes.contains(a[2].toString())) return 73;
    a[3] = symbolAttributes.value(a[2].toString());
    return 0;
  });
  dgm = bound(kOpenDiagram);
  symbolFields[42] = QStringLiteral("0");  // not stored yet
  qx::com::Ptr<Symbol> made = dgm->CreateSymbol(QStringLiteral("New"), 7).ptr<Symbol>();
  imf->clear();
  const Raised r = raisedBy([&] { made->Save(); });
  expectError(r, 8192, "Symbol.Save", FormatLocalString(LocalString(390), {QStringLiteral("Owner")}), "new");
  EXPECT_EQ(count("QXSaveSymbol"), 0);
  // The written value lands in symbolAttributes, where the answer above finds it, so the second
  // Save passes the check.
  made->SetProperty(QStringLiteral("Owner"), QStringLiteral("Ann"));
  made->Save();
  EXPECT_EQ(count("QXSaveSymbol"), 1);

  // A symbol got by id (stored ddId 5) is never held back.
  symbolAttributes.clear();
  qx::com::Ptr<Symbol> byId = dgm->GetSymbolById(kSymbolId).ptr<Symbol>();
  byId->Save();
  // The count runs on from the first save. Owner is missing again after the clear, so this save
  // going through shows that the check was skipped.
  EXPECT_EQ(count("QXSaveSymbol"), 2);
}

TEST_F(SymbolMembersTest, SaveOfAClosedDiagramsSymbolGoesThroughItsDefinition) {
  qx::com::Ptr<Symbol> sym = inState(Defined);
  dgm->SetReadOnly(false);
  ency->setOpenObjectsAsReadOnly(false);
  // The diagram, the encyclopedia's open mode and the definition each have a read-only setting,
  // and all three are switched off before the save.
  sym->definitionObject()->SetReadOnly(false);
  imf->answer("QXSaveDefinition", [](QVariantList& a) {
    if (a.size() > 1) a[1] = 77;
    return 0;
  });
  imf->clear();
  sym->Save();
  EXPECT_FALSE(imf->members().filter(QStringLiteral("Definition")).isEmpty()) << imf->members().join(' ').toStdString();
  EXPECT_EQ(count("QXSaveSymbol"), 0);
  // The symbol takes over the id of its definition after the save.
  EXPECT_EQ(sym->GetDdId(), sym->definitionObject()->ddId());
}

TEST_F(SymbolMembersTest, PropertiesMetricsAndRelations) {
  qx::com::Ptr<Symbol> sym = inState(Open);
  imf->answer("QXGetSymAttribute", [this](QVariantList& a) {
    if (!symbolAttributes.contains(a[2].toString())) return 73;
    a[3] = symbolAttributes.value(a[2].toString());
    return 0;
  });
  // Any spelling of "Name" gives the symbol's own name; no attribute of that name is set up here.
  for (const char* n : {"Name", "NAME", "name"}) EXPECT_EQ(sym->GetProperty(QString::fromLatin1(n)), "Open name") << n;
  // Result 73 from the engine becomes an empty string, not an error.
  EXPECT_EQ(sym->GetProperty(QStringLiteral("Missing")), QString());
  symbolAttributes[QStringLiteral("Owner")] = QStringLiteral("Ann");
  EXPECT_EQ(sym->GetProperty(QStringLiteral("Owner")), QStringLiteral("Ann"));
  sym->SetProperty(QStringLiteral("Owner"), QStringLiteral("Bo"));
  EXPECT_TRUE(dgm->isModified());

  QVariantList metric;
  imf->answer("QXGetEntityMetricValue", [&](QVariantList& a) {
    metric = a;
    a[5] = QStringLiteral("  12  ");
    return 0;
  });
  QVariant chars = 0;
  // The value comes back trimmed. The length passed in as 0 is replaced by 4000, both in the
  // engine call and in the caller's variable.
  EXPECT_EQ(sym->GetMetric(12, QVariant(), chars), QStringLiteral("12"));
  EXPECT_EQ(chars.toInt(), 4000);
  EXPECT_EQ(metric[0].toInt(), 5) << "the engine's identity";
  EXPECT_EQ(metric[2].toInt(), 65);
  EXPECT_EQ(metric[3].toInt(), 4000);

  // A new symbol's stored ddId is 0; its relations use the engine's identity (field 42).
  qx::com::Ptr<Symbol> made = dgm->CreateSymbol(QStringLiteral("New"), 7).ptr<Symbol>();
  symbolFields[42] = QStringLiteral("88");
  QList<qint32> owners;
  imf->answer("QXFindRelatedId", [&](QVariantList& a) {
    owners << a[2].toInt();
    return 1;
  });
  const qx::com::ObjectRef children = made->GetChildDiagrams();
  EXPECT_FALSE(qx::com::call(children, "IsMoreThan", {0}).toBool());
  // Asking with the stored id, 0, would not name this symbol as the owner.
  EXPECT_EQ(owners, QList<qint32>{88});
}

TEST_F(SymbolMembersTest, PropertyAsXmlDropsTheDefinitionAndKeepsTheMode) {
  auto services = qx::com::makePtr<qx::engine::RecordingServicesEngine>();
  state().gServicesEngine = services;
  // Both modes are tried, so a call that left the mode at a fixed value would fail one of the two
  // rounds.
  for (const bool mode : {false, true}) {
    qx::com::Ptr<Symbol> sym = inState(Open);
    ency->setOpenObjectsAsReadOnly(mode);
    (void)sym->GetPropertyAsXML(QStringLiteral("Comments"));
    EXPECT_FALSE(sym->definitionObject()) << mode;
    EXPECT_EQ(ency->openObjectsAsReadOnly(), mode);
  }
}

}  // namespace
}  // namespace qx::main::test

#include "test_symbol_members.moc"
