#pragma once
// The server side of translation: the language strings loaded from the server
// (and cached in language.xml), the language switch, and the harvested texts
// sent to the server.

#include "Translation.h"

namespace fennaro {

class TdtmCommon;

// At the creation of the common data module: its switches, its translation
// seam and the cached strings of the last start (a damaged cache is ignored).
void initTranslation(TdtmCommon& dm, TTranslator& t = TTranslator::instance());

// Reloads the strings from the server and rewrites the cache. The misc texts
// are closed so that their next use loads them in the new language.
void LoadLanguageStringsFromDatabase(TdtmCommon& dm, TTranslator& t = TTranslator::instance());

// The language switch: sets the language of the row with that image index (when
// there is one) and reloads the strings.
void setLanguage(TdtmCommon& dm, int imageid, TTranslator& t = TTranslator::instance());
// Whether a language with that image index exists and differs from the current one.
bool newLanguage(TdtmCommon& dm, int imageid);

// At the launcher's close: sends the harvested texts to the server in one
// apply with no error tolerance. A key harvested in an earlier session gets the
// new text. The rows sent are cleared; on a refusal they are kept. Returns the
// number of rows sent.
int sendHarvest(TdtmCommon& dm, TTranslator& t = TTranslator::instance());

} // namespace fennaro
