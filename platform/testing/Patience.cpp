#include "Patience.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace fennaro::testing {

namespace {

bool patienceUnderSanitizers()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// The one-minute load per core, 0 where it cannot be read.
double patienceLoadPerCore()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    bool ok = false;
    const double load = f.readLine().split(' ').value(0).toDouble(&ok);
    const int cores = std::max(1, QThread::idealThreadCount());
    return ok ? load / cores : 0;
}

} // namespace

double patience()
{
    bool ok = false;
    const double set = qEnvironmentVariable("FENNARO_TEST_PATIENCE").toDouble(&ok);
    if (ok && set >= 1) return set;
    // A machine loaded to its cores runs a test about half as fast; the sanitized build
    // several times slower again.
    const double load = 1 + std::clamp(patienceLoadPerCore(), 0.0, 8.0);
    return load * (patienceUnderSanitizers() ? 5 : 1);
}

int patientMs(int boundMs)
{
    return int(std::min(double(boundMs) * patience(), 3.6e6));
}

bool patientWait(const std::function<bool()>& done, int boundMs)
{
    const QDeadlineTimer deadline(patientMs(boundMs));
    for (;;) {
        if (done()) return true;
        if (deadline.hasExpired()) return false;
        restForEvents();
    }
}

void restForEvents(int ms)
{
    // The timer wakes the loop for what no event announces (a file written, another process's
    // row stored).
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace fennaro::testing
