#include "app/presentation/components/next_frame.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A window that counts its paints.
class CountedWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Marks when it resumed and how many paints the window had by then.
QCoro::Task<> markAfterNextFrame(CountedWindow* window, bool* resumed, int* paintsWhenResumed)
{
    co_await afterNextFrame(window, 10s);
    *resumed = true;
    *paintsWhenResumed = window->paints;
}

} // namespace

// What waits for the next frame resumes once the window has drawn what changed, not before; with
// nothing to draw it resumes after its bound, and at once for a widget gone.
TEST(AfterNextFrame, ResumesOnceTheWindowHasDrawnItsChange)
{
    CountedWindow window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitUntil([&] { return window.paints > 0; }));

    auto* child = new QWidget(&window);
    child->setGeometry(10, 10, 50, 20);
    const int paintsBefore = window.paints;
    child->show();
    window.update();
    bool resumed = false;
    int paintsWhenResumed = -1;
    QCoro::Task<> waiting = markAfterNextFrame(&window, &resumed, &paintsWhenResumed);
    EXPECT_FALSE(resumed) << "the frame is drawn by the event loop, after this turn";
    ASSERT_TRUE(waitUntil([&] { return resumed; }));
    EXPECT_GT(paintsWhenResumed, paintsBefore);

    // Nothing to draw: the bound ends the wait.
    QElapsedTimer waited;
    waited.start();
    QCoro::waitFor(afterNextFrame(&window, 50ms));
    EXPECT_GE(waited.elapsed(), 40);

    // A widget gone.
    QPointer<QWidget> gone = new QWidget;
    delete gone.data();
    waited.restart();
    QCoro::waitFor(afterNextFrame(gone, 10s));
    EXPECT_LT(waited.elapsed(), 5000);
}
