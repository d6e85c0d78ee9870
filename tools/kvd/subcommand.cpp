/*
 * Holds the parts of the option builders that need no template: the check of whole numbers and the
 * repeatable options, which the templates in the header attach to a CLI11 parser.
 */
#include "tools/kvd/subcommand.h"

#include <charconv>
#include <cstdint>

namespace kvd {

const CLI::Validator& WholeNumber() {
  static const CLI::Validator check(
      [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        auto [stop, error] = std::from_chars(text.data(), end, value);
        // An empty text gets this message too. 12a stops before its end and -1 does not parse as
        // unsigned, so both fall to the next test.
        if (text.empty() || error == std::errc::result_out_of_range) {
          return "'" + text + "' is not a whole number from 0 to " + std::to_string(UINT64_MAX);
        }
        if (error != std::errc() || stop != end) return "'" + text + "' is not a whole number (digits only)";
        return {};
      },
      "UINT");
  return check;
}

CLI::Option* AddRepeated(CLI::App& command, const std::string& name, std::vector<std::string>& values,
                         const std::string& help, const std::string& typeName) {
  // Without allow_extra_args(false) a vector option would go on taking the arguments after its
  // value, such as a FILE that follows it.
  return command.add_option(name, values, help)->allow_extra_args(false)->type_name(typeName);
}

void AddQueryOptions(CLI::App& command, QueryOptions& query) {
  AddRepeated(command, "--example", query.examples, "an example value: FIELD=VALUE (again for other fields)",
              "FIELD=VALUE");
  AddRepeated(command, "--low", query.lows, "a lower bound: FIELD=VALUE (again for other fields)", "FIELD=VALUE");
  AddRepeated(command, "--high", query.highs, "an upper bound: FIELD=VALUE (again for other fields)", "FIELD=VALUE");
}

}  // namespace kvd
