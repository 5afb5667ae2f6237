#pragma once
// Works out which open paths the join command connects, and into what.
//
// Two paths meet when an end of one lies less than kTolerance points from an
// end of the other (a fixed distance in the design, whatever the canvas
// shows). A chain grows from the earliest path not yet used: first at its
// end, as far as it goes, then at its start. At the end a path that starts
// there is preferred to one that ends there (which is then taken reversed);
// at the start, a path that ends there is preferred. Earlier paths win over
// later ones, and only paths after the chain's first are taken. A gap is
// bridged by a straight segment; ends exactly on each other need none.
//
// Only chains of two or more paths come out: a single path whose own ends
// meet is left as it is. A chain whose two ends meet comes out closed.

#include "platform/values/BezierPath.h"

#include <cstddef>
#include <vector>

class PVPathJoiner {
public:
  static constexpr double kTolerance = 0.5;

  struct Chain {
    // The chain's first path first, then the others in the order they were
    // taken in.
    std::vector<std::size_t> members;
    // The joined outline; its line cap and join are those of the path that
    // ended up at the chain's start.
    platform::BezierPath path;
    bool closed = false;
  };

  // `paths` are the open paths in the order the user's selection lists them.
  explicit PVPathJoiner(std::vector<platform::BezierPath> paths);

  std::vector<Chain> join();

private:
  struct Piece {
    platform::BezierPath path;
    platform::Point first;
    platform::Point last;
    bool joined = false;
  };
  // The chain being grown from one piece.
  struct Growing {
    Chain chain;
    platform::Point start;
    platform::Point end;
  };

  // Adds one more piece to the chain's end; false when none meets it.
  bool extendEnd(Growing& growing);
  // Adds one more piece before the chain's start; false when none meets it.
  bool extendStart(Growing& growing);
  void take(Growing& growing, std::size_t index);

  std::vector<Piece> pieces_;
};
