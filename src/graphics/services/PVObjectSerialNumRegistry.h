#pragma once
// The per-document table from serial numbers to graphics. Every graphic
// takes two consecutive numbers (stroke, then fill) from the registry current
// when it is made; the low 24 bits of a number are the colour the graphic
// draws itself in for picking, and the picker turns the colours it reads
// back into graphics here.
//
// Entries are weak: the registry never keeps a graphic alive (the layers and
// undo entries do). A graphic that has gone answers none, as does a blanked
// (deleted) one. A graphic must remember the registry that numbered it and
// give its own two numbers back to that registry on delete and undelete, so
// that work in another document can never blank this document's entries.
//
// Numbers are never reused. Past 2^24 numbers several numbers share one
// object-ID colour, so picking goes through graphicForObjectIDColor, which
// answers a graphic only when exactly one live graphic has that colour.

#include <cstdint>
#include <memory>
#include <vector>

class PVGraphic;

class PVObjectSerialNumRegistry {
public:
  // Number of distinct object-ID colours (24 bits of RGB).
  static constexpr std::uint32_t kObjectIDColorCount = 1u << 24;

  PVObjectSerialNumRegistry() : PVObjectSerialNumRegistry(1) {}
  // Hands out numbers from `firstSerialNumber` on (at least 1); the numbers
  // below it name no graphic. Lets tests reach the 24-bit limit quickly.
  explicit PVObjectSerialNumRegistry(std::uint32_t firstSerialNumber);

  // The next number to hand out.
  std::uint32_t nextSerialNumber() const { return nextSerialNumber_; }

  // Answers the next number and records `graphic` under it. Answers 0 (no
  // number: never picked) once the 32-bit numbers are used up.
  std::uint32_t newSerialNumberForGraphic(const std::shared_ptr<PVGraphic>& graphic);

  // The live graphic recorded under `number`; none for 0, for numbers not
  // handed out yet, for blanked entries and for graphics that have gone.
  std::shared_ptr<PVGraphic> graphicForSerialNumber(std::uint32_t number) const;

  // The graphic drawn in object-ID colour `rgb` (red bits 16-23, green 8-15,
  // blue 0-7; higher bits are ignored): the one live graphic whose number
  // has these low 24 bits. None for colour 0 (the picking background) and
  // when two or more live graphics share the colour, so a pick past 2^24
  // numbers may miss but never answers a wrong graphic.
  std::shared_ptr<PVGraphic> graphicForObjectIDColor(std::uint32_t rgb) const;

  // Deleting a graphic: blanks its entries. Numbers of 0 are ignored, and an
  // entry is blanked only while it holds this graphic.
  void removeGraphicFromRegistry(std::uint32_t strokeSerialNum, std::uint32_t fillSerialNum,
                                 const std::shared_ptr<PVGraphic>& graphic);
  // Undoing the delete: records the graphic under its numbers again.
  // Numbers of 0, numbers never handed out and entries that hold another
  // live graphic are left alone.
  void reinstateGraphicInRegistry(std::uint32_t strokeSerialNum, std::uint32_t fillSerialNum,
                                  const std::shared_ptr<PVGraphic>& graphic);

  // A graphic's destructor: lets go of its entries. A weak entry keeps the
  // memory of a graphic made together with its reference counts; an entry
  // of a graphic still alive (the numbers name another graphic) stays.
  void forgetGoneGraphic(std::uint32_t strokeSerialNum, std::uint32_t fillSerialNum);

private:
  const std::weak_ptr<PVGraphic>* entry(std::uint32_t number) const;
  void forgetIfGone(std::uint32_t number);
  void blank(std::uint32_t number, const std::shared_ptr<PVGraphic>& graphic);
  void reinstate(std::uint32_t number, const std::shared_ptr<PVGraphic>& graphic);

  // entries_[i] belongs to number firstSerialNumber_ + i.
  std::uint32_t firstSerialNumber_;
  std::uint32_t nextSerialNumber_;
  std::vector<std::weak_ptr<PVGraphic>> entries_;
};
