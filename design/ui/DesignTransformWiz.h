#pragma once
// The design transformation wizard: the transformations the server declares
// possible for the current trial (split rows, turn replicates, merge rows), one
// chosen with its size, carried out by the server. The client computes nothing
// of the new layout. Texts under the module "DesignTransformation".

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace fennaro {

class IDesignHost;

enum TDesignOmformningType {
    DesignOmformningType_1 = 1, // split rows holding several blocks into several rows
    DesignOmformningType_2,     // split unsegmented rows into several rows
    DesignOmformningType_3,     // turn the replicates from vertical to horizontal
    DesignOmformningType_4      // merge rows into one, to the left
};

class TDesignTransformWizForm : public QDialog {
    Q_OBJECT
public:
    explicit TDesignTransformWizForm(QWidget* parent = nullptr);

    // Set by the controller: fills the size choice of the chosen type.
    std::function<void(TDesignTransformWizForm&)> OnInitializeType;
    // Set by the controller: runs the chosen type with the size; false keeps the dialog open.
    std::function<bool(TDesignOmformningType, int size)> OnRun;

    void addType(TDesignOmformningType type, const QString& text);
    TDesignOmformningType selectedType() const;
    // "Næste": shows the chosen type's panel.
    void next();
    // "Udfør" on the shown panel.
    void run();
    QComboBox* sizeChoice(TDesignOmformningType type) const;
    void setSizeError(const QString& text);

    QListWidget* lstTypes = nullptr;
    QPushButton* btnNaeste = nullptr;
    QPushButton* btnUdfoer = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblSize = nullptr;
    QLabel* lblSizeError = nullptr;
    QStackedWidget* pages = nullptr;

private:
    QString t(const QString& key, const QString& def) const;
    void updateNext();
    QComboBox* m_size[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    TDesignOmformningType m_chosen = DesignOmformningType_1;
};

class TDesignTransformWizController : public QObject {
    Q_OBJECT
public:
    explicit TDesignTransformWizController(IDesignHost* host, QObject* parent = nullptr);
    // Creates a controller, runs it with the title and frees it.
    static void ExecuteDesignTransformWiz(IDesignHost* host, const QString& Title);
    // Tests: called with the dialog instead of exec(); returns its result.
    static std::function<int(TDesignTransformWizForm&)>& runHook();

    int Execute(const QString& Title);
    bool IsDesignOmformningTypeMulig(TDesignOmformningType type) const;
    // The sizes the server offers for a type, in its order.
    QStringList sizes(TDesignOmformningType type) const;

private:
    void InitializeType(TDesignTransformWizForm& form);
    QList<int> column(const QString& sql, const QString& field) const;
    IDesignHost* m_host;
    int m_kardexId = -1;
    QString m_seenLayout; // the stamp of the plots the page showed when the wizard opened
};

} // namespace fennaro
