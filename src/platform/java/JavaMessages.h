#pragma once
// Messages from the Java side to a scene object by name, the way the phone's bridge delivers them
// (the Java code names an object, an operation and one string): the operation is called, with
// the string, on every component of the first active object of that name that has it, through the
// reflection table.
//
// A desktop stand-in that works off the main thread hands its result to the main thread first
// (Engine::post_for with itself as the owner) and delivers the message there. A message for an
// object that does not exist, or that no component of it answers, is a warning in the log and is
// otherwise dropped, as on the phone.
#include <string>

namespace gr {

class Engine;

// Delivers one message now (main thread).
void deliver_java_message(Engine& engine, const std::string& object, const std::string& operation,
                          const std::string& message);

}  // namespace gr
