/*
 * Keeps one process-wide exception router and, from inside a catch block, either calls it or, when
 * none is set, logs the exception's message through qCritical.
 */
#include "Guard.h"

#include <QDebug>
#include <exception>

namespace fennaro {
namespace {
// A function-local static is built on first use, so callers in other files never see it before
// construction.
std::function<void()>& router()
{
    static std::function<void()> r;
    return r;
}
} // namespace

void setExceptionRouter(std::function<void()> r)
{
    router() = std::move(r);
}

void routeCurrentException()
{
    if (router()) {
        try {
            router()();
        } catch (...) {
            qCritical("An exception escaped the exception router");
        }
        return;
    }
    try {
        // Rethrows the exception being handled, so this must only run inside a catch block;
        // otherwise std::terminate is called.
        throw;
    } catch (const std::exception& e) {
        qCritical("Unhandled exception in a handler: %s", e.what());
    } catch (...) {
        qCritical("Unhandled exception in a handler");
    }
}

} // namespace fennaro
