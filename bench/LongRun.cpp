// The long run: many cycles of backup and restore in one process, alternating between a backup
// folder and a single backup file, with another client writing between the backup and the restore
// of every cycle. After each restore every table's CHECKSUM TABLE must equal the one taken right
// after its backup, and the process's memory must stay flat.
//
//   sorvane-long-run [CYCLES]     (default 200) against the sandbox server on 127.0.0.1:3306
//
// Prints the resident memory at a few cycles and a summary; exits 1 when a checksum differs, the
// engine showed any message, or the resident memory rises over the cycles. That is measured at
// the same quiet point of every cycle (after the restore, the backup deleted) from cycle 30 on,
// and its trend may not exceed kFlatKiBPerCycle: a slow leak shows there, where a comparison of
// peaks hides it under the deflater's short-lived buffers.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/BackupFolder.h"
#include "engine/BkData.h"
#include "sql/MariaDbLink.h"

namespace {

using namespace sorvane;
namespace fs = std::filesystem;

constexpr char kDatabase[] = "sv_long_run";
// The allocator settles within the first few dozen cycles; the trend is taken after them.
constexpr int kMemoryCycle = 30;
constexpr int kFewestCycles = 60;
constexpr double kFlatKiBPerCycle = 4.0;
const std::vector<std::string> kTables = {"customers", "orders", "notes", "blobs"};

// Counts what the engine would show; a run with a message has failed.
class TQuietUi : public IEngineUi, public IMonitorPane {
 public:
  void ShowMessage(const std::string& text) override { Shown(text); }
  void ShowError(const std::string& text) override { Shown(text); }
  void HourglassOn() override {}
  void HourglassOff() override {}
  void AppendLine(const std::string&) override { ++lines; }

  int messages = 0;
  long long lines = 0;

 private:
  void Shown(const std::string& text) {
    ++messages;
    std::fprintf(stderr, "engine message: %s\n", text.c_str());
  }
};

// The other client: sets the database up, writes into it and takes the checksums.
class TWitness {
 public:
  TWitness() : link_(MakeMariaDbLink()) {
    TConnectSettings root;
    root.host = "127.0.0.1";
    root.user = "root";
    if (!link_->Connect(root))
      throw std::runtime_error("no server on 127.0.0.1:3306 (" + link_->ErrorText() +
                               "): run through scripts/sandbox-server.sh run");
  }
  void Exec(const std::string& sql) {
    if (!link_->Query(sql, "")) throw std::runtime_error(sql + ": " + link_->ErrorText());
    link_->StoreResult();
  }
  std::map<std::string, std::string> Checksums() {
    std::map<std::string, std::string> sums;
    for (const auto& table : kTables) {
      if (!link_->Query("CHECKSUM TABLE " + std::string(kDatabase) + "." + table, ""))
        throw std::runtime_error(link_->ErrorText());
      const auto result = link_->StoreResult();
      sums[table] = result && !result->rows.empty() ? result->rows[0].at(1) : "?";
    }
    return sums;
  }

 private:
  std::unique_ptr<TClientLink> link_;
};

void CreateDatabase(TWitness& witness) {
  const std::string db = kDatabase;
  witness.Exec("DROP DATABASE IF EXISTS " + db);
  witness.Exec("CREATE DATABASE " + db);
  witness.Exec("CREATE TABLE " + db + ".customers (id INT PRIMARY KEY, name VARCHAR(60), since DATE) ENGINE=InnoDB");
  witness.Exec("INSERT INTO " + db + ".customers SELECT seq, CONCAT('customer ', seq, '\\t\\'\\\\'), "
               "DATE('2006-06-19') + INTERVAL seq DAY FROM " + db + ".seq_1_to_1000");
  witness.Exec("CREATE TABLE " + db + ".orders (id INT PRIMARY KEY, customer INT NOT NULL, qty INT, price DECIMAL(10,2), "
               "FOREIGN KEY (customer) REFERENCES customers(id)) ENGINE=InnoDB");
  witness.Exec("INSERT INTO " + db + ".orders SELECT seq, 1 + seq % 1000, seq % 17, seq / 7 FROM " + db +
               ".seq_1_to_3000");
  witness.Exec("CREATE TABLE " + db + ".notes (id INT PRIMARY KEY, body TEXT) ENGINE=MyISAM");
  witness.Exec("INSERT INTO " + db + ".notes SELECT seq, REPEAT(CONCAT(SHA1(seq), ';\\n'), 1 + seq % 5) FROM " + db +
               ".seq_1_to_1000");
  witness.Exec("CREATE TABLE " + db + ".blobs (id INT PRIMARY KEY, raw VARBINARY(255)) ENGINE=Aria");
  witness.Exec("INSERT INTO " + db + ".blobs SELECT seq, RANDOM_BYTES(1 + seq % 200) FROM " + db + ".seq_1_to_500");
  witness.Exec("CREATE VIEW " + db + ".big_orders AS SELECT id, qty FROM " + db + ".orders WHERE qty > 10");
}

// Changes every table, as the people using the database would between two backups.
void WriteAsOthersWould(TWitness& witness, int cycle, std::mt19937& random) {
  const std::string db = kDatabase;
  const auto pick = [&random](int count) { return std::to_string(1 + random() % count); };
  witness.Exec("UPDATE " + db + ".orders SET qty = qty + 1 WHERE id % 97 = " + std::to_string(cycle % 97));
  witness.Exec("INSERT INTO " + db + ".orders VALUES (" + std::to_string(100000 + cycle) + ", " + pick(1000) + ", 1, 9.99)");
  witness.Exec("UPDATE " + db + ".customers SET name = CONCAT(name, '+') WHERE id = " + pick(1000));
  witness.Exec("DELETE FROM " + db + ".notes WHERE id = " + pick(1000));
  witness.Exec("REPLACE INTO " + db + ".blobs VALUES (" + pick(500) + ", RANDOM_BYTES(100))");
}

// A figure of the process's own status in KiB: "VmHWM" the highest resident memory so far,
// "VmRSS" what it holds now.
long StatusKiB(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  return -1;
}

long PeakResidentKiB() { return StatusKiB("VmHWM"); }
long ResidentKiB() { return StatusKiB("VmRSS"); }

// How much VALUES rise a step: the median of the slopes between every two of them (Theil and
// Sen). A steady leak sets every slope; a single step, as when the allocator takes a new block
// once, leaves most of them at zero.
double Trend(const std::vector<long>& values) {
  std::vector<double> slopes;
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = i + 1; j < values.size(); ++j)
      slopes.push_back(static_cast<double>(values[j] - values[i]) / static_cast<double>(j - i));
  const auto middle = slopes.begin() + static_cast<std::ptrdiff_t>(slopes.size() / 2);
  std::nth_element(slopes.begin(), middle, slopes.end());
  return *middle;
}

bool Reported(int cycle, int cycles) {
  return cycle == 1 || cycle == kMemoryCycle || cycle % 50 == 0 || cycle == cycles;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 200;
  if (cycles < kFewestCycles) {
    std::fprintf(stderr, "usage: sorvane-long-run [CYCLES]   (at least %d)\n", kFewestCycles);
    return 2;
  }
  const fs::path root = fs::temp_directory_path() / ("sorvane-long-run-" + std::to_string(getpid()));
  try {
    fs::create_directories(root);
    // The server writes the backup files under its own account.
    fs::permissions(root, fs::perms::all);
    TWitness witness;
    CreateDatabase(witness);
    TQuietUi ui;
    TBkDataMod engine(ui);
    engine.SetHost("127.0.0.1");
    engine.SetLogin("root");
    engine.SetMonitorMemo(&ui);
    std::mt19937 random(19062006);
    int differing = 0;
    std::vector<long> quietResident;  // KiB at the end of each cycle from kMemoryCycle on
    const auto started = std::chrono::steady_clock::now();
    std::printf("cycle  mode         seconds  resident KiB  peak KiB\n");

    for (int cycle = 1; cycle <= cycles; ++cycle) {
      const bool singleFile = cycle % 2 == 0;
      const std::string backup = (root / ("cycle" + std::to_string(cycle) + (singleFile ? ".zip" : ""))).string();
      const std::string base = root.string() + "/";
      const bool backedUp = singleFile ? engine.BackupDbToFile(kDatabase, backup, base)
                                       : engine.BackupDB(kDatabase, backup, false);
      const auto atBackup = witness.Checksums();
      WriteAsOthersWould(witness, cycle, random);
      // Otherwise a restore that did nothing would pass.
      if (witness.Checksums() == atBackup) throw std::runtime_error("the writes of another client changed nothing");
      const bool restored = singleFile ? engine.RestoreDbFromFile(kDatabase, backup, base + "restoring")
                                       : engine.RestoreDB(kDatabase, backup, TableFilesIn(backup));
      const auto afterRestore = witness.Checksums();
      if (!backedUp || !restored || afterRestore != atBackup) {
        ++differing;
        std::fprintf(stderr, "cycle %d: backup %s, restore %s, checksums %s\n", cycle, backedUp ? "ok" : "FAILED",
                     restored ? "ok" : "FAILED", afterRestore == atBackup ? "equal" : "DIFFER");
      }
      fs::remove_all(backup);
      if (cycle >= kMemoryCycle) quietResident.push_back(ResidentKiB());
      if (Reported(cycle, cycles)) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
        std::printf("%5d  %-11s  %7.1f  %12ld  %8ld\n", cycle, singleFile ? "single file" : "folder", elapsed.count(),
                    ResidentKiB(), PeakResidentKiB());
        std::fflush(stdout);
      }
    }

    const double trend = Trend(quietResident);
    std::printf("\ncycles: %d (folder and single file alternating), cycles with a failure or a differing checksum: %d\n",
                cycles, differing);
    std::printf("engine messages: %d, monitor lines: %lld\n", ui.messages, ui.lines);
    std::printf("resident memory after each cycle: %ld KiB at cycle %d, %ld KiB at cycle %d, trend %+.2f KiB a cycle "
                "(goal at most %+.1f); peak %ld KiB\n",
                quietResident.front(), kMemoryCycle, quietResident.back(), cycles, trend, kFlatKiBPerCycle,
                PeakResidentKiB());
    witness.Exec(std::string("DROP DATABASE ") + kDatabase);
    fs::remove_all(root);
    return differing == 0 && ui.messages == 0 && trend <= kFlatKiBPerCycle ? 0 : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "long run stopped: %s\n", failure.what());
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 1;
  }
}
