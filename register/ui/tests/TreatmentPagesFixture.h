#pragma once
// The treatment and weekly-plan pages' tests: bent's register window (unit 11, 2025) open on
// trial 2 against a real stand-in server.

#include "MainWindow.h"
#include "RegisterWindowFixture.h"
#include "TdtmMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace fennaro::testing {

class TreatmentPages : public RegisterWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        startServices();
        signIn(QStringLiteral("bent"));
        openWindow(QStringLiteral("11"), QStringLiteral("2025"), false);
        // Trial 2 (varieties of winter wheat, unit 11, 2025).
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    }
    // The stand-in's database file itself (the server runs no statement it does not know).
    QVariant serverValue(const QString& sql, const QVariantList& params = {}) { return server(sql, params); }
    // A key pressed and let go on a widget, as the keyboard would.
    static void key(QWidget* w, int k, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }
};

} // namespace fennaro::testing
