#pragma once
// The logic of the register's statistics page, without widgets: the
// recalculation the page waits for (a 500 ms poll of the server's times), the
// partial classifications and the final one they lead to, and opening the
// calculation's documents with the desktop.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QTimer;

namespace fennaro {

class TdtmMain;

class IKardexKlassifikationUI {
public:
    virtual ~IKardexKlassifikationUI() = default;
    virtual void ClearKlasList() = 0;
    virtual void AddKlasItem(int KardexDelKlasId, int TypeId, const QString& DisplayText) = 0;
    virtual void SetSlutKlasText(const QVariant& Value) = 0;
    virtual bool KlasTypeIdSelected(int TypeId) = 0;
};

class IGenberegnUI {
public:
    virtual ~IGenberegnUI() = default;
    virtual void SetSidstBeregnetLabelText(const QString& Value) = 0;
};

// Trials this program run started a calculation for.
class TCalcStartedKardexList {
public:
    void AddKardexId(int id)
    {
        if (!Exists(id)) m_ids.append(id);
    }
    void RemoveKardex(int id) { m_ids.removeAll(id); }
    bool Exists(int id) const { return m_ids.contains(id); }

private:
    QList<int> m_ids;
};

class TGenberegnLogic : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 500;
    // A calculation the server has not finished after this long is not waited for any more.
    static constexpr qint64 kMaxWaitMs = 15 * 60 * 1000;

    // currentKardexId: the register's current trial (-1: none).
    TGenberegnLogic(std::function<int()> currentKardexId, QObject* parent = nullptr);
    ~TGenberegnLogic() override;

    IGenberegnUI* GenberegnUIRef = nullptr;
    TCalcStartedKardexList& startedList() { return FCalcStartedKardexList; }
    bool polling() const { return FRecalcFinishedPollTimer != nullptr; }
    QTimer* pollTimer() const { return FRecalcFinishedPollTimer; }

    void StartWaitingForCalc(int KardexId);
    void InitSidstBeregnetDato_AndHandlePossibleStartWait(int KardexId);
    void StopTimer();
    // One tick of the poll (the timer's; tests call it directly).
    void tick();
    // The label text of a time: the short date, and the long time unless it is midnight.
    static QString timeText(const QDateTime& t);

private:
    std::function<int()> m_current;
    QTimer* FRecalcFinishedPollTimer = nullptr;
    TCalcStartedKardexList FCalcStartedKardexList;
    QString FWaitingForCalculationString;
    qint64 m_waitStartedMs = 0;
};

// The partial classifications of one trial as the server gave them.
class TKardexKlassifikationData {
public:
    struct Row {
        QVariant KardexDelKlassifikationerId; // null: the trial does not have it
        QString DelKlasDisplayText;
        int DelKlasTypeId = 0;
        QString SlutKlasLsnNr;
    };
    explicit TKardexKlassifikationData(int kardexId);
    void load();
    int KardexId;
    QList<Row> rows;
    QVariant SlutKlasLsnNrVariant;
    QVariant storedSlutKlas;
};

class TKardexKlassifikationLogic {
public:
    IKardexKlassifikationUI* KardexKlassifikationUIRef = nullptr;
    // readOnly: whether the trial list is read only now.
    std::function<bool()> readOnly;

    void InitCurrentKardex(int id);
    // After a click on a check box, and when a trial with partial classifications is loaded.
    void CalcSlutKlas();
    // Saves the final classification on the trial (applied at once) and then the ticks; nothing when read
    // only. False when the trial's save was refused: nothing of the classification is stored then, and
    // when the person gave the change up in the reconcile dialog the page shows what is stored.
    bool Save(TdtmMain& dtm);
    void Free() { FKardexKlassifikationData.reset(); }
    TKardexKlassifikationData* data() const { return FKardexKlassifikationData.get(); }
    // The greatest final code among the ticked rows (as text); null when none is ticked.
    static QVariant greatestSlutKlas(const QList<TKardexKlassifikationData::Row>& rows,
                                     const std::function<bool(int)>& ticked);

private:
    void showSlutKlas(const QVariant& code);
    std::unique_ptr<TKardexKlassifikationData> FKardexKlassifikationData;
};

// The statistics documents of a trial, written to the data folder and opened with the desktop.
class TDocumentHandling {
public:
    // Type 1: the revision plot (ODS), 2: the calculation log.
    static void OpenOneTrialDocumentInStdExternalViewer(int aDocumentTypeId, int aTrialId, bool aLegacyODS,
                                                        bool aLegacySASLog, const QString& formName);
    // The file name of a document type and its stored extension; empty when the extension is not safe.
    static QString documentFileName(int documentTypeId, const QString& fileExt);
};

class TStatistiskeBeregningerLogic {
public:
    explicit TStatistiskeBeregningerLogic(TdtmMain& dtm);
    TGenberegnLogic& GenberegnLogic() { return *m_genberegn; }
    TKardexKlassifikationLogic& KardexKlassifikationLogic() { return m_klas; }
    void SetUI(IGenberegnUI* g, IKardexKlassifikationUI* k);
    int KardexId() const;
    void InitForKardex(int aKardexId);
    void FinishCurrentKardex();
    void StartWaitingForReCalc(int KardexId) { m_genberegn->StartWaitingForCalc(KardexId); }

private:
    TdtmMain& m_dtm;
    int FKardexId = -1;
    std::unique_ptr<TGenberegnLogic> m_genberegn;
    TKardexKlassifikationLogic m_klas;
};

} // namespace fennaro
