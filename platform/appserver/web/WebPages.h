#pragma once
// What the web part's pages say, in the language of the person who asks:
// the language is the address's own "appllangid" when it carries one (the
// report manager's addresses do), else the first of the browser's accepted
// languages the program speaks, else Danish. The texts are the server's own
// (module "AppServer" of the language strings).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUrl>

class QHttpServerRequest;

namespace fennaro::appserver::web {

// "da", "en", "no" or "sv".
QString pageLanguage(const QHttpServerRequest& request);
QString pageLanguage(const QUrl& url, const QByteArray& acceptLanguage);

class PageTexts {
public:
    PageTexts(QSqlDatabase db, const QString& language);
    QString text(const QString& key, const QString& fallback, const QStringList& args = {}) const;
    const QString& language() const { return m_language; }
    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
    QString m_language;
};

// The body of a report page of the stand-in: which report was asked for, in
// words, for which trial or plan when the address carried its key, and the
// values it was asked with, each under its caption. The report itself is the
// report server's; the stand-in shows what it would have been given.
//   keyChecked: the address carried a valid key for its trial or plan.
QString reportTitle(const PageTexts& texts, const QUrl& url);
QString reportBody(const PageTexts& texts, const QUrl& url, bool keyChecked);

} // namespace fennaro::appserver::web
