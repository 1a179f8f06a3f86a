#pragma once
// A frame: a reusable panel that translates itself under its own name. The form
// walker leaves what a frame holds to the frame.

#include <QWidget>

namespace fennaro {

class TFrame : public QWidget {
    Q_OBJECT
public:
    explicit TFrame(QWidget* parent = nullptr) : QWidget(parent) {}
};

} // namespace fennaro
