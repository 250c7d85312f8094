#pragma once

#include <QString>

namespace korvel {

// Stands in for the toolkit's clipboard object: one per process, whose one
// operation replaces the clipboard's content with a text or fails.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Throws Exception("クリップボードを開くことができません") when the clipboard
    // cannot be taken; the clipboard then keeps what it held.
    virtual void setText(const QString& text) = 0;
};

// The system clipboard unless a test has put another in its place.
Clipboard& clipboard();
// For tests; nullptr brings back the system clipboard. The caller keeps ownership.
void replaceClipboard(Clipboard* replacement);

} // namespace korvel
