// How fast the batch runner's scanner cuts a 64 KiB script into statements.
#include <benchmark/benchmark.h>

#include <string>

#include "sql/SqlScanner.h"

namespace {

// A script as users write them: comments, quoted values with escapes, statements over lines.
std::string Script64K() {
  static const char* const kPieces[] = {
      "-- refresh the shop's items; keep the old ones\r\n",
      "INSERT INTO shop.items (id, name, note) VALUES (123, 'it''s a \\'quoted\\' name; really', \"x;y\");\r\n",
      "SELECT a,\r\n  b,\r\n\tc\r\nFROM shop.t WHERE x >= 10 AND y <> 'z' ORDER BY a;\r\n",
      "# hash comment line\r\n",
      "UPDATE shop.t SET a = a + 1, note = 'done' WHERE id IN (1, 2, 3, 4, 5);\r\n",
      "CREATE TABLE IF NOT EXISTS `log` (id INT NOT NULL AUTO_INCREMENT, msg VARCHAR(200), PRIMARY KEY (id));\r\n",
  };
  std::string script;
  for (std::size_t i = 0; script.size() < 65536; ++i) script += kPieces[i % std::size(kPieces)];
  script.resize(65536);
  return script;
}

void SplitScript(benchmark::State& state) {
  const std::string script = Script64K();
  std::size_t statements = 0;
  for (auto _ : state) {
    sorvane::TSqlScanner scanner(script);
    for (std::string s; !(s = scanner.ExtractStatement()).empty();) {
      benchmark::DoNotOptimize(s.data());
      ++statements;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * script.size()));
  state.counters["statements"] = benchmark::Counter(static_cast<double>(statements) / state.iterations());
}
BENCHMARK(SplitScript);

}  // namespace

BENCHMARK_MAIN();
