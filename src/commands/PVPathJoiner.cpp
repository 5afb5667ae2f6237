/*
 * Joins open paths greedily into chains. The constructor records each path's two ends; join then
 * grows a chain from each unused piece, and the extend methods add one piece per call until none
 * meets. Pieces taken are marked in the shared list, and the marks stay, so a second call to join
 * yields no chains.
 */
#include "commands/PVPathJoiner.h"

#include "geometry/PVBezierUtilities.h"
#include "geometry/VectorFunctions.h"

#include <utility>

using platform::BezierPath;
using platform::Point;

namespace {

bool meet(Point a, Point b)
{
  // Strictly less: ends exactly 0.5 apart do not meet.
  return distanceBetweenPoints(a, b) < PVPathJoiner::kTolerance;
}

// `path` continued by `next`, which starts at (or near) `path`'s end: a
// bridging segment unless the two points coincide exactly, then `next`
// without its opening move.
void continueWith(BezierPath& path, Point pathEnd, const BezierPath& next, Point nextStart)
{
  if (pathEnd != nextStart)
    path.lineTo(nextStart);
  appendBezierPathWithoutMoveTo(path, next);
}

}  // namespace

PVPathJoiner::PVPathJoiner(std::vector<BezierPath> paths)
{
  pieces_.reserve(paths.size());
  for (BezierPath& path : paths) {
    Piece piece;
    // The ends must be read before the path is moved into the piece.
    getFirstPoint(path, piece.first, piece.last);
    piece.path = std::move(path);
    pieces_.push_back(std::move(piece));
  }
}

std::vector<PVPathJoiner::Chain> PVPathJoiner::join()
{
  std::vector<Chain> chains;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (pieces_[i].joined)
      continue;
    // Works on a copy of the path, and the piece is not marked yet: one that finds no partner
    // stays unmarked, and later chains cannot take it because they only look at higher indices.
    Growing growing{{{i}, pieces_[i].path, false}, pieces_[i].first, pieces_[i].last};
    while (extendEnd(growing)) {
    }
    // The end need not be tried again afterwards: growing the start leaves it where it was, and
    // the unused pieces only get fewer.
    while (extendStart(growing)) {
    }
    if (growing.chain.members.size() < 2)
      continue;
    if (meet(growing.start, growing.end)) {
      growing.chain.path.closePath();
      growing.chain.path.moveTo(growing.start);
      growing.chain.closed = true;
    }
    chains.push_back(std::move(growing.chain));
  }
  return chains;
}

bool PVPathJoiner::extendEnd(Growing& growing)
{
  // Every call scans again from the chain's first piece, since a piece passed over earlier may
  // meet the new end. With A (0,0)-(10,0), B (20,0)-(30,0) and C (20,0)-(10,0.3), the first call
  // skips B and takes C reversed, bridging 0.3 points; the second takes B, giving members 0, 2, 1.
  for (std::size_t j = growing.chain.members.front() + 1; j < pieces_.size(); ++j) {
    const Piece& piece = pieces_[j];
    if (piece.joined)
      continue;
    if (meet(growing.end, piece.first)) {
      continueWith(growing.chain.path, growing.end, piece.path, piece.first);
      growing.end = piece.last;
    } else if (meet(growing.end, piece.last)) {
      continueWith(growing.chain.path, growing.end, piece.path.reversed(), piece.last);
      growing.end = piece.first;
    } else {
      continue;
    }
    take(growing, j);
    return true;
  }
  return false;
}

bool PVPathJoiner::extendStart(Growing& growing)
{
  for (std::size_t j = growing.chain.members.front() + 1; j < pieces_.size(); ++j) {
    const Piece& piece = pieces_[j];
    if (piece.joined)
      continue;
    // The piece comes first: the chain is appended to (a copy of) it, so
    // the result carries the piece's line attributes from now on.
    BezierPath before;
    if (meet(growing.start, piece.last)) {
      before = piece.path;
      // The bridge runs from the piece's end to the chain's old start, so that start must be
      // updated only after this call.
      continueWith(before, piece.last, growing.chain.path, growing.start);
      growing.start = piece.first;
    } else if (meet(growing.start, piece.first)) {
      before = piece.path.reversed();
      continueWith(before, piece.first, growing.chain.path, growing.start);
      growing.start = piece.last;
    } else {
      continue;
    }
    growing.chain.path = std::move(before);
    take(growing, j);
    return true;
  }
  return false;
}

void PVPathJoiner::take(Growing& growing, std::size_t index)
{
  // The first piece is marked here, once it has a partner; repeating this on later calls changes
  // nothing.
  pieces_[growing.chain.members.front()].joined = true;
  pieces_[index].joined = true;
  growing.chain.members.push_back(index);
}
