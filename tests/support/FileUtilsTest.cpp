// The file and folder utilities at their edges: separators, creation order, deletion that goes
// on past failures, masks matched without regard to case.
#include "support/FileUtils.h"

#include <gtest/gtest.h>

// POSIX modes, links, accounts and the TMPDIR variable are tested on POSIX systems alone;
// FileUtilsWindowsTest.cpp holds Windows' counterparts (attributes, drives, "\" separators).
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/PlatformFiles.h"
#include "tests/support/FileTestKit.h"
#ifndef _WIN32
#include "tests/OtherAccount.h"
#endif

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using testing::MakeSparseFile;
using testing::TScratchFolder;

#ifndef _WIN32
using testing::CanPlayOtherAccount;
using testing::TOtherAccountLoop;

// Runs a test's relative paths inside a folder, and goes back afterwards.
class TCurrentFolder {
 public:
  // The current folder is saved before changing it and restored by the destructor, so relative
  // cases resolve inside the scratch folder and later tests see the usual folder.
  explicit TCurrentFolder(const std::string& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~TCurrentFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// Makes a file that not even root may delete, for as long as it lives; empty when the file
// system or the process cannot.
class TImmutableFile {
 public:
  // Gives nullopt when SetFlag fails, letting the caller skip rather than fail.
  static std::optional<TImmutableFile> Make(const std::string& path) {
    if (!SetFlag(path, true)) return std::nullopt;
    return TImmutableFile(path);
  }
  // The source's path is cleared so only the object that ends up owning the file clears the flag.
  TImmutableFile(TImmutableFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  // Clearing the flag lets the scratch folder be removed afterwards; a moved-from object holds an
  // empty path and does nothing.
  ~TImmutableFile() {
    if (!path_.empty()) SetFlag(path_, false);
  }

 private:
  explicit TImmutableFile(std::string path) : path_(std::move(path)) {}
  // Reads the current flags first and changes only FS_IMMUTABLE_FL, keeping the rest; a failed
  // open or either failed ioctl gives false.
  static bool SetFlag(const std::string& path, bool on) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }
  std::string path_;
};

TEST(RemoveTrailingSeparator, RemovesOnlyOneNativeSeparator) {
  // Only one native separator goes: "/a//" keeps one, "/" becomes empty, and a backslash is an
  // ordinary character here.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"/", ""}, {"/a/", "/a"}, {"/a//", "/a/"}, {"a", "a"}, {"a\\", "a\\"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(RemoveTrailingSeparator(path), expected) << path;
}
#endif

TEST(MatchesMask, MatchesLikeTheSystemSearchWithoutRegardToCase) {
  struct TCase {
    const char* mask;
    const char* name;
    bool matches;
  };
  // Cases follow the system search rules: "*.*" matches a name with no dot, "t1.*" matches "t1",
  // "?" is exactly one character, and brackets and backslashes are literal.
  const TCase cases[] = {
      {"*.frm", "T1.FRM", true}, {"*.frm", "t1.frm.bak", false}, {"t?.frm", "t1.frm", true},
      {"t?.frm", "t12.frm", false}, {"*.*", "noextension", true}, {"t1.*", "t1", true},
      {"*", ".hidden", true}, {"a[1].frm", "a[1].frm", true}, {"a[1].frm", "a1.frm", false},
      {"back\\slash", "back\\slash", true},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::MatchesMask(c.mask, c.name), c.matches) << c.mask << " " << c.name;
}

#ifndef _WIN32
TEST(SystemTempFolder, HasNoTrailingSeparatorAndIsEmptyWhenThereIsNone) {
  TScratchFolder scratch;
  // The value is copied at once, since setenv may invalidate the pointer getenv returned; the
  // variable is restored or removed at the end.
  const char* previous = std::getenv("TMPDIR");
  const std::string saved = previous ? previous : "";
  setenv("TMPDIR", (scratch.Path() + "/").c_str(), 1);
  // A trailing "/" in TMPDIR is dropped from the answer.
  EXPECT_EQ(SystemTempFolder(), scratch.Path());
  setenv("TMPDIR", (scratch / "missing").c_str(), 1);
  // A TMPDIR naming no folder gives the empty text.
  EXPECT_EQ(SystemTempFolder(), "");
  if (previous) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}
#endif

TEST(FolderExists, IsTrueForFoldersOnly) {
  TScratchFolder scratch;
  WriteText(scratch / "file", "x");
  EXPECT_TRUE(FolderExists(scratch.Path()));
  // A trailing separator still names the folder; the empty path gives false rather than an error.
  EXPECT_TRUE(FolderExists(scratch.Path() + "/"));
  EXPECT_FALSE(FolderExists(scratch / "file"));
  EXPECT_FALSE(FolderExists(scratch / "missing"));
  EXPECT_FALSE(FolderExists(""));
}

#ifndef _WIN32
TEST(CreateFolderPath, CreatesFromTheOutermostMissingFolderInward) {
  TScratchFolder scratch;
  fs::create_directory(scratch / "a");
  fs::create_directory(scratch / "exists");
  WriteText(scratch / "file", "x");
  // Relative paths from here on resolve inside the scratch folder until this object ends.
  TCurrentFolder inside(scratch.Path());
  enum TOutcome { kTrue, kFalse, kRaises };
  struct TCase {
    std::string path;
    TOutcome outcome;
    std::vector<std::string> existAfterwards;  // relative to the scratch folder
  };
  // scratch/a/b/c creates a/b and then a/b/c; "missing//" gives false without making missing, and
  // a path through a file gives false.
  const TCase cases[] = {
      {"/", kTrue, {}},
      {scratch.Path(), kTrue, {}},
      {scratch / "a/b/c", kTrue, {"a/b", "a/b/c"}},
      {scratch / "x/", kTrue, {"x"}},
      {"exists", kTrue, {}},
      {"./rel", kTrue, {"rel"}},
      {"", kRaises, {}},
      {"backup", kRaises, {}},
      {"backup/b", kRaises, {}},
      {"missing//", kFalse, {}},
      {scratch / "file/sub", kFalse, {}},
  };
  for (const auto& c : cases) {
    // Raising cases must throw EFileUtilsError with this kind and message; returning normally
    // counts as a failure.
    if (c.outcome == kRaises) {
      try {
        CreateFolderPath(c.path);
        ADD_FAILURE() << c.path << " did not raise";
      } catch (const EFileUtilsError& failure) {
        EXPECT_EQ(failure.Kind(), "EFileUtilsError");
        EXPECT_EQ(failure.Message(), "Unable to create directory");
      }
    } else {
      EXPECT_EQ(CreateFolderPath(c.path), c.outcome == kTrue) << c.path;
    }
    for (const auto& folder : c.existAfterwards) EXPECT_TRUE(fs::is_directory(scratch / folder)) << folder;
  }
  // Neither a raising case nor a false one leaves a partly made folder behind.
  EXPECT_FALSE(fs::exists(scratch / "backup"));
  EXPECT_FALSE(fs::exists(scratch / "missing"));
}

TEST(DeleteFolder, RemovesReadOnlyHiddenAndNestedEntriesButNeverFollowsLinks) {
  TScratchFolder scratch;
  const std::string folder = scratch / "work";
  fs::create_directories(folder + "/sub/nested");
  WriteText(folder + "/readonly.frm", "r");
  fs::permissions(folder + "/readonly.frm", fs::perms::owner_read);
  WriteText(folder + "/.hidden", "h");
  WriteText(folder + "/sub/nested/inner.MYD", "i");
  fs::create_directory(scratch / "outside");
  WriteText(scratch / "outside/keep", "k");
  fs::permissions(scratch / "outside/keep", fs::perms::owner_read);
  // Links to a folder and to a file outside; the deletion must remove the links themselves.
  fs::create_directory_symlink(scratch / "outside", folder + "/linked");
  fs::create_symlink(scratch / "outside/keep", folder + "/keep-link");

  // A trailing separator is accepted, and the read-only file inside is removed too.
  EXPECT_TRUE(DeleteFolder(folder + "/"));
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(ReadText(scratch / "outside/keep"), "k");
  // The file behind the link keeps both its bytes and its read-only mode, so no mode was changed
  // through the link.
  EXPECT_EQ(fs::status(scratch / "outside/keep").permissions(), fs::perms::owner_read);
}

TEST(DeleteFolder, IsFalseForWhatIsNotAFolder) {
  TScratchFolder scratch;
  fs::create_directory(scratch / "target");
  WriteText(scratch / "target/keep", "k");
  fs::create_directory_symlink(scratch / "target", scratch / "link");
  EXPECT_FALSE(DeleteFolder(scratch / "missing"));
  // A link to a folder is refused rather than followed, and its target's file survives.
  EXPECT_FALSE(DeleteFolder(scratch / "link"));
  EXPECT_TRUE(fs::exists(scratch / "target/keep"));
}

TEST(DeleteFolder, GoesOnPastAFileItCannotDeleteAndKeepsTheFolder) {
  TScratchFolder scratch;
  const std::string folder = scratch / "work";
  fs::create_directories(folder + "/sub");
  for (const char* name : {"a.frm", "held.MYD", "z.MYI", "sub/b.frm"}) WriteText(folder + "/" + name, name);
  auto held = TImmutableFile::Make(folder + "/held.MYD");
  // Without the immutable flag the test has nothing to hold, so it skips.
  if (!held) GTEST_SKIP() << "this file system or process cannot make a file undeletable";

  // False reports the held file, yet the walk goes on: a.frm, z.MYI and all of sub are removed, so
  // only held.MYD is left and the folder itself stays.
  EXPECT_FALSE(DeleteFolder(folder));
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"held.MYD"});
}

// Another account owns a folder that a root run deletes (a working folder it planted) and flips
// its entries with links to a root-only folder and file while the deletion runs.
TEST(DeleteFolder, NeverFollowsALinkSwappedInDuringTheDeletionNorChangesAMode) {
  if (!CanPlayOtherAccount()) GTEST_SKIP() << "playing another account takes root";
  TScratchFolder scratch;
  const std::string secret = scratch / "secret";
  fs::create_directory(secret);
  // The secret folder and its 20 files are owner-only and root's; any change the deletion makes to
  // them shows in secretState.
  fs::permissions(secret, fs::perms::owner_all, fs::perm_options::replace);
  for (int i = 0; i < 20; ++i) {
    WriteText(secret + "/s" + std::to_string(i), "keep");
    fs::permissions(secret + "/s" + std::to_string(i), fs::perms::owner_read | fs::perms::owner_write);
  }
  // Names with their modes, sorted, so added or removed entries and changed modes are all caught.
  const auto secretState = [&] {
    std::vector<std::string> state;
    for (const auto& entry : fs::directory_iterator(secret))
      state.push_back(entry.path().filename().string() + " " +
                      std::to_string(static_cast<int>(entry.status().permissions())));
    std::sort(state.begin(), state.end());
    return state;
  };
  const auto before = secretState();

  const std::string work = scratch / "work";
  std::vector<std::string> entries, links, targets;
  // Even indexes are folders paired with the secret folder, odd ones files paired with secret/s0;
  // the link names start with a dot.
  for (int i = 0; i < 16; ++i) {
    const bool folder = i % 2 == 0;
    entries.push_back(work + (folder ? "/d" : "/r") + std::to_string(i));
    links.push_back(work + "/.l" + std::to_string(i));
    targets.push_back(folder ? secret : secret + "/s0");
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int round = 0; std::chrono::steady_clock::now() < deadline; ++round) {
    fs::create_directory(work);
    // Giving the working folder to the other account lets it rename entries inside it while root
    // deletes.
    ASSERT_EQ(lchown(work.c_str(), testing::kOtherAccount, testing::kOtherGroup), 0);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i % 2 == 0) {
        fs::create_directory(entries[i]);
        WriteText(entries[i] + "/inner", "x");
      } else {
        WriteText(entries[i], "x");
        // The files are read-only, so any mode change a deletion makes would land on s0 through a
        // swapped link.
        fs::permissions(entries[i], fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
      }
    }
    {
      TOtherAccountLoop swapper([&] {
        for (std::size_t i = 0; i < entries.size(); ++i) {
          // RENAME_EXCHANGE swaps each entry with its link atomically, so DeleteFolder may meet a
          // link under a name it just saw as a folder or file.
          symlink(targets[i].c_str(), links[i].c_str());
          renameat2(AT_FDCWD, entries[i].c_str(), AT_FDCWD, links[i].c_str(), RENAME_EXCHANGE);
        }
      });
      // The swapper's scope ends right after this call, so the swaps overlap the whole deletion.
      DeleteFolder(work);
    }
    // Each round checks the secret folder's names and modes unchanged; repeating for three seconds
    // widens the chance of hitting the race.
    ASSERT_EQ(secretState(), before) << "round " << round;
    // Clears whatever the swaps left, links included, before the next round.
    fs::remove_all(work);
  }
}

TEST(CreatePrivateFolder, MakesANewOwnerOnlyFolderOfAUniqueNameWhateverTheUmask) {
  TScratchFolder scratch;
  // With umask 0 the owner-only mode must come from the call itself, not from a mask.
  const mode_t earlier = umask(0);
  const std::string first = CreatePrivateFolder(scratch / "tempvideodata-");
  const std::string second = CreatePrivateFolder(scratch / "tempvideodata-");
  umask(earlier);
  EXPECT_NE(first, second);
  for (const auto& folder : {first, second}) {
    EXPECT_EQ(folder.rfind(scratch / "tempvideodata-", 0), 0u) << folder;
    // The prefix is followed by exactly six more characters.
    EXPECT_EQ(folder.size(), (scratch / "tempvideodata-").size() + 6) << folder;
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  }
  try {
    // A missing parent throws EOSError carrying the prefix and the system's error text.
    CreatePrivateFolder(scratch / "missing/tempvideodata-");
    ADD_FAILURE() << "made a folder in a missing one";
  } catch (const EOSError& failure) {
    EXPECT_EQ(failure.Message(), "Unable to create a folder beginning with " + scratch / "missing/tempvideodata-" +
                                     ": No such file or directory");
  }
}

TEST(CreateNewPrivateFolder, RefusesWhatIsThereAlreadyEvenALinkAndNamesIt) {
  TScratchFolder scratch;
  fs::create_directory(scratch / "target");
  fs::create_directory(scratch / "there");
  fs::create_directory_symlink(scratch / "target", scratch / "link");
  const auto targetMode = fs::status(scratch / "target").permissions();
  const mode_t earlier = umask(0);
  CreateNewPrivateFolder(scratch / "new");
  umask(earlier);
  // The new folder gets the owner-only mode.
  EXPECT_EQ(fs::status(scratch / "new").permissions(), fs::perms::owner_all);
  for (const char* name : {"there", "link"}) {
    try {
      CreateNewPrivateFolder(scratch / name);
      ADD_FAILURE() << name << " was adopted";
    } catch (const EOSError& failure) {
      // Both an existing folder and a link to one are refused with this message, and the link's
      // target keeps its mode.
      EXPECT_EQ(failure.Message(), "The folder " + scratch / name + " exists already");
    }
  }
  EXPECT_EQ(fs::status(scratch / "target").permissions(), targetMode);
}

// The server's account may write into a folder opened to it and read what the program puts
// there; what the server writes stays readable for the program; any other account stays out.
TEST(ShareFolderWithAccount, OpensAPrivateFolderToThatAccountAlone) {
  if (!CanPlayOtherAccount()) GTEST_SKIP() << "playing another account takes root";
  TScratchFolder scratch;
  const std::string folder = CreatePrivateFolder(scratch / "work-");
  ASSERT_TRUE(ShareFolderWithAccount(folder, testing::kOtherAccount));
  // Under umask 077 ours.txt gets no group or other bits, yet the shared account must still read
  // it.
  const mode_t earlier = umask(077);
  WriteText(folder + "/ours.txt", "extracted");
  umask(earlier);
  EXPECT_TRUE(testing::RunAsOtherAccount("cat " + folder + "/ours.txt >/dev/null && echo rows > " + folder +
                                         "/theirs.txt"));
  EXPECT_EQ(ReadText(folder + "/theirs.txt"), "rows\n");
  // A third identity, uid and gid 65533 with no groups, must be able neither to list the folder
  // nor to read theirs.txt.
  const std::string third = "setpriv --reuid=65533 --regid=65533 --clear-groups ";
  EXPECT_NE(std::system((third + "ls " + folder + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((third + "cat " + folder + "/theirs.txt >/dev/null 2>&1").c_str()), 0);
  // Sharing grants others nothing through the mode bits.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::others_all, fs::perms::none);
}

TEST(LocalServerAccount, IsTheAccountListeningOnThePort) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in the zeroed address lets the system pick a free port, read back by getsockname.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const unsigned port = ntohs(address.sin_port);
  // The listener belongs to this process, so its owner is this account; once it is closed, no
  // account is found.
  EXPECT_EQ(LocalServerAccount(port), std::optional<TAccountId>(OwnAccount()));
  close(listener);
  EXPECT_EQ(LocalServerAccount(port), std::nullopt);
}

TEST(ListMatchingFiles, AppendsTheBareNamesOfMatchingFilesOfThatFolderOnly) {
  TScratchFolder scratch;
  for (const char* name : {"t1.frm", "T2.FRM", "t1.MYD", ".h.frm", "sub.frm/t3.frm"}) {
    fs::create_directories(fs::path(scratch / name).parent_path());
    WriteText(scratch / name, name);
  }
  fs::create_symlink(scratch / "t1.frm", scratch / "link.frm");
  std::vector<std::string> names = {"earlier"};
  // Appends after "earlier", so only the appended part is sorted; the folder sub.frm and the link
  // link.frm match the mask but are not listed, while .h.frm and T2.FRM are.
  EXPECT_TRUE(ListMatchingFiles(scratch / "*.frm", names));
  std::sort(names.begin() + 1, names.end());
  // ASCII order puts '.' before 'T' before 't'.
  EXPECT_EQ(names, (std::vector<std::string>{"earlier", ".h.frm", "T2.FRM", "t1.frm"}));

  std::vector<std::string> none;
  // A missing folder still gives true with nothing appended.
  EXPECT_TRUE(ListMatchingFiles(scratch / "missing/*.frm", none));
  EXPECT_TRUE(none.empty());
}

TEST(PathExists, FindsFilesAndFoldersByNameOrMask) {
  TScratchFolder scratch;
  fs::create_directory(scratch / "dir");
  WriteText(scratch / "dir/Script.SQL", "select 1;");
  fs::create_symlink(scratch / "gone", scratch / "dir/dangling.sql");
  // Names match without regard to case and masks count; a dangling link and a missing folder give
  // false.
  const std::pair<std::string, bool> cases[] = {
      {scratch / "dir", true},          {scratch / "dir/Script.SQL", true}, {scratch / "dir/script.sql", true},
      {scratch / "dir/*.sql", true},    {scratch / "dir/S?ript.*", true},   {scratch / "dir/*.txt", false},
      {scratch / "dir/missing", false}, {scratch / "nodir/*.sql", false},   {scratch / "dir/dangling.sql", false},
  };
  for (const auto& [name, exists] : cases) EXPECT_EQ(PathExists(name), exists) << name;
}
#endif

TEST(FileSizeOf, GivesTheFull64BitSizeOfTheFirstMatch) {
  TScratchFolder scratch;
  WriteText(scratch / "script.sql", std::string(65536, ';'));
  // 5 GiB plus 7 is 5368709127, above 4294967295, so the size needs more than 32 bits.
  const std::uint64_t huge = (5ull << 30) + 7;
  ASSERT_TRUE(MakeSparseFile(scratch / "huge.MYD", huge));
  EXPECT_EQ(FileSizeOf(scratch / "script.sql"), 65536);
  // A mask gives the size of its first match.
  EXPECT_EQ(FileSizeOf(scratch / "*.sql"), 65536);
  // The name matches without regard to case, and the sparse file reports its full end.
  EXPECT_EQ(FileSizeOf(scratch / "HUGE.myd"), static_cast<std::int64_t>(huge));
  try {
    // A missing file throws EOSError carrying the system's error text.
    FileSizeOf(scratch / "missing.sql");
    ADD_FAILURE() << "no failure for a missing file";
  } catch (const EOSError& failure) {
    EXPECT_EQ(failure.Kind(), "EOSError");
    EXPECT_EQ(failure.Message(), "No such file or directory");
  }
}

}  // namespace
}  // namespace sorvane
