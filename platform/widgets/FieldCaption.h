#pragma once
// The caption a person reads for an editor: the label that names it (its buddy),
// the label a form layout sets beside it, or the label in the cell before it in a
// grid layout. Used to name a field in a refusal by what the window shows.

#include <QString>

class QWidget;

namespace fennaro {

// The caption without its mnemonic "&" and closing ":"; empty when no label names the editor.
QString captionBeside(const QWidget* editor);

} // namespace fennaro
