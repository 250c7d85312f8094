#pragma once

#include "model/SourceImage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvel {

// The picture's undo history: each step is what one stroke, Clear, size change,
// picture taken in or invert did to the cells (hidden ones included) and to the
// size. A step holds each changed cell as the XOR of its two values, so the same
// bytes take it back and forward again; a step that changed many cells holds one
// such byte per cell of the part it reached instead of a list of places.
//
// A step reaches no further than the size shown at its start and the cells that
// are not empty at its start or its end: a cell beyond all of them was empty
// and still is. So a store grown once to a large size costs a step only what
// is painted or shown.
class ImageHistory {
public:
    static constexpr std::size_t MaxSteps = 100;
    static constexpr std::size_t MaxBytes = std::size_t{64} << 20;

    // Remembers the store and the size a step starts from. Nothing happens while
    // a step is already begun: it goes on until it is ended.
    void begin(const TImageData& data, std::int32_t width, std::int32_t height);
    // Ends the step begun: records it when the cells or the size differ from
    // where it began, dropping any steps undone before it. Nothing without a begin.
    void end(const TImageData& data, std::int32_t width, std::int32_t height);

    bool canUndo() const { return m_next > 0; }
    bool canRedo() const { return m_next < m_steps.size(); }
    // The store and the size back as they were before the last step done, or
    // after the next one undone; nothing while a step is begun or none is left.
    // The store must be as the history left it.
    bool undo(TImageData& data, std::int32_t& width, std::int32_t& height);
    bool redo(TImageData& data, std::int32_t& width, std::int32_t& height);

    std::size_t stepCount() const { return m_steps.size(); }
    // What the steps hold, bookkeeping included.
    std::size_t byteCount() const { return m_bytes; }

private:
    struct CellChange {
        std::uint16_t x;
        std::uint16_t y;
        std::uint8_t flip;
    };
    static_assert(MaxImageSide - 1 <= 0xFFFF, "a cell's place fits in 16 bits");
    struct Step {
        std::int32_t widthBefore, heightBefore, widthAfter, heightAfter;
        // Either the places that changed, or one flip per cell of the
        // columns x rows it reached, column after column.
        std::vector<CellChange> changes;
        std::vector<std::uint8_t> flips;
        std::int32_t columns = 0, rows = 0;

        std::size_t bytes() const;
    };
    // The cells within the reach at the start, column after column.
    struct Start {
        std::vector<std::uint8_t> cells;
        std::size_t columns, rows;
        std::int32_t width, height;

        TImageAttr at(std::size_t x, std::size_t y) const;
    };

    static void flip(const Step& step, TImageData& data);
    void push(Step step);

    std::optional<Start> m_start;
    std::vector<Step> m_steps;
    // Steps before this are done, the others undone.
    std::size_t m_next = 0;
    std::size_t m_bytes = 0;
};

} // namespace korvel
