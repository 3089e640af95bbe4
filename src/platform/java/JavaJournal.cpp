/*
 * Records entries and their sequence numbers in two parallel vectors under one mutex, index i of
 * one belonging to index i of the other. add() hands out the number that mark_thrown() later uses
 * to attach an exception, even if further entries have arrived since. Readers get copies, and
 * rendering to text works on those copies after the lock is released.
 */
#include "platform/java/JavaJournal.h"

#include <algorithm>

namespace gr {
namespace {

std::string argument_list(const std::vector<std::string>& args) {
  std::string out = "(";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i];
  }
  return out + ")";
}

}  // namespace

// Defined by exclusion: constructors and field reads count as calls, and so would a new Kind until
// it is listed here.
bool JavaJournalEntry::is_call() const {
  return kind != Kind::Take && kind != Kind::Release && kind != Kind::FindClass;
}

std::string JavaJournalEntry::text() const {
  std::string out;
  switch (kind) {
    case Kind::Construct: out = "new " + java_class + argument_list(args); break;
    case Kind::StaticCall: out = java_class + "." + member + argument_list(args); break;
    case Kind::StaticField: out = java_class + "." + member; break;
    case Kind::Call: out = java_class + "#" + member + argument_list(args); break;
    case Kind::Field: out = java_class + "#" + member; break;
    case Kind::FindClass: out = "find class " + java_class; break;
    case Kind::Take:
    case Kind::Release:
      // Handle 3 on a class a.B gives "take #3 class a.B"; on an object of that class, "take #3
      // a.B".
      out = std::string(kind == Kind::Take ? "take #" : "release #") + std::to_string(handle) +
            (class_handle ? " class " : " ") + java_class;
      break;
  }
  // Placed after the switch so that a failed class lookup gets the suffix too.
  if (!thrown.empty()) out += " threw " + thrown;
  return out;
}

std::uint64_t JavaJournal::add(JavaJournalEntry entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
  sequences_.push_back(next_sequence_);
  return next_sequence_++;
}

// Numbers ascend, so with 5, 6, 7 stored a search for 6 passes 7 and stops at 6. If clear() ran
// and 8 and 9 were added since, the search for 6 runs off the front and marks nothing.
void JavaJournal::mark_thrown(std::uint64_t sequence, std::string thrown) {
  std::lock_guard lock(mutex_);
  // Search from the back: the entry is nearly always the last or close to it.
  for (std::size_t i = sequences_.size(); i-- > 0;) {
    if (sequences_[i] == sequence) {
      entries_[i].thrown = std::move(thrown);
      return;
    }
    if (sequences_[i] < sequence) return;  // cleared in between
  }
}

std::vector<JavaJournalEntry> JavaJournal::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<JavaJournalEntry> JavaJournal::calls() const {
  std::lock_guard lock(mutex_);
  std::vector<JavaJournalEntry> out;
  std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(out),
               [](const JavaJournalEntry& e) { return e.is_call(); });
  return out;
}

// Takes no lock itself: entries() does, and std::mutex must not be locked twice by one thread.
std::vector<std::string> JavaJournal::texts() const {
  std::vector<std::string> out;
  for (const auto& e : entries()) out.push_back(e.text());
  return out;
}

std::vector<std::string> JavaJournal::call_texts() const {
  std::vector<std::string> out;
  for (const auto& e : calls()) out.push_back(e.text());
  return out;
}

std::size_t JavaJournal::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// next_sequence_ keeps counting, so a number handed out before the clear cannot match a later
// entry.
void JavaJournal::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  sequences_.clear();
}

}  // namespace gr
