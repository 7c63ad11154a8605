/*
 * Routes the object model's metamodel queries to one installed implementation. The bodies of the
 * base class all raise 91, and a plain base object answers while nothing is installed, so callers
 * need no check of their own. Queries build on each other: a class is fetched from the metamodel,
 * an item from the class, properties from the item, and key entries or reference types from a
 * property. The installed pointer is shared by the whole process and changes only through
 * setMetaModelReads.
 */
#include "main/objectmodel/MetaModelReads.h"

#include "platform/com/ComError.h"

#include <utility>

namespace qx::main {
namespace {

// The static is built on first use, so installation works even when it runs during another file's
// static initialisation.
std::shared_ptr<MetaModelReads>& installedMetaModelReads() {
  static std::shared_ptr<MetaModelReads> reads;
  return reads;
}

[[noreturn]] void noMetaModel() { qx::com::raiseError(qx::com::ObjectVariableNotSet); }

}  // namespace

// An implementation that overrides only some members keeps this behaviour for the rest: those
// raise 91 instead of answering an empty value.
qx::com::ObjectRef MetaModelReads::ClassByKey(const qx::com::ObjectRef&, const QVariant&) { noMetaModel(); }
qx::com::ObjectRef MetaModelReads::ItemByKey(const qx::com::ObjectRef&, const QVariant&) { noMetaModel(); }
QString MetaModelReads::TypeName(const qx::com::ObjectRef&) { noMetaModel(); }
QList<qx::com::ObjectRef> MetaModelReads::MetaProperties(const qx::com::ObjectRef&) { noMetaModel(); }
qint32 MetaModelReads::RepresentationalType(const qx::com::ObjectRef&) { noMetaModel(); }
QString MetaModelReads::PropertyName(const qx::com::ObjectRef&) { noMetaModel(); }
qint32 MetaModelReads::EditFlags(const qx::com::ObjectRef&) { noMetaModel(); }
bool MetaModelReads::Key(const qx::com::ObjectRef&) { noMetaModel(); }
QString MetaModelReads::Default(const qx::com::ObjectRef&) { noMetaModel(); }
qint32 MetaModelReads::ClassNumber(const qx::com::ObjectRef&) { noMetaModel(); }
qx::com::ObjectRef MetaModelReads::SupportedItemByKey(const qx::com::ObjectRef&, const QVariant&) { noMetaModel(); }
qx::com::ObjectRef MetaModelReads::PropertyByKey(const qx::com::ObjectRef&, const QVariant&) { noMetaModel(); }
QString MetaModelReads::EditType(const qx::com::ObjectRef&) { noMetaModel(); }
qint32 MetaModelReads::EditClass(const qx::com::ObjectRef&) { noMetaModel(); }
qint32 MetaModelReads::OfMajorType(const qx::com::ObjectRef&) { noMetaModel(); }
qint32 MetaModelReads::OfMinorType(const qx::com::ObjectRef&) { noMetaModel(); }
QString MetaModelReads::OfMajorTypeName(const qx::com::ObjectRef&) { noMetaModel(); }
QList<qx::com::ObjectRef> MetaModelReads::KeyedBy(const qx::com::ObjectRef&) { noMetaModel(); }
QList<qx::com::ObjectRef> MetaModelReads::RefTypes(const qx::com::ObjectRef&) { noMetaModel(); }
qx::com::ObjectRef MetaModelReads::RefTypeByKey(const qx::com::ObjectRef&, const QVariant&) { noMetaModel(); }
QString MetaModelReads::KeyedName(const qx::com::ObjectRef&) { noMetaModel(); }
QString MetaModelReads::FromName(const qx::com::ObjectRef&) { noMetaModel(); }
bool MetaModelReads::Qualifiable(const qx::com::ObjectRef&) { noMetaModel(); }
qint32 MetaModelReads::RefTypeNumber(const qx::com::ObjectRef&) { noMetaModel(); }

MetaModelReads& metaModelReads() {
  static MetaModelReads none;
  // Checked on each call, so an installation takes effect with the next query. The reference
  // carries no ownership and must not be kept across setMetaModelReads.
  return installedMetaModelReads() ? *installedMetaModelReads() : none;
}

std::shared_ptr<MetaModelReads> setMetaModelReads(std::shared_ptr<MetaModelReads> reads) {
  return std::exchange(installedMetaModelReads(), std::move(reads));
}

}  // namespace qx::main
