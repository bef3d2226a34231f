// The command lines of the companion programs, read by CLI11.
//
// Each option acts as it is read, so the first fault on a command line is
// the one reported, and --help shown before it means help. A word that is
// not in the command's syntax (an unknown option, a form such as
// --name=value or -oVALUE, a word past the last one the command takes, an
// option at the end without its value) ends the reading where it stands:
// CLI11 reads the words before it, then the command hears of it.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace command_line {

using Args = std::span<const std::string_view>;

// A wrong command line and the one line that says what is wrong.
struct Misuse {
  std::string problem;
};
// --help (or -h, or the word help first): the help is shown, the status 0.
struct HelpWanted {};
// --version first.
struct VersionWanted {};

// Picks the command args[0] names among `commands`; throws Misuse ("no
// command given", "unknown command 'X'"), HelpWanted or VersionWanted.
std::string_view pick_command(std::span<const std::string_view> commands, Args args);

// What a command says of a word it does not take.
struct Complaints {
  std::function<std::string(const std::string&)> unknown_option;  // "unknown option 'X'"
  std::function<std::string(const std::string&)> extra_word;      // past the last word taken
};

// One command's options and words on a CLI11 application.
class Options {
 public:
  explicit Options(Complaints complaints);
  ~Options();
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;

  // -h and --help: throw HelpWanted.
  void help();
  // An option with a value: `take` gets it (and may throw Misuse); without
  // a value (the option last), Misuse(missing).
  void value(const std::string& name, std::string missing,
             std::function<void(const std::string&)> take);
  void flag(const std::string& name, std::function<void()> set);
  // Options whose values are texts, each put into its string: "NAME needs
  // `what`" when the value is missing, and when it is empty unless `empty`
  // says it is taken (to be refused later, where the name is used).
  enum class Empty { refused, taken };
  void texts(std::initializer_list<std::pair<const char*, std::string*>> fields,
             const std::string& what = "a value", Empty empty = Empty::refused);
  // An option whose value is one of `names`; another, or none, is
  // Misuse(problem).
  template <typename T>
  void choice(const std::string& name, std::vector<std::pair<std::string, T>> names, T& into,
              const std::string& problem) {
    value(name, problem, [names = std::move(names), &into, problem](const std::string& v) {
      for (const auto& [text, meaning] : names)
        if (text == v) {
          into = meaning;
          return;
        }
      throw Misuse{problem};
    });
  }
  // The words that are not options, at most `most`, in their order.
  void words(std::vector<std::string>& into, std::size_t most);

  // Reads the arguments after the command's name: throws Misuse or
  // HelpWanted.
  void read(Args args);

 private:
  std::unique_ptr<CLI::App> app_;
  Complaints complaints_;
  std::map<const CLI::Option*, std::string> missing_;  // of each option with a value
  std::size_t most_words_ = 0;
};

}  // namespace command_line
