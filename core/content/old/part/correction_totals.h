#pragma once

// The totals of a correction's lines (the sums of their increases and of
// their decreases of one amount) kept current as the lines change one at a
// time: a change takes the line's old difference out of the sums and puts
// the new one in, at a cost that does not grow with the number of lines.
// The sums are exact (utils::AmountSum), so the totals are always what
// summing every line afresh gives, whatever the order of the changes.
//
// The totals trust the differences they recorded only while nothing else
// can have changed them. They recompute from every line at the next change
// of an amount when: a container in manual mode ignored a change of it; an
// AmountsDiff setter or FromProto wrote an amount of any line
// (AmountsWrittenByHand moved); there are more or fewer lines than recorded,
// or the changed line is no longer where it was added (the list was changed
// other than by the container's AddItem); or the container forgot them (it
// replaced its lines' parts). A difference written into the fields
// directly, by code of ours, reaches the totals at the next Recompute.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/content/old/part/amounts_diff.h"
#include "core/content/old/part/totals_diff.h"
#include "core/content/old/utils/amount_sum.h"
#include "core/content/old/utils/publishing.h"

namespace core::zendra::content::old::part {

class CorrectionTotals {
 public:
  template <typename Line>
  using Lines = std::vector<std::shared_ptr<Line>>;

  // The container whose lines the totals follow: told which line changed.
  class LineOwner {
   public:
    virtual void OnLineChanged(std::size_t index, const void* line, const std::string& field) = 0;

   protected:
    ~LineOwner() = default;
  };

  CorrectionTotals();
  CorrectionTotals(const CorrectionTotals&) = delete;
  CorrectionTotals& operator=(const CorrectionTotals&) = delete;

  // Sets the totals' amount named `field` ("subtotalWithVatExcluded",
  // "vat", "subtotal") to the sums of every line's differences, and records
  // them; any other name changes nothing.
  template <typename Line>
  void Recompute(const std::string& field, const Lines<Line>& lines, TotalsDiff& increase, TotalsDiff& decrease) {
    const int amount = AmountIndex(field);
    if (amount < 0) return;
    Restart(amount, lines.size());
    for (std::size_t at = 0; at < lines.size(); ++at)
      Record(amount, at, *lines[at]->AmountsInc, *lines[at]->AmountsDec);
    Write(amount, increase, decrease);
  }

  // Line `index` of `lines` (`line` itself) has changed its difference of
  // the amount named `field`: sets that amount of the totals as Recompute
  // would, replacing only the line's part when what was recorded still holds.
  template <typename Line>
  void Apply(const std::string& field, std::size_t index, const void* line, const Lines<Line>& lines,
             TotalsDiff& increase, TotalsDiff& decrease) {
    const int amount = AmountIndex(field);
    if (amount < 0) return;
    if (!Holds(amount, lines.size()) || index >= lines.size() || lines[index].get() != line)
      return Recompute(field, lines, increase, decrease);
    Replace(amount, index, *lines[index]->AmountsInc, *lines[index]->AmountsDec);
    Write(amount, increase, decrease);
  }

  // A line with no differences yet was appended; there are `count` now.
  void Appended(std::size_t count);

  // The amount named `field` (every amount, for ForgetAll) may have changed
  // in some line without the totals following: its next change recomputes.
  void Forget(const std::string& field);
  void ForgetAll();

  // A subscriber for line `index` that lives as long as `owner` does, as
  // the owner subscribed through its own shared pointer would.
  template <typename Owner>
  std::shared_ptr<utils::IItemSubscriber> Follow(const std::shared_ptr<Owner>& owner, const void* line,
                                                 std::size_t index) {
    LineOwner& told = *owner;
    return std::shared_ptr<utils::IItemSubscriber>(owner, &followers_.emplace_back(told, line, index));
  }

 private:
  // What a container subscribes to a line's values in place of itself.
  class Follower final : public utils::IItemSubscriber {
   public:
    Follower(LineOwner& owner, const void* line, std::size_t index) : owner_(owner), line_(line), index_(index) {}
    void OnItemChanged(const std::string& field) override { owner_.OnLineChanged(index_, line_, field); }

   private:
    LineOwner& owner_;
    const void* line_;
    std::size_t index_;
  };

  struct Side {
    utils::AmountSum sum;
    std::vector<double> parts;  // each line's difference, as summed
  };
  struct Amount {
    Side increase;
    Side decrease;
    bool recorded = true;
    std::uint64_t handWrites = 0;  // AmountsWrittenByHand when recorded
  };
  static constexpr int kAmounts = 3;

  static int AmountIndex(const std::string& field);
  bool Holds(int amount, std::size_t lines) const;
  void Restart(int amount, std::size_t lines);
  void Record(int amount, std::size_t index, const AmountsDiff& increase, const AmountsDiff& decrease);
  void Replace(int amount, std::size_t index, const AmountsDiff& increase, const AmountsDiff& decrease);
  void Write(int amount, TotalsDiff& increase, TotalsDiff& decrease) const;

  Amount amounts_[kAmounts];
  std::deque<Follower> followers_;  // where they stay while lines are added
};

}  // namespace core::zendra::content::old::part
