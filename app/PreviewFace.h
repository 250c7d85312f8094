#pragma once

#include <QString>

#include <array>

namespace korvel {

// White regions that each digit keeps when drawn as the preview draws it and
// filled as the preview fills it, in the face at the pixel size.
std::array<int, 10> digitHoleCounts(const QString& face, int pixelSize);

// Whether the preview works in the face at the pixel size: each hole digit
// keeps its holes (the 8 two, the others one), the solid digits none, and every
// two digits side by side keep exactly the holes of each.
bool digitsFillCleanly(const QString& face, int pixelSize);

// The fonts' stand-ins set up for the preview: the chosen face is the first
// whose digits fill cleanly. Once per run, after the application object exists.
void setUpPreviewFace();

} // namespace korvel
