// The matrix grid's source over the open encyclopedia: a matrix is a definition of type 350
// whose "Row Type" and "Column Type" are the numbers of definition types and whose
// "Relation" names the relation type (by number or name) that a marked cell stands for, from
// the row item to the column item. Installed when this library loads.
#include "platform/engine/Encyclopedia.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/ModelStore.h"
#include "platform/ui/MatrixGrid.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <memory>

namespace qx::engine {
namespace {

constexpr qint32 kMatrixType = 350;

// Returns false so that callers can set the message and leave in one statement. The error pointer
// must not be null.
bool failed(QString* error, const QString& text) {
  *error = text;
  return false;
}

// The store's own message wins; the general text serves only when it is empty.
QString reason(const Error& err, const QString& otherwise) { return err.message.isEmpty() ? otherwise : err.message; }

// Holds no state: each call asks for the open encyclopedia and reads the matrix definition again,
// so a change to either takes effect with the next call.
class EngineMatrixSource : public qx::ui::MatrixSource {
 public:
  // The caller's matrix stays untouched until the definition and both item lists are read. If
  // reading relations fails later, it is left partly filled, so the result counts only on true.
  bool load(qint32 matrixId, qx::ui::MatrixData* matrix, QString* error) override {
    Encyclopedia* ency = EngineState::instance().encyclopedia();
    if (!ency) return failed(error, QStringLiteral("No encyclopedia is open."));
    Definition def;
    if (!read(*ency, matrixId, &def, error)) return false;
    ModelStore& store = ency->store();
    Error err;
    QList<Item> rows, columns;
    if (!store.readItems({kDefinitionClass, def.rowType}, &rows, &err) ||
        !store.readItems({kDefinitionClass, def.columnType}, &columns, &err))
      return failed(error, reason(err, QStringLiteral("The items of the matrix cannot be read.")));
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so "Item 2" sorts before "Item 10".
    collator.setNumericMode(true);
    const auto byName = [&](const Item& a, const Item& b) { return collator.compare(a.name, b.name) < 0; };
    std::sort(rows.begin(), rows.end(), byName);
    std::sort(columns.begin(), columns.end(), byName);

    matrix->id = matrixId;
    matrix->title = def.name;
    matrix->rows.clear();
    matrix->columns.clear();
    matrix->cells.clear();
    // A relation type may also lead to items that are not columns here. This set keeps such
    // targets out of the cells.
    QSet<qint32> columnIds;
    for (const Item& item : columns) {
      matrix->columns.append({item.ddId, item.name});
      columnIds.insert(item.ddId);
    }
    for (const Item& item : rows) {
      matrix->rows.append({item.ddId, item.name});
      const QList<qint32> related = store.related(def.relation, item.ddId, &err);
      // An empty list is an ordinary result for a row without marks, so failure has to be read
      // from the error code.
      if (err.code != ErrorCode::None)
        return failed(error, reason(err, QStringLiteral("The relations of the matrix cannot be read.")));
      for (qint32 id : related)
        if (columnIds.contains(id)) matrix->cells.append({item.ddId, id});
    }
    return true;
  }

  bool setRelated(qint32 matrixId, qint32 rowId, qint32 columnId, bool related, QString* error) override {
    Encyclopedia* ency = EngineState::instance().encyclopedia();
    if (!ency) return failed(error, QStringLiteral("No encyclopedia is open."));
    Definition def;
    if (!read(*ency, matrixId, &def, error)) return false;
    Error err;
    ModelStore& store = ency->store();
    // An item deleted since the matrix was read gets no relation.
    if (related && (!store.exists(rowId) || !store.exists(columnId)))
      return failed(error, QStringLiteral("The item no longer exists: read the matrix again."));
    // The relation runs from row to column, the direction load() reads. Removal skips the
    // existence test above, which guards only new relations.
    const bool done = related ? store.addRelation(def.relation, rowId, columnId, &err)
                              : store.deleteRelation(def.relation, rowId, columnId, &err);
    return done || failed(error, reason(err, QStringLiteral("The relation could not be stored.")));
  }

  // Copies the definition alone. Cells are relations between the items themselves, so the copy
  // shows the same marks without any being stored again. The record is read directly, so a matrix
  // with an incomplete definition can be copied too.
  bool saveAs(qint32 matrixId, const QString& name, qint32* newId, QString* error) override {
    Encyclopedia* ency = EngineState::instance().encyclopedia();
    if (!ency) return failed(error, QStringLiteral("No encyclopedia is open."));
    ModelStore& store = ency->store();
    Error err;
    ItemRecord original, copy;
    if (!store.read(matrixId, &original, &err) || !store.prepareNew(kDefinitionClass, kMatrixType, name, &copy, &err))
      return failed(error, reason(err, QStringLiteral("The matrix could not be saved.")));
    for (const auto& entry : original.properties.entries()) copy.properties.set(entry.name, entry.value);
    // The new id is handed out only after the save has succeeded.
    if (!store.save(copy, &err)) return failed(error, reason(err, QStringLiteral("The matrix could not be saved.")));
    *newId = copy.item.ddId;
    return true;
  }

 private:
  struct Definition {
    QString name;
    // For the two item types 0 means none, but relation type 0 is a valid number, so a missing
    // relation is marked by -1 instead.
    qint32 rowType = 0, columnType = 0, relation = 0;
  };

  // A definition type by its number; 0 when there is none.
  static qint32 definitionType(const Metamodel& metamodel, const QString& text) {
    // Only a number is accepted: " 12 " gives 12 if the metamodel has that type, while a type's
    // name gives 0.
    bool number = false;
    const qint32 type = text.trimmed().toInt(&number);
    return number && metamodel.type(kDefinitionClass, type) ? type : 0;
  }

  // A relation type given by number or by name (or its second name); -1 when there is none.
  static qint32 relationType(const Metamodel& metamodel, const QString& text) {
    bool number = false;
    const qint32 type = text.trimmed().toInt(&number);
    // A number is final: if no relation type has it, the text is not tried as a name.
    if (number) return metamodel.relationType(type) ? type : -1;
    // Numbers may have gaps, hence the null test. If several types share a name, the lowest number
    // wins.
    for (qint32 r = 0; r <= metamodel.maxRelationType(); ++r) {
      const MetaRelationType* t = metamodel.relationType(r);
      if (t && (t->name.compare(text.trimmed(), Qt::CaseInsensitive) == 0 ||
                (!t->alias.isEmpty() && t->alias.compare(text.trimmed(), Qt::CaseInsensitive) == 0)))
        return r;
    }
    return -1;
  }

  // Checks that the item is a matrix before looking at its properties, then turns their text into
  // type numbers. On false, def may be partly filled and must not be used.
  static bool read(Encyclopedia& ency, qint32 matrixId, Definition* def, QString* error) {
    ItemRecord record;
    Error err;
    if (!ency.store().read(matrixId, &record, &err))
      return failed(error, reason(err, QStringLiteral("The matrix %1 cannot be read.").arg(matrixId)));
    if (record.item.itemClass != kDefinitionClass || record.item.type != kMatrixType)
      return failed(error, QStringLiteral("\"%1\" is no matrix.").arg(record.item.name));
    const Metamodel& metamodel = ency.metamodel();
    def->name = record.item.name;
    def->rowType = definitionType(metamodel, record.properties.value(QStringLiteral("Row Type")));
    def->columnType = definitionType(metamodel, record.properties.value(QStringLiteral("Column Type")));
    def->relation = relationType(metamodel, record.properties.value(QStringLiteral("Relation")));
    if (!def->rowType || !def->columnType)
      return failed(error, QStringLiteral("The matrix \"%1\" names no definition type for its rows or columns.")
                               .arg(def->name));
    if (def->relation < 0)
      return failed(error, QStringLiteral("The matrix \"%1\" names no relation type.").arg(def->name));
    return true;
  }
};

// The comma expression exists for its side effect: initializing this constant registers the
// factory during static initialization, and the value is simply true. Each call of the factory
// makes a new source.
const bool g_installed = (qx::ui::setMatrixSourceFactory([] { return std::make_unique<EngineMatrixSource>(); }), true);

}  // namespace
}  // namespace qx::engine
