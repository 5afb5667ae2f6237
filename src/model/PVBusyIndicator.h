#pragma once
// What a tool context does with the indicator it spins during long work
// (the view palette's progress wheel): start and stop it. The canvas layer
// implements it and sets it on the context.

class PVBusyIndicator {
public:
  virtual ~PVBusyIndicator() = default;

  virtual void startAnimation() = 0;
  virtual void stopAnimation() = 0;
};
