#pragma once
// Page 2, "Grundbehandlinger": the basic treatments of the trial year, the
// organic-fertiliser history of five years with its applications, and the
// level of organic manuring over fifty years. Opens the product picker and
// takes each product it adds as a new basic treatment.

#include "GrundbehCopies.h"
#include "PickerOpener.h"
#include "RegisterFrame.h"

#include <memory>

class QBoxLayout;
class QLabel;
class QSpacerItem;
class QTabWidget;
class QWidget;

namespace fennaro {

class TFieldGrid;
namespace dataset {
class ClientDataSet;
}

class TframeGrundbeh : public TRegisterFrame, public IProductPickerOpener {
    Q_OBJECT
public:
    TframeGrundbeh(TfrmMain* host, QWidget* parent = nullptr);
    ~TframeGrundbeh() override;

    void initFrame() override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    bool addNotat() override;
    QString clipboardText() override;
    QMenu* editMenuSource() override;

    // Opener protocol: one product from the picker becomes one basic treatment.
    void addToBehandling(const QString& lsnnr) override;

    void addFrame();
    void deleteFrame();
    void copyFrame();
    void pasteFrame();
    void acceptMarkbeh();
    void enableDisableActions();
    int subPage() const;
    bool applicationFocus() const { return m_st1Focus; }
    QString copyMarkbehIds;
    int copyorg_stofKardex_id = 0;
    int copyorg50Kardex_id = 0;
    // What was copied, as the person saw it: a paste writes these through the page's datasets.
    QList<TCopiedRow> copiedMarkbeh;
    QList<TCopiedYear> copiedOrg_stof;
    QList<TCopiedRow> copiedOrg50;

    QTabWidget* pgcGrundbeh = nullptr;
    TFieldGrid* grMarkbeh = nullptr;
    TFieldGrid* grOrg_stof = nullptr;
    TFieldGrid* grOrg_st1 = nullptr;
    TFieldGrid* grorg50Notater = nullptr;
    QWidget* pnOrg_st1 = nullptr;
    QLabel* lblOrgAar = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString text(const QString& key, const QString& def) const;
    QList<std::pair<QString, QString>> messageTexts() const override;
    void build();
    void reopen(dataset::ClientDataSet* ds);
    // A command's change the server refused goes; the page shows what is stored.
    void dropRefused(dataset::ClientDataSet* ds);
    // The five-year form replaced by the copy (empty copy: the form deleted), through its datasets.
    void writeFiveYearForm(const QList<TCopiedYear>& form);
    void writeFiftyYearForm(const QList<TCopiedRow>& form);
    void subPageChanged(int index);
    // The applications panel beside the current year row.
    void placeApplications(bool now = true);
    QSpacerItem* m_st1Offset = nullptr;
    QBoxLayout* m_st1Column = nullptr;
    int m_shownSub = 0;
    bool m_st1Focus = false;
    bool m_initialized = false;
    bool m_subGuard = false;
    std::unique_ptr<dataset::ClientDataSet> m_months, m_rotation, m_manure, m_certainty;
    QMetaObject::Connection m_focusPanel; // application-wide: cut in the destructor
};

} // namespace fennaro
