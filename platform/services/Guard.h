#pragma once
// Our handlers that Qt calls (slots, timer and event handlers) must not let an
// exception unwind through Qt's frames: Qt does not allow it, and the event
// being delivered would leak. They run inside guarded(), which catches at our
// own boundary and hands the exception to the installed router (the program's
// exception processor).

#include <concepts>
#include <functional>
#include <utility>

namespace fennaro {

// Called inside a catch block with the exception being handled. Without one
// installed, the exception's text goes to the Qt log.
void setExceptionRouter(std::function<void()> router);
void routeCurrentException();

// A callable for connect() that runs f and routes what it throws. It takes the
// leading signal arguments f takes, as a plain lambda would.
template <typename F> auto guarded(F f)
{
    return [f = std::move(f)]<typename... A>(A && ... args) mutable requires std::invocable<F&, A...>
    {
        try {
            std::invoke(f, std::forward<A>(args)...);
        } catch (...) {
            routeCurrentException();
        }
    };
}

// The same for a member function: guarded(this, &Class::slot).
template <typename T, typename R, typename... P> auto guarded(T* object, R (T::*slot)(P...))
{
    return guarded([object, slot](P... args) { (object->*slot)(std::forward<P>(args)...); });
}

} // namespace fennaro
