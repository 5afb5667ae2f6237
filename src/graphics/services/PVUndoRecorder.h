#pragma once
// What graphics need of the document's undoer: a way to record one change
// as a symmetric undo/redo pair. The model's undoer implements it over the
// document's undo manager; tests use a fake.

#include <functional>

class PVUndoRecorder {
public:
  virtual ~PVUndoRecorder() = default;

  // Records one entry that changes `target` (an identity, never
  // dereferenced). Undoing the step runs `undo`, redoing it runs `redo`; the
  // entry moves between the histories by itself. Recording runs neither: the
  // caller makes the change itself. The document's undoer files every entry
  // under its own identity rather than `target`, so that a tool can take
  // back at once everything recorded through its undoer.
  virtual void registerUndoRedo(const void* target, std::function<void()> undo, std::function<void()> redo) = 0;
};
