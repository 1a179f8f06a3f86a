#pragma once
// What the exchange asks of the server, as one interface: the production form
// works through the register's data module and its connection; tests may put
// anything behind it. Failures are the remote layer's typed exceptions.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <optional>

namespace fennaro {
class TdtmMain;
}

namespace fennaro::terminals {

struct HtTrialRow {
    qint64 kardexId = 0;
    QString hostaar, plannr, lbnr, titel, skala, navn, adr1, adr2, postnr, tlfnr;
};

struct HtLedRow {
    int lf1 = 0, lf2 = 0, lf3 = 0, lf4 = 0;
};

struct HtDesignRow {
    int intnr = 0, rk = 0, parcnr = 0, delblok = 0, gent = 0;
    QString parctype;
    int lf1 = 0, lf2 = 0, lf3 = 0, lf4 = 0;
};

struct HtMaaltidRow {
    qint64 id = 0;
    QString maaltid;
    QString description; // the register's display text of the time
};

struct HtMaalparmRow {
    qint64 id = 0;
    QString maaltid, niveau, maalOpr, lsnnr, stadium, mpOk, suptxt, udfoert;
    QDate dato;
    std::optional<double> maalflad;
    int htStatus = 0;
    int mpStatus = 0;
};

struct HtNorm07Row {
    QString lsnnr, lsnnavn, formater;
    int grp = 0;
    std::optional<int> dec, max, min, stdflad;
};

struct HtNorm08Row {
    QString lsnnr, stadium, lsnbet, skala;
};

using HtValue = std::optional<double>;

class IHtServer {
public:
    virtual ~IHtServer() = default;

    // --- the terminal ---
    virtual int terminalNr(qint64 terminalId) = 0;
    virtual QDateTime lastUpdatePc(qint64 terminalId) = 0;             // null when never updated
    virtual QList<HtTrialRow> trialsOfTerminal(qint64 terminalId) = 0; // every host year
    virtual QSet<qint64> trialsOnTerminal(qint64 terminalId) = 0;      // what the server records as sent
    // After a successful exchange; the server stamps the time (that of the write log).
    // The refused trials are not on the terminal after it (they are sent again next time);
    // sentValues: what the files of the trials sent hold (HtBuildResult).
    virtual void updateForsITerminal(qint64 terminalId, int writeLogId, const QList<qint64>& refused,
                                     const QByteArray& sentValues) = 0;

    // --- exchange logs (the server stamps their time) ---
    virtual int addMasterLog() = 0;
    virtual void writeDetailLog(int logId, qint64 kardexId, const QString& type, const QString& text) = 0;
    virtual void writeMasterLog(int logId, const QString& type, const QString& text, int terminalNr) = 0;

    // --- read side ---
    virtual qint64 kardexId(const QString& plannr, const QString& lbnr) = 0; // < 0 when unknown
    // One trial's registrations, in one transaction; the server's answer (JSON).
    virtual QByteArray updateTrial(qint64 terminalId, qint64 kardexId, const QByteArray& payload) = 0;

    // --- build side ---
    virtual QDateTime maxRettetHtSkabelon(qint64 kardexId) = 0;
    virtual QDateTime maxNormHtRettet() = 0;
    virtual QList<HtLedRow> ledDesign(qint64 kardexId) = 0; // ordered LF4, LF3, LF2, LF1
    virtual QList<HtDesignRow> design(qint64 kardexId) = 0;
    virtual QList<HtMaaltidRow> maaltider(qint64 kardexId) = 0;
    virtual QList<HtMaalparmRow> maalparm(qint64 kardexId) = 0;
    virtual HtValue forsValue(qint64 parmId) = 0;
    virtual QList<HtValue> ledValues(qint64 parmId) = 0;                               // ordered LF4, LF3, LF2, LF1
    virtual QList<QPair<int, HtValue>> parcValues(qint64 parmId, qint64 kardexId) = 0; // by INTNR
    virtual QString tilladListe(qint64 parmId) = 0;
    virtual int ledCount(qint64 kardexId) = 0;
    virtual int designCount(qint64 kardexId) = 0;
    virtual QList<HtNorm07Row> norm07() = 0; // the whole table
    virtual QList<HtNorm08Row> norm08() = 0;
    virtual QStringList norm13() = 0;
    virtual QString postBy(const QString& postnr) = 0;
    virtual QString mtBetNr(const QString& lsnbet) = 0;
    virtual QString languageId() = 0;
};

// The production form: the register's data module and its connection.
class RemoteHtServer final : public IHtServer {
public:
    explicit RemoteHtServer(TdtmMain& dm);
    ~RemoteHtServer() override;

    int terminalNr(qint64 terminalId) override;
    QDateTime lastUpdatePc(qint64 terminalId) override;
    QList<HtTrialRow> trialsOfTerminal(qint64 terminalId) override;
    QSet<qint64> trialsOnTerminal(qint64 terminalId) override;
    void updateForsITerminal(qint64 terminalId, int writeLogId, const QList<qint64>& refused,
                             const QByteArray& sentValues) override;
    int addMasterLog() override;
    void writeDetailLog(int logId, qint64 kardexId, const QString& type, const QString& text) override;
    void writeMasterLog(int logId, const QString& type, const QString& text, int terminalNr) override;
    qint64 kardexId(const QString& plannr, const QString& lbnr) override;
    QByteArray updateTrial(qint64 terminalId, qint64 kardexId, const QByteArray& payload) override;
    QDateTime maxRettetHtSkabelon(qint64 kardexId) override;
    QDateTime maxNormHtRettet() override;
    QList<HtLedRow> ledDesign(qint64 kardexId) override;
    QList<HtDesignRow> design(qint64 kardexId) override;
    QList<HtMaaltidRow> maaltider(qint64 kardexId) override;
    QList<HtMaalparmRow> maalparm(qint64 kardexId) override;
    HtValue forsValue(qint64 parmId) override;
    QList<HtValue> ledValues(qint64 parmId) override;
    QList<QPair<int, HtValue>> parcValues(qint64 parmId, qint64 kardexId) override;
    QString tilladListe(qint64 parmId) override;
    int ledCount(qint64 kardexId) override;
    int designCount(qint64 kardexId) override;
    QList<HtNorm07Row> norm07() override;
    QList<HtNorm08Row> norm08() override;
    QStringList norm13() override;
    QString postBy(const QString& postnr) override;
    QString mtBetNr(const QString& lsnbet) override;
    QString languageId() override;

private:
    QVariant call(const QString& method, QVariantList args);
    TdtmMain& m_dm;
};

} // namespace fennaro::terminals
