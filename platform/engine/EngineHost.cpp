/*
 * Answers the engine's calls to the shell from scripted functions and journals the calls that pass
 * through the engine. Journal entries stand in the order the calls began, each with its nesting
 * depth. An EngineCall opens its entry when constructed and closes it in done, or in its
 * destructor if done was not reached, so every begin gets one end.
 */
#include "platform/engine/EngineHost.h"

#include "platform/engine/CallJournal.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/FaultInjection.h"

namespace qx::engine {

// ---- RecordingEngineHost --------------------------------------------------------------------

QVariant RecordingEngineHost::call(const QString& member, QVariantList& args) {
  calls_.append(Call{member, args});
  auto it = answers_.constFind(member.toCaseFolded());
  if (it == answers_.cend()) return QVariant(0);
  // A copy: the answer may script new answers or clear the recording.
  const Answer answer = it.value();
  return answer(args);
}

void RecordingEngineHost::answer(const QString& member, Answer answer) { answers_.insert(member.toCaseFolded(), std::move(answer)); }

QStringList RecordingEngineHost::members() const {
  QStringList out;
  for (const Call& c : calls_) out << c.member;
  return out;
}

// ---- CallJournal ----------------------------------------------------------------------------

int CallJournal::begin(const QString& call, const QVariantList& arguments) {
  // The index -1 makes end return at once, so a call begun while the journal was off leaves the
  // depth alone.
  if (!enabled_) return -1;
  JournalEntry e;
  e.call = call;
  e.arguments = arguments;
  // The outermost call gets depth 0; an engine call or host call made inside it gets 1.
  e.depth = depth_++;
  entries_.append(e);
  return int(entries_.size()) - 1;
}

void CallJournal::end(int index, qint32 result) {
  if (index < 0) return;
  if (depth_ > 0) --depth_;
  if (index >= entries_.size()) return;  // cleared meanwhile
  entries_[index].result = result;
  entries_[index].finished = true;
}

void CallJournal::hostCall(const QString& member, const QVariantList& arguments) {
  if (!enabled_) return;
  JournalEntry e;
  e.call = member;
  e.arguments = arguments;
  e.depth = depth_;
  e.hostCall = true;
  e.finished = true;
  entries_.append(e);
}

QStringList CallJournal::calls() const {
  QStringList out;
  for (const JournalEntry& e : entries_) out << (e.hostCall ? QStringLiteral("host:") + e.call : e.call);
  return out;
}

std::optional<qint32> CallJournal::lastResult(const QString& call) const {
  // Newest first, skipping calls still running: inside a nested call of the same name this finds
  // the last one that finished.
  for (auto it = entries_.crbegin(); it != entries_.crend(); ++it)
    if (!it->hostCall && it->finished && it->call.compare(call, Qt::CaseInsensitive) == 0) return it->result;
  return std::nullopt;
}

// ---- EngineCall -----------------------------------------------------------------------------

EngineCall::EngineCall(const char* name, const QVariantList& arguments) {
  const QString n = QString::fromLatin1(name);
  index_ = EngineState::instance().journal().begin(n, arguments);
  if (FaultInjector::instance().isArmed()) injected_ = FaultInjector::instance().check(n);
}

EngineCall::~EngineCall() {
  if (!done_) EngineState::instance().journal().end(index_, 0);
}

// Hands rc back so a caller can return it directly; only the first rc is journaled.
qint32 EngineCall::done(qint32 rc) {
  if (!done_) EngineState::instance().journal().end(index_, rc);
  done_ = true;
  return rc;
}

}  // namespace qx::engine
