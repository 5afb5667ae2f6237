#pragma once
// The colour wells that interface files name by class: PVSetableBorderColorWell,
// PVColorWell, PVSmallAreaColorWell, PVAllowsGradientColorWell,
// PVOpaqueOnlyColorWell and PVGradientOnlyColorWell.
//
// Every owner whose interface file names one of them registers them before
// loading it. A static program links a well's source only when code names
// its class, so a registration that ran from the source itself could be
// left out where only an interface file names the class, and that file
// would then lose its well (and with it every object it holds).

// Registers (again, harmlessly) the factories of the wells with the
// interface loader.
void registerColorWellClasses();
