#pragma once
// The browser window, reports facade and version check refer to the shared
// exception classes as errors::X; they are the program's own classes.

#include "Exceptions.h"

namespace fennaro::errors {

using fennaro::EAbort;
using fennaro::ENonFatalConfigurationError;
using fennaro::ENonFatalError;

} // namespace fennaro::errors
