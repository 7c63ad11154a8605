#pragma once
// The road every small system dialog takes (message boxes, prompts): the GUI installs a
// presenter that shows the dialog; without one (tests and quiet runs) each call is recorded and
// answered from a script of queued answers, or, when none is queued, with the dialog's own
// unattended answer. Thread-safe; the presenter runs without the lock, since a modal dialog may
// lead to further dialogs.
#include <QList>
#include <QMutex>
#include <QQueue>

#include <functional>

namespace qx::win {

// Record is an aggregate of {Request request; Answer answer;}.
template <class Request, class Answer, class Record>
class ScriptedDialogs {
 public:
  using Presenter = std::function<Answer(const Request&)>;

  void setPresenter(Presenter presenter) {
    QMutexLocker lock(&m_mutex);
    m_presenter = std::move(presenter);
  }
  bool hasPresenter() {
    QMutexLocker lock(&m_mutex);
    return bool(m_presenter);
  }
  void queueAnswer(const Answer& answer) {
    QMutexLocker lock(&m_mutex);
    m_script.enqueue(answer);
  }
  QList<Record> recorded() {
    QMutexLocker lock(&m_mutex);
    return m_record;
  }
  void reset() {
    QMutexLocker lock(&m_mutex);
    m_script.clear();
    m_record.clear();
  }
  Answer show(const Request& request, const std::function<Answer(const Request&)>& unattended) {
    Presenter presenter;
    {
      QMutexLocker lock(&m_mutex);
      presenter = m_presenter;
      if (!presenter) {
        const Answer answer = m_script.isEmpty() ? unattended(request) : m_script.dequeue();
        m_record.append(Record{request, answer});
        return answer;
      }
    }
    return presenter(request);
  }

 private:
  QMutex m_mutex;
  Presenter m_presenter;
  QQueue<Answer> m_script;
  QList<Record> m_record;
};

}  // namespace qx::win
