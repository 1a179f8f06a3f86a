/*
 * Decides what happens to an exception nobody else caught. Each call makes a new TExceptProcessor
 * whose TExceptLogic rethrows the exception, matches it by type and records the action it took.
 * Whatever the logic declines is described, as its demangled type and message, and passed to the
 * installed crash handler or shown as a message. All processors share ExceptHandling's
 * process-wide restarter, crash handler, development switch and one-time restart flag.
 */
#include "ExceptProcessor.h"

#include "DataSetError.h"
#include "Exceptions.h"
#include "RemoteErrors.h"
#include "Services.h"

#include <QtGlobal>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace fennaro {
namespace {

std::function<void()> g_restarter;
std::function<void(const ExceptionInfo&)> g_crashHandler;
bool g_restartRequested = false;
bool g_development = false;

// Falls back to the raw mangled name when demangling fails. The buffer from __cxa_demangle is
// malloc'd, so free releases it; free of null does nothing.
QString demangle(const char* name)
{
    if (!name) return QStringLiteral("unknown exception");
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString out = QString::fromLatin1(status == 0 && d ? d : name);
    std::free(d);
    return out;
}

void showMessage(const QString& text)
{
    Services::prompt().ask(PromptKind::Error, QString(), text, {PromptButton::Ok}, PromptButton::Ok);
}

} // namespace

ExceptionInfo describeException(std::exception_ptr e)
{
    if (!e) return {QStringLiteral("none"), QString()};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return {demangle(typeid(ex).name()), exceptionMessage(ex)};
    } catch (...) {
        // Names the type of a non-std exception, such as a thrown int, which catch (...) cannot
        // name.
        const std::type_info* t = abi::__cxa_current_exception_type();
        return {demangle(t ? t->name() : nullptr), QStringLiteral("An exception of an unknown kind")};
    }
}

bool TExceptLogic::HandleAppException(std::exception_ptr e)
{
    // Reset first, so an exception the logic declines leaves Nothing rather than the previous
    // action.
    m_last = ExceptAction::Nothing;
    if (!e) return true;
    try {
        std::rethrow_exception(e);
    } catch (const EAbort&) {
        return true; // silent
    } catch (const remote::SocketError&) {
        // One restart, however many socket errors the dying connection raises.
        if (!g_restartRequested) {
            // The flag is set before the restarter runs, so socket errors arriving meanwhile only
            // return true.
            g_restartRequested = true;
            m_last = ExceptAction::Restart;
            if (g_restarter) g_restarter();
        }
        return true;
    } catch (const ENonFatalError& ex) {
        m_last = ExceptAction::Message;
        showMessage(ex.message());
        return true;
    } catch (const remote::ServerMethodError& ex) {
        m_last = ExceptAction::Message;
        showMessage(ex.message());
        return true;
    } catch (const remote::DatabaseError& ex) {
        m_last = ExceptAction::Message;
        showMessage(ex.message());
        return true;
    } catch (const dataset::DataSetError& ex) {
        m_last = ExceptAction::Message;
        showMessage(ex.message());
        return true;
    } catch (...) {
        // Anything else, including plain std exceptions, returns false so the processor takes the
        // crash path.
        return false;
    }
}

TExceptProcessor::TExceptProcessor(std::shared_ptr<TExceptLogic> logic) : FWExceptLogic(std::move(logic)) {}

ExceptAction TExceptProcessor::ProcessException(std::exception_ptr e)
{
    Q_ASSERT(FWExceptLogic);
    // A handled exception returns the action the logic recorded; a missing logic falls through to
    // the crash path in release builds.
    if (FWExceptLogic && FWExceptLogic->HandleAppException(e)) return FWExceptLogic->lastAction();

    const ExceptionInfo info = describeException(e);
    if (g_crashHandler) {
        g_crashHandler(info);
    } else {
        QString text = info.message;
        if (g_development) text += QStringLiteral("\r\n\r\nHUSK AT SLÅ EurekaLog til!");
        showMessage(text);
    }
    return ExceptAction::CrashDialog;
}

std::unique_ptr<IExceptProcessor> GetExceptProcessor()
{
    return std::make_unique<TExceptProcessor>(std::make_shared<TExceptLogic>());
}

void ExceptHandling::setRestarter(std::function<void()> restarter)
{
    g_restarter = std::move(restarter);
}
bool ExceptHandling::restartRequested()
{
    return g_restartRequested;
}
void ExceptHandling::setCrashHandler(std::function<void(const ExceptionInfo&)> h)
{
    g_crashHandler = std::move(h);
}
void ExceptHandling::setDevelopmentMode(bool on)
{
    g_development = on;
}
bool ExceptHandling::developmentMode()
{
    return g_development;
}

void ExceptHandling::reset()
{
    g_restarter = nullptr;
    g_crashHandler = nullptr;
    g_restartRequested = false;
    g_development = false;
}

ExceptAction processCurrentException()
{
    std::exception_ptr e = std::current_exception();
    // The processor itself must never throw out of a handler.
    try {
        return GetExceptProcessor()->ProcessException(e);
    } catch (const std::exception& failed) {
        qCritical("The exception processor failed: %s", failed.what());
    } catch (...) {
        qCritical("The exception processor failed");
    }
    // A failing processor is only logged, and the caller gets Nothing.
    return ExceptAction::Nothing;
}

bool routeLostConnection()
{
    // A bare throw rethrows the exception being handled, so this must run inside a catch block;
    // outside one it calls std::terminate.
    try {
        throw;
    } catch (const remote::SocketError&) {
        processCurrentException();
        return true;
    } catch (const EAbort&) {
        // EAbort counts as answered without reaching the processor.
        return true;
    } catch (...) {
        return false;
    }
}

bool runGuarded(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (...) {
        processCurrentException();
        return false;
    }
}

} // namespace fennaro
