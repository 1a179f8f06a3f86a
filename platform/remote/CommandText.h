#pragma once
// How both ends read a command text: what is a comment, what is quoted, and
// what is a ":name" marker. The client makes its parameters from the markers
// and the server binds them; one rule, so the two never disagree on a text.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace fennaro::remote {

// Length of the comment ("--" to the end of the line, "/* ... */") or quoted
// part ('...' with '' inside, N'...', "...", [...]) that starts at i; 0 when
// none starts there, -1 when it starts but never ends.
qsizetype sqlSkipLength(QStringView text, qsizetype i);

// Length of the ":name" marker at i (colon included); 0 when there is none. A
// name starts with a letter or '_' and goes on with letters, digits and '_'.
// "::" (a cast, "x::text") is no marker, nor is a colon before a digit (":1")
// or another character (":#").
qsizetype sqlMarkerLength(QStringView text, qsizetype i);

// The names of the markers outside comments and quotes, in order of first
// use; a name that comes again in another case is the same name.
QStringList sqlMarkerNames(QStringView text);

} // namespace fennaro::remote
