#pragma once
// Answers the next modal window from a timer, bounded: the test fails instead of
// hanging when no modal window shows up (the bound scaled for the machine).

#include "Patience.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace fennaro::testing {

inline void answerNextModal(std::function<void(QWidget*)> act, int timeoutMs = 5000)
{
    const qint64 bound = patientMs(timeoutMs);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, act, bound] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (clock->elapsed() > bound) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace fennaro::testing
