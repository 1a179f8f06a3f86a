#pragma once
// language.xml: the language strings of the last start, so the first windows of
// the next start are translated before the login. Written atomically in the
// client dataset's XML data-packet form (UTF-8); a file that cannot be read is
// ignored, the strings stay closed until the server load rewrites it.

#include "Translation.h"

#include <QList>
#include <QString>

namespace fennaro {

class TLanguageCache {
public:
    // language.xml in the norm cache folder.
    static QString defaultFileName();

    // False with *error when the file is missing, unreadable or not a data packet of language strings.
    static bool load(const QString& fileName, QList<TLanguageString>* rows, QString* error);
    // Replaces the file in one step: a failure leaves the old file as it was.
    static bool save(const QString& fileName, const QList<TLanguageString>& rows, QString* error);

    // The start-up load into the translator: close the strings, read the file
    // (once more after 5000 ms when it could not be opened, e.g. while another
    // instance replaces it), open them. True when the cache was used.
    static bool loadInto(TTranslator& translator, const QString& fileName, QString* error = nullptr);
};

} // namespace fennaro
