// Fuzzes the text a query sends, rebuilt token by token, and the tables its details come from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sql/QueryText.h"
#include "sql/TextLines.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvane;
  using fuzz::Require;
  const auto lines = SplitLines(std::string(reinterpret_cast<const char*>(data), size));
  const std::string text = JoinLinesCrLf(lines);
  const std::string built = BuildQueryText(lines);
  // The longest growth is a two-character parameter reference ":p" becoming "NULL".
  Require(built.size() <= 2 * text.size(), "the rebuilt text is at most twice as long as the query");
  for (const std::string& source : {text, built}) {
    for (const std::string& table : QueryDetailTables(source)) {
      Require(!table.empty() && source.find(table) != std::string::npos,
              "a detail table is a stretch of the query's text");
    }
  }
  return 0;
}
