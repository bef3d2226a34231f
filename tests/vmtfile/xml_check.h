// A small XML well-formedness check for the maps: one root element, tags
// nested and closed in order, attributes quoted and unique, entity and
// character references known, no markup characters loose in text.
#pragma once

#include <string>
#include <string_view>

namespace vmtfile_test {

// Empty when `xml` is well-formed, else what is wrong and where.
std::string xml_problem(std::string_view xml);

}  // namespace vmtfile_test
