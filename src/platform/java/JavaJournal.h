#pragma once
// The journal of everything the system asked of the Java side: constructors, static and instance
// calls, field reads, and the taking and releasing of handles. Tests read it to assert what was
// asked of the platform and in which order; each entry also renders as one line of text.
//
// Safe to use from any thread. Entries keep rendered arguments, never the objects themselves, so
// the journal keeps nothing alive.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace gr {

struct JavaJournalEntry {
  enum class Kind { Construct, StaticCall, StaticField, Call, Field, FindClass, Take, Release };

  Kind kind;
  std::string java_class;         // the class, or the object's class for instance calls
  std::string member;             // method or field; "<init>" for constructors; empty for handles
  std::vector<std::string> args;  // JavaData::describe() of each argument
  std::string thrown;             // the JavaException's text when the call threw, else empty
  std::uint64_t handle = 0;       // Take and Release: the handle's number
  bool class_handle = false;      // Take and Release: the handle refers to a class

  bool is_call() const;
  // new a.B(1), a.B.m("x"), a.B#m(), a.B.FIELD, a.B#field, take #3 a.B, release #3 class a.B;
  // a call that threw ends in " threw <exception>".
  std::string text() const;
};

class JavaJournal {
 public:
  // Adds an entry and returns its sequence number (for mark_thrown).
  std::uint64_t add(JavaJournalEntry entry);
  void mark_thrown(std::uint64_t sequence, std::string thrown);

  std::vector<JavaJournalEntry> entries() const;
  // Only calls and field reads (no handle bookkeeping).
  std::vector<JavaJournalEntry> calls() const;
  std::vector<std::string> texts() const;
  std::vector<std::string> call_texts() const;
  std::size_t size() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<JavaJournalEntry> entries_;
  std::vector<std::uint64_t> sequences_;
  std::uint64_t next_sequence_ = 1;
};

}  // namespace gr
