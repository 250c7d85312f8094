#pragma once

#include <QRgb>

namespace korvel {

// The toolkit's named colours that the window uses, as opaque RGB.
inline constexpr QRgb clBlack = 0xFF000000;
inline constexpr QRgb clWhite = 0xFFFFFFFF;
inline constexpr QRgb clGray = 0xFF808080;
inline constexpr QRgb clFuchsia = 0xFFFF00FF;
inline constexpr QRgb clSkyBlue = 0xFFA6CAF0;
inline constexpr QRgb clMoneyGreen = 0xFFC0DCC0;
inline constexpr QRgb clAqua = 0xFF00FFFF;
inline constexpr QRgb clLime = 0xFF00FF00;

} // namespace korvel
