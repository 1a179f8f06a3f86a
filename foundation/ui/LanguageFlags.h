#pragma once
// The flags of the language menu, drawn here rather than shipped as pictures:
// Danish, English (the Union flag), Norwegian and Swedish.

#include <QIcon>
#include <QString>

namespace fennaro {

// The flag of a language id ("da", "en", "no", "sv", case ignored); a null icon for any other.
QIcon languageFlag(const QString& languageId);

} // namespace fennaro
