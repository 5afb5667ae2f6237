#pragma once
// What the tool's option panel is asked to do by whatever changed the
// options behind it: its rows, the text view, the palette commands. Both
// carry the canvas whose panel it is (a `const PVActiveCanvas*`, or none)
// and no user info.

// The set of rows shown changed: stack the panel again.
inline constexpr const char* kPVToolUINeedsLayout = "PVToolUINeedsLayout";
// A choice changed what other rows enable: check the controls again.
inline constexpr const char* kPVToolUINeedsValidation = "PVToolUINeedsValidation";
