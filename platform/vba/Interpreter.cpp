/*
 * Runs parsed VBA modules directly from their operation lists. Before a procedure first runs,
 * bind() has Binder resolve each name in its expressions and store the result in the expression
 * tree; invoke() then builds a Frame, maps arguments and locals to slots, and hands it to Runner,
 * which steps through the operations and uses Eval for expressions and assignments. Calls made by
 * the script come back through invoke(), so script recursion is C++ recursion. Bindings hold raw
 * pointers and indexes into modules, constants and globals, so a change to the set of modules or
 * global names must go through unbindAll(). Project is the entry point around one shared
 * Interpreter, and ClassInstance exposes script classes as objects.
 */
#include "platform/vba/Interpreter.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/Collection.h"
#include "platform/com/Err.h"
#include "platform/com/Events.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "platform/vba/ErrObject.h"
#include "platform/vba/Parser.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace qx::vba {

using qx::com::CallKind;
using qx::com::ComError;
using qx::vb::raiseVbError;

namespace {

// Procedure kinds are passed as bit sets and tested with 1 << kind. Property Let and Set are left
// out of both masks, because they share their name with the Property Get: a read of such a name
// must find the Get, whichever was declared first.
constexpr int kKindsCallable = (1 << Procedure::Sub) | (1 << Procedure::Function) | (1 << Procedure::PropertyGet);
constexpr int kKindsGet = (1 << Procedure::Function) | (1 << Procedure::PropertyGet);

// The procedure may be a scratch one, so its module is tested before the name is taken. The last
// argument, the column, is given as 0.
[[noreturn]] void compileError(const QString& message, const Procedure& p, int line) {
  throw CompileError(message, p.module ? p.module->name : QString(), line, 0);
}

// ---- binding --------------------------------------------------------------------------------

Known knownOf(const QVariant& v) {
  // Dates count as numbers here, as they do for a declared Date below. What is neither text nor
  // number, such as an object or an array, stays Known::Variant, meaning that nothing is assumed
  // about it.
  if (v.metaType().id() == QMetaType::QString) return Known::Text;
  if (qx::com::isNumericVariant(v) || v.metaType().id() == QMetaType::QDateTime) return Known::Number;
  return Known::Variant;
}

// An array's TypeSpec carries the type of its elements, so the array as a whole must not be
// reported as Text or Number. callKnown() clears isArray on a copy to ask about one element.
Known knownOf(const TypeSpec& t) {
  if (t.isArray) return Known::Variant;
  switch (t.type) {
    case VType::String: return Known::Text;
    case VType::Long:
    case VType::Integer:
    case VType::Byte:
    case VType::Boolean:
    case VType::Single:
    case VType::Double:
    case VType::Currency:
    case VType::Date: return Known::Number;
    default: return Known::Variant;
  }
}

// Resolves the names of one procedure and notes what is known of each operand's type. The results
// go into mutable fields of otherwise const expressions, so the work is done once per binding and
// Eval can go straight to a slot, a constant or a procedure.
struct Binder {
  Interpreter& in;
  const Procedure& p;
  ModuleState& m;
  int ownListed = -1;  // whether m is a standard module among in.modules (-1: not asked yet)

  // Whether the module-level names hold every declaration of m.
  bool ownAmongModuleLevelNames() {
    // A class module gives false here, since isModuleLevelName() gathers names from standard
    // modules only. So does a module that is not in in.modules. In both cases name() has to ask
    // the module's own table. The answer is kept for the life of this Binder.
    if (ownListed < 0)
      ownListed = !m.ast->isClass && std::any_of(in.modules.begin(), in.modules.end(),
                                                 [&](const auto& other) { return other.get() == &m; });
    return ownListed != 0;
  }

  // The lower-case form of a name, without an allocation for most: a view of the name itself
  // when it is lower-case ASCII already, else an ASCII name folded into `buffer` (the result
  // views one of them: it must not outlive them nor be stored), else Qt's fold.
  static QString foldedKey(const QString& name, char16_t (&buffer)[64]) {
    const qsizetype n = name.size();
    const char16_t* c = reinterpret_cast<const char16_t*>(name.constData());
    bool upper = false;
    for (qsizetype k = 0; k < n; ++k) {
      // Beyond ASCII, adding 0x20 is no longer a valid way to fold case, so the first such
      // character hands the whole name to Qt.
      if (c[k] >= 0x80) return name.toLower();
      upper |= c[k] >= u'A' && c[k] <= u'Z';
    }
    // fromRawData shares the characters without copying them. The result is good for look-ups, but
    // a key that goes into a table must be a deep copy, as the implicit local in name() makes.
    if (!upper) return QString::fromRawData(name.constData(), n);
    if (n > qsizetype(std::size(buffer))) return name.toLower();
    for (qsizetype k = 0; k < n; ++k) buffer[k] = c[k] >= u'A' && c[k] <= u'Z' ? char16_t(c[k] + 0x20) : c[k];
    return QString::fromRawData(reinterpret_cast<const QChar*>(buffer), n);
  }

  // The search runs from the nearest scope outwards: locals, the function's own result, local
  // constants, this module, public names of other standard modules, module names, host globals,
  // built-in functions, built-in constants. The first hit wins, so a local called Len hides a
  // built-in of that name. `callee` only changes which error an unknown name gives. An expression
  // that is already bound is left alone, which makes a second pass harmless.
  void name(const Expr& e, bool callee) {
    if (e.binding != Binding::Unbound) return;
    char16_t buffer[64];
    const QString key = foldedKey(e.name, buffer);
    auto set = [&](Binding b, int index = -1, const void* target = nullptr) {
      e.binding = b;
      e.index = index;
      e.target = target;
    };
    if (const int* slot = p.localIndex.find(key)) return set(Binding::Local, *slot);
    // bind() adds the result variable to the locals without entering it in localIndex, so it is
    // matched by the procedure's name here. This is what makes "F = 1" inside Function F store the
    // result instead of calling F.
    if (p.resultSlot >= 0 && p.name.compare(key, Qt::CaseInsensitive) == 0) return set(Binding::Local, p.resultSlot);
    // The binding points at the element of constValues, not at a copy. bind() gives that list its
    // full size before it works out the first constant, so the address stays good while the values
    // are filled in.
    for (size_t i = 0; i < p.consts.size(); ++i)
      if (p.consts[i].name.compare(key, Qt::CaseInsensitive) == 0) return set(Binding::Const, -1, &p.constValues[i]);
    // A standard module's own declarations are among the module-level names: a name outside
    // them needs no look-up in the module's table.
    const bool moduleLevel = isModuleLevelName(key);
    if ((moduleLevel || !ownAmongModuleLevelNames()) && member(e, m, key, true)) return;
    if (moduleLevel) {
      for (const auto& other : in.modules)
        if (other.get() != &m && !other->ast->isClass && member(e, *other, key, false)) return;
      // A module's own name gets index -2 and the module as target. Real globals have an index of
      // 0 or more, so a negative index tells Eval that the name only makes sense before a dot, as
      // in Module1.Total.
      for (const auto& other : in.modules)
        if (!other->ast->isClass && other->ast->name.compare(key, Qt::CaseInsensitive) == 0)
          return set(Binding::Global, -2, other.get());
    }
    if (auto it = in.globalIndex.find(key); it != in.globalIndex.end()) return set(Binding::Global, it->second);
    if (const Builtin* b = findBuiltin(key)) return set(Binding::Builtin, -1, b);
    QVariant c;
    // The expression keeps the address of the stored element, so entries of in.constants have to
    // stay where they are for as long as expressions are bound to them.
    if (findConstant(e.name, c)) {
      in.constants.push_back(c);
      return set(Binding::Const, -1, &in.constants.back());
    }
    // An unknown name that is being called is an error even without Option Explicit; only a name
    // used as a value can become an implicit variable.
    if (callee) compileError(QStringLiteral("Sub or Function not defined: %1").arg(e.name), p, e.line);
    if (p.module->optionExplicit) compileError(QStringLiteral("Variable not defined: %1").arg(e.name), p, e.line);
    // An implicit Variant local.
    auto& proc = const_cast<Procedure&>(p);
    // The new local is added while binding is under way, so the number of locals is not final
    // until bind() returns. invoke() therefore binds first and sizes the frame afterwards. Later
    // uses of the same name find this entry through localIndex and share its slot.
    VarDecl d;
    d.name = e.name;
    d.line = e.line;
    proc.locals.push_back(std::move(d));
    proc.localIndex.insert(QString(key.constData(), key.size()), int(proc.locals.size()) - 1);  // key may view `buffer`
    set(Binding::Local, int(proc.locals.size()) - 1);
  }

  // Builds one table per module from lower-case name to declarations. Procedures are inserted
  // first and variables last, and a look-up gives the last inserted first, so a key yields
  // variables, then constants, then enum members, then procedures. Within one kind the first
  // declared comes first. A Property Get and its Let share a key and are told apart by kind in
  // findProcedure().
  static void buildDeclared(const Module& a) {
    if (a.declaredBuilt) return;
    size_t count = a.procedures.size() + a.consts.size() + a.vars.size();
    for (const EnumDef& e : a.enums) count += e.members.size();
    a.declared.reserve(qsizetype(count));  // grown once, not rehashed on the way
    // QMultiHash gives the values of a key last-inserted first: insert in reverse order.
    for (int i = int(a.procedures.size()) - 1; i >= 0; --i)
      a.declared.insert(a.procedures[i]->name.toLower(), {Module::Declared::Proc, i, 0});
    for (int i = int(a.enums.size()) - 1; i >= 0; --i)
      for (int j = int(a.enums[i].members.size()) - 1; j >= 0; --j)
        a.declared.insert(a.enums[i].members[j].first.toLower(), {Module::Declared::EnumMember, i, j});
    for (int i = int(a.consts.size()) - 1; i >= 0; --i)
      a.declared.insert(a.consts[i].name.toLower(), {Module::Declared::Const, i, 0});
    for (int i = int(a.vars.size()) - 1; i >= 0; --i)
      a.declared.insert(a.vars[i].name.toLower(), {Module::Declared::Var, i, 0});
    a.declaredBuilt = true;
  }

  // Whether some standard module declares `key` or is named so (the search through the other
  // modules can find nothing otherwise).
  bool isModuleLevelName(const QString& key) {
    // Built on first use and thrown away by unbindAll(). Private names are included as well, so
    // true means only that a search is worthwhile, while false means that it can be skipped. The
    // first pass over the modules just counts, so that the set is sized once.
    if (!in.moduleLevelNamesBuilt) {
      in.moduleLevelNames.clear();
      size_t count = 0;
      for (const auto& other : in.modules) {
        if (other->ast->isClass) continue;
        buildDeclared(*other->ast);
        count += size_t(other->ast->declared.size()) + 1;
      }
      in.moduleLevelNames.reserve(count);
      for (const auto& other : in.modules) {
        const Module& a = *other->ast;
        if (a.isClass) continue;
        buildDeclared(a);
        for (auto it = a.declared.keyBegin(); it != a.declared.keyEnd(); ++it) in.moduleLevelNames.insert(*it);
        in.moduleLevelNames.insert(a.name.toLower());
      }
      in.moduleLevelNamesBuilt = true;
    }
    return in.moduleLevelNames.count(key) != 0;
  }

  // A name declared at the level of module `mod` (own: private ones too).
  bool member(const Expr& e, ModuleState& mod, const QString& key, bool own) {
    // A declaration that is private to another module is passed over with `continue`, not with a
    // failure, because a public one of another kind may follow under the same key.
    const Module& a = *mod.ast;
    if (!own && a.isPrivate) return false;
    buildDeclared(a);
    for (auto it = a.declared.constFind(key); it != a.declared.cend() && it.key() == key; ++it) {
      const Module::Declared d = it.value();
      switch (d.kind) {
        case Module::Declared::Var:
          if (!own && !a.vars[d.index].isPublic) continue;
          // The module is initialised before the name is bound. For a constant this is essential:
          // initModule() sizes constValues, and the address taken below would otherwise point into
          // an empty list.
          in.initModule(mod);
          // A class module's variables exist once per instance, so the binding holds just the
          // index and Eval finds the storage through the running frame's instance. A standard
          // module's variables live in the ModuleState itself.
          e.binding = a.isClass ? Binding::InstanceVar : Binding::ModuleVar;
          e.index = d.index;
          e.target = &mod;
          return true;
        case Module::Declared::Const:
          if (!own && !a.consts[d.index].isPublic) continue;
          in.initModule(mod);
          e.binding = Binding::Const;
          e.target = &mod.constValues[d.index];
          return true;
        case Module::Declared::EnumMember:
          if (!own && !a.enums[d.index].isPublic) continue;
          in.constants.push_back(a.enums[d.index].members[d.member].second);
          e.binding = Binding::Const;
          e.target = &in.constants.back();
          return true;
        case Module::Declared::Proc:
          if (!own && !a.procedures[d.index]->isPublic) continue;
          // Only the module is recorded, not a particular procedure. Whether the Get, Let or Set
          // of that name is meant depends on whether the expression is read or assigned to, which
          // is settled at the call.
          e.binding = Binding::Procedure;
          e.target = &mod;
          return true;
      }
    }
    return false;
  }

  // The declaration of a variable the name is bound to, or null.
  const VarDecl* declOf(const Expr& e) const {
    if (e.binding == Binding::Local) return &p.locals[e.index];
    if (e.binding == Binding::ModuleVar || e.binding == Binding::InstanceVar)
      return &static_cast<const ModuleState*>(e.target)->ast->vars[e.index];
    return nullptr;
  }

  // What a call of the procedure a name is bound to gives, by its declaration.
  Known resultKnown(const Expr& e) const {
    // A Sub is not among these kinds, so its name finds nothing here and is reported as Variant.
    const Procedure* q = in.findProcedure(*static_cast<const ModuleState*>(e.target), e.name, kKindsGet);
    return q ? knownOf(q->returnType) : Known::Variant;
  }

  // Handles the two calls whose result type can be read from a declaration: a function and an
  // indexed array. With "Dim a(5) As Long", a(2) is Known::Number; an object's member or an
  // element of a Variant stays Known::Variant.
  Known callKnown(const Expr& call) const {
    const Expr& base = *call.base;
    if (base.kind != Expr::Name) return Known::Variant;
    if (base.binding == Binding::Procedure) return resultKnown(base);
    if (const VarDecl* d = declOf(base); d && d->type.isArray) {
      TypeSpec element = d->type;  // an element of a typed array
      element.isArray = false;
      return knownOf(element);
    }
    return Known::Variant;
  }

  // Enum.Member: bound to the member's value when the name is an Enum's and no nearer name's.
  bool enumMember(const Expr& e) {
    // Only the member expression itself is bound, to a constant; its base stays unbound. Eval must
    // therefore test the binding before it evaluates the base, which it does for Expr::Member.
    if (!e.base || e.base->kind != Expr::Name || e.base->hasSuffix) return false;
    const QString key = e.base->name.toLower();
    if (p.localIndex.contains(key) || isModuleLevelName(key) || in.globalIndex.count(key) ||
        std::any_of(p.consts.begin(), p.consts.end(),
                    [&](const ConstDecl& c) { return c.name.compare(key, Qt::CaseInsensitive) == 0; }))
      return false;
    const Interpreter::EnumRef* ref = in.findEnum(key, m);
    if (!ref) return false;
    const Module& owner = *ref->module->ast;
    buildDeclared(owner);
    const QString member = e.name.toLower();
    for (auto it = owner.declared.constFind(member); it != owner.declared.cend() && it.key() == member; ++it)
      if (it->kind == Module::Declared::EnumMember && it->index == ref->index) {
        in.constants.push_back(owner.enums[ref->index].members[it->member].second);
        e.binding = Binding::Const;
        e.target = &in.constants.back();
        e.variant = false;
        e.known = Known::Number;
        return true;
      }
    // The base is known to be an Enum at this point, so an unknown member is reported at once
    // rather than left to a look-up at run time.
    compileError(QStringLiteral("Method or data member not found: %1").arg(e.name), p, e.line);
  }

  // Works from the leaves upwards, because an operator derives `variant` and `known` from its
  // operands. Both are passed to binary() later. For "n + 1" with n As Integer, the name gives
  // variant false and Number, the literal the same, so the sum is also non-variant and a Number.
  void expr(const Expr* e, bool callee = false) {
    if (!e) return;
    switch (e->kind) {
      case Expr::Literal:
        e->variant = false;
        e->known = knownOf(e->value());
        break;
      case Expr::Name: {
        name(*e, callee);
        const VarDecl* d = declOf(*e);
        // A constant has a fixed value, so it is not variant. A name without a declaration, such
        // as a global or a procedure, counts as variant, and so do a Variant variable and a whole
        // array.
        e->variant = e->binding == Binding::Const ? false : !d || d->type.type == VType::Variant || d->type.isArray;
        e->known = e->binding == Binding::Const       ? knownOf(*static_cast<const QVariant*>(e->target))
                   : d                                ? knownOf(d->type)
                   : e->binding == Binding::Procedure ? resultKnown(*e)
                                                      : Known::Variant;
        break;
      }
      case Expr::Member:
        if (enumMember(*e)) break;
        // What a member gives is not known before the object is, so `variant` and `known` are not
        // set here.
        expr(e->base.get());
        break;
      case Expr::Call:
        expr(e->base.get(), true);
        for (const ArgExpr& a : e->args()) expr(a.expr.get());
        e->known = callKnown(*e);
        break;
      case Expr::Unary:
        expr(e->base.get());
        e->variant = e->base->variant;
        // Negation and logical Not give a number even from text, so an operand known as Text still
        // makes the result a Number.
        e->known = e->base->known == Known::Variant ? Known::Variant : Known::Number;
        break;
      case Expr::Binary: {
        BinOp op;
        if (!binOpOf(e->name, op)) compileError(QStringLiteral("Syntax error"), p, e->line);
        // For a Binary node, index holds the operator instead of a slot, which saves eval() from
        // comparing operator names at run time. constantValue() fills it in the same way.
        e->index = int(op);
        expr(e->base.get());
        expr(e->right.get());
        e->variant = e->base->variant || e->right->variant;
        const Known l = e->base->known, r = e->right->known;
        // With one operand unknown, nothing can be said of the result. Otherwise & gives text, and
        // + gives text only between two texts: "1" + "2" is Text, while "1" + 2 is a Number.
        if (l == Known::Variant || r == Known::Variant) e->known = Known::Variant;
        else if (op == BinOp::Concat || (op == BinOp::Add && l == Known::Text && r == Known::Text)) e->known = Known::Text;
        else e->known = Known::Number;
        break;
      }
      case Expr::TypeOfIs:
        expr(e->base.get());
        e->known = Known::Number;
        break;
      default: break;
    }
  }

  // Visits each place where a procedure holds expressions, including default values of parameters
  // and bounds of local arrays. unbindAll() walks the same fields; an expression field added to Op
  // has to be added in both.
  void run() {
    for (const Op& op : p.code) {
      expr(op.target.get());
      // A statement made of a bare name is a call, so an unknown name there gives the error for
      // procedures, not the one for variables.
      expr(op.a.get(), op.kind == Op::CallStmt && op.a->kind == Expr::Name);
      expr(op.b.get());
      expr(op.c.get());
      for (const ExprPtr& x : op.list) expr(x.get());
      for (const auto& bounds : op.redimBounds)
        for (const ExprPtr& x : bounds) expr(x.get());
      for (const Op::Clause& c : op.cases) {
        expr(c.a.get());
        expr(c.b.get());
      }
    }
    for (const Param& prm : p.params) expr(prm.defaultValue.get());
    for (const VarDecl& d : p.locals)
      for (const Bound& b : d.bounds) {
        expr(b.lower.get());
        expr(b.upper.get());
      }
  }
};

void unbindExpr(const Expr* e) {
  if (!e) return;
  e->binding = Binding::Unbound;
  e->variant = true;
  e->known = Known::Variant;
  // The cache holds a pointer to a procedure found earlier. It has to go together with the
  // binding, or the call would still reach the procedure of a module that has since been replaced.
  e->cache = nullptr;
  unbindExpr(e->base.get());
  unbindExpr(e->right.get());
  for (const ArgExpr& a : e->args()) unbindExpr(a.expr.get());
}

}  // namespace

// Declared outside the unnamed namespace because Eval needs it before its definition, which in
// turn depends on raiseTo() further down.
void hookEvents(ClassInstance& owner, const QString& variable, const QVariant& source);
QString checkedPath(const QString& path);

namespace {

// ---- evaluation -----------------------------------------------------------------------------

struct Eval {
  // Evaluates bound expressions against one frame. It holds two references and no state of its
  // own, so it can be made on the spot wherever a frame exists, as invoke() and constantValue()
  // do.
  Interpreter& in;
  Frame& f;

  bool compareText() const { return f.proc->module->compareText; }

  [[noreturn]] void fail(int number) { raiseVbError(number); }

  // Finds a variable's storage without side effects. A local goes through f.refs, which may point
  // at the frame's own storage, a static or the caller's variable, so a write through it also
  // serves ByRef. Null means that the name is not a variable.
  QVariant* slotOf(const Expr& e) {
    switch (e.binding) {
      case Binding::Local: return f.refs[e.index];
      case Binding::ModuleVar: return &static_cast<ModuleState*>(const_cast<void*>(e.target))->vars[e.index];
      case Binding::InstanceVar:
        if (!f.me) fail(91);
        return &f.me->vars[e.index];
      case Binding::Global:
        if (e.index >= 0) return &in.globals[e.index];
        return nullptr;
      default: return nullptr;
    }
  }

  // A global has no declaration, so null here also means that a value is stored without conversion
  // to a declared type.
  const VarDecl* declOf(const Expr& e) const {
    switch (e.binding) {
      case Binding::Local: return &f.proc->locals[e.index];
      case Binding::ModuleVar:
        return &static_cast<const ModuleState*>(e.target)->ast->vars[e.index];
      case Binding::InstanceVar: return f.me ? &f.me->mod->ast->vars[e.index] : nullptr;
      default: return nullptr;
    }
  }

  // A variable's value; an "As New" variable makes its object on first use.
  QVariant* variable(const Expr& e) {
    QVariant* s = slotOf(e);
    if (!s) return nullptr;
    // The test is made at each use, so after "Set x = Nothing" an As New variable gets another
    // object the next time it is read. Even the test "x Is Nothing" counts as such a read.
    if (qx::com::isObject(*s) && qx::com::isNothing(*s)) {
      const VarDecl* d = declOf(e);
      if (d && d->type.isNew) *s = in.createNew(d->type.className);
    }
    return s;
  }

  static QVariant scalar(QVariant v) {
    // Objects in an expression stand for their default member.
    if (qx::com::isObject(v)) return qx::com::invoke(qx::com::Target(v).object(), {}, CallKind::Get, nullptr, 0);
    return v;
  }

  QVariant eval(const Expr& e) {
    switch (e.kind) {
      case Expr::Literal: return e.value();
      case Expr::Name: return evalName(e);
      case Expr::Member:
        // The base of a bound Enum.Member was never bound, so evaluating it would fail.
        if (e.binding == Binding::Const) return *static_cast<const QVariant*>(e.target);  // Enum.Member
        return member(e, nullptr, 0, CallKind::Get);
      case Expr::Call: return call(e, CallKind::Get);
      case Expr::Unary: {
        QVariant v = scalar(eval(*e.base));
        return e.name == QLatin1String("-") ? negate(v, e.variant) : logicalNot(v);
      }
      case Expr::Binary: {
        const BinOp op = BinOp(e.index);
        // Both sides are evaluated before the operator is looked at. And and Or therefore do not
        // stop early: the right side runs even when the left one settles the result.
        QVariant a = eval(*e.base);
        QVariant b = eval(*e.right);
        // Is compares the objects themselves, so they must not be replaced by their default
        // members as the other operators require.
        if (op != BinOp::Is) {
          if (qx::com::isObject(a)) a = scalar(std::move(a));
          if (qx::com::isObject(b)) b = scalar(std::move(b));
        }
        return binary(op, a, b, compareText(), e.variant, e.base->known, e.right->known);
      }
      case Expr::New: return in.createNew(e.name);
      case Expr::TypeOfIs: {
        const QVariant v = eval(*e.base);
        if (!qx::com::isObject(v)) fail(424);
        QObject* o = qx::com::toObjectRef(v).get();
        // A variable that holds Nothing is still an object variable: the answer is False, not an
        // error.
        if (!o) return false;
        if (e.name.compare(QLatin1String("Object"), Qt::CaseInsensitive) == 0) return true;
        if (qx::com::className(o).compare(e.name, Qt::CaseInsensitive) == 0) return true;
        // Accepts the C++ class names up the inheritance chain, without their namespace:
        // "a::b::Item" is compared as "Item". A name without a colon is kept whole, because
        // lastIndexOf gives -1 and the cut then starts at 0.
        for (const QMetaObject* mo = o->metaObject(); mo; mo = mo->superClass()) {
          QString n = QString::fromLatin1(mo->className());
          n = n.mid(n.lastIndexOf(u':') + 1);
          if (n.compare(e.name, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
      }
      case Expr::Me:
        if (!f.me) fail(91);
        return qx::com::toVariant(qx::com::Ptr<qx::com::Object>(f.me));
    }
    return QVariant();
  }

  QVariant evalName(const Expr& e) {
    switch (e.binding) {
      case Binding::Local:
      case Binding::ModuleVar:
      case Binding::InstanceVar:
        return *variable(e);
      case Binding::Global:
        if (e.index < 0) fail(13);  // a module's name on its own
        return in.globals[e.index];
      case Binding::Const: return *static_cast<const QVariant*>(e.target);
      case Binding::Procedure: {
        ModuleState& m = *static_cast<ModuleState*>(const_cast<void*>(e.target));
        // A procedure's name used as a value calls it without arguments. Inside a function its own
        // name does not get here, since it is bound to the local that holds the result.
        return callProcedure(m, e.name, kKindsCallable, {}, nullptr, &e.cache);
      }
      case Binding::Builtin: {
        QVariantList none;
        return callBuiltin(*static_cast<const Builtin*>(e.target), none);
      }
      default: break;
    }
    fail(5);
  }

  QVariant callBuiltin(const Builtin& b, QVariantList& args) {
    // A negative maxArgs means that there is no upper limit. The count is checked here, so the
    // built-in itself can rely on having at least minArgs values.
    if (int(args.size()) < b.minArgs || (b.maxArgs >= 0 && int(args.size()) > b.maxArgs)) fail(450);
    CallContext cx{in, compareText(), f};
    return b.fn(cx, args);
  }

  // The arguments of a late-bound call: references to variables and array elements (unless
  // parenthesised), values otherwise.
  struct Args {
    QVarLengthArray<QVariant, 8> values;
    QVarLengthArray<QVariant*, 8> ptrs;
  };

  void collect(const std::vector<ArgExpr>& args, Args& out) {
    // Both lists get their final size before the loop. ptrs takes addresses of elements of values,
    // and growing the list later could move them.
    out.values.resize(qsizetype(args.size()));
    out.ptrs.resize(qsizetype(args.size()));
    for (size_t i = 0; i < args.size(); ++i) {
      const ArgExpr& a = args[i];
      if (!a.name.isEmpty()) fail(446);  // "Object doesn't support named arguments"
      // An argument left out between commas is passed as the special missing value, so the ones
      // after it keep their positions.
      if (!a.expr) {
        out.values[i] = qx::com::missing();
        out.ptrs[i] = &out.values[i];
        continue;
      }
      // Where the argument has storage of its own, the callee gets a pointer to it and can change
      // it. Parentheses force a copy, as do expressions and constants, for which reference() gives
      // null.
      QVariant* r = a.parenthesised ? nullptr : reference(*a.expr);
      if (!r) {
        out.values[i] = eval(*a.expr);
        r = &out.values[i];
      }
      out.ptrs[i] = r;
    }
  }

  // A field of a user-defined type's value held in a variable (x.Field, a(1).Field).
  QVariant* memberRef(const Expr& e) {
    // Without a base the field belongs to the enclosing With block. Null tells the caller that no
    // record is held there, and it goes on to treat the name as a member of an object.
    QVariant* b = e.base ? reference(*e.base) : (e.withSlot >= 0 ? f.withRefs[e.withSlot] : nullptr);
    if (!b || b->metaType().id() != QMetaType::QVariantMap) return nullptr;
    // The non-const data() separates the map from other copies that share it, so a write through
    // the returned pointer changes this variable alone.
    auto* map = static_cast<QVariantMap*>(b->data());
    auto it = map->find(e.name.toLower());
    if (it == map->end() || e.name.isEmpty()) fail(438);
    return &*it;
  }

  // Where a by-reference argument lives: a variable, an array element or a field of a
  // user-defined type; null otherwise.
  QVariant* reference(const Expr& e) {
    if (e.paren) return nullptr;
    if (e.kind == Expr::Name) return variable(e);
    if (e.kind == Expr::Member) return memberRef(e);
    if (e.kind == Expr::Call && e.base->kind == Expr::Member) {
      QVariant* s = memberRef(*e.base);
      if (s && qx::com::isArray(*s)) return element(*s, e.args());
      return nullptr;
    }
    if (e.kind == Expr::Call && e.base->kind == Expr::Name) {
      // variable() is used here, not slotOf(), so passing an As New variable creates its object
      // first. An array element needs one more test: inside a function, its own name followed by
      // arguments is a recursive call and has no storage to refer to.
      QVariant* s = variable(*e.base);
      if (s && qx::com::isArray(*s) && !isOwnResultCall(*e.base, e)) return element(*s, e.args());
    }
    return nullptr;
  }

  bool isOwnResultCall(const Expr& base, const Expr& call) const {
    // In a Sub the result slot is negative and cannot equal a local's index, so this is false
    // there. Without arguments the name means the result variable, not a call.
    return base.binding == Binding::Local && base.index == f.proc->resultSlot && !call.args().empty();
  }

  QVariant* element(QVariant& arr, const std::vector<ArgExpr>& args) {
    QList<int> index;
    for (const ArgExpr& a : args) {
      if (!a.expr || !a.name.isEmpty()) fail(9);
      index << qx::vb::CLng(scalar(eval(*a.expr)));
    }
    // The array is opened only after the indexes have been worked out. An index expression may
    // call script code that resizes this very array, and a pointer taken earlier would then be
    // stale.
    auto* sa = static_cast<qx::com::SafeArray*>(arr.data());
    const qsizetype pos = sa->offset(index);
    if (pos < 0) fail(9);
    return &sa->values[pos];
  }

  QVariant invokeObject(const QVariant& target, const QString& name, CallKind kind, const std::vector<ArgExpr>& args,
                        const QVariant* value) {
    // The argument list lives in this function until invoke() has returned, because the object
    // works on pointers into it. An empty name stands for the default member.
    QObject* obj = qx::com::Target(target).object();
    Args a;
    collect(args, a);
    return qx::com::invoke(obj, name, kind, a.ptrs.data(), int(a.ptrs.size()), value);
  }

  // obj.name [ (args) ]
  QVariant member(const Expr& e, const std::vector<ArgExpr>* args, int, CallKind kind, const QVariant* value = nullptr) {
    static const std::vector<ArgExpr> none;
    const std::vector<ArgExpr>& list = args ? *args : none;
    if (e.base && e.base->kind == Expr::Name && e.base->binding == Binding::Global && e.base->index == -2) {
      // Module.Member
      ModuleState& m = *static_cast<ModuleState*>(const_cast<void*>(e.base->target));
      return moduleMember(m, e, list, kind, value);
    }
    // WithEnter leaves either a pointer to a record or, in the temporary slot, a value such as an
    // object. Exactly this choice is repeated here for a member that starts with a dot.
    const QVariant target =
        e.base ? eval(*e.base) : (f.withRefs[e.withSlot] ? *f.withRefs[e.withSlot] : f.temps[e.withSlot]);
    if (target.metaType().id() == QMetaType::QVariantMap) {
      // A field of a user-defined type.
      const auto& map = *static_cast<const QVariantMap*>(target.constData());
      auto it = map.constFind(e.name.toLower());
      if (it == map.constEnd()) fail(438);
      // Assignments try memberRef() first, so a record that arrives here is a temporary copy, such
      // as a function's result. Storing into it would be lost, hence the error.
      if (kind == CallKind::Put || kind == CallKind::PutRef) fail(424);  // a copy cannot take it
      if (!list.empty()) {
        QVariant v = *it;
        if (!qx::com::isArray(v)) fail(13);
        return *element(v, list);
      }
      return *it;
    }
    if (!qx::com::isObject(target)) fail(424);
    return invokeObject(target, e.name, kind, list, value);
  }

  // Serves Module.Member. Variables are tried first; a private one is accepted when the code runs
  // in that same module. What is not a variable goes to the procedures, where the call kind picks
  // the Let, the Set or a callable one.
  QVariant moduleMember(ModuleState& m, const Expr& e, const std::vector<ArgExpr>& args, CallKind kind,
                        const QVariant* value) {
    const QString key = e.name.toLower();
    const Module& a = *m.ast;
    for (size_t i = 0; i < a.vars.size(); ++i)
      if (a.vars[i].name.toLower() == key && (a.vars[i].isPublic || &m == f.mod)) {
        // The module may not have been used before, in which case its variable list does not exist
        // yet.
        in.initModule(m);
        if (kind == CallKind::Put || kind == CallKind::PutRef) {
          m.vars[i] = coerceFor(a.vars[i].type, *value);
          return QVariant();
        }
        if (!args.empty()) {
          if (!qx::com::isArray(m.vars[i])) fail(13);
          return *element(m.vars[i], args);
        }
        return m.vars[i];
      }
    if (kind == CallKind::Put) return callProcedure(m, e.name, 1 << Procedure::PropertyLet, &args, value);
    if (kind == CallKind::PutRef) return callProcedure(m, e.name, 1 << Procedure::PropertySet, &args, value);
    return callProcedure(m, e.name, kKindsCallable, &args, nullptr);
  }

  QVariant coerceFor(const TypeSpec& t, const QVariant& v) {
    if (t.isArray) {
      // An array variable takes another array or an empty value, but not a single value.
      if (!qx::com::isArray(v) && v.isValid()) fail(13);
      return v;
    }
    return coerce(t.type, v);
  }

  // name(args) / obj.name(args) / x(args)(args)
  QVariant call(const Expr& e, CallKind kind) {
    const Expr& base = *e.base;
    if (base.kind == Expr::Name) {
      switch (base.binding) {
        case Binding::Procedure: {
          ModuleState& m = *static_cast<ModuleState*>(const_cast<void*>(base.target));
          return callProcedure(m, base.name, kKindsCallable, &e.args(), nullptr, &base.cache);
        }
        case Binding::Builtin: {
          QVariantList values;
          // Built-in functions receive values in order and cannot write back to the caller's
          // variables. An omitted argument becomes the missing value, so it still counts towards
          // the number checked in callBuiltin().
          for (const ArgExpr& a : e.args()) {
            if (!a.name.isEmpty()) fail(446);
            values << (a.expr ? eval(*a.expr) : qx::com::missing());
          }
          return callBuiltin(*static_cast<const Builtin*>(base.target), values);
        }
        case Binding::Local:
        case Binding::ModuleVar:
        case Binding::InstanceVar:
        case Binding::Global: {
          if (isOwnResultCall(base, e)) {
            // Function f(...): f(args) inside f calls it again.
            return callProcedure(*f.mod, f.proc->name, kKindsGet, &e.args(), nullptr);
          }
          // Globals have no declaration and so cannot be As New; they are read without the step
          // that creates an object.
          QVariant* s = base.binding == Binding::Global ? slotOf(base) : variable(base);
          if (!s) fail(13);
          if (qx::com::isArray(*s)) return *element(*s, e.args());
          if (qx::com::isObject(*s)) return invokeObject(*s, QString(), kind, e.args(), nullptr);
          fail(13);
        }
        default: fail(13);
      }
    }
    if (base.kind == Expr::Member) return member(base, &e.args(), 0, kind);
    // (expr)(args): indexes an array value or calls an object's default member.
    QVariant v = eval(base);
    if (qx::com::isArray(v)) return *element(v, e.args());
    if (qx::com::isObject(v)) return invokeObject(v, QString(), kind, e.args(), nullptr);
    fail(13);
  }

  // Calls a procedure of module m by name and kind with the arguments as written.
  QVariant callProcedure(ModuleState& m, const QString& name, int kinds, const std::vector<ArgExpr>* args,
                         const QVariant* value, const void** cache = nullptr) {
    // The cache belongs to one place in the code, which asks for the same name and kinds each
    // time, so the first answer can be reused. It is cleared when the expression is unbound.
    const Procedure* p = cache && *cache ? static_cast<const Procedure*>(*cache) : in.findProcedure(m, name, kinds);
    if (cache) *cache = p;
    if (!p) fail(kinds & (1 << Procedure::PropertyLet) || kinds & (1 << Procedure::PropertySet) ? 451 : 5);
    // A call by bare name within a class stays on the current instance. A class procedure without
    // an instance cannot run and gives error 91.
    ClassInstance* me = m.ast->isClass ? f.me : nullptr;
    if (m.ast->isClass && !me) fail(91);
    static const std::vector<ArgExpr> none;
    const std::vector<ArgExpr>& list = args ? *args : none;
    // Match the arguments to the parameters: positional, then named.
    const size_t n = p->params.size();
    // A null entry means that no argument was given; invoke() then uses the parameter's default or
    // raises the error.
    QVarLengthArray<QVariant*, 8> argv(qsizetype(n), nullptr);
    // One slot per written argument, plus one for the value of a Let or Set. The size is fixed up
    // front because argv points into this list.
    QVarLengthArray<QVariant, 8> temps(qsizetype(list.size() + 1));
    qx::com::SafeArray rest;
    const bool hasParamArray = n > 0 && p->params.back().paramArray;
    const bool isLet = value != nullptr;
    const size_t fixed = isLet ? n - 1 : n;  // the last parameter of Let/Set takes the value
    size_t pos = 0;
    bool named = false;
    // For "S 1, c:=3" with the parameters a, b and c, the first argument fills argv[0], the named
    // one is found at k = 2 and fills argv[2], and argv[1] stays null for invoke() to handle as
    // omitted.
    for (size_t i = 0; i < list.size(); ++i) {
      const ArgExpr& a = list[i];
      QVariant* r = nullptr;
      auto take = [&]() {
        if (!a.expr) {
          temps[i] = qx::com::missing();
          return &temps[i];
        }
        QVariant* ref = a.parenthesised ? nullptr : reference(*a.expr);
        if (!ref) {
          temps[i] = eval(*a.expr);
          ref = &temps[i];
        }
        return ref;
      };
      if (!a.name.isEmpty()) {
        named = true;
        size_t k = 0;
        while (k < fixed && p->params[k].name.compare(a.name, Qt::CaseInsensitive) != 0) ++k;
        if (k == fixed || p->params[k].paramArray) raiseVbError(448);  // "Named argument not found"
        // The same parameter given twice, once by position and once by name, is an error.
        if (argv[k]) raiseVbError(5);
        argv[k] = take();
        continue;
      }
      // Once a name has been used, positions no longer say which parameter is meant.
      if (named) raiseVbError(5);
      // With the parameters (a, ParamArray r), fixed is 2: the argument at position 0 goes to a,
      // and from position 1 on the values are gathered in rest. They are copied into the array, so
      // a change to an element does not reach the caller.
      if (hasParamArray && pos >= fixed - 1 && !isLet) {
        r = take();
        rest.values << *r;
        ++pos;
        continue;
      }
      if (pos >= fixed) raiseVbError(450);
      argv[pos++] = take();
    }
    if (hasParamArray) {
      // The bounds are a lower bound and a count. The array starts at 0 whatever Option Base says,
      // and with no extra arguments it has a count of 0.
      rest.bounds = {{0, int(rest.values.size())}};
    }
    if (isLet) {
      // The assigned value is copied into the spare slot and passed as the last parameter, so a
      // procedure that changes that parameter leaves the caller's value alone.
      temps[list.size()] = *value;
      argv[n - 1] = &temps[list.size()];
    }
    return in.invoke(*p, m, me, argv.data(), hasParamArray ? &rest : nullptr);
  }

  // ---- assignment ----
  void assign(const Expr& target, QVariant value, bool set) {
    // Set demands an object. A plain assignment from an object stores its default member instead,
    // so "x = obj" and "Set x = obj" give different results. The value has been worked out before
    // this call, so it is ready before the indexes of the target are evaluated.
    if (set) {
      if (!qx::com::isObject(value)) fail(424);
    } else if (qx::com::isObject(value)) {
      value = scalar(value);
    }
    switch (target.kind) {
      case Expr::Name: return assignName(target, std::move(value), set);
      case Expr::Member:
        // A record's field is written in place. When the base holds no record, the same syntax is
        // a property of an object or of a module, and member() sends it there.
        if (QVariant* field = memberRef(target)) {
          *field = value;
          return;
        }
        member(target, nullptr, 0, set ? CallKind::PutRef : CallKind::Put, &value);
        return;
      case Expr::Call: {
        const Expr& base = *target.base;
        if (base.kind == Expr::Name) {
          // Parentheses after a property's name are its arguments: "Item(3) = x" calls the Let
          // with 3 first and the value last.
          if (base.binding == Binding::Procedure) {
            ModuleState& m = *static_cast<ModuleState*>(const_cast<void*>(base.target));
            callProcedure(m, base.name, 1 << (set ? Procedure::PropertySet : Procedure::PropertyLet), &target.args(),
                          &value);
            return;
          }
          QVariant* s = variable(base);
          if (!s) fail(13);
          if (qx::com::isArray(*s)) {
            const VarDecl* d = declOf(base);
            // The element is converted to the array's declared type, so a Long array keeps holding
            // Longs. A global array has no declaration and takes the value as it is.
            QVariant* el = element(*s, target.args());
            *el = d ? coerce(d->type.type, value) : value;
            return;
          }
          if (qx::com::isObject(*s)) {
            invokeObject(*s, QString(), set ? CallKind::PutRef : CallKind::Put, target.args(), &value);
            return;
          }
          fail(13);
        }
        if (base.kind == Expr::Member) {
          if (QVariant* field = memberRef(base); field && qx::com::isArray(*field)) {
            *element(*field, target.args()) = value;
            return;
          }
          member(base, &target.args(), 0, set ? CallKind::PutRef : CallKind::Put, &value);
          return;
        }
        // Other bases give a temporary value. An object can still be assigned to through its
        // default member, but an array here would be a copy, so it falls through to the type
        // mismatch.
        QVariant v = eval(base);
        if (qx::com::isObject(v)) {
          invokeObject(v, QString(), set ? CallKind::PutRef : CallKind::Put, target.args(), &value);
          return;
        }
        fail(13);
      }
      default: fail(5);
    }
  }

  void assignName(const Expr& target, QVariant value, bool set) {
    switch (target.binding) {
      case Binding::Local:
      case Binding::ModuleVar:
      case Binding::InstanceVar: {
        // slotOf() is used on purpose in place of variable(): an As New variable that is about to
        // be overwritten must not first create an object.
        QVariant* s = slotOf(target);
        const VarDecl* d = declOf(target);
        // A ByRef parameter takes its parameter's type.
        if (d && d->withEvents && target.binding == Binding::InstanceVar) {
          *s = coerceFor(d->type, value);
          connectEvents(*f.me, d->name, *s);
          return;
        }
        // A Variant keeps the value with whatever type it has. With a declared type the value is
        // converted first, and a failed conversion leaves the old content in place.
        if (!d || (d->type.type == VType::Variant && !d->type.isArray)) *s = std::move(value);
        else *s = coerceFor(d->type, value);
        return;
      }
      case Binding::Global:
        if (target.index < 0) fail(5);
        in.globals[target.index] = value;
        return;
      case Binding::Procedure: {
        ModuleState& m = *static_cast<ModuleState*>(const_cast<void*>(target.target));
        callProcedure(m, target.name, 1 << (set ? Procedure::PropertySet : Procedure::PropertyLet), nullptr, &value);
        return;
      }
      default: fail(5);  // a constant or built-in
    }
  }

  void connectEvents(ClassInstance& owner, const QString& variable, const QVariant& source) {
    hookEvents(owner, variable, source);
  }
};

// ---- events -----------------------------------------------------------------------------

// The handler variable_Event of a class instance, called with the event's arguments by
// reference.
bool raiseTo(ClassInstance& sink, const QString& variable, const QString& event, QVariant* const* argv, int argc) {
  // The handler is found by name: a source held in btn that raises Click reaches btn_Click.
  // Private handlers are found as well, since only the kind is tested. No handler is no error; the
  // function then returns false.
  const Procedure* p =
      sink.in->findProcedure(*sink.mod, variable + u'_' + event, (1 << Procedure::Sub) | (1 << Procedure::Function));
  if (!p) return false;
  // The handler may drop the last reference to its own object. This one keeps the instance alive
  // until the call has finished.
  qx::com::Ptr<qx::com::Object> keep(&sink);
  sink.in->invokeLateBound(*p, *sink.mod, &sink, argv, argc, nullptr);
  return true;
}

}  // namespace

void hookEvents(ClassInstance& owner, const QString& variable, const QVariant& source) {
  QObject* obj = qx::com::toObjectRef(source).get();
  // The variable's earlier source no longer reaches this owner.
  const QByteArray key = "qx_vba_src_" + variable.toLower().toUtf8();
  if (QObject* old = qvariant_cast<QObject*>(owner.property(key.constData()))) {
    if (auto* oldInstance = dynamic_cast<ClassInstance*>(old)) {
      auto& ls = oldInstance->listeners;
      // The source may serve several owners, or several variables of one owner, so both the owner
      // and the variable's name must match for an entry to be removed.
      ls.erase(std::remove_if(ls.begin(), ls.end(),
                              [&](const ClassInstance::Listener& l) {
                                return l.sink.get() == &owner && l.variable.compare(variable, Qt::CaseInsensitive) == 0;
                              }),
               ls.end());
    } else {
      qx::com::disconnectEvents(old, &owner);
    }
  }
  owner.setProperty(key.constData(), QVariant::fromValue<QObject*>(obj));
  if (!obj) return;
  if (auto* instance = dynamic_cast<ClassInstance*>(obj)) {
    // The listener is held weakly. A strong reference would form a cycle with the owner's
    // variable, which already holds the source, and neither object would be released.
    instance->listeners.push_back({qx::com::WeakPtr<ClassInstance>(&owner), variable});
    return;
  }
  ClassInstance* sink = &owner;
  qx::com::connectEventHandler(obj, &owner, [sink, variable](const QString& event, QVariantList& args) {
    // The handler gets pointers into the list of arguments that the source passed in, so a ByRef
    // parameter such as a cancel flag can be changed by the script and seen by the source.
    QVarLengthArray<QVariant*, 8> argv;
    for (QVariant& a : args) argv.push_back(&a);
    raiseTo(*sink, variable, event, argv.data(), int(argv.size()));
  });
}

namespace {

// ---- execution ------------------------------------------------------------------------------

ComError vbNumber(const ComError& e) {
  // COM failures as VB code sees them.
  int n = 0;
  // Scripts test Err.Number against the classic numbers: a member that an object does not know
  // must show up as 438, not as a COM code. Other errors pass through unchanged with their own
  // description.
  switch (e.number()) {
    case qx::com::DISP_E_MEMBERNOTFOUND:
    case qx::com::DISP_E_UNKNOWNNAME: n = 438; break;
    case qx::com::DISP_E_BADPARAMCOUNT: n = 450; break;
    case qx::com::DISP_E_PARAMNOTOPTIONAL: n = 449; break;
    case qx::com::DISP_E_TYPEMISMATCH: n = 13; break;
    case qx::com::DISP_E_OVERFLOW: n = 6; break;
    case qx::com::DISP_E_BADINDEX: n = 9; break;
    default: return e;
  }
  return ComError(n, QString(), e.source());
}

// Makes an array from pairs of lower and upper bound. For (1 To 3, 0 To 1) the stored bounds are
// {1, 3} and {0, 2}, lower bound and count, and the array has 3 * 2 = 6 elements, each a copy of
// `fill`.
qx::com::SafeArray makeArray(const std::vector<std::pair<int, int>>& bounds, const QVariant& fill) {
  qx::com::SafeArray a;
  qsizetype total = 1;
  for (const auto& [lo, hi] : bounds) {
    // An upper bound just below the lower one is allowed and gives a dimension without elements,
    // such as 0 To -1. Anything lower is out of range.
    if (hi < lo - 1) raiseVbError(9);
    const int count = hi - lo + 1;
    a.bounds.push_back({lo, count});
    total *= count;
    // The limit is tested after each dimension, so the product is stopped before further
    // dimensions can multiply it, and before memory is asked for.
    if (total > 16'000'000) raiseVbError(7);
  }
  a.values = QVariantList(total, fill);
  return a;
}

// Executes the operations of one frame. f.pc is the position in the code, and the On Error state
// is kept in the frame as well, so each procedure call has its own error handling.
class Runner {
 public:
  Runner(Interpreter& in, Frame& f) : in(in), f(f), ev{in, f} {}

  void run() {
    const std::vector<Op>& code = f.proc->code;
    const int n = int(code.size());
    // The outer loop exists for error handling. An error leaves the inner loop, handle() moves
    // f.pc to where the script wants to go on, and execution enters the try block again. If the
    // script has no handler, handle() throws and the loop ends that way.
    for (;;) {
      try {
        while (f.pc < n) {
          const Op& op = code[f.pc];
          // The line is set before tick() and step(), so a break and an error in the statement are
          // both reported at this line. step() advances f.pc at its end, so after an error f.pc
          // still points at the operation that failed.
          f.line = op.line;
          tick();
          step(op);
        }
        return;
      } catch (const ComError& e) {
        // A ScriptError already carries the module, procedure and line where it arose, for example
        // in a procedure called from here. That position must not be replaced by the caller's.
        handle(vbNumber(e), dynamic_cast<const ScriptError*>(&e) != nullptr);
      } catch (const std::bad_alloc&) {
        handle(ComError(qx::com::OutOfMemory), false);
      }
    }
  }

 private:
  void tick() {
    if (in.breakRequested.load(std::memory_order_relaxed)) {
      // A plain break is used up by raising the error once. When the end was requested the flag
      // stays set, so error 18 comes again at the next operation and a script with On Error Resume
      // Next cannot carry on regardless. Project::run() resets both flags.
      if (!in.endRequested.load(std::memory_order_relaxed)) in.breakRequested = false;
      raiseVbError(18);
    }
    // The clock is read once in 1024 operations to keep the loop cheap. The host gets control when
    // at least 100 ms have passed since the last time.
    if ((++in.ticks & 1023) == 0 && in.sinceYield.elapsed() >= 100) in.yieldNow();
  }

  void handle(const ComError& e, bool located) {
    // An error inside an active handler is not handled by the same procedure again; it goes to the
    // caller, as does an error without On Error. The bare throw passes on the exception now being
    // handled, so this function may be called only from within a catch block.
    if (f.handling || f.onError == 0) {
      if (located) throw;
      throw ScriptError(e, f.proc->module->name, f.proc->name, f.line);
    }
    qx::com::Err().capture(e);
    // Remembered for Resume, which needs the failing operation after the handler has moved f.pc.
    f.errPc = f.pc;
    if (f.onError == 1) {
      // Resume Next continues with the following operation, not the following line. When the test
      // of an If fails, execution therefore goes on inside the If.
      ++f.pc;
      return;
    }
    f.handling = true;
    f.pc = f.handler;
  }

  QVariant& temp(int slot) { return f.temps[slot]; }

  bool forInRange(const QVariant& v, const QVariant& limit, const QVariant& stepValue) {
    // The direction comes from the sign of the step, and a step of 0 counts as upwards. With step
    // -1 and limit 1, a counter of 0 is beyond the limit because 0 < 1, so the loop ends.
    const bool up = qx::vb::CDbl(stepValue) >= 0;
    const QVariant beyond = binary(up ? BinOp::Gt : BinOp::Lt, v, limit, false, false, Known::Number, Known::Number);
    return !truth(beyond);
  }

  // Executes one operation. A case that sets f.pc itself must return; one that ends with break
  // falls through to the increment at the bottom.
  void step(const Op& op) {
    switch (op.kind) {
      case Op::Assign:
        ev.assign(*op.target, ev.eval(*op.a), op.set);
        break;
      case Op::CallStmt:
        callStatement(*op.a);
        break;
      case Op::Jump:
        f.pc = op.jump;
        return;
      case Op::JumpFalse:
        if (!truth(Eval::scalar(ev.eval(*op.a)))) {
          f.pc = op.jump;
          return;
        }
        break;
      case Op::ForInit: {
        const QVariant start = Eval::scalar(ev.eval(*op.a));
        // Limit and step are evaluated once and kept in two neighbouring slots, so changing their
        // variables inside the loop has no effect on it.
        const QVariant limit = Eval::scalar(ev.eval(*op.b));
        const QVariant stepValue = op.c ? Eval::scalar(ev.eval(*op.c)) : QVariant::fromValue<qint16>(1);
        ev.assign(*op.target, start, false);
        temp(op.slot) = limit;
        temp(op.slot + 1) = stepValue;
        // The counter is read back after the assignment, so the test sees the value as converted
        // to its declared type. A loop such as 5 To 1 without a step is skipped before its body
        // runs.
        if (!forInRange(ev.eval(*op.target), limit, stepValue)) {
          f.pc = op.jump;
          return;
        }
        break;
      }
      case Op::ForNext: {
        const QVariant& stepValue = temp(op.slot + 1);
        // The fast path applies to a local Long counter with whole-number step and limit. The sum
        // is formed in 64 bits, and if it does not fit 32 bits the general path below takes over
        // and deals with it through binary().
        if (op.target->binding == Binding::Local && op.target->kind == Expr::Name) {
          // Whole-number counters step without the general operators.
          QVariant* s = f.refs[op.target->index];
          const QVariant& limit = temp(op.slot);
          auto whole = [](const QVariant& v, qint64& out) {
            const int t = v.metaType().id();
            if (t == QMetaType::Int) out = *static_cast<const qint32*>(v.constData());
            else if (t == QMetaType::Short) out = *static_cast<const qint16*>(v.constData());
            else return false;
            return true;
          };
          qint64 cur, st, lim;
          if (s->metaType().id() == QMetaType::Int && whole(stepValue, st) && whole(limit, lim) && whole(*s, cur) &&
              cur + st <= INT32_MAX && cur + st >= INT32_MIN) {
            cur += st;
            *static_cast<qint32*>(s->data()) = qint32(cur);
            // With limit 3 and step 1, a counter at 3 becomes 4, the test fails and the loop ends.
            // The counter is stored before the test, so it holds 4 after the loop, as VB code
            // expects.
            if (st >= 0 ? cur <= lim : cur >= lim) {
              f.pc = op.jump;
              return;
            }
            break;
          }
        }
        const QVariant v = binary(BinOp::Add, ev.eval(*op.target), stepValue, false, op.target->variant);
        ev.assign(*op.target, v, false);
        if (forInRange(ev.eval(*op.target), temp(op.slot), stepValue)) {
          f.pc = op.jump;
          return;
        }
        break;
      }
      case Op::ForEachInit: {
        // The loop runs over the list stored here, with the current position in the next slot.
        // Items added to the source or removed from it during the loop do not change this list.
        temp(op.slot) = QVariant(qx::com::enumerate(ev.eval(*op.a)));
        temp(op.slot + 1) = 0;
        const auto& items = *static_cast<const QVariantList*>(temp(op.slot).constData());
        if (items.isEmpty()) {
          f.pc = op.jump;
          return;
        }
        // Objects need a Set assignment; a plain one would store their default member in the loop
        // variable.
        ev.assign(*op.target, items.first(), qx::com::isObject(items.first()));
        break;
      }
      case Op::ForEachNext: {
        const auto& items = *static_cast<const QVariantList*>(temp(op.slot).constData());
        const int i = temp(op.slot + 1).toInt() + 1;
        temp(op.slot + 1) = i;
        if (i < items.size()) {
          // The item is copied first because the assignment can run script code, for instance when
          // the loop variable is a property.
          const QVariant item = items.at(i);
          ev.assign(*op.target, item, qx::com::isObject(item));
          f.pc = op.jump;
          return;
        }
        // Letting go of the list at the normal end also drops its references to the items, which
        // may otherwise live on until the procedure returns.
        temp(op.slot) = QVariant();
        break;
      }
      case Op::CaseSelect:
        // The tested expression is evaluated once; the Case lines compare against this stored
        // value.
        temp(op.slot) = Eval::scalar(ev.eval(*op.a));
        break;
      case Op::CaseTest:
        if (!caseMatches(op)) {
          f.pc = op.jump;
          return;
        }
        break;
      case Op::WithEnter: {
        QVariant* r = ev.reference(*op.a);
        // A record is kept by pointer, so ".x = 1" in the block changes the variable itself. An
        // object or other value goes to the temporary slot, where the reference keeps the object
        // alive for the length of the block.
        f.withRefs[op.slot] = r && r->metaType().id() == QMetaType::QVariantMap ? r : nullptr;
        temp(op.slot) = f.withRefs[op.slot] ? QVariant() : ev.eval(*op.a);
        break;
      }
      case Op::WithLeave:
        temp(op.slot) = QVariant();
        f.withRefs[op.slot] = nullptr;
        break;
      case Op::ReDim:
        redim(op);
        break;
      case Op::Erase:
        // Erase has three outcomes. A fixed array keeps its bounds and has its elements reset, a
        // dynamic one loses its elements, and a Variant that held an array becomes empty.
        for (const ExprPtr& x : op.list) {
          QVariant* s = ev.variable(*x);
          if (!s || !qx::com::isArray(*s)) raiseVbError(13);
          const VarDecl* d = ev.declOf(*x);
          if (d && !d->bounds.empty()) {
            auto* a = static_cast<qx::com::SafeArray*>(s->data());
            a->values.fill(defaultValue(d->type.type));
          } else if (d && d->type.isArray) {
            *s = QVariant::fromValue(qx::com::SafeArray());  // a dynamic array without elements
          } else {
            *s = QVariant();
          }
        }
        break;
      case Op::Print:
        print(op);
        break;
      case Op::OnError:
        // handling is reset too, so an On Error statement inside a handler ends that handler, and
        // a later error can be caught again in the same procedure.
        f.onError = op.mode;
        f.handler = op.jump;
        f.handling = false;
        qx::com::Err().Clear();
        break;
      case Op::Resume:
        if (!f.handling) raiseVbError(20);  // "Resume without error"
        f.handling = false;
        qx::com::Err().Clear();
        // One source line can produce several operations. If operation 10 is the test of a
        // one-line If and 11 its assignment, an error at 11 steps back to 10, as both have the
        // same line, and the test is made again.
        if (op.mode == 0) {
          // The whole statement again: a one-line If starts with its test.
          int at = f.errPc;
          while (at > 0 && f.proc->code[at - 1].line == f.proc->code[f.errPc].line) --at;
          f.pc = at;
        } else {
          // Mode 1 is Resume Next, which goes on after the failing operation. Otherwise the jump
          // target is a label.
          f.pc = op.mode == 1 ? f.errPc + 1 : op.jump;
        }
        return;
      case Op::Exit:
        // A position at the end of the code makes the loop in run() stop, so leaving early and
        // running off the end share one path.
        f.pc = int(f.proc->code.size());
        return;
      case Op::End:
        // Unwinds through the calling procedures up to Project::run(), which closes the files and
        // returns normally.
        throw EndSignal{};
      case Op::Stop:
        raiseVbError(18);
      case Op::RaiseEvent:
        raiseEvent(op);
        break;
      case Op::MidAssign: {
        QVariant* s = ev.reference(*op.target);
        if (!s) raiseVbError(5);
        QString text = qx::vb::CStr(*s);
        const int start = qx::vb::CLng(Eval::scalar(ev.eval(*op.a)));
        const QString repl = qx::vb::CStr(Eval::scalar(ev.eval(*op.c)));
        int len = op.b ? qx::vb::CLng(Eval::scalar(ev.eval(*op.b))) : int(repl.size());
        if (start < 1 || start > text.size() || len < 0) raiseVbError(5);
        // The replaced part is limited by the length asked for, the new text and what is left of
        // the old one, so the string keeps its length. With s = "abcde", Mid(s, 2, 2) = "xyz"
        // takes min(2, 3, 4) = 2 characters and gives "axyde".
        len = std::min({len, int(repl.size()), int(text.size()) - start + 1});
        text.replace(start - 1, len, repl.left(len));
        ev.assign(*op.target, text, false);
        break;
      }
      case Op::FileOpen:
        openFile(op);
        break;
      case Op::FileClose:
        // Close without numbers closes all files. Removing the entry destroys its QFile, which
        // flushes and closes it; a number that is not open is ignored.
        if (op.list.empty()) in.files.clear();
        for (const ExprPtr& x : op.list) in.files.erase(qx::vb::CLng(Eval::scalar(ev.eval(*x))));
        break;
      case Op::FilePrint:
        filePrint(op);
        break;
      case Op::FileInput:
        fileInput(op);
        break;
      case Op::Nop:
        break;
    }
    ++f.pc;
  }

  void openFile(const Op& op) {
    const QString path = checkedPath(qx::vb::CStr(Eval::scalar(ev.eval(*op.a))));
    const int n = qx::vb::CLng(Eval::scalar(ev.eval(*op.b)));
    if (n < 1 || n > 511) raiseVbError(52);  // "Bad file name or number"
    if (in.files.count(n)) raiseVbError(55);  // "File already open"
    auto file = std::make_unique<QFile>(path);
    if (op.mode == 0 && !file->exists()) raiseVbError(53);  // "File not found"
    // Mode 0 reads, 1 writes from an empty file and the rest append. Interpreter::file() relies on
    // this coding: anything other than 0 counts as output.
    const QIODevice::OpenMode mode = op.mode == 0   ? QIODevice::ReadOnly
                                     : op.mode == 1 ? QIODevice::WriteOnly | QIODevice::Truncate
                                                    : QIODevice::WriteOnly | QIODevice::Append;
    // If the folder exists the file itself could not be opened, error 75; otherwise the path is at
    // fault, error 76.
    if (!file->open(mode)) raiseVbError(QFileInfo(path).dir().exists() ? 75 : 76);
    Interpreter::OpenFile of;
    of.file = std::move(file);
    of.mode = op.mode;
    in.files.emplace(n, std::move(of));
  }

  // Formats a value for Write #. Quotes let a text contain commas, and the #...# words for Null,
  // True and False are the ones that fileInput() turns back into values. An empty value writes
  // nothing between its commas.
  static QString writeItem(const QVariant& v) {
    if (!v.isValid()) return QString();
    if (qx::com::isNull(v)) return QStringLiteral("#NULL#");
    switch (v.metaType().id()) {
      case QMetaType::QString: return u'"' + v.toString() + u'"';
      case QMetaType::Bool: return v.toBool() ? QStringLiteral("#TRUE#") : QStringLiteral("#FALSE#");
      case QMetaType::QDateTime:
        return u'#' + v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'#';
      default: return qx::vb::CStr(v);
    }
  }

  void filePrint(const Op& op) {
    Interpreter::OpenFile& of = in.file(qx::vb::CLng(Eval::scalar(ev.eval(*op.a))), true);
    QString out;
    bool newline = true;
    for (size_t i = 0; i < op.list.size(); ++i) {
      // op.text holds one character per item: the separator that follows it, or a space if there
      // is none. An item itself can be null, as when two commas follow each other.
      const QChar sep = op.text.at(qsizetype(i));
      if (op.list[i]) {
        const QVariant v = Eval::scalar(ev.eval(*op.list[i]));
        if (op.set) {
          out += writeItem(v);
        } else {
          out += qx::com::isNull(v) ? QStringLiteral("Null") : qx::vb::CStr(v);
        }
      }
      // In Print #, a comma moves to the next column zone of 14 characters: with 5 characters so
      // far, 14 - 5 % 14 = 9 spaces are added. At exactly 14 a whole zone of 14 is skipped. Write
      // # just puts commas between its items.
      if (op.set && i + 1 < op.list.size()) out += u',';
      else if (!op.set && sep == u',') out += QString(14 - out.size() % 14, u' ');
      // A separator after the last item suppresses the line end, so the next statement continues
      // on the same line of the file.
      newline = sep == u' ';
    }
    if (op.list.empty()) newline = true;
    if (newline) out += QStringLiteral("\r\n");
    if (of.file->write(out.toUtf8()) < 0) raiseVbError(57);  // "Device I/O error"
  }

  void fileInput(const Op& op) {
    // The unread rest of a line is kept with the open file, in line and haveLine. This lets
    // several Input # statements take their fields from one line.
    Interpreter::OpenFile& of = in.file(qx::vb::CLng(Eval::scalar(ev.eval(*op.a))), false);
    auto readLine = [&]() {
      if (of.file->atEnd()) raiseVbError(62);  // "Input past end of file"
      QString l = QString::fromUtf8(of.file->readLine());
      while (l.endsWith(u'\n') || l.endsWith(u'\r')) l.chop(1);
      return l;
    };
    // Line Input # takes the rest of a line that Input # has begun, if there is one, and a full
    // new line otherwise.
    if (op.set) {
      ev.assign(*op.list[0], of.haveLine ? of.line : readLine(), false);
      of.haveLine = false;
      return;
    }
    for (const ExprPtr& target : op.list) {
      // Input # goes on to further lines until each target has its field, so one statement may use
      // up several lines.
      if (!of.haveLine || of.line.isEmpty()) {
        of.line = readLine();
        of.haveLine = true;
      }
      QString& l = of.line;
      int i = 0;
      while (i < l.size() && l[i] == u' ') ++i;
      QVariant v;
      // For the line "a,b", 12 with its quotes, the first field is the text a,b, as the comma
      // inside the quotes does not end it. Reading then moves on to the next comma, and the second
      // field starts after the leading space and becomes the number 12. A missing closing quote
      // takes the text to the end of the line.
      if (i < l.size() && l[i] == u'"') {
        const int close = int(l.indexOf(u'"', i + 1));
        v = l.mid(i + 1, close < 0 ? -1 : close - i - 1);
        i = close < 0 ? int(l.size()) : close + 1;
        while (i < l.size() && l[i] != u',') ++i;
      } else {
        int end = int(l.indexOf(u',', i));
        if (end < 0) end = int(l.size());
        const QString field = l.mid(i, end - i).trimmed();
        if (field.compare(QLatin1String("#TRUE#"), Qt::CaseInsensitive) == 0) v = true;
        else if (field.compare(QLatin1String("#FALSE#"), Qt::CaseInsensitive) == 0) v = false;
        else if (field.compare(QLatin1String("#NULL#"), Qt::CaseInsensitive) == 0) v = qx::com::null();
        else if (!field.isEmpty() && qx::vb::IsNumeric(field)) v = qx::vb::CDbl(field);
        else v = field;
        i = end;
      }
      // The rest of the line is stored before the assignment, which can run script code that reads
      // from the same file.
      l = i < l.size() ? l.mid(i + 1) : QString();
      if (l.isEmpty()) of.haveLine = false;
      ev.assign(*target, v, false);
    }
  }

  // Runs an expression as a statement and drops its result. The Method kind tells the object that
  // this is a call and not a property read.
  void callStatement(const Expr& e) {
    switch (e.kind) {
      case Expr::Name:
        if (e.binding == Binding::Procedure) {
          ModuleState& m = *static_cast<ModuleState*>(const_cast<void*>(e.target));
          ev.callProcedure(m, e.name, kKindsCallable, nullptr, nullptr, &e.cache);
          return;
        }
        if (e.binding == Binding::Builtin) {
          QVariantList none;
          ev.callBuiltin(*static_cast<const Builtin*>(e.target), none);
          return;
        }
        raiseVbError(13);
      case Expr::Member:
        ev.member(e, nullptr, 0, CallKind::Method);
        return;
      case Expr::Call:
        ev.call(e, CallKind::Method);
        return;
      default:
        ev.eval(e);
    }
  }

  bool caseMatches(const Op& op) {
    const QVariant& v = temp(op.slot);
    // op.mode is the position of the Select Case operation in the code, not a mode.
    const Known known = f.proc->code[op.mode].a->known;  // the Select Case expression's
    const bool text = f.proc->module->compareText;
    auto test = [&](BinOp o, const Expr& x) {
      return truth(binary(o, v, Eval::scalar(ev.eval(x)), text, false, known, x.known));
    };
    // The clauses are tried in order and the first match wins, so later ones are not evaluated.
    // Kind 0 tests for equality, 1 for a range, 2 for "Is" with an operator and 3 is Case Else.
    // For 12, "Case 1 To 5, Is > 10" fails at 12 <= 5 and matches at 12 > 10.
    for (const Op::Clause& c : op.cases) {
      switch (c.kind) {
        case 3: return true;
        case 0:
          if (test(BinOp::Eq, *c.a)) return true;
          break;
        case 1:
          if (test(BinOp::Ge, *c.a) && test(BinOp::Le, *c.b)) return true;
          break;
        case 2: {
          BinOp o;
          binOpOf(c.op, o);
          if (test(o, *c.a)) return true;
          break;
        }
      }
    }
    return false;
  }

  void redim(const Op& op) {
    for (size_t t = 0; t < op.list.size(); ++t) {
      const Expr& x = *op.list[t];
      QVariant* s = ev.variable(x);
      if (!s) raiseVbError(13);
      const VarDecl* d = ev.declOf(x);
      if (d && !d->bounds.empty()) raiseVbError(10);  // "This array is fixed or temporarily locked"
      const std::vector<ExprPtr>& b = op.redimBounds[t];
      std::vector<std::pair<int, int>> bounds;
      // The bounds come as a flat list of pairs, lower then upper. A lower bound that was not
      // written is null and takes the module's Option Base.
      for (size_t i = 0; i + 1 < b.size(); i += 2) {
        const int lo = b[i] ? qx::vb::CLng(Eval::scalar(ev.eval(*b[i]))) : f.proc->module->optionBase;
        const int hi = qx::vb::CLng(Eval::scalar(ev.eval(*b[i + 1])));
        bounds.emplace_back(lo, hi);
      }
      const QVariant fill = defaultValue(d ? d->type.type : VType::Variant);
      // The new array is built completely before it replaces the old one, so an error in the
      // bounds or the size leaves the variable as it was.
      qx::com::SafeArray fresh = makeArray(bounds, fill);
      if (op.preserve && qx::com::isArray(*s) && static_cast<const qx::com::SafeArray*>(s->constData())->dimensions()) {
        const auto& old = *static_cast<const qx::com::SafeArray*>(s->constData());
        if (old.dimensions() != fresh.dimensions()) raiseVbError(9);
        // Preserve may change the last dimension only. The number of dimensions and the bounds of
        // the earlier ones have to match.
        for (int dim = 0; dim + 1 < old.dimensions(); ++dim)
          if (!(old.bounds[dim] == fresh.bounds[dim])) raiseVbError(9);
        QList<int> index(old.dimensions());
        // A position is turned back into indexes with the first dimension varying fastest. In an
        // array (0 To 1, 0 To 2), position 3 gives 3 % 2 = 1 and then 3 / 2 = 1, so the element is
        // (1, 1). Elements that fall outside the new bounds have no offset there and are dropped.
        for (qsizetype i = 0; i < old.values.size(); ++i) {
          qsizetype rem = i;
          for (int dim = 0; dim < old.dimensions(); ++dim) {
            index[dim] = old.bounds[dim].lower + int(rem % old.bounds[dim].count);
            rem /= old.bounds[dim].count;
          }
          const qsizetype at = fresh.offset(index);
          if (at >= 0) fresh.values[at] = old.values[i];
        }
      }
      *s = QVariant::fromValue(std::move(fresh));
    }
  }

  void print(const Op& op) {
    // Text left over from a Print that ended with a separator comes first, so the column zones
    // count from the real start of the line. It is cleared before the items are evaluated, because
    // evaluating them may call a procedure that prints.
    QString line = in.pendingPrint;
    in.pendingPrint.clear();
    bool newline = true;
    for (size_t i = 0; i < op.list.size(); ++i) {
      const QChar sep = op.text.at(qsizetype(i));
      if (op.list[i]) {
        const QVariant v = Eval::scalar(ev.eval(*op.list[i]));
        QString s = qx::com::isNull(v) ? QStringLiteral("Null") : qx::vb::CStr(v);
        // Numbers are printed with a place for the sign and a trailing space: 5 becomes " 5 " and
        // -5 becomes "-5 ". Numeric-looking text and Booleans are printed without them.
        if (qx::vb::IsNumeric(v) && v.metaType().id() != QMetaType::QString && v.isValid() &&
            v.metaType().id() != QMetaType::Bool)
          s = (s.startsWith(u'-') ? QString() : QStringLiteral(" ")) + s + u' ';
        line += s;
      }
      if (sep == u',') line += QString(14 - line.size() % 14, u' ');
      newline = sep == u' ';
    }
    if (op.list.empty()) newline = true;
    in.print(line, newline);
  }

  void raiseEvent(const Op& op) {
    if (!f.me) raiseVbError(91);
    Eval::Args a;
    std::vector<ArgExpr> args;
    QVarLengthArray<QVariant, 8> values(qsizetype(op.list.size()));
    QVarLengthArray<QVariant*, 8> ptrs(qsizetype(op.list.size()));
    for (size_t i = 0; i < op.list.size(); ++i) {
      // Event arguments are passed by reference where they have storage, so a handler can answer
      // by changing a variable of the raising procedure. Listeners are called one after another
      // and share these pointers, so a later one sees what an earlier one changed.
      QVariant* r = ev.reference(*op.list[i]);
      if (!r) {
        values[i] = ev.eval(*op.list[i]);
        r = &values[i];
      }
      ptrs[i] = r;
    }
    // The loop runs over a copy, since a handler may assign a WithEvents variable and so change
    // the instance's own list while the event is going out.
    const auto listeners = f.me->listeners;
    for (const ClassInstance::Listener& l : listeners)
      if (qx::com::Ptr<ClassInstance> sink = l.sink.lock()) {
        try {
          raiseTo(*sink, l.variable, op.text, ptrs.data(), int(ptrs.size()));
        } catch (const ComError& e) {
          // An error in one handler is reported but does not reach the raising procedure or keep
          // the other listeners from being called.
          qx::com::reportEventError(op.text, e);
        }
      }
  }

  Interpreter& in;
  Frame& f;
  Eval ev;
};

struct DepthGuard {
  Interpreter& in;
  explicit DepthGuard(Interpreter& i) : in(i) {
    // Each script call uses C++ stack as well, so the depth is limited before the real stack runs
    // out. The check comes before the increment: if it throws, the destructor does not run and the
    // count stays right.
    if (in.depth >= Project::maxCallDepth) raiseVbError(28);
    ++in.depth;
  }
  ~DepthGuard() { --in.depth; }
};

}  // namespace

// ---- Interpreter ------------------------------------------------------------------------------

QString checkedPath(const QString& path) {
  // A name the file layer can take: not empty, no NUL; either separator.
  if (path.trimmed().isEmpty() || path.contains(QChar(0))) raiseVbError(52);
  QString p = path;
  p.replace(u'\\', u'/');
  return p;
}

Interpreter::OpenFile& Interpreter::file(int number, bool forOutput) {
  auto it = files.find(number);
  if (it == files.end()) raiseVbError(52);
  // A file opened for reading cannot be printed to, nor the other way round. Callers say which
  // direction they need and can then use the file without a further check.
  if ((it->second.mode != 0) != forOutput) raiseVbError(54);  // "Bad file mode"
  return it->second;
}

Interpreter::Interpreter() {
  errObject = qx::com::makePtr<ErrObject>();
  // globalIndex maps a lower-case name to its position in globals, so the two must grow together.
  // Err is the first entry of both.
  globalIndex.emplace(QStringLiteral("err"), 0);
  globals.push_back(qx::com::toVariant(errObject));
  sinceYield.start();
}

Interpreter::~Interpreter() = default;

ModuleState* Interpreter::findModule(const QString& name) const {
  for (const auto& m : modules)
    if (m->ast->name.compare(name, Qt::CaseInsensitive) == 0) return m.get();
  return nullptr;
}

const Procedure* Interpreter::findProcedure(const ModuleState& m, const QString& name, int kinds) const {
  // Through the module's table of names: a module may hold many thousands of procedures.
  const Module& a = *m.ast;
  // The table is built on demand, so this works for a module that has not been bound. Among
  // procedures of one name, the first declared whose kind is in the mask is returned; the pointer
  // belongs to the module.
  Binder::buildDeclared(a);
  const QString key = name.toLower();
  for (auto it = a.declared.constFind(key); it != a.declared.cend() && it.key() == key; ++it)
    if (it->kind == Module::Declared::Proc && (kinds & (1 << a.procedures[it->index]->kind)))
      return a.procedures[it->index].get();
  return nullptr;
}

namespace {
// Builds the table of Enums and makes each declaration of an Enum's type a Long.
void buildEnumTypes(Interpreter& in) {
  if (in.enumTypesBuilt) return;
  in.enumTypes.clear();
  for (const auto& m : in.modules)
    for (int i = 0; i < int(m->ast->enums.size()); ++i) in.enumTypes.insert(m->ast->enums[i].name.toLower(), {m.get(), i});
  // The flag is set before the loops below because they call findEnum(), which calls this function
  // again. Set any later, the two would recurse without end.
  in.enumTypesBuilt = true;
  if (in.enumTypes.isEmpty()) return;
  for (const auto& m : in.modules) {
    auto fix = [&](TypeSpec& t) {
      // A declared type that names an Enum reaches this point as a class, and would be treated as
      // an object variable. Enum values are whole numbers, so it becomes a Long. This must happen
      // before variables get their initial values, which is why bind() and initModule() call this
      // function early.
      if (t.type == VType::Class && !t.isNew && in.findEnum(t.className.toLower(), *m)) t.type = VType::Long;
    };
    Module& a = *m->ast;
    for (VarDecl& v : a.vars) fix(v.type);
    for (ConstDecl& c : a.consts) fix(c.type);
    for (const auto& t : a.types)
      for (VarDecl& field : t->fields) fix(field.type);
    for (const auto& p : a.procedures) {
      for (Param& prm : p->params) fix(prm.type);
      for (VarDecl& l : p->locals) fix(l.type);
      for (ConstDecl& c : p->consts) fix(c.type);
      fix(p->returnType);
    }
  }
}
}  // namespace

const Interpreter::EnumRef* Interpreter::findEnum(const QString& key, const ModuleState& from) {
  buildEnumTypes(*this);
  const EnumRef* found = nullptr;
  // An Enum of the asking module wins even if it is private. Failing that, the first public one
  // met in another module is used.
  for (auto it = enumTypes.constFind(key); it != enumTypes.cend() && it.key() == key; ++it) {
    if (it->module == &from) return &*it;  // the module's own first
    if (!found && it->module->ast->enums[it->index].isPublic) found = &*it;
  }
  return found;
}

// Puts bound procedures back to their unbound state, so that names are looked up again at the next
// call. It is needed after a change of modules or the addition of a global name, as existing
// bindings may point at something that has been replaced or is now hidden by a nearer name.
void Interpreter::unbindAll() {
  moduleLevelNamesBuilt = false;
  enumTypesBuilt = false;
  for (const auto& m : modules)
    for (const auto& p : m->ast->procedures) {
      if (!p->bound) continue;
      p->bound = false;
      for (const Op& op : p->code) {
        unbindExpr(op.target.get());
        unbindExpr(op.a.get());
        unbindExpr(op.b.get());
        unbindExpr(op.c.get());
        for (const ExprPtr& x : op.list) unbindExpr(x.get());
        for (const auto& bs : op.redimBounds)
          for (const ExprPtr& x : bs) unbindExpr(x.get());
        for (const Op::Clause& c : op.cases) {
          unbindExpr(c.a.get());
          unbindExpr(c.b.get());
        }
      }
      for (const Param& prm : p->params) unbindExpr(prm.defaultValue.get());
      for (const VarDecl& d : p->locals)
        for (const Bound& b : d.bounds) {
          unbindExpr(b.lower.get());
          unbindExpr(b.upper.get());
        }
      for (const ConstDecl& c : p->consts) unbindExpr(c.value.get());
    }
}

namespace {
// Evaluates a constant's expression (literals, operators and other constants) outside any
// procedure's frame.
QVariant constantValue(Interpreter& in, ModuleState& m, const ConstDecl& c, const Procedure* owner) {
  Procedure scratch;
  scratch.module = m.ast.get();
  scratch.name = QStringLiteral("(declarations)");
  // A constant of a procedure can use the earlier constants of that procedure. One at module level
  // has no procedure, so an empty scratch one takes its place and only names at module level or
  // beyond are found.
  const Procedure& p = owner ? *owner : scratch;
  Binder b{in, p, m};
  // A constant may use only constants: bind with Option Explicit's strictness.
  std::function<void(const Expr*)> check = [&](const Expr* e) {
    if (!e) return;
    if (e->kind == Expr::Name) {
      b.name(*e, false);
      // Without Option Explicit, an unknown name would be bound as an implicit variable. That is
      // not a constant either, so it ends in this error too.
      if (e->binding != Binding::Const)
        throw CompileError(QStringLiteral("Constant expression required"), m.ast->name, c.line, 0);
    } else if (e->kind != Expr::Literal && e->kind != Expr::Unary && e->kind != Expr::Binary) {
      throw CompileError(QStringLiteral("Constant expression required"), m.ast->name, c.line, 0);
    }
    if (e->kind == Expr::Binary) {
      BinOp op;
      binOpOf(e->name, op);
      e->index = int(op);
    }
    check(e->base.get());
    check(e->right.get());
  };
  check(c.value.get());
  b.expr(c.value.get());  // what the operands are known to be, for the comparisons
  // The frame has no storage for locals. That is enough here, since the check above has let
  // through only literals, operators and names bound to constants.
  Frame f;
  f.proc = &p;
  f.mod = &m;
  Eval ev{in, f};
  try {
    QVariant v = ev.eval(*c.value);
    return c.type.type == VType::Variant ? v : coerce(c.type.type, v);
  } catch (const ComError& e) {
    // A constant is worked out when the code is read: its faults are compile errors.
    throw CompileError(e.description(), m.ast->name, c.line, 0);
  }
}
}  // namespace

QVariant moduleInitialValue(Interpreter& in, ModuleState& m, const VarDecl& d);

void Interpreter::initModule(ModuleState& m) {
  if (m.initialized) return;
  buildEnumTypes(*this);
  // Set before the constants are worked out. Constants of two modules may refer to each other, and
  // binding such a name initialises the other module; without the flag the two would call each
  // other endlessly.
  m.initialized = true;
  // The list gets its full size first, because constants that refer to one another bind to the
  // addresses of its elements.
  m.constValues.assign(m.ast->consts.size(), QVariant());
  for (size_t i = 0; i < m.ast->consts.size(); ++i) m.constValues[i] = constantValue(*this, m, m.ast->consts[i], nullptr);
  // Variables of a class module are made for each object in newInstance(); only the constants are
  // shared. In a standard module the variables follow the constants, since array bounds may use
  // those.
  if (m.ast->isClass) return;
  m.vars.clear();
  for (const VarDecl& d : m.ast->vars) {
    QVariant v = moduleInitialValue(*this, m, d);
    if (d.type.isArray) {
      v = QVariant::fromValue(qx::com::SafeArray());  // a dynamic array holds no elements yet
      if (!d.bounds.empty()) {
        std::vector<std::pair<int, int>> bounds;
        for (const Bound& b : d.bounds) {
          ConstDecl lo, hi;
          auto eval = [&](const ExprPtr& e) {
            ConstDecl c;
            c.line = d.line;
            // constantValue() expects a ConstDecl that owns its expression, so the bound's
            // expression is lent to a temporary one. It must be released on both paths before c is
            // destroyed, or the module's own expression tree would be deleted with it.
            c.value.reset(const_cast<Expr*>(e.get()));
            QVariant r;
            try {
              r = constantValue(*this, m, c, nullptr);
            } catch (...) {
              (void)c.value.release();
              throw;
            }
            (void)c.value.release();
            return qx::vb::CLng(r);
          };
          bounds.emplace_back(b.lower ? eval(b.lower) : m.ast->optionBase, eval(b.upper));
        }
        try {
          v = QVariant::fromValue(makeArray(bounds, defaultValue(d.type.type)));
        } catch (const ComError& e) {
          throw CompileError(e.description(), m.ast->name, d.line, 0);
        }
      }
    }
    // One entry is added per declaration, in order, so an index into the module's declarations is
    // also the index of the value. Bindings depend on that.
    m.vars.push_back(v);
  }
}

void Interpreter::bind(const Procedure& p, ModuleState& m) {
  if (p.bound) return;
  buildEnumTypes(*this);
  // The module's constants and variables must exist before the names in the procedure are bound to
  // them.
  initModule(m);
  auto& proc = const_cast<Procedure&>(p);
  // The result variable is a local without a parameter or Dim behind it, added before the
  // constants and the body are bound so that the procedure's name finds it. The slot is kept after
  // unbinding, hence the test that stops a second one from being added.
  if ((p.kind == Procedure::Function || p.kind == Procedure::PropertyGet) && p.resultSlot < 0) {
    VarDecl d;
    d.name = p.name;
    d.type = p.returnType;
    proc.locals.push_back(std::move(d));
    proc.resultSlot = int(proc.locals.size()) - 1;
  }
  proc.constValues.assign(p.consts.size(), QVariant());
  for (size_t i = 0; i < p.consts.size(); ++i) proc.constValues[i] = constantValue(*this, m, p.consts[i], &p);
  Binder{*this, p, m}.run();
  // Static locals start afresh (in place: a running frame may point at them); their list is
  // made at the first run that meets one (most procedures have none, and a list for every
  // procedure cost an allocation each).
  for (QVariant& v : proc.statics) v = QVariant();
  // Set last: if a name cannot be resolved, the exception leaves the procedure unbound and the
  // next call tries again.
  proc.bound = true;
}

namespace {
// The Type a declaration names (in its module, else a public one of another), or null.
const TypeDef* userType(Interpreter& in, const Module& own, const TypeSpec& t) {
  // A type name in a declaration may be taken for a class when it is read, so both kinds are
  // looked up among the Types.
  if (t.type != VType::User && t.type != VType::Class) return nullptr;
  for (const auto& u : own.types)
    if (u->name.compare(t.className, Qt::CaseInsensitive) == 0) return u.get();
  for (const auto& m : in.modules)
    for (const auto& u : m->ast->types)
      if (u->isPublic && u->name.compare(t.className, Qt::CaseInsensitive) == 0) return u.get();
  return nullptr;
}

QVariant initialValue(Interpreter& in, Frame& f, const VarDecl& d);

// A fresh value of a Type: its fields by lower-case name, the type's name under "".
QVariant userValue(Interpreter& in, Frame& f, const TypeDef& t, int depth = 0) {
  if (depth > 16) raiseVbError(28);
  QVariantMap map;
  map.insert(QString(), t.name);
  // A field can itself be a record or an array, so building one value goes down through
  // initialValue() again. The keys are lower-case because member() and memberRef() look fields up
  // that way.
  for (const VarDecl& field : t.fields) map.insert(field.name.toLower(), initialValue(in, f, field));
  return map;
}

QVariant initialValue(Interpreter& in, Frame& f, const VarDecl& d) {
  const TypeDef* ut = userType(in, *f.proc->module, d.type);
  if (!d.type.isArray && ut) return userValue(in, f, *ut);
  if (!d.type.isArray) return defaultValue(d.type.type);
  if (d.bounds.empty()) return QVariant::fromValue(qx::com::SafeArray());  // a dynamic array holds no elements yet
  // A fixed local array has its bounds evaluated in the running frame, and a missing lower bound
  // takes Option Base.
  Eval ev{in, f};
  std::vector<std::pair<int, int>> bounds;
  for (const Bound& b : d.bounds)
    bounds.emplace_back(b.lower ? qx::vb::CLng(ev.eval(*b.lower)) : f.proc->module->optionBase,
                        qx::vb::CLng(ev.eval(*b.upper)));
  // An array of records is filled with copies of one fresh record. They share their data until one
  // is written to, when Qt separates it, so elements do not affect each other.
  return QVariant::fromValue(makeArray(bounds, ut ? userValue(in, f, *ut) : defaultValue(d.type.type)));
}
}  // namespace

QVariant moduleInitialValue(Interpreter& in, ModuleState& m, const VarDecl& d) {
  // initialValue() and its helpers need a frame with a procedure to find the module. At module
  // level there is none, so an empty procedure stands in. For an array this gives just the element
  // default, which initModule() replaces.
  Procedure scratch;
  scratch.module = m.ast.get();
  Frame f;
  f.proc = &scratch;
  f.mod = &m;
  if (const TypeDef* ut = d.type.isArray ? nullptr : userType(in, *m.ast, d.type)) return userValue(in, f, *ut);
  return defaultValue(d.type.type);
}

QVariant Interpreter::invoke(const Procedure& p, ModuleState& m, ClassInstance* me, QVariant* const* argv,
                             const qx::com::SafeArray* paramArray) {
  DepthGuard guard(*this);
  // Binding can add locals, such as the result variable or implicit ones, so it has to come before
  // the frame is sized from p.locals.
  bind(p, m);
  Frame f;
  f.proc = &p;
  f.mod = &m;
  f.me = me;
  f.line = p.line;
  const qsizetype n = qsizetype(p.locals.size());
  // The storage is sized once and not grown afterwards, as refs points into it. A slot's ref
  // either leads to this storage, to a static or to a variable of the caller.
  f.storage.resize(n);
  f.refs.resize(n);
  f.temps.resize(p.withSlots);
  f.withRefs.resize(p.withSlots);
  std::fill(f.withRefs.begin(), f.withRefs.end(), nullptr);
  // The procedure may release the last outside reference to its own object, for example by setting
  // a variable to Nothing; this one keeps it alive until the call returns.
  qx::com::Ptr<qx::com::Object> keep(me);
  const size_t params = p.params.size();
  try {
    // Parameters take the first slots in order, so argument i belongs to local i.
    for (size_t i = 0; i < params; ++i) {
      const Param& prm = p.params[i];
      f.refs[i] = &f.storage[i];
      if (prm.paramArray) {
        f.storage[i] = QVariant::fromValue(paramArray ? *paramArray : qx::com::SafeArray(QVariantList()));
        continue;
      }
      QVariant* a = argv[i];
      // Null and the missing value are treated alike. An omitted optional parameter gets its
      // written default, or else the default of its type; a plain Variant keeps the missing value,
      // so the script can still tell that it was left out.
      if (!a || qx::com::isMissing(*a)) {
        if (!prm.optional) raiseVbError(449);  // "Argument not optional"
        if (prm.defaultValue) {
          Eval ev{*this, f};
          f.storage[i] = coerce(prm.type.type, ev.eval(*prm.defaultValue));
        } else {
          f.storage[i] = prm.type.type == VType::Variant && !prm.type.isArray ? qx::com::missing()
                                                                               : defaultValue(prm.type.type);
        }
        continue;
      }
      if (prm.type.isArray) {
        if (!qx::com::isArray(*a)) raiseVbError(13);
        // A ByRef array is shared with the caller, so ReDim and changes to elements inside the
        // procedure reach the caller's variable. ByVal takes a copy.
        if (!prm.byVal) f.refs[i] = a;
        else f.storage[i] = *a;
        continue;
      }
      if (prm.byVal) {
        f.storage[i] = coerce(prm.type.type, *a);
        continue;
      }
      if (prm.type.type == VType::Variant) {
        f.refs[i] = a;
        continue;
      }
      // A typed ByRef parameter shares the caller's variable when it holds that type.
      QVariant c = coerce(prm.type.type, *a);
      if (c.metaType() == a->metaType()) f.refs[i] = a;
      else f.storage[i] = std::move(c);
    }
    for (qsizetype i = qsizetype(params); i < n; ++i) {
      const VarDecl& d = p.locals[i];
      if (d.isStatic) {
        auto& statics = p.statics;
        // All slots at once: the frame keeps pointers into the list.
        if (statics.size() < size_t(n)) statics.resize(size_t(n));
        // A typed static is invalid until the first call has given it its initial value; later
        // calls find it valid and keep it. A Variant static needs no such step, as empty is its
        // proper start.
        if (!statics[i].isValid() && (d.type.type != VType::Variant || d.type.isArray))
          statics[i] = initialValue(*this, f, d);
        f.refs[i] = &statics[i];
        continue;
      }
      f.refs[i] = &f.storage[i];
      f.storage[i] = initialValue(*this, f, d);
    }
  } catch (const ComError& e) {
    // Errors while the arguments are taken over arise before the procedure's code runs, so its own
    // On Error cannot catch them. They go to the caller, marked with the line of the declaration
    // unless they already have a position.
    if (dynamic_cast<const ScriptError*>(&e)) throw;
    throw ScriptError(e, m.ast->name, p.name, p.line);
  }
  Runner(*this, f).run();
  // A procedure that dealt with errors leaves Err clean for its caller. One without On Error
  // leaves Err alone, so a helper called from an error handler does not wipe the error being
  // examined.
  if (f.onError || f.handling) qx::com::Err().Clear();
  if (p.resultSlot < 0) return QVariant();
  // The frame ends here: a result held in its own storage is moved out rather than copied.
  QVariant* result = f.refs[p.resultSlot];
  return result == &f.storage[p.resultSlot] ? std::move(*result) : *result;
}

QVariant Interpreter::invokeLateBound(const Procedure& p, ModuleState& m, ClassInstance* me, QVariant* const* argv,
                                      int argc, const QVariant* value) {
  const size_t n = p.params.size();
  const bool hasParamArray = n > 0 && p.params.back().paramArray;
  // Counts the parameters filled one to one: without the last one when a value is assigned, and
  // without the ParamArray. With (a, b, value) and an assignment, fixed is 2.
  const size_t fixed = (value ? n - 1 : n) - (hasParamArray ? 1 : 0);
  // Too many arguments are an error here. Too few are not: their entries stay null, and invoke()
  // uses a default or raises the error.
  if (size_t(argc) > fixed && !hasParamArray) throw ComError(qx::com::DISP_E_BADPARAMCOUNT);
  QVarLengthArray<QVariant*, 8> mapped(qsizetype(n), nullptr);
  qx::com::SafeArray rest;
  for (int i = 0; i < argc; ++i) {
    if (size_t(i) < fixed) mapped[i] = argv[i];
    else rest.values << *argv[i];
  }
  rest.bounds = {{0, int(rest.values.size())}};
  // The assigned value is copied because it is passed by pointer and a ByRef parameter could
  // otherwise change a value that the caller handed over as const.
  QVariant v = value ? *value : QVariant();
  if (value) mapped[n - 1] = &v;
  return invoke(p, m, me, mapped.data(), hasParamArray ? &rest : nullptr);
}

qx::com::Ptr<ClassInstance> Interpreter::newInstance(ModuleState& m) {
  initModule(m);
  // The instance holds a shared pointer to the interpreter, so an object that the host keeps
  // remains usable after the Project is gone. This requires the interpreter itself to be owned by
  // a shared_ptr.
  qx::com::Ptr<ClassInstance> o(new ClassInstance(shared_from_this(), &m));
  for (const VarDecl& d : m.ast->vars) {
    Frame f;
    Procedure scratch;
    scratch.module = m.ast.get();
    f.proc = &scratch;
    f.mod = &m;
    // The values are added in the order of the declarations, since instance variables are bound by
    // index. They must be complete before Class_Initialize runs, as it may use them.
    o->vars.push_back(initialValue(*this, f, d));
  }
  if (const Procedure* init = findProcedure(m, QStringLiteral("Class_Initialize"), 1 << Procedure::Sub))
    invoke(*init, m, o.get(), nullptr, nullptr);
  return o;
}

QVariant Interpreter::createNew(const QString& className) {
  // Classes of the project come first, so a script class called Collection hides the built-in one.
  // Other names that are not known here give error 429.
  if (ModuleState* m = findModule(className); m && m->ast->isClass)
    return qx::com::toVariant(newInstance(*m));
  if (className.compare(QLatin1String("Collection"), Qt::CaseInsensitive) == 0)
    return qx::com::toVariant(qx::com::makePtr<qx::com::Collection>());
  if (className.compare(QLatin1String("Dictionary"), Qt::CaseInsensitive) == 0)
    return qx::com::toVariant(qx::com::createObject(QStringLiteral("Scripting.Dictionary")));
  throw ComError(429, QString(), className);
}

void Interpreter::yieldNow() {
  // The timer restarts before the host gets control, so script code started from within the
  // handler does not yield again at once. Event processing can indeed start another run, which is
  // why Project::run() counts nested runs.
  sinceYield.restart();
  if (yieldHandler) yieldHandler();
  else if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

void Interpreter::doEvents() { yieldNow(); }

void Interpreter::print(const QString& text, bool newline) {
  if (!newline) {
    // The text replaces the pending one instead of being added to it, because Runner::print() has
    // already put the earlier part in front.
    pendingPrint = text;
    return;
  }
  if (printHandler) printHandler(text);
}

// ---- class instances --------------------------------------------------------------------------

ClassInstance::ClassInstance(std::shared_ptr<Interpreter> interpreter, ModuleState* m)
    : in(std::move(interpreter)), mod(m) {}

ClassInstance::~ClassInstance() {
  // Runs the script's own clean-up while the instance variables still exist. Nothing may escape
  // from a destructor, or the program would be ended, so script errors are reported and other
  // exceptions are dropped.
  if (const Procedure* term = in->findProcedure(*mod, QStringLiteral("Class_Terminate"), 1 << Procedure::Sub)) {
    try {
      in->invoke(*term, *mod, this, nullptr, nullptr);
    } catch (const ComError& e) {
      qx::com::reportEventError(QStringLiteral("Class_Terminate"), e);
    } catch (...) {
    }
  }
}

bool ClassInstance::hasDynamicMember(const QString& name) const {
  // An empty name means the class's default member; a class without one has nothing to offer and
  // the answer is false.
  const QString n = name.isEmpty() ? mod->ast->defaultMember : name;
  if (n.isEmpty()) return false;
  for (const auto& p : mod->ast->procedures)
    if (p->isPublic && p->name.compare(n, Qt::CaseInsensitive) == 0) return true;
  for (const VarDecl& v : mod->ast->vars)
    if (v.isPublic && v.name.compare(n, Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool ClassInstance::invokeDynamic(const QString& name, CallKind kind, QVariant* const* argv, int argc,
                                  const QVariant* value, QVariant& result) {
  // Gives outside callers access to the public members of a script class. Variables are tried
  // before procedures. False means that no such member exists and leaves the error to the caller,
  // while a member that was found but misused throws.
  const QString n = name.isEmpty() ? mod->ast->defaultMember : name;
  if (n.isEmpty()) return false;
  const bool put = kind == CallKind::Put || kind == CallKind::PutRef;
  for (size_t i = 0; i < mod->ast->vars.size(); ++i) {
    const VarDecl& v = mod->ast->vars[i];
    if (!v.isPublic || v.name.compare(n, Qt::CaseInsensitive) != 0) continue;
    if (put) {
      if (argc) throw ComError(qx::com::DISP_E_BADPARAMCOUNT);
      vars[i] = v.type.isArray ? *value : coerce(v.type.type, *value);
      // A WithEvents variable can also be assigned from outside, so the events have to be
      // connected here just as in assignName().
      if (v.withEvents) hookEvents(*this, v.name, vars[i]);
      result = QVariant();
    } else if (argc) {
      if (!qx::com::isArray(vars[i])) throw ComError(qx::com::DISP_E_BADPARAMCOUNT);
      QList<int> index;
      for (int k = 0; k < argc; ++k) index << qx::vb::CLng(*argv[k]);
      const auto& a = *static_cast<const qx::com::SafeArray*>(vars[i].constData());
      const qsizetype pos = a.offset(index);
      if (pos < 0) raiseVbError(9);
      result = a.values[pos];
    } else {
      result = vars[i];
    }
    return true;
  }
  int kinds = kKindsCallable;
  if (kind == CallKind::Put) kinds = 1 << Procedure::PropertyLet;
  if (kind == CallKind::PutRef) kinds = (1 << Procedure::PropertySet) | (1 << Procedure::PropertyLet);
  const Procedure* p = nullptr;
  // Set on a property prefers the Property Set and falls back on a Property Let of the same name.
  // Asking for both at once would return whichever is declared first.
  if (kind == CallKind::PutRef) p = in->findProcedure(*mod, n, 1 << Procedure::PropertySet);
  if (!p) p = in->findProcedure(*mod, n, kinds);
  if (!p || !p->isPublic) return false;
  // The call may drop the last other reference to this object, so one is held until the result has
  // been stored.
  qx::com::Ptr<qx::com::Object> keep(this);
  result = in->invokeLateBound(*p, *mod, this, argv, argc, put ? value : nullptr);
  return true;
}

// ---- Project ------------------------------------------------------------------------------------

struct Project::Impl {
  // Shared, because class instances and a run in progress hold the interpreter too and may outlast
  // the Project.
  std::shared_ptr<Interpreter> in = std::make_shared<Interpreter>();
};

Project::Project() : d(std::make_shared<Impl>()) {}
Project::~Project() = default;

QString Project::addModule(const QString& text, const QString& name, bool isClass) {
  // The text is parsed before anything is changed, so a syntax error leaves the project with its
  // old modules.
  std::unique_ptr<Module> ast = parseModule(text, name.isEmpty() ? QStringLiteral("Module1") : name, isClass);
  auto state = std::make_unique<ModuleState>();
  const QString moduleName = ast->name;
  state->ast = std::move(ast);
  Interpreter& in = *d->in;
  for (auto it = in.modules.begin(); it != in.modules.end(); ++it)
    if ((*it)->ast->name.compare(moduleName, Qt::CaseInsensitive) == 0) {
      // A replaced module is set aside, not deleted: existing class instances and running
      // procedures still point at it. The new module starts with a fresh state, so the values of
      // its variables are not carried over.
      in.removed.push_back(std::move(*it));
      in.modules.erase(it);
      break;
    }
  in.unbindAll();
  in.modules.push_back(std::move(state));
  return moduleName;
}

void Project::removeModule(const QString& name) {
  Interpreter& in = *d->in;
  for (auto it = in.modules.begin(); it != in.modules.end(); ++it)
    if ((*it)->ast->name.compare(name, Qt::CaseInsensitive) == 0) {
      in.unbindAll();
      // As with a replacement, the module has to outlive the objects made from it, so it is moved
      // to the removed list.
      in.removed.push_back(std::move(*it));
      in.modules.erase(it);
      return;
    }
}

QStringList Project::modules() const {
  QStringList out;
  for (const auto& m : d->in->modules) out << m->ast->name;
  return out;
}

bool Project::isClassModule(const QString& name) const {
  const ModuleState* m = d->in->findModule(name);
  return m && m->ast->isClass;
}

void Project::compile() {
  // Binding otherwise happens at the first call. Doing it for the whole project brings out
  // undefined names before anything runs; it stops at the first CompileError, and procedures
  // already bound cost nothing.
  for (const auto& m : d->in->modules)
    for (const auto& p : m->ast->procedures) d->in->bind(*p, *m);
}

QList<ProcedureInfo> Project::procedures(const QString& module) const {
  QList<ProcedureInfo> out;
  for (const auto& m : d->in->modules) {
    // Without a module name the standard modules are listed and class modules are left out. A
    // class module's procedures are listed when it is named.
    if (module.isEmpty() ? m->ast->isClass : m->ast->name.compare(module, Qt::CaseInsensitive) != 0) continue;
    out.reserve(out.size() + qsizetype(m->ast->procedures.size()));
    for (const auto& p : m->ast->procedures) {
      ProcedureInfo i;
      i.module = m->ast->name;
      i.name = p->name;
      // The cast works only while both enums give the kinds the same numbers, so they have to be
      // changed together.
      i.kind = ProcedureInfo::Kind(p->kind);
      i.isPublic = p->isPublic;
      i.line = p->line;
      for (const Param& prm : p->params) {
        i.parameters << prm.name;
        if (!prm.optional && !prm.paramArray) ++i.requiredParameters;
      }
      out << i;
    }
  }
  return out;
}

QVariant Project::run(const QString& procedure, QVariantList& args) {
  Interpreter& in = *d->in;
  // "Module1.Main" is split at position 7 into the module and the procedure. A name without a dot,
  // or with one only at the start, is searched for as a whole.
  const qsizetype dot = procedure.lastIndexOf(u'.');
  const QString moduleName = dot > 0 ? procedure.left(dot) : QString();
  const QString procName = dot > 0 ? procedure.mid(dot + 1) : procedure;
  ModuleState* module = nullptr;
  const Procedure* proc = nullptr;
  for (const auto& m : in.modules) {
    if (m->ast->isClass) continue;
    if (!moduleName.isEmpty() && m->ast->name.compare(moduleName, Qt::CaseInsensitive) != 0) continue;
    // Without a module name only public procedures are considered, in the order of the modules.
    // Naming the module gives access to its private ones as well.
    if (const Procedure* p = in.findProcedure(*m, procName, kKindsCallable);
        p && (p->isPublic || !moduleName.isEmpty())) {
      module = m.get();
      proc = p;
      break;
    }
  }
  if (!proc) throw ComError(35, QStringLiteral("Sub or Function not defined: %1").arg(procedure));
  QVarLengthArray<QVariant*, 8> argv;
  // The script works on the elements of the caller's list, so changes to ByRef parameters are
  // visible in args after the run.
  for (QVariant& a : args) argv.push_back(&a);
  // The host may delete the Project while the script yields. This reference keeps the interpreter
  // alive, and as it is declared before `done`, it is released after it.
  auto keep = d->in;
  ++in.running;
  struct Done {
    Interpreter& in;
    ~Done() {
      // The flags are cleared when the outermost run ends. A nested run leaves them set, so a
      // request to end also reaches the script that was already running.
      if (--in.running == 0) {
        in.endRequested = false;
        in.breakRequested = false;
      }
    }
  } done{in};
  try {
    return in.invokeLateBound(*proc, *module, nullptr, argv.data(), int(argv.size()), nullptr);
  } catch (const EndSignal&) {
    // End stops the whole program, not just the nested run, so the signal is passed on until the
    // outermost run has it. There it counts as a normal finish without a result.
    if (in.running > 1) throw;
    in.files.clear();  // End closes every file
    return QVariant();
  }
}

QVariant Project::run(const QString& procedure) {
  QVariantList none;
  return run(procedure, none);
}

qx::com::Ptr<qx::com::Object> Project::createInstance(const QString& className) {
  ModuleState* m = d->in->findModule(className);
  // Only script classes can be made here; the built-in Collection and Dictionary are available to
  // scripts through createNew().
  if (!m || !m->ast->isClass) throw ComError(429, QString(), className);
  return d->in->newInstance(*m);
}

void Project::setGlobal(const QString& name, const QVariant& value) {
  Interpreter& in = *d->in;
  const QString key = name.toLower();
  // A known name keeps its position, and since bindings store the position, the new value is seen
  // without binding again.
  if (auto it = in.globalIndex.find(key); it != in.globalIndex.end()) {
    in.globals[it->second] = value;
    return;
  }
  in.globalIndex.emplace(key, int(in.globals.size()));
  in.globals.push_back(value);
  // A new name can change what existing code means, for instance by hiding a built-in function of
  // that name, so bound expressions have to be looked up again.
  in.unbindAll();
}

void Project::setPrintHandler(std::function<void(const QString&)> handler) { d->in->printHandler = std::move(handler); }
void Project::setMessageTitle(const QString& title) { d->in->messageTitle = title; }
void Project::setInputHandler(std::function<QString(const QString&, const QString&, const QString&)> handler) {
  d->in->inputHandler = std::move(handler);
}
void Project::setYieldHandler(std::function<void()> handler) { d->in->yieldHandler = std::move(handler); }
void Project::requestBreak() { d->in->breakRequested = true; }
void Project::requestEnd() {
  Interpreter& in = *d->in;
  // With nothing running there is nothing to end, and the flags would otherwise stay set and stop
  // the next run at its first statement.
  if (in.running == 0) return;
  // endRequested is set first because tick() reads it after it has seen breakRequested. In the
  // other order the request could be taken for a plain break and cleared.
  in.endRequested = true;
  in.breakRequested = true;
}
bool Project::isRunning() const { return d->in->running > 0; }

}  // namespace qx::vba
