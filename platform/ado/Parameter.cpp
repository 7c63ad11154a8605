/*
 * Holds the parameters of a command and converts their values for binding. Parameter stores what
 * it is given, and boundValue() applies the type later, so Type and Value can be set in either
 * order. Parameters finds items by name or position and, through fillIfEmpty(), may ask its
 * command to supply them first.
 */
#include "platform/ado/Parameter.h"

#include "platform/com/ClassRegistry.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Variant.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/Command.h"
#include "platform/ado/SqlTypes.h"

namespace qx::ado {

QX_REGISTER_CLASS(Parameter, "ADODB.Parameter", "{0000050B-0000-0010-8000-00AA006D2EA4}")

namespace {

// Removes one leading "@", so "@id" and "id" name the same parameter.
QString bareName(QString name) {
  if (name.startsWith(QLatin1Char('@'))) name.remove(0, 1);
  return name;
}

}  // namespace

Parameter::Parameter(QObject* parent) : Object(parent) {}

void Parameter::setDirection(qint32 v) {
  if (v < adParamUnknown || v > adParamReturnValue) raiseAdo(adErrInvalidArgument, "Parameter");
  m_direction = v;
}

void Parameter::setSize(qint32 v) {
  if (v < -1) raiseAdo(adErrInvalidArgument, "Parameter");
  m_size = v;
}

void Parameter::AppendChunk(const QVariant& Val) {
  // The first piece is stored as it is and so keeps its own type; later pieces are joined to it.
  if (com::isEmpty(m_value) || com::isNull(m_value)) {
    m_value = Val;
    return;
  }
  // One binary side is enough to join both as bytes. Otherwise both sides are joined as text, so
  // 12 followed by 34 gives "1234".
  if (m_value.metaType().id() == QMetaType::QByteArray || Val.metaType().id() == QMetaType::QByteArray)
    m_value = m_value.toByteArray() + Val.toByteArray();
  else
    m_value = vb::CStr(m_value) + vb::CStr(Val);
}

QVariant Parameter::boundValue() const {
  // Without a type, an unset or omitted value is bound as Null and anything else passes unchanged.
  if (m_type == adEmpty) return com::isEmpty(m_value) || com::isMissing(m_value) ? com::null() : m_value;
  return coerce(m_value, DataType(m_type), "Parameter");
}

Parameters::Parameters(Command* command) : m_command(command) {}

// Runs whenever the list is empty, not just once, so deleting the last item can lead to another
// fill at the next lookup.
void Parameters::fillIfEmpty() const {
  if (!m_items.isEmpty()) return;
  Command* cmd = m_command.get();
  if (!cmd || !cmd->fillsParametersOnDemand()) return;
  try {
    cmd->refreshParameters();
  } catch (const com::ComError&) {
    // Filling on demand is a convenience: the collection stays empty and the caller's own
    // lookup reports what is missing.
  }
}

qint32 Parameters::Count() const {
  fillIfEmpty();
  return qint32(m_items.size());
}

qsizetype Parameters::position(const QVariant& index) const {
  fillIfEmpty();
  if (index.metaType().id() == QMetaType::QString) {
    const QString wanted = bareName(index.toString());
    // The first match wins when two parameters share a name.
    for (qsizetype i = 0; i < m_items.size(); ++i)
      if (bareName(m_items[i]->Name()).compare(wanted, Qt::CaseInsensitive) == 0) return i;
    raiseAdo(adErrItemNotFound, "Parameters", QStringLiteral("(\"%1\")").arg(index.toString()));
  }
  const qint32 i = vb::CLng(index);
  if (i < 0 || i >= m_items.size()) raiseAdo(adErrItemNotFound, "Parameters");
  return i;
}

com::ObjectRef Parameters::Item(const QVariant& Index) const { return m_items[position(Index)]; }

// Does not fill the list first. Once one parameter is appended the list is no longer empty, which
// turns off filling on demand.
void Parameters::Append(const QVariant& Object) {
  com::Ptr<Parameter> p = com::toPtr<Parameter>(Object);
  if (!p) raiseAdo(adErrInvalidArgument, "Parameters");
  if (m_items.contains(p)) raiseAdo(adErrObjectInCollection, "Parameters");
  m_items.push_back(p);
}

void Parameters::Delete(const QVariant& Index) { m_items.removeAt(position(Index)); }

// Unlike fillIfEmpty(), an explicit refresh lets the command's errors reach the caller and raises
// when the command is gone.
void Parameters::Refresh() {
  Command* cmd = m_command.get();
  if (!cmd) raiseAdo(adErrObjectNotSet, "Parameters");
  cmd->refreshParameters();
}

QVariantList Parameters::enumerate() const {
  fillIfEmpty();
  QVariantList out;
  for (const auto& p : m_items) out << com::toVariant(p);
  return out;
}

}  // namespace qx::ado
