/*
 * Keeps one installed translator and applies it to windows; a null window or no translator leaves
 * them untouched.
 */
#include "WindowTranslation.h"

namespace fennaro {
namespace {
WindowTranslator& translator()
{
    static WindowTranslator t;
    return t;
}
} // namespace

void setWindowTranslator(WindowTranslator t)
{
    translator() = std::move(t);
}

void translateWindow(QWidget* window)
{
    if (window && translator()) translator()(window);
}

} // namespace fennaro
