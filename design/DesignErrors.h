#pragma once
// Errors of the field design. The exception processor shows their text as a
// plain message.

#include "Exceptions.h"

namespace fennaro {

class EFsDesignErrorBase : public ENonFatalError {
public:
    using ENonFatalError::ENonFatalError;
};

// A design that the parameters or the list cannot give (rules of the design
// method, a guard column outside the field, a randomization that gave up).
class EFsDesignError : public EFsDesignErrorBase {
public:
    using EFsDesignErrorBase::EFsDesignErrorBase;
};

// A broken precondition of a plot or a producer (an assertion in the old code).
class EFsDesignAssertion : public EFsDesignErrorBase {
public:
    using EFsDesignErrorBase::EFsDesignErrorBase;
};

} // namespace fennaro
