#pragma once

#include "base/Exception.h"
#include "platform/Clipboard.h"

#include <QString>

namespace korvel::test {

// Takes what the copy button hands over instead of the desktop's clipboard. It
// keeps the last text only, as a long soak copies too often to keep them all.
// Refusing, it fails after taking the text, as a clipboard that cannot be opened
// does.
class RecordingClipboard : public Clipboard {
public:
    void setText(const QString& text) override
    {
        last = text;
        ++copies;
        if (refuses)
            throw Exception("クリップボードを開くことができません");
    }

    QString last;
    int copies = 0;
    bool refuses = false;
};

} // namespace korvel::test
