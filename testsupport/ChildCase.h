#pragma once
// A case of the running test program run in a child process (a DISABLED_ case, which runs
// only when named), spoken to in lines: the test sends lines to the child's input and reads
// back the lines the child prints that begin with a given word, past the child's own test
// output. For tests of two processes working on the same files in step. While it waits for the
// child, the test's event loop keeps running (a server of the test keeps answering the child).
//
//   ChildCase child("Suite.DISABLED_Worker");          // in the test
//   child.send("round 1");
//   const QByteArray done = child.answer("done");      // "done ...", empty when the child ended
//   EXPECT_EQ(child.finish(), 0) << child.errors().toStdString();
//
//   QByteArray line;                                   // in the child case
//   while (ChildCase::receive(&line)) ChildCase::reply("done " + line);
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace qx::test {

class ChildCase {
 public:
  explicit ChildCase(const QString& testCase,
                     const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
  ~ChildCase();  // a child still running is killed
  ChildCase(const ChildCase&) = delete;
  ChildCase& operator=(const ChildCase&) = delete;

  bool started() const { return started_; }
  // Writes the line (and its end) to the child's input.
  bool send(const QByteArray& line);
  // The next line the child printed that begins with `word`, without its end; empty when the
  // child ended (or printed nothing for a minute) first.
  QByteArray answer(const QByteArray& word);
  // Closes the child's input and waits for it to end: its exit code, -1 when it crashed or did
  // not end within a few minutes.
  int finish();
  // What the child wrote to its error output so far.
  QByteArray errors();

  // In the child: the next line of its input without its end; false at the input's end.
  static bool receive(QByteArray* line);
  // In the child: prints the line and flushes the output at once.
  static void reply(const QByteArray& line);

 private:
  QProcess process_;
  QByteArray out_;
  bool started_ = false;
};

}  // namespace qx::test
