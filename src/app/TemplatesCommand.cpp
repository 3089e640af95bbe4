/*
 * Prints each clip template on a line of its own and treats arguments or an empty library as
 * errors.
 */
#include <ostream>

#include "app/Commands.h"
#include "app/TemplateLibrary.h"

namespace gr::app {

int templates_command(const std::vector<std::string>& args, CommandIo io) {
  if (!args.empty()) throw UsageError("templates takes no arguments, got '" + args.front() + "'");
  const TemplateLibrary library;
  if (library.templates().empty())
    throw std::runtime_error("no templates in " + TemplateLibrary::shipped_folder().string());
  for (const ClipTemplate& t : library.templates()) {
    io.out << t.name << ":";
    // Index 0 gets a space and later ones a comma, so two slots print as `name: a, b`.
    for (std::size_t i = 0; i < t.slots.size(); ++i) io.out << (i ? ", " : " ") << t.slots[i];
    io.out << "\n";
  }
  return kExitOk;
}

}  // namespace gr::app
