#pragma once

namespace korvel {

// Stands in for what the toolkit's own controls tell assistive technology: the
// role, name, state, value and actions of the panels, the picture control, the
// spin edits, the speed button and the form, which Qt would report as nameless
// fillers or as a check box.
namespace Accessibility {

// Once per process, before the first of those controls is asked about; each
// of them calls it as it is made.
void install();

} // namespace Accessibility

} // namespace korvel
