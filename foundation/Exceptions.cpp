/*
 * Builds the user-facing message of exceptions. exceptionMessage prefers the program's own message
 * types over what(), which it reads as UTF-8.
 */
#include "Exceptions.h"

#include "DataSetError.h"
#include "RemoteErrors.h"

namespace fennaro {

// Keeps the QString as given beside the std copy, so no text is lost converting back.
ENonFatalError::ENonFatalError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

void Abort()
{
    throw EAbort();
}

QString exceptionMessage(const std::exception& e)
{
    if (auto* n = dynamic_cast<const ENonFatalError*>(&e)) return n->message();
    if (auto* r = dynamic_cast<const remote::RemoteError*>(&e)) return r->message();
    if (auto* d = dynamic_cast<const dataset::DataSetError*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

} // namespace fennaro
