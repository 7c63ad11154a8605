#pragma once
// The reference-counted object base of every class published through COM, with its
// smart pointers and the object reference that travels inside a QVariant.
//
//   class Encyclopedia : public qx::com::Object {
//     Q_OBJECT
//     Q_CLASSINFO("DefaultMember", "Item")          // optional: member used for obj(...)
//     Q_PROPERTY(QString Name READ Name WRITE setName)
//   public:
//     Q_INVOKABLE QVariant Item(const QVariant& index);
//     Q_INVOKABLE bool Find(const QString& name, QVariant& found, int flags = 0);
//     ...
//   };
//   qx::com::Ptr<Encyclopedia> e = qx::com::makePtr<Encyclopedia>();
//
// Members are what Qt's meta-object system publishes (see Dispatch.h for the late-bound
// calls and the conventions: by-reference parameters, optional ones, put_ methods).
// Lifetime: an Object starts with no references; Ptr<T> and ObjectRef count; the last
// release deletes it at once. Create Objects with new (or makePtr), never on the stack
// once a Ptr may see them. An Object that has a QObject parent is owned by the parent:
// counting never deletes it.
// WeakPtr<T> holds no count and notices the end of the object (caches, registries).
// ObjectRef is the one object type inside a QVariant; a null ObjectRef is VB's Nothing. It
// counts an Object and only guards (QPointer) any other QObject, such as a widget.
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace qx::com {

enum class CallKind;  // Dispatch.h

class Object : public QObject {
  Q_OBJECT
 public:
  explicit Object(QObject* parent = nullptr);
  ~Object() override;

  void addRef() const noexcept { m_refs.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the object when the last reference goes (unless a QObject parent owns it).
  void release() const noexcept;
  int refCount() const noexcept { return m_refs.load(std::memory_order_relaxed); }
  // True once the last reference has gone and the object is being deleted.
  bool isTerminating() const noexcept { return m_terminating.load(std::memory_order_acquire); }

  // The items a VB "For Each" visits. Collections override it; the default raises 438.
  virtual QVariantList enumerate() const;

  // Members beyond the meta-object, such as the procedures of a macro class module. The
  // late-bound calls consult invokeDynamic when the meta-object has no member of the name
  // (an empty name: the default member); it returns false when the object has none either.
  // hasMember asks hasDynamicMember; className takes dynamicClassName when it is not empty.
  virtual bool invokeDynamic(const QString& name, CallKind kind, QVariant* const* argv, int argc,
                             const QVariant* value, QVariant& result);
  virtual bool hasDynamicMember(const QString& name) const;
  virtual QString dynamicClassName() const;

 private:
  mutable std::atomic<int> m_refs{0};
  mutable std::atomic<bool> m_terminating{false};
};

// Intrusive counted pointer to an Object (or a class derived from it).
template <class T>
class Ptr {
 public:
  Ptr() noexcept = default;
  Ptr(std::nullptr_t) noexcept {}
  Ptr(T* p) noexcept : m_p(p) {
    if (m_p) m_p->addRef();
  }
  Ptr(const Ptr& o) noexcept : Ptr(o.m_p) {}
  Ptr(Ptr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(const Ptr<U>& o) noexcept : Ptr(static_cast<T*>(o.get())) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ptr(Ptr<U>&& o) noexcept : m_p(o.detach()) {}
  ~Ptr() {
    if (m_p) m_p->release();
  }
  Ptr& operator=(Ptr o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }

  T* get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  T& operator*() const noexcept { return *m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }
  void reset() noexcept { Ptr().swap(*this); }
  void swap(Ptr& o) noexcept { std::swap(m_p, o.m_p); }
  // Gives up the reference without releasing it.
  T* detach() noexcept { return std::exchange(m_p, nullptr); }

  template <class U>
  bool operator==(const Ptr<U>& o) const noexcept { return m_p == o.get(); }
  bool operator==(const T* p) const noexcept { return m_p == p; }
  bool operator==(std::nullptr_t) const noexcept { return m_p == nullptr; }

 private:
  T* m_p = nullptr;
};

template <class T, class... A>
Ptr<T> makePtr(A&&... args) {
  return Ptr<T>(new T(std::forward<A>(args)...));
}

// qobject_cast for counted pointers: null when the object is not a T.
template <class T, class U>
Ptr<T> ptrCast(const Ptr<U>& p) {
  return Ptr<T>(qobject_cast<T*>(p.get()));
}

template <class T>
size_t qHash(const Ptr<T>& p, size_t seed = 0) noexcept {
  return ::qHash(static_cast<const void*>(p.get()), seed);
}

// Uncounted reference that notices the object's end.
template <class T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(T* p) : m_p(p) {}
  WeakPtr(const Ptr<T>& p) : m_p(p.get()) {}

  // A counted reference, or null once the object has gone or is terminating.
  Ptr<T> lock() const {
    T* p = m_p.data();
    return p && !p->isTerminating() ? Ptr<T>(p) : Ptr<T>();
  }
  bool expired() const { return lock() == nullptr; }
  // The raw pointer without counting (null once deleted).
  T* get() const { return m_p.data(); }

 private:
  QPointer<T> m_p;
};

// A reference to an object inside a QVariant; null is Nothing.
class ObjectRef {
 public:
  ObjectRef() noexcept = default;
  ObjectRef(std::nullptr_t) noexcept {}
  ObjectRef(Object* o) noexcept : m_counted(o) {}
  template <class T, class = std::enable_if_t<std::is_convertible_v<T*, Object*>>>
  ObjectRef(const Ptr<T>& p) noexcept : m_counted(p.get()) {}
  // Counts the object when it is an Object; only guards any other QObject.
  explicit ObjectRef(QObject* o);

  // The object, or null for Nothing (also once a guarded QObject has been deleted).
  QObject* get() const noexcept { return m_counted ? static_cast<QObject*>(m_counted.get()) : m_guarded.data(); }
  // The counted Object, or null.
  Object* object() const noexcept { return m_counted.get(); }
  template <class T>
  T* as() const {
    return qobject_cast<T*>(get());
  }
  template <class T>
  Ptr<T> ptr() const {
    return Ptr<T>(qobject_cast<T*>(m_counted.get()));
  }
  bool isNothing() const noexcept { return get() == nullptr; }
  explicit operator bool() const noexcept { return get() != nullptr; }
  QObject* operator->() const noexcept { return get(); }

  friend bool operator==(const ObjectRef& a, const ObjectRef& b) noexcept { return a.get() == b.get(); }

 private:
  Ptr<Object> m_counted;
  QPointer<QObject> m_guarded;
};

}  // namespace qx::com
Q_DECLARE_METATYPE(qx::com::ObjectRef)

namespace qx::com {

// Object values inside a QVariant.
inline QVariant nothing() { return QVariant::fromValue(ObjectRef()); }
inline QVariant toVariant(const ObjectRef& r) { return QVariant::fromValue(r); }
template <class T, class = std::enable_if_t<std::is_convertible_v<T*, Object*>>>
QVariant toVariant(const Ptr<T>& p) {
  return QVariant::fromValue(ObjectRef(p));
}
// True for any object reference, Nothing included.
inline bool isObject(const QVariant& v) { return v.metaType() == QMetaType::fromType<ObjectRef>(); }
inline bool isNothing(const QVariant& v) { return isObject(v) && v.value<ObjectRef>().isNothing(); }
// The reference held by a variant; Nothing for a variant that holds none.
inline ObjectRef toObjectRef(const QVariant& v) { return isObject(v) ? v.value<ObjectRef>() : ObjectRef(); }
template <class T>
Ptr<T> toPtr(const QVariant& v) {
  // Read in place: a copy of the reference would also copy its guard.
  return isObject(v) ? static_cast<const ObjectRef*>(v.constData())->template ptr<T>() : Ptr<T>();
}

}  // namespace qx::com
