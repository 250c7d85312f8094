#pragma once

#include "platform/Clipboard.h"

#include <QString>

#include <vector>

namespace korvel::test {

// Takes what the copy button hands over instead of the desktop's clipboard.
class RecordingClipboard : public Clipboard {
public:
    void setText(const QString& text) override { texts.push_back(text); }

    std::vector<QString> texts;
};

} // namespace korvel::test
