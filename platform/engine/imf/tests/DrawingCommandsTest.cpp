// The engine's drawing commands run as the shell runs them (ExecuteCommand of the services
// engine) against a copy of the sample: depictions, groups, pictures and the tools and modes of
// the diagram's window; each change one undo step, the states and reasons the shell reads.
#include "platform/com/Dispatch.h"
#include "platform/engine/EngineState.h"
#include "platform/engine/Metamodel.h"
#include "platform/engine/diagram/DiagramDrawing.h"
#include "platform/engine/diagram/DiagramOps.h"
#include "platform/engine/diagram/DiagramPainter.h"
#include "platform/engine/diagram/DiagramPictures.h"
#include "platform/engine/imf/EngineDialogs.h"
#include "platform/engine/imf/EngineMenus.h"
#include "platform/engine/imf/generated/ImfEngine.h"
#include "platform/engine/imf/generated/ServicesEngine.h"
#include "platform/ui/PromptDialogs.h"
#include "platform/win/MessageBox.h"

#include "testsupport/SampleEncyclopedia.h"
#include "testsupport/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace qx::engine;
using qx::com::makePtr;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

constexpr qint32 kProcess = 1, kTaskType = 23, kEndEventType = 22, kSequenceFlow = 35;

class Steps : public DiagramObserver {
 public:
  void changeRecorded(const QString& text, DiagramChange&& change) override { steps.append({text, std::move(change)}); }
  QList<std::pair<QString, DiagramChange>> steps;
};

// The file dialog answered with the file the test names.
class FileChoice : public EngineDialogs {
 public:
  Answer editDefinition(qint32, bool, qint32) override { return Answer::Cancel; }
  Answer newItemName(qint32, qint32, QString*) override { return Answer::Cancel; }
  Answer browseEncyclopedia(QString*) override { return Answer::Cancel; }
  Answer openFile(const QString&, const QString&, QString* path) override {
    *path = file;
    return Answer::Ok;
  }
  QString file;
};

class DrawingCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineState::instance().setHost(&host_);
    ASSERT_TRUE(qx::test::openSampleCopy("Sample.qxe"));
    host_.answer("OpenDiagramWindowCallback", [this](QVariantList& args) {
      args[0] = ++window_;
      return QVariant(0);
    });
    menus().build();
    QVariantList create{"Drawn", kProcess, 0};
    ASSERT_EQ(qx::com::call(imf_, "QXCreateDiagram", create).toInt(), IME_OK);
    dgm_ = create[2].toInt();
    EngineState::instance().setCurrentDiagram(dgm_);
    DiagramOps::addObserver(dgm_, &steps_);
    setEngineDialogs(files_);
    qx::win::MessageBoxService::reset();
    qx::ui::PromptService::reset();
  }
  void TearDown() override {
    if (EngineState::instance().diagram(dgm_)) DiagramOps::removeObserver(dgm_, &steps_);
    setEngineDialogs(nullptr);
    menus().destroy();
    EngineState::instance().reset();
    qx::win::MessageBoxService::reset();
    qx::ui::PromptService::reset();
  }
  static EngineMenus& menus() { return EngineMenus::instance(); }
  qint32 run(qint32 command) { return qx::com::call(services_, "ExecuteCommand", {command}).toInt(); }
  qint32 node(qint32 type, const QRect& r) {
    Error e;
    const qint32 h = DiagramOps::createSymbol(dgm_, type, QStringLiteral("N%1").arg(r.x()), r, &e);
    EXPECT_NE(h, 0) << e.message.toStdString();
    return h;
  }
  const DiagramSymbol& symbol(qint32 h) const { return *EngineState::instance().diagram(dgm_)->document.symbol(h); }
  OpenDiagram& open() const { return *EngineState::instance().diagram(dgm_); }
  QString lastMessage() const {
    const auto shown = qx::win::MessageBoxService::recorded();
    return shown.isEmpty() ? QString() : shown.last().request.text;
  }

  RecordingEngineHost host_;
  qint32 window_ = 7100;
  qint32 dgm_ = 0;
  Steps steps_;
  std::shared_ptr<FileChoice> files_ = std::make_shared<FileChoice>();
  qx::com::Ptr<ImfEngine> imf_ = makePtr<ImfEngine>();
  qx::com::Ptr<ServicesEngine> services_ = makePtr<ServicesEngine>();
};

}  // namespace

// A task's depiction chosen from the metamodel's list: its shape and colours change in one undo
// step; Symbol Depiction gives it to every task of the diagram; the type's own look comes back.
TEST_F(DrawingCommandsTest, DepictionsOfTheTypeAreChosenPerSymbolOrForTheWholeDiagram) {
  const qint32 a = node(kTaskType, {40, 40, 120, 80}), b = node(kTaskType, {240, 40, 120, 80});
  const qint32 end = node(kEndEventType, {440, 40, 36, 36});
  const Metamodel& mm = EngineState::instance().encyclopedia()->metamodel();
  const MetaType* task = mm.type(kSymbolClass, kTaskType);
  ASSERT_EQ(task->depictions.size(), 2) << "the default metamodel gives the task two depictions";

  DiagramOps::setSelection(dgm_, {a, end});
  EXPECT_EQ(menus().disabledReason(356), "Select symbols of one type: depictions belong to a symbol type.");
  DiagramOps::setSelection(dgm_, {end});
  EXPECT_EQ(menus().disabledReason(356), "Symbols of the type \"End Event\" have no other depictions.");

  DiagramOps::setSelection(dgm_, {a});
  EXPECT_TRUE(menus().isEnabled(356));
  qx::ui::PromptService::queueChosen(QStringLiteral("Milestone"), 2);
  ASSERT_EQ(run(356), IME_OK);
  EXPECT_EQ(symbol(a).fields.value(drawing::kDepictionField), "Milestone");
  EXPECT_EQ(DiagramPainter(mm).lookOf(symbol(a)).shape, SymbolShape::Circle);
  EXPECT_EQ(symbol(a).data.fill.value, task->depictions[1].fill);
  EXPECT_FALSE(symbol(b).fields.contains(drawing::kDepictionField));
  ASSERT_EQ(steps_.steps.size(), 1);
  EXPECT_EQ(steps_.steps.last().first, "Choose Depiction");
  DiagramOps::applyChange(dgm_, steps_.steps.last().second, true);
  EXPECT_FALSE(symbol(a).fields.contains(drawing::kDepictionField)) << "undo took the depiction back";

  // For the whole diagram: both tasks; checked while the selection shows a depiction.
  qx::ui::PromptService::queueChosen(QStringLiteral("Manual Step"), 1);
  ASSERT_EQ(run(355), IME_OK);
  EXPECT_EQ(symbol(a).fields.value(drawing::kDepictionField), "Manual Step");
  EXPECT_EQ(symbol(b).fields.value(drawing::kDepictionField), "Manual Step");
  EXPECT_TRUE(menus().isChecked(355));
  // The type's own look again, with its colours.
  qx::ui::PromptService::queueChosen(QStringLiteral("Task (its own look)"), 0);
  ASSERT_EQ(run(356), IME_OK);
  EXPECT_FALSE(symbol(a).fields.contains(drawing::kDepictionField));
  EXPECT_EQ(symbol(a).data.fill.value, task->drawing.fillColor);
  EXPECT_FALSE(menus().isChecked(355));
}

// Grouped symbols are selected as one; Ungroup is only on for a group, with a reason otherwise.
TEST_F(DrawingCommandsTest, GroupSelectsItsSymbolsAsOneAndUngroupTakesItApart) {
  const qint32 a = node(kTaskType, {40, 40, 120, 80}), b = node(kTaskType, {240, 40, 120, 80});
  const qint32 c = node(kTaskType, {440, 40, 120, 80});
  DiagramOps::setSelection(dgm_, {a});
  EXPECT_EQ(menus().disabledReason(2008), "Select two or more symbols to group.");
  EXPECT_EQ(menus().disabledReason(2019), "None of the selected symbols is in a group.");
  DiagramOps::setSelection(dgm_, {a, b});
  ASSERT_EQ(run(2008), IME_OK);
  ASSERT_EQ(steps_.steps.size(), 1);
  EXPECT_EQ(steps_.steps.last().first, "Group");
  EXPECT_NE(drawing::groupOf(symbol(a)), 0);
  EXPECT_EQ(drawing::groupOf(symbol(a)), drawing::groupOf(symbol(b)));
  EXPECT_EQ(drawing::groupOf(symbol(c)), 0);
  // A click on one member (the engine's selection) takes the group; Ctrl+click drops it whole.
  DiagramOps::clearSelection(dgm_);
  DiagramOps::setSelection(dgm_, {b});
  EXPECT_EQ(open().selection, (QList<qint32>{b, a}));
  DiagramOps::select(dgm_, c, true);
  DiagramOps::select(dgm_, a, false);
  EXPECT_EQ(open().selection, QList<qint32>{c});
  // Moved as one (the selection moves).
  DiagramOps::setSelection(dgm_, {a});
  ASSERT_TRUE(DiagramOps::moveBy(dgm_, open().selection, {0, 30}));
  EXPECT_EQ(symbolRect(symbol(b).data).top(), 70);
  EXPECT_EQ(menus().disabledReason(2008), "The selected symbols are already one group.");
  ASSERT_EQ(run(2019), IME_OK);
  EXPECT_EQ(drawing::groupOf(symbol(a)), 0);
  EXPECT_EQ(drawing::groupOf(symbol(b)), 0);
  DiagramOps::setSelection(dgm_, {a});
  EXPECT_EQ(open().selection, QList<qint32>{a});
}

// A picture from a file goes on the selected symbol or, with nothing selected, into a new
// picture frame; crop, scale, the flags and reset change only how it is shown.
TEST_F(DrawingCommandsTest, PicturesAreInsertedCroppedScaledAndReset) {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Qt::green);
  files_->file = qx::test::testRoot() + QStringLiteral("/green.png");
  ASSERT_TRUE(image.save(files_->file));
  const qint32 a = node(kTaskType, {40, 40, 120, 80});
  DiagramOps::setSelection(dgm_, {a});
  EXPECT_EQ(menus().disabledReason(514), "None of the selected symbols has a picture.");
  ASSERT_EQ(run(516), IME_OK);
  EXPECT_EQ(drawing::symbolPicture(symbol(a)).size(), QSize(60, 40)) << lastMessage().toStdString();
  EXPECT_TRUE(menus().isEnabled(514));
  EXPECT_TRUE(menus().isChecked(221)) << "a new picture is at 100 %";

  qx::ui::PromptService::queueTyped(QStringLiteral("10, 5, 20, 10"));
  ASSERT_EQ(run(514), IME_OK);
  EXPECT_EQ(drawing::shownPicture(symbol(a)).size(), QSize(20, 10));
  // A part outside the picture is refused with the reason; nothing changes.
  qx::ui::PromptService::queueTyped(QStringLiteral("50, 0, 20, 10"));
  ASSERT_EQ(run(514), IME_OK);
  EXPECT_TRUE(lastMessage().contains("outside the picture")) << lastMessage().toStdString();
  EXPECT_EQ(drawing::shownPicture(symbol(a)).size(), QSize(20, 10));

  ASSERT_EQ(run(220), IME_OK);
  EXPECT_EQ(symbolRect(symbol(a).data).size(), QSize(10, 8)) << "half the cropped picture (at least 8 units)";
  EXPECT_TRUE(menus().isChecked(220));
  for (const qint32 flag : {97, 98, 99}) {
    ASSERT_EQ(run(flag), IME_OK);
    EXPECT_TRUE(menus().isChecked(flag)) << flag;
  }
  EXPECT_EQ(drawing::pictureFlags(symbol(a)),
            drawing::kPictureTransparent | drawing::kPictureBorder | drawing::kPictureStretch);
  ASSERT_EQ(run(99), IME_OK);
  EXPECT_FALSE(menus().isChecked(99));
  ASSERT_EQ(run(515), IME_OK);
  EXPECT_EQ(drawing::shownPicture(symbol(a)).size(), QSize(60, 40));
  EXPECT_EQ(drawing::pictureFlags(symbol(a)), 0);
  EXPECT_TRUE(menus().isChecked(221));

  // Nothing selected: a picture frame of the picture's size, the picture stretched over it.
  DiagramOps::clearSelection(dgm_);
  const qsizetype before = open().document.symbols().size();
  ASSERT_EQ(run(516), IME_OK);
  ASSERT_EQ(open().document.symbols().size(), before + 1);
  const DiagramSymbol& frame = open().document.symbols().back();
  EXPECT_EQ(frame.type(), drawing::kPictureFrame);
  EXPECT_EQ(frame.definitionId, 0);
  EXPECT_EQ(symbolRect(frame.data).size(), QSize(60, 40));
  EXPECT_EQ(open().selection, QList<qint32>{frame.handle});
}

// The drawing tools choose the draw tool of their free object (again: back to selecting); the
// band and connect modes are toggles that exclude each other; Select ends them all.
TEST_F(DrawingCommandsTest, ToolsAndModesAreCheckedAsTheyAreChosen) {
  const struct {
    qint32 command, type;
  } tools[] = {{2088, drawing::kDrawnText},     {2020, drawing::kDrawnConnector},        {2089, drawing::kFreeLine},
               {2095, drawing::kDrawnRectangle}, {2137, drawing::kDrawnRoundedRectangle}, {2092, drawing::kDrawnEllipse},
               {2094, drawing::kDrawnPolygon},   {2093, drawing::kDrawnArc},              {2096, drawing::kPictureFrame},
               {2091, drawing::kNote}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.command);
    ASSERT_EQ(run(t.command), IME_OK);
    EXPECT_EQ(open().drawTool, t.type);
    EXPECT_TRUE(menus().isChecked(t.command));
    EXPECT_FALSE(menus().isChecked(2090));
    // The free object is made on this diagram (of a type its own tools do not list).
    Error e;
    if (!EngineState::instance().encyclopedia()->metamodel().isLineType(t.type))
      EXPECT_NE(DiagramOps::createSymbol(dgm_, t.type, QStringLiteral("Drawn"), QRect(600, 40, 80, 60), &e), 0) << e.message.toStdString();
  }
  ASSERT_EQ(run(2091), IME_OK);
  EXPECT_EQ(open().drawTool, 0) << "the tool chosen again goes back to selecting";
  EXPECT_TRUE(menus().isChecked(2090));

  ASSERT_EQ(run(240), IME_OK);
  EXPECT_TRUE(menus().isChecked(240));
  EXPECT_FALSE(menus().isChecked(2090));
  ASSERT_EQ(run(183), IME_OK);
  EXPECT_TRUE(menus().isChecked(183));
  EXPECT_FALSE(menus().isChecked(240));
  ASSERT_EQ(run(2090), IME_OK);
  EXPECT_FALSE(menus().isChecked(183));
  EXPECT_TRUE(menus().isChecked(2090));

  // Connect mode draws the diagram's own line where its rules allow, else the free connector.
  const Metamodel& mm = EngineState::instance().encyclopedia()->metamodel();
  EXPECT_EQ(drawing::connectLineType(mm, kProcess, kTaskType, kTaskType), kSequenceFlow);
  EXPECT_EQ(drawing::connectLineType(mm, kProcess, drawing::kDrawnRectangle, kTaskType), drawing::kDrawnConnector);
}
