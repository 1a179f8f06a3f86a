#pragma once
// The web part of the stand-in server, on 127.0.0.1 only:
//   /adfs/ls/   the identity provider's sign-in page (demo users, hashed
//               passwords); a good sign-in answers with the signed token in the
//               field "wresult" of the form "hiddenform", posted to the realm.
//   /fennaro/   the web application's root (the realm); its folders answer the
//               report, image and start-menu addresses with a page that
//               shows what was asked (the report in words and the values it
//               was asked with), in the asker's language;
//               help/<language>/<topic>.html is the topic's help page.

#include <QAbstractHttpServer>
#include <QSqlDatabase>
#include <QString>

namespace fennaro::appserver {
namespace web {
class PageTexts;
}

class WebPart final : public QAbstractHttpServer {
    Q_OBJECT
public:
    // The database is the server's (the same thread).
    explicit WebPart(QSqlDatabase db, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: a free one) and records the realm as the
    // audience of the tokens the server takes. 0 on failure.
    quint16 start(quint16 port);
    QString rootAddress() const { return m_root; }
    QString signInAddress() const;

    static QString htmlEscape(const QString& text);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QByteArray signInPage(const web::PageTexts& texts, const QString& realm, const QString& user,
                          const QString& message) const;
    QByteArray signInAnswer(const QHttpServerRequest& request, bool* ok) const;
    // Whether the page may be shown; keyChecked when it carried a valid key of its trial or plan.
    bool reportAllowed(const QUrl& url, bool* keyChecked) const;
    QByteArray shownPage(const QHttpServerRequest& request, const web::PageTexts& texts, bool keyChecked) const;
    // A help topic's page (help/<language>/<topic>.html); found false when there is none.
    QByteArray helpPage(const QString& path, bool* found) const;
    // The picture of a sketch or a note for a page that carries its key; empty otherwise.
    QString storedPicture(const web::PageTexts& texts, const QUrl& url) const;

    QSqlDatabase m_db;
    QString m_root;
};

} // namespace fennaro::appserver
