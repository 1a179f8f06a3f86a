#pragma once
// The one rule for exceptions that no window handled: a lost connection restarts
// the program (once), errors the user can understand show their message, the
// silent abort shows nothing, and anything else goes to the crash dialog.

#include <QString>

#include <exception>
#include <functional>
#include <memory>

namespace fennaro {

// What the processor did with one exception (for the log and for tests).
enum class ExceptAction { Nothing, Restart, Message, CrashDialog };

struct ExceptionInfo {
    QString type;    // the exception's class, demangled
    QString message; // its own message
};

ExceptionInfo describeException(std::exception_ptr e);

class IExceptLogic {
public:
    virtual ~IExceptLogic() = default;
    // True when the exception was dealt with.
    virtual bool HandleAppException(std::exception_ptr e) = 0;
};

class IExceptProcessor {
public:
    virtual ~IExceptProcessor() = default;
    virtual ExceptAction ProcessException(std::exception_ptr e) = 0;
};

class TExceptLogic final : public IExceptLogic {
public:
    bool HandleAppException(std::exception_ptr e) override;
    ExceptAction lastAction() const { return m_last; }

private:
    ExceptAction m_last = ExceptAction::Nothing;
};

class TExceptProcessor final : public IExceptProcessor {
public:
    explicit TExceptProcessor(std::shared_ptr<TExceptLogic> logic);
    ExceptAction ProcessException(std::exception_ptr e) override;

private:
    std::shared_ptr<TExceptLogic> FWExceptLogic;
};

// A new processor with its own logic, as made for every exception.
std::unique_ptr<IExceptProcessor> GetExceptProcessor();

// Process-wide wiring of the exception handling.
class ExceptHandling {
public:
    // Restarts the program (the common data module's restart). Asked at most
    // once per process: further socket errors arrive while it is under way.
    static void setRestarter(std::function<void()> restarter);
    static bool restartRequested();

    // Shows the crash dialog. Without one, a plain message with the text and,
    // under the "development" switch, the developer's reminder.
    static void setCrashHandler(std::function<void(const ExceptionInfo&)> handler);

    static void setDevelopmentMode(bool on);
    static bool developmentMode();

    // Tests: forget a requested restart and the installed handlers.
    static void reset();
};

// Hands the exception being handled to a new processor; call in a catch block.
ExceptAction processCurrentException();

// Call in a catch block. A lost connection (or the silent abort of a restart under way) is never a
// page's to answer: it goes to the processor, which keeps the unsent changes and restarts. True when
// it was one of those; the caller answers anything else itself (a refusal, a reconcile).
bool routeLostConnection();

// Runs one step and routes whatever it throws to the processor (start-up steps,
// timer slots). False when it threw.
bool runGuarded(const std::function<void()>& step);

} // namespace fennaro
