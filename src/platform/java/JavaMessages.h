#pragma once
// Messages from the Java side to a scene object by name, the way the phone's bridge delivers them
// (the Java code names an object, an operation and one string): the operation is called, with
// the string, on every component of the first active object of that name that has it, through the
// reflection table.
//
// `JavaMessageSink` is what a desktop stand-in is given to send with. It may be called from any
// thread; the message is queued for the main thread (Engine::post) and delivered there. A
// message for an object that does not exist, or that no component of it answers, is a warning in
// the log and is otherwise dropped, as on the phone.
#include <functional>
#include <string>

namespace gr {

class Engine;

using JavaMessageSink = std::function<void(std::string object, std::string operation, std::string message)>;

// A sink that posts to `engine`'s main-thread queue (the engine must outlive every sender).
JavaMessageSink main_thread_messages(Engine& engine);

// Delivers one message now (main thread).
void deliver_java_message(Engine& engine, const std::string& object, const std::string& operation,
                          const std::string& message);

}  // namespace gr
