#include "platform/com/Object.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"

namespace qx::com {
namespace {
// Registered by name as well, so that by-reference parameters of these types resolve.
const int g_registered = [] {
  qRegisterMetaType<ObjectRef>();
  qRegisterMetaType<SafeArray>();
  qRegisterMetaType<Missing>();
  return 0;
}();
}  // namespace

Object::Object(QObject* parent) : QObject(parent) {}

Object::~Object() = default;

void Object::release() const noexcept {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // A parent owns the object; a reference taken and dropped while it is being deleted
  // must not delete it twice.
  if (parent() || m_terminating.load(std::memory_order_acquire)) return;
  m_terminating.store(true, std::memory_order_release);
  delete this;
}

QVariantList Object::enumerate() const { throw ComError(ObjectDoesntSupport); }

bool Object::invokeDynamic(const QString&, CallKind, QVariant* const*, int, const QVariant*, QVariant&) {
  return false;
}
bool Object::hasDynamicMember(const QString&) const { return false; }
QString Object::dynamicClassName() const { return QString(); }

ObjectRef::ObjectRef(QObject* o) {
  if (auto* counted = qobject_cast<Object*>(o))
    m_counted = counted;
  else
    m_guarded = o;
}

}  // namespace qx::com
