/*
 * Turns the text of one VBA module into a Module: declarations, plus a flat list of operations for
 * each procedure. The constructor tokenizes the whole text, then run() reads the header and the
 * declarations by recursive descent with a single cursor, pos. Statements append Op records to the
 * current procedure, and control flow becomes jumps between indices in that list, filled in once
 * the target is known. Expressions become trees whose nodes lie in the module's own memory, so
 * they must not outlive it. Any syntax error throws CompileError, which abandons the whole parse.
 */
#include "platform/vba/Parser.h"

#include "platform/com/Object.h"
#include "platform/vba/Errors.h"
#include "platform/vba/Lexer.h"
#include "platform/vba/Runtime.h"

#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace qx::vba {

namespace {

class Parser {
 public:
  // Takes over this thread's spare token buffer, which leaves the spare empty. If tokenize()
  // throws, the destructor does not run and the buffer is simply freed, so the next parse starts
  // with an empty one. Errors from tokenize() carry the name passed in, since VB_Name has not been
  // read yet.
  Parser(const QString& text, const QString& name, bool isClass) : moduleName(name), toks(std::move(spareTokens())) {
    tokenize(text, name, toks);
    mod = std::make_unique<Module>();
    mod->name = name;
    mod->isClass = isClass;
  }

  ~Parser() {
    // Keep the token buffer of a module of usual size for the next parse on this thread: its
    // memory is then mapped and warm already.
    toks.clear();
    // The limit is on capacity, not on the number of tokens just read, so one huge module does not
    // leave its memory held by the thread.
    if (toks.capacity() <= kSpareTokens) spareTokens() = std::move(toks);
  }

  // Works once per Parser: the module is moved out at the end, and fail() and the node allocators
  // need it.
  std::unique_ptr<Module> run() {
    header();
    while (!at(Token::End)) {
      if (eatLineEnd()) continue;
      declaration();
    }
    return std::move(mod);
  }

 private:
  // ---- tokens ----
  const Token& cur() const { return toks[pos]; }
  // Clamped to the last token, so looking ahead near the end of the text yields that token again
  // instead of reading past the list.
  const Token& peek(int n = 1) const { return toks[std::min(pos + n, int(toks.size()) - 1)]; }
  bool at(Token::Kind k) const { return cur().kind == k; }
  bool atWord(const char* w) const { return cur().is(w); }
  bool atOp(const char* o) const { return cur().isOp(o); }
  bool atLineEnd() const { return at(Token::LineEnd) || at(Token::End); }
  // The lexer gives both a newline and a ":" as LineEnd, told apart by the text. A one-line If and
  // the header need the true end of the line, while most statements stop at either.
  bool atRealLineEnd() const { return at(Token::End) || (at(Token::LineEnd) && equalsAscii(cur().text, "\n")); }
  // Stays on the last token instead of stepping past it, so cur() remains valid however often this
  // is called. The returned reference points into toks, which is not changed after construction;
  // callers keep such references while they read on.
  const Token& next() {
    const Token& t = toks[pos];
    if (pos + 1 < int(toks.size())) ++pos;
    return t;
  }
  // Moves the cursor only on a match, so callers can try several words in a row and fall through
  // to the next choice. eatOp() and eatLineEnd() work the same way.
  bool eatWord(const char* w) {
    if (!atWord(w)) return false;
    next();
    return true;
  }
  bool eatOp(const char* o) {
    if (!atOp(o)) return false;
    next();
    return true;
  }
  bool eatLineEnd() {
    if (!at(Token::LineEnd)) return false;
    next();
    return true;
  }
  // Reports the position of the cursor, which may already be past the token at fault. The module
  // name is the one from VB_Name once the header has set it.
  [[noreturn]] void fail(const QString& message) const {
    throw CompileError(message, mod->name, cur().line, cur().column);
  }
  [[noreturn]] void expected(const QString& what) const { fail(QStringLiteral("Expected: %1").arg(what)); }
  void expectWord(const char* w) {
    if (!eatWord(w)) expected(QLatin1String(w));
  }
  void expectOp(const char* o) {
    if (!eatOp(o)) expected(QLatin1String(o));
  }
  void endOfStatement() {
    if (!atLineEnd()) expected(QStringLiteral("end of statement"));
  }
  // Reserved words are refused, and the text is returned in the case it was written. Lookups
  // lower-case it themselves.
  QString identifier(const char* what = "identifier") {
    if (!at(Token::Name) || cur().reserved) expected(QLatin1String(what));
    return next().text;
  }
  // A construct outside the language (the lexer marks such names once per name).
  void rejectUnsupported() const {
    // A name with a type suffix is let through: the suffix makes it a different name from the
    // unsupported word.
    if (!at(Token::Name) || !cur().unsupported || !cur().suffix.isNull()) return;
    fail(QStringLiteral("'%1' is not supported").arg(QLatin1String(unsupportedWord(cur().text))));
  }

  // ---- module header ----
  void header() {
    // Reads header lines in whatever order they come and stops, without consuming it, at the first
    // token that belongs to none of them. An empty text ends here as well, and run() then returns
    // a module without declarations.
    for (;;) {
      if (eatLineEnd()) continue;
      // A VERSION line marks the text as a class even when the caller passed isClass as false.
      // This must be known before the declarations, because Event, WithEvents and Me are checked
      // against it.
      if (atWord("VERSION")) {
        mod->isClass = true;
        skipLine();
      } else if (atWord("BEGIN")) {
        while (!at(Token::End) && !(atWord("END") && peek().kind == Token::LineEnd)) skipLine();
        if (at(Token::End)) expected(QStringLiteral("END"));
        // The loop above stops on the END line itself, so one more line is skipped to leave the
        // block. Each skipLine() lands on the first token of a line, which is why END is looked
        // for only there.
        skipLine();
      } else if (atWord("Attribute")) {
        next();
        const QString key = identifier();
        if (key.compare(QLatin1String("VB_Name"), Qt::CaseInsensitive) == 0 && !atOp("=")) expected("=");
        expectOp("=");
        // Strings and numbers keep their value; a word such as True is kept as its text.
        QVariant v = at(Token::String) || at(Token::Number) ? next().value : QVariant(next().text);
        // From here on, errors name the module by its VB_Name instead of the name passed in.
        if (key.compare(QLatin1String("VB_Name"), Qt::CaseInsensitive) == 0) mod->name = v.toString();
        mod->attributes.insert(key, v);
        skipLine();
      } else {
        return;
      }
    }
  }
  // Passes over ":" as well, so several statements joined on one line are all skipped. The newline
  // is consumed too, unless the text ends first.
  void skipLine() {
    while (!atRealLineEnd()) next();
    if (!at(Token::End)) next();
  }

  // ---- declarations ----
  void declaration() {
    rejectUnsupported();
    if (atWord("Option")) {
      next();
      if (eatWord("Explicit")) mod->optionExplicit = true;
      else if (eatWord("Compare")) {
        if (eatWord("Text")) mod->compareText = true;
        else if (eatWord("Binary") || eatWord("Database")) mod->compareText = false;
        else expected(QStringLiteral("Binary or Text"));
      } else if (eatWord("Base")) {
        // next() moves past the number in the first comparison, so the second one, and the
        // assignment below, read it again at pos - 1.
        if (!at(Token::Number) || (next().value.toInt() != 0 && toks[pos - 1].value.toInt() != 1))
          expected(QStringLiteral("0 or 1"));
        mod->optionBase = toks[pos - 1].value.toInt();
      } else if (eatWord("Private")) {
        expectWord("Module");
        mod->isPrivate = true;
      } else {
        expected(QStringLiteral("Explicit, Compare, Base or Private Module"));
      }
      endOfStatement();
      return;
    }
    if (atWord("Attribute")) {
      skipLine();
      return;
    }
    // explicitScope records whether a scope word was written. It is needed later, because a bare
    // name after Public or Private declares a variable, while a bare name on its own is an error.
    // Dim counts as no scope word, but it goes straight to the variables.
    bool isPublic = !mod->isClass, explicitScope = false, isStatic = false;
    if (atWord("Public") || atWord("Global")) {
      next();
      isPublic = true;
      explicitScope = true;
    } else if (atWord("Private") || atWord("Dim")) {
      const bool dim = atWord("Dim");
      next();
      isPublic = false;
      explicitScope = !dim;
      if (dim) {
        moduleVars(false);
        return;
      }
    } else if (atWord("Friend")) {
      next();
      isPublic = true;
      explicitScope = true;
    }
    if (eatWord("Static")) isStatic = true;
    rejectUnsupported();
    if (atWord("Sub") || atWord("Function") || atWord("Property")) {
      // A procedure without a scope word is public even in a class module, where isPublic starts
      // as false.
      procedure(explicitScope ? isPublic : true, isStatic);
    } else if (eatWord("Const")) {
      constants(mod->consts, isPublic);
    } else if (eatWord("Enum")) {
      enumeration(isPublic);
    } else if (eatWord("Type")) {
      userType(isPublic);
    } else if (eatWord("Event")) {
      if (!mod->isClass) fail(QStringLiteral("Event is only valid in a class module"));
      mod->events << identifier();
      eventNames.insert(mod->events.back().toLower());
      if (atOp("(")) {
        // An event's parameters are checked for syntax and then dropped; only the event's name is
        // kept. parameters() writes to the Procedure it is given and not to proc, so this works
        // outside any procedure.
        Procedure dummy;
        parameters(dummy);
      }
      endOfStatement();
    } else if (explicitScope) {
      moduleVars(isPublic);
    } else {
      fail(QStringLiteral("Only declarations may stand outside a procedure"));
    }
  }

  // Reads a comma-separated list such as "a As Long, b(5)". Names are compared in lower case, so
  // "Total" and "total" clash.
  void moduleVars(bool isPublic) {
    do {
      VarDecl d = variable(true);
      d.isPublic = isPublic;
      const QString key = d.name.toLower();
      if (varNames.contains(key)) fail(QStringLiteral("Duplicate declaration in current scope"));
      varNames.insert(key);
      mod->vars.push_back(std::move(d));
    } while (eatOp(","));
    endOfStatement();
  }

  // A null suffix, meaning none was written, or a character not listed leaves the TypeSpec at its
  // defaults.
  TypeSpec suffixType(QChar s) const {
    TypeSpec t;
    switch (s.unicode()) {
      case '%': t.type = VType::Integer; break;
      case '&': t.type = VType::Long; break;
      case '$': t.type = VType::String; break;
      case '#': t.type = VType::Double; break;
      case '!': t.type = VType::Single; break;
      case '@': t.type = VType::Currency; break;
      default: break;
    }
    return t;
  }

  // Starts as Class and is overwritten when the name is a built-in type, so an unknown name is
  // taken for a class and is not an error here. The returned spec is new: callers that have
  // already seen "()" must save isArray and put it back.
  TypeSpec asType() {
    TypeSpec t;
    if (eatWord("New")) t.isNew = true;
    const QString n = identifier("type name");
    static const std::pair<const char*, VType> names[] = {
        {"Variant", VType::Variant}, {"String", VType::String}, {"Long", VType::Long},
        {"Integer", VType::Integer}, {"Byte", VType::Byte},     {"Boolean", VType::Boolean},
        {"Single", VType::Single},   {"Double", VType::Double}, {"Currency", VType::Currency},
        {"Date", VType::Date},       {"Object", VType::Object}};
    t.type = VType::Class;
    for (const auto& [word, type] : names)
      if (isWordNoCase(n, word)) t.type = type;
    if (isWordNoCase(n, "Decimal") || isWordNoCase(n, "LongLong") || isWordNoCase(n, "LongPtr"))
      fail(QStringLiteral("'%1' is not supported").arg(n));
    if (t.type == VType::Class) {
      t.className = n;
      while (eatOp(".")) t.className = identifier("type name");  // Library.Class
      // typeNames holds only the types completed above this point. A later type, or a field naming
      // the type still being read, comes out as Class with its name in className.
      if (typeNames.contains(n.toLower())) t.type = VType::User;
    }
    if (t.isNew && t.type != VType::Class) fail(QStringLiteral("Invalid use of New keyword"));
    // The length must be a number literal; it is read and not stored.
    if (t.type == VType::String && eatOp("*")) {  // fixed-length strings are plain strings here
      if (!at(Token::Number)) expected(QStringLiteral("number"));
      next();
    }
    return t;
  }

  // name[(bounds)] [As type]
  VarDecl variable(bool allowWithEvents) {
    VarDecl d;
    d.line = cur().line;
    if (allowWithEvents && eatWord("WithEvents")) {
      if (!mod->isClass) fail(QStringLiteral("Only valid in object module"));
      d.withEvents = true;
    }
    if (!at(Token::Name) || cur().reserved) expected(QStringLiteral("identifier"));
    const Token& n = next();
    d.name = n.text;
    d.type = suffixType(n.suffix);
    if (eatOp("(")) {
      d.type.isArray = true;
      if (!atOp(")")) {
        do {
          // Checked before the next bound is read, so four dimensions pass and a fifth fails.
          if (d.bounds.size() == 4) fail(QStringLiteral("Too many dimensions"));
          Bound b;
          ExprPtr first = expression();
          if (eatWord("To")) {
            b.lower = std::move(first);
            b.upper = expression();
          } else {
            b.upper = std::move(first);
          }
          d.bounds.push_back(std::move(b));
        } while (eatOp(","));
      }
      expectOp(")");
    }
    if (eatWord("As")) {
      // "x% As Long" names the type twice, so it is refused even when the two agree.
      if (!n.suffix.isNull()) fail(QStringLiteral("Type-declaration character does not match declared data type"));
      const bool arr = d.type.isArray;
      d.type = asType();
      d.type.isArray = arr;
      if (d.type.isNew && arr) fail(QStringLiteral("Invalid use of New keyword"));
    }
    if (d.withEvents && (d.type.type != VType::Class && d.type.type != VType::Object)) expected(QStringLiteral("object type"));
    return d;
  }

  void constants(std::vector<ConstDecl>& into, bool isPublic) {
    do {
      ConstDecl c;
      c.line = cur().line;
      const Token& n = next();
      if (n.kind != Token::Name || n.reserved) expected(QStringLiteral("identifier"));
      c.name = n.text;
      c.type = suffixType(n.suffix);
      if (eatWord("As")) c.type = asType();
      expectOp("=");
      c.value = expression();
      c.isPublic = isPublic;
      into.push_back(std::move(c));
    } while (eatOp(","));
    endOfStatement();
  }

  void enumeration(bool isPublic) {
    EnumDef e;
    e.name = identifier();
    e.isPublic = isPublic;
    endOfStatement();
    // Held in 64 bits so that counting on from 2147483647 does not overflow. The range check fires
    // only if another member then takes that next number; an enum that ends on the largest Long is
    // accepted.
    qint64 nextValue = 0;
    for (;;) {
      if (eatLineEnd()) continue;
      if (at(Token::End)) expected(QStringLiteral("End Enum"));
      if (atWord("End") && peek().is("Enum")) {
        next();
        next();
        break;
      }
      const QString name = identifier();
      if (eatOp("=")) {
        ExprPtr v = expression();
        // An explicit value also restarts the count: "A, B = 5, C" on three lines gives 0, 5 and
        // 6.
        nextValue = constantNumber(*v);
      }
      if (nextValue < INT32_MIN || nextValue > INT32_MAX) fail(QStringLiteral("Overflow"));
      e.members.emplace_back(name, qint32(nextValue));
      // enumMembers serves the whole module, so a later enum can use the members of an earlier
      // one. When two enums share a member name, the first value stays.
      if (!enumMembers.contains(name.toLower())) enumMembers.insert(name.toLower(), qint32(nextValue));
      ++nextValue;
      endOfStatement();
    }
    endOfStatement();
    mod->enums.push_back(std::move(e));
  }

  // The value of a constant expression of numbers and earlier enum members. Every value on the
  // way is a Long (Overflow otherwise), so that no step leaves the range of the arithmetic.
  qint64 constantNumber(const Expr& e) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused as
    // well. Since both operands are Longs, a product is at most 2^62 in size and fits into qint64
    // before it is checked.
    const auto asLong = [this](auto value) {
      if (!(value >= INT32_MIN && value <= INT32_MAX)) fail(QStringLiteral("Overflow"));
      return qint64(value);
    };
    if (e.kind == Expr::Literal && e.value().canConvert<double>()) return asLong(e.value().toDouble());
    if (e.kind == Expr::Unary && e.name == QLatin1String("-")) return asLong(-constantNumber(*e.base));
    if (e.kind == Expr::Binary) {
      const qint64 a = constantNumber(*e.base), b = constantNumber(*e.right);
      if (e.name == QLatin1String("+")) return asLong(a + b);
      if (e.name == QLatin1String("-")) return asLong(a - b);
      if (e.name == QLatin1String("*")) return asLong(a * b);
      // The bits of two Longs combined by "or" or "and" form a Long again, so these two need no
      // range check.
      if (e.name == QLatin1String("or")) return a | b;
      if (e.name == QLatin1String("and")) return a & b;
    }
    if (e.kind == Expr::Name)
      if (auto it = enumMembers.constFind(e.name.toLower()); it != enumMembers.constEnd()) return *it;
    // Thrown with the expression's line, because the cursor has already moved past the expression;
    // there is no column to give.
    throw CompileError(QStringLiteral("Constant expression required"), mod->name, e.line, 0);
  }

  void userType(bool isPublic) {
    auto t = std::make_unique<TypeDef>();
    t->name = identifier();
    t->isPublic = isPublic;
    endOfStatement();
    for (;;) {
      if (eatLineEnd()) continue;
      if (at(Token::End)) expected(QStringLiteral("End Type"));
      if (atWord("End") && peek().is("Type")) {
        next();
        next();
        break;
      }
      // Fields go through the same reader as variables, but WithEvents is not accepted.
      t->fields.push_back(variable(false));
      endOfStatement();
    }
    endOfStatement();
    // Entered only after End Type, so from the next declaration on asType() reports this name as
    // User.
    typeNames.insert(t->name.toLower());
    mod->types.push_back(std::move(t));
  }

  // ---- procedures ----
  void procedure(bool isPublic, bool isStatic) {
    auto p = std::make_unique<Procedure>();
    p->module = mod.get();
    p->isPublic = isPublic;
    p->isStatic = isStatic;
    p->line = cur().line;
    const char* endWord = "Sub";
    if (eatWord("Sub")) {
      p->kind = Procedure::Sub;
    } else if (eatWord("Function")) {
      p->kind = Procedure::Function;
      endWord = "Function";
    } else {
      expectWord("Property");
      endWord = "Property";
      if (eatWord("Get")) p->kind = Procedure::PropertyGet;
      else if (eatWord("Let")) p->kind = Procedure::PropertyLet;
      else if (eatWord("Set")) p->kind = Procedure::PropertySet;
      else expected(QStringLiteral("Get, Let or Set"));
    }
    const Token& n = next();
    if (n.kind != Token::Name || n.reserved) expected(QStringLiteral("identifier"));
    p->name = n.text;
    p->returnType = suffixType(n.suffix);
    // A Sub or Function shares its name with nothing; property procedures with other kinds.
    int& kinds = procedureKinds[p->name.toLower()];
    constexpr int kSubOrFunction = (1 << Procedure::Sub) | (1 << Procedure::Function);
    // Each name has one bit per kind. After "Property Get X", a "Property Let X" passes, a second
    // Get meets its own bit, and "Function X" fails because the name is taken at all. The last
    // test relies on Sub and Function coming before the property kinds in the enum.
    if ((kinds & (1 << p->kind)) || (kinds & kSubOrFunction) || (kinds && p->kind <= Procedure::Function))
      fail(QStringLiteral("Ambiguous name detected: %1").arg(p->name));
    kinds |= 1 << p->kind;
    proc = p.get();
    // Line numbers belong to one procedure, so operations before its first number carry 0.
    lineNumber = 0;
    if (atOp("(")) parameters(*p);
    if (eatWord("As")) {
      if (p->kind == Procedure::Sub || p->kind == Procedure::PropertyLet || p->kind == Procedure::PropertySet)
        expected(QStringLiteral("end of statement"));
      const bool arr = eatOp("(") && (expectOp(")"), true);
      p->returnType = asType();
      p->returnType.isArray = arr;
    }
    // Property Let and Set receive the assigned value as a parameter, so they need at least one.
    if ((p->kind == Procedure::PropertyLet || p->kind == Procedure::PropertySet) && p->params.empty())
      fail(QStringLiteral("Definitions of property procedures for the same property are inconsistent"));
    // Parameters become the first locals, in order, so parameter i has local index i. A Dim in the
    // body that repeats a parameter's name is then caught by addLocal().
    for (const Param& prm : p->params) addLocal(prm.name, prm.type, prm.name);
    endOfStatement();
    // Loops and labels do not reach across procedures.
    loops.clear();
    gotos.clear();
    // The operations go into a list kept from the procedure before, and then into one of their
    // exact number: growing each procedure's list from empty would allocate and move it often.
    p->code.swap(spareCode);
    // With no end words, statements() returns at the end of the text or at an End Sub, End
    // Function or End Property. Which of these it was is checked next, so a Sub closed by End
    // Function is refused.
    statements({});
    if (!(atWord("End") && peek().is(endWord))) expected(QStringLiteral("End %1").arg(QLatin1String(endWord)));
    // Room for the result's slot, added when the procedure is bound: growing the list then
    // would copy every local again.
    if (p->kind == Procedure::Function || p->kind == Procedure::PropertyGet) p->locals.reserve(p->locals.size() + 1);
    p->endLine = cur().line;
    next();
    next();
    endOfStatement();
    // Labels may stand below the jumps that name them, so jumps are resolved only now that the
    // whole body is read. A label right before End Sub has an index one past the last operation.
    for (const auto& [at, label] : gotos) {
      auto it = p->labels.constFind(label);
      if (it == p->labels.constEnd())
        throw CompileError(QStringLiteral("Label not defined"), mod->name, p->code[at].line, 0);
      p->code[at].jump = *it;
    }
    proc = nullptr;
    std::vector<Op> code;
    code.reserve(p->code.size());
    std::move(p->code.begin(), p->code.end(), std::back_inserter(code));
    p->code.clear();
    p->code.swap(spareCode);
    p->code = std::move(code);
    mod->procedures.push_back(std::move(p));
  }

  // The words before a name are accepted in one order only: Optional, then ByVal or ByRef, then
  // ParamArray. Adds to p.params alone; procedure() makes the locals from it.
  void parameters(Procedure& p) {
    expectOp("(");
    if (eatOp(")")) return;
    bool optionalSeen = false;
    QVarLengthArray<QString, 8> names;  // lower case; a list is few, a set would cost more
    do {
      Param prm;
      if (eatWord("Optional")) prm.optional = true;
      if (eatWord("ByVal")) prm.byVal = true;
      else eatWord("ByRef");
      if (eatWord("ParamArray")) prm.paramArray = true;
      const Token& n = next();
      if (n.kind != Token::Name || n.reserved) expected(QStringLiteral("identifier"));
      prm.name = n.text;
      prm.type = suffixType(n.suffix);
      if (eatOp("(")) {
        expectOp(")");
        prm.type.isArray = true;
      }
      if (eatWord("As")) {
        const bool arr = prm.type.isArray;
        prm.type = asType();
        prm.type.isArray = arr;
        if (prm.type.isNew) fail(QStringLiteral("Invalid use of New keyword"));
      }
      if (eatOp("=")) {
        if (!prm.optional) expected(QStringLiteral(")"));
        prm.defaultValue = expression();
      }
      // Once one parameter is Optional, those after it must be too, except for a closing
      // ParamArray.
      if (prm.optional) optionalSeen = true;
      else if (optionalSeen && !prm.paramArray) expected(QStringLiteral("Optional"));
      // Tested when a further parameter has been read, so a ParamArray in last place never reaches
      // this failure.
      if (!p.params.empty() && p.params.back().paramArray) fail(QStringLiteral("ParamArray must be the last parameter"));
      const QString key = prm.name.toLower();
      if (names.contains(key)) fail(QStringLiteral("Duplicate declaration in current scope"));
      names.push_back(key);
      p.params.push_back(std::move(prm));
    } while (eatOp(","));
    expectOp(")");
  }

  // Needs proc to be set. Returns the index of the new local, which stays valid as further locals
  // are added, while a reference into the list would not.
  int addLocal(const QString& name, const TypeSpec& type, const QString&) {
    const QString key = name.toLower();
    if (proc->localIndex.contains(key)) fail(QStringLiteral("Duplicate declaration in current scope"));
    VarDecl d;
    d.name = name;
    d.type = type;
    d.line = cur().line;
    proc->locals.push_back(std::move(d));
    const int i = int(proc->locals.size()) - 1;
    proc->localIndex.insert(key, i);
    return i;
  }

  // ---- statements ----
  Op& addOp(Op::Kind kind, int line) {
    Op op;
    op.kind = kind;
    op.line = line;
    op.lineNumber = lineNumber;
    proc->code.push_back(std::move(op));
    return proc->code.back();
  }
  // The index the next operation will get. It serves as the target for jumps to this place, and
  // here() - 1 is the operation just added.
  int here() const { return int(proc->code.size()); }

  // A node in the module's memory.
  ExprPtr newExpr() { return ExprPtr(new (mod->exprMemory->allocate(sizeof(Expr), alignof(Expr))) Expr()); }
  // A call's argument list, made beside its node in the module's memory at its first use (the
  // node's end destroys it).
  std::vector<ArgExpr>& argsOf(Expr& e) {
    if (!e.argList)
      e.argList = new (mod->exprMemory->allocate(sizeof(std::vector<ArgExpr>), alignof(std::vector<ArgExpr>)))
          std::vector<ArgExpr>();
    return *e.argList;
  }
  // A literal's value, beside its node in the module's memory (the node's end destroys it).
  void setValue(Expr& e, QVariant v) {
    if (e.literal) {
      *e.literal = std::move(v);
      return;
    }
    e.literal = new (mod->exprMemory->allocate(sizeof(QVariant), alignof(QVariant))) QVariant(std::move(v));
  }

  // Does the statement at the cursor start with one of the words ("End If", "Else", ...)?
  bool atTerminator(const std::vector<const char*>& ends) const {
    // Asked at every statement: split the two-word ends without allocating.
    for (const char* e : ends) {
      const char* sp = std::strchr(e, ' ');
      if (!sp) {
        if (cur().is(e)) return true;
        continue;
      }
      char first[32];
      const size_t n = std::min(size_t(sp - e), sizeof first - 1);
      std::memcpy(first, e, n);
      first[n] = 0;
      if (cur().is(first) && peek().is(sp + 1)) return true;
    }
    return false;
  }

  // Reads statements until one of the given ends, the end of the text, or the end of a procedure,
  // and leaves the cursor on it. Returning does not mean that a wanted end was found: a block
  // missing its End If also comes back at End Sub, so each caller checks what it stands on.
  void statements(const std::vector<const char*>& ends) {
    for (;;) {
      if (eatLineEnd()) continue;
      if (at(Token::End)) return;
      // Handled before the end words, so that a numbered line such as "100 End If" still closes
      // its block.
      if (at(Token::Number) && atLineStart()) {
        lineNumberLabel();
        continue;
      }
      if (atTerminator(ends)) return;
      if (atWord("End") && (peek().is("Sub") || peek().is("Function") || peek().is("Property"))) return;
      statement();
      if (!atLineEnd()) expected(QStringLiteral("end of statement"));
    }
  }

  // An open For or Do loop. exits holds the indices of the jumps made by Exit statements, filled
  // in when the loop's end is known.
  struct Loop {
    bool isFor;
    std::vector<int> exits;
  };

  void statement() {
    ++depth;
    // Blocks are read by recursion, one level for each nested statement, so this bounds the stack
    // used. The count is not restored on a throw, as the parser is then given up.
    if (depth > 100) fail(QStringLiteral("Statements nested too deeply"));
    statementBody();
    --depth;
  }

  // Reads one statement and leaves the cursor at its end, with the separator not consumed. The
  // order of the tests matters: labels and words with a fixed meaning come first, and what is left
  // at the bottom is an assignment or a call.
  void statementBody() {
    const int line = cur().line;
    rejectUnsupported();
    // The Error statement (not the Error function, which a statement cannot call).
    if (atWord("Error")) fail(QStringLiteral("'Error' is not supported"));
    // A label: "name:" at a statement's start.
    if (at(Token::Name) && peek().kind == Token::LineEnd && equalsAscii(peek().text, ":") &&
        !cur().reserved && cur().suffix.isNull() && !cur().is("Stop") && !cur().is("DoEvents") &&
        !cur().is("Randomize") && !cur().is("Beep")) {
      const QString label = next().text.toLower();
      if (proc->labels.contains(label)) fail(QStringLiteral("Duplicate label"));
      proc->labels.insert(label, here());
      return;
    }
    if (at(Token::Number)) expected(QStringLiteral("statement"));  // a line number starts its line
    // An end word that belongs to an open block is taken by statements() before this point, so any
    // of these seen here has no matching start.
    static const std::pair<const char*, const char*> strays[] = {
        {"Next", "Next without For"}, {"Loop", "Loop without Do"}, {"Wend", "Wend without While"},
        {"Else", "Else without If"}, {"ElseIf", "Else without If"}, {"Case", "Case without Select Case"}};
    for (const auto& [word, message] : strays)
      if (atWord(word)) fail(QLatin1String(message));
    if (atWord("End") && (peek().is("If") || peek().is("Select") || peek().is("With")))
      fail(QStringLiteral("End %1 without %1").arg(peek().text));
    if (atWord("Attribute") && peek().kind == Token::Name) {
      // Attribute Item.VB_UserMemId = 0: the default member of a class.
      next();
      const QString target = next().text;
      // Tokens are consumed as far as the condition matches, and the loop below drops the rest of
      // the line, so other attributes are ignored and cause no error.
      if (eatOp(".") && at(Token::Name) && next().text.compare(QLatin1String("VB_UserMemId"), Qt::CaseInsensitive) == 0 &&
          eatOp("=") && at(Token::Number) && next().value.toInt() == 0)
        mod->defaultMember = target;
      while (!atLineEnd()) next();
      return;
    }
    if (atWord("Dim") || atWord("Static")) {
      const bool isStatic = next().is("Static");
      do {
        VarDecl d = variable(false);
        // addLocal() checks the name and reserves the index; the full declaration with its bounds
        // and line then replaces the plain entry. In a Static procedure each Dim is static as
        // well.
        const int i = addLocal(d.name, d.type, d.name);
        d.isStatic = isStatic || proc->isStatic;
        proc->locals[i] = std::move(d);
      } while (eatOp(","));
      return;
    }
    if (eatWord("Const")) {
      std::vector<ConstDecl> cs;
      constantsInline(cs);
      for (ConstDecl& c : cs) {
        if (proc->localIndex.contains(c.name.toLower())) fail(QStringLiteral("Duplicate declaration in current scope"));
        proc->consts.push_back(std::move(c));
      }
      return;
    }
    if (atWord("Public") || atWord("Private") || atWord("Global"))
      fail(QStringLiteral("Invalid attribute in Sub or Function"));
    if (eatWord("If")) return ifStatement(line);
    if (atWord("Select") && peek().is("Case")) {
      next();
      next();
      return selectStatement(line);
    }
    if (eatWord("For")) return eatWord("Each") ? forEachStatement(line) : forStatement(line);
    if (eatWord("Do")) return doStatement(line);
    if (eatWord("While")) return whileStatement(line);
    if (eatWord("With")) return withStatement(line);
    if (eatWord("Exit")) return exitStatement(line);
    if (eatWord("GoTo")) {
      Op& op = addOp(Op::Jump, line);
      (void)op;
      // Records which operation needs the label; procedure() fills in the jump after the whole
      // body is read.
      gotos.emplace_back(here() - 1, labelName());
      return;
    }
    if (eatWord("On")) return onStatement(line);
    if (eatWord("Resume")) {
      Op& op = addOp(Op::Resume, line);
      if (eatWord("Next")) op.mode = 1;
      else if (!atLineEnd() && !atWord("Else")) {
        if (at(Token::Number) && cur().value.toDouble() == 0) {  // Resume 0: retry
          next();
          return;
        }
        // Mode 1 continues at the next statement and mode 2 at a label. A plain Resume and "Resume
        // 0" leave the mode as addOp() made it.
        op.mode = 2;
        gotos.emplace_back(here() - 1, labelName());
      }
      return;
    }
    if (eatWord("ReDim")) return redimStatement(line);
    if (eatWord("Erase")) {
      Op& op = addOp(Op::Erase, line);
      do op.list.push_back(postfix(true)); while (eatOp(","));
      return;
    }
    if (eatWord("Stop")) {
      addOp(Op::Stop, line);
      return;
    }
    if (atWord("End") && peek().kind == Token::LineEnd) {
      next();
      addOp(Op::End, line);
      return;
    }
    if (eatWord("RaiseEvent")) {
      if (!mod->isClass) fail(QStringLiteral("Only valid in object module"));
      Op& op = addOp(Op::RaiseEvent, line);
      op.text = identifier();
      // Events are collected as the module is read, so the Event line must stand above the
      // procedure that raises it.
      if (!eventNames.contains(op.text.toLower())) fail(QStringLiteral("Event not found"));
      if (eatOp("(")) {
        if (!eatOp(")")) {
          do op.list.push_back(expression()); while (eatOp(","));
          expectOp(")");
        }
      }
      return;
    }
    if (atWord("Debug") && peek().isOp(".") && peek(2).is("Print")) {
      next();
      next();
      next();
      return printStatement(line);
    }
    if (atWord("Debug") && peek().isOp(".") && peek(2).is("Assert")) {
      next();
      next();
      next();
      // Debug.Assert becomes an ordinary call of DebugAssert with the condition as its one
      // argument, so it needs no kind of operation of its own.
      Op& op = addOp(Op::CallStmt, line);
      auto call = newExpr();
      call->kind = Expr::Call;
      call->line = line;
      call->base = nameExpr(QStringLiteral("DebugAssert"), line);
      ArgExpr a;
      a.expr = expression();
      argsOf(*call).push_back(std::move(a));
      op.a = std::move(call);
      return;
    }
    if ((atWord("Mid") || (cur().kind == Token::Name && cur().text.compare(QLatin1String("Mid"), Qt::CaseInsensitive) == 0 &&
                           cur().suffix == u'$')) &&
        peek().isOp("(") && midAssignment(line))
      return;
    // Open and Close may also be names of variables or objects: "Open = 1" and "Close.x" go on to
    // the assignment or call below.
    if (atWord("Open") && !peek().isOp("=") && !peek().isOp(".")) return openStatement(line);
    if (atWord("Close") && !peek().isOp("=") && !peek().isOp(".")) {
      next();
      Op& op = addOp(Op::FileClose, line);
      const int at = here() - 1;
      (void)op;
      // Each number may have a "#" before it. A bare Close leaves the list empty.
      while (!atLineEnd() && !atWord("Else")) {
        eatOp("#");
        proc->code[at].list.push_back(expression());
        if (!eatOp(",")) break;
      }
      return;
    }
    if ((atWord("Print") || atWord("Write")) && peek().isOp("#")) {
      const bool write = next().is("Write");
      next();
      Op& op = addOp(Op::FilePrint, line);
      const int at = here() - 1;
      // The flag set, which marks an object assignment in Assign, here tells Write # from Print #.
      // For FileInput it tells Line Input # from Input #.
      op.set = write;
      proc->code[at].a = expression();
      if (eatOp(",")) printItems(at);
      return;
    }
    if ((atWord("Input") && peek().isOp("#")) || (atWord("Line") && peek().is("Input"))) {
      const bool lineInput = next().is("Line");
      if (lineInput) next();
      expectOp("#");
      Op& op = addOp(Op::FileInput, line);
      const int at = here() - 1;
      op.set = lineInput;
      proc->code[at].a = expression();
      expectOp(",");
      // Line Input reads one whole line into a single variable; Input takes a list of them.
      do proc->code[at].list.push_back(postfix(false)); while (!lineInput && eatOp(","));
      return;
    }
    const bool set = eatWord("Set");
    if (!set) eatWord("Let");
    const bool callKeyword = !set && eatWord("Call");
    // Only a postfix expression is read, not a full one, since "x = 1" would otherwise be taken
    // for a comparison. Whether a "=" follows then decides between assignment and call. After the
    // Call keyword, "(" opens the argument list even with a space before it.
    ExprPtr target = postfix(!callKeyword);
    if (set || atOp("=")) {
      if (callKeyword) expected(QStringLiteral("end of statement"));
      if (!isAssignable(*target)) expected(QStringLiteral("variable or property"));
      expectOp("=");
      Op& op = addOp(Op::Assign, line);
      op.set = set;
      op.target = std::move(target);
      op.a = expression();
      return;
    }
    if (!isCallable(*target)) expected(QStringLiteral("Sub or Function name"));
    // "Foo a, b": arguments without parentheses.
    if (!callKeyword && !atLineEnd() && !atWord("Else")) {
      auto call = newExpr();
      call->kind = Expr::Call;
      call->line = line;
      call->base = std::move(target);
      argumentList(argsOf(*call), /*closing=*/false);
      target = std::move(call);
    } else if (!callKeyword && target->kind == Expr::Call && target->args().size() == 1 && !target->args()[0].expr)
      ;
    else if (!callKeyword && target->kind == Expr::Call && target->args().size() == 1 && target->args()[0].name.isEmpty() &&
             target->base->kind != Expr::Call) {
      // "Foo(x)" as a statement passes x by value, as "Foo (x)" does.
      argsOf(*target)[0].parenthesised = true;
    }
    Op& op = addOp(Op::CallStmt, line);
    op.a = std::move(target);
  }

  void constantsInline(std::vector<ConstDecl>& into) {
    do {
      ConstDecl c;
      c.line = cur().line;
      const Token& n = next();
      if (n.kind != Token::Name || n.reserved) expected(QStringLiteral("identifier"));
      c.name = n.text;
      c.type = suffixType(n.suffix);
      if (eatWord("As")) c.type = asType();
      expectOp("=");
      c.value = expression();
      into.push_back(std::move(c));
    } while (eatOp(","));
  }

  static bool isAssignable(const Expr& e) { return e.kind == Expr::Name || e.kind == Expr::Member || e.kind == Expr::Call || e.kind == Expr::Me; }
  static bool isCallable(const Expr& e) { return e.kind == Expr::Name || e.kind == Expr::Member || e.kind == Expr::Call; }

  // Labels are compared as lower-case text. Numbers pass through lineLabel(), so "GoTo 010" finds
  // the line numbered 10.
  QString labelName() {
    if (at(Token::Number)) {
      if (!isLineNumber(cur())) expected(QStringLiteral("label"));
      return lineLabel(next());
    }
    if (!at(Token::Name)) expected(QStringLiteral("label"));
    return next().text.toLower();
  }

  // A whole number at a line's start: a line number, a label that GoTo, Resume and On Error
  // name, and the line Erl reports.
  static bool isLineNumber(const Token& t) {
    return t.kind == Token::Number && std::all_of(t.text.cbegin(), t.text.cend(), [](QChar c) { return c.isDigit(); }) &&
           t.value.toDouble() <= 2147483647.0;
  }
  static QString lineLabel(const Token& t) { return QString::number(qint64(t.value.toDouble())); }
  bool atLineStart() const {
    return pos == 0 || (toks[pos - 1].kind == Token::LineEnd && equalsAscii(toks[pos - 1].text, "\n"));
  }
  void lineNumberLabel() {
    if (!isLineNumber(cur())) fail(QStringLiteral("Invalid line number"));
    const Token& n = next();
    const QString label = lineLabel(n);
    // Thrown with the number's own position, because next() has already moved the cursor on.
    if (proc->labels.contains(label)) throw CompileError(QStringLiteral("Duplicate label"), mod->name, n.line, n.column);
    proc->labels.insert(label, here());
    // Operations added from here on carry this number, until the next numbered line.
    lineNumber = int(n.value.toDouble());
  }

  // Called with the cursor on Mid and a "(" after it. Reads ahead and, if the shape does not fit,
  // sets pos back and returns false so that the caller reads the text again as a call. Restoring
  // pos is enough because expressions add no operations. "Mid(s, 2, 3) = t" gives target s, a 2, b
  // 3 and c t; without a length, b stays null.
  bool midAssignment(int line) {
    // Mid(var, start[, length]) = text, told apart from a call by the "=" after the ")".
    int save = pos;
    next();
    next();
    ExprPtr target = postfix(false);
    if (!eatOp(",")) {
      pos = save;
      return false;
    }
    ExprPtr start = expression();
    ExprPtr length;
    if (eatOp(",")) length = expression();
    if (!eatOp(")") || !atOp("=")) {
      pos = save;
      return false;
    }
    next();
    Op& op = addOp(Op::MidAssign, line);
    op.target = std::move(target);
    op.a = std::move(start);
    op.b = std::move(length);
    op.c = expression();
    return true;
  }

  // One-line If: statements up to Else or the line's end; block If otherwise.
  void ifStatement(int line) {
    ExprPtr cond = expression();
    expectWord("Then");
    // A ":" right after Then is not a real line end, so it still makes a one-line If.
    if (!atRealLineEnd()) {
      Op& jf = addOp(Op::JumpFalse, line);
      jf.a = std::move(cond);
      const int jfAt = here() - 1;
      inlineStatements();
      if (eatWord("Else")) {
        addOp(Op::Jump, line);
        const int jAt = here() - 1;
        // "If c Then x Else y" with one operation for x and y each gives: 0 JumpFalse to 3, 1 x, 2
        // Jump to 4, 3 y. The first jump is set after the Jump is added, so that it lands on the
        // Else part and not on the Jump.
        proc->code[jfAt].jump = here();
        inlineStatements();
        proc->code[jAt].jump = here();
      } else {
        proc->code[jfAt].jump = here();
      }
      if (!atRealLineEnd()) expected(QStringLiteral("end of statement"));
      return;
    }
    std::vector<int> toEnd;
    Op& jf = addOp(Op::JumpFalse, line);
    jf.a = std::move(cond);
    // pending is the last test still without a target: the next ElseIf, Else or End If provides
    // it. toEnd collects the jumps that leave finished branches. Both hold indices, since the
    // branches in between add operations and may move the list.
    int pending = here() - 1;
    statements({"ElseIf", "Else", "End If"});
    for (;;) {
      if (atWord("ElseIf")) {
        const int l = cur().line;
        next();
        addOp(Op::Jump, l);
        toEnd.push_back(here() - 1);
        proc->code[pending].jump = here();
        Op& j2 = addOp(Op::JumpFalse, l);
        j2.a = expression();
        pending = here() - 1;
        expectWord("Then");
        statements({"ElseIf", "Else", "End If"});
      } else if (atWord("Else")) {
        next();
        addOp(Op::Jump, line);
        toEnd.push_back(here() - 1);
        proc->code[pending].jump = here();
        // After Else no test is waiting. Its block accepts only End If as an end, so a further
        // ElseIf or Else is reported by the check for stray words.
        pending = -1;
        statements({"End If"});
        if (!(atWord("End") && peek().is("If"))) expected(QStringLiteral("End If"));
      } else if (atWord("End") && peek().is("If")) {
        next();
        next();
        break;
      } else {
        expected(QStringLiteral("End If"));
      }
    }
    if (pending >= 0) proc->code[pending].jump = here();
    for (int j : toEnd) proc->code[j].jump = here();
  }

  // Stops at the newline or at Else without consuming it. With "If a Then If b Then x Else y", the
  // inner If runs its own inlineStatements() first and so takes the Else.
  void inlineStatements() {
    for (;;) {
      if (atRealLineEnd() || atWord("Else")) return;
      if (at(Token::LineEnd)) {
        next();
        continue;
      }
      if (at(Token::Number)) {
        // "If c Then 100": a jump to line 100.
        addOp(Op::Jump, cur().line);
        gotos.emplace_back(here() - 1, labelName());
        continue;
      }
      if (atWord("If") || atWord("For") || atWord("Do") || atWord("While") || atWord("Select") || atWord("With")) {
        // Allowed in VB only when complete on the line; kept simple: an inner one-line If.
        if (!atWord("If")) fail(QStringLiteral("Block statements are not allowed in a one-line If"));
      }
      statement();
    }
  }

  // Two cases with one operation each give: 0 CaseSelect, 1 CaseTest to 4, 2 first body, 3 Jump to
  // 6, 4 CaseTest to 6, 5 second body. Each test thus leads to the next one, and the finished
  // bodies jump to the end.
  void selectStatement(int line) {
    const int selectAt = here();
    Op& sel = addOp(Op::CaseSelect, line);
    sel.a = expression();
    // Slots are numbered from one counter per procedure, shared with With and the For loops, and
    // are not handed out again. Nested blocks therefore cannot take each other's slot.
    sel.slot = proc->withSlots++;
    const int slot = sel.slot;
    endOfStatement();
    std::vector<int> toEnd;
    int pending = -1;
    bool elseSeen = false;
    for (;;) {
      if (eatLineEnd()) continue;
      if (at(Token::Number) && atLineStart()) {
        lineNumberLabel();
        continue;
      }
      if (atWord("End") && peek().is("Select")) {
        next();
        next();
        break;
      }
      if (!atWord("Case")) expected(QStringLiteral("Case"));
      // No Case may follow Case Else.
      if (elseSeen) fail(QStringLiteral("Case without Select Case"));
      const int l = cur().line;
      next();
      if (pending >= 0) {
        addOp(Op::Jump, l);
        toEnd.push_back(here() - 1);
        proc->code[pending].jump = here();
      }
      Op& test = addOp(Op::CaseTest, l);
      test.slot = slot;
      // For a CaseTest, mode holds the index of its CaseSelect operation.
      test.mode = selectAt;
      pending = here() - 1;
      if (eatWord("Else")) {
        elseSeen = true;
        Op::Clause c;
        // The kinds set here are 1 for "a To b", 2 for "Is" with an operator, and 3 for Else. A
        // single value keeps the kind the clause is created with.
        c.kind = 3;
        proc->code[pending].cases.push_back(std::move(c));
      } else {
        do {
          Op::Clause c;
          if (eatWord("Is")) {
            c.kind = 2;
            static const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
            for (const char* o : ops)
              if (atOp(o)) c.op = QLatin1String(o);
            if (c.op.isEmpty()) expected(QStringLiteral("comparison operator"));
            next();
            c.a = expression();
          } else {
            c.a = expression();
            if (eatWord("To")) {
              c.kind = 1;
              c.b = expression();
            }
          }
          proc->code[pending].cases.push_back(std::move(c));
        } while (eatOp(","));
      }
      statements({"Case", "End Select"});
      if (at(Token::End)) expected(QStringLiteral("End Select"));
    }
    if (pending >= 0) proc->code[pending].jump = here();
    for (int j : toEnd) proc->code[j].jump = here();
  }

  // With one operation in the body the result is: 0 ForInit with its exit at 3, 1 body, 2 ForNext
  // back to 1. The jump back goes past ForInit, so the start, limit and step expressions stand in
  // the code once, ahead of the repeated part.
  void forStatement(int line) {
    ExprPtr var = postfix(false);
    if (var->kind != Expr::Name && var->kind != Expr::Member) expected(QStringLiteral("variable"));
    expectOp("=");
    Op& init = addOp(Op::ForInit, line);
    const int initAt = here() - 1;
    init.target = std::move(var);
    init.a = expression();
    expectWord("To");
    proc->code[initAt].b = expression();
    if (eatWord("Step")) proc->code[initAt].c = expression();
    proc->code[initAt].slot = proc->withSlots;
    // A loop takes two neighbouring slots; both of its operations carry the first one's number.
    proc->withSlots += 2;
    // Copied before the body is read, since the list of operations may move. For a member such as
    // "a.i" this is the last part, "i".
    const QString varName = proc->code[initAt].target->name;
    loopBody(true);
    if (!atWord("Next")) expected(QStringLiteral("Next"));
    const int l = cur().line;
    next();
    nextName(varName);
    Op& nx = addOp(Op::ForNext, l);
    nx.slot = proc->code[initAt].slot;
    nx.target = cloneTarget(*proc->code[initAt].target);
    nx.jump = initAt + 1;
    finishLoop(initAt);
  }

  // "Next i, j" closes two loops; only "Next" or "Next i" are taken here.
  void nextName(const QString& varName) {
    if (at(Token::Name) && !atLineEnd()) {
      const QString n = next().text;
      if (n.compare(varName, Qt::CaseInsensitive) != 0) fail(QStringLiteral("Invalid Next control variable reference"));
    }
  }

  void forEachStatement(int line) {
    ExprPtr var = postfix(false);
    if (var->kind != Expr::Name && var->kind != Expr::Member) expected(QStringLiteral("variable"));
    expectWord("In");
    Op& init = addOp(Op::ForEachInit, line);
    const int initAt = here() - 1;
    init.target = std::move(var);
    init.a = expression();
    init.slot = proc->withSlots;
    proc->withSlots += 2;
    const QString varName = init.target->name;
    loopBody(true);
    if (!atWord("Next")) expected(QStringLiteral("Next"));
    const int l = cur().line;
    next();
    nextName(varName);
    Op& nx = addOp(Op::ForEachNext, l);
    nx.slot = proc->code[initAt].slot;
    nx.target = cloneTarget(*proc->code[initAt].target);
    nx.jump = initAt + 1;
    finishLoop(initAt);
  }

  // ForNext needs its own tree because a node has one owner. Copies names, members and Me down
  // through their bases, and withSlot as well, so ".i" inside a With works. Any other part, such
  // as the call in "a(1).i", is refused.
  ExprPtr cloneTarget(const Expr& e) {
    auto c = newExpr();
    c->kind = e.kind;
    c->line = e.line;
    c->name = e.name;
    c->withSlot = e.withSlot;
    if (e.base) c->base = cloneTarget(*e.base);
    if (e.kind != Expr::Name && e.kind != Expr::Member && e.kind != Expr::Me) fail(QStringLiteral("Expected: variable"));
    return c;
  }

  // Opens the loop before its body is read, so that an Exit inside finds it. finishLoop() must
  // follow to close it.
  void loopBody(bool isFor) {
    loops.push_back({isFor, {}});
    endOfStatement();
    statements({isFor ? "Next" : "Loop", isFor ? "Next" : "Loop"});
  }

  // Call this after the loop's last operation is added: here() is then the first operation behind
  // the loop, the target for both the loop's start and its Exit jumps.
  void finishLoop(int initAt) {
    const int exit = here();
    proc->code[initAt].jump = exit;
    for (int j : loops.back().exits) proc->code[j].jump = exit;
    loops.pop_back();
  }

  // The condition may stand at the top or at the bottom, not both. preTest is the index of the
  // test at the top, or -1 if there is none, in which case nothing but an Exit or another jump in
  // the body leaves the loop from above its last line.
  void doStatement(int line) {
    const int top = here();
    int preTest = -1;
    if (atWord("While") || atWord("Until")) {
      const bool until = next().is("Until");
      Op& jf = addOp(Op::JumpFalse, line);
      jf.a = until ? negate(expression()) : expression();
      preTest = here() - 1;
    }
    loops.push_back({false, {}});
    endOfStatement();
    statements({"Loop"});
    if (!atWord("Loop")) expected(QStringLiteral("Loop"));
    const int l = cur().line;
    next();
    if (atWord("While") || atWord("Until")) {
      if (preTest >= 0) expected(QStringLiteral("end of statement"));
      const bool until = next().is("Until");
      // Loop While c: back to the top while c holds.
      Op& jf = addOp(Op::JumpFalse, l);
      jf.a = until ? expression() : negate(expression());
      jf.jump = top;
    } else {
      Op& j = addOp(Op::Jump, l);
      j.jump = top;
    }
    const int exit = here();
    if (preTest >= 0) proc->code[preTest].jump = exit;
    for (int j : loops.back().exits) proc->code[j].jump = exit;
    loops.pop_back();
  }

  ExprPtr negate(ExprPtr e) {
    auto n = newExpr();
    n->kind = Expr::Unary;
    n->name = QStringLiteral("not");
    n->line = e->line;
    n->base = std::move(e);
    return n;
  }

  // While...Wend makes no entry in loops, so an Exit Do inside it belongs to a Do loop further
  // out, or is an error.
  void whileStatement(int line) {
    const int top = here();
    Op& jf = addOp(Op::JumpFalse, line);
    jf.a = expression();
    const int jfAt = here() - 1;
    endOfStatement();
    statements({"Wend"});
    if (!eatWord("Wend")) expected(QStringLiteral("Wend"));
    Op& j = addOp(Op::Jump, line);
    j.jump = top;
    proc->code[jfAt].jump = here();
  }

  void withStatement(int line) {
    Op& w = addOp(Op::WithEnter, line);
    // The object is read before its slot goes on withStack, so in "With .Inner" the leading dot
    // still means the enclosing With.
    w.a = expression();
    w.slot = proc->withSlots++;
    const int slot = w.slot;
    endOfStatement();
    withStack.push_back(slot);
    statements({"End With"});
    withStack.pop_back();
    if (!(atWord("End") && peek().is("With"))) expected(QStringLiteral("End With"));
    next();
    next();
    Op& leave = addOp(Op::WithLeave, line);
    leave.slot = slot;
  }

  void exitStatement(int line) {
    if (eatWord("For") || eatWord("Do")) {
      const bool isFor = toks[pos - 1].is("For");
      // Searches from the innermost loop outwards for the matching kind. "Exit Do" in a For inside
      // a Do therefore leaves both loops.
      for (auto it = loops.rbegin(); it != loops.rend(); ++it)
        if (it->isFor == isFor) {
          addOp(Op::Jump, line);
          it->exits.push_back(here() - 1);
          return;
        }
      fail(isFor ? QStringLiteral("Exit For not within For...Next") : QStringLiteral("Exit Do not within Do...Loop"));
    }
    // Property Get, Let and Set are all left by Exit Property.
    const char* want = proc->kind == Procedure::Sub ? "Sub" : proc->kind == Procedure::Function ? "Function" : "Property";
    if (!eatWord(want)) {
      if (atWord("Sub") || atWord("Function") || atWord("Property"))
        fail(QStringLiteral("Exit %1 not allowed in %2").arg(cur().text, QLatin1String(want)));
      expected(QStringLiteral("Do, For, Sub, Function or Property"));
    }
    addOp(Op::Exit, line);
  }

  void onStatement(int line) {
    if (!eatWord("Error")) fail(QStringLiteral("'On ... GoTo' is not supported"));
    Op& op = addOp(Op::OnError, line);
    if (eatWord("Resume")) {
      expectWord("Next");
      op.mode = 1;
    } else {
      expectWord("GoTo");
      if (at(Token::Number) && cur().value.toInt() == 0) {
        next();
        op.mode = 0;
      } else if (at(Token::Op) && equalsAscii(cur().text, "-") && peek().kind == Token::Number) {
        next();
        next();
        op.mode = 0;  // On Error GoTo -1: clears the handling state
      } else {
        // Mode 1 is Resume Next, mode 2 a handler at a label, and mode 0 switches handling off.
        op.mode = 2;
        gotos.emplace_back(here() - 1, labelName());
      }
    }
  }

  void redimStatement(int line) {
    Op& op = addOp(Op::ReDim, line);
    const int at = here() - 1;
    if (eatWord("Preserve")) proc->code[at].preserve = true;
    do {
      const Token& n = next();
      if (n.kind != Token::Name || n.reserved) expected(QStringLiteral("identifier"));
      ExprPtr target = nameExpr(n.text, n.line);
      expectOp("(");
      std::vector<ExprPtr> bounds;
      do {
        // Two entries are stored per dimension, so 8 means four dimensions. "ReDim a(5, 1 To 3)"
        // gives null, 5, 1, 3, where null stands for a lower bound not written.
        if (bounds.size() == 8) fail(QStringLiteral("Too many dimensions"));
        ExprPtr first = expression();
        if (eatWord("To")) {
          bounds.push_back(std::move(first));
          bounds.push_back(expression());
        } else {
          bounds.push_back(nullptr);
          bounds.push_back(std::move(first));
        }
      } while (eatOp(","));
      expectOp(")");
      if (eatWord("As")) {
        TypeSpec t = asType();
        t.isArray = true;
        // A ReDim of an undeclared name declares a local array.
        if (!proc->localIndex.contains(n.text.toLower()) && !varNames.contains(n.text.toLower()))
          addLocal(n.text, t, n.text);
      }
      proc->code[at].list.push_back(std::move(target));
      proc->code[at].redimBounds.push_back(std::move(bounds));
    } while (eatOp(","));
    (void)op;
  }

  void printStatement(int line) {
    addOp(Op::Print, line);
    printItems(here() - 1);
  }

  // Keeps list and text in step: each entry adds exactly one character, the separator behind it or
  // a space if there is none. "Print a; b" gives the items a and b with the text "; " and "Print
  // a," gives one item with ",". A separator without an item before it adds a null entry.
  void printItems(int at) {
    while (!atLineEnd() && !atWord("Else")) {
      if (atOp(";") || atOp(",")) {
        proc->code[at].list.push_back(nullptr);
        proc->code[at].text += next().text;
        continue;
      }
      proc->code[at].list.push_back(expression());
      if (atOp(";") || atOp(",")) proc->code[at].text += next().text;
      else proc->code[at].text += u' ';
    }
  }

  void openStatement(int line) {
    next();
    Op& op = addOp(Op::FileOpen, line);
    const int at = here() - 1;
    (void)op;
    // The path goes into a and the file number into b. Mode is 0 for Input, 1 for Output and 2 for
    // Append. The Access, Shared and Lock parts are read and dropped.
    proc->code[at].a = expression();
    expectWord("For");
    if (eatWord("Input")) proc->code[at].mode = 0;
    else if (eatWord("Output")) proc->code[at].mode = 1;
    else if (eatWord("Append")) proc->code[at].mode = 2;
    else if (atWord("Binary") || atWord("Random")) fail(QStringLiteral("'%1' file access is not supported").arg(cur().text));
    else expected(QStringLiteral("Input, Output or Append"));
    if (eatWord("Access")) {
      while (atWord("Read") || atWord("Write")) next();
    }
    if (atWord("Shared")) next();
    if (eatWord("Lock")) {
      while (atWord("Read") || atWord("Write")) next();
    }
    expectWord("As");
    eatOp("#");
    proc->code[at].b = expression();
    if (atWord("Len")) fail(QStringLiteral("'Len' in Open is not supported"));
  }

  // ---- expressions ----
  ExprPtr nameExpr(const QString& name, int line) {
    auto e = newExpr();
    e->kind = Expr::Name;
    e->name = name;
    e->line = line;
    return e;
  }

  ExprPtr binary(const QString& op, ExprPtr l, ExprPtr r, int line) {
    auto e = newExpr();
    e->kind = Expr::Binary;
    e->name = op;
    e->line = line;
    e->base = std::move(l);
    e->right = std::move(r);
    return e;
  }

  // Bounds the recursion, and with it the stack. A parenthesis costs two levels, one in
  // expression() and one in postfix(), so a full expression may nest 99 of them and the next one
  // fails. notExpr() and unary() need guards of their own, because they call themselves without
  // passing through expression().
  struct DepthGuard {
    Parser& p;
    explicit DepthGuard(Parser& parser) : p(parser) {
      if (++p.exprDepth > 200) p.fail(QStringLiteral("Expression too complex"));
    }
    ~DepthGuard() { --p.exprDepth; }
  };

  ExprPtr expression() {
    DepthGuard g(*this);
    return imp();
  }
  // From here down each method handles one level of precedence, weakest first, and calls the next
  // for its operands. The loops make operators of equal rank group to the left. Word operators are
  // stored in lower case, the form constantNumber() compares with.
  ExprPtr imp() {
    ExprPtr l = eqv();
    while (atWord("Imp")) {
      const int line = next().line;
      l = binary(QStringLiteral("imp"), std::move(l), eqv(), line);
    }
    return l;
  }
  ExprPtr eqv() {
    ExprPtr l = xorExpr();
    while (atWord("Eqv")) {
      const int line = next().line;
      l = binary(QStringLiteral("eqv"), std::move(l), xorExpr(), line);
    }
    return l;
  }
  ExprPtr xorExpr() {
    ExprPtr l = orExpr();
    while (atWord("Xor")) {
      const int line = next().line;
      l = binary(QStringLiteral("xor"), std::move(l), orExpr(), line);
    }
    return l;
  }
  ExprPtr orExpr() {
    ExprPtr l = andExpr();
    while (atWord("Or")) {
      const int line = next().line;
      l = binary(QStringLiteral("or"), std::move(l), andExpr(), line);
    }
    return l;
  }
  ExprPtr andExpr() {
    ExprPtr l = notExpr();
    while (atWord("And")) {
      const int line = next().line;
      l = binary(QStringLiteral("and"), std::move(l), notExpr(), line);
    }
    return l;
  }
  ExprPtr notExpr() {
    if (atWord("Not")) {
      DepthGuard g(*this);
      next();
      return negate(notExpr());
    }
    return comparison();
  }
  // Comparisons share one level with Like and Is and can be chained: "a = b = c" is "(a = b) = c".
  ExprPtr comparison() {
    ExprPtr l = concat();
    for (;;) {
      static const char* ops[] = {"=", "<>", "<", ">", "<=", ">="};
      QString op;
      for (const char* o : ops)
        if (atOp(o)) op = QLatin1String(o);
      if (op.isEmpty() && atWord("Like")) op = QStringLiteral("like");
      if (op.isEmpty() && atWord("Is")) op = QStringLiteral("is");
      if (op.isEmpty()) return l;
      const int line = next().line;
      l = binary(op, std::move(l), concat(), line);
    }
  }
  // Weaker than "+": "1 + 2 & 3" joins the sum 3 with 3.
  ExprPtr concat() {
    ExprPtr l = additive();
    while (atOp("&")) {
      const int line = next().line;
      l = binary(QStringLiteral("&"), std::move(l), additive(), line);
    }
    return l;
  }
  ExprPtr additive() {
    ExprPtr l = modulo();
    while (atOp("+") || atOp("-")) {
      const Token& t = next();
      l = binary(t.text, std::move(l), modulo(), t.line);
    }
    return l;
  }
  ExprPtr modulo() {
    ExprPtr l = intDiv();
    while (atWord("Mod")) {
      const int line = next().line;
      l = binary(QStringLiteral("mod"), std::move(l), intDiv(), line);
    }
    return l;
  }
  ExprPtr intDiv() {
    ExprPtr l = multiplicative();
    while (atOp("\\")) {
      const int line = next().line;
      l = binary(QStringLiteral("\\"), std::move(l), multiplicative(), line);
    }
    return l;
  }
  ExprPtr multiplicative() {
    ExprPtr l = unary();
    while (atOp("*") || atOp("/")) {
      const Token& t = next();
      l = binary(t.text, std::move(l), unary(), t.line);
    }
    return l;
  }
  // The sign is weaker than "^", so "-2 ^ 2" is the negative of 2 ^ 2. A plus sign leaves no node
  // behind.
  ExprPtr unary() {
    if (atOp("-") || atOp("+")) {
      DepthGuard g(*this);
      const Token& t = next();
      ExprPtr operand = unary();
      if (equalsAscii(t.text, "+")) return operand;
      auto e = newExpr();
      e->kind = Expr::Unary;
      e->name = QStringLiteral("-");
      e->line = t.line;
      e->base = std::move(operand);
      return e;
    }
    return power();
  }
  // Groups to the left, so "2 ^ 3 ^ 2" is 8 ^ 2, or 64.
  ExprPtr power() {
    ExprPtr l = postfix(false);
    while (atOp("^")) {
      const int line = next().line;
      // The exponent may carry its own sign: 2 ^ -1.
      ExprPtr r;
      if (atOp("-") || atOp("+")) {
        DepthGuard g(*this);
        const bool neg = equalsAscii(next().text, "-");
        r = postfix(false);
        if (neg) {
          auto e = newExpr();
          e->kind = Expr::Unary;
          e->name = QStringLiteral("-");
          e->line = line;
          e->base = std::move(r);
          r = std::move(e);
        }
      } else {
        r = postfix(false);
      }
      l = binary(QStringLiteral("^"), std::move(l), std::move(r), line);
    }
    return l;
  }

  // A primary with its member accesses and argument lists. In a statement, a "(" after white
  // space starts the arguments of a call without parentheses ("Foo (a), b").
  ExprPtr postfix(bool statement) {
    DepthGuard g(*this);
    ExprPtr e = primary();
    for (;;) {
      // A dot after a space does not continue the name: in "Foo .Bar" it starts an argument that
      // refers to the With object.
      if (atOp(".") && !cur().spaceBefore) {
        next();
        if (!at(Token::Name)) expected(QStringLiteral("identifier"));
        const Token& n = next();
        auto m = newExpr();
        m->kind = Expr::Member;
        m->name = n.text;
        m->line = n.line;
        m->base = std::move(e);
        e = std::move(m);
      } else if (atOp("!") && !cur().spaceBefore && peek().kind == Token::Name) {
        next();
        const Token& n = next();
        // "rs!Field" is read as a call of rs with the string "Field" as its one argument.
        auto c = newExpr();
        c->kind = Expr::Call;
        c->line = n.line;
        c->base = std::move(e);
        ArgExpr a;
        a.expr = newExpr();
        setValue(*a.expr, n.text);
        argsOf(*c).push_back(std::move(a));
        e = std::move(c);
      } else if (atOp("(") && !(statement && cur().spaceBefore && e->kind != Expr::Call)) {
        // A literal or an operator's result cannot take arguments. Returning here leaves the "("
        // for the caller to report.
        if (e->kind == Expr::Literal || e->kind == Expr::Binary || e->kind == Expr::Unary || e->kind == Expr::New ||
            e->kind == Expr::TypeOfIs)
          return e;
        next();
        auto c = newExpr();
        c->kind = Expr::Call;
        c->line = e->line;
        c->base = std::move(e);
        argumentList(argsOf(*c), true);
        e = std::move(c);
      } else {
        return e;
      }
    }
  }

  // Reads arguments up to ")" when closing is true, otherwise up to the end of the statement.
  // "Foo()" gives no argument at all, while "Foo a, , c" gives three, the middle one with a null
  // expr.
  void argumentList(std::vector<ArgExpr>& out, bool closing) {
    if (closing && eatOp(")")) return;
    // Gathered here, then moved into a list of their exact number: a node's list grown from
    // empty would be allocated anew at its first, second and fourth argument.
    QVarLengthArray<ArgExpr, 8> args;
    bool namedSeen = false;
    for (;;) {
      ArgExpr a;
      if (atOp(",") || (closing && atOp(")")) || (!closing && atLineEnd())) {
        // left out
      } else {
        // The lexer gives the ":" of "name:=value" as a line end, so a named argument shows as a
        // name, that token and "=". Once one has been seen, a later argument must be named too or
        // left out.
        if (at(Token::Name) && peek().kind == Token::LineEnd && equalsAscii(peek().text, ":") &&
            peek(2).isOp("=")) {
          a.name = next().text;
          next();
          next();
          namedSeen = true;
        } else if (namedSeen) {
          expected(QStringLiteral("named parameter"));
        }
        eatWord("ByVal");
        a.expr = expression();
        a.parenthesised = a.expr->paren;
      }
      args.push_back(std::move(a));
      if (args.size() > 64) fail(QStringLiteral("Too many arguments"));
      if (eatOp(",")) continue;
      break;
    }
    if (closing) expectOp(")");
    out.reserve(out.size() + size_t(args.size()));
    for (ArgExpr& a : args) out.push_back(std::move(a));
  }

  ExprPtr primary() {
    const Token& t = cur();
    auto e = newExpr();
    e->line = t.line;
    switch (t.kind) {
      case Token::Number:
      case Token::String:
      case Token::Date:
        e->kind = Expr::Literal;
        setValue(*e, next().value);
        return e;
      case Token::Op:
        if (equalsAscii(t.text, "(")) {
          next();
          // Replaces the node made above with the inner one. The paren mark is all that remains of
          // the parentheses, and argumentList() copies it to the argument.
          e = expression();
          expectOp(")");
          e->paren = true;
          return e;
        }
        if (equalsAscii(t.text, ".")) {
          if (withStack.empty()) fail(QStringLiteral("Invalid or unqualified reference"));
          next();
          if (!at(Token::Name)) expected(QStringLiteral("identifier"));
          e->kind = Expr::Member;
          e->name = next().text;
          // The member has no base; withSlot names the innermost With whose object stands in its
          // place.
          e->withSlot = withStack.back();
          return e;
        }
        if (equalsAscii(t.text, "!") && !withStack.empty() && peek().kind == Token::Name) {
          next();
          e->kind = Expr::Call;
          // "!Field" inside a With: a Member without a name, with just the slot, stands for the
          // With object itself, and the call gets "Field" as its argument.
          auto w = newExpr();
          w->kind = Expr::Member;
          w->withSlot = withStack.back();
          w->line = e->line;
          e->base = std::move(w);
          ArgExpr a;
          a.expr = newExpr();
          setValue(*a.expr, next().text);
          argsOf(*e).push_back(std::move(a));
          return e;
        }
        expected(QStringLiteral("expression"));
      case Token::Name: {
        rejectUnsupported();
        if (t.is("True") || t.is("False")) {
          e->kind = Expr::Literal;
          setValue(*e, next().is("True"));
          return e;
        }
        if (t.is("Nothing")) {
          next();
          e->kind = Expr::Literal;
          setValue(*e, qx::com::nothing());
          return e;
        }
        if (t.is("Empty")) {
          next();
          e->kind = Expr::Literal;
          // A Literal without a value set stands for Empty.
          return e;
        }
        if (t.is("Null")) {
          next();
          e->kind = Expr::Literal;
          setValue(*e, QVariant::fromValue(nullptr));
          return e;
        }
        if (t.is("Me")) {
          if (!mod->isClass) fail(QStringLiteral("Invalid use of Me keyword"));
          next();
          e->kind = Expr::Me;
          return e;
        }
        if (t.is("New")) {
          next();
          e->kind = Expr::New;
          // Of "Library.Class" only the last part is kept, here as in asType().
          e->name = identifier("class name");
          while (eatOp(".")) e->name = identifier("class name");
          return e;
        }
        if (t.is("TypeOf")) {
          next();
          e->kind = Expr::TypeOfIs;
          // Reads a postfix expression only, so that the Is that follows is not taken for the
          // comparison operator.
          e->base = postfix(false);
          expectWord("Is");
          e->name = identifier("class name");
          while (eatOp(".")) e->name = identifier("class name");
          return e;
        }
        if (t.reserved) expected(QStringLiteral("expression"));
        e->kind = Expr::Name;
        e->name = t.text;
        e->hasSuffix = !t.suffix.isNull();
        next();
        return e;
      }
      default:
        expected(QStringLiteral("expression"));
    }
  }

  static constexpr size_t kSpareTokens = 16384;
  // One buffer per thread, so no lock is needed. A second Parser alive on the same thread finds it
  // empty and allocates its own.
  static std::vector<Token>& spareTokens() {
    thread_local std::vector<Token> spare;
    return spare;
  }

  QString moduleName;
  // Not changed after construction until the destructor, so references to tokens stay valid during
  // the parse.
  std::vector<Token> toks;
  std::vector<Op> spareCode;  // empty; its memory serves the next procedure's operations
  int pos = 0;
  int depth = 0;
  int exprDepth = 0;
  std::unique_ptr<Module> mod;
  // Set only while procedure() reads a header and body; the statement methods and addLocal() rely
  // on it.
  Procedure* proc = nullptr;
  std::vector<Loop> loops;
  // The slots of the open With blocks, innermost last. Empty means that a leading dot has nothing
  // to refer to.
  std::vector<int> withStack;
  // Operation index and label for each jump to a label in the current procedure, resolved at its
  // end.
  std::vector<std::pair<int, QString>> gotos;
  int lineNumber = 0;  // the procedure's last line number so far
  // The module's names by lower-case name, so that each declaration is checked against the
  // earlier ones at once (a module of many thousands of procedures reads in linear time).
  std::unordered_map<QString, int, NameHash> procedureKinds;  // a bit per Procedure::Kind declared under the name
  QSet<QString> varNames;
  QSet<QString> typeNames;
  QSet<QString> eventNames;
  QHash<QString, qint32> enumMembers;
};

}  // namespace

// Returns the complete module, which the caller owns, or lets the first CompileError through;
// there is no partial result.
std::unique_ptr<Module> parseModule(const QString& text, const QString& name, bool isClass) {
  return Parser(text, name, isClass).run();
}

}  // namespace qx::vba
