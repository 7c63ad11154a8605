#pragma once
// Internals of the interpreter shared by its units: operators, conversions to declared
// types, and the built-in functions.
#include "platform/vba/Ast.h"
#include "platform/vba/Vba.h"

#include <QHashFunctions>
#include <QVariant>

namespace qx::vba {

// A hash of the short (lower-case) names the binder looks up for every name it meets: FNV-1a
// over the UTF-16 units, far cheaper than Qt's string hash for them, started from the
// process's random hash seed so that a crafted file cannot count on names that collide.
struct NameHash {
  size_t operator()(QStringView name) const noexcept {
    static const size_t basis = 1469598103934665603ull ^ size_t(QHashSeed::globalSeed());
    size_t h = basis;
    for (const QChar c : name) h = (h ^ c.unicode()) * 1099511628211ull;
    return h ^ (h >> 29);
  }
  size_t operator()(const QString& name) const noexcept { return (*this)(QStringView(name)); }
};

enum class BinOp : quint8 {
  Add, Sub, Mul, Div, IntDiv, Mod, Pow, Concat, Eq, Ne, Lt, Gt, Le, Ge, Like, Is, And, Or, Xor, Eqv, Imp,
};
// The operator of an Expr's text ("+", "mod", ...); false when there is none.
bool binOpOf(const QString& text, BinOp& op);

// VB's operators over values (objects are taken by their default member before this).
// promote: a whole-number result too large for its type widens (Variant operands) instead of
// raising 6 (operands whose types are fixed when the code is read: literals, typed variables).
// knownA, knownB: what the code declares of the operands. A comparison of a number with a text
// compares numbers when the number's side is declared numeric (13 when the text is no number),
// texts when the text's side is declared String and the number's a Variant, and else (two
// Variants) puts the number first.
QVariant binary(BinOp op, const QVariant& a, const QVariant& b, bool compareText, bool promote = false,
                Known knownA = Known::Variant, Known knownB = Known::Variant);
QVariant negate(const QVariant& a, bool promote = false);
QVariant logicalNot(const QVariant& a);
// The value of a condition (If, While, ...): Null and Empty are False.
bool truth(const QVariant& v);
// VB's Like: ? * # [list] [!list], ignoring case under Option Compare Text.
bool like(const QString& text, const QString& pattern, bool compareText);

// The value converted for a variable of the declared type (6, 13, 94 as VB raises them).
QVariant coerce(VType type, const QVariant& v);
// The value a fresh variable of the type holds.
QVariant defaultValue(VType type);
// VB's TypeName and VarType of a value.
QString typeName(const QVariant& v);
int varType(const QVariant& v);

class Interpreter;
struct Frame;
struct CallContext {
  Interpreter& in;
  bool compareText;
  const Frame& frame;  // the calling procedure's
};

// A built-in function or statement: args are the values given (Missing for left out ones).
using BuiltinFn = QVariant (*)(CallContext& cx, QVariantList& args);
struct Builtin {
  const char* name;
  int minArgs;
  int maxArgs;  // -1: any number
  BuiltinFn fn;
};
// The built-in of a name given in lower case (the binder has it folded already; a trailing $
// ignored), or null.
const Builtin* findBuiltin(QStringView lowerName);
// A path given to the file statements: not empty, no NUL (52); '\' taken as '/'.
QString checkedPath(const QString& path);

// The constants the language defines (vbCrLf, vbYes, ...); false when the name is none.
bool findConstant(const QString& name, QVariant& value);

}  // namespace qx::vba
