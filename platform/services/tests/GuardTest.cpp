// Exceptions of our handlers stop at our own boundary, never in Qt's frames.

#include "Guard.h"
#include "Patience.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace fennaro;

TEST(Guard, AnExceptionOfASlotGoesToTheRouterAndTheEventLoopGoesOn)
{
    QStringList routed;
    // The bare rethrow only works while an exception is being handled, so the guard must call the
    // router from inside its catch; only std::exception messages are recorded.
    setExceptionRouter([&] {
        try {
            throw;
        } catch (const std::exception& e) {
            routed << QString::fromUtf8(e.what());
        }
    });
    QTimer timer;
    timer.setSingleShot(true);
    int after = 0;
    // Both slots hang on the same timeout and run in the order they were connected, so the counter
    // in the second shows the signal went on after the first threw.
    QObject::connect(&timer, &QTimer::timeout, &timer, guarded([] { throw std::runtime_error("from a slot"); }));
    QObject::connect(&timer, &QTimer::timeout, &timer, guarded([&after] { ++after; }));
    // A slot that takes fewer arguments than the signal gives still connects.
    QObject o;
    QString name;
    QObject::connect(&o, &QObject::objectNameChanged, &o, guarded([&name](const QString& n) { name = n; }));
    QObject::connect(&o, &QObject::objectNameChanged, &o, guarded([] { throw std::logic_error("no arguments"); }));

    timer.start(0);
    // At most 50 rests; the loop ends as soon as the second slot has counted.
    for (int i = 0; i < 50 && after == 0; ++i)
        fennaro::testing::restForEvents();
    o.setObjectName(QStringLiteral("x"));

    EXPECT_EQ(routed, (QStringList{"from a slot", "no arguments"}));
    EXPECT_EQ(after, 1) << "the next slot of the signal still ran";
    EXPECT_EQ(name, QStringLiteral("x"));
    // The router captures a local list, so it is cleared before that list goes away.
    setExceptionRouter({});
}
