// The backup archive, checked against other zip tools: what we write passes Info-ZIP's test and
// reads back byte for byte with Python's zipfile; what Info-ZIP and Python write unpacks under
// bare names inside the working folder only.
#include "support/BackupArchive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/support/FileTestKit.h"

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using testing::Quoted;
using testing::RandomBytes;
using testing::RunShell;
using testing::TextRows;

// One entry as Python's zipfile sees it; `same` compares its data with the file of that name
// in the folder given to the reader.
struct TEntry {
  // zipfile's filename; ReadWithPython reads it up to the first tab.
  std::string name;
  // zipfile's compress_type: the tests expect 8 for deflated and 0 for stored; -1 stays when the
  // parse gives nothing, so a missing entry fails these checks.
  int method = -1;
  std::uint64_t size = 0;
  std::uint64_t compressedSize = 0;
  // Where the entry's local header starts in the archive; EntryBytes and the corruption test start
  // from this offset.
  std::uint64_t headerOffset = 0;
  // The external attribute word: the Unix mode sits in the high 16 bits and the DOS attributes in
  // the low byte, e.g. (0100644 << 16) | 0x20 for a regular rw-r--r-- file with the archive bit.
  std::uint32_t external = 0;
  // Formatted by the script as "YYYY-MM-DD hh:mm:ss" from zipfile's date_time tuple.
  std::string dateTime;
  // zipfile's create_system; the tests expect 3, the zip format's number for Unix.
  int hostSystem = -1;
  bool same = false;
};

// Prints one tab-separated line per entry, in TEntry's field order. z.read raises on a CRC
// mismatch, so Python exits nonzero and ReadWithPython's status check fails the test.
constexpr const char* kZipReader = R"(import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        data = z.read(i)  # checks the CRC
        path = os.path.join(sys.argv[2], i.filename)
        same = os.path.isfile(path) and open(path, 'rb').read() == data
        print(i.filename, i.compress_type, i.file_size, i.compress_size, i.header_offset, i.external_attr,
              '%d-%02d-%02d %02d:%02d:%02d' % i.date_time, i.create_system, int(same), sep='\t')
)";

// Each test gets a fresh scratch folder holding work (the folder to pack), out (where archives are
// unpacked), the archive path and the reader script.
class BackupArchive : public ::testing::Test {
 protected:
  // create_directory makes only the last level, which is enough because scratch_ exists once the
  // fixture is built.
  void SetUp() override {
    fs::create_directory(work_);
    fs::create_directory(out_);
    WriteText(reader_, kZipReader);
  }

  // Runs the Python reader on the archive and turns each output line into a TEntry. `same` is only
  // true when folder holds a file of the entry's name with equal bytes.
  std::vector<TEntry> ReadWithPython(const std::string& archive, const std::string& folder) {
    const auto run = RunShell("python3 " + Quoted(reader_) + " " + Quoted(archive) + " " + Quoted(folder));
    EXPECT_EQ(run.status, 0) << "Python's zipfile could not read " << archive;
    std::vector<TEntry> entries;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      TEntry e;
      int same = 0;
      std::getline(fields, e.name, '\t');
      // After the name, >> skips the tab separators on its own for the numeric fields.
      fields >> e.method >> e.size >> e.compressedSize >> e.headerOffset >> e.external;
      // Drops the tab after the external field so that getline reads the whole date-time, which
      // holds a space and would stop >>.
      fields.ignore();
      std::getline(fields, e.dateTime, '\t');
      fields >> e.hostSystem >> same;
      e.same = same != 0;
      entries.push_back(e);
    }
    return entries;
  }

  // With duplicate names the last entry wins. Looking up an absent name with operator[] gives a
  // default TEntry (method -1, same false), so the checks fail instead of crashing.
  std::map<std::string, TEntry> ByName(const std::vector<TEntry>& entries) {
    std::map<std::string, TEntry> byName;
    for (const auto& e : entries) byName[e.name] = e;
    return byName;
  }

  static std::vector<std::string> Names(const std::vector<TEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    return names;
  }

  // -t tests every entry's data and -qq keeps quiet on success; stderr is merged so that a failure
  // shows Info-ZIP's complaint.
  static void ExpectInfoZipAccepts(const std::string& archive) {
    const auto run = RunShell("unzip -tqq " + Quoted(archive) + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
  }

  // The local header and data of one entry, as it stands in the archive.
  static std::string EntryBytes(const std::string& archive, const TEntry& entry) {
    const std::string bytes = ReadText(archive);
    const auto at = entry.headerOffset;
    // Reads a little-endian 16-bit field at byte i of the archive.
    const auto le16 = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8; };
    // A local header is 30 fixed bytes followed by the name and the extra field, whose lengths sit
    // at offsets 26 and 28. For "b.frm" with no extra field that is 35 bytes plus compressedSize.
    const std::size_t length = 30 + le16(at + 26) + le16(at + 28) + entry.compressedSize;
    return bytes.substr(at, length);
  }

  // Sorted, so that it can be compared directly with the sorted expected lists.
  static std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  static void SetLastWrite(const std::string& path, std::time_t time) {
    // last_write_time takes a file_clock time, so the time_t goes through system_clock and
    // file_clock::from_sys.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(time)));
  }

  // tm_isdst = -1 lets mktime decide daylight saving, so the result is the given wall-clock time
  // in the local zone, the clock that DOS timestamps in zip entries use.
  static std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
  }

  // Declared before the paths that use it, so it is built first: members are initialised in
  // declaration order.
  testing::TScratchFolder scratch_;
  std::string work_ = scratch_ / "work";
  std::string out_ = scratch_ / "out";
  std::string archive_ = scratch_ / "backup.zip";
  std::string reader_ = scratch_ / "read_zip.py";
};

TEST_F(BackupArchive, PacksThePlainFilesOfTheFolderUnderBareNames) {
  WriteText(work_ + "/t1.frm", TextRows(9000, 1));
  WriteText(work_ + "/t1.MYD", TextRows(200000, 2));
  WriteText(work_ + "/ro.MYI", TextRows(3000, 3));
  // Read-only for everyone, so the entry must carry mode 0444 and the DOS read-only bit (0x01)
  // next to the archive bit.
  fs::permissions(work_ + "/ro.MYI", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteText(work_ + "/empty.frm", "");
  WriteText(work_ + "/random.MYD", RandomBytes(70000, 4));
  // A name in UTF-8 bytes, which must come back byte for byte.
  WriteText(work_ + "/t\xc3\xabst.frm", "umlaut");
  // The hidden file, the subfolder's file and the link below are all left out of the expected
  // names.
  WriteText(work_ + "/.hidden", "not packed");
  fs::create_directory(work_ + "/sub");
  WriteText(work_ + "/sub/t2.frm", "not packed");
  fs::create_symlink(work_ + "/t1.frm", work_ + "/link.frm");
  // The odd second 43 is stored as 42 because of DOS's two-second steps.
  SetLastWrite(work_ + "/t1.frm", LocalTime(2006, 6, 19, 14, 30, 43));

  PackBackupFolder(archive_, work_);

  ExpectInfoZipAccepts(archive_);
  // Reading against work_ makes `same` compare each entry with the file it was packed from.
  const auto entries = ReadWithPython(archive_, work_);
  auto names = Names(entries);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"empty.frm", "random.MYD", "ro.MYI", "t1.MYD", "t1.frm", "t\xc3\xabst.frm"}));
  for (const auto& e : entries) {
    EXPECT_TRUE(e.same) << e.name;
    EXPECT_EQ(e.hostSystem, 3) << e.name;
  }
  auto byName = ByName(entries);
  // Text rows shrink and are deflated (8); random bytes and the empty file are stored (0).
  EXPECT_EQ(byName["t1.frm"].method, 8);
  EXPECT_EQ(byName["t1.MYD"].method, 8);
  EXPECT_EQ(byName["random.MYD"].method, 0);
  EXPECT_EQ(byName["empty.frm"].method, 0);
  EXPECT_EQ(byName["empty.frm"].size, 0u);
  EXPECT_EQ(byName["t1.frm"].dateTime, "2006-06-19 14:30:42");  // DOS time counts in two seconds
  // 0100644 is a regular file with rw-r--r-- in the high half, and 0x20 is the DOS archive bit in
  // the low byte.
  EXPECT_EQ(byName["t1.frm"].external, (0100644u << 16) | 0x20);
  EXPECT_EQ(byName["ro.MYI"].external, (0100444u << 16) | 0x21);
}

TEST_F(BackupArchive, JoinsTheChunksOfLargeFilesIntoOneStreamAndStoresWhatDoesNotShrink) {
  // 1.5 MB of text, 1.5 MB of random bytes and 2 MB of zeros in one file. The file is deflated as
  // a whole even though its random middle will not shrink.
  const std::string mixed = TextRows(1500000, 5) + RandomBytes(1500000, 6) + std::string(2000000, '\0');
  const std::string randomTail = TextRows(1 << 20, 7) + RandomBytes(600000, 8);  // the last chunk will not shrink
  WriteText(work_ + "/mixed.MYD", mixed);
  WriteText(work_ + "/tail.MYD", randomTail);
  // 2.5 MB that cannot shrink, which must be stored, not deflated.
  WriteText(work_ + "/random.MYD", RandomBytes(2500000, 9));

  PackBackupFolder(archive_, work_);

  ExpectInfoZipAccepts(archive_);
  auto byName = ByName(ReadWithPython(archive_, work_));
  ASSERT_EQ(byName.size(), 3u);
  for (const auto& [name, e] : byName) EXPECT_TRUE(e.same) << name;
  EXPECT_EQ(byName["mixed.MYD"].method, 8);
  EXPECT_EQ(byName["tail.MYD"].method, 8);
  EXPECT_EQ(byName["random.MYD"].method, 0);
  // Half of 5,000,000 bytes is 2,500,000. The random 1.5 MB alone takes most of that, so the text
  // and the zeros must shrink hard.
  EXPECT_LT(byName["mixed.MYD"].compressedSize, mixed.size() / 2);
}

// A second backup on one day names the same archive: it holds that backup's files alone, never
// the first one's. Whatever had the name (an archive, any other file, a link another account
// planted) is replaced, never followed; the archive is its owner's alone.
TEST_F(BackupArchive, PackingAgainReplacesWhateverHadTheArchivesName) {
  WriteText(work_ + "/t1.frm", TextRows(5000, 10));
  WriteText(work_ + "/t1.MYD", TextRows(50000, 11));
  PackBackupFolder(archive_, work_);

  // The second backup drops t1.MYD, changes t1.frm and adds t2.frm, so any file left over from the
  // first archive would show in the names.
  fs::remove(work_ + "/t1.MYD");
  WriteText(work_ + "/t1.frm", TextRows(5000, 12));
  WriteText(work_ + "/t2.frm", RandomBytes(70000, 14));
  // Two tables whose names differ only in case are two files here: both are packed.
  WriteText(work_ + "/dup.frm", "one");
  // This holds on a case-sensitive file system, where dup.frm and DUP.FRM are two files.
  WriteText(work_ + "/DUP.FRM", "two");
  WriteText(scratch_ / "target", "not to be touched");
  const std::string linked = scratch_ / "linked.zip";
  // linked.zip is a link to target; packing to it must replace the link with a regular file and
  // leave target unchanged.
  fs::create_symlink(scratch_ / "target", linked);
  WriteText(scratch_ / "planted.zip", "not a zip archive at all");
  for (const std::string& archive : {archive_, linked, scratch_ / "planted.zip"}) {
    // With no mask, owner-only 0600 can come only from the mode the packer sets itself.
    const mode_t earlier = umask(0);
    PackBackupFolder(archive, work_);
    umask(earlier);
    ExpectInfoZipAccepts(archive);
    const auto entries = ReadWithPython(archive, work_);
    auto names = Names(entries);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DUP.FRM", "dup.frm", "t1.frm", "t2.frm"})) << archive;
    for (const auto& e : entries) EXPECT_TRUE(e.same) << archive << " " << e.name;
    EXPECT_FALSE(fs::is_symlink(archive));
    EXPECT_EQ(fs::status(archive).permissions(), fs::perms::owner_read | fs::perms::owner_write) << archive;
  }
  EXPECT_EQ(ReadText(scratch_ / "target"), "not to be touched");
  // No temporary or stray file is left next to the archives.
  EXPECT_EQ(FolderNames(scratch_.Path()), (std::vector<std::string>{"backup.zip", "linked.zip", "out", "planted.zip",
                                                                  "read_zip.py", "target", "work"}));
}

TEST_F(BackupArchive, AnEmptyFolderGivesAnEmptyArchive) {
  // An archive packed from an empty folder must still be a zip that Python can open, with no
  // entries.
  PackBackupFolder(archive_, work_);
  EXPECT_TRUE(ReadWithPython(archive_, work_).empty());
  UnpackBackupArchive(archive_, out_);
  EXPECT_TRUE(FolderNames(out_).empty());
}

TEST_F(BackupArchive, AMissingFolderOrArchiveFails) {
  // Packing a missing folder fails before any archive file exists.
  EXPECT_THROW(PackBackupFolder(archive_, scratch_ / "missing"), EArchiveError);
  EXPECT_FALSE(fs::exists(archive_));
  EXPECT_THROW(PackBackupFolder(scratch_ / "no/such/folder/backup.zip", work_), EArchiveError);
  // archive_ was never written, because the first pack failed.
  EXPECT_THROW(UnpackBackupArchive(archive_, out_), EArchiveError);
  WriteText(work_ + "/t1.frm", "x");
  PackBackupFolder(archive_, work_);
  // A valid archive still fails when the target folder does not exist.
  EXPECT_THROW(UnpackBackupArchive(archive_, scratch_ / "missing"), EArchiveError);
}

// A write failure while the archive is rewritten (here a file-size limit, as a full disk
// would give) leaves the earlier archive as it was and nothing else behind.
TEST_F(BackupArchive, AFailedRewriteKeepsTheEarlierArchive) {
  WriteText(work_ + "/t1.frm", TextRows(5000, 15));
  PackBackupFolder(archive_, work_);
  const std::string before = ReadText(archive_);
  // 3 MiB of random bytes is stored, not deflated, so the new archive must pass the 1 MiB limit
  // set below.
  WriteText(work_ + "/t1.MYD", RandomBytes(3 << 20, 16));

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // With SIGXFSZ ignored, a write past the limit fails with an error the packer can report,
  // instead of ending the process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered, so the restore below can raise it again.
  limited.rlim_cur = 1 << 20;
  setrlimit(RLIMIT_FSIZE, &limited);
  bool failed = false;
  try {
    PackBackupFolder(archive_, work_);
  } catch (const EArchiveError& failure) {
    failed = true;
    // rfind(prefix, 0) == 0 checks that the message starts with the prefix; the cause after the
    // colon depends on the system.
    EXPECT_EQ(failure.Message().rfind("Unable to write archive " + archive_ + ": ", 0), 0u) << failure.Message();
  }
  // The limit and the handler are restored before any check, so a failing check does not leave
  // later tests limited.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadText(archive_), before);
  // The partly written new archive is gone as well.
  EXPECT_EQ(FolderNames(scratch_.Path()), (std::vector<std::string>{"backup.zip", "out", "read_zip.py", "work"}));
}

// A stop asked for while the archive is written ends the writing: the earlier archive stays as
// it was and nothing else is left. The question is asked as the files are written, not only once.
TEST_F(BackupArchive, AStopWhileWritingLeavesNoNewArchive) {
  WriteText(work_ + "/t1.frm", TextRows(5000, 15));
  PackBackupFolder(archive_, work_);
  const std::string before = ReadText(archive_);
  WriteText(work_ + "/t1.MYD", RandomBytes(3 << 20, 16));
  WriteText(work_ + "/t2.MYD", TextRows(100000, 17));
  int asked = 0;
  // Answers no to the first two questions and yes from the third on, so the pack stops on the
  // third question.
  EXPECT_THROW(PackBackupFolder(archive_, work_, [&asked] { return ++asked > 2; }), EArchiveError);
  // Reaching a third question shows that the stop is asked more than once while one archive is
  // written.
  EXPECT_GT(asked, 2);
  EXPECT_EQ(ReadText(archive_), before);
  EXPECT_EQ(FolderNames(scratch_.Path()), (std::vector<std::string>{"backup.zip", "out", "read_zip.py", "work"}));
}

// A stop asked for while the entries are written ends the extraction within an entry: the entry
// at work leaves no part of itself, and only whole entries stay for the caller to remove.
TEST_F(BackupArchive, AStopWhileUnpackingLeavesNoPartOfAnEntry) {
  const std::string rows = TextRows(200000, 21);
  WriteText(work_ + "/t1.MYD", rows);
  WriteText(work_ + "/t2.MYD", RandomBytes(3 << 20, 22));
  PackBackupFolder(archive_, work_);
  int asked = 0;
  // Answers yes from the fourth question on.
  EXPECT_THROW(UnpackBackupArchive(archive_, out_, [&asked] { return ++asked > 3; }), EArchiveError);
  // Exactly four questions show that extraction ends on the first yes.
  EXPECT_EQ(asked, 4);
  // The loop may run zero times: t1.MYD may or may not be written before the stop, but if it is
  // there it must be whole, and nothing of t2.MYD may be.
  for (const auto& name : FolderNames(out_)) {
    EXPECT_EQ(name, "t1.MYD");
    EXPECT_EQ(ReadText(out_ + "/" + name), rows);
  }
}

// Extracted files get the modes the user's file-creation mask gives, less write permission for
// an entry that was read-only: never the modes an archive asks for.
TEST_F(BackupArchive, UnpacksWhatItPackedWithTimesAndTheUsersModes) {
  WriteText(work_ + "/ro.frm", TextRows(7000, 17));
  // replace sets exactly 0440.
  fs::permissions(work_ + "/ro.frm", fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
  WriteText(work_ + "/rw.MYD", RandomBytes(100000, 18) + TextRows(2 << 20, 19));
  WriteText(work_ + "/open.MYD", "packed with mode 0777");
  // Packed with mode 0777, which must not reach the extracted file.
  fs::permissions(work_ + "/open.MYD", fs::perms::all, fs::perm_options::replace);
  WriteText(work_ + "/empty.MYI", "");
  const std::time_t packedAt = LocalTime(2006, 6, 19, 14, 30, 42);
  const char* const names[] = {"ro.frm", "rw.MYD", "open.MYD", "empty.MYI"};
  for (const char* name : names) SetLastWrite(work_ + "/" + name, packedAt);
  PackBackupFolder(archive_, work_);

  // 0666 with mask 027 gives 0640, usersMode below; ro.frm loses owner write as well and gets
  // 0440.
  const mode_t earlier = umask(027);
  // The trailing slash must be accepted like a bare folder path.
  UnpackBackupArchive(archive_, out_ + "/");
  umask(earlier);

  EXPECT_EQ(FolderNames(out_), (std::vector<std::string>{"empty.MYI", "open.MYD", "ro.frm", "rw.MYD"}));
  const auto usersMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  for (const char* name : names) {
    const std::string path = out_ + "/" + name;
    EXPECT_EQ(ReadText(path), ReadText(work_ + "/" + name)) << name;
    EXPECT_EQ(fs::status(path).permissions(),
              std::string(name) == "ro.frm" ? usersMode & ~fs::perms::owner_write : usersMode) << name;
    // packedAt falls on an even second, so the two-second DOS time brings it back exactly.
    EXPECT_EQ(fs::last_write_time(path), std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(packedAt)));
  }
}

// An archive is checked as a whole before the first file is written: two entries that would
// land on one file, or declared sizes that the disk cannot hold (20,000 entries of 4 GiB each
// here, written as 20,000 one-byte files), refuse it.
TEST_F(BackupArchive, CollidingEntriesAndSizesBeyondTheFreeSpaceAreRefusedBeforeAnythingIsWritten) {
  // "collide" writes two entries that both end in x.sql. Any other kind writes 20,000 one-byte
  // entries; "huge" then patches the size of uncompressed data at offset 24 of each central header
  // (signature PK\x01\x02, 46 fixed bytes) to 0xFFFFFFF0.
  const std::string maker = R"(import sys, zipfile, struct
path, kind = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    if kind == 'collide':
        for name in ['c.sql', 'a/x.sql', 'b/x.sql']:
            z.writestr(name, name)
    else:
        for i in range(20000):
            z.writestr('e%05d.txt' % i, 'x')
if kind == 'huge':
    data = bytearray(open(path, 'rb').read())
    at = data.find(b'PK\x01\x02')
    while at >= 0:
        data[at + 24:at + 28] = struct.pack('<I', 0xFFFFFFF0)
        at = data.find(b'PK\x01\x02', at + 46)
    open(path, 'wb').write(data)
)";
  WriteText(scratch_ / "make.py", maker);
  struct TCase {
    const char* kind;
    std::string message;
  };
  const std::string archive = scratch_ / "made.zip";
  const TCase cases[] = {
      {"collide", "The archive " + archive + " holds two entries for the file x.sql (a/x.sql and b/x.sql)"},
      {"huge", "The archive " + archive + " unpacks to 81920000 MiB, more than the "},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RunShell("python3 " + Quoted(scratch_ / "make.py") + " " + Quoted(archive) + " " + c.kind).status, 0);
    try {
      UnpackBackupArchive(archive, out_);
      ADD_FAILURE() << c.kind << " was unpacked";
    } catch (const EArchiveError& failure) {
      // Only the start is compared, because the free space at the end of the message changes from
      // run to run.
      EXPECT_EQ(failure.Message().substr(0, c.message.size()), c.message) << failure.Message();
      if (std::string(c.kind) == "huge") {
        EXPECT_THAT(failure.Message(), ::testing::EndsWith(" MiB free in " + out_));
      }
    }
    // Neither refusal may leave a file behind.
    EXPECT_TRUE(FolderNames(out_).empty()) << c.kind;
  }
  // The same 20,000 entries with their true sizes unpack.
  ASSERT_EQ(RunShell("python3 " + Quoted(scratch_ / "make.py") + " " + Quoted(archive) + " many").status, 0);
  // The kind "many" takes the script's else branch with no patch; the empty list returned means no
  // entry was skipped.
  EXPECT_TRUE(UnpackBackupArchive(archive, out_).empty());
  EXPECT_EQ(FolderNames(out_).size(), 20000u);
}

// Counted by the SIGXFSZ handler below. It is a global because a lambda converted to a plain
// signal handler cannot capture.
int fileSizeSignals = 0;

// A zip bomb: an entry that declares 1000 bytes and inflates to 64 MiB. Extraction stops at the
// first byte past the declared size, so not one byte beyond it reaches the disk (a file-size
// limit of 1 MiB would signal any write past it), and the other entries come out.
TEST_F(BackupArchive, AnEntryInflatingPastItsDeclaredSizeStopsThereAndIsSkipped) {
  // 64 MiB of zeros deflates to very little. The script then sets the uncompressed size to 1000 at
  // offset 22 of the first local header (bomb.txt starts the file) and at offset 24 of its central
  // header.
  const std::string maker = R"(import sys, zipfile, struct
path = sys.argv[1]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('bomb.txt', bytes(64 << 20))
    z.writestr('fine.txt', 'fine')
data = bytearray(open(path, 'rb').read())
data[22:26] = struct.pack('<I', 1000)
at = data.find(b'PK\x01\x02')
data[at + 24:at + 28] = struct.pack('<I', 1000)
open(path, 'wb').write(data)
)";
  WriteText(scratch_ / "bomb.py", maker);
  const std::string bomb = scratch_ / "bomb.zip";
  ASSERT_EQ(RunShell("python3 " + Quoted(scratch_ / "bomb.py") + " " + Quoted(bomb)).status, 0);
  // The archive itself stays under the limit, so reading it is not what the limit catches.
  ASSERT_LT(fs::file_size(bomb), 1u << 20);

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // The handler counts instead of ending the process, so any write past 1 MiB shows up in the
  // count.
  const auto previousHandler = std::signal(SIGXFSZ, [](int) { ++fileSizeSignals; });
  rlimit limited = saved;
  limited.rlim_cur = 1 << 20;
  setrlimit(RLIMIT_FSIZE, &limited);
  const auto skipped = UnpackBackupArchive(bomb, out_);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  // No signal means no byte went past the 1 MiB limit while bomb.txt was inflated.
  EXPECT_EQ(fileSizeSignals, 0);
  EXPECT_EQ(skipped, std::vector<std::string>{"bomb.txt"});
  EXPECT_EQ(FolderNames(out_), std::vector<std::string>{"fine.txt"});
}

TEST_F(BackupArchive, UnpacksOtherToolsArchivesUnderBareNamesInsideTheFolderOnly) {
  const std::string source = scratch_ / "src";
  fs::create_directories(source + "/sub");
  WriteText(source + "/text.frm", TextRows(20000, 20));
  WriteText(source + "/plain.txt", TextRows(3000, 21));
  WriteText(source + "/sub/t2.frm", "inner");
  // A link to a system file, which zip -y stores as a link; it must not come out.
  fs::create_symlink("/etc/hostname", source + "/evil.lnk");
  const std::string izip = scratch_ / "infozip.zip";
  // Runs zip inside the source folder, so entries get relative names.
  const std::string add = "cd " + Quoted(source) + " && zip -q ";
  ASSERT_EQ(RunShell(add + Quoted(izip) + " text.frm").status, 0);
  // -0 stores plain.txt without compression; -r adds both "sub/" and "sub/t2.frm".
  ASSERT_EQ(RunShell(add + "-0 " + Quoted(izip) + " plain.txt").status, 0);
  ASSERT_EQ(RunShell(add + "-r " + Quoted(izip) + " sub").status, 0);
  ASSERT_EQ(RunShell(add + "-y " + Quoted(izip) + " evil.lnk").status, 0);
  const std::string appendOddNames =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'a') as z:\n"
      "    for name in ['sub/../x', '../escape', '/abs/rooted', 'dir\\\\win.frm', 'sub/..', '.', 'dir/']:\n"
      "        z.writestr(name, name)\n";
  WriteText(scratch_ / "odd.py", appendOddNames);
  ASSERT_EQ(RunShell("python3 " + Quoted(scratch_ / "odd.py") + " " + Quoted(izip)).status, 0);
  WriteText(scratch_ / "escape", "outside");
  fs::create_symlink(scratch_ / "escape", out_ + "/x");  // a link in the folder is replaced, never followed

  UnpackBackupArchive(izip, out_);

  EXPECT_EQ(FolderNames(out_),
            (std::vector<std::string>{"escape", "plain.txt", "rooted", "t2.frm", "text.frm", "win.frm", "x"}));
  EXPECT_EQ(ReadText(out_ + "/t2.frm"), "inner");
  EXPECT_EQ(ReadText(out_ + "/text.frm"), ReadText(source + "/text.frm"));
  EXPECT_EQ(ReadText(out_ + "/plain.txt"), ReadText(source + "/plain.txt"));
  // The entry "sub/../x" replaced the planted link with a regular file holding its own name.
  EXPECT_EQ(ReadText(out_ + "/x"), "sub/../x");
  EXPECT_FALSE(fs::is_symlink(out_ + "/x"));
  EXPECT_EQ(ReadText(out_ + "/win.frm"), "dir\\win.frm");
  // "../escape" landed as out/escape, never on the file one level up.
  EXPECT_EQ(ReadText(scratch_ / "escape"), "outside");
  EXPECT_FALSE(fs::exists("/abs"));
}

TEST_F(BackupArchive, ACorruptEntryIsSkippedAndLeavesNothingBehind) {
  // name[0] gives each file its own seed, so the three contents differ.
  for (const char* name : {"a.frm", "b.frm", "c.frm"}) WriteText(work_ + "/" + name, TextRows(100000, name[0]));
  PackBackupFolder(archive_, work_);
  const TEntry b = ByName(ReadWithPython(archive_, work_))["b.frm"];
  std::string bytes = ReadText(archive_);
  // EntryBytes' length minus the compressed size is the local header length; added to the header
  // offset it gives where b.frm's data starts.
  const std::size_t dataStart = EntryBytes(archive_, b).size() - b.compressedSize + b.headerOffset;
  // Flips bits in the middle of b.frm's compressed data, so inflating it fails or its CRC does not
  // match.
  bytes[dataStart + b.compressedSize / 2] ^= 0x55;
  WriteText(archive_, bytes);
  // A file already in the folder under the corrupt entry's name must survive the failed
  // extraction.
  WriteText(out_ + "/b.frm", "the file from before");

  EXPECT_EQ(UnpackBackupArchive(archive_, out_), std::vector<std::string>{"b.frm"});

  EXPECT_EQ(FolderNames(out_), (std::vector<std::string>{"a.frm", "b.frm", "c.frm"}));
  EXPECT_EQ(ReadText(out_ + "/a.frm"), ReadText(work_ + "/a.frm"));
  EXPECT_EQ(ReadText(out_ + "/c.frm"), ReadText(work_ + "/c.frm"));
  EXPECT_EQ(ReadText(out_ + "/b.frm"), "the file from before");
}

TEST_F(BackupArchive, ATruncatedArchiveFailsToOpen) {
  WriteText(work_ + "/t1.frm", TextRows(100000, 22));
  WriteText(work_ + "/t1.MYD", RandomBytes(50000, 7));
  PackBackupFolder(archive_, work_);
  const std::string bytes = ReadText(archive_);
  for (int tenth = 1; tenth <= 9; ++tenth) {
    // Cuts the archive at 10% to 90%. Each cut loses the end of the file, where a zip's central
    // directory and end record sit, so the archive is refused whole.
    WriteText(archive_, bytes.substr(0, bytes.size() * tenth / 10));
    try {
      UnpackBackupArchive(archive_, out_);
      ADD_FAILURE() << "an archive cut at " << tenth * 10 << "% opened";
    } catch (const EArchiveError& failure) {
      EXPECT_EQ(failure.Message(), "Unable to open archive " + archive_ + ": Not a zip archive");
    }
    EXPECT_TRUE(FolderNames(out_).empty());
  }
}

}  // namespace
}  // namespace sorvane
