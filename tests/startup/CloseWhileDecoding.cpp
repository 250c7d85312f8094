#include "app/UMain.h"
#include "tests/support/KorvelProbe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <atomic>
#include <cstdio>

#include <unistd.h>

// The program as it starts, given a picture to paste whose decoding never
// ends; the window is closed once the decoding has begun. The program must
// end at once, with exit code 0, without waiting for it.
int main(int argc, char** argv)
{
    static std::atomic<bool> decoding{false};
    return korvel::RunApplication(argc, argv, [](korvel::TfrmKorvel& window) {
        korvel::TfrmKorvelProbe::decodeWith(window, [](const korvel::PictureOffer&) {
            std::puts("decoding");
            std::fflush(stdout);
            decoding = true;
            for (;;)
                pause();
            return korvel::DecodedPicture{};
        });
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::black);
        QGuiApplication::clipboard()->setImage(picture);
        window.actPasteExecute(&window);
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [&window] {
            if (decoding)
                window.close();
        });
        poll->start(10);
    });
}
