#include "app/UMain.h"

#include "app/CommandLine.h"
#include "app/PreviewFace.h"
#include "platform/Application.h"
#include "platform/AutoScroll.h"
#include "platform/Bevel.h"
#include "platform/Clipboard.h"
#include "platform/ClipboardPaste.h"
#include "platform/Colors.h"
#include "platform/DesktopSession.h"
#include "platform/DropTarget.h"
#include "platform/ExceptionDisplay.h"
#include "platform/FocusOnPress.h"
#include "platform/Image.h"
#include "platform/KeyAction.h"
#include "platform/Panel.h"
#include "platform/PictureDecoding.h"
#include "platform/PictureRows.h"
#include "platform/PushButton.h"
#include "platform/ScrollBox.h"
#include "platform/SpeedButton.h"
#include "platform/SpinEdit.h"
#include "platform/WindowPlacement.h"
#include "platform/WorkerThread.h"
#include "raster/Canvas.h"
#include "raster/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStringView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace korvel {

std::array<bool, 3> ButtonDown{};
TfrmKorvel* frmKorvel = nullptr;

namespace {

const QString Title = QStringLiteral("コルベルジェネレータ");

// Pixels from one grid line to the next; neighbouring cells share their line.
constexpr int CellPitch = 10;

// How each attribute looks, indexed by its value: its colour in the grid view
// and on its palette panel, the panel's caption and caption colour, and the
// panel's tag. The empty cell has no panel.
struct TAttrLook {
    QRgb Color;
    QStringView Caption;
    QRgb FontColor;
    int Tag;
};
constexpr std::array<TAttrLook, 7> AttrLooks = {{
    {clWhite, u"", clBlack, -1}, // iaNone
    {clFuchsia, u"0", clBlack, 0}, // ia0
    {clSkyBlue, u"4", clBlack, 4}, // ia4
    {clMoneyGreen, u"6", clBlack, 6}, // ia6
    {clAqua, u"8", clBlack, 8}, // ia8
    {clLime, u"9", clBlack, 9}, // ia9
    {clBlack, u"R", clWhite, 100}, // iaRandom
}};
static_assert(iaRandom + 1 == AttrLooks.size());

// The colours alone, for the grid view's loop over every cell.
constexpr std::array<QRgb, AttrLooks.size()> AttrColors = [] {
    std::array<QRgb, AttrLooks.size()> Colors{};
    for (std::size_t i = 0; i < AttrLooks.size(); ++i)
        Colors[i] = AttrLooks[i].Color;
    return Colors;
}();

// The attribute of a palette panel's tag; any tag of no digit's panel is the
// random one.
TImageAttr AttrOfTag(int Tag)
{
    for (const TImageAttr Attr : {ia0, ia4, ia6, ia8, ia9})
        if (AttrLooks[Attr].Tag == Tag)
            return Attr;
    return iaRandom;
}

// A release that never reached the picture (the error box took the capture, or a
// button let go outside it) must not leave that button painting on its own; nor
// may a press find its own button still held.
void SyncButtonDown(TShiftState Shift, std::optional<TMouseButton> Pressed = std::nullopt)
{
    for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
        if (!IsHeld(Shift, b) || b == Pressed)
            ButtonDown[b] = false;
    }
}

bool Painting()
{
    return ButtonDown[mbLeft] || ButtonDown[mbRight];
}

// Rounded down, so positions left of or above the picture fall in cells outside it.
CellPoint CellAt(int X, int Y)
{
    const auto Down = [](int p) { return p >= 0 ? p / CellPitch : -((-(p + 1)) / CellPitch) - 1; };
    return {Down(X), Down(Y)};
}

// A 25-pixel square panel of the palette bar, looking as the attribute does.
Panel* CreatePanel(QWidget* parent, int left, const TAttrLook& look, int tag)
{
    auto* panel = new Panel(parent);
    panel->setGeometry(left, 8, 25, 25);
    panel->setCaption(look.Caption.toString());
    panel->setColor(look.Color);
    panel->setFontColor(look.FontColor);
    panel->setBevel(Panel::Bevel::Lowered);
    panel->setTag(tag);
    return panel;
}

Panel* CreatePalettePanel(QWidget* parent, int left, TImageAttr attr)
{
    return CreatePanel(parent, left, AttrLooks[attr], AttrLooks[attr].Tag);
}

SpinEdit* CreateSizeField(QWidget* parent, QRect place, const QString& text, const QString& name)
{
    auto* field = new SpinEdit(parent);
    field->setGeometry(place);
    field->setRange(1, 100);
    field->setText(text);
    field->setAccessibleName(name);
    field->lineEdit()->setAccessibleName(name);
    field->upButton()->setAccessibleName(QStringLiteral("増やす"));
    field->downButton()->setAccessibleName(QStringLiteral("減らす"));
    return field;
}

// A size field leaves to the window a picture, a file, and a text that holds
// a digit block of two lines or more: a copied picture is never a size.
bool OffersPictureToField(const PictureOffer& Held)
{
    if (Held.kind != PictureOffer::Text)
        return true;
    const DigitBlock Block = ReadDigitBlock(Held.text.toStdString());
    return Block.outcome != DigitBlock::None && Block.height >= 2;
}

// Runs on the worker: decoding and conversion, neither of which may throw past
// it. Once cancelled, it stops where it stands; the result is thrown away.
TPictureImport ImportPicture(const TDecodePicture& Decode, const PictureOffer& Offer,
                             CellAspect Aspect, const std::atomic<bool>& Cancelled) noexcept
{
    TPictureImport Import;
    Import.Origin = Offer.origin;
    // Where the memory runs out in the decoder, the box names the file as a
    // failure to decode would: the first one tried.
    if (!Offer.paths.isEmpty())
        Import.FileName = Offer.paths.front().section(u'/', -1);
    try {
        const DecodedPicture Decoded = Decode(Offer, Cancelled);
        Import.FileName = Decoded.fileName;
        if (Cancelled)
            return Import;
        if (Decoded.image.isNull()) {
            Import.Reason = Decoded.reason;
            // Where no file is a picture, the first that holds a digit text.
            for (const QString& Path : Offer.paths) {
                const std::optional<QString> Text = readFileText(Path);
                if (!Text)
                    continue;
                DigitBlock Block = ReadDigitBlock(Text->toStdString());
                if (Block.outcome != DigitBlock::None) {
                    Import.Block = std::move(Block);
                    return Import;
                }
            }
            return Import;
        }
        PictureRows Rows(Decoded.image);
        Import.Cells = ConvertPicture(Rows, Aspect, &Cancelled);
    } catch (const std::bad_alloc&) {
        Import.Cells.reset();
        Import.Reason = noMemoryReason();
    }
    return Import;
}

QString ImportFailure(const TPictureImport& Import)
{
    QString What;
    if (!Import.FileName.isEmpty())
        What = QStringLiteral("「%1」を画像として読み込めません。").arg(Import.FileName);
    else if (Import.Origin == PictureOrigin::Clipboard)
        What = QStringLiteral("クリップボードの内容を画像として読み込めません。");
    else
        What = QStringLiteral("ドロップしたデータを画像として読み込めません。");
    return What + u'\n' + Import.Reason;
}

// A cell's square in the grid view, with the lines around it.
QRect CellRect(CellPoint Cell)
{
    return {CellPitch * Cell.x, CellPitch * Cell.y, CellPitch + 1, CellPitch + 1};
}

} // namespace

TfrmKorvel::TfrmKorvel(QWidget* parent)
    : QWidget(parent)
{
    CreateControls();
    BindHandlers();
    ExceptionDisplay::run([this] { FormCreate(this); });
}

TfrmKorvel::~TfrmKorvel()
{
    if (frmKorvel == this)
        frmKorvel = nullptr;
}

void TfrmKorvel::CreateControls()
{
    resize(532, 257);
    WindowPlacement::place(*this, {192, 114});
    QFont windowFont(installedFace(JapaneseGothicFace));
    windowFont.setPixelSize(12);
    setFont(windowFont);

    // The scroll box fills what the docked tool panel leaves; the layout imposes
    // no minimum, so a narrow window cuts the panel's controls off at the right.
    // Nor has the scroll box a minimum height: a short window shrinks it to
    // nothing before the panel gives up a pixel.
    auto* dock = new QVBoxLayout(this);
    dock->setContentsMargins(0, 0, 0, 0);
    dock->setSpacing(0);
    dock->setSizeConstraint(QLayout::SetNoConstraint);

    ScrollBox1 = new ScrollBox(this);
    ScrollBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    imgSrc = new Image();
    ScrollBox1->setWidget(imgSrc);
    dock->addWidget(ScrollBox1, 1);

    Panel1 = new Panel(this);
    Panel1->setColor(palette().color(QPalette::Window).rgb());
    Panel1->setBevel(Panel::Bevel::Raised);
    Panel1->setFixedHeight(42);
    Panel1->setMinimumWidth(0);
    dock->addWidget(Panel1);

    // The current attribute's panel starts as the random one's, whose attribute
    // is current at the start.
    pnCurrent = CreatePanel(Panel1, 8, AttrLooks[iaRandom], 0);
    Bevel1 = new Bevel(Panel1);
    Bevel1->setGeometry(39, 8, 13, 25);
    pnNumber0 = CreatePalettePanel(Panel1, 48, ia0);
    pnNumber4 = CreatePalettePanel(Panel1, 80, ia4);
    pnNumber6 = CreatePalettePanel(Panel1, 112, ia6);
    pnNumber8 = CreatePalettePanel(Panel1, 144, ia8);
    pnNumber9 = CreatePalettePanel(Panel1, 176, ia9);
    pnRandom = CreatePalettePanel(Panel1, 208, iaRandom);
    seWidth
        = CreateSizeField(Panel1, {236, 10, 41, 21}, QStringLiteral("50"), QStringLiteral("幅"));
    seHeight
        = CreateSizeField(Panel1, {280, 10, 41, 21}, QStringLiteral("8"), QStringLiteral("高さ"));
    btnClear = new PushButton(QStringLiteral("クリア"), Panel1);
    btnClear->setGeometry(324, 8, 65, 25);
    btnCopy = new PushButton(QStringLiteral("コピー"), Panel1);
    btnCopy->setGeometry(392, 8, 65, 25);
    sbPreview = new SpeedButton(QStringLiteral("プレビュー"), Panel1);
    sbPreview->setGeometry(460, 8, 65, 25);

    actUndo = new KeyAction(this, QKeySequence::keyBindings(QKeySequence::Undo));
    // Ctrl+Y is redo on Windows and in most paint programs, but not in Qt's
    // bindings for every desktop.
    actRedo = new KeyAction(
        this, QKeySequence::keyBindings(QKeySequence::Redo) << QKeySequence(Qt::CTRL | Qt::Key_Y));
    actPaste = new KeyAction(this, QKeySequence::keyBindings(QKeySequence::Paste));
    actCopy = new KeyAction(this, QKeySequence::keyBindings(QKeySequence::Copy),
                            KeyAction::Repeat::Once);
    // A digit on the top row or the keypad; a letter in either case.
    const auto Digit = [this](Qt::Key Key) {
        return new KeyAction(this, {QKeySequence(Key), QKeySequence(Qt::KeypadModifier | Key)},
                             KeyAction::Repeat::Once);
    };
    const auto Letter = [this](Qt::Key Key) {
        return new KeyAction(this, {QKeySequence(Key), QKeySequence(Qt::SHIFT | Key)},
                             KeyAction::Repeat::Once);
    };
    actNumber0 = Digit(Qt::Key_0);
    actNumber4 = Digit(Qt::Key_4);
    actNumber6 = Digit(Qt::Key_6);
    actNumber8 = Digit(Qt::Key_8);
    actNumber9 = Digit(Qt::Key_9);
    actRandom = Letter(Qt::Key_R);
    actPreview = Letter(Qt::Key_P);
    actInvert = new KeyAction(this, {QKeySequence(Qt::CTRL | Qt::Key_I)}, KeyAction::Repeat::Once);
    actClose = new KeyAction(this,
                             QKeySequence::keyBindings(QKeySequence::Close)
                                 << QKeySequence::keyBindings(QKeySequence::Quit)
                                 << QKeySequence(Qt::CTRL | Qt::Key_W)
                                 << QKeySequence(Qt::CTRL | Qt::Key_Q),
                             KeyAction::Repeat::Once);
    actHelp = new KeyAction(this, {QKeySequence(Qt::Key_F1)}, KeyAction::Repeat::Once);
    for (SpinEdit* field : {seWidth, seHeight}) {
        QLineEdit* edit = field->lineEdit();
        actUndo->takeFrom(edit);
        actRedo->takeFrom(edit);
        actClose->takeFrom(edit);
        // A size field pastes text as any line edit does, but no picture.
        // The window pastes it there itself, from the text it read for the
        // question: the field's own paste would ask the owner again.
        actPaste->takeFrom(edit, [this] {
            PasteRead();
            return true;
        });
        // Its selection it copies itself; without one, the keys copy the picture.
        actCopy->takeFrom(edit, [edit] { return !edit->hasSelectedText(); });
    }
    wkImport = new WorkerThread(this);
    // Another type of what the clipboard held is no fallback for what it holds now.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { FDecodingPaste.reset(); });
    asPicture = new AutoScroll(ScrollBox1, CellPitch);
    dtPicture = new DropTarget(this);
    dtPicture->watch(imgSrc);
    dtPicture->watch(ScrollBox1->viewport());
    fpPicture = new FocusOnPress(imgSrc);

    for (Panel* Choice : {pnNumber0, pnNumber4, pnNumber6, pnNumber8, pnNumber9, pnRandom})
        Choice->setCheckable(true);
    pnRandom->setChecked(true);
    for (Panel* Choice : {pnNumber0, pnNumber4, pnNumber6, pnNumber8, pnNumber9}) {
        Choice->setToolTip(QStringLiteral("数字の %1 で塗る (%1)").arg(Choice->caption()));
        Choice->setAccessibleName(Choice->caption());
    }
    pnRandom->setToolTip(
        QStringLiteral("穴のある数字のどれかで塗る（どの数字かはコピーのたびに選び直す）(R)"));
    pnRandom->setAccessibleName(QStringLiteral("R"));
    pnCurrent->setToolTip(QStringLiteral("いま塗る数字"));
    seWidth->setToolTip(QStringLiteral("幅（マス数）"));
    seWidth->setAccessibleName(QStringLiteral("幅"));
    seHeight->setToolTip(QStringLiteral("高さ（マス数）"));
    seHeight->setAccessibleName(QStringLiteral("高さ"));
    btnClear->setToolTip(QStringLiteral("すべてのマスを空にする"));
    btnCopy->setToolTip(QStringLiteral("数字の列と説明の一行をクリップボードにコピー (Ctrl+C)"));
    sbPreview->setToolTip(QStringLiteral("塗りつぶした後の見え方の表示を切り替える (P)"));

    setTabOrder(btnClear, btnCopy);
    setTabOrder(btnCopy, seWidth);
    setTabOrder(seWidth, seHeight);
    // The picture takes the keys by a click and by Tab, so that the palette's
    // keys never type into a size field the user has left for it.
    imgSrc->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(seHeight, imgSrc);
    btnClear->setFocus();
}

// The size fields got their texts above, before this, so start-up runs no SizeChange.
void TfrmKorvel::BindHandlers()
{
    for (Panel* panel : {pnNumber0, pnNumber4, pnNumber6, pnNumber8, pnNumber9, pnRandom})
        bindHandler(panel, &Panel::clicked, this, [this, panel] { OnPaletteClick(panel); });
    bindHandler(imgSrc, &Image::mouseDown, this, &TfrmKorvel::imgSrcMouseDown);
    bindHandler(imgSrc, &Image::mouseMove, this, &TfrmKorvel::imgSrcMouseMove);
    bindHandler(imgSrc, &Image::mouseUp, this, &TfrmKorvel::imgSrcMouseUp);
    bindHandler(sbPreview, &SpeedButton::clicked, this, [this] { sbPreviewClick(sbPreview); });
    bindHandler(btnClear, &PushButton::clicked, this, [this] { btnClearClick(btnClear); });
    bindHandler(btnCopy, &PushButton::clicked, this, [this] { btnCopyClick(btnCopy); });
    bindHandler(seWidth, &SpinEdit::textChanged, this, [this] { SizeChange(seWidth); });
    bindHandler(seHeight, &SpinEdit::textChanged, this, [this] { SizeChange(seHeight); });
    bindHandler(seWidth, &SpinEdit::editingFinished, this, [this] { SizeEditDone(seWidth); });
    bindHandler(seHeight, &SpinEdit::editingFinished, this, [this] { SizeEditDone(seHeight); });
    bindHandler(actUndo, &KeyAction::triggered, this, &TfrmKorvel::actUndoExecute);
    bindHandler(actRedo, &KeyAction::triggered, this, &TfrmKorvel::actRedoExecute);
    bindHandler(actPaste, &KeyAction::triggered, this, &TfrmKorvel::actPasteExecute);
    bindHandler(actCopy, &KeyAction::triggered, this, &TfrmKorvel::actCopyExecute);
    for (auto [Action, Choice] :
         {std::pair{actNumber0, pnNumber0}, std::pair{actNumber4, pnNumber4},
          std::pair{actNumber6, pnNumber6}, std::pair{actNumber8, pnNumber8},
          std::pair{actNumber9, pnNumber9}, std::pair{actRandom, pnRandom}})
        bindHandler(Action, &KeyAction::triggered, this,
                    [this, Choice = Choice] { actPaletteExecute(Choice); });
    bindHandler(actPreview, &KeyAction::triggered, this, &TfrmKorvel::actPreviewExecute);
    bindHandler(actInvert, &KeyAction::triggered, this, &TfrmKorvel::actInvertExecute);
    bindHandler(seWidth, &SpinEdit::entered, this, [this] { SizeEditEnter(seWidth); });
    bindHandler(seHeight, &SpinEdit::entered, this, [this] { SizeEditEnter(seHeight); });
    bindHandler(seWidth, &SpinEdit::escaped, this, [this] { SizeEditEscape(seWidth); });
    bindHandler(seHeight, &SpinEdit::escaped, this, [this] { SizeEditEscape(seHeight); });
    bindHandler(actClose, &KeyAction::triggered, this, &TfrmKorvel::actCloseExecute);
    bindHandler(actHelp, &KeyAction::triggered, this, &TfrmKorvel::actHelpExecute);
    bindHandler(asPicture, &AutoScroll::scrolled, this, &TfrmKorvel::asPictureScrolled);
    bindHandler(dtPicture, &DropTarget::dropped, this, &TfrmKorvel::dtPictureDragDrop);
}

void TfrmKorvel::FormCreate(QObject*)
{
    Application::setTitle(Title);
    setWindowTitle(Title);
    SetImageSize(50, 8);
    FCurrentAttr = iaRandom;
    ShowPointer();
    RememberCopied();
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { FSessionEnding = true; });
}

void TfrmKorvel::OnPaletteClick(QObject* Sender)
{
    const auto* panel = static_cast<const Panel*>(Sender);
    pnCurrent->setCaption(panel->caption());
    pnCurrent->setColor(panel->color());
    pnCurrent->setFontColor(panel->fontColor());
    FCurrentAttr = AttrOfTag(panel->tag());
    for (Panel* Choice : {pnNumber0, pnNumber4, pnNumber6, pnNumber8, pnNumber9, pnRandom})
        Choice->setChecked(Choice == panel);
}

void TfrmKorvel::imgSrcMouseDown(QObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (sbPreview->Down()) {
        FStrokeCell.reset();
        LoadPendingPicture();
        return;
    }
    SyncButtonDown(Shift, Button);
    LoadPendingPicture();
    const bool StartsStroke = !Painting();
    if (StartsStroke)
        EndStep(skStroke);
    ButtonDown[Button] = true;
    if (StartsStroke)
        StartStroke(X, Y, Shift.Keys.testFlag(Qt::ShiftModifier));
    else
        ContinueStroke(X, Y);
    FollowStroke(X, Y);
}

void TfrmKorvel::imgSrcMouseMove(QObject*, TShiftState Shift, int X, int Y)
{
    if (sbPreview->Down()) {
        LoadPendingPicture();
        return;
    }
    SyncButtonDown(Shift);
    LoadPendingPicture();
    ContinueStroke(X, Y);
    FollowStroke(X, Y);
}

void TfrmKorvel::imgSrcMouseUp(QObject*, TMouseButton Button, TShiftState, int, int)
{
    ButtonDown[Button] = false;
    if (!Painting()) {
        FStrokeCell.reset();
        asPicture->stop();
        EndStep(skStroke);
        LoadPendingPicture();
    }
}

void TfrmKorvel::sbPreviewClick(QObject*)
{
    if (sbPreview->Down()) {
        Canvas& canvas = imgSrc->bitmap().canvas();
        canvas.font().name = JapaneseGothicFace;
        FPreviewLineHeight = canvas.textHeight(QStringLiteral("Wg"));
    }
    SizeBitmap();
    DrawImage();
    ShowPointer();
}

void TfrmKorvel::btnClearClick(QObject*)
{
    RecordStep(skClear);
    ClearImage();
    DrawImage();
    EndStep(skClear);
    FLineStart.reset();
}

void TfrmKorvel::btnCopyClick(QObject*)
{
    std::string D;
    MakeText(D);
    const std::string T = ClipboardText(D);
    clipboard().setText(QString::fromUtf8(T));
    RememberCopied();
    ShowCopied();
}

void TfrmKorvel::SizeChange(QObject*)
{
    if (seWidth->text().isEmpty())
        return;
    if (seHeight->text().isEmpty())
        return;
    const int height = seHeight->value();
    const int width = seWidth->value();
    if (IsStorableImageSize(width, height))
        RecordStep(skSize);
    SetImageSize(width, height);
}

// The size step ends where the field is left, its rewrite on leaving included.
void TfrmKorvel::SizeEditDone(QObject*)
{
    EndStep(skSize);
}

// A size field's own edits, typed since the focus came in and the last step
// was recorded, are undone first; then the picture's steps, from the field too.
void TfrmKorvel::SizeEditEnter(QObject*)
{
    ForgetFieldUndo();
}

// Escape leaves the field for the picture, as a click on it does.
void TfrmKorvel::SizeEditEscape(QObject*)
{
    imgSrc->setFocus(Qt::OtherFocusReason);
}

// Not while painting, for the field's edits no more than the picture's.
void TfrmKorvel::actUndoExecute(QObject*)
{
    if (Painting())
        return;
    if (QLineEdit* Edit = FocusedSizeEdit(); Edit != nullptr && Edit->isUndoAvailable())
        Edit->undo();
    else
        UndoImage();
}

void TfrmKorvel::actRedoExecute(QObject*)
{
    if (Painting())
        return;
    if (QLineEdit* Edit = FocusedSizeEdit(); Edit != nullptr && Edit->isRedoAvailable())
        Edit->redo();
    else
        RedoImage();
}

// One read of the clipboard for the press being handled: the field's question
// reads it, the paste takes it over.
ClipboardPaste& TfrmKorvel::PasteRead()
{
    if (!FPasteRead) {
        FPasteRead = std::make_shared<ClipboardPaste>();
        // Where the question was asked and no paste came.
        QMetaObject::invokeMethod(
            this, [this] { FPasteRead.reset(); }, Qt::QueuedConnection);
    }
    return *FPasteRead;
}

void TfrmKorvel::actPasteExecute(QObject*)
{
    std::shared_ptr<ClipboardPaste> Read = std::exchange(FPasteRead, nullptr);
    // During a stroke a size field still takes its text, as it takes typing.
    QLineEdit* Edit = FocusedSizeEdit();
    if (Painting() && Edit == nullptr)
        return;
    if (!Read)
        Read = std::make_shared<ClipboardPaste>();
    // Runs before the keys that came meanwhile are handled: those pressed
    // while the owner kept the window waiting are dropped, not one more wait
    // each.
    QMetaObject::invokeMethod(
        this,
        [this, Read] {
            constexpr qint64 FeltWaitMs = 200;
            const qint64 Waited = Read->elapsedMs();
            if (Waited > FeltWaitMs && actPaste->pressedAt() != 0)
                actPaste->dropPressedBefore(actPaste->pressedAt()
                                            + static_cast<unsigned long>(Waited));
        },
        Qt::QueuedConnection);
    if (Read->ownerSilent()) {
        if (!Painting())
            Application::showInformation(QStringLiteral("クリップボードの持ち主が応答しません。"),
                                         this);
        return;
    }
    PictureOffer Offer = Read->offer();
    if (Read->dataStalled()) {
        if (!Painting())
            Application::showError(QStringLiteral("クリップボードの内容を読み込めません。\nクリップ"
                                                  "ボードの持ち主が応答しません。"),
                                   this);
        return;
    }
    // The field's own paste, an undo step of its own; its owner has just
    // answered with the same text.
    if (Edit != nullptr && !OffersPictureToField(Offer)) {
        if (Read->elapsedMs() < ClipboardPaste::BudgetMs)
            Edit->paste();
        return;
    }
    if (Painting())
        return;
    FinishSizeEdit();
    if (Offer.kind != PictureOffer::Text) {
        StartImport(std::move(Offer));
        if (Read->offer().kind == PictureOffer::ImageData)
            FDecodingPaste = Read;
    } else if (!LoadDigitText(Offer.text))
        Application::showInformation(QStringLiteral("貼り付けたテキストに数字の列がありません。"),
                                     this);
}

// The keys act as the controls they stand for, outside a stroke.
void TfrmKorvel::actCopyExecute(QObject*)
{
    if (Painting())
        return;
    FinishSizeEdit();
    btnCopyClick(btnCopy);
}

void TfrmKorvel::actPaletteExecute(Panel* Choice)
{
    if (!Painting())
        OnPaletteClick(Choice);
}

void TfrmKorvel::actPreviewExecute(QObject*)
{
    if (!Painting())
        sbPreview->click();
}

// Turns a picture that came in the wrong way round (light on dark); not in a
// size field, whose line edit has no use for the key but whose edit is under way.
void TfrmKorvel::actInvertExecute(QObject*)
{
    if (Painting() || FocusedSizeEdit() != nullptr)
        return;
    RecordStep(skInvert);
    InvertImage();
    DrawImage();
    EndStep(skInvert);
}

// The stroke goes on under the pointer as the picture moves beneath it.
void TfrmKorvel::asPictureScrolled(QObject*)
{
    if (!Painting()) {
        asPicture->stop();
        return;
    }
    const QPoint At = imgSrc->mapFrom(ScrollBox1->viewport(), asPicture->pointer());
    ContinueStroke(At.x(), At.y());
}

// Closing by the keys asks as the close button does.
void TfrmKorvel::actCloseExecute(QObject*)
{
    if (!Painting())
        close();
}

void TfrmKorvel::actHelpExecute(QObject*)
{
    if (!Painting())
        ShowAbout();
}

void TfrmKorvel::dtPictureDragDrop(QObject*, const PictureOffer& Offer)
{
    if (Painting())
        return;
    if (Offer.kind != PictureOffer::Text)
        StartImport(Offer);
    else if (!LoadDigitText(Offer.text))
        Application::showInformation(QStringLiteral("ドロップしたテキストに数字の列がありません。"),
                                     this);
}

// Before anything else that closing does: a painted picture that no copy
// holds is not lost without a question.
void TfrmKorvel::FormCloseQuery(QObject*, bool& CanClose)
{
    if (FSessionEnding || !ChangedSinceCopied())
        return;
    using Role = Application::Role;
    const Role Answer = Application::ask(
        QStringLiteral(
            "絵の変更をまだコピーしていません。閉じると変更は失われます。閉じてもよろしいですか？"),
        {{QStringLiteral("コピーして閉じる"), Role::Accept},
         {QStringLiteral("閉じる"), Role::Destructive},
         {QStringLiteral("キャンセル"), Role::Reject}},
        this);
    // A copy that fails shows its error and keeps the window open.
    CanClose = false;
    if (Answer == Role::Accept)
        btnCopyClick(btnCopy);
    CanClose = Answer != Role::Reject;
}

void TfrmKorvel::closeEvent(QCloseEvent* Event)
{
    bool CanClose = true;
    ExceptionDisplay::run([&] { FormCloseQuery(this, CanClose); });
    if (CanClose) {
        // What came in while the question was open closes with the picture.
        FPendingPicture.reset();
        Event->accept();
    } else {
        Event->ignore();
    }
}

void TfrmKorvel::RememberCopied()
{
    FCopiedWidth = FImageWidth;
    FCopiedHeight = FImageHeight;
    FCopiedData.assign(FImageData.begin(), FImageData.begin() + FImageWidth);
    for (TImageColumn& Column : FCopiedData)
        Column.resize(static_cast<std::size_t>(FImageHeight));
}

// The visible picture holds a painted cell and differs, in its size or a
// visible cell, from what the last copy held.
bool TfrmKorvel::ChangedSinceCopied() const
{
    bool Painted = false;
    bool Same = FImageWidth == FCopiedWidth && FImageHeight == FCopiedHeight;
    for (std::int32_t X = 0; X < FImageWidth; ++X)
        for (std::int32_t Y = 0; Y < FImageHeight; ++Y) {
            const TImageAttr Cell = FImageData[X][Y];
            Painted = Painted || Cell != iaNone;
            Same = Same && Cell == FCopiedData[X][Y];
        }
    return Painted && !Same;
}

void TfrmKorvel::SetImageSize(std::int32_t W, std::int32_t H)
{
    // Sizes no bitmap of ours can hold (negative ones, a long run of typed
    // digits) leave everything as it was, as an empty size field does.
    if (!IsStorableImageSize(W, H))
        return;
    FImageWidth = W;
    FImageHeight = H;
    SizeBitmap();
    ResizeImageData(FImageData, W, H);
    DrawImage();
    FLineStart.reset();
}

void TfrmKorvel::SizeBitmap()
{
    Bitmap& bitmap = imgSrc->bitmap();
    bitmap.setWidth(CellPitch * FImageWidth + 1);
    // The preview keeps the line height it was switched on with, so that every
    // row of digits stays in view.
    bitmap.setHeight(sbPreview->Down() ? FPreviewLineHeight * FImageHeight
                                       : CellPitch * FImageHeight + 1);
    imgSrc->setAccessibleName(QStringLiteral("絵 %1×%2 マス").arg(FImageWidth).arg(FImageHeight));
}

// Every change of the picture belongs to a step. A change of another kind ends
// the step before it, but a stroke takes in what happens while it lasts (a
// size typed with a button held), so that nothing escapes the history.
void TfrmKorvel::RecordStep(TStepKind Kind)
{
    if (FStep == Kind || FStep == skStroke)
        return;
    EndStep(FStep);
    FHistory.begin(FImageData, FImageWidth, FImageHeight);
    FStep = Kind;
}

void TfrmKorvel::EndStep(TStepKind Kind)
{
    if (FStep != Kind || Kind == skNone)
        return;
    FHistory.end(FImageData, FImageWidth, FImageHeight);
    FStep = skNone;
    ForgetFieldUndo();
}

void TfrmKorvel::UndoImage()
{
    StepThroughHistory(&ImageHistory::undo);
}

void TfrmKorvel::RedoImage()
{
    StepThroughHistory(&ImageHistory::redo);
}

// Not while painting; a size step still open ends first, so that it is the
// step undone.
void TfrmKorvel::StepThroughHistory(THistoryStep Step)
{
    if (Painting())
        return;
    EndStep(FStep);
    std::int32_t W = FImageWidth, H = FImageHeight;
    if (!(FHistory.*Step)(FImageData, W, H))
        return;
    ShowImageSize(W, H);
    DrawImage();
}

// Decoded and converted on the worker, so that the window goes on answering;
// of pastes and drops that come meanwhile, only the newest is taken in.
void TfrmKorvel::StartImport(PictureOffer Offer)
{
    if (Offer.kind == PictureOffer::Nothing)
        return;
    FDecodingPaste.reset();
    const CellAspect Aspect = MeasureDigitAspect();
    wkImport->start([this, Decode = FDecodePicture, Offer = std::move(Offer),
                     Aspect](const std::atomic<bool>& Cancelled) {
        TPictureImport Import = ImportPicture(Decode, Offer, Aspect, Cancelled);
        return std::function<void()>([this, Import = std::move(Import)] {
            ExceptionDisplay::run([&] { PictureImported(Import); });
        });
    });
}

// A larger picture's cells take the shape of the preview's digits, so that the
// reader gets its proportions back: the mean advance of the ten digits over the
// line height, in the preview's face and size.
CellAspect TfrmKorvel::MeasureDigitAspect()
{
    if (!FDigitAspect) {
        Canvas& canvas = imgSrc->bitmap().canvas();
        const QString Face = canvas.font().name;
        canvas.font().name = JapaneseGothicFace;
        std::int64_t Advances = 0;
        for (char Digit = '0'; Digit <= '9'; ++Digit)
            Advances += canvas.textWidth(QString(QLatin1Char(Digit)));
        FDigitAspect
            = CellAspect{Advances, 10 * std::int64_t{canvas.textHeight(QStringLiteral("Wg"))}};
        canvas.font().name = Face;
    }
    return *FDigitAspect;
}

// A picture that comes during a stroke waits until no painting button is held,
// and is then a step of its own; one that comes while a box is open (the close
// question, an error, the About box) waits until it has closed, so that nothing
// is replaced behind a question about it.
void TfrmKorvel::PictureImported(const TPictureImport& Import)
{
    if (DecodeNextPastedType(Import))
        return;
    if (Painting() || WaitPictureForBox()) {
        FPendingPicture = Import;
        return;
    }
    LoadPicture(Import);
}

// Image data the owner offers under one type may be damaged where another
// type's is not; each is fetched only once the one before has failed.
bool TfrmKorvel::DecodeNextPastedType(const TPictureImport& Import)
{
    const std::shared_ptr<ClipboardPaste> Paste = std::exchange(FDecodingPaste, nullptr);
    if (!Paste || Import.Cells || Import.Block || Import.Origin != PictureOrigin::Clipboard)
        return false;
    PictureOffer Next = Paste->nextOffer();
    if (Next.kind != PictureOffer::ImageData)
        return false;
    StartImport(std::move(Next));
    FDecodingPaste = Paste;
    return true;
}

// After the box's own loop has returned, from the window's event loop.
bool TfrmKorvel::WaitPictureForBox()
{
    QWidget* Box = QApplication::activeModalWidget();
    if (Box == nullptr)
        return false;
    connect(Box, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this,
                           [this] { ExceptionDisplay::run([this] { LoadPendingPicture(); }); });
    });
    return true;
}

void TfrmKorvel::LoadPendingPicture()
{
    if (!FPendingPicture || Painting() || QApplication::activeModalWidget() != nullptr)
        return;
    const TPictureImport Import = std::move(*FPendingPicture);
    FPendingPicture.reset();
    LoadPicture(Import);
}

// A picture taken in replaces every cell, hidden ones too, and the size, as
// one step; its dark cells take the palette's attribute as it is now.
void TfrmKorvel::LoadPicture(const TPictureImport& Import)
{
    if (Import.Block) {
        LoadDigitBlock(*Import.Block);
        return;
    }
    if (!Import.Cells) {
        Application::showError(ImportFailure(Import), this);
        return;
    }
    const PictureCells& Cells = *Import.Cells;
    if (Cells.size.width == 0 || Cells.size.height == 0)
        return;
    RecordStep(skPicture);
    ClearImage();
    ResizeImageData(FImageData, Cells.size.width, Cells.size.height);
    korvel::SetAttrs(FImageData, Cells.size.width, Cells.size.height, Cells.painted, FCurrentAttr);
    ShowImageSize(Cells.size.width, Cells.size.height);
    DrawImage();
    EndStep(skPicture);
}

// A text is read at once, and what the worker has under way is then stale.
bool TfrmKorvel::LoadDigitText(const QString& Text)
{
    const DigitBlock Block = ReadDigitBlock(Text.toStdString());
    if (Block.outcome == DigitBlock::None)
        return false;
    wkImport->cancel();
    FPendingPicture.reset();
    LoadDigitBlock(Block);
    return true;
}

// A digit text taken in is the picture it hides, as one step, in place of
// every cell, hidden ones too; the generator is not touched.
void TfrmKorvel::LoadDigitBlock(const DigitBlock& Block)
{
    if (Block.outcome == DigitBlock::TooLarge) {
        Application::showError(
            QStringLiteral(
                "数字の列が大きすぎます（幅 %1、高さ %2）。読み込めるのは 100×100 マスまでです。")
                .arg(Block.width)
                .arg(Block.height),
            this);
        return;
    }
    RecordStep(skPicture);
    ClearImage();
    ResizeImageData(FImageData, Block.width, Block.height);
    for (std::int32_t X = 0; X < Block.width; ++X)
        std::copy(Block.cells[X].begin(), Block.cells[X].end(), FImageData[X].begin());
    ShowImageSize(Block.width, Block.height);
    DrawImage();
    EndStep(skPicture);
}

// A size the history or a picture set, in the bitmap and the fields, without
// running SizeChange; the picture is another, so no line starts from it.
void TfrmKorvel::ShowImageSize(std::int32_t W, std::int32_t H)
{
    FImageWidth = W;
    FImageHeight = H;
    FLineStart.reset();
    SizeBitmap();
    const QSignalBlocker blockWidth(seWidth);
    const QSignalBlocker blockHeight(seHeight);
    seWidth->setText(QString::number(W));
    seHeight->setText(QString::number(H));
}

QLineEdit* TfrmKorvel::FocusedSizeEdit() const
{
    const SpinEdit* Field = FocusedSizeField();
    return Field != nullptr ? Field->lineEdit() : nullptr;
}

SpinEdit* TfrmKorvel::FocusedSizeField() const
{
    QWidget* Focus = QApplication::focusWidget();
    for (SpinEdit* Field : {seWidth, seHeight})
        if (Focus == Field->lineEdit())
            return Field;
    return nullptr;
}

// What a key takes from a size field to the picture starts from the size the
// field will settle on: an unfinished value is bounded as leaving would.
void TfrmKorvel::FinishSizeEdit()
{
    if (SpinEdit* Field = FocusedSizeField())
        Field->finishEdit();
}

void TfrmKorvel::ForgetFieldUndo()
{
    seWidth->clearUndo();
    seHeight->clearUndo();
}

// A cross where a click paints; the preview takes no painting.
void TfrmKorvel::ShowPointer()
{
    imgSrc->setCursor(sbPreview->Down() ? Qt::ForbiddenCursor : Qt::CrossCursor);
}

void TfrmKorvel::ShowCopied()
{
    QToolTip::showText(btnCopy->mapToGlobal(QPoint(btnCopy->width() / 2, btnCopy->height())),
                       QStringLiteral("コピーしました"), btnCopy, {}, 1500);
}

void TfrmKorvel::ShowAbout()
{
    // The keys as the README's table gives them.
    const std::pair<const char16_t*, const char16_t*> Keys[] = {
        {u"0 4 6 8 9（テンキーも）", u"パレットのその数字を選ぶ"},
        {u"R", u"パレットの R（穴のある数字のどれか）を選ぶ"},
        {u"P", u"プレビューの表示を切り替える"},
        {u"Ctrl+C", u"「コピー」と同じ（数値欄で文字を選んでいるときは、その文字）"},
        {u"Ctrl+V", u"画像、画像ファイル、コピーした数字の列を貼り付ける"},
        {u"Ctrl+Z", u"元に戻す（数値欄の中では、まずその欄で打った文字から）"},
        {u"Ctrl+Shift+Z、Ctrl+Y", u"やり直す"},
        {u"Ctrl+I", u"塗ったマスと空のマスを入れ替える"},
        {u"Shift+クリック", u"前に塗った最後のマスから直線を引く"},
        {u"Tab", u"次の欄やボタン、絵へ"},
        {u"Enter（数値欄で）", u"サイズを決める"},
        {u"Esc（数値欄で）", u"数値欄を離れて絵へ"},
        {u"矢印、PageUp、PageDown、Home、End", u"絵をスクロールする（絵にフォーカスがあるとき）"},
        {u"Ctrl+Q、Ctrl+W", u"閉じる"},
        {u"F1", u"この画面"},
    };
    QString Rows;
    for (const auto& [Key, Does] : Keys)
        Rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(QString::fromUtf16(Key).toHtmlEscaped(),
                         QString::fromUtf16(Does).toHtmlEscaped());
    Application::showAbout(
        QStringLiteral("%1について").arg(Title),
        QStringLiteral("<h3>%1 %2</h3>"
                       "<p>マス目に描いた絵を、穴のある数字とない数字の列に隠します。</p>"
                       "<table cellspacing=\"0\" cellpadding=\"2\">%3</table>"
                       "<p>このプログラムは MIT ライセンス、同梱の字体 Korvel Gothic は "
                       "M+ FONTS ライセンス、さざなみフォントのライセンス、BSD-3-Clause で"
                       "配布されています。全文は %4 にあります。</p>")
            .arg(Title, QStringLiteral(KORVEL_VERSION), Rows,
                 QStringLiteral(KORVEL_COPYRIGHT_FILE).toHtmlEscaped()),
        this);
}

TImageAttr TfrmKorvel::GetAttr(std::int32_t X, std::int32_t Y) const
{
    return korvel::GetAttr(FImageData, FImageWidth, FImageHeight, X, Y);
}

void TfrmKorvel::SetAttr(std::int32_t X, std::int32_t Y, TImageAttr Attr)
{
    korvel::SetAttr(FImageData, FImageWidth, FImageHeight, X, Y, Attr);
    DrawImage(CellRect({X, Y}));
}

void TfrmKorvel::SetAttrs(std::span<const CellPoint> Cells, TImageAttr Attr)
{
    korvel::SetAttrs(FImageData, FImageWidth, FImageHeight, Cells, Attr);
    QRect Changed;
    for (CellPoint Cell : Cells)
        Changed |= CellRect(Cell);
    DrawImage(Changed);
}

void TfrmKorvel::ClearImage()
{
    korvel::ClearImage(FImageData);
}

void TfrmKorvel::InvertImage()
{
    korvel::InvertImage(FImageData, FImageWidth, FImageHeight, FCurrentAttr);
}

void TfrmKorvel::MakeText(std::string& S)
{
    korvel::MakeText(FImageData, FImageWidth, FImageHeight, S);
}

// The preview's digits are drawn anew on every repaint, so all of it changes.
void TfrmKorvel::DrawImage(const QRect& Changed)
{
    if (sbPreview->Down())
        DrawPreview();
    else
        DrawGridView(Changed);
}

// A cell's square and lines come out the same whoever draws them, and the
// cells cover the bitmap: a changed part made of whole cells' squares, lines
// included, takes only those cells to stay exact.
void TfrmKorvel::DrawGridView(const QRect& Changed)
{
    // Locals, kept in registers through the loop: members would be read again
    // after each of the canvas's pixel stores.
    const std::int32_t W = FImageWidth, H = FImageHeight;
    const TImageColumn* Columns = FImageData.data();
    const bool Whole = Changed.isNull();
    Canvas& canvas = Whole ? imgSrc->canvas() : imgSrc->canvas(Changed);
    std::int32_t Left = 0, Top = 0, Right = W, Bottom = H;
    if (Whole) {
        canvas.setBrushColor(clWhite);
        canvas.fillRect({0, 0, imgSrc->width(), imgSrc->height()});
    } else {
        Left = Changed.left() / CellPitch;
        Top = Changed.top() / CellPitch;
        Right = std::min(W, Changed.right() / CellPitch);
        Bottom = std::min(H, Changed.bottom() / CellPitch);
    }
    canvas.setPenColor(clGray);
    for (std::int32_t y = Top; y < Bottom; ++y) {
        for (std::int32_t x = Left; x < Right; ++x) {
            canvas.setBrushColor(AttrColors[Columns[x][y]]);
            const int left = CellPitch * x, top = CellPitch * y;
            canvas.rectangle({left, top, left + CellPitch + 1, top + CellPitch + 1});
        }
    }
}

void TfrmKorvel::DrawPreview()
{
    Canvas& canvas = imgSrc->canvas();
    canvas.setBrushColor(clWhite);
    canvas.fillRect({0, 0, imgSrc->width(), imgSrc->height()});
    canvas.font().name = JapaneseGothicFace;
    canvas.font().color = clBlack;
    const PixelRect textRect{1, 0, imgSrc->width(), imgSrc->height()};
    std::string S;
    MakeText(S);
    canvas.drawText(QString::fromLatin1(S.data(), static_cast<qsizetype>(S.size())), textRect);
    canvas.setBrushColor(clBlack);
    canvas.floodFill(0, 0, clBlack);
}

// The held button's attribute, the left one first; none with neither held.
bool TfrmKorvel::GetStrokeAttr(TImageAttr& Attr) const
{
    if (ButtonDown[mbLeft])
        Attr = FCurrentAttr;
    else if (ButtonDown[mbRight])
        Attr = iaNone;
    else
        return false;
    return true;
}

// The first press of a stroke sets only the cell under it; with Shift, the
// line to it from the last cell the stroke before set, where there is one.
void TfrmKorvel::StartStroke(int X, int Y, bool FromLastCell)
{
    TImageAttr Attr;
    if (!GetStrokeAttr(Attr)) {
        FStrokeCell.reset();
        return;
    }
    RecordStep(skStroke);
    FStrokeCell = CellAt(X, Y);
    if (FromLastCell && FLineStart) {
        SetStrokeCells(LineCells(*FLineStart, *FStrokeCell, FImageWidth, FImageHeight), Attr);
    } else if (InCellArea(X, Y)) {
        SetAttr(FStrokeCell->x, FStrokeCell->y, Attr);
        FLineStart = FStrokeCell;
    }
}

// Every later event of the stroke sets the cells between the last reported
// position and this one, so a quick drag leaves no gaps.
void TfrmKorvel::ContinueStroke(int X, int Y)
{
    TImageAttr Attr;
    if (!GetStrokeAttr(Attr) || !FStrokeCell) {
        FStrokeCell.reset();
        EndStep(skStroke);
        return;
    }
    const CellPoint From = *FStrokeCell;
    FStrokeCell = CellAt(X, Y);
    SetStrokeCells(LineCells(From, *FStrokeCell, FImageWidth, FImageHeight), Attr);
}

void TfrmKorvel::SetStrokeCells(const std::vector<CellPoint>& Cells, TImageAttr Attr)
{
    if (Cells.empty())
        return;
    SetAttrs(Cells, Attr);
    FLineStart = Cells.back();
}

// Near the scroll box's edge, the picture scrolls under a stroke.
void TfrmKorvel::FollowStroke(int X, int Y)
{
    if (Painting())
        asPicture->follow(imgSrc->mapTo(ScrollBox1->viewport(), QPoint(X, Y)));
    else
        asPicture->stop();
}

bool TfrmKorvel::InCellArea(int X, int Y) const
{
    return X >= 0 && static_cast<std::int64_t>(X) < CellPitch * std::int64_t{FImageWidth} && Y >= 0
        && static_cast<std::int64_t>(Y) < CellPitch * std::int64_t{FImageHeight};
}

int RunApplication(int argc, char** argv, const std::function<void(TfrmKorvel&)>& Shown)
{
    if (const std::optional<int> Answered = AnswerCommandLine(argc, argv, stdout))
        return *Answered;
    if (const DesktopSession::Found Found = DesktopSession::find(argc, argv);
        Found != DesktopSession::Found::WindowSystem) {
        DesktopSession::report(Found);
        return 1;
    }
    int Code = 0;
    {
        // The desktop entry's name without ".desktop": Wayland's app_id, by
        // which the compositor and the docks match the window to its entry.
        QGuiApplication::setDesktopFileName(QStringLiteral(KORVEL_DESKTOP_ID));
        QApplication application(argc, argv);
        Application::loadToolkitTranslations();
        setUpPreviewFace();
        TfrmKorvel window;
        frmKorvel = &window;
        window.show();
        if (Shown)
            Shown(window);
        Code = application.exec();
    }
    // A picture still decoding when the window closed is not waited for. The
    // application object is gone by now, and with it the copied text has gone
    // to a clipboard manager.
    if (WorkerThread::leftJobRunning()) {
        std::fflush(nullptr);
        std::_Exit(Code);
    }
    return Code;
}

} // namespace korvel
