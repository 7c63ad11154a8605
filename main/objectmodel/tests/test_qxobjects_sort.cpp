// Sorting result lists: SortArray over numbers, texts, Empty, Null and mixed values with every
// column moving with its row; SortItemsBy and SortItemsByEx by name, by each display name of
// a diagram's properties, by "xml" and by a property; the AorD text; and what a sorted list
// still answers. The diagrams are small stand-ins read through a scripted engine.
#include "main/objectmodel/tests/QXObjectsFixture.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/ModelStore.h"
#include "platform/engine/imf/generated/RecordingImfEngine.h"
#include "platform/vb/Conversions.h"

#include <QMap>

#include <algorithm>

namespace qx::main::test {

// A Diagram as far as the lists sort it: every property answers from its table of values.
class Diagram : public WrapperStandIn {
  Q_OBJECT
#define QX_SORT_PROPERTY(name) \
  Q_PROPERTY(QVariant name READ get_##name) \
 public: \
  QVariant get_##name() const { return values.value(QStringLiteral(#name)); } \
 private:
  QX_SORT_PROPERTY(name)
  QX_SORT_PROPERTY(xml)
  QX_SORT_PROPERTY(AuditID)
  QX_SORT_PROPERTY(CheckedOut)
  QX_SORT_PROPERTY(Frozen)
  QX_SORT_PROPERTY(Hidden)
  QX_SORT_PROPERTY(Locked)
  QX_SORT_PROPERTY(ReadOnly)
  QX_SORT_PROPERTY(QXType)
  QX_SORT_PROPERTY(TypeName)
  QX_SORT_PROPERTY(UpdateDate)
  QX_SORT_PROPERTY(UpdateTime)
#undef QX_SORT_PROPERTY
  Q_PROPERTY(qint32 ddId MEMBER id)
  Q_PROPERTY(qint32 Handle MEMBER handle)
  Q_PROPERTY(qint32 QXClass MEMBER qxClass)

 public:
  // The values of the next diagrams made, by id.
  static QMap<qint32, QVariantMap>& valuesById() {
    static QMap<qint32, QVariantMap> map;
    return map;
  }
  qint32 id = 0;
  qint32 handle = 0;
  qint32 qxClass = 1;
  QVariantMap values;
  qx::com::WeakPtr<qx::com::Object> ency;
  ~Diagram() override {
    if (auto* e = qobject_cast<Encyclopedia*>(ency.get())) e->RemoveDiagramFromCollection(this);
  }
  void SetDdId(qint32 v) override {
    id = v;
    handle = 900 + v;
    values = valuesById().value(v);
  }
  void SetQXClass(qint32 v) override { qxClass = v; }
  void SetEncyclopedia(Encyclopedia* e) override { ency = e; }
  void OpenDiagram() override {}
  qint32 DdId() override { return id; }
  qint32 Handle() override { return handle; }
  QString GetKeySuffix() override { return QStringLiteral("W"); }
  void SetCacheKey(const QString& k) override { cacheKey = k; }
  QString GetCacheKey() override { return cacheKey; }
  QString GetField(qint32) override { return QStringLiteral("F"); }
  qint32 QXClass() override { return qxClass; }
  QString Name() override { return qx::vb::CStr(values.value(QStringLiteral("name"))); }
  QString GetProperty(const QString& name) override { return qx::vb::CStr(values.value(QStringLiteral("prop:") + name)); }
  QString cacheKey;
};

namespace {

using qx::com::SafeArray;

// A two-dimensional array: rows of values, column by column as the lists build them.
SafeArray table(const QList<QVariantList>& rows) {
  SafeArray a;
  const int columns = rows.isEmpty() ? 0 : int(rows.first().size());
  a.bounds = {{0, columns}, {0, int(rows.size())}};
  for (const QVariantList& row : rows) a.values << row;
  return a;
}

QList<QVariantList> rowsOf(const SafeArray& a) {
  QList<QVariantList> rows;
  const int columns = a.bounds[0].count;
  for (int r = 0; r < a.bounds[1].count; ++r) rows << a.values.mid(r * columns, columns);
  return rows;
}

// Sorts by column 1 and gives column 0 (the row labels) in the new order.
QStringList labelsAfterSort(const QVariantList& keys, bool ignoreCase) {
  QList<QVariantList> rows;
  for (int i = 0; i < keys.size(); ++i) rows << QVariantList{QString(QChar(u'a' + i)), keys[i], i * 10};
  QVariant array = QVariant::fromValue(table(rows));
  auto list = qx::com::makePtr<QXObjects>();
  qx::com::call(list, "SortArray", {qx::com::byRef(array), 1, ignoreCase});
  QStringList labels;
  for (const QVariantList& row : rowsOf(array.value<SafeArray>())) {
    labels << row[0].toString();
    // The third column moves with its row.
    EXPECT_EQ(row[2].toInt(), (row[0].toString().at(0).unicode() - u'a') * 10);
  }
  return labels;
}

TEST(QXObjectsSortArray, KeysOfEveryKind) {
  const QVariant empty, null = qx::com::null();
  const struct {
    const char* what;
    QVariantList keys;
    bool ignoreCase;
    QStringList order;
  } cases[] = {
      {"two numbers", {5, 2}, false, {"b", "a"}},
      {"one row", {5}, false, {"a"}},
      {"numbers", {3.5, -1, 10, 2}, false, {"b", "d", "a", "c"}},
      {"texts by code units", {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("10"), QStringLiteral("9")},
       false, {"c", "d", "b", "a"}},
      {"texts ignoring case keep ties", {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("B")}, true,
       {"b", "a", "c"}},
      {"numbers before texts", {QStringLiteral("1"), 100, QStringLiteral("0")}, false, {"b", "c", "a"}},
      {"Empty as 0 and as empty text", {1, empty, -1}, false, {"c", "b", "a"}},
      {"Empty before a text", {QStringLiteral("a"), empty}, false, {"b", "a"}},
      {"Null rows stay", {2, null, 1}, false, {"a", "b", "c"}},
      {"Null rows stay ignoring case", {QStringLiteral("b"), null, QStringLiteral("a")}, true, {"a", "b", "c"}},
      {"mixed", {QStringLiteral("x"), true, 2.5, empty}, false, {"b", "d", "c", "a"}},
      {"numbers as text ignoring case", {9, 10}, true, {"b", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(labelsAfterSort(c.keys, c.ignoreCase), c.order) << c.what;
}

TEST(QXObjectsSortArray, ObjectsMoveAsReferences) {
  auto first = qx::com::makePtr<qx::com::Object>();
  auto second = qx::com::makePtr<qx::com::Object>();
  SafeArray a = table({{qx::com::toVariant(first), 2}, {qx::com::toVariant(second), 1}});
  QXObjects::SortRows(a, 1, false);
  EXPECT_EQ(qx::com::toObjectRef(a.values[0]).get(), second.get());
  EXPECT_EQ(qx::com::toObjectRef(a.values[2]).get(), first.get());
}

// Lists of stand-in diagrams 1 to 4 read through the scripted engine's QXFindDiagram.
class QXObjectsSortTest : public EncyclopediaTest {
 protected:
  void SetUp() override {
    EncyclopediaTest::SetUp();
    qx::com::registerClass<Diagram>(QStringLiteral("QXModeler.Diagram"));
    Diagram::valuesById().clear();
    imf = qx::com::makePtr<qx::engine::RecordingImfEngine>();
    state().gImfEngine = imf;
    imf->answer("QXFindDiagram", [this](QVariantList& a) {
      const qint32 next = a[0].toInt() + 1;
      if (next > diagrams) return 27;
      a[3] = next;
      return 0;
    });
    imf->answer("QXFindWindowById", 1);
    QMap<qint32, QString> names;
    for (qint32 id = 55916; id <= 55946; ++id) names[id] = QStringLiteral("Shown %1").arg(id);
    names[55812] = QStringLiteral("Shown 55812");
    useMainStrings(names);
  }
  void TearDown() override {
    Diagram::valuesById().clear();
    EncyclopediaTest::TearDown();
  }
  // Diagram i (1..n) gets values[i - 1] under the property's name.
  void give(const QString& property, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) Diagram::valuesById()[i + 1][property] = values[i];
  }
  qx::com::Ptr<QXObjects> readList() {
    qx::com::Ptr<QXObjects> list = ency->GetAllDiagrams().ptr<QXObjects>();
    while (list->IsMoreThan(list->Count())) {
    }
    return list;
  }
  static QList<qint32> order(const qx::com::Ptr<QXObjects>& list) {
    QList<qint32> ids;
    for (const QVariant& v : list->NewEnum()) ids << qx::com::get(v, "ddId").toInt();
    return ids;
  }
  // The ids of the diagrams named `names` (ids 1, 2, ...) in the order SortArray leaves them.
  static QList<qint32> sortArrayOrder(const QVariantList& names, bool ignoreCase) {
    QList<QVariantList> rows;
    for (int i = 0; i < names.size(); ++i) rows << QVariantList{i + 1, names[i]};
    SafeArray reference = table(rows);
    QXObjects::SortRows(reference, 1, ignoreCase);
    QList<qint32> ids;
    for (const QVariantList& row : rowsOf(reference)) ids << row[0].toInt();
    return ids;
  }
  // The list sorted by name ascending gives `expected`, descending its reverse.
  void expectNameSort(QList<qint32> expected, bool ignoreCase) {
    qx::com::Ptr<QXObjects> list = readList();
    list->SortItemsByEx(QStringLiteral("Name"), true, ignoreCase);
    EXPECT_EQ(order(list), expected) << ignoreCase;
    list->SortItemsByEx(QStringLiteral("Name"), false, ignoreCase);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(order(list), expected) << ignoreCase << " descending";
  }

  qx::com::Ptr<qx::engine::RecordingImfEngine> imf;
  qint32 diagrams = 4;
};

TEST_F(QXObjectsSortTest, SortByNameDisplayNamesXmlAndProperties) {
  struct Case {
    QString sortBy;
    QString property;  // the value the key is read from
    QVariantList values;
    QList<qint32> ascending;
  };
  QList<Case> cases = {
      {QStringLiteral("Name"), QStringLiteral("name"), {"d", "b", "a", "c"}, {3, 2, 4, 1}},
      {QStringLiteral("nAmE"), QStringLiteral("name"), {"d", "b", "a", "c"}, {3, 2, 4, 1}},
      {QStringLiteral("XML"), QStringLiteral("xml"), {"<b/>", "<a/>", "<d/>", "<c/>"}, {2, 1, 4, 3}},
      {QStringLiteral("Owner"), QStringLiteral("prop:Owner"), {"z", "y", "x", "w"}, {4, 3, 2, 1}},
  };
  const struct {
    qint32 id;
    const char* property;
    QVariantList values;
    QList<qint32> ascending;
  } displayed[] = {
      {55916, "AuditID", {"B", "A", "D", "C"}, {2, 1, 4, 3}},
      {55917, "CheckedOut", {true, false, true, false}, {2, 4, 1, 3}},  // "False" before "True"
      {55919, "Frozen", {false, true, false, true}, {1, 3, 2, 4}},
      {55921, "Hidden", {true, true, false, false}, {3, 4, 1, 2}},
      {55922, "Locked", {false, false, true, false}, {1, 2, 4, 3}},
      {55923, "ReadOnly", {true, false, false, false}, {2, 3, 4, 1}},
      {55925, "QXType", {10, 9, 100, 2}, {1, 3, 4, 2}},  // as texts: "10" < "100" < "2" < "9"
      {55926, "TypeName", {"Flow", "Data", "Entity", "Class"}, {4, 2, 3, 1}},
      {55927, "UpdateDate", {"20200102", "20190101", "20210101", "20200101"}, {2, 4, 1, 3}},
      {55928, "UpdateTime", {"101010", "090000", "235959", "000001"}, {4, 2, 1, 3}},
  };
  for (const auto& d : displayed)
    cases << Case{LocalString(d.id), QString::fromLatin1(d.property), d.values, d.ascending};
  for (const Case& c : cases) {
    Diagram::valuesById().clear();
    give(c.property, c.values);
    qx::com::Ptr<QXObjects> list = readList();
    ASSERT_EQ(list->Count(), 4);
    list->SortItemsByEx(c.sortBy, true, false);
    EXPECT_EQ(order(list), c.ascending) << c.sortBy.toStdString();
    list->SortItemsByEx(c.sortBy, false, false);
    QList<qint32> descending = c.ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(order(list), descending) << c.sortBy.toStdString() << " descending";
  }
}

TEST_F(QXObjectsSortTest, DdIdAndHandleSortAsText) {
  diagrams = 10;
  qx::com::Ptr<QXObjects> list = readList();
  ASSERT_EQ(list->Count(), 10);
  list->SortItemsByEx(LocalString(55918), true, false);
  EXPECT_EQ(order(list), QList<qint32>({1, 10, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Handles 901..910: all three digits long, so numeric order.
  list->SortItemsByEx(LocalString(55920), false, false);
  EXPECT_EQ(order(list), QList<qint32>({10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(QXObjectsSortTest, AorDAndIgnoringCase) {
  give(QStringLiteral("name"), {"b", "C", "a", "D"});
  const struct {
    const char* aOrD;
    const char* becomes;
    QList<qint32> order;
  } cases[] = {
      {"", "A", {2, 4, 3, 1}},  // case counts: "C" and "D" before "a" and "b"
      {"x", "X", {2, 4, 3, 1}},
      {"d", "D", {1, 3, 4, 2}},
      {"desc", "D", {1, 3, 4, 2}},
      {"Ascending", "A", {2, 4, 3, 1}},
  };
  for (const auto& c : cases) {
    qx::com::Ptr<QXObjects> list = readList();
    QVariant aOrD = QString::fromLatin1(c.aOrD);
    qx::com::call(list, "SortItemsBy", {QStringLiteral("Name"), qx::com::byRef(aOrD)});
    EXPECT_EQ(aOrD.toString(), c.becomes) << c.aOrD;
    EXPECT_EQ(order(list), c.order) << c.aOrD;
  }
  qx::com::Ptr<QXObjects> list = readList();
  list->SortItemsByEx(QStringLiteral("Name"), true, true);
  EXPECT_EQ(order(list), QList<qint32>({3, 1, 2, 4}));
}

// Equal keys end in the order SortArray's shell sort leaves them (not that of a stable sort:
// ids 1 and 8 change places), with and without case, ascending and descending.
TEST_F(QXObjectsSortTest, EqualKeysEndWhereSortArrayPutsThem) {
  diagrams = 9;
  const QVariantList names{"b", "c", "C", "c", "a", "c", "A", "b", "c"};
  give(QStringLiteral("name"), names);
  for (const bool ignoreCase : {false, true}) {
    const QList<qint32> expected = sortArrayOrder(names, ignoreCase);
    if (ignoreCase) EXPECT_EQ(expected, QList<qint32>({5, 7, 8, 1, 2, 6, 3, 4, 9}));
    expectNameSort(expected, ignoreCase);
  }
}

// Names end where SortArray's comparison of their texts puts them, where the list compares
// only part of each name first: names that share a long prefix, that end within a few code
// units after it or are prefixes of one another, that hold U+0000 or code units above U+7FFF,
// with and without an empty name (no shared prefix then), with ties, in both directions.
TEST_F(QXObjectsSortTest, NamesEndWhereSortArrayPutsThemWhateverTheyShare) {
  const QString nul(QChar(u'\0'));
  const QVariantList shared{QStringLiteral("Item 10"), QStringLiteral("Item 1"),     QStringLiteral("Item"),
                            QStringLiteral("Item 1") + nul, QStringLiteral("Item 2"), QStringLiteral("Item 10"),
                            QStringLiteral("Item \uFFFF"), QStringLiteral("Item \U0001F600"), QStringLiteral("Item 1a"),
                            QStringLiteral("Item 10000a"), QStringLiteral("Item 10000"), QStringLiteral("Item 1000b"),
                            QStringLiteral("Item ") + nul + nul, QStringLiteral("Item "), QStringLiteral("Item a"),
                            QStringLiteral("Item A"), QStringLiteral("Item \u8000"), QStringLiteral("Item 2")};
  QVariantList withEmpty = shared;
  withEmpty[5] = QString();
  for (const QVariantList& names : {shared, withEmpty}) {
    diagrams = int(names.size());
    give(QStringLiteral("name"), names);
    for (const bool ignoreCase : {false, true}) expectNameSort(sortArrayOrder(names, ignoreCase), ignoreCase);
  }
}

TEST_F(QXObjectsSortTest, NothingHappensWithFewerThanTwoItemsOrNoSortBy) {
  give(QStringLiteral("name"), {"b", "a"});
  diagrams = 2;
  qx::com::Ptr<QXObjects> list = readList();
  list->SortItemsByEx(QString(), true, false);
  EXPECT_EQ(order(list), QList<qint32>({1, 2}));
  EXPECT_FALSE(list->Item(QStringLiteral("W1")).isNothing()) << "keys stay when nothing was sorted";

  qx::com::Ptr<QXObjects> one = ency->GetAllDiagrams().ptr<QXObjects>();
  ASSERT_TRUE(one->IsMoreThan(0));
  QVariant aOrD = QString();
  qx::com::call(one, "SortItemsBy", {QStringLiteral("Name"), qx::com::byRef(aOrD)});
  EXPECT_EQ(aOrD.toString(), "") << "fewer than two items: the variable is left alone";
  EXPECT_FALSE(one->Item(QStringLiteral("W1")).isNothing());
}

TEST_F(QXObjectsSortTest, ASortedListKeepsPositionsButNoKeys) {
  give(QStringLiteral("name"), {"d", "c", "b", "a"});
  qx::com::Ptr<QXObjects> list = ency->GetAllDiagrams().ptr<QXObjects>();
  ASSERT_TRUE(list->IsMoreThan(2));  // three of four read
  list->SortItemsByEx(QStringLiteral("Name"), true, false);
  EXPECT_EQ(order(list), QList<qint32>({3, 2, 1}));
  EXPECT_TRUE(list->Item(QStringLiteral("W1")).isNothing());
  EXPECT_EQ(qx::com::get(list->Item(1), "ddId").toInt(), 3);
  const QVariant first = qx::com::toVariant(list->Item(1));
  try {
    list->Remove(first);
    ADD_FAILURE() << "Remove of an object after a sort must fail";
  } catch (const qx::com::ComError& e) {
    EXPECT_EQ(e.number(), 5);
  }
  // Items read later come after the sorted ones, in the engine's order.
  EXPECT_TRUE(list->IsMoreThan(3));
  EXPECT_FALSE(list->IsMoreThan(4));
  EXPECT_EQ(order(list), QList<qint32>({3, 2, 1, 4}));
  list->Remove(QVariant(1));
  EXPECT_EQ(order(list), QList<qint32>({2, 1, 4}));
}

}  // namespace
}  // namespace qx::main::test

#include "test_qxobjects_sort.moc"
