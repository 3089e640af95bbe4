/*
 * Composes what() from class and message, leaving out the colon when the message is empty.
 */
#include "platform/java/JavaException.h"

namespace gr {

// The base is initialised before the members, so both strings are read for what() before they are
// moved from.
JavaException::JavaException(std::string java_class, std::string message)
    : std::runtime_error(message.empty() ? java_class : java_class + ": " + message),
      java_class_(std::move(java_class)),
      java_message_(std::move(message)) {}

}  // namespace gr
