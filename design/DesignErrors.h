#pragma once
// Errors of the field design. Both carry the Danish or English text the user
// sees; the exception processor shows them as plain messages.

#include <QString>

#include <stdexcept>

namespace fennaro {

class EFsDesignErrorBase : public std::runtime_error {
public:
    explicit EFsDesignErrorBase(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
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
