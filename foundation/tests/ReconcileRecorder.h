#pragma once
// The standard reconcile dialog, installed as the program does and answered as a test
// says: each showing is recorded (its message, and per field what was typed, what was
// read and what the other person left stored). Header only: the register's, the trial
// plan's and the norm editor's tests share it.

#include "ReconcileErrorForm.h"
#include "ReconcileHandler.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace fennaro::testing {

class ReconcileRecorder {
public:
    // answer: the object name of the choice taken ("rbSkip", "rbMerge", ...).
    explicit ReconcileRecorder(QString answer = QStringLiteral("rbSkip")) : answer(std::move(answer))
    {
        TReconcileErrorForm::install();
        TReconcileErrorForm::setRunner([this](QDialog* d) {
            auto& f = static_cast<TReconcileErrorForm&>(*d);
            ++shown;
            message = f.meErrorMsg->toPlainText();
            row = f.lblRow->isVisibleTo(&f) ? f.lblRow->text() : QString();
            offered.clear();
            for (QRadioButton* rb : f.rbAction)
                if (rb->isVisibleTo(&f)) offered << rb->objectName();
            fields.clear();
            names.clear();
            for (int r = 0; r < f.grValues->rowCount(); ++r)
                names.append(f.grValues->item(r, 0)->text());
            for (int r = 0; r < f.grValues->rowCount(); ++r)
                fields.append(f.grValues->item(r, 0)->data(Qt::UserRole).toString() + u'=' +
                              f.grValues->item(r, 1)->text() + u'/' + f.grValues->item(r, 2)->text() + u'/' +
                              f.grValues->item(r, 3)->text());
            if (qEnvironmentVariableIsSet("FENNARO_SCREENSHOT_RECONCILE"))
                f.grab().save(qEnvironmentVariable("FENNARO_SCREENSHOT_RECONCILE"));
            if (auto* rb = f.findChild<QRadioButton*>(this->answer)) rb->setChecked(true);
            f.accept();
            return f.result();
        });
    }
    ~ReconcileRecorder()
    {
        TReconcileErrorForm::setRunner({});
        setReconcileDialog({});
    }
    ReconcileRecorder(const ReconcileRecorder&) = delete;
    ReconcileRecorder& operator=(const ReconcileRecorder&) = delete;

    // What the last showing told of a field: typed, read, stored (empty when it was not shown).
    QStringList field(const QString& name) const
    {
        for (const QString& f : fields)
            if (f.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0) return f.section(u'=', 1).split(u'/');
        return {};
    }

    QString answer;
    int shown = 0;
    QString message;
    QString row;         // the row the values belong to, as the dialog named it
    QStringList offered; // the choices shown
    QStringList fields;  // "name=typed/read/stored"
    QStringList names;   // each field as the dialog names it
};

} // namespace fennaro::testing
