#pragma once
// The silent abort: ends the current operation without a message. The exception
// processor swallows it. The connection raises it for every call once a restart
// is under way, so nothing more reaches a server that is being left.

#include <exception>

namespace fennaro {

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace fennaro
