#pragma once
// Windows of the platform layer translate themselves at creation like every
// other window, but the translation service lives above this layer: the program
// installs it here once, and until then windows keep their design texts.

#include <functional>

class QWidget;

namespace fennaro {

using WindowTranslator = std::function<void(QWidget* window)>;

void setWindowTranslator(WindowTranslator translator); // empty: windows keep their design texts
void translateWindow(QWidget* window);

} // namespace fennaro
