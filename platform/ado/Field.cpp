/*
 * Gives access to the columns of a recordset without holding any data in the Field objects. A
 * Field stores a column index and forwards its calls to the recordset through rs(), which first
 * checks that the link still holds. Fields keeps one Field per column and is rebuilt by reset(),
 * which stamps the new objects with the generation passed in.
 */
#include "platform/ado/Field.h"

#include "platform/vb/Conversions.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Recordset.h"

namespace qx::ado {

Field::Field(Recordset* recordset, int index, quint64 generation)
    : m_rs(recordset), m_index(index), m_generation(generation) {}

// The order matters: the recordset must exist before it can be asked whether it is open, and only
// then are generations compared. A Field with another generation raises, since its index could now
// point at a different column.
Recordset& Field::rs() const {
  Recordset* r = m_rs.get();
  if (!r) raiseAdo(adErrObjectNotSet, "Field");
  r->requireOpen();
  if (r->generation() != m_generation) raiseAdo(adErrObjectNotSet, "Field");
  return *r;
}

QString Field::Name() const { return rs().column(m_index).name; }
QVariant Field::Value() const { return rs().value(m_index); }
void Field::setValue(const QVariant& value) { rs().setValue(m_index, value); }
qint32 Field::Type() const { return rs().column(m_index).type; }
qint32 Field::DefinedSize() const { return rs().column(m_index).definedSize; }
qint32 Field::ActualSize() const { return rs().actualSize(m_index); }
qint32 Field::Attributes() const { return rs().attributes(m_index); }
QVariant Field::OriginalValue() const { return rs().originalValue(m_index); }
qint32 Field::Precision() const { return rs().column(m_index).precision; }
qint32 Field::NumericScale() const { return rs().column(m_index).scale; }
QVariant Field::GetChunk(qint32 Length) { return rs().getChunk(m_index, Length); }
void Field::AppendChunk(const QVariant& Data) { rs().appendChunk(m_index, Data); }

Fields::Fields(Recordset* recordset) : m_rs(recordset) {}

// Counts the stored objects without asking the recordset, so it does not raise when that is gone.
qint32 Fields::Count() const { return qint32(m_fields.size()); }

com::ObjectRef Fields::Item(const QVariant& Index) const {
  Recordset* rs = m_rs.get();
  if (!rs) raiseAdo(adErrObjectNotSet, "Fields");
  int i = -1;
  // A string is looked up as a name even if it holds digits: "2" means a column called 2, while
  // the number 2 means the third column.
  if (Index.metaType().id() == QMetaType::QString) {
    i = rs->indexOf(Index.toString());
    if (i < 0) raiseAdo(adErrItemNotFound, "Fields", QStringLiteral("(\"%1\")").arg(Index.toString()));
  } else {
    i = vb::CLng(Index);
  }
  if (i < 0 || i >= m_fields.size()) raiseAdo(adErrItemNotFound, "Fields");
  return m_fields[i];
}

void Fields::put_Item(const QVariant& Index, const QVariant& Value) {
  // Going through Item() and setValue() applies the same index and recordset checks as a direct
  // assignment to the field.
  com::Ptr<Field> f = com::toPtr<Field>(com::toVariant(Item(Index)));
  f->setValue(Value);
}

QVariantList Fields::enumerate() const {
  QVariantList out;
  for (const auto& f : m_fields) out << com::toVariant(f);
  return out;
}

// Makes new objects instead of updating the old ones, so a Field still held elsewhere keeps its
// former generation and is caught by rs().
void Fields::reset(int count, quint64 generation) {
  m_fields.clear();
  Recordset* rs = m_rs.get();
  for (int i = 0; i < count; ++i) m_fields.push_back(com::makePtr<Field>(rs, i, generation));
}

}  // namespace qx::ado
