/*
 * Calls methods and properties of QObjects by name at run time, with VB's rules for arguments and
 * conversions. The public functions gather pointers to the arguments and pass them to invoke,
 * which finds the class's cached member table, looks the name up without regard to case and hands
 * over to getMember or putMember. These choose an overload by argument count, or apply the
 * arguments to the result of a parameterless member. callMethod, readProperty and writeProperty
 * then convert values through convertTo and call Qt's generated code directly. Tables are shared
 * by all threads and never freed, and the scalar conversions come from a separately installed
 * function set.
 */
#include "platform/com/Dispatch.h"

#include "platform/com/ComError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QReadWriteLock>
#include <QStringList>
#include <QVarLengthArray>

#include <atomic>
#include <cmath>
#include <deque>
#include <dlfcn.h>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace qx::com {
namespace {

// ---- case-insensitive names ------------------------------------------------------------

inline char16_t fold(char16_t c) {
  // ASCII letters are folded by arithmetic, 'A' (65) to 'a' (97); other characters use Qt's
  // folding of a single UTF-16 unit. One unit always yields one unit, so a folded name has the
  // length of the original, which foldedEquals relies on.
  if (c < 128) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  return QChar(c).toCaseFolded().unicode();
}

QString foldedName(QStringView s) {
  QString out(s.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < s.size(); ++i) out[i] = QChar(fold(s[i].unicode()));
  return out;
}

// FNV-1a over the folded UTF-16 units of any string view (UTF-8 views must be ASCII).
template <class View>
quint32 foldedHash(View v) {
  // The hash depends only on the folded units, so "Count" and "COUNT" hash alike whether they
  // arrive as UTF-16, Latin-1 or ASCII UTF-8.
  quint32 h = 2166136261u;
  for (qsizetype i = 0; i < v.size(); ++i) {
    char16_t c;
    if constexpr (std::is_same_v<View, QStringView>)
      c = v[i].unicode();
    else
      c = char16_t(uchar(v.data()[i]));
    h = (h ^ fold(c)) * 16777619u;
  }
  return h;
}

template <class View>
bool foldedEquals(const QString& folded, View v) {
  if (folded.size() != v.size()) return false;
  for (qsizetype i = 0; i < v.size(); ++i) {
    char16_t c;
    if constexpr (std::is_same_v<View, QStringView>)
      c = v[i].unicode();
    else
      c = char16_t(uchar(v.data()[i]));
    if (folded[i].unicode() != fold(c)) return false;
  }
  return true;
}

// ---- the cached member table of one class ----------------------------------------------

enum class ValueKind : quint8 { Void, Variant, QObjectPtr, Enum, Plain };

// Sorts types by how a call has to treat them. An invalid type counts as Void, so callMethod gives
// such a method no place for a result; Variant values are passed as the QVariant itself, not as
// its content.
ValueKind kindOf(QMetaType t) {
  if (!t.isValid() || t.id() == QMetaType::Void) return ValueKind::Void;
  if (t.id() == QMetaType::QVariant) return ValueKind::Variant;
  if (t.flags() & QMetaType::PointerToQObject) return ValueKind::QObjectPtr;
  if (t.flags() & QMetaType::IsEnumeration) return ValueKind::Enum;
  return ValueKind::Plain;
}

struct Param {
  QMetaType type;
  bool variant = false;
  bool byRef = false;
};

// call and local belong to the class that declares the method, as the generated static function
// only understands indexes local to its own class. index is the absolute one and serves only
// callers of methodIndex.
struct Method {
  QMetaObject::Data::StaticMetacallFunction call = nullptr;
  int local = 0;
  int index = -1;  // in the class's meta-object
  int argc = 0;
  QMetaType ret;
  ValueKind retKind = ValueKind::Void;
  QVarLengthArray<Param, 6> params;
  bool paramArray = false;  // the last parameter takes the remaining arguments
};

struct Property {
  QMetaObject::Data::StaticMetacallFunction call = nullptr;
  int local = 0;
  QMetaType type;
  ValueKind kind = ValueKind::Plain;
  bool readable = false;
  bool writable = false;
};

// Everything reachable under one name, compared without case. A property and methods may share the
// name; getMember and putMember decide which of them answers.
struct Member {
  QString name;
  std::vector<Method> methods;  // at most one per argument count
  std::vector<Method> puts;     // put_<name>(args..., value)
  std::vector<Method> putRefs;  // putref_<name>(args..., value)
  std::optional<Property> property;

  bool readableProperty() const { return property && property->readable; }
};

// Keeps the list unique by argument count, so overloads that differ only in parameter types
// replace one another. buildTable adds methods in index order, base classes first.
void addByCount(std::vector<Method>& list, Method m) {
  for (auto& existing : list)
    if (existing.argc == m.argc) {  // a later (more derived) declaration wins
      existing = std::move(m);
      return;
    }
  list.push_back(std::move(m));
}

const Method* byCount(const std::vector<Method>& list, int argc) {
  for (const auto& m : list)
    if (m.argc == argc) return &m;
  return nullptr;
}

// Open-addressing table from folded names to members.
class NameTable {
 public:
  // The capacity is a power of two at least twice the number of members: 5 members give 16 slots
  // and the mask 15. At least half the slots therefore stay free, which guarantees that a search
  // for an unknown name ends.
  void build(std::deque<Member>& members) {
    qsizetype cap = 8;
    while (cap < qsizetype(members.size()) * 2) cap *= 2;
    m_slots.assign(size_t(cap), Slot{});
    m_mask = quint32(cap - 1);
    for (auto& m : members) {
      Slot s{foldedHash(QStringView(m.name)), foldedName(m.name), &m};
      // A taken slot sends the entry on to the next free one, wrapping at the end; lookup walks
      // the same path.
      quint32 i = s.hash & m_mask;
      while (m_slots[i].member) i = (i + 1) & m_mask;
      m_slots[i] = std::move(s);
    }
  }

  // Defined before find: clang does not instantiate a member template that only a generic
  // lambda of an earlier member calls.
  template <class View>
  const Member* lookup(View v) const {
    if (m_slots.empty()) return nullptr;
    const quint32 h = foldedHash(v);
    for (quint32 i = h & m_mask;; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      // A free slot ends the chain, because nothing is ever removed from the table.
      if (!s.member) return nullptr;
      // The hash is compared first, so the text is checked only for likely matches.
      if (s.hash == h && foldedEquals(s.folded, v)) return s.member;
    }
  }

  const Member* find(QAnyStringView name) const {
    return name.visit([this](auto v) -> const Member* {
      using View = decltype(v);
      if constexpr (std::is_same_v<View, QUtf8StringView>) {
        // UTF-8 bytes equal characters only in the ASCII range. A name with any other byte is
        // decoded to UTF-16 first; a plain one is looked up as Latin-1 without allocating.
        for (char c : v)
          if (uchar(c) >= 0x80) {
            const QString s = v.toString();
            return lookup(QStringView(s));
          }
        return lookup(QLatin1StringView(v.data(), v.size()));
      } else {
        return lookup(v);
      }
    });
  }

 private:
  struct Slot {
    quint32 hash = 0;
    QString folded;
    const Member* member = nullptr;
  };

  std::vector<Slot> m_slots;
  quint32 m_mask = 0;
};

// The members sit in a deque because its elements do not move when it grows at the end: the name
// table, the default member and the map used while building all hold pointers to them.
struct ClassTable {
  QString className;
  bool isObject = false;  // instances derive from qx::com::Object
  std::deque<Member> members;
  NameTable names;
  const Member* defaultMember = nullptr;
};

QString shortClassName(const QMetaObject* mo) {
  QString name = QString::fromLatin1(mo->className());
  // "qx::com::Dictionary" becomes "Dictionary"; a name without a namespace is kept whole.
  const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
  return colon >= 0 ? name.mid(colon + 2) : name;
}

// The meta-object that declares absolute index i (methods or properties) and its local index.
template <class OffsetFn>
std::pair<const QMetaObject*, int> owner(const QMetaObject* mo, int i, OffsetFn offset) {
  // Walks from the most derived class towards the base until the index is no longer below a
  // class's first own one. With offsets 12 and 8, index 10 belongs to the base class as local
  // index 2.
  for (const QMetaObject* m = mo; m; m = m->superClass())
    if (i >= offset(m)) return {m, i - offset(m)};
  return {mo, i};
}

Method makeMethod(const QMetaObject* mo, const QMetaMethod& mm) {
  Method m;
  auto [declaring, local] = owner(mo, mm.methodIndex(), [](const QMetaObject* x) { return x->methodOffset(); });
  m.call = declaring->d.static_metacall;
  m.local = local;
  m.index = mm.methodIndex();
  m.argc = mm.parameterCount();
  m.ret = mm.returnMetaType();
  m.retKind = kindOf(m.ret);
  const QList<QByteArray> typeNames = mm.parameterTypes();
  for (int i = 0; i < m.argc; ++i) {
    Param p;
    // moc writes a const reference as the plain type, so a trailing '&' marks a parameter the
    // method can write back to.
    p.byRef = typeNames.value(i).endsWith('&');
    // Qt keeps no meta-type for a reference parameter: take the referenced type by name.
    p.type = p.byRef ? QMetaType::fromName(typeNames.value(i).chopped(1)) : mm.parameterMetaType(i);
    // An unregistered type name yields no meta-type; what Qt itself reports is then used instead.
    if (!p.type.isValid()) p.type = mm.parameterMetaType(i);
    p.variant = p.type.id() == QMetaType::QVariant;
    m.params.push_back(p);
  }
  // Only the last parameter is tested, so a ParamArray elsewhere in the list does not collect
  // arguments.
  m.paramArray = m.argc > 0 && m.params[m.argc - 1].type == QMetaType::fromType<ParamArray>();
  return m;
}

ClassTable* buildTable(const QMetaObject* mo) {
  auto* t = new ClassTable;
  t->className = shortClassName(mo);
  t->isObject = mo->inherits(&Object::staticMetaObject);
  QHash<QString, Member*> byName;
  // Finds or creates the member for a name. Names that differ only in case share one member, which
  // keeps the spelling met first.
  auto member = [&](const QString& name) -> Member& {
    Member*& m = byName[foldedName(name)];
    if (!m) {
      t->members.emplace_back();
      m = &t->members.back();
      m->name = name;
    }
    return *m;
  };

  // Starting past QObject's own methods keeps deleteLater and the like out of reach by name.
  // Default arguments need no extra work: moc lists a further method for each shorter argument
  // list, and each lands under its own count.
  for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
    const QMetaMethod mm = mo->method(i);
    if (mm.methodType() == QMetaMethod::Signal || mm.methodType() == QMetaMethod::Constructor) continue;
    if (mm.access() != QMetaMethod::Public) continue;
    const QString name = QString::fromLatin1(mm.name());
    // An accessor is filed under the name without its prefix: put_Item goes to the puts of Item,
    // where an assignment to Item looks for it.
    if (name.startsWith(QLatin1String("putref_"), Qt::CaseInsensitive))
      addByCount(member(name.mid(7)).putRefs, makeMethod(mo, mm));
    else if (name.startsWith(QLatin1String("put_"), Qt::CaseInsensitive))
      addByCount(member(name.mid(4)).puts, makeMethod(mo, mm));
    else
      addByCount(member(name).methods, makeMethod(mo, mm));
  }
  for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
    const QMetaProperty mp = mo->property(i);
    Property p;
    auto [declaring, local] = owner(mo, i, [](const QMetaObject* x) { return x->propertyOffset(); });
    p.call = declaring->d.static_metacall;
    p.local = local;
    p.type = mp.metaType();
    p.kind = kindOf(p.type);
    p.readable = mp.isReadable();
    p.writable = mp.isWritable();
    // Properties also come base class first, so a redeclared property in a derived class replaces
    // the inherited one.
    member(QString::fromLatin1(mp.name())).property = p;
  }
  // Must follow both loops, since the table is sized and filled from the finished member list.
  t->names.build(t->members);
  // The class info is searched in base classes too, so a default member is inherited. If the named
  // member does not exist, the pointer stays null and the class has no default.
  const int info = mo->indexOfClassInfo("DefaultMember");
  if (info >= 0) t->defaultMember = t->names.find(QLatin1StringView(mo->classInfo(info).value()));
  return t;
}

const ClassTable& tableFor(const QMetaObject* mo) {
  struct CacheEntry {
    const QMetaObject* mo = nullptr;
    const ClassTable* table = nullptr;
  };
  // A small cache for each thread answers repeated calls on the same classes without a lock. Two
  // classes that share a slot simply replace each other.
  thread_local CacheEntry cache[32];
  // The low four address bits are dropped because alignment makes them a poor choice for
  // spreading; the next five pick one of the 32 slots.
  CacheEntry& e = cache[(quintptr(mo) >> 4) & 31];
  if (e.mo == mo) return *e.table;

  // Tables live as long as the process (meta-objects of loaded libraries are never unloaded),
  // and so does the map that owns them: the threads' caches above point into it until the
  // very end, also from calls made by exit handlers.
  static auto& lock = *new QReadWriteLock;
  static auto& tables = *new QHash<const QMetaObject*, ClassTable*>;
  const ClassTable* t = nullptr;
  {
    QReadLocker read(&lock);
    t = tables.value(mo);
  }
  if (!t) {
    QWriteLocker write(&lock);
    ClassTable*& slot = tables[mo];
    // Checked again under the write lock: another thread may have built the table between the two
    // locks, and replacing it would leave two tables for one class.
    if (!slot) slot = buildTable(mo);
    t = slot;
  }
  e = {mo, t};
  return *t;
}

// ---- errors made by the dispatcher ------------------------------------------------------

QString memberText(const ClassTable& t, QAnyStringView name) {
  return t.className + QLatin1Char('.') + (name.isEmpty() ? QStringLiteral("(default)") : name.toString());
}

// Throws with the standard text for the number and the class and member as source, such as
// "Dictionary.Foo", or "Dictionary.(default)" for an empty name.
[[noreturn]] void fail(HRESULT number, const ClassTable& t, QAnyStringView name) {
  throw ComError(number, {}, memberText(t, name));
}

// ---- conversions -------------------------------------------------------------------------

std::atomic<const VbConversions*> g_vbConversions{nullptr};

// VB's conversions, loading platform/vb from beside this library when no one has yet.
const VbConversions& vb() {
  // The acquire here pairs with the release store in installVbConversions, so a thread that sees
  // the pointer also sees the filled structure.
  if (const VbConversions* c = g_vbConversions.load(std::memory_order_acquire)) return *c;
  // The static makes this a single attempt for the whole process, even with several threads. If it
  // fails, later calls do not retry, but they still pick up conversions installed by other means.
  static const bool loaded = [] {
    Dl_info self{};
    // The address of a function in this library leads to the library's own path, and from there to
    // its directory.
    if (dladdr(reinterpret_cast<void*>(&installVbConversions), &self) && self.dli_fname) {
      const QByteArray path =
          QFile::encodeName(QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath()) + "/" QX_VB_LIBRARY_NAME;
      dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL);  // the library stays loaded for good
    }
    return true;
  }();
  (void)loaded;
  // Loading helps only if the library has installed its conversions by now, so the pointer is read
  // again.
  if (const VbConversions* c = g_vbConversions.load(std::memory_order_acquire)) return *c;
  throw ComError(TypeMismatch, QStringLiteral("VB's conversions (" QX_VB_LIBRARY_NAME ") cannot be loaded"),
                 QStringLiteral("qxplatform_com"));
}

bool isIntegerType(int id) {
  switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char16:
    case QMetaType::Char32:
      return true;
    default:
      return false;
  }
}

// The value as VB's conversions take it: enums as their number, a character as a text.
QVariant scalarOf(const QVariant& v) {
  // The conversions know nothing of C++ enum types, so an enum is handed over as a plain integer.
  if (v.metaType().flags() & QMetaType::IsEnumeration) return QVariant(v.toLongLong());
  switch (v.metaType().id()) {
    case QMetaType::QChar: return QVariant(QString(v.toChar()));
    case QMetaType::Char16: return QVariant(qint64(v.value<char16_t>()));
    case QMetaType::Char32: return QVariant(qint64(v.value<char32_t>()));
    default: return v;
  }
}

// A numeric view of a source value for an integer parameter: integers and Booleans exactly,
// everything else as CDbl reads it.
struct Number {
  bool isInt = true;
  qint64 i = 0;
  quint64 u = 0;  // used when the value is an unsigned integer above qint64's range
  bool big = false;
  double d = 0;
};

// Integers are kept as integers because a double holds them exactly only up to 2^53. Empty reads
// as 0 and True as -1; text, dates and floating-point values go through VB's conversion to a
// number.
Number numberOf(const QVariant& source) {
  const QVariant v = scalarOf(source);
  Number n;
  if (!v.isValid()) return n;
  const int id = v.metaType().id();
  if (id == QMetaType::Bool) {
    n.i = v.toBool() ? -1 : 0;
  } else if (id == QMetaType::ULongLong || id == QMetaType::ULong) {
    const quint64 u = v.toULongLong();
    // Up to 9223372036854775807 an unsigned value fits i and is treated like any other integer.
    // Above that it is kept in u and marked big.
    if (u > quint64(std::numeric_limits<qint64>::max())) {
      n.big = true;
      n.u = u;
      n.isInt = false;
      n.d = double(u);
    } else {
      n.i = qint64(u);
    }
  } else if (isIntegerType(id)) {
    n.i = v.toLongLong();
  } else {
    n.isInt = false;
    n.d = vb().number(v);
  }
  return n;
}

template <class T>
QVariant integerAs(const Number& n, QMetaType type) {
  T value;
  // The range is checked before the cast, so a value that does not fit raises Overflow instead of
  // being cut: 300 for an unsigned char is an error, not 44.
  if (n.isInt) {
    if constexpr (std::is_signed_v<T>) {
      if (n.i < qint64(std::numeric_limits<T>::min()) || n.i > qint64(std::numeric_limits<T>::max()))
        throw ComError(Overflow);
    } else {
      if (n.i < 0 || quint64(n.i) > quint64(std::numeric_limits<T>::max())) throw ComError(Overflow);
    }
    value = T(n.i);
  } else if (n.big) {
    // A big value is above the range of every signed type.
    if constexpr (std::is_signed_v<T>)
      throw ComError(Overflow);
    else if (n.u > quint64(std::numeric_limits<T>::max()))
      throw ComError(Overflow);
    value = T(n.u);
  } else {
    // Infinity and NaN have no integer value, and NaN would pass the comparisons below.
    if (!std::isfinite(n.d)) throw ComError(Overflow);
    // Rounding comes before the range check: for an unsigned char, 255.4 becomes 255 and fits,
    // while 255.6 becomes 256 and overflows.
    const double r = vb().roundHalfEven(n.d);
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
      throw ComError(Overflow);
    value = T(r);
  }
  // The bytes are copied under the requested type, so an enum parameter receives a variant of its
  // own enum type.
  return QVariant(type, &value);
}

QVariant toInteger(const Number& n, QMetaType type) {
  const int id = type.id();
  // QVariant copies as many bytes as the enum is wide, so the integer has to have the same size.
  if (type.flags() & QMetaType::IsEnumeration) {
    switch (type.sizeOf()) {
      case 1: return integerAs<qint8>(n, type);
      case 2: return integerAs<qint16>(n, type);
      case 8: return integerAs<qint64>(n, type);
      default: return integerAs<qint32>(n, type);
    }
  }
  switch (id) {
    case QMetaType::Int: return integerAs<int>(n, type);
    case QMetaType::UInt: return integerAs<uint>(n, type);
    case QMetaType::LongLong: return integerAs<qlonglong>(n, type);
    case QMetaType::ULongLong: return integerAs<qulonglong>(n, type);
    case QMetaType::Short: return integerAs<short>(n, type);
    case QMetaType::UShort: return integerAs<ushort>(n, type);
    case QMetaType::Char: return integerAs<char>(n, type);
    case QMetaType::SChar: return integerAs<signed char>(n, type);
    case QMetaType::UChar: return integerAs<uchar>(n, type);
    case QMetaType::Long: return integerAs<long>(n, type);
    case QMetaType::ULong: return integerAs<ulong>(n, type);
    case QMetaType::Char16: return integerAs<char16_t>(n, type);
    case QMetaType::Char32: return integerAs<char32_t>(n, type);
    default: throw ComError(TypeMismatch);
  }
}

QString toText(const QVariant& v) { return vb().text(scalarOf(v)); }
double toDouble(const QVariant& v) { return vb().number(scalarOf(v)); }
QDateTime toDateTime(const QVariant& v) { return vb().date(scalarOf(v)); }

QVariantList listOf(const QVariant& v) {
  if (isArray(v)) return v.value<SafeArray>().values;
  if (v.metaType().id() == QMetaType::QVariantList) return v.toList();
  if (v.metaType().id() == QMetaType::QStringList) {
    QVariantList out;
    for (const QString& s : v.toStringList()) out << s;
    return out;
  }
  throw ComError(TypeMismatch);
}

// ---- calling -----------------------------------------------------------------------------

QVariant normalized(QVariant&& r, ValueKind kind) {
  // Brings results into the forms the rest of the layer works with: a QObject pointer becomes an
  // ObjectRef, so isObject recognises it and the object can be called in turn, and an enum becomes
  // a number.
  switch (kind) {
    case ValueKind::QObjectPtr:
      return QVariant::fromValue(ObjectRef(*static_cast<QObject* const*>(r.constData())));
    case ValueKind::Enum: {
      const QMetaType t = r.metaType();
      qint64 v = 0;
      // The stored value is read at the enum's own width, since reading a wider integer would run
      // past it.
      switch (t.sizeOf()) {
        case 1: v = *static_cast<const qint8*>(r.constData()); break;
        case 2: v = *static_cast<const qint16*>(r.constData()); break;
        case 8: v = *static_cast<const qint64*>(r.constData()); break;
        default: v = *static_cast<const qint32*>(r.constData()); break;
      }
      // An int is preferred, and a 64-bit value is returned only when the number does not fit.
      return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? QVariant(int(v))
                                                                                          : QVariant(v);
    }
    default:
      return std::move(r);
  }
}

// Calls the method with `given` arguments (its parameter count, or for a ParamArray method any
// number from one less than that).
QVariant callMethod(QObject* obj, const Method& m, QVariant* const* argv, const ClassTable& t,
                    QAnyStringView name, int given = -1) {
  const int n = m.argc;
  // Qt's calling convention: entry 0 points to the place for the result, entries 1 to n to the
  // arguments.
  QVarLengthArray<void*, 8> a(n + 1);
  // Sized in advance because the call receives pointers into its elements, which must not move.
  QVarLengthArray<QVariant, 7> converted(n);
  ParamArray rest;
  for (int i = 0; i < n; ++i) {
    const Param& p = m.params[i];
    if (m.paramArray && i == n - 1) {
      // Gathers what is left from here on. With one fixed parameter before the ParamArray and four
      // arguments, arguments 1 to 3 go into it; with just the fixed argument it stays empty.
      for (int k = i; k < (given < 0 ? n : given); ++k) rest.items << *argv[k];
      a[i + 1] = &rest;
      continue;
    }
    QVariant& src = *argv[i];
    if (p.variant) {
      // The caller's own variant is passed, so a method taking QVariant& changes it directly.
      a[i + 1] = &src;
    } else if (src.metaType() == p.type) {
      // data() detaches first, so writing through the reference does not alter other copies that
      // share the value. constData() spares that work when the method only reads.
      a[i + 1] = p.byRef ? src.data() : const_cast<void*>(src.constData());
    } else {
      try {
        converted[i] = convertTo(src, p.type);
      } catch (const ComError& e) {
        // The number is kept, while the source now names the member being called and the
        // description becomes the number's standard text.
        throw ComError(e.number(), {}, memberText(t, name));
      }
      a[i + 1] = converted[i].data();
    }
  }
  QVariant ret;
  switch (m.retKind) {
    case ValueKind::Void: a[0] = nullptr; break;
    case ValueKind::Variant: a[0] = &ret; break;
    default:
      // The generated code assigns its result to an existing object, so a value of the return type
      // is constructed beforehand.
      ret = QVariant(m.ret);
      a[0] = ret.data();
      break;
  }
  m.call(obj, QMetaObject::InvokeMetaMethod, m.local, a.data());
  // Copies converted ByRef arguments back, so the caller sees what the method wrote, now in the
  // parameter's type. Arguments passed in place have no entry in converted and are skipped.
  for (int i = 0; i < n; ++i)
    if (m.params[i].byRef && converted[i].isValid()) *argv[i] = std::move(converted[i]);
  return normalized(std::move(ret), m.retKind);
}

QVariant readProperty(QObject* obj, const Property& p) {
  QVariant value;
  int status = -1;
  // The array follows the layout Qt uses for reading a property, with the place for the value in
  // entry 0.
  void* a[] = {nullptr, &value, &status};
  if (p.kind == ValueKind::Variant) {
    a[0] = &value;
  } else {
    // The variant must hold a value of the property's type before data() is taken, as the getter's
    // result is written there.
    value = QVariant(p.type);
    a[0] = value.data();
  }
  p.call(obj, QMetaObject::ReadProperty, p.local, a);
  return normalized(std::move(value), p.kind);
}

void writeProperty(QObject* obj, const Property& p, const QVariant& v, const ClassTable& t, QAnyStringView name) {
  QVariant value;
  // A property of type QVariant takes any value as it is, object references and Null included.
  if (p.kind == ValueKind::Variant || v.metaType() == p.type) {
    value = v;
  } else {
    try {
      value = convertTo(v, p.type);
    } catch (const ComError& e) {
      throw ComError(e.number(), {}, memberText(t, name));
    }
  }
  int status = -1;
  int flags = 0;
  void* a[] = {p.kind == ValueKind::Variant ? static_cast<void*>(&value) : value.data(), nullptr, &status, &flags};
  p.call(obj, QMetaObject::WriteProperty, p.local, a);
}

// The argument count once trailing Missing arguments are dropped.
int withoutTrailingMissing(QVariant* const* argv, int argc) {
  while (argc > 0 && isMissing(*argv[argc - 1])) --argc;
  return argc;
}

// The method for argc arguments; trailing Missing arguments are left out where a method with
// fewer parameters exists (C++ default arguments then apply).
const Method* pick(const std::vector<Method>& list, QVariant* const* argv, int& argc) {
  // Tries the shortest argument list first. For (1, 2, Missing) a method with two parameters is
  // preferred; only if there is none does one with three receive the Missing, which convertTo then
  // refuses unless that parameter is a QVariant.
  for (int n = withoutTrailingMissing(argv, argc); n <= argc; ++n)
    if (const Method* m = byCount(list, n); m && !m->paramArray) {
      argc = n;
      return m;
    }
  // A ParamArray method takes the arguments beyond its fixed ones, as many as there are.
  const Method* best = nullptr;
  // Considered only when no method has a fitting fixed count. Among several, the one with the most
  // fixed parameters wins.
  for (const Method& m : list)
    if (m.paramArray && argc >= m.argc - 1 && (!best || m.argc > best->argc)) best = &m;
  return best;
}

QVariant element(const QVariant& array, QVariant* const* argv, int argc) {
  const SafeArray a = array.value<SafeArray>();
  QList<int> index;
  // Indexes are converted like any integer argument, so "2" or 1.6 may be used as well.
  for (int i = 0; i < argc; ++i) index << convertTo(*argv[i], QMetaType::fromType<int>()).toInt();
  const qsizetype pos = a.offset(index);
  if (pos < 0) throw ComError(SubscriptOutOfRange);
  return a.values.at(pos);
}

// A parameterless member's value, for arguments that apply to its result.
std::optional<QVariant> parameterlessValue(QObject* obj, const Member& m, const ClassTable& t, QAnyStringView name) {
  if (m.readableProperty()) return readProperty(obj, *m.property);
  // No argument array is needed, because a method without parameters never reads it.
  if (const Method* m0 = byCount(m.methods, 0)) return callMethod(obj, *m0, nullptr, t, name);
  return std::nullopt;
}

// Holds a reference during the call, so an object whose method drops the last outside reference is
// not destroyed while it is still running. QObjects that do not derive from Object are not counted
// and get no such hold.
struct KeepAlive {
  Ptr<Object> ref;
  KeepAlive(QObject* obj, const ClassTable& t) {
    if (t.isObject) ref = static_cast<Object*>(obj);
  }
};

QVariant getMember(QObject* obj, const ClassTable& t, const Member& m, QAnyStringView name, CallKind kind,
                   QVariant* const* argv, int argc) {
  int n = argc;
  // pick may lower n to the count it matched; argc keeps the full number for the cases below.
  const Method* method = pick(m.methods, argv, n);
  // With no real arguments, a Get prefers the property, whereas a Method call prefers a method of
  // the same name and falls back on the property.
  if (m.readableProperty() && withoutTrailingMissing(argv, argc) == 0 && (kind == CallKind::Get || !method))
    return readProperty(obj, *m.property);
  if (method) return callMethod(obj, *method, argv, t, name, n);
  // A member that can only be assigned to counts as not found when read. If it can be read but the
  // arguments do not fit, the error is the wrong count instead.
  if (!m.readableProperty() && m.methods.empty()) fail(DISP_E_MEMBERNOTFOUND, t, name);
  if (argc > 0) {
    // VB's obj.Items(2) ends up here when Items takes no parameters: Items is called first, then 2
    // is applied to the result, as arguments of its default member if it is an object or as an
    // index if it is an array. The member has already run if neither applies.
    if (std::optional<QVariant> r = parameterlessValue(obj, m, t, name)) {
      if (isObject(*r)) return invoke(Target(*r).object(), {}, kind, argv, argc);
      if (isArray(*r)) return element(*r, argv, argc);
    }
  }
  fail(DISP_E_BADPARAMCOUNT, t, name);
}

void putMember(QObject* obj, const ClassTable& t, const Member& m, QAnyStringView name, CallKind kind,
               QVariant* const* argv, int argc, const QVariant& value) {
  // Set accepts only object references, and this is checked before any setter runs.
  if (kind == CallKind::PutRef && !isObject(value)) throw ComError(ObjectRequired, {}, memberText(t, name));
  if (withoutTrailingMissing(argv, argc) == 0 && m.property && m.property->writable) {
    writeProperty(obj, *m.property, value, t, name);
    return;
  }
  // Set uses putref_ methods where the class has them and otherwise falls back on put_ methods. A
  // plain assignment never reaches putref_.
  const std::vector<Method>& puts = kind == CallKind::PutRef && !m.putRefs.empty() ? m.putRefs : m.puts;
  if (!puts.empty()) {
    QVarLengthArray<QVariant*, 8> all(argv, argv + argc);
    // A setter receives a copy, so a ByRef value parameter cannot change the caller's value.
    QVariant v = value;
    // The value is passed as the last argument, hence n + 1: dict.Item(key) = x has one argument
    // and needs a put_Item with two parameters.
    for (int n = withoutTrailingMissing(argv, argc); n <= argc; ++n)
      if (const Method* put = byCount(puts, n + 1)) {
        all.resize(n);
        all.push_back(&v);
        callMethod(obj, *put, all.data(), t, name);
        return;
      }
  }
  if (argc > 0) {
    // Without a fitting setter, the assignment goes to the default member of the object this
    // member returns. Here r keeps that object referenced until the nested call is done.
    if (std::optional<QVariant> r = parameterlessValue(obj, m, t, name); r && isObject(*r)) {
      invoke(Target(*r).object(), {}, kind, argv, argc, &value);
      return;
    }
  }
  if (puts.empty() && !(m.property && m.property->writable)) fail(DISP_E_MEMBERNOTFOUND, t, name);
  fail(DISP_E_BADPARAMCOUNT, t, name);
}

QVariant callWith(const Target& target, QAnyStringView name, CallKind kind, std::initializer_list<Arg> args,
                  const QVariant* value = nullptr) {
  QVarLengthArray<QVariant*, 8> argv;
  for (const Arg& a : args) argv.push_back(a.slot());
  return invoke(target.object(), name, kind, argv.data(), int(argv.size()), value);
}

QVariant callWith(const Target& target, QAnyStringView name, CallKind kind, QVariantList& args) {
  QVarLengthArray<QVariant*, 8> argv;
  // The loop takes the elements by reference, so ByRef results end up in the caller's list.
  for (QVariant& a : args) argv.push_back(&a);
  return invoke(target.object(), name, kind, argv.data(), int(argv.size()));
}

}  // namespace

void installVbConversions(const VbConversions& conversions) {
  // Kept for the life of the process, as the library that provides the functions.
  static VbConversions* const kept = new VbConversions(conversions);
  // The copy is made on the first call only, so later calls publish the same pointer again and the
  // first set stays in force.
  g_vbConversions.store(kept, std::memory_order_release);
}

// ---- public API ----------------------------------------------------------------------------

Target::Target(const QVariant& v) {
  if (isObject(v)) {
    // Read in place: a copy of the reference would count it up and down for nothing.
    m_obj = static_cast<const ObjectRef*>(v.constData())->get();
    // Nothing is thrown here: the error is kept and raised by object() when the target is used, as
    // 91 for a reference to Nothing and 424 for a value that is no object.
    if (!m_obj) m_error = ObjectVariableNotSet;
  } else {
    m_error = ObjectRequired;
  }
}

QObject* Target::object() const {
  if (m_error) throw ComError(m_error);
  if (!m_obj) throw ComError(ObjectVariableNotSet);
  return m_obj;
}

QVariant invoke(QObject* obj, QAnyStringView name, CallKind kind, QVariant* const* argv, int argc,
                const QVariant* value) {
  if (!obj) throw ComError(ObjectVariableNotSet);
  const ClassTable& t = tableFor(obj->metaObject());
  // An empty name stands for the default member; m is also null when the class has none.
  const Member* m = name.isEmpty() ? t.defaultMember : t.names.find(name);
  if (!m) {
    // Declared members come first, so an object's dynamic members are asked only for names the
    // table does not know. When invokeDynamic returns false, the call fails as member not found.
    if (t.isObject) {
      Ptr<Object> keep(static_cast<Object*>(obj));
      QVariant result;
      if (keep->invokeDynamic(name.toString(), kind, argv, argc, value, result)) return result;
    }
    fail(DISP_E_MEMBERNOTFOUND, t, name);
  }
  KeepAlive keep(obj, t);
  if (kind == CallKind::Put || kind == CallKind::PutRef) {
    putMember(obj, t, *m, name, kind, argv, argc, value ? *value : QVariant());
    return QVariant();
  }
  return getMember(obj, t, *m, name, kind, argv, argc);
}

QVariant call(const Target& t, QAnyStringView name, std::initializer_list<Arg> args) {
  return callWith(t, name, CallKind::Method, args);
}
QVariant call(const Target& t, QAnyStringView name, QVariantList& args) {
  return callWith(t, name, CallKind::Method, args);
}
QVariant get(const Target& t, QAnyStringView name, std::initializer_list<Arg> args) {
  return callWith(t, name, CallKind::Get, args);
}
QVariant get(const Target& t, QAnyStringView name, QVariantList& args) {
  return callWith(t, name, CallKind::Get, args);
}
void put(const Target& t, QAnyStringView name, const QVariant& value, std::initializer_list<Arg> args) {
  callWith(t, name, CallKind::Put, args, &value);
}
void putRef(const Target& t, QAnyStringView name, const QVariant& value, std::initializer_list<Arg> args) {
  callWith(t, name, CallKind::PutRef, args, &value);
}

int methodIndex(QObject* obj, QAnyStringView name, int argc) {
  if (!obj) return -1;
  const ClassTable& t = tableFor(obj->metaObject());
  const Member* m = t.names.find(name);
  // Returns -1 where a direct call by index would not match invoke: with no arguments a readable
  // property may be what answers, and a ParamArray method needs its arguments gathered first.
  if (!m || (argc == 0 && m->readableProperty())) return -1;
  const Method* method = byCount(m->methods, argc);
  return method && !method->paramArray ? method->index : -1;
}

bool hasMember(QObject* obj, QAnyStringView name) {
  if (!obj) return false;
  const ClassTable& t = tableFor(obj->metaObject());
  if ((name.isEmpty() ? t.defaultMember : t.names.find(name)) != nullptr) return true;
  return t.isObject && static_cast<Object*>(obj)->hasDynamicMember(name.toString());
}

QString className(QObject* obj) {
  if (!obj) return QString();
  const ClassTable& t = tableFor(obj->metaObject());
  if (t.isObject) {
    // An object may supply its own name at run time; an empty one means the C++ class name is
    // used.
    QString dynamic = static_cast<Object*>(obj)->dynamicClassName();
    if (!dynamic.isEmpty()) return dynamic;
  }
  return t.className;
}

QVariantList enumerate(const QVariant& v) {
  if (isObject(v)) {
    QObject* obj = Target(v).object();
    // Only classes derived from Object can be enumerated; any other QObject raises 438.
    if (auto* o = qobject_cast<Object*>(obj)) return o->enumerate();
    throw ComError(ObjectDoesntSupport);
  }
  if (isArray(v) || v.metaType().id() == QMetaType::QVariantList || v.metaType().id() == QMetaType::QStringList)
    return listOf(v);
  throw ComError(TypeMismatch);
}

QVariant convertTo(const QVariant& v, QMetaType type) {
  // A matching type, or a QVariant parameter, takes the value unchanged, so Missing and Null get
  // through to methods that accept variants.
  if (v.metaType() == type || type.id() == QMetaType::QVariant) return v;
  if (isMissing(v)) throw ComError(DISP_E_PARAMNOTOPTIONAL);
  const int id = type.id();

  if (type == QMetaType::fromType<ObjectRef>()) {
    // Empty becomes Nothing where a reference is wanted; a value that is not a reference is a type
    // mismatch.
    if (!v.isValid()) return nothing();
    throw ComError(TypeMismatch);
  }
  if (type.flags() & QMetaType::PointerToQObject) {
    QObject* obj = nullptr;
    if (isObject(v)) {
      obj = v.value<ObjectRef>().get();
      // The object's class must be or derive from the requested one. Nothing passes as a null
      // pointer, so the method must be ready for it.
      if (obj && !obj->metaObject()->inherits(type.metaObject())) throw ComError(TypeMismatch);
    } else if (v.isValid()) {
      throw ComError(TypeMismatch);
    }
    return QVariant(type, &obj);
  }
  // Comes after the object targets, which have their own rules, and before the scalar ones, none
  // of which can hold Null.
  if (isNull(v)) throw ComError(InvalidUseOfNull);
  if (isObject(v) || isArray(v)) {
    if (type == QMetaType::fromType<SafeArray>() && isArray(v)) return v;
    // From here on an array can only become one of the two list types; objects are never converted
    // to their default value.
    if (!(isArray(v) && (id == QMetaType::QVariantList || id == QMetaType::QStringList)))
      throw ComError(TypeMismatch);
  }

  if (id == QMetaType::Bool) return QVariant(vb().boolean(scalarOf(v)));
  if (isIntegerType(id) || (type.flags() & QMetaType::IsEnumeration)) return toInteger(numberOf(v), type);
  if (id == QMetaType::Double) return QVariant(toDouble(v));
  if (id == QMetaType::Float) {
    const double d = toDouble(v);
    // A finite double too large for a float is an overflow instead of silently becoming infinity;
    // an infinity that is already there passes through.
    if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) throw ComError(Overflow);
    return QVariant(float(d));
  }
  switch (id) {
    case QMetaType::QString: return QVariant(toText(v));
    case QMetaType::QDateTime: return QVariant(toDateTime(v));
    case QMetaType::QDate: return QVariant(toDateTime(v).date());
    // Empty counts as an empty list, though listOf itself would refuse it.
    case QMetaType::QVariantList: return QVariant(v.isValid() ? listOf(v) : QVariantList());
    case QMetaType::QStringList: {
      QStringList out;
      if (v.isValid())
        for (const QVariant& item : listOf(v)) out << toText(item);
      return QVariant(out);
    }
    default: break;
  }
  if (type == QMetaType::fromType<SafeArray>()) return QVariant::fromValue(SafeArray(listOf(v)));
  // Bytes and text do not convert implicitly (VB would copy raw UTF-16 code units).
  if (id == QMetaType::QByteArray) throw ComError(TypeMismatch);
  // Last resort for types not handled above: Qt's registered conversions. canConvert only says
  // that a conversion exists, so the result of convert is checked as well, and a failure ends as a
  // type mismatch.
  if (v.isValid() && QMetaType::canConvert(v.metaType(), type)) {
    QVariant out(type);
    if (QMetaType::convert(v.metaType(), v.constData(), type, out.data())) return out;
  }
  throw ComError(TypeMismatch);
}

}  // namespace qx::com
