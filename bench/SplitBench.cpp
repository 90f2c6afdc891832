// How fast the batch runner's scanner cuts a 64 KiB script into statements.
#include <benchmark/benchmark.h>

#include <string>

#include "sql/SqlScanner.h"

namespace {

struct TScript {
  std::string text;
  std::size_t statements = 0;
};

// A script as users write them: comments, quoted values with escapes, statements over lines. Built
// of whole pieces up to 64 KiB, so the number of statements in it is known.
TScript Script64K() {
  static const struct {
    const char* text;
    std::size_t statements;
  } kPieces[] = {
      {"-- refresh the shop's items; keep the old ones\r\n", 0},
      {"INSERT INTO shop.items (id, name, note) VALUES (123, 'it''s a \\'quoted\\' name; really', \"x;y\");\r\n", 1},
      {"SELECT a,\r\n  b,\r\n\tc\r\nFROM shop.t WHERE x >= 10 AND y <> 'z' ORDER BY a;\r\n", 1},
      {"# hash comment line\r\n", 0},
      {"UPDATE shop.t SET a = a + 1, note = 'done' WHERE id IN (1, 2, 3, 4, 5);\r\n", 1},
      {"CREATE TABLE IF NOT EXISTS `log` (id INT NOT NULL AUTO_INCREMENT, msg VARCHAR(200), PRIMARY KEY (id));\r\n", 1},
  };
  TScript script;
  for (std::size_t i = 0; script.text.size() < 65536; ++i) {
    const auto& piece = kPieces[i % std::size(kPieces)];
    script.text += piece.text;
    script.statements += piece.statements;
  }
  return script;
}

// Counts what one pass finds: a scanner that stopped early would otherwise report a great speed.
void SplitScript(benchmark::State& state) {
  const TScript script = Script64K();
  std::size_t statements = 0;
  for (auto _ : state) {
    sorvane::TSqlScanner scanner(script.text);
    for (std::string s; !(s = scanner.ExtractStatement()).empty();) {
      benchmark::DoNotOptimize(s.data());
      ++statements;
    }
  }
  if (statements != script.statements * state.iterations()) {
    state.SkipWithError(("found " + std::to_string(statements / state.iterations()) + " statements in a pass, not " +
                         std::to_string(script.statements))
                            .c_str());
    return;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.text.size()));
  state.counters["statements"] = benchmark::Counter(static_cast<double>(script.statements));
}
BENCHMARK(SplitScript);

}  // namespace

BENCHMARK_MAIN();
