#pragma once
// What a drop onto the canvas announces when it changed the attributes of
// graphics (a colour or gradient dropped on one): the attributes inspector
// then shows the selection's attributes again.

inline constexpr char PVAttributeChangedByDragAndDrop[] = "PVAttributeChangedByDragAndDrop";
