// Events: sinks in connection order, by-reference answers, released sinks dropped,
// late-bound and generic sinks, errors of sinks kept from the raiser.
#include "platform/com/ComError.h"
#include "platform/com/Events.h"
#include "platform/com/Object.h"
#include "platform/com/tests/Printers.h"

#include <gtest/gtest.h>

using namespace qx::com;

namespace {

// Raises Qt signals as VB-style events and checks what sinks receive and answer. Source emits the
// signals; sinks join it as a typed C++ handler, as an object whose members are found by prefix
// and event name, or as a generic handler that gets the event name and an argument list. They run
// in connection order and can answer through by-reference arguments, which flow back to the
// raiser. Sinks write to the shared g_log, so a test that reads the log clears it first.
class Source : public Object {
  Q_OBJECT
 public:
  void raiseBeforeOpen(QVariant& cancel) { emit BeforeOpen(cancel); }
  void raiseTyped(int& cancel) { emit TypedCancel(cancel); }
  void raiseOpened(const QString& name) { emit Opened(name); }
 signals:
  void BeforeOpen(QVariant& Cancel);
  void TypedCancel(int& Cancel);
  void Opened(const QString& name);
};

// Shared by the sinks in all tests; the order of its entries is the order in which the sinks ran.
QStringList g_log;

// A late-bound sink: handles BeforeOpen (any case) and Opened by name; no TypedCancel member.
class Sink : public Object {
  Q_OBJECT
 public:
  // Without an answer the sink only logs and leaves the event's argument as it found it.
  explicit Sink(QString id, QVariant answer = QVariant()) : m_id(std::move(id)), m_answer(std::move(answer)) {}
  // Spelled in lower case on purpose of the match: the prefix "App_" plus "BeforeOpen" must find
  // it in any case.
  Q_INVOKABLE void app_beforeopen(QVariant& cancel) {
    g_log << m_id;
    if (m_answer.isValid()) cancel = m_answer;
  }
  Q_INVOKABLE void App_Opened(const QString& name) { g_log << m_id + QLatin1Char(':') + name; }
  Q_INVOKABLE void App_Fail() {}

 private:
  QString m_id;
  QVariant m_answer;
};

enum class Kind { Cpp, LateBound, Generic };

// Connects a sink of the given kind that logs its id and answers `answer` to BeforeOpen.
Ptr<Object> connectSink(Source* src, Kind kind, const QString& id, const QVariant& answer) {
  switch (kind) {
    case Kind::Cpp: {
      // The connection lasts as long as this object, so the caller must hold the returned
      // reference; releasing it ends the connection.
      Ptr<Object> context = makePtr<Object>();
      connectEvent(src, &Source::BeforeOpen, context.get(), [id, answer](QVariant& cancel) {
        g_log << id;
        if (answer.isValid()) cancel = answer;
      });
      return context;
    }
    case Kind::LateBound: {
      Ptr<Object> sink = makePtr<Sink>(id, answer);
      connectEvents(src, sink.get(), QStringLiteral("App_"));
      return sink;
    }
    case Kind::Generic: {
      Ptr<Object> context = makePtr<Object>();
      connectEventHandler(src, context.get(), [id, answer](const QString& event, QVariantList& args) {
        // A generic handler is called for the other events of the source too, so it has to pick
        // its own by name.
        if (event != QLatin1String("BeforeOpen")) return;
        g_log << id;
        // Changing the list element is the answer: it is carried back into the signal's
        // by-reference argument.
        if (answer.isValid()) args[0] = answer;
      });
      return context;
    }
  }
  return nullptr;
}

TEST(Events, CancelSetByTheSecondOfTwoSinksReachesTheRaiser) {
  const Kind kinds[][2] = {{Kind::Cpp, Kind::Cpp},
                           {Kind::Cpp, Kind::LateBound},
                           {Kind::LateBound, Kind::Generic},
                           {Kind::Generic, Kind::Cpp}};
  for (const auto& pair : kinds) {
    // Two digits name the pair: 12 is LateBound followed by Generic.
    SCOPED_TRACE(int(pair[0]) * 10 + int(pair[1]));
    g_log.clear();
    Ptr<Source> src = makePtr<Source>();
    Ptr<Object> first = connectSink(src.get(), pair[0], QStringLiteral("first"), QVariant());
    // Only the second sink answers, with VB's True. The first runs before it and leaves the value
    // at 0, so -1 at the end must come from the second.
    Ptr<Object> second = connectSink(src.get(), pair[1], QStringLiteral("second"), -1);
    QVariant cancel = 0;
    src->raiseBeforeOpen(cancel);
    EXPECT_EQ(g_log, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(cancel, QVariant(-1));
  }
}

TEST(Events, TypedByReferenceArgumentComesBackFromLateBoundAndGenericSinks) {
  Ptr<Source> src = makePtr<Source>();
  Ptr<Object> context = makePtr<Object>();
  connectEventHandler(src.get(), context.get(), [](const QString& event, QVariantList& args) {
    // The answer is the text "7" while the signal has an int&, so it must be converted on the way
    // back to arrive as the number 7.
    if (event == QLatin1String("TypedCancel")) args[0] = QStringLiteral("7");
  });
  Ptr<Sink> sink = makePtr<Sink>(QStringLiteral("s"));  // has no member for TypedCancel: skipped
  connectEvents(src.get(), sink.get(), QStringLiteral("App_"));
  int cancel = 0;
  src->raiseTyped(cancel);
  EXPECT_EQ(cancel, 7);
}

TEST(Events, ReleasedSinksAreDropped) {
  for (Kind kind : {Kind::Cpp, Kind::LateBound, Kind::Generic}) {
    SCOPED_TRACE(int(kind));
    g_log.clear();
    Ptr<Source> src = makePtr<Source>();
    Ptr<Object> gone = connectSink(src.get(), kind, QStringLiteral("gone"), 1);
    // This sink gives no answer, so cancel stays 0 unless the released one, which would answer 1,
    // still runs.
    Ptr<Object> kept = connectSink(src.get(), kind, QStringLiteral("kept"), QVariant());
    // Watches the object without keeping it alive; a strong reference here would stop the release
    // that is being tested.
    WeakPtr<Object> watch = gone;
    gone.reset();  // the last reference: the sink is deleted
    EXPECT_TRUE(watch.expired());
    QVariant cancel = 0;
    src->raiseBeforeOpen(cancel);
    EXPECT_EQ(g_log, QStringList{QStringLiteral("kept")});
    EXPECT_EQ(cancel, QVariant(0));
  }
}

TEST(Events, LateBoundSinkGetsEventsByPrefixedNameAndCanBeDisconnected) {
  g_log.clear();
  Ptr<Source> src = makePtr<Source>();
  Ptr<Sink> sink = makePtr<Sink>(QStringLiteral("s"));
  EventConnection c = connectEvents(src.get(), sink.get(), QStringLiteral("App_"));
  src->raiseOpened(QStringLiteral("ency"));
  EXPECT_EQ(g_log, QStringList{QStringLiteral("s:ency")});
  // Ends the connection through its handle; further down disconnectEvents does the same by source
  // and sink. The log keeps its single entry through both later raises.
  c.disconnect();
  EXPECT_FALSE(c.isConnected());
  src->raiseOpened(QStringLiteral("again"));
  connectEvents(src.get(), sink.get(), QStringLiteral("App_"));
  disconnectEvents(src.get(), sink.get());
  src->raiseOpened(QStringLiteral("again"));
  EXPECT_EQ(g_log, QStringList{QStringLiteral("s:ency")});
}

// A late-bound sink that ends its own connection while it handles BeforeOpen, then answers.
class LeavingSink : public Object {
  Q_OBJECT
 public:
  // Keeps a plain pointer, so the source must outlive the sink. The test declares the source
  // first, and so it is destroyed last.
  explicit LeavingSink(Source* source) : m_source(source) {}
  Q_INVOKABLE void App_BeforeOpen(QVariant& cancel) {
    // Comes before the answer on purpose of the test: the write to cancel below happens when the
    // connection is already gone and must still count.
    disconnectEvents(m_source, this);
    g_log << QStringLiteral("left");
    cancel = 7;
  }

 private:
  Source* m_source;
};

// A sink may end its connection while it runs (it disconnects itself, or the process it stands
// for leaves the bus while it is called): the event goes on without it and its answer counts.
TEST(Events, ASinkThatEndsItsConnectionWhileHandlingTheEventStillAnswers) {
  for (Kind kind : {Kind::LateBound, Kind::Generic}) {
    SCOPED_TRACE(int(kind));
    g_log.clear();
    Ptr<Source> src = makePtr<Source>();
    Ptr<Object> sink;
    if (kind == Kind::LateBound) {
      sink = makePtr<LeavingSink>(src.get());
      connectEvents(src.get(), sink.get(), QStringLiteral("App_"));
    } else {
      sink = makePtr<Object>();
      const QString id = QStringLiteral("left");  // held by the handler, used after the end
      // Captures plain pointers, so the handler itself holds no reference that would keep the
      // source or the sink alive.
      connectEventHandler(src.get(), sink.get(), [src = src.get(), context = sink.get(), id](const QString& event,
                                                                                            QVariantList& args) {
        if (event != QLatin1String("TypedCancel")) return;
        disconnectEvents(src, context);
        // Reads a captured text after the disconnect, so the handler and its captures must stay
        // alive until it returns.
        g_log << id;
        args[0] = 7;
      });
    }
    Ptr<Object> after = makePtr<Object>();
    // Connected last, this sink shows that the event goes on to the others after one has left in
    // the middle of it.
    connectEventHandler(src.get(), after.get(), [](const QString&, QVariantList&) { g_log << QStringLiteral("after"); });
    QVariant cancel = 0;
    int typed = 0;
    // The first round logs "left" and "after", the second only "after". The answer 7 dates from
    // the first round and stays, since nobody resets the variable.
    for (int round = 0; round < 2; ++round) {
      if (kind == Kind::LateBound)
        src->raiseBeforeOpen(cancel);
      else
        src->raiseTyped(typed);
    }
    EXPECT_EQ(kind == Kind::LateBound ? cancel.toInt() : typed, 7);
    EXPECT_EQ(g_log, (QStringList{QStringLiteral("left"), QStringLiteral("after"), QStringLiteral("after")}));
  }
}

TEST(Events, ErrorOfASinkGoesToTheReporterAndTheNextSinkRuns) {
  g_log.clear();
  QStringList reported;
  // The reporter refers to the local list, so it must be taken out again before the test ends.
  setEventErrorReporter([&](const QString& event, const ComError& e) {
    reported << event + QLatin1Char(' ') + QString::number(e.number());
  });
  Ptr<Source> src = makePtr<Source>();
  Ptr<Object> context = makePtr<Object>();
  // The first two sinks both raise. Neither error may reach raiseOpened, and the third sink must
  // still log its entry.
  connectEvent(src.get(), &Source::Opened, context.get(), [](const QString&) { raiseError(5); });
  connectEventHandler(src.get(), context.get(), [](const QString&, QVariantList&) { raiseError(vbObjectError + 3); });
  Ptr<Sink> sink = makePtr<Sink>(QStringLiteral("s"));
  connectEvents(src.get(), sink.get(), QStringLiteral("App_"));
  src->raiseOpened(QStringLiteral("x"));
  EXPECT_EQ(reported, (QStringList{QStringLiteral("Opened 5"), QStringLiteral("Opened ") + QString::number(vbObjectError + 3)}));
  EXPECT_EQ(g_log, QStringList{QStringLiteral("s:x")});
  // Without this, a later error of a sink would call a reporter whose list no longer exists.
  setEventErrorReporter(nullptr);
}

}  // namespace

#include "test_events.moc"
