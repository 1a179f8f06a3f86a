// The application object routes exceptions out of event handlers to the
// exception processor; nothing crosses the event loop.
#include "Application.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "Guard.h"
#include "RemoteErrors.h"
#include "TestDoubles.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace fennaro;

namespace {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "foundation_app_tests";
        static char* argv[] = {name, nullptr};
        app = new TFennaroApplication(argc, argv);
    }
    void TearDown() override { delete app; }
    TFennaroApplication* app = nullptr;
};

[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

void click(QPushButton* b)
{
    const QPointF pos(b->width() / 2.0, b->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, pos, b->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, b->mapToGlobal(pos), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExceptHandling::reset();
        ExceptHandling::setRestarter([this] { ++restarts; });
        ExceptHandling::setCrashHandler([this](const ExceptionInfo& i) { crashes.append(i); });
        setExceptionRouter([] { processCurrentException(); });
    }
    void TearDown() override
    {
        setExceptionRouter({});
        ExceptHandling::reset();
    }
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    int restarts = 0;
    QList<ExceptionInfo> crashes;
};

} // namespace

TEST_F(ApplicationTest, ButtonClickThatThrowsShowsTheMessageAndTheProgramGoesOn)
{
    QPushButton b(QStringLiteral("Gem"));
    b.resize(80, 30);
    b.show();
    int clicks = 0;
    // Our handlers catch at their own boundary: nothing unwinds through Qt (nor leaks its event).
    QObject::connect(&b, &QPushButton::clicked, guarded([&] {
        ++clicks;
        if (clicks == 1) throw EAbortWithUserMessage(QStringLiteral("Forsøget mangler et navn"));
        if (clicks == 2) throw std::runtime_error("Division by zero");
        throw remote::SocketError(QStringLiteral("Connection reset"));
    }));
    click(&b);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Forsøget mangler et navn"));

    click(&b);
    ASSERT_EQ(crashes.size(), 1);
    EXPECT_EQ(crashes[0].message, QStringLiteral("Division by zero"));

    click(&b);
    click(&b);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(prompt.asked.size(), 1);
}

TEST_F(ApplicationTest, TimerSlotThatThrowsIsRoutedAndSilentAbortIsSwallowed)
{
    bool ran = false;
    QTimer::singleShot(0, guarded([] { Abort(); }));
    QTimer::singleShot(0, guarded([] { throw remote::DatabaseError(QStringLiteral("Constraint failed")); }));
    QTimer::singleShot(0, [&] { ran = true; });
    for (int i = 0; i < 50 && !ran; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(ran);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Constraint failed"));
    EXPECT_TRUE(crashes.isEmpty());
}

// Code Qt calls later, a timer's lambda and a queued call, entered through the guard and throwing:
// the message is shown, a lost connection restarts once, and the program goes on with the next event
// (an exception unwound through Qt's timer list would leave its later timers unfired).
TEST_F(ApplicationTest, ATimerOrQueuedCallThatThrowsIsShownAndTheProgramGoesOn)
{
    QObject receiver;
    const std::function<void(std::function<void()>)> entries[] = {
        [&](std::function<void()> f) { QTimer::singleShot(0, &receiver, guarded(f)); },
        [&](std::function<void()> f) { QTimer::singleShot(5, &receiver, guarded(f)); },
        [&](std::function<void()> f) { QMetaObject::invokeMethod(&receiver, guarded(f), Qt::QueuedConnection); },
    };
    int entry = 0;
    for (const auto& enter : entries) {
        SCOPED_TRACE(entry++);
        prompt.asked.clear();
        bool after = false;
        enter([] { throw EAbortWithUserMessage(QStringLiteral("Datoen ligger efter i dag")); });
        enter([] { throw remote::SocketError(QStringLiteral("Could not connect to 127.0.0.1:1")); });
        enter([&after] { after = true; });
        QElapsedTimer waited;
        waited.start();
        while (!after && waited.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        EXPECT_TRUE(after);
        ASSERT_EQ(prompt.asked.size(), 1);
        EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Datoen ligger efter i dag"));
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(crashes.isEmpty());
}

namespace {
// A window whose painting fails, as a grid whose row cannot be shown.
class FailingPaint : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        throw EAbortWithUserMessage(QStringLiteral("\"\" er ikke en gyldig dato i feltet \"Datum\"."));
    }
};

void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
} // namespace

// A failure raised while a window paints is told once, after the paint. Closing its message paints the
// window again, which raises the same failure: that is not told again (it would come back without end);
// after the person's next click in the window it is told again, once.
TEST_F(ApplicationTest, AFailureWhilePaintingIsToldOnceNotAgainByThePaintItsMessageCauses)
{
    FailingPaint w;
    w.resize(120, 80);
    w.show();
    w.repaint();
    settle();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("\"\" er ikke en gyldig dato i feltet \"Datum\"."));
    // The message closed: the window paints again, and again.
    w.repaint();
    w.repaint();
    settle();
    EXPECT_GE(w.paints, 3);
    EXPECT_EQ(prompt.asked.size(), 1);
    // The person clicks in the window: its next failure is told, once.
    const QPointF at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    w.repaint();
    w.repaint();
    settle();
    EXPECT_EQ(prompt.asked.size(), 2);
    EXPECT_TRUE(crashes.isEmpty());
    w.hide();
}
