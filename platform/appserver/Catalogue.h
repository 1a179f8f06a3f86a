#pragma once
// Normalising of statement texts for the catalogue: a text becomes tokens
// (words in lower case, punctuation, values), comments and white space drop
// out. Values (":name" markers, numbers, quoted strings) are what the catalogue
// binds; everything else must match an entry exactly.

#include <QList>
#include <QString>
#include <QVariant>

namespace fennaro::appserver {

struct SqlToken {
    enum class Kind { Word, Param, Number, String, Punct };
    Kind kind = Kind::Word;
    QString text;   // Word: lower case; Param: the name; Punct: the symbol
    QVariant value; // Number, String

    bool isValue() const { return kind == Kind::Param || kind == Kind::Number || kind == Kind::String; }
    bool isNullWord() const { return kind == Kind::Word && text == u"null"; }
};

// False when the text cannot be tokenised (an unclosed string or comment).
bool tokenizeSql(const QString& text, QList<SqlToken>* tokens);

// The shape of a token list: words and punctuation, '?' for every value; with
// nullsAsValues the word "null" counts as a value too.
QString sqlShape(const QList<SqlToken>& tokens, quint32 nullMask = 0);

// The ":name" parameters of server SQL, in order of first use (strings and comments skipped).
QStringList sqlParamNames(const QString& sql);

} // namespace fennaro::appserver
