#include "platform/engine/imf/RecordingMembers.h"

namespace qx::engine {

RecordingMembers::RecordingMembers(const MemberInfo* members, int count) : members_(members), count_(count) {}

int RecordingMembers::indexOf(const QString& member) const {
  for (int i = 0; i < count_; ++i)
    if (member.compare(QLatin1String(members_[i].name), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void RecordingMembers::answer(const QString& member, Answer answer) {
  const int i = indexOf(member);
  Q_ASSERT_X(i >= 0, "RecordingMembers::answer", "no such member");
  if (i >= 0) answers_.insert(i, std::move(answer));
}

void RecordingMembers::answer(const QString& member, qint32 result) {
  answer(member, [result](QVariantList&) { return result; });
}

QStringList RecordingMembers::members() const {
  QStringList out;
  for (const Call& c : calls_) out << c.member;
  return out;
}

qint32 RecordingMembers::record(int member, QVariantList& arguments) {
  calls_.append(Call{QLatin1String(members_[member].name), arguments});
  const auto it = answers_.constFind(member);
  if (it == answers_.cend()) return 0;
  const Answer answer = *it;  // a copy: the answer may script others
  return answer(arguments);
}

}  // namespace qx::engine
