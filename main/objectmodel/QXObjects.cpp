#include "main/objectmodel/QXObjects.h"

#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ObjMdl.h"
#include "main/infrastructure/TextHelpers.h"
#include "main/objectmodel/Definition.h"
#include "main/objectmodel/DiagramWrappers.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/ImfCall.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/vb/Compare.h"
#include "platform/vb/Conversions.h"

#include <QScopeGuard>

#include <algorithm>
#include <numeric>
#include <vector>

namespace qx::main {

namespace {

constexpr qint32 QXERR_OBJECTDOESNOTEXIST = 8197;
constexpr qint32 QXERR_SYMBOLHASNODIAGRAM = 8200;
constexpr qint32 QXERR_OBJECTISLOCKED = 8205;
constexpr qint32 kObjectDoesNotExistText = 103;
constexpr qint32 kSymbolHasNoDiagramText = 102;
constexpr qint32 kLockedText = 51;
constexpr qint32 kListOpenFailedText = 110;

constexpr qint32 kClassDiagram = 1;
constexpr qint32 kClassSymbol = 2;
constexpr qint32 kClassDefinition = 3;

// Engine results of the batch read.
constexpr qint32 IME_DEFOPENFAILED = 61;
constexpr qint32 IME_UNABLETOLOCKALLITEMS = 222;
constexpr qint32 kListFailed = 25;

constexpr qint32 kLockedByMeField = 13;
constexpr qint32 kLockedByMeMax = 5;
constexpr qint32 kFrozenMessageMax = 256;
constexpr qint32 kListMessageMax = 200;

const char* const kSymbolProgId = "QXModeler.Symbol";
const char* const kDiagramProgId = "QXModeler.Diagram";

QString itemSource() { return QStringLiteral("QXObjects.Item"); }
QString batchSource() { return QStringLiteral("QXObjects.ReadAllDefinitions"); }

// Sets the encyclopedia's opening mode and puts the remembered one back when it goes.
class OpeningMode {
 public:
  OpeningMode(Encyclopedia* ency, bool readOnly) : m_ency(ency), m_saved(ency->openObjectsAsReadOnly()) {
    ency->setOpenObjectsAsReadOnly(readOnly);
  }
  ~OpeningMode() { m_ency->setOpenObjectsAsReadOnly(m_saved); }
  OpeningMode(const OpeningMode&) = delete;
  OpeningMode& operator=(const OpeningMode&) = delete;

 private:
  Encyclopedia* m_ency;
  bool m_saved;
};

// A diagram's or a symbol's wrapper; 91 for none, as a call on Nothing.
QObject& wrapperIn(QObject* wrapper) {
  if (!wrapper) qx::com::raiseError(qx::com::ObjectVariableNotSet);
  return *wrapper;
}

// The wrapper's suffix letter ("R" or "W"): Definition answers here, Diagram and Symbol through
// their area's seam.
QString keySuffixOf(QObject* wrapper) {
  if (auto* def = qobject_cast<Definition*>(wrapper)) return def->GetKeySuffix();
  return diagramWrappers().GetKeySuffix(wrapperIn(wrapper));
}

qint32 ddIdOf(QObject* wrapper) {
  if (auto* def = qobject_cast<Definition*>(wrapper)) return def->ddId();
  return diagramWrappers().DdId(wrapperIn(wrapper));
}

// The list key of a Definition, Diagram or Symbol; empty for any other object.
QString listKeyOf(QObject* wrapper) {
  if (!wrapper) return {};
  const QString cls = qx::com::className(wrapper);
  if (!qobject_cast<Definition*>(wrapper) && cls != u"Diagram" && cls != u"Symbol") return {};
  return keySuffixOf(wrapper) + QString::number(ddIdOf(wrapper));
}

// The diagram that holds the symbol `id`: the cached wrapper, or one taken read-only.
qx::com::Ptr<qx::com::Object> diagramOfSymbol(Encyclopedia* ency, qint32 id, const QString& source) {
  QVariantList args{id, 0};
  if (ImfCall("QXFindDiagramWithSymbolId", args) != 0)
    RaiseError(QXERR_SYMBOLHASNODIAGRAM, source, LocalString(kSymbolHasNoDiagramText));
  qint32 diagramId = args[1].toInt();
  qx::com::Ptr<qx::com::Object> dgm = ency->FindCachedDiagram(diagramId);
  if (!dgm) {
    OpeningMode mode(ency, true);
    dgm = ency->GetDiagramById(diagramId).ptr<qx::com::Object>();
  }
  return dgm;
}

// The object a list item refers to, without counting a reference; null for Nothing.
QObject* objectIn(const QVariant& item) {
  return qx::com::isObject(item) ? static_cast<const qx::com::ObjectRef*>(item.constData())->get() : nullptr;
}

void closeDefinition(qint32 handle) {
  QVariantList args{handle};
  ImfCall("QXCloseDefinition", args);  // the result is of no use to the list
}

// The shell sort of SortArray over rows 0 to last: for each gap from last / 2 (at least 1)
// down to 1, passes exchange rows j and j + gap where row j is greater, until a pass
// exchanges nothing.
template <class Greater, class Exchange>
void shellSort(int last, Greater greater, Exchange exchange) {
  int gap = last / 2;
  if (gap < 1 && last >= 1) gap = 1;
  while (gap >= 1) {
    bool exchanged = true;
    while (exchanged) {
      exchanged = false;
      for (int j = 0; j <= last - gap; ++j) {
        if (!greater(j, j + gap)) continue;
        exchange(j, j + gap);
        exchanged = true;
      }
    }
    gap /= 2;
  }
}

// Texts compared by code units, as QString's operator< compares them, cheaply. The prefix that
// every text shares is left out, and the next four code units of each are packed into one
// number (the first in the top bits, 0 past the end); where the numbers of two rows differ
// they order the texts, and only where they are equal are the texts after the prefix compared.
class PackedKeys {
 public:
  explicit PackedKeys(const QStringList& keys) : m_keys(keys) {
    const QChar* first = keys.isEmpty() ? nullptr : keys.first().constData();
    m_shared = keys.isEmpty() ? 0 : keys.first().size();
    for (const QString& key : keys)
      m_shared = std::mismatch(first, first + std::min(m_shared, key.size()), key.constData()).first - first;
    m_heads.reserve(keys.size());
    for (const QString& key : keys) {
      const QStringView tail = QStringView(key).sliced(m_shared);
      quint64 head = 0;
      for (qsizetype i = 0; i < 4; ++i) head = (head << 16) | (i < tail.size() ? tail[i].unicode() : 0u);
      m_heads.push_back(head);
    }
  }

  bool less(qsizetype a, qsizetype b) const {
    if (m_heads[a] != m_heads[b]) return m_heads[a] < m_heads[b];
    return tail(a) < tail(b);
  }
  bool equal(qsizetype a, qsizetype b) const { return m_heads[a] == m_heads[b] && tail(a) == tail(b); }

 private:
  QStringView tail(qsizetype row) const { return QStringView(m_keys[row]).sliced(m_shared); }

  const QStringList& m_keys;
  qsizetype m_shared = 0;
  std::vector<quint64> m_heads;  // by row
};

// The rows of `keys` (texts ordered by code units) in the order the shell sort leaves them.
// When all keys differ that is the one sorted order, found by std::sort. Equal keys end in
// an order of the shell sort's own, so then it runs, on each key's rank instead of its text.
QList<qsizetype> shellSortedOrder(const QStringList& keys) {
  const int rows = int(keys.size());
  const PackedKeys packed(keys);
  QList<qsizetype> order(rows);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&packed](qsizetype a, qsizetype b) { return packed.less(a, b); });
  bool ties = false;
  for (int i = 1; i < rows && !ties; ++i) ties = packed.equal(order[i], order[i - 1]);
  if (!ties) return order;
  std::vector<int> rank(rows);
  for (int i = 0, r = 0; i < rows; ++i) {
    if (i > 0 && !packed.equal(order[i], order[i - 1])) ++r;
    rank[order[i]] = r;
  }
  std::iota(order.begin(), order.end(), 0);
  shellSort(
      rows - 1, [&](int j, int k) { return rank[order[j]] > rank[order[k]]; },
      [&](int j, int k) { std::swap(order[j], order[k]); });
  return order;
}

}  // namespace

QXObjects::QXObjects() : m_items(qx::com::makePtr<qx::com::Collection>()) {}
QXObjects::~QXObjects() = default;

// ---- state ------------------------------------------------------------------------------

void QXObjects::SetEncyclopedia(Encyclopedia* ency) { m_ency = ency; }

qx::com::ObjectRef QXObjects::encyclopedia() const { return qx::com::ObjectRef(m_ency.lock()); }

void QXObjects::Init(qint32 kind, qint32 ownerId, qx::com::Ptr<qx::com::Object> owner, qint32 type,
                     const QString& nameFilter) {
  m_kind = kind;
  m_ownerId = ownerId;
  m_owner = std::move(owner);
  m_type = type;
  m_nameFilter = nameFilter;
  m_items = qx::com::makePtr<qx::com::Collection>();
  m_cursor = 0;
  m_complete = false;
  m_silent = false;
}

QVariantList QXObjects::NewEnum() const { return m_items->items(); }

qint32 QXObjects::Count() const { return m_items->Count(); }

void QXObjects::addItem(QObject* wrapper, bool skipKnownKey, qint32 knownId) {
  const QString key = keySuffixOf(wrapper) + QString::number(knownId != 0 ? knownId : ddIdOf(wrapper));
  // A list already partly read holds some of the items a batch read lists again.
  if (skipKnownKey && m_items->containsKey(key)) return;
  m_items->Add(qx::com::toVariant(qx::com::ObjectRef(wrapper)), key);
}

// ---- reading on demand ------------------------------------------------------------------

qx::com::ObjectRef QXObjects::Item(const QVariant& vIndex) {
  Encyclopedia* ency = m_ency.get();
  const bool remembered = ency ? ency->openObjectsAsReadOnly() : false;
  const bool numeric = qx::com::isNumericVariant(vIndex);
  const double position = numeric ? qx::vb::CDbl(vIndex) : 0.0;
  qx::com::ObjectRef found;
  if (!(numeric && position > Count())) {
    try {
      found = qx::com::toObjectRef(m_items->Item(vIndex));
    } catch (const qx::com::ComError&) {
      // A key not present, or a position outside the list: no item, no error.
    }
  }
  if (found || m_complete || !numeric) return found;
  if (!ency) return found;
  bool read = false;
  while (position > Count() && !m_complete) {
    read = true;
    qx::com::ObjectRef next = readNext(ency, remembered);
    if (next) found = next;
  }
  if (read && m_complete && !m_silent)
    RaiseError(QXERR_OBJECTDOESNOTEXIST, itemSource(), LocalString(kObjectDoesNotExistText));
  return found;
}

// One find call; adds and returns the next item, or marks the list complete.
qx::com::ObjectRef QXObjects::readNext(Encyclopedia* ency, bool remembered) {
  qint32 cursor = m_cursor;
  qint32 type = m_type;
  qint32 rc = 0;
  qint32 id = 0;
  switch (m_kind) {
    case KindDiagrams:
    case KindDefinitions: {
      QVariantList args{cursor, m_nameFilter, type, 0};
      rc = ImfCall(m_kind == KindDiagrams ? "QXFindDiagram" : "QXFindDefinition", args);
      id = args[3].toInt();
      break;
    }
    case KindSymbols: {
      const qint32 hDgm = diagramWrappers().Handle(wrapperIn(m_owner.get()));
      const bool dgx = diagramWrappers().DGXMode(*m_owner);
      QVariantList args{hDgm, cursor, m_nameFilter, type, 0};
      rc = ImfCall(dgx ? "QXFindSymbolDGX" : "QXFindSymbol", args);
      id = args[4].toInt();
      break;
    }
    case KindRelated: {
      QVariantList args{cursor, m_type, m_ownerId, 0};
      rc = ImfCall("QXFindRelatedId", args);
      id = args[3].toInt();
      break;
    }
    default:
      rc = -1;
  }
  if (rc != 0) {
    m_complete = true;
    return {};
  }
  qx::com::ObjectRef wrapper;
  switch (m_kind) {
    case KindDiagrams:
      wrapper = ency->GetDiagramById(id);
      break;
    case KindSymbols:
      wrapper = diagramWrappers().GetSymbolById(wrapperIn(m_owner.get()), id);
      break;
    case KindDefinitions:
      wrapper = ency->GetDefinitionById(id);
      break;
    case KindRelated: {
      qint32 itemClass = 0;
      {
        OpeningMode mode(ency, true);
        qx::com::Ptr<Definition> probe = ency->GetDefinitionById(id).ptr<Definition>();
        if (probe) itemClass = probe->RealQXClass();
      }
      if (itemClass == kClassDiagram) {
        OpeningMode mode(ency, remembered);
        wrapper = ency->GetDiagramById(id);
      } else if (itemClass == kClassSymbol) {
        qx::com::Ptr<qx::com::Object> dgm = diagramOfSymbol(ency, id, itemSource());
        OpeningMode mode(ency, true);
        wrapper = diagramWrappers().GetSymbolById(wrapperIn(dgm.get()), id);
      } else {
        OpeningMode mode(ency, remembered);
        wrapper = ency->GetDefinitionById(id);
      }
      break;
    }
  }
  m_cursor = id;
  // A symbol of the list's own diagram was opened by the identity the find returned: its key
  // needs no read back from the engine.
  if (wrapper) addItem(wrapper.get(), false, m_kind == KindSymbols ? id : 0);
  return wrapper;
}

bool QXObjects::IsMoreThan(qint32 index) {
  m_silent = true;
  qx::com::ObjectRef found;
  try {
    found = Item(index + 1);
  } catch (const qx::com::ComError& e) {
    m_silent = false;
    if (e.number() == MemberErrorNumber(QXERR_OBJECTDOESNOTEXIST)) return false;
    RaiseError(e.number(), e.source(), e.description());
  }
  m_silent = false;
  return bool(found);
}

void QXObjects::ReadAll() {
  if (m_kind == KindSymbols) {
    // Symbols are always read one by one.
    while (IsMoreThan(Count())) {
    }
    return;
  }
  m_silent = true;
  const auto quiet = qScopeGuard([this] { m_silent = false; });
  ReadAllDefinitions();
}

// ---- reading in one batch ---------------------------------------------------------------

void QXObjects::ReadAllDefinitions() {
  if (m_complete) return;
  Encyclopedia* ency = m_ency.get();
  if (!ency) {
    m_complete = true;
    return;
  }
  const bool remembered = ency->openObjectsAsReadOnly();
  qint32 listHandle = 0;
  qint32 pendingHandle = 0;  // a definition handle that no wrapper has taken yet
  try {
    const bool readOnly = ency->IsOpeningReadOnly();
    const qint32 lockFlag = readOnly ? 0 : 1;
    const qint32 quietFlag = readOnly ? 0 : 1;
    const qint32 messageMax = readOnly ? 0 : kListMessageMax;
    const QString message = readOnly ? QString() : QString(kListMessageMax + 1, u' ');
    QVariantList open;
    qint32 rc = 0;
    if (m_kind == KindRelated) {
      open = {m_ownerId, m_type, lockFlag, 1, quietFlag, message, messageMax, 0, 0};
      rc = ImfCall("QXOpenRelatedDefinitionList", open);
    } else {
      open = {m_nameFilter, m_kind, m_type, lockFlag, 1, quietFlag, message, messageMax, 0, 0};
      rc = ImfCall("QXOpenDefinitionList", open);
    }
    const qint32 count = open[open.size() - 2].toInt();
    listHandle = open[open.size() - 1].toInt();
    const QString listMessage = open[open.size() - 4].toString();
    if ((rc == 0 || rc == IME_UNABLETOLOCKALLITEMS) && count >= 1) {
      for (qint32 i = 0; i < count; ++i) {
        QVariantList item{listHandle, i, 0, 0};
        const qint32 extracted = ImfCall("QXExtractDefinitionListItem", item);
        if (extracted == IME_DEFOPENFAILED) {
          QString text = TrimAtNull(listMessage).trimmed();
          if (text.isEmpty()) text = LocalString(kLockedText);
          RaiseError(QXERR_OBJECTISLOCKED, batchSource(), text);
        }
        CheckImfResult(extracted);
        const qint32 id = item[2].toInt();
        pendingHandle = item[3].toInt();
        qint32 itemClass = m_kind;
        if (m_kind == KindRelated) {
          QVariantList cls{pendingHandle, 0};
          CheckImfResult(ImfCall("QXGetDefinitionClass", cls));
          itemClass = cls[1].toInt();
        }
        qx::com::Ptr<qx::com::Object> wrapper = resolveListed(ency, itemClass, id, pendingHandle, remembered);
        m_cursor = id;
        if (wrapper) addItem(wrapper.get(), true);
      }
      QVariantList close{listHandle};
      listHandle = 0;
      ImfCall("QXCloseDefinitionList", close);
    } else if (rc == kListFailed) {
      RaiseError(25, batchSource(), LocalString(kListOpenFailedText));
    }
    if (listHandle != 0) {
      // An empty or unusable list is closed too.
      QVariantList close{listHandle};
      listHandle = 0;
      ImfCall("QXCloseDefinitionList", close);
    }
    m_complete = true;
  } catch (const qx::com::ComError&) {
    try {
      if (pendingHandle > 0) closeDefinition(pendingHandle);
      if (listHandle != 0) {
        QVariantList close{listHandle};
        ImfCall("QXCloseDefinitionList", close);
      }
    } catch (const qx::com::ComError&) {
      // The first failure is the one the caller hears of.
    }
    ency->setOpenObjectsAsReadOnly(remembered);
    m_complete = true;
    throw;
  }
  ency->setOpenObjectsAsReadOnly(remembered);
}

// The wrapper of one listed item whose open definition handle is `handle`. The handle goes to
// a new wrapper or is closed; either way `handle` is 0 afterwards.
qx::com::Ptr<qx::com::Object> QXObjects::resolveListed(Encyclopedia* ency, qint32 itemClass, qint32 id,
                                                       qint32& handle, bool remembered) {
  const qint32 h = handle;
  auto takeHandle = [&handle] { handle = 0; };
  auto closeExtra = [&] {
    handle = 0;
    closeDefinition(h);
  };
  // The read-only candidate: False when the engine says the item is locked by this session.
  auto candidateReadOnly = [&] {
    bool candidate = true;
    if (!remembered) {
      QVariantList field{h, kLockedByMeField, QString(kLockedByMeMax + 1, u' '), kLockedByMeMax};
      if (ImfCall("QXGetDefinitionField", field) == 0 && TrimAtNull(field[2].toString()) == u"T") candidate = false;
    }
    return candidate;
  };
  // A new Definition on the listed handle, read-only as the candidate and the engine say.
  auto newDefinition = [&](bool candidate) {
    qx::com::Ptr<Definition> def = qx::com::makePtr<Definition>();
    def->SetDdId(id);
    def->SetHandle(h);
    takeHandle();
    def->SetEncyclopedia(ency);
    bool readOnly = candidate;
    if (!candidate) {
      QVariantList frozen{h, QString(kFrozenMessageMax + 1, u' '), kFrozenMessageMax};
      readOnly = ImfCall("QXFrozenOrCheckedOut", frozen) == 0;
    }
    def->SetReadOnly(readOnly);
    return def;
  };

  if (itemClass == kClassDefinition || itemClass == kClassDiagram) {
    const bool candidate = candidateReadOnly();
    auto findCached = [&](bool readOnly) -> qx::com::Ptr<qx::com::Object> {
      OpeningMode mode(ency, readOnly);
      if (itemClass == kClassDefinition) return qx::com::Ptr<qx::com::Object>(ency->FindCachedDefinition(id).get());
      return ency->FindCachedDiagram(id);
    };
    qx::com::Ptr<qx::com::Object> found;
    if (candidate) found = findCached(false);
    if (!found) found = findCached(candidate);
    if (found) {
      closeExtra();
      return found;
    }
    if (itemClass == kClassDefinition) {
      qx::com::Ptr<Definition> def = newDefinition(candidate);
      def->SetQXClass(itemClass);
      ency->AddDefinitionToCollection(def.get());
      return def;
    }
    qx::com::Ptr<qx::com::Object> dgm = qx::com::createObject(QString::fromLatin1(kDiagramProgId));
    DiagramWrappers& wrappers = diagramWrappers();
    wrappers.SetDdId(*dgm, id);
    wrappers.SetQXClass(*dgm, itemClass);
    wrappers.SetEncyclopedia(*dgm, ency);
    QVariantList window{id, 0};
    if (ImfCall("QXFindWindowById", window) != 0) {
      qx::com::Ptr<Definition> def = newDefinition(candidate);
      def->SetQXClass(itemClass);
      wrappers.SetHandle(*dgm, 0);
      wrappers.ReleaseSymbols(*dgm);
      wrappers.SetReadOnly(*dgm, def->ReadOnly());
      wrappers.SetDefinitionObject(*dgm, def.get());
      ency->AddDefinitionToCollection(def.get());
    } else {
      closeExtra();
      wrappers.SetHandle(*dgm, window[1].toInt());
      wrappers.ReleaseSymbols(*dgm);
      wrappers.SetReadOnly(*dgm, IsTrueText(wrappers.GetField(*dgm, 12)));
    }
    ency->AddDiagramToCollection(dgm.get());
    return dgm;
  }

  if (itemClass == kClassSymbol) {
    qx::com::Ptr<qx::com::Object> dgm = diagramOfSymbol(ency, id, batchSource());
    DiagramWrappers& wrappers = diagramWrappers();
    qx::com::Ptr<qx::com::Object> symbol = wrappers.FindSymbolById(wrapperIn(dgm.get()), id).ptr<qx::com::Object>();
    if (symbol) {
      closeExtra();
      return symbol;
    }
    symbol = qx::com::createObject(QString::fromLatin1(kSymbolProgId));
    wrappers.SetDdId(*symbol, id);
    wrappers.SetQXClass(*symbol, itemClass);
    wrappers.SetEncyclopedia(*symbol, ency);
    wrappers.SetDiagram(*symbol, *dgm);
    qint32 symbolHandle = 0;
    const qint32 hDgm = wrappers.Handle(*dgm);
    if (hDgm != 0) {
      closeExtra();
      QVariantList args{hDgm, wrappers.DdId(*symbol), 0};
      CheckImfResult(ImfCall(wrappers.DGXMode(*dgm) ? "QXOpenSymbolDGX" : "QXOpenSymbol", args));
      symbolHandle = args[2].toInt();
    } else {
      // The symbol's definition object: read-only and outside the encyclopedia's cache.
      qx::com::Ptr<Definition> def = qx::com::makePtr<Definition>();
      def->SetDdId(id);
      def->SetHandle(h);
      takeHandle();
      def->SetEncyclopedia(ency);
      def->SetReadOnly(true);
      def->SetQXClass(itemClass);
      wrappers.SetDefinitionObject(*symbol, def.get());
    }
    wrappers.SetHandle(*symbol, symbolHandle);
    wrappers.AddSymbolToCollection(*dgm, *symbol);
    return symbol;
  }

  // An item of another class is not listed.
  closeExtra();
  return {};
}

// ---- sorting ----------------------------------------------------------------------------

void QXObjects::SortItemsBy(const QString& SortBy, QString& AorD) {
  if (Count() < 2) return;
  if (AorD.isEmpty()) AorD = QStringLiteral("A");
  AorD = AorD.left(1).toUpper();
  SortCollection(SortBy, AorD != u"D", false);
}

void QXObjects::SortItemsByEx(const QString& SortBy, bool blnAscending, bool blnIgnoreCase) {
  if (Count() < 2) return;
  SortCollection(SortBy, blnAscending, blnIgnoreCase);
}

void QXObjects::SortCollection(const QString& SortBy, bool ascending, bool ignoreCase) {
  if (SortBy.isEmpty()) return;
  // Each item's key is read once. The keys are texts, which VB compares by code units, or
  // lower-cased when case is ignored; the rows then go where SortRows would put them.
  QStringList keys;
  keys.reserve(m_items->Count());
  auto add = [&keys, ignoreCase](const QString& key) { keys << (ignoreCase ? key.toLower() : key); };
  if (m_kind == KindDefinitions && SortBy.compare(u"Name", Qt::CaseInsensitive) == 0) {
    // A Definition's name comes from the engine alone, which leaves the list as it is: the
    // items are read in place rather than from a copy of the list.
    // The wrappers lie scattered in memory: each is fetched a few items ahead of its turn.
    constexpr qsizetype kAhead = 8;
    const qsizetype n = m_items->Count();
    for (qsizetype i = 0; i < n; ++i) {
      if (i + 2 * kAhead < n) __builtin_prefetch(&m_items->at(i + 2 * kAhead));
      if (i + kAhead < n) {
        if (const QObject* ahead = objectIn(m_items->at(i + kAhead))) {
          __builtin_prefetch(ahead);
          __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
        }
      }
      QObject* wrapper = objectIn(m_items->at(i));
      auto* def = qobject_cast<Definition*>(wrapper);
      add(def ? def->name() : GetSortKey(wrapper, SortBy));
    }
  } else {
    for (const QVariant& item : m_items->items()) add(GetSortKey(qx::com::toObjectRef(item).get(), SortBy));
  }
  QList<qsizetype> order = shellSortedOrder(keys);
  if (!ascending) std::reverse(order.begin(), order.end());
  m_items->reorder(order);
}

namespace {

struct SortProperty {
  qint32 displayName;
  const char* member;
  bool diagram, symbol, definition;
};

const SortProperty kSortProperties[] = {
    {55929, "ArrowAtEnd", false, true, false},     {55930, "ArrowAtStart", false, true, false},
    {55916, "AuditID", true, true, true},          {55917, "CheckedOut", true, false, true},
    {55918, "ddId", true, true, true},             {55931, "FillColor", false, true, false},
    {55932, "FontColor", false, true, false},      {55933, "FromCardinality", false, true, false},
    {55919, "Frozen", true, false, true},          {55920, "Handle", true, true, true},
    {55921, "Hidden", true, false, false},         {55934, "LineStyle", false, true, false},
    {55922, "Locked", true, false, true},          {55935, "PenColor", false, true, false},
    {55936, "PenStyle", false, true, false},       {55923, "ReadOnly", true, false, true},
    {55924, "QXClass", true, true, true},          {55925, "QXType", true, true, true},
    {55937, "Selected", false, true, false},       {55938, "ToCardinality", false, true, false},
    {55939, "TunnelAtEnd", false, true, false},    {55940, "TunnelAtStart", false, true, false},
    {55926, "TypeName", true, true, true},         {55927, "UpdateDate", true, true, true},
    {55928, "UpdateTime", true, true, true},       {55941, "XPos", false, true, false},
    {55942, "XSize", false, true, false},          {55943, "YPos", false, true, false},
    {55944, "YSize", false, true, false},          {55812, nullptr, false, true, false},  // GetField(38)
    {55946, nullptr, false, true, false},  // GetMetric(11, "A", 0, 0)
};

// Booleans as "True"/"False", numbers as their decimal text, texts as they are.
QString keyText(const QVariant& v) { return qx::vb::CStr(v); }

}  // namespace

// The item's class, name, field and property are read by type (a diagram's or a symbol's through
// the diagram seam). The display name a client sorts by stands for a member of the item's
// class: that member is found by name, as the client's own call would find it, on whichever
// item the list holds; so are "xml" and the metric.
QString QXObjects::GetSortKey(QObject* wrapper, const QString& SortBy) const {
  if (!wrapper) return {};
  const qx::com::ObjectRef item(qobject_cast<qx::com::Object*>(wrapper));
  const qint32 itemClass = m_kind == KindRelated ? itemQXClass(item) : m_kind;
  if (itemClass < kClassDiagram || itemClass > kClassDefinition) return {};
  if (SortBy.compare(u"Name", Qt::CaseInsensitive) == 0) return itemName(item);
  for (const SortProperty& p : kSortProperties) {
    const bool applies = itemClass == kClassDiagram ? p.diagram : itemClass == kClassSymbol ? p.symbol : p.definition;
    if (!applies || SortBy.compare(LocalString(p.displayName), Qt::CaseInsensitive) != 0) continue;
    if (p.displayName == 55812) return itemGetField(item, 38);
    if (p.displayName == 55946) {
      QVariant chars = 0;
      return keyText(qx::com::call(wrapper, "GetMetric", {11, 65, qx::com::byRef(chars), 0}));
    }
    return keyText(qx::com::get(wrapper, p.member));
  }
  if (itemClass != kClassSymbol && SortBy.compare(u"xml", Qt::CaseInsensitive) == 0)
    return keyText(qx::com::get(wrapper, "xml"));
  return itemGetProperty(item, SortBy);
}

void QXObjects::SortArray(QVariant& r_vntArray, qint32 v_lngItem, bool v_blnIgnoreCase) {
  if (!qx::com::isArray(r_vntArray)) qx::com::raiseError(13);
  qx::com::SafeArray array = r_vntArray.value<qx::com::SafeArray>();
  SortRows(array, v_lngItem, v_blnIgnoreCase);
  r_vntArray = QVariant::fromValue(array);
}

void QXObjects::SortRows(qx::com::SafeArray& array, qint32 column, bool ignoreCase) {
  if (array.dimensions() != 2) qx::com::raiseError(13);
  const int firstColumn = array.lbound(1), lastColumn = array.ubound(1);
  const int firstRow = array.lbound(2), lastRow = array.ubound(2);
  if (column < firstColumn || column > lastColumn) qx::com::raiseError(9);
  const int columns = lastColumn - firstColumn + 1;
  auto at = [&](int col, int row) -> QVariant& { return array.values[(col - firstColumn) + qsizetype(row) * columns]; };
  shellSort(
      lastRow - firstRow,
      [&](int j, int k) {
        return qx::vb::CompareVariants(at(column, j), at(column, k), ignoreCase) == qx::vb::VariantOrder::Greater;
      },
      [&](int j, int k) {
        for (int c = firstColumn; c <= lastColumn; ++c) std::swap(at(c, j), at(c, k));
      });
}

// ---- removing ---------------------------------------------------------------------------

void QXObjects::Remove(const QVariant& vntIndexKey) {
  const int type = vntIndexKey.metaType().id();
  if (type == QMetaType::Int || type == QMetaType::Short) {
    // RemoveAt
    if (vntIndexKey.toInt() < 1) return;
    m_items->Remove(vntIndexKey);
    return;
  }
  if (qx::com::isObject(vntIndexKey)) {
    // RemoveObject
    const QString key = listKeyOf(qx::com::toObjectRef(vntIndexKey).get());
    if (!key.isEmpty()) m_items->Remove(key);
  }
}

}  // namespace qx::main
