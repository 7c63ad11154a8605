#pragma once
// The one road by which the engine reaches the shell: the members of the shell's QXUI object
// and the callbacks the shell registered, called by name. Arguments the shell may change
// (by-reference ones, such as a cancel flag or a window handle) are the QVariants of args.
// With no host set (unit tests, tools without a shell) the engine skips the calls.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace qx::engine {

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // The member's answer; an invalid QVariant when the shell has no such member.
  virtual QVariant call(const QString& member, QVariantList& args) = 0;
};

// A host for tests: records every call with its arguments as they came in, and answers with
// what the test scripted per member (0 by default). A scripted answer may change the
// by-reference arguments and may call the engine again (re-entrant callbacks).
class RecordingEngineHost : public EngineHost {
 public:
  struct Call {
    QString member;
    QVariantList arguments;
  };
  using Answer = std::function<QVariant(QVariantList& args)>;

  QVariant call(const QString& member, QVariantList& args) override;
  // Scripts the answer of a member (names compared ignoring case).
  void answer(const QString& member, Answer answer);
  void clear() { calls_.clear(); }

  const QList<Call>& calls() const { return calls_; }
  // The members called, in order.
  QStringList members() const;

 private:
  QList<Call> calls_;
  QHash<QString, Answer> answers_;
};

}  // namespace qx::engine
