// The property editor control over a copy of the sample encyclopedia: what it shows, Save and
// Apply through the engine, rename, read-only browsers, a save the engine refuses; and the
// services engine's symbol text style.
#include "platform/engine/imf/tests/ImfFixture.h"

#include "platform/engine/Encyclopedia.h"
#include "platform/engine/controls/QXPropertyEditor.h"
#include "platform/engine/params/ParamText.h"

#include <QSignalSpy>

namespace qx::engine::test {
namespace {

class PropertyEditorTest : public EngineTest {
 protected:
  // The base set-up comes first because the lookup of Customer needs the open encyclopedia.
  void SetUp() override {
    EngineTest::SetUp();
    id = idOf(kDefinitionClass, QStringLiteral("Customer"));
    ASSERT_GT(id, 0);
    editor = qx::com::createObject<QXPropertyEditor>(QStringLiteral("QXPropertyEditor.QXPropertyEditor"));
    editor->controlWidget();
  }
  // The editor is released while the engine is still up; the base class then takes the engine
  // down.
  void TearDown() override {
    editor.reset();
    EngineTest::TearDown();
  }
  // Sets the properties as a host would and then calls Refresh, which loads the rows from them.
  // The order matters: a property put after Refresh would not shape the rows just built. Save and
  // Apply are switched together.
  void show(bool editable = true, bool browserReadOnly = false) {
    qx::com::put(editor, "SelectedId", id);
    qx::com::put(editor, "SaveEnabled", editable);
    qx::com::put(editor, "ApplyEnabled", editable);
    qx::com::put(editor, "dClass", 3);
    qx::com::put(editor, "dType", 0);
    qx::com::put(editor, "bIsBrowserReadOnly", browserReadOnly);
    qx::com::call(editor, "Refresh");
  }
  // Reads from the store and not from the editor, so it shows what was really written. An empty
  // name stands for the item's own name, which is held outside its properties.
  QString stored(const QString& name) {
    ItemRecord r;
    EXPECT_TRUE(store().read(id, &r));
    return name.isEmpty() ? r.item.name : r.properties.value(name);
  }
  // Returns a label, since that is what typeValue takes. Rows without a property name are passed
  // over because stored() could not look them up; the result is empty if no row qualifies.
  QString firstEditableProperty() {
    for (const auto& r : editor->rows())
      if (r.editable && !r.name.isEmpty()) return r.label;
    return {};
  }
  // An unknown label gives an empty string, which stored() would take as a request for the item's
  // name, so callers should pass a label taken from the rows.
  QString nameOfLabel(const QString& label) {
    for (const auto& r : editor->rows())
      if (r.label == label) return r.name;
    return {};
  }

  qint32 id = 0;
  qx::com::Ptr<QXPropertyEditor> editor;
};

TEST_F(PropertyEditorTest, ShowsTheDefinitionAndClearsOnMinusOne) {
  show();
  const auto rows = editor->rows();
  ASSERT_GE(rows.size(), 2);
  EXPECT_EQ(rows.first().label, "Name");
  EXPECT_EQ(rows.first().value, "Customer");
  // Setting -1 clears the rows at once, with no Refresh in between.
  qx::com::put(editor, "SelectedId", -1);
  EXPECT_TRUE(editor->rows().isEmpty());
}

// A definition the caller holds open for the selected id is read through its handle (not read
// from the store again) and stays open; a handle of another item, or none, is not used, and a
// handle serves one Refresh only.
TEST_F(PropertyEditorTest, AHandleTheCallerHoldsOpenIsReadOnceAndLeftOpen) {
  const qint32 other = idOf(kDefinitionClass, QStringLiteral("Order"));
  ASSERT_GT(other, 0);
  qint32 selected = id, otherId = other, held = 0, heldOther = 0;
  ASSERT_EQ(imf->QXOpenDefinition(selected, held), IME_OK);
  ASSERT_EQ(imf->QXOpenDefinition(otherId, heldOther), IME_OK);
  // The store changes behind the open handles: what the editor shows tells where it read.
  ItemRecord record;
  // The rename goes straight to the store while both handles still hold the old state. "Customer"
  // therefore means the handle was read, and "Customer Renamed" means the store was.
  ASSERT_TRUE(store().read(id, &record));
  record.item.name = QStringLiteral("Customer Renamed");
  ASSERT_TRUE(store().writeItem(record, false));
  // The order of the cases matters: the second passes no handle and shows that the first Refresh
  // used up the one it was given.
  const struct {
    const char* what;
    qint32 handle;
    const char* shown;
  } cases[] = {{"the selected definition's handle", held, "Customer"},
               {"the handle is taken by one Refresh", 0, "Customer Renamed"},
               {"another definition's handle", heldOther, "Customer Renamed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.handle) qx::com::put(editor, "OpenDefinitionHandle", c.handle);
    show();
    ASSERT_FALSE(editor->rows().isEmpty());
    EXPECT_EQ(editor->rows().first().value, c.shown);
    EXPECT_GT(editor->rows().size(), 1);
  }
  // The editor borrows a handle and does not close it; closing stays with the caller, which does
  // so below.
  EXPECT_NE(EngineState::instance().definition(held), nullptr) << "the caller's handle stays open";
  EXPECT_NE(EngineState::instance().definition(heldOther), nullptr);
  EXPECT_EQ(imf->QXCloseDefinition(held), IME_OK);
  EXPECT_EQ(imf->QXCloseDefinition(heldOther), IME_OK);
}

// Apply and Save are both checked against the store, with a different text for each, so the second
// check cannot pass on what Apply wrote.
TEST_F(PropertyEditorTest, ApplyAndSaveWriteThroughTheEngine) {
  show();
  const QString label = firstEditableProperty();
  ASSERT_FALSE(label.isEmpty());
  const QString name = nameOfLabel(label);
  ASSERT_TRUE(editor->typeValue(label, QStringLiteral("typed by the user")));
  EXPECT_TRUE(editor->apply());
  EXPECT_EQ(stored(name), "typed by the user");
  ASSERT_TRUE(editor->typeValue(label, QStringLiteral("second")));
  EXPECT_TRUE(editor->save());
  EXPECT_EQ(stored(name), "second");
  EXPECT_TRUE(editor->message().isEmpty());
}

TEST_F(PropertyEditorTest, RenameWritesTheNameAndRaisesTheEvent) {
  show();
  // The spy has to be connected before the save, which is when the event is raised; it must fire
  // exactly once.
  QSignalSpy renamed(editor.get(), &QXPropertyEditor::DoUpdateAfterRename);
  ASSERT_TRUE(editor->typeValue(QStringLiteral("Name"), QStringLiteral("Client")));
  EXPECT_TRUE(editor->save());
  EXPECT_EQ(renamed.count(), 1);
  EXPECT_EQ(stored(QString()), "Client");
}

TEST_F(PropertyEditorTest, NothingCanBeEditedWhenBrowsersAreReadOnlyOrSavingIsOff) {
  // Each pair switches off one condition alone: first read-only browsers with saving on, then
  // saving off with browsers writable. Either is enough to block typing, Save and Apply.
  for (auto [editable, readOnly] : {std::pair{true, true}, std::pair{false, false}}) {
    show(editable, readOnly);
    for (const auto& r : editor->rows()) EXPECT_FALSE(r.editable) << r.label.toStdString();
    EXPECT_FALSE(editor->typeValue(QStringLiteral("Name"), QStringLiteral("x")));
    EXPECT_FALSE(editor->save());
    EXPECT_FALSE(editor->apply());
  }
}

TEST_F(PropertyEditorTest, ASaveRefusedByTheEngineIsShownAndTheTypedValueStays) {
  show();
  const QString label = firstEditableProperty();
  const QString name = nameOfLabel(label);
  const QString before = stored(name);
  // A second session opens the same encyclopedia under another audit id and locks the item. It
  // must live until after apply(), and its id is what the user has to see in the message.
  OpenOptions other;
  other.auditId = QStringLiteral("OTHER");
  auto second = Encyclopedia::open(ency, other);
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->store().lock(id));
  ASSERT_TRUE(editor->typeValue(label, QStringLiteral("kept")));
  EXPECT_FALSE(editor->apply());
  EXPECT_TRUE(editor->message().contains("OTHER")) << editor->message().toStdString();
  // The typed text stays in the row although the store keeps the old value, so the user can try
  // again without retyping.
  for (const auto& r : editor->rows())
    if (r.label == label) EXPECT_EQ(r.value, "kept");
  EXPECT_EQ(stored(name), before);
}

TEST_F(PropertyEditorTest, GetSymbolStyleAnswersTheTextDirection) {
  EngineState& st = EngineState::instance();
  const qint32 h = st.openDiagram(idOf(kDiagramClass, QStringLiteral("Order to Cash")), false, 0x7001);
  ASSERT_GT(h, 0);
  OpenDiagram* d = st.diagram(h);
  ASSERT_FALSE(d->document.symbols().empty());
  auto services = qx::com::createObject(QStringLiteral("{B33C0B4F-DDB9-11D1-B9BA-006008183E0D}"));
  const struct {
    // Stored directions 0 and 1 both read as LTR, so the text does not tell them apart.
    qint32 stored;
    const char* text;
  } rows[] = {{0, "LTR"}, {1, "LTR"}, {2, "RTL"}, {3, "CONTEXTUAL"}};
  for (const auto& r : rows) {
    // The document hands out its symbols as const, hence the cast. The change is made in the open
    // document in memory and is not saved; the service sees it because it works on the same
    // handle.
    const_cast<DiagramSymbol&>(d->document.symbols().front()).data.textDirection = r.stored;
    // Starting at -1 means a result of 0 must have been written by the call. The unknown symbol
    // below starts at 0 for the same reason, since a failure has to change it.
    QVariant param = QString(), rc = -1;
    qx::com::call(services, "GetSymbolStyle",
                  {h, d->document.symbols().front().handle, qx::com::byRef(param), qx::com::byRef(rc)});
    EXPECT_EQ(rc.toInt(), 0);
    QString direction;
    EXPECT_TRUE(ParamText::get(param.toString(), QStringLiteral("TextDirection"), &direction));
    EXPECT_EQ(direction, r.text);
  }
  QVariant param = QString(), rc = 0;
  qx::com::call(services, "GetSymbolStyle", {h, 0x7FFF, qx::com::byRef(param), qx::com::byRef(rc)});
  EXPECT_NE(rc.toInt(), 0);
}

}  // namespace
}  // namespace qx::engine::test
