#pragma once

#include "model/CellLine.h"
#include "model/DigitBlock.h"
#include "model/DigitText.h"
#include "model/ImageHistory.h"
#include "model/PictureCells.h"
#include "model/SourceImage.h"
#include "platform/Image.h"
#include "platform/PictureDecoding.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QLineEdit;

namespace korvel {

class AutoScroll;
class Bevel;
class ClipboardPaste;
class DropTarget;
class FocusOnPress;
class KeyAction;
class Panel;
class PushButton;
class ScrollBox;
class SpeedButton;
class SpinEdit;
class WorkerThread;

// What the undo step being recorded began with: a stroke lasts until no
// painting button is held, a size change until the field is left.
enum TStepKind { skNone, skStroke, skClear, skSize, skPicture, skInvert };

// A picture taken in off the window's thread: its cells, or why it could not be.
struct TPictureImport {
    PictureOrigin Origin = PictureOrigin::Clipboard;
    // The file it came from, or the first one tried; empty for image data.
    QString FileName;
    std::optional<PictureCells> Cells;
    // A file that held a digit text instead.
    std::optional<DigitBlock> Block;
    // Without either.
    QString Reason;
};

// What decodes a paste or a drop on the worker, stopping once `cancelled` is set.
using TDecodePicture
    = std::function<DecodedPicture(const PictureOffer&, const std::atomic<bool>& cancelled)>;

// Per mouse button: pressed over the picture outside the preview and not yet released.
extern std::array<bool, 3> ButtonDown;

// The one main window: the palette, the size fields, the buttons and the picture.
class TfrmKorvel : public QWidget {
public:
    explicit TfrmKorvel(QWidget* parent = nullptr);
    ~TfrmKorvel() override;

    Panel* Panel1 = nullptr;
    ScrollBox* ScrollBox1 = nullptr;
    Image* imgSrc = nullptr;
    Panel* pnNumber0 = nullptr;
    Bevel* Bevel1 = nullptr;
    Panel* pnNumber4 = nullptr;
    Panel* pnNumber6 = nullptr;
    Panel* pnNumber8 = nullptr;
    Panel* pnNumber9 = nullptr;
    Panel* pnRandom = nullptr;
    Panel* pnCurrent = nullptr;
    SpeedButton* sbPreview = nullptr;
    PushButton* btnClear = nullptr;
    PushButton* btnCopy = nullptr;
    SpinEdit* seWidth = nullptr;
    SpinEdit* seHeight = nullptr;
    KeyAction* actUndo = nullptr;
    KeyAction* actRedo = nullptr;
    KeyAction* actPaste = nullptr;
    KeyAction* actCopy = nullptr;
    KeyAction* actNumber0 = nullptr;
    KeyAction* actNumber4 = nullptr;
    KeyAction* actNumber6 = nullptr;
    KeyAction* actNumber8 = nullptr;
    KeyAction* actNumber9 = nullptr;
    KeyAction* actRandom = nullptr;
    KeyAction* actPreview = nullptr;
    KeyAction* actInvert = nullptr;
    KeyAction* actClose = nullptr;
    KeyAction* actHelp = nullptr;
    AutoScroll* asPicture = nullptr;
    DropTarget* dtPicture = nullptr;
    FocusOnPress* fpPicture = nullptr;
    WorkerThread* wkImport = nullptr;

    void FormCreate(QObject* Sender);
    void OnPaletteClick(QObject* Sender);
    void imgSrcMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void imgSrcMouseMove(QObject* Sender, TShiftState Shift, int X, int Y);
    void imgSrcMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void sbPreviewClick(QObject* Sender);
    void btnClearClick(QObject* Sender);
    void btnCopyClick(QObject* Sender);
    void SizeChange(QObject* Sender);
    void SizeEditDone(QObject* Sender);
    void SizeEditEnter(QObject* Sender);
    void SizeEditEscape(QObject* Sender);
    void actUndoExecute(QObject* Sender);
    void actRedoExecute(QObject* Sender);
    void actPasteExecute(QObject* Sender);
    void actCopyExecute(QObject* Sender);
    void actPaletteExecute(Panel* Choice);
    void actPreviewExecute(QObject* Sender);
    void actInvertExecute(QObject* Sender);
    void actCloseExecute(QObject* Sender);
    void actHelpExecute(QObject* Sender);
    void asPictureScrolled(QObject* Sender);
    void dtPictureDragDrop(QObject* Sender, const PictureOffer& Offer);
    void FormCloseQuery(QObject* Sender, bool& CanClose);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void CreateControls();
    void BindHandlers();

    void SetImageSize(std::int32_t W, std::int32_t H);
    void SizeBitmap();
    TImageAttr GetAttr(std::int32_t X, std::int32_t Y) const;
    void SetAttr(std::int32_t X, std::int32_t Y, TImageAttr Attr);
    void SetAttrs(std::span<const CellPoint> Cells, TImageAttr Attr);
    void ClearImage();
    void InvertImage();
    void MakeText(std::string& S);
    // Changed: the whole cells (CellRect) of the grid view that can differ;
    // null for all of it.
    void DrawImage(const QRect& Changed = QRect());
    void DrawGridView(const QRect& Changed);
    void DrawPreview();

    void RememberCopied();
    bool ChangedSinceCopied() const;

    void RecordStep(TStepKind Kind);
    void EndStep(TStepKind Kind);
    void UndoImage();
    void RedoImage();
    using THistoryStep = bool (ImageHistory::*)(TImageData&, std::int32_t&, std::int32_t&);
    void StepThroughHistory(THistoryStep Step);
    void ShowImageSize(std::int32_t W, std::int32_t H);
    void StartImport(PictureOffer Offer);
    ClipboardPaste& PasteRead();
    CellAspect MeasureDigitAspect();
    void PictureImported(const TPictureImport& Import);
    bool DecodeNextPastedType(const TPictureImport& Import);
    bool WaitPictureForBox();
    void LoadPendingPicture();
    void LoadPicture(const TPictureImport& Import);
    // Whether the text held a digit block.
    bool LoadDigitText(const QString& Text);
    void LoadDigitBlock(const DigitBlock& Block);
    QLineEdit* FocusedSizeEdit() const;
    SpinEdit* FocusedSizeField() const;
    void FinishSizeEdit();
    void ForgetFieldUndo();
    void ShowPointer();
    void ShowCopied();
    void ShowAbout();

    bool GetStrokeAttr(TImageAttr& Attr) const;
    void StartStroke(int X, int Y, bool FromLastCell);
    void ContinueStroke(int X, int Y);
    void SetStrokeCells(const std::vector<CellPoint>& Cells, TImageAttr Attr);
    void FollowStroke(int X, int Y);
    bool InCellArea(int X, int Y) const;

    std::int32_t FImageWidth = 0;
    std::int32_t FImageHeight = 0;
    TImageData FImageData;
    TImageAttr FCurrentAttr = iaNone;
    // Measured when the preview is switched on; sizes its bitmap until it is off.
    int FPreviewLineHeight = 0;
    // The cell of the stroke's last reported position, where its next line
    // starts; none outside a stroke.
    std::optional<CellPoint> FStrokeCell;
    // The last cell inside the grid that the last stroke set, where a
    // Shift+press draws its line from; forgotten when the picture is replaced.
    std::optional<CellPoint> FLineStart;
    ImageHistory FHistory;
    TStepKind FStep = skNone;
    // What the paste keys being handled read of the clipboard: the field's
    // question and the paste itself share one read, forgotten once the press
    // has been handled.
    std::shared_ptr<ClipboardPaste> FPasteRead;
    // The paste whose image data the worker decodes, while the clipboard
    // holds the same: where it fails, the next image type offered is tried.
    std::shared_ptr<ClipboardPaste> FDecodingPaste;
    // The visible picture as the last successful copy held it, the start
    // image before any copy: what closing may lose without a question.
    TImageData FCopiedData;
    std::int32_t FCopiedWidth = 0;
    std::int32_t FCopiedHeight = 0;
    // The desktop session is ending: it asked programs to save, and closing
    // then asks nothing.
    bool FSessionEnding = false;
    // A picture taken in during a stroke or while a box was open, loaded once no
    // painting button is held and the box has closed.
    std::optional<TPictureImport> FPendingPicture;
    // The shape of a digit in the preview, measured at the first picture taken in.
    std::optional<CellAspect> FDigitAspect;
    // What decodes a paste or a drop on the worker; tests put a slower one in.
    TDecodePicture FDecodePicture
        = static_cast<DecodedPicture (*)(const PictureOffer&, const std::atomic<bool>&)>(
            decodePicture);

    friend struct TfrmKorvelProbe;
};

// The application's main window while the program runs.
extern TfrmKorvel* frmKorvel;

// Starts the toolkit, runs the main window until it is closed, and returns the
// exit code; `Shown` (for tests) runs once the window is shown.
int RunApplication(int argc, char** argv, const std::function<void(TfrmKorvel&)>& Shown = {});

} // namespace korvel
