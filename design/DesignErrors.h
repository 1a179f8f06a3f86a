#pragma once
// Errors of the field design. The exception processor shows their text as a
// plain message.

#include "Exceptions.h"
#include "Translation.h"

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

// A refusal of the field design in the session's language: the text's name in
// the translation service and its Danish wording.
inline QString designRefusal(const char* name, const char* danish)
{
    return getTranslation(QStringLiteral("fsDesign"), QString::fromLatin1(name), QString::fromUtf8(danish));
}

} // namespace fennaro
