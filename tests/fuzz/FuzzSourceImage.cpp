#include "base/Exception.h"
#include "model/CellLine.h"
#include "model/DigitText.h"
#include "model/ImageHistory.h"
#include "model/SourceImage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace korvel;

namespace {

[[noreturn]] void fail(const char* what, std::int32_t a = 0, std::int32_t b = 0)
{
    std::fprintf(stderr, "%s (%d, %d)\n", what, static_cast<int>(a), static_cast<int>(b));
    std::abort();
}

void require(bool ok, const char* what, std::int32_t a = 0, std::int32_t b = 0)
{
    if (!ok)
        fail(what, a, b);
}

// What the window does with its image, written against the model's functions.
struct Window {
    TImageData data;
    std::int32_t width = 0;
    std::int32_t height = 0;
    ImageHistory history;

    void setImageSize(std::int32_t w, std::int32_t h)
    {
        if (!IsStorableImageSize(w, h))
            return;
        ResizeImageData(data, w, h);
        width = w;
        height = h;
    }
};

// The expected store: one dense vector, column after column, as large as the
// largest width and height reached, re-laid by copying into a fresh one when
// it grows, so that it shares no code with the model's storage. The shown size
// is a window onto it; cells outside it stay as they were.
struct Shadow {
    static constexpr std::int32_t LargestSide = 1000;

    std::vector<TImageAttr> cells;
    std::int32_t storedWidth = 0;
    std::int32_t storedHeight = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    static bool accepts(std::int32_t w, std::int32_t h)
    {
        return w >= 0 && w <= LargestSide && h >= 0 && h <= LargestSide;
    }
    bool inside(std::int32_t x, std::int32_t y) const
    {
        return x >= 0 && x < width && y >= 0 && y < height;
    }
    TImageAttr at(std::int32_t x, std::int32_t y) const
    {
        return cells[static_cast<std::size_t>(x) * static_cast<std::size_t>(storedHeight)
                     + static_cast<std::size_t>(y)];
    }
    void set(std::int32_t x, std::int32_t y, TImageAttr attr)
    {
        cells[static_cast<std::size_t>(x) * static_cast<std::size_t>(storedHeight)
              + static_cast<std::size_t>(y)]
            = attr;
    }
    void resize(std::int32_t w, std::int32_t h)
    {
        width = w;
        height = h;
        if (w <= storedWidth && h <= storedHeight)
            return;
        Shadow next;
        next.storedWidth = std::max(w, storedWidth);
        next.storedHeight = std::max(h, storedHeight);
        next.cells.assign(static_cast<std::size_t>(next.storedWidth)
                              * static_cast<std::size_t>(next.storedHeight),
                          iaNone);
        for (std::int32_t x = 0; x < storedWidth; ++x)
            for (std::int32_t y = 0; y < storedHeight; ++y)
                next.set(x, y, at(x, y));
        next.width = w;
        next.height = h;
        *this = std::move(next);
    }
    void clear() { std::fill(cells.begin(), cells.end(), iaNone); }
};

// The shown grid must be stored whole; every stored cell, shown or hidden, must
// match. Cells the model never made (columns lengthened while there were none)
// can only ever have been empty.
void checkImage(const Window& window, const Shadow& shadow)
{
    require(window.width == shadow.width && window.height == shadow.height, "size kept",
            window.width, window.height);
    require(window.data.size() >= static_cast<std::size_t>(shadow.width), "column count",
            static_cast<std::int32_t>(window.data.size()), shadow.width);
    for (std::int32_t x = 0; x < shadow.storedWidth; ++x) {
        require(static_cast<std::size_t>(x) < window.data.size(), "hidden column kept", x);
        const TImageColumn& column = window.data[static_cast<std::size_t>(x)];
        require(column.size() >= static_cast<std::size_t>(shadow.height), "column height", x,
                static_cast<std::int32_t>(column.size()));
        for (std::int32_t y = 0; y < shadow.storedHeight; ++y) {
            const TImageAttr stored = static_cast<std::size_t>(y) < column.size()
                ? column[static_cast<std::size_t>(y)]
                : iaNone;
            require(stored == shadow.at(x, y), "cell value", x, y);
        }
    }
}

// The cells of a line by the textbook error-accumulating Bresenham walk, clipped
// to the shown grid, without the first cell unless it is the whole line.
std::vector<CellPoint> referenceLine(const Shadow& shadow, CellPoint from, CellPoint to)
{
    std::vector<CellPoint> cells;
    if (from == to) {
        if (shadow.inside(from.x, from.y))
            cells.push_back(from);
        return cells;
    }
    const std::int64_t dx = std::llabs(std::int64_t{to.x} - from.x);
    const std::int64_t dy = std::llabs(std::int64_t{to.y} - from.y);
    const std::int64_t sx = to.x < from.x ? -1 : 1;
    const std::int64_t sy = to.y < from.y ? -1 : 1;
    const bool xMajor = dx >= dy;
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    std::int64_t x = from.x;
    std::int64_t y = from.y;
    std::int64_t error = 0;
    for (std::int64_t i = 0; i < major; ++i) {
        error += minor;
        const bool sideStep = 2 * error >= major;
        if (sideStep)
            error -= major;
        if (xMajor) {
            x += sx;
            y += sideStep ? sy : 0;
        } else {
            y += sy;
            x += sideStep ? sx : 0;
        }
        if (x >= 0 && x < shadow.width && y >= 0 && y < shadow.height)
            cells.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
    return cells;
}

// Mostly sizes a grid view shows at once; now and then values no window may
// store, and rarely the largest side, whose grids make a run slow.
std::int32_t pickSide(FuzzedDataProvider& input, bool allowLargest)
{
    static constexpr std::array<std::int32_t, 6> Refused
        = {-1,
           MaxImageSide + 1,
           std::numeric_limits<std::int32_t>::min(),
           std::numeric_limits<std::int32_t>::max(),
           -MaxImageSide,
           65536};
    const int kind = input.ConsumeIntegralInRange<int>(0, 63);
    if (kind < 4)
        return input.PickValueInArray(Refused);
    if (kind < 6)
        return input.ConsumeIntegral<std::int32_t>();
    if (kind == 6)
        return allowLargest ? MaxImageSide : 0;
    return input.ConsumeIntegralInRange<std::int32_t>(0, 120);
}

// Mostly cells on or near the grid, where the edges are; now and then anywhere.
std::int32_t pickCoordinate(FuzzedDataProvider& input, std::int32_t side)
{
    if (input.ConsumeIntegralInRange<int>(0, 7) == 0)
        return input.ConsumeIntegral<std::int32_t>();
    return input.ConsumeIntegralInRange<std::int32_t>(-2, std::min(side, 200) + 1);
}

void checkRangeError(const Exception& e, std::int32_t x, std::int32_t y)
{
    char expected[64];
    std::snprintf(expected, sizeof expected, "Range error [X=%d, Y=%d]", static_cast<int>(x),
                  static_cast<int>(y));
    require(std::string(e.what()) == expected, "range error message", x, y);
}

void setAttr(Window& window, Shadow& shadow, std::int32_t x, std::int32_t y, TImageAttr attr)
{
    try {
        SetAttr(window.data, window.width, window.height, x, y, attr);
    } catch (const Exception& e) {
        require(!shadow.inside(x, y), "SetAttr refused a cell inside", x, y);
        checkRangeError(e, x, y);
        return;
    }
    require(shadow.inside(x, y), "SetAttr took a cell outside", x, y);
    shadow.set(x, y, attr);
}

// A stroke step: the line's cells stored at once, as a mouse move does.
void setLine(Window& window, Shadow& shadow, CellPoint from, CellPoint to, bool farEnds,
             TImageAttr attr)
{
    const std::vector<CellPoint> cells = LineCells(from, to, window.width, window.height);
    if (farEnds) {
        // Too long to walk: each cell must be shown, and a line crosses a grid
        // in at most one cell per step along its longer side.
        for (CellPoint c : cells)
            require(shadow.inside(c.x, c.y), "line cell outside", c.x, c.y);
        require(cells.size() <= static_cast<std::size_t>(std::max(window.width, window.height)),
                "line longer than the grid", static_cast<std::int32_t>(cells.size()));
    } else {
        const std::vector<CellPoint> expected = referenceLine(shadow, from, to);
        require(cells.size() == expected.size(), "line length",
                static_cast<std::int32_t>(cells.size()),
                static_cast<std::int32_t>(expected.size()));
        for (std::size_t i = 0; i < cells.size(); ++i)
            require(cells[i] == expected[i], "line cell", cells[i].x, cells[i].y);
    }
    SetAttrs(window.data, window.width, window.height, cells, attr);
    for (CellPoint c : cells)
        shadow.set(c.x, c.y, attr);
}

void getAttr(const Window& window, const Shadow& shadow, std::int32_t x, std::int32_t y)
{
    TImageAttr attr = iaNone;
    try {
        attr = GetAttr(window.data, window.width, window.height, x, y);
    } catch (const Exception& e) {
        require(!shadow.inside(x, y), "GetAttr refused a cell inside", x, y);
        checkRangeError(e, x, y);
        return;
    }
    require(shadow.inside(x, y), "GetAttr read a cell outside", x, y);
    require(attr == shadow.at(x, y), "GetAttr value", x, y);
}

bool isHoleDigit(char c)
{
    switch (c) {
    case '0':
    case '4':
    case '6':
    case '8':
    case '9':
        return true;
    default:
        return false;
    }
}

bool isSolidDigit(char c)
{
    switch (c) {
    case '1':
    case '2':
    case '3':
    case '5':
    case '7':
        return true;
    default:
        return false;
    }
}

char fixedDigit(TImageAttr attr)
{
    switch (attr) {
    case ia0:
        return '0';
    case ia4:
        return '4';
    case ia6:
        return '6';
    case ia8:
        return '8';
    case ia9:
        return '9';
    default:
        return 0;
    }
}

// The digit text drawn one generator step at a time, as the generator is
// defined: every cell's first draw discarded, a second for empty and random cells.
std::pair<std::string, std::uint32_t> referenceText(const Shadow& shadow, std::uint32_t state)
{
    const auto draw = [&state] {
        state = state * 134775813u + 1u;
        return static_cast<std::size_t>((std::uint64_t{state} * 5u) >> 32);
    };
    std::string text;
    for (std::int32_t y = 0; y < shadow.height; ++y) {
        for (std::int32_t x = 0; x < shadow.width; ++x) {
            draw();
            const TImageAttr attr = shadow.at(x, y);
            if (attr == iaNone)
                text += "12357"[draw()];
            else if (attr == iaRandom)
                text += "04689"[draw()];
            else
                text += fixedDigit(attr);
        }
        text += "\r\n";
    }
    return {text, state};
}

void makeText(const Window& window, const Shadow& shadow)
{
    // MakeText appends, so whatever the string held must still lead it.
    static constexpr std::string_view Prefix = "kept";
    std::string s(Prefix);
    const std::uint32_t before = RandomState;
    MakeText(window.data, window.width, window.height, s);
    require(s.compare(0, Prefix.size(), Prefix) == 0, "prefix kept");
    const std::string_view text = std::string_view(s).substr(Prefix.size());
    const std::size_t lineLength = static_cast<std::size_t>(window.width) + 2;
    require(text.size() == static_cast<std::size_t>(window.height) * lineLength, "text length",
            static_cast<std::int32_t>(text.size()));
    for (std::int32_t y = 0; y < window.height; ++y) {
        const std::string_view line
            = text.substr(static_cast<std::size_t>(y) * lineLength, lineLength);
        require(line.substr(line.size() - 2) == "\r\n", "line end", y);
        for (std::int32_t x = 0; x < window.width; ++x) {
            const char c = line[static_cast<std::size_t>(x)];
            const TImageAttr attr = shadow.at(x, y);
            if (attr == iaNone)
                require(isSolidDigit(c), "solid digit", x, y);
            else if (attr == iaRandom)
                require(isHoleDigit(c), "hole digit", x, y);
            else
                require(c == fixedDigit(attr), "painted digit", x, y);
        }
    }
    const auto [expected, state] = referenceText(shadow, before);
    require(text == expected, "digit text");
    require(RandomState == state, "generator state after the text");
}

// The history as the whole pictures it leads through, written apart from the
// model's steps of changed cells: undo and redo move along the list.
struct ShadowHistory {
    std::vector<Shadow> pictures{Shadow{}};
    std::size_t current = 0;
    std::optional<Shadow> begun;

    static bool same(const Shadow& a, const Shadow& b)
    {
        if (a.width != b.width || a.height != b.height)
            return false;
        const std::int32_t columns = std::max(a.storedWidth, b.storedWidth);
        const std::int32_t rows = std::max(a.storedHeight, b.storedHeight);
        const auto at = [](const Shadow& s, std::int32_t x, std::int32_t y) {
            return x < s.storedWidth && y < s.storedHeight ? s.at(x, y) : iaNone;
        };
        for (std::int32_t x = 0; x < columns; ++x)
            for (std::int32_t y = 0; y < rows; ++y)
                if (at(a, x, y) != at(b, x, y))
                    return false;
        return true;
    }

    void end(const Shadow& shadow, const ImageHistory& history)
    {
        if (!begun)
            return;
        const bool changed = !same(*begun, shadow);
        begun.reset();
        if (changed) {
            pictures.resize(current + 1);
            pictures.push_back(shadow);
            if (pictures.size() - 1 > ImageHistory::MaxSteps)
                pictures.erase(pictures.begin());
            current = pictures.size() - 1;
        }
        // Past the byte bound the oldest steps go first too; only the history
        // knows its bytes, so the shadow follows its count there.
        const std::size_t steps = pictures.size() - 1;
        const auto count = static_cast<std::int32_t>(history.stepCount());
        require(history.stepCount() <= steps, "steps kept", count,
                static_cast<std::int32_t>(steps));
        require(history.byteCount() <= ImageHistory::MaxBytes, "history within its bytes", count);
        if (history.stepCount() < steps) {
            require(changed, "steps dropped by nothing new", count);
            const std::size_t dropped = steps - history.stepCount();
            pictures.erase(pictures.begin(),
                           pictures.begin() + static_cast<std::ptrdiff_t>(dropped));
            current -= dropped;
        }
    }
};

// As in the window, every change of the picture is part of a step, which
// undo takes back to where it began.
void beginStep(Window& window, const Shadow& shadow, ShadowHistory& past)
{
    window.history.begin(window.data, window.width, window.height);
    if (!past.begun)
        past.begun = shadow;
}

// One history action: begin or end a step, undo or redo.
void historyAction(FuzzedDataProvider& input, Window& window, Shadow& shadow, ShadowHistory& past)
{
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        beginStep(window, shadow, past);
        break;
    case 1:
        window.history.end(window.data, window.width, window.height);
        past.end(shadow, window.history);
        break;
    case 2: {
        const bool undone = window.history.undo(window.data, window.width, window.height);
        require(undone == (!past.begun && past.current > 0), "undo taken",
                static_cast<std::int32_t>(past.current));
        if (undone)
            shadow = past.pictures[--past.current];
        break;
    }
    case 3: {
        const bool redone = window.history.redo(window.data, window.width, window.height);
        require(redone == (!past.begun && past.current + 1 < past.pictures.size()), "redo taken",
                static_cast<std::int32_t>(past.current));
        if (redone)
            shadow = past.pictures[++past.current];
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider input(bytes, size);
    Window window;
    Shadow shadow;
    ShadowHistory past;
    // Every step checks the whole image, so the steps are capped to keep a run short.
    constexpr int MaxSteps = 128;
    for (int step = 0; step < MaxSteps && input.remaining_bytes() > 0; ++step) {
        const int action = input.ConsumeIntegralInRange<int>(0, 6);
        if (action == 0 || action == 1 || action == 3 || action == 5)
            beginStep(window, shadow, past);
        switch (action) {
        case 0: {
            const bool largeWidth = input.ConsumeBool();
            const std::int32_t w = pickSide(input, largeWidth);
            const std::int32_t h = pickSide(input, !largeWidth);
            window.setImageSize(w, h);
            if (Shadow::accepts(w, h))
                shadow.resize(w, h);
            break;
        }
        case 1: {
            const std::int32_t x = pickCoordinate(input, window.width);
            const std::int32_t y = pickCoordinate(input, window.height);
            setAttr(window, shadow, x, y,
                    static_cast<TImageAttr>(input.ConsumeIntegralInRange<int>(iaNone, iaRandom)));
            break;
        }
        case 2: {
            const std::int32_t x = pickCoordinate(input, window.width);
            const std::int32_t y = pickCoordinate(input, window.height);
            getAttr(window, shadow, x, y);
            break;
        }
        case 3:
            ClearImage(window.data);
            shadow.clear();
            break;
        case 4:
            makeText(window, shadow);
            break;
        case 5: {
            const bool farEnds = input.ConsumeIntegralInRange<int>(0, 15) == 0;
            const auto end = [&](std::int32_t side) {
                return farEnds
                    ? input.ConsumeIntegral<std::int32_t>()
                    : input.ConsumeIntegralInRange<std::int32_t>(-2 * side - 20, 2 * side + 20);
            };
            const CellPoint from{end(window.width), end(window.height)};
            const CellPoint to{end(window.width), end(window.height)};
            setLine(window, shadow, from, to, farEnds,
                    static_cast<TImageAttr>(input.ConsumeIntegralInRange<int>(iaNone, iaRandom)));
            break;
        }
        case 6:
            historyAction(input, window, shadow, past);
            break;
        }
        checkImage(window, shadow);
    }
    return 0;
}
