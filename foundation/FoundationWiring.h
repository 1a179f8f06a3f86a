#pragma once
// Joins the exception handling and the translation to the common data module,
// once, right after the module is created (before the login): a socket error
// restarts through the module, the "development" switch reaches the crash
// text, and the translator takes the module's switches and the cached strings.

#include "DataSetError.h"

#include <QString>

namespace fennaro {

class TdtmCommon;

void wireFoundation(TdtmCommon& dm);

// The message of a typed value its field refuses, in the session's language.
QString fieldValueMessage(const QString& fieldLabel, const QString& text, dataset::FieldValueError::Kind kind);
// The pattern the date fields show and take ("dd.mm.åååå"), in the session's language.
QString dateEntryPattern();

} // namespace fennaro
