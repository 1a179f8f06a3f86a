#pragma once
// Page 4, "Forsøgsbehandlinger": the treatments of each factor of the approved
// design, flattened to one grid (level, time, dose, specification). The user
// records when a time was carried out, marks times not carried out, adds and
// deletes times, doses and specifications, copies times and dates, edits the
// supplementary attributes of a level and approves the trial treatments. Opens
// the product picker for doses and specifications.

#include "PickerOpener.h"
#include "RegisterFrame.h"

#include <QDialog>
#include <QVariant>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace fennaro {

class TDateEdit;

namespace dataset {
class ClientDataSet;
}

class TFieldGrid;
class TwwDBLookupCombo;
class TdtmMain;

enum TbehAddType { bhForsdos = 0, bhSekmid = 1 };
enum class TRegisterCall;

class TframeForsbeh : public TRegisterFrame, public IProductPickerOpener {
    Q_OBJECT
public:
    TframeForsbeh(TfrmMain* host, QWidget* parent = nullptr);
    ~TframeForsbeh() override;

    void initFrame() override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QString clipboardText() override;
    QMenu* editMenuSource() override;
    void SetnewForsoeg(bool v) override;
    bool addNotat() override;

    // Opener protocol: the picker's add button adds a dose or a specification.
    void addToBehandling(const QString& lsnnr) override;

    void AddBehtid();
    void deleteBehtid();
    QString forsbehWords(bool withTime = true) const;
    void copyFrame();
    void pasteBehtidAsNew();
    void pasteBehtidDatoStadium();
    void AddForsdos();
    void DeleteForsdos();
    void AddSekmid();
    void DeleteSekmid();
    void ikkeUdfoert();
    void copyDateToBehtid();
    void acceptForsbeh();
    void editBehtid();
    void editAttributes();
    void setActionEnabledDisabled();

    // May the cell of this field in this view row be edited now (buttons included)?
    bool cellEditable(int viewRow, const QString& field) const;
    bool simpleEdit() const { return m_simpleEdit; }
    int copyForsbeh_id = 0;
    // The copied time's date and stage as they were when it was copied (what a paste writes).
    QVariant copyDato, copyStadium;
    TbehAddType behAddType = bhForsdos;

    QLabel* lblAdvarFb1 = nullptr;
    QLabel* lblAdvarFb2 = nullptr;
    QCheckBox* chkEditBehandlinger = nullptr;
    QLabel* lblIds = nullptr; // forsbeh_id and ledtxt_id, with "showid"
    QTabBar* tabFaktor = nullptr;
    TFieldGrid* grFb = nullptr;
    QFrame* pnAttribut = nullptr;

private:
    QString text(const QString& key, const QString& def) const;
    QList<std::pair<QString, QString>> messageTexts() const override;
    void build();
    void setFaktorer();
    void showFaktor();
    void reread(int forsbehId = 0);
    // Date and stage (and optionally the carried-out mark) written into the rows of the given times
    // through the treatments' change log; the whole trial is read when the times lie in other factors.
    void writeDatoStadium(const std::function<bool(const dataset::ClientDataSet&)>& target, const QVariant& dato,
                          const QVariant& stadium, bool carriedOut, bool wholeTrial, int stayOn);
    void afterRowChange();
    void onButton(const QString& field);
    void changeProduct(bool dose);
    void deleteTreatment(TRegisterCall what, const QString& keyField);
    void closeAttributes(bool save);
    bool insideAttributes(const QWidget* w) const;
    bool isLocked() const;
    int currentCol() const;
    QVariant cur(const char* field) const;
    int m_shownTab = 0;
    bool m_simpleEdit = true;
    bool m_tabGuard = false;
    bool m_rowSaving = false;
    QString FLastFieldName;
    TwwDBLookupCombo *m_luOpt = nullptr, *m_luAfgr = nullptr, *m_luEAfgr = nullptr;
    QWidget* pnlAfgr = nullptr;
    QMetaObject::Connection m_leaveAttributes; // application-wide: cut in the destructor
};

// "Behanlingstidspunkt": the planned time of one treatment time, bound to the
// current row of the trial treatments.
class TfrmBehtidEdit : public QDialog {
    Q_OBJECT
public:
    TfrmBehtidEdit(TdtmMain* dtm, QWidget* parent = nullptr);

    TwwDBLookupCombo* luStadium1 = nullptr;
    TwwDBLookupCombo* luStadium2 = nullptr;
    TDateEdit* dtpDato1 = nullptr;
    TwwDBLookupCombo* cbBehtid = nullptr;
    QLineEdit* edSupbeh = nullptr;
    QPushButton* spbEditSupbeh = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void editSupbeh();
    TdtmMain* m_dtm;
};

} // namespace fennaro
