/*
 * Turns argument words into callbacks on a CLI11 application, in two stages. pick_command looks at
 * the first word alone and returns the command it names; an Options object then reads the words
 * after it. Options must be registered before read, which checks each word against them. Values
 * leave through the caller's callbacks and strings, while help, version and faults leave as thrown
 * types.
 */
#include "command_line/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace command_line {

namespace {

// A lone "-" and an empty word count as plain words; "--" counts as an option.
bool looks_like_option(std::string_view word) { return word.size() > 1 && word[0] == '-'; }

// CLI11 takes its arguments last first.
std::vector<std::string> reversed(Args args) {
  std::vector<std::string> r(args.rbegin(), args.rend());
  return r;
}

}  // namespace

// The view returned points at the text behind `commands`, not at args, so that text must outlive
// its use.
std::string_view pick_command(std::span<const std::string_view> commands, Args args) {
  if (args.empty()) throw Misuse{"no command given"};
  CLI::App app;
  app.set_help_flag();
  app.add_flag_callback("-h,--help", [] { throw HelpWanted{}; })->trigger_on_parse();
  app.add_flag_callback("--version", [] { throw VersionWanted{}; })->trigger_on_parse();
  app.add_subcommand("help")->preparse_callback([](std::size_t) { throw HelpWanted{}; });
  std::string_view picked;
  for (const std::string_view c : commands)
    app.add_subcommand(std::string(c))->preparse_callback([&picked, c](std::size_t) {
      picked = c;
    });
  app.require_subcommand(0, 1);
  // Only the first word: what follows is the command's own.
  const std::string first(args[0]);
  const bool known =
      looks_like_option(first)
          ? app.get_option_no_throw(first) != nullptr
          : !app.get_subcommands([&first](CLI::App* c) { return c->check_name(first); }).empty();
  if (!known) throw Misuse{"unknown command '" + first + "'"};
  try {
    app.parse(std::vector<std::string>{first});
  } catch (const CLI::ParseError& e) {
    throw Misuse{e.what()};  // not reached with the word checked above
  }
  return picked;
}

Options::Options(Complaints complaints)
    : app_(std::make_unique<CLI::App>()), complaints_(std::move(complaints)) {
  // Drops CLI11's built-in help flag, so help() can register the same names and a command without
  // help() reports -h as unknown.
  app_->set_help_flag();
}

// Defined here because the header only forward-declares CLI::App, and unique_ptr needs the
// complete type to delete it.
Options::~Options() = default;

void Options::help() {
  app_->add_flag_callback("-h,--help", [] { throw HelpWanted{}; })->trigger_on_parse();
}

void Options::value(const std::string& name, std::string missing,
                    std::function<void(const std::string&)> take) {
  const CLI::Option* option =
      app_->add_option_function<std::string>(name, std::move(take))->trigger_on_parse();
  // An entry here is also how read() tells an option with a value from a flag.
  missing_.emplace(option, std::move(missing));
}

// The pointers are kept in the callbacks, so the strings must still exist when read() runs.
void Options::texts(std::initializer_list<std::pair<const char*, std::string*>> fields,
                    const std::string& what, Empty empty) {
  for (const auto& [name, field] : fields) {
    std::string missing = std::string(name) + " needs " + what;
    value(name, missing, [into = field, missing, empty](const std::string& v) {
      if (v.empty() && empty == Empty::refused) throw Misuse{missing};
      *into = v;
    });
  }
}

void Options::flag(const std::string& name, std::function<void()> set) {
  app_->add_flag_callback(name, std::move(set))->trigger_on_parse();
}

void Options::words(std::vector<std::string>& into, std::size_t most) {
  app_->add_option("words", into);
  // read() enforces this limit itself; it stays 0 without this call, so any plain word is then
  // refused.
  most_words_ = most;
}

void Options::read(Args args) {
  // Where the words in the command's syntax end, and what is wrong there.
  std::size_t end = 0;
  std::string problem;
  std::size_t words = 0;
  for (; end < args.size(); ++end) {
    const std::string word(args[end]);
    if (looks_like_option(word)) {
      const CLI::Option* option = app_->get_option_no_throw(word);
      if (option == nullptr) {
        problem = complaints_.unknown_option(word);
        break;
      }
      const auto missing = missing_.find(option);
      if (missing == missing_.end()) continue;  // a flag
      if (end + 1 == args.size()) {
        problem = missing->second;
        break;
      }
      ++end;  // its value, whatever it looks like
    } else if (++words > most_words_) {
      problem = complaints_.extra_word(word);
      break;
    }
  }
  try {
    // Parsing the good prefix before throwing `problem` lets an earlier callback's exception win:
    // for "--help --bogus", end is 1 and HelpWanted is thrown.
    app_->parse(reversed(args.first(end)));
  } catch (const CLI::ParseError& e) {
    // Not reached with the words checked above; never a crash if it is.
    throw Misuse{e.what()};
  }
  if (!problem.empty()) throw Misuse{problem};
}

}  // namespace command_line
