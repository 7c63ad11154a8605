#pragma once
// Late-bound calls by member name, as COM automation makes them (IDispatch in our terms).
//
//   QVariant total = 10;
//   QVariant r = qx::com::call(obj, "addTo", {5, qx::com::byRef(total)});  // total changes
//   QVariant n = qx::com::get(obj, "Name");
//   qx::com::put(obj, "Name", "x");
//   qx::com::putRef(obj, "Parent", qx::com::toVariant(other));
//   qx::com::call(coll, {}, {1});                 // default member: coll(1)
//   qx::com::put(dict, "Item", 42, {"key"});      // dict.Item("key") = 42
//
// A class publishes its members through Qt's meta-object system (see Object.h):
//   - methods: Q_INVOKABLE methods and public slots (not signals). Parameters of type
//     QVariant take any value as it is (Missing included); a parameter declared QVariant&
//     (or int&, QString&, ...) is by reference: the callee's change reaches the caller's
//     variable. Other parameter types are converted (see convertTo).
//   - optional arguments: C++ default arguments (Qt publishes one method per count, so
//     trailing arguments may be left out, or passed as Missing). A Missing value in the
//     middle reaches a QVariant parameter as Missing; a typed parameter refuses it
//     (DISP_E_PARAMNOTOPTIONAL), so declare such optional parameters as QVariant.
//     One method per name and argument count (the most derived class wins).
//   - properties: Q_PROPERTY with READ / WRITE: get and put by name.
//   - parameterised property put (obj.Item(k) = v) and put by reference (Set obj.P = o):
//     a method put_<Name>(args..., value) and putref_<Name>(args..., value); putRef falls
//     back to put_<Name> and to a writable property.
//   - default member: Q_CLASSINFO("DefaultMember", "Item"); an empty member name calls it.
//   - arguments given to a member that takes none are applied to its result, as VB does
//     (obj.Items(2) = the default member of obj.Items called with 2; arrays are indexed).
// Names match ignoring case; the lookup is cached per class (per QMetaObject), and calls go
// through Qt's static metacall with the cached index. Members of QObject itself
// (objectName, deleteLater, ...) are not published.
// Object parameters, properties and results are declared as qx::com::ObjectRef (or as a
// QObject-derived pointer T*, which comes back as an ObjectRef); Ptr<T> is for C++ code and
// is not a published type. Enums come back as int.
//
// Errors: unknown member -> DISP_E_MEMBERNOTFOUND; wrong argument count ->
// DISP_E_BADPARAMCOUNT; an argument that cannot convert -> 13 (type mismatch), 6
// (overflow) or 94 (Null); putRef of a non-object -> 424; calling on Nothing -> 91, on a
// variant that is no object -> 424. Errors raised by the member pass through unchanged.
#include "platform/com/Object.h"
#include "platform/com/Variant.h"

#include <QAnyStringView>
#include <QList>
#include <QVariant>

#include <initializer_list>
#include <type_traits>
#include <utility>

namespace qx::com {

enum class CallKind { Method, Get, Put, PutRef };

// The caller's variable, passed by reference.
struct ByRef {
  QVariant* var;
};
inline ByRef byRef(QVariant& v) { return {&v}; }

// One argument of a late-bound call: a value, or a reference made with byRef().
class Arg {
 public:
  Arg(ByRef r) noexcept : m_ref(r.var) {}
  Arg(const QVariant& v) : m_value(v) {}
  Arg(QVariant&& v) noexcept : m_value(std::move(v)) {}
  Arg(const ObjectRef& r) : m_value(QVariant::fromValue(r)) {}
  Arg(const SafeArray& a) : m_value(QVariant::fromValue(a)) {}
  template <class T, class = std::enable_if_t<std::is_convertible_v<T*, Object*>>>
  Arg(const Ptr<T>& p) : m_value(toVariant(p)) {}
  template <class T, class D = std::decay_t<T>,
            class = std::enable_if_t<!std::is_same_v<D, QVariant> && !std::is_same_v<D, Arg> &&
                                     !std::is_same_v<D, ByRef> && !std::is_same_v<D, SafeArray> &&
                                     std::is_constructible_v<QVariant, T&&>>>
  Arg(T&& v) : m_value(std::forward<T>(v)) {}

  QVariant* slot() const noexcept { return m_ref ? m_ref : &m_value; }

 private:
  mutable QVariant m_value;
  QVariant* m_ref = nullptr;
};

// What a call is made on: a QObject, a counted pointer, an ObjectRef or a variant holding
// one. Resolving it raises 91 for Nothing and 424 for a variant that holds no object.
class Target {
 public:
  Target(QObject* o) noexcept : m_obj(o) {}
  Target(const ObjectRef& r) noexcept : m_obj(r.get()) {}
  template <class T>
  Target(const Ptr<T>& p) noexcept : m_obj(p.get()) {}
  Target(const QVariant& v);

  QObject* object() const;

 private:
  QObject* m_obj = nullptr;
  int m_error = 0;
};

// The core: calls member `name` (empty: the default member) of obj. argv points to argc
// variables; by-reference parameters write into them. value is the value of a put.
QVariant invoke(QObject* obj, QAnyStringView name, CallKind kind, QVariant* const* argv, int argc,
                const QVariant* value = nullptr);

// Method call (VB: obj.Name(args)); a property is read when no method fits.
QVariant call(const Target& t, QAnyStringView name, std::initializer_list<Arg> args = {});
// The same with every argument by reference: changes land in args.
QVariant call(const Target& t, QAnyStringView name, QVariantList& args);
// Property get (VB: x = obj.Name or obj.Name(args)); a method is called when no property fits.
QVariant get(const Target& t, QAnyStringView name, std::initializer_list<Arg> args = {});
QVariant get(const Target& t, QAnyStringView name, QVariantList& args);
// Property put (VB: obj.Name(args) = value).
void put(const Target& t, QAnyStringView name, const QVariant& value, std::initializer_list<Arg> args = {});
// Property put by reference (VB: Set obj.Name(args) = value); value must be an object or Nothing.
void putRef(const Target& t, QAnyStringView name, const QVariant& value, std::initializer_list<Arg> args = {});

// The meta-method a call of `name` with argc arguments (none of them Missing) reaches, for a
// caller that calls it often and passes arguments of exactly its declared types through
// QMetaObject::metacall; -1 when such a call reaches no single plain method (a property, a
// ParamArray, a dynamic member or none).
int methodIndex(QObject* obj, QAnyStringView name, int argc);
// True when the object publishes a member of that name (any case).
bool hasMember(QObject* obj, QAnyStringView name);
// The class name VB's TypeName shows for an object (the C++ class name without namespaces).
QString className(QObject* obj);

// The items VB's For Each visits: the elements of an array (in storage order), the items of
// a list, or what an Object's enumerate() gives. Nothing -> 91; other values -> 13.
QVariantList enumerate(const QVariant& v);

// The conversion applied to an argument for a parameter of a declared type. Scalars follow
// VB's conversion functions exactly, through platform/vb (see VbConversions below): a String
// parameter takes CStr of the value, Double CDbl, Boolean CBool, Date CDate, an integer type
// the value rounded half to even as CLng does (integer and Boolean values exactly), with 6
// (overflow) outside the type's range; Empty gives 0 / "" / False / the zero date / Nothing.
// Arrays and lists convert element-wise; failures raise 13 (type mismatch), 6 (overflow), 94
// (Null) or DISP_E_PARAMNOTOPTIONAL (Missing).
QVariant convertTo(const QVariant& v, QMetaType type);

// VB's conversions of scalar values, which belong to platform/vb one layer up. That library
// installs them here when it loads; a process that has not loaded it by the first conversion
// gets it loaded from the folder of this library. So late-bound arguments and VB's conversion
// functions share one number scanner, one half-to-even rounding and one date reader.
struct VbConversions {
  QString (*text)(const QVariant&);     // CStr
  double (*number)(const QVariant&);    // CDbl
  bool (*boolean)(const QVariant&);     // CBool
  QDateTime (*date)(const QVariant&);   // CDate
  double (*roundHalfEven)(double);      // Round, as CLng rounds
};
void installVbConversions(const VbConversions& conversions);

}  // namespace qx::com
