#pragma once

#include "model/SourceImage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// Glyphs without and with an enclosed hole: a black fill leaves white only in the latter.
inline constexpr std::array<char, 5> SolidDigits = {'1', '2', '3', '5', '7'};
inline constexpr std::array<char, 5> HoleDigits = {'0', '4', '6', '8', '9'};
// A painted cell's digit is HoleDigits[attr - ia0].
static_assert(ia4 == ia0 + 1 && ia6 == ia0 + 2 && ia8 == ia0 + 3 && ia9 == ia0 + 4);

// The generator's whole state: 0 at process start and never reseeded, so a run's
// digits follow from the user's actions alone.
extern std::uint32_t RandomState;

// One step of the 32-bit linear congruential generator on state, which is
// RandomState or a copy of it held while a digit text is made; a value in
// 0 .. range - 1.
inline constexpr std::uint32_t RandomMultiplier = 134775813u;

inline std::uint32_t NextRandom(std::uint32_t& state, std::uint32_t range)
{
    state = state * RandomMultiplier + 1u;
    return static_cast<std::uint32_t>((std::uint64_t{state} * range) >> 32);
}

// One or two draws per cell, in this fixed order, whatever the attribute. The
// first draw of every cell is discarded, so that fixed digits advance the
// generator too; where a second one follows, the two steps are taken as one:
// the generator applied twice is again a linear congruential step, and only
// the second state is read.
inline char AttrToChar(std::uint32_t& state, TImageAttr attr)
{
    constexpr std::uint32_t TwoStepMultiplier = RandomMultiplier * RandomMultiplier;
    constexpr std::uint32_t TwoStepIncrement = RandomMultiplier + 1u;
    const auto secondDraw = [&state] {
        state = state * TwoStepMultiplier + TwoStepIncrement;
        return static_cast<std::uint32_t>((std::uint64_t{state} * 5) >> 32);
    };
    switch (attr) {
    case iaNone:
        return SolidDigits[secondDraw()];
    case iaRandom:
        return HoleDigits[secondDraw()];
    case ia0:
    case ia4:
    case ia6:
    case ia8:
    case ia9:
        break;
    }
    NextRandom(state, 5);
    return HoleDigits[attr - ia0];
}

// Appends one line per row, top row first, each ended by CR LF; s is not cleared.
// width and height are the extent to read; the store may hold more cells.
void MakeText(const TImageData& data, std::int32_t width, std::int32_t height, std::string& s);

// How to reveal the picture: the clipboard takes the UTF-8 form; the code page
// 932 bytes are the text as the Japanese Windows desktop spells it, kept with it
// so that a test can hold the two to the same characters.
inline constexpr std::string_view InstructionLineSjis
    = "\x83\x79\x83\x43\x83\x93\x83\x67\x8a\x4a\x82\xad\x81\x84\x83\x65\x83\x4c\x83\x58\x83\x67"
      "\x83\x7b\x83\x62\x83\x4e\x83\x58\x8a\x4a\x82\xa2\x82\xc4\x8f\xe3\x8b\x4c\x90\x94\x97\xf1"
      "\x82\xf0\x83\x52\x83\x73\x83\x79\x81\x84\x8d\x95\x90\x46\x82\xc5\x94\x77\x8c\x69\x93\x68"
      "\x82\xe8\x82\xc2\x82\xd4\x82\xb5\x81\x84\x8c\x4e\x82\xcd\x83\x52\x83\x8b\x83\x78\x83\x8b"
      "\x82\xf0\x93\xbe\x82\xe9";
inline constexpr std::string_view InstructionLine
    = "ペイント開く＞テキストボックス開いて上記数列をコピペ＞黒色で背景塗りつぶし＞君はコルベルを得"
      "る";

// The digit text, CR LF and the instruction line (UTF-8), nothing after it.
std::string ClipboardText(std::string_view digitText);

} // namespace korvel
