/*
 * Holds one process-wide query, empty until installed, and asks it afresh on each call, so no
 * visibility answer is cached here.
 */
#include "canvas/interfaces/PVCursorReadoutVisibility.h"

namespace {

PVCursorReadoutVisibility::Query& installedQuery()
{
  static PVCursorReadoutVisibility::Query query;
  return query;
}

}  // namespace

void PVCursorReadoutVisibility::install(Query query)
{
  installedQuery() = std::move(query);
}

bool PVCursorReadoutVisibility::isVisible()
{
  const Query& query = installedQuery();
  return query && query();
}
