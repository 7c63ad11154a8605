#pragma once
// The recording behind the generated recording fakes of the engine objects: each call is
// kept with its arguments as they came in; the answer is the one a test scripted for the
// member (names ignoring case), or 0 with the arguments left alone.
//
//   RecordingImfEngine imf;
//   imf.answer("QXGetEncyclopediaDisplayName", [](QVariantList& a) { a[0] = "Sample"; return 0; });
//   imf.answer("QXOpenDefinition", 61);
//   ... code under test calls imf ...
//   EXPECT_EQ(imf.members(), QStringList({"QXGetEncyclopediaDisplayName", "QXOpenDefinition"}));
#include "platform/engine/imf/MemberInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace qx::engine {

class RecordingMembers {
 public:
  struct Call {
    QString member;
    QVariantList arguments;  // as the caller passed them
  };
  using Answer = std::function<qint32(QVariantList& arguments)>;

  // Scripts a member's answer; an unknown member name is a fault of the test (asserts).
  void answer(const QString& member, Answer answer);
  void answer(const QString& member, qint32 result);
  void clearAnswers() { answers_.clear(); }

  const QList<Call>& calls() const { return calls_; }
  QStringList members() const;
  void clear() { calls_.clear(); }

 protected:
  RecordingMembers(const MemberInfo* members, int count);
  qint32 record(int member, QVariantList& arguments);

 private:
  int indexOf(const QString& member) const;

  const MemberInfo* members_;
  int count_;
  QList<Call> calls_;
  QHash<int, Answer> answers_;
};

}  // namespace qx::engine
