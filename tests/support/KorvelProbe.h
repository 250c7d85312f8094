#pragma once

#include "app/UMain.h"
#include "platform/Image.h"
#include "platform/WorkerThread.h"
#include "raster/Fonts.h"

#include <QImage>

#include <map>
#include <string>

namespace korvel {

// The tests' view of the window's private state; the program itself has no
// other way in than its controls.
struct TfrmKorvelProbe {
    static std::int32_t width(const TfrmKorvel& f) { return f.FImageWidth; }
    static std::int32_t height(const TfrmKorvel& f) { return f.FImageHeight; }
    static const TImageData& data(const TfrmKorvel& f) { return f.FImageData; }
    static TImageAttr currentAttr(const TfrmKorvel& f) { return f.FCurrentAttr; }
    static TImageAttr getAttr(const TfrmKorvel& f, std::int32_t x, std::int32_t y)
    {
        return f.GetAttr(x, y);
    }
    static void setAttr(TfrmKorvel& f, std::int32_t x, std::int32_t y, TImageAttr a)
    {
        f.SetAttr(x, y, a);
    }
    // Into the store alone, with no repaint: one per cell would take minutes at
    // 300 x 300.
    static void storeAttr(TfrmKorvel& f, std::int32_t x, std::int32_t y, TImageAttr a)
    {
        f.FImageData[x][y] = a;
    }
    static void setImageSize(TfrmKorvel& f, std::int32_t w, std::int32_t h)
    {
        f.SetImageSize(w, h);
    }
    static std::string makeText(TfrmKorvel& f)
    {
        std::string s;
        f.MakeText(s);
        return s;
    }
    static void drawImage(TfrmKorvel& f) { f.DrawImage(); }
    // What decodes the pastes and drops from now on, on the worker.
    static void decodeWith(TfrmKorvel& f, std::function<DecodedPicture(const PictureOffer&)> decode)
    {
        f.FDecodePicture
            = [decode = std::move(decode)](const PictureOffer& offer, const std::atomic<bool>&) {
                  return decode(offer);
              };
    }
    // One that sees its job cancelled.
    static void decodeWith(TfrmKorvel& f, TDecodePicture decode)
    {
        f.FDecodePicture = std::move(decode);
    }
    static bool importing(const TfrmKorvel& f) { return f.wkImport->busy(); }
    static bool pictureWaiting(const TfrmKorvel& f) { return f.FPendingPicture.has_value(); }
    static const QImage& picture(const TfrmKorvel& f) { return f.imgSrc->bitmap().image(); }
    // As set, also where no pixels could be made (a height of 0).
    static QSize bitmapSize(const TfrmKorvel& f)
    {
        const Bitmap& bitmap = f.imgSrc->bitmap();
        return {bitmap.width(), bitmap.height()};
    }
    // The preview's line height, measured on the picture's canvas as the window
    // does when the preview is switched on; the canvas keeps its face.
    static int previewLineHeight(TfrmKorvel& f)
    {
        Canvas& canvas = f.imgSrc->bitmap().canvas();
        const QString face = canvas.font().name;
        canvas.font().name = JapaneseGothicFace;
        const int height = canvas.textHeight(QStringLiteral("Wg"));
        canvas.font().name = face;
        return height;
    }

    // Notes how often the picture has been drawn so far, so that a test can
    // tell afterwards whether it was drawn again, in whole or in part.
    static void markPicture(const TfrmKorvel& f) { drawingsAtMark()[&f] = f.imgSrc->drawings(); }
    static bool repaintedSinceMark(const TfrmKorvel& f)
    {
        const QImage& image = picture(f);
        return image.isNull() || image.width() == 0 || f.imgSrc->drawings() != drawingsAtMark()[&f];
    }

private:
    static std::map<const TfrmKorvel*, int>& drawingsAtMark()
    {
        static std::map<const TfrmKorvel*, int> marks;
        return marks;
    }
};

} // namespace korvel
