#include "model/DigitText.h"
#include "model/Exception.h"
#include "model/SourceImage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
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

    void setImageSize(std::int32_t w, std::int32_t h)
    {
        if (!IsStorableImageSize(w, h))
            return;
        ResizeImageData(data, w, h);
        width = w;
        height = h;
    }
};

// The expected image in one dense vector, column after column, resized by copying
// the overlap into a fresh one, so that it shares no code with the model's storage.
struct Shadow {
    static constexpr std::int32_t LargestSide = 1000;

    std::vector<TImageAttr> cells;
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
    const TImageAttr* column(std::int32_t x) const
    {
        return cells.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(height);
    }
    TImageAttr at(std::int32_t x, std::int32_t y) const { return column(x)[y]; }
    void set(std::int32_t x, std::int32_t y, TImageAttr attr)
    {
        cells[static_cast<std::size_t>(x) * static_cast<std::size_t>(height)
              + static_cast<std::size_t>(y)] = attr;
    }
    void resize(std::int32_t w, std::int32_t h)
    {
        Shadow next;
        next.width = w;
        next.height = h;
        next.cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), iaNone);
        for (std::int32_t x = 0; x < std::min(w, width); ++x)
            for (std::int32_t y = 0; y < std::min(h, height); ++y)
                next.set(x, y, at(x, y));
        *this = std::move(next);
    }
    void clear() { std::fill(cells.begin(), cells.end(), iaNone); }
};

void checkImage(const Window& window, const Shadow& shadow)
{
    require(window.width == shadow.width && window.height == shadow.height, "size kept",
            window.width, window.height);
    require(window.data.size() == static_cast<std::size_t>(window.width), "column count",
            static_cast<std::int32_t>(window.data.size()), window.width);
    for (std::int32_t x = 0; x < window.width; ++x) {
        const TImageColumn& column = window.data[static_cast<std::size_t>(x)];
        require(column.size() == static_cast<std::size_t>(window.height), "column height", x,
                static_cast<std::int32_t>(column.size()));
        const TImageAttr* expected = shadow.column(x);
        for (std::int32_t y = 0; y < window.height; ++y)
            require(column[static_cast<std::size_t>(y)] == expected[y], "cell value", x, y);
    }
}

// Mostly sizes a grid view shows at once; now and then values no window may
// store, and rarely the largest side, whose grids make a run slow.
std::int32_t pickSide(FuzzedDataProvider& input, bool allowLargest)
{
    static constexpr std::array<std::int32_t, 6> Refused = {
        -1,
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

void makeText(const Window& window, const Shadow& shadow)
{
    // MakeText appends, so whatever the string held must still lead it.
    static constexpr std::string_view Prefix = "kept";
    std::string s(Prefix);
    MakeText(window.data, window.width, window.height, s);
    require(s.compare(0, Prefix.size(), Prefix) == 0, "prefix kept");
    const std::string_view text = std::string_view(s).substr(Prefix.size());
    const std::size_t lineLength = static_cast<std::size_t>(window.width) + 2;
    require(text.size() == static_cast<std::size_t>(window.height) * lineLength, "text length",
            static_cast<std::int32_t>(text.size()));
    for (std::int32_t y = 0; y < window.height; ++y) {
        const std::string_view line = text.substr(static_cast<std::size_t>(y) * lineLength,
                                                  lineLength);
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
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    FuzzedDataProvider input(bytes, size);
    Window window;
    Shadow shadow;
    // Every step checks the whole image, so the steps are capped to keep a run short.
    constexpr int MaxSteps = 128;
    for (int step = 0; step < MaxSteps && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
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
        }
        checkImage(window, shadow);
    }
    return 0;
}
