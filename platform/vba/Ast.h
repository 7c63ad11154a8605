#pragma once
// The parsed form of a module: declarations, procedures, and each procedure's statements
// compiled to a flat list of operations (jumps for the control flow), so that GoTo, Exit and
// the error handler's Resume are plain jumps. Expressions stay trees; names are bound to their
// storage the first time a procedure runs (see Interpreter.cpp).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <memory_resource>
#include <vector>

namespace qx::vba {

struct Procedure;
struct Module;
struct TypeDef;

// A declared type.
enum class VType : quint8 { Variant, String, Long, Integer, Byte, Boolean, Single, Double, Currency, Date, Object, Class, User };

struct TypeSpec {
  VType type = VType::Variant;
  QString className;  // Class: the class name (Collection, a class module, ...); User: the type name
  bool isNew = false;   // As New
  bool isArray = false;  // declared with parentheses
  bool operator==(const TypeSpec&) const = default;
};

struct Expr;
// An expression's nodes live in their module's memory (Module::exprMemory): a module holds many
// thousands, and a heap block each made allocating and freeing them much of a parse's and a
// close's time. The end of a node runs its destructor; the module's end frees the memory of all.
struct ExprEnd {
  void operator()(Expr* e) const noexcept;
};
using ExprPtr = std::unique_ptr<Expr, ExprEnd>;

struct ArgExpr {
  ExprPtr expr;       // null: left out (f(1, , 3))
  QString name;       // named argument (name:=value)
  bool parenthesised = false;  // (x): passed by value
};

// What the code tells of an expression's type before it runs: a number (a numeric, Boolean or
// Date type), a text (String), or only the value will tell (Variant). The comparison operators
// treat a number and a text by it (filled at the first run).
enum class Known : quint8 { Variant, Number, Text };

// How a name resolved (cached on the node at the first run).
enum class Binding : quint8 {
  Unbound, Local, ModuleVar, InstanceVar, Const, Procedure, Builtin, Global, Implicit,
};

struct Expr {
  enum Kind : quint8 {
    Literal,   // value
    Name,      // name
    Member,    // base.name (base null: the innermost With target, withSlot)
    Call,      // base(args)   (also array indexing and default members)
    Unary,     // op base
    Binary,    // left op right (base, right)
    New,       // New className
    TypeOfIs,  // TypeOf base Is className
    Me,
  };
  Expr() = default;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;
  ~Expr() {
    if (literal) literal->~QVariant();
    if (argList) argList->~vector();
  }

  // The small members first, so that no padding sits between them (a module holds many
  // thousands of nodes).
  Kind kind = Literal;
  bool hasSuffix = false;
  bool paren = false;  // written in parentheses
  // Name binding (filled at the first run of the procedure).
  mutable Binding binding = Binding::Unbound;
  mutable bool variant = true;  // the value's type is known only when it runs
  mutable Known known = Known::Variant;
  int line = 0;
  int withSlot = -1;
  mutable int index = -1;
  QString name;  // Name/Member/New/TypeOfIs; operator text for Unary/Binary (lower case)
  // A literal's value, in the module's memory beside the node (see Parser::setValue): most
  // nodes are no literal, and a value held in each took a fifth of a node's size. Null: Empty.
  QVariant* literal = nullptr;
  const QVariant& value() const {
    static const QVariant empty;
    return literal ? *literal : empty;
  }
  // A call's arguments, beside the node in the module's memory (see Parser::argsOf): most
  // nodes are no call. Null: none.
  std::vector<ArgExpr>* argList = nullptr;
  const std::vector<ArgExpr>& args() const {
    static const std::vector<ArgExpr> none;
    return argList ? *argList : none;
  }
  ExprPtr base;
  ExprPtr right;
  mutable const void* target = nullptr;
  mutable const void* cache = nullptr;  // a call's procedure, found at its first run
};

inline void ExprEnd::operator()(Expr* e) const noexcept { e->~Expr(); }

struct Bound {
  ExprPtr lower;  // null: Option Base
  ExprPtr upper;
};

// A declared variable (module level or local).
struct VarDecl {
  QString name;
  TypeSpec type;
  std::vector<Bound> bounds;  // fixed bounds: Dim a(1 To 3)
  bool withEvents = false;
  bool isStatic = false;
  bool isPublic = false;
  int line = 0;
};

struct ConstDecl {
  QString name;
  TypeSpec type;
  ExprPtr value;
  bool isPublic = false;
  int line = 0;
};

// One operation of a procedure's code.
struct Op {
  enum Kind : quint8 {
    Assign,      // target = a   (set: Set target = a)
    CallStmt,    // evaluate a as a call
    Jump,        // to jump
    JumpFalse,   // if not a: to jump
    ForInit,     // target = a; limit b; step c; if out of range: to jump (slot: loop state)
    ForNext,     // step target; if in range: to jump
    ForEachInit, // items of a into slot; first into target or to jump
    ForEachNext, // next item into target and to jump, or on
    CaseSelect,  // slot = a
    CaseTest,    // if no clause of `cases` matches slot: to jump (mode: the index of its CaseSelect)
    WithEnter,   // with slot = a
    WithLeave,   // with slot = Empty
    ReDim,       // decls (targets with bounds), preserve
    Erase,       // targets in list
    Print,       // Debug.Print list (seps)
    OnError,     // mode: 0 GoTo 0, 1 Resume Next, 2 GoTo jump
    Resume,      // mode: 0 Resume, 1 Resume Next, 2 Resume label (jump)
    Exit,        // leave the procedure
    End,         // End: stop every macro
    Stop,        // Stop: error 18
    RaiseEvent,  // name(args in list)
    MidAssign,   // Mid(target, a, b) = c
    FileOpen,    // Open a For <mode> As #b  (mode: 0 Input, 1 Output, 2 Append)
    FileClose,   // Close #list (none: every file)
    FilePrint,   // Print #a, list (seps as Print); set: Write # instead
    FileInput,   // Input #a, list (targets); set: Line Input #a, target
    Nop,
  };
  Kind kind = Nop;
  bool set = false;
  bool preserve = false;
  int mode = 0;
  int line = 0;
  int lineNumber = 0;  // the last line number written at or before this operation (Erl), 0: none
  int jump = -1;
  int slot = -1;
  ExprPtr target, a, b, c;
  std::vector<ExprPtr> list;
  QString text;     // Print: separators after each item (';', ',' or ' '); RaiseEvent: the event name
  std::vector<std::vector<ExprPtr>> redimBounds;  // ReDim: lower/upper pairs per target
  struct Clause {
    int kind = 0;  // 0 value, 1 range (a To b), 2 Is <op> a, 3 Else
    QString op;
    ExprPtr a, b;
  };
  std::vector<Clause> cases;
};

// A procedure's local names (lower case) and their slots. Most procedures have a handful: they
// are searched in turn, and a hash is kept only for long lists (a hash costs an allocation of
// some 1.5 KB, for each procedure of a module).
class NameIndex {
 public:
  bool contains(const QString& key) const { return position(key) >= 0; }
  // The slot under key, or null.
  const int* find(const QString& key) const {
    const qsizetype i = position(key);
    return i < 0 ? nullptr : &m_items[size_t(i)].second;
  }
  // Adds key, or gives it the new slot when it is there.
  void insert(const QString& key, int slot) {
    if (const qsizetype i = position(key); i >= 0) {
      m_items[size_t(i)].second = slot;
      return;
    }
    m_items.emplace_back(key, slot);
    if (!m_hash.isEmpty()) {
      m_hash.insert(key, qsizetype(m_items.size()) - 1);
    } else if (m_items.size() > kSearched) {
      for (size_t i = 0; i < m_items.size(); ++i) m_hash.insert(m_items[i].first, qsizetype(i));
    }
  }

 private:
  static constexpr size_t kSearched = 16;
  std::vector<std::pair<QString, int>> m_items;
  QHash<QString, qsizetype> m_hash;  // name -> position in m_items, once there are more than kSearched

  qsizetype position(const QString& key) const {
    if (!m_hash.isEmpty()) return m_hash.value(key, -1);
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].first == key) return qsizetype(i);
    return -1;
  }
};

struct Param {
  QString name;
  TypeSpec type;
  bool byVal = false;
  bool optional = false;
  bool paramArray = false;
  ExprPtr defaultValue;
};

struct Procedure {
  enum Kind : quint8 { Sub, Function, PropertyGet, PropertyLet, PropertySet };
  Kind kind = Sub;
  QString name;
  bool isPublic = true;
  bool isStatic = false;  // Static Sub: every local kept
  int line = 0;
  int endLine = 0;
  std::vector<Param> params;
  TypeSpec returnType;
  std::vector<VarDecl> locals;   // parameters first, then Dim/Static; the result slot last
  std::vector<ConstDecl> consts;
  std::vector<Op> code;
  int withSlots = 0;  // With targets, Select values and loop states
  QHash<QString, int> labels;  // lower-case label -> op index
  NameIndex localIndex;  // lower-case name -> index in locals
  Module* module = nullptr;
  // Filled when the procedure first runs.
  mutable bool bound = false;
  mutable int resultSlot = -1;
  mutable std::vector<QVariant> statics;  // Static locals (index by local slot)
  mutable std::vector<QVariant> constValues;  // values of consts, in their order
};

struct TypeDef {
  QString name;
  std::vector<VarDecl> fields;
  bool isPublic = true;
};

struct EnumDef {
  QString name;
  std::vector<std::pair<QString, qint32>> members;
  bool isPublic = true;
};

struct Module {
  // The memory of the module's expression nodes; first, so that it goes after every node.
  std::unique_ptr<std::pmr::monotonic_buffer_resource> exprMemory =
      std::make_unique<std::pmr::monotonic_buffer_resource>();
  QString name;
  bool isClass = false;
  bool optionExplicit = false;
  bool compareText = false;
  bool isPrivate = false;  // Option Private Module
  int optionBase = 0;
  std::vector<VarDecl> vars;
  std::vector<ConstDecl> consts;
  std::vector<EnumDef> enums;
  std::vector<std::unique_ptr<TypeDef>> types;
  std::vector<std::unique_ptr<Procedure>> procedures;
  QStringList events;  // class modules: Event declarations
  QHash<QString, QVariant> attributes;  // header lines: Attribute VB_Name = "x"
  QString defaultMember;  // class modules: the procedure marked VB_UserMemId = 0

  // The module-level declarations by lower-case name, in the order a lookup tries them
  // (variables, constants, enum members, procedures); built on the first lookup.
  struct Declared {
    enum Kind : quint8 { Var, Const, EnumMember, Proc } kind;
    int index;   // into vars, consts, enums or procedures
    int member;  // enum members: the member's index
  };
  mutable QMultiHash<QString, Declared> declared;
  mutable bool declaredBuilt = false;
};

}  // namespace qx::vba
