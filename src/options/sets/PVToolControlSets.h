#pragma once
// Puts every tool's panel into the registry by class name, where the tool
// control palette's table finds it. The launch calls this once; tests call
// it too (registering again replaces nothing that matters: each class has
// one instance for the process).

void registerToolControlSets();
