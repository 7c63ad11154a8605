#pragma once
// The journal of engine calls: when switched on, every engine call records its name,
// arguments and result, and every call the engine makes on the shell meanwhile is recorded
// inside it, so that tests can read what a scenario did. EngineCall brackets one call of an
// engine facade, applies armed fault injection and journals it:
//
//   qint32 Imf::QXOpenDefinition(qint32& id, qint32& handle) {
//     EngineCall call("QXOpenDefinition", {id});
//     if (auto rc = call.injected()) return call.done(*rc);
//     ...
//     return call.done(rc);
//   }
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace qx::engine {

struct JournalEntry {
  QString call;             // the engine call, or the shell member for host calls
  QVariantList arguments;
  qint32 result = 0;        // engine calls: their result code
  int depth = 0;            // nesting: calls made from inside a host callback are deeper
  bool hostCall = false;    // a call the engine made on the shell
  bool finished = false;
};

class CallJournal {
 public:
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  void clear() { entries_.clear(); }

  // Starts an entry; -1 when the journal is off.
  int begin(const QString& call, const QVariantList& arguments);
  void end(int index, qint32 result);
  void hostCall(const QString& member, const QVariantList& arguments);

  const QList<JournalEntry>& entries() const { return entries_; }
  // The names in order; shell calls read "host:<member>".
  QStringList calls() const;
  // The result of the last finished entry of that call (ignoring case), if any.
  std::optional<qint32> lastResult(const QString& call) const;

 private:
  bool enabled_ = false;
  int depth_ = 0;
  QList<JournalEntry> entries_;
};

// One engine call: journals its start and end, and answers an armed fault for its name.
class EngineCall {
 public:
  explicit EngineCall(const char* name, const QVariantList& arguments = {});
  ~EngineCall();
  EngineCall(const EngineCall&) = delete;
  EngineCall& operator=(const EngineCall&) = delete;

  // The result code that fault injection makes this call answer instead of running.
  std::optional<qint32> injected() const { return injected_; }
  // Ends the call with its result code and returns it.
  qint32 done(qint32 rc);

 private:
  int index_ = -1;
  bool done_ = false;
  std::optional<qint32> injected_;
};

}  // namespace qx::engine
