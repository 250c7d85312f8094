#include "platform/Clipboard.h"

#include "base/Exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace korvel {

namespace {

constexpr const char* CannotOpen = "クリップボードを開くことができません";

class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override
    {
        QClipboard* board = QGuiApplication::clipboard();
        auto* data = new QMimeData;
        data->setText(text);
        board->setMimeData(data, QClipboard::Clipboard);
        // Qt reports no failure of its own: a refused X11 selection ownership only
        // logs a warning, and the clipboard then still answers with the other
        // owner's content; a platform without a clipboard answers with none.
        if (board->mimeData(QClipboard::Clipboard) != data)
            throw Exception(CannotOpen);
    }
};

Clipboard* replacementClipboard = nullptr;

} // namespace

Clipboard& clipboard()
{
    static SystemClipboard system;
    if (replacementClipboard)
        return *replacementClipboard;
    return system;
}

void replaceClipboard(Clipboard* replacement)
{
    replacementClipboard = replacement;
}

} // namespace korvel
