// Names beyond ASCII on Windows: the program keeps them as UTF-8, the system as UTF-16. Files the
// system's own wide calls made are found, read, listed and archived by their UTF-8 names, and what
// the program makes, unpacks, renames and removes carries the very names the system shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/BackupArchive.h"
#include "support/FileDigest.h"
#include "support/FileHandle.h"
#include "support/FileUtils.h"
#include "tests/support/FileTestKit.h"

namespace sorvane {
namespace {

using testing::TScratchFolder;

// One name as the program spells it and as the system does, written out apart so that neither
// side's conversion checks itself.
struct TName {
  // The name's bytes as the program passes them to the file utilities.
  const char* utf8;
  // The same name as the wide Windows calls take it.
  const wchar_t* wide;
};

// Characters beyond ASCII, so the folder name needs several UTF-8 bytes for some characters.
constexpr TName kFolder = {"Ünïcode 表", L"Ünïcode 表"};
// Three names mixing accented Latin, CJK, a currency sign and spaces, with extensions in either
// case.
constexpr TName kFiles[] = {
    {"données.frm", L"données.frm"},
    {"表格.MYD", L"表格.MYD"},
    {"日本語 ñ €.sql", L"日本語 ñ €.sql"},
};

// Widens byte by byte, which holds only for ASCII text such as the scratch path is taken to be.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

void MakeFile(const std::wstring& path, const std::string& bytes) {
  // CREATE_NEW fails on an existing file, so a leftover name cannot pass for a fresh one; the
  // ASSERT only leaves this helper.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  CloseHandle(file);
}

std::string ReadFileBytes(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A text no file here holds, so a failed open shows up as an unequal comparison naming the
  // cause.
  if (file == INVALID_HANDLE_VALUE) return "(cannot be opened)";
  // One read of up to 65536 bytes, far above any file these tests write; the buffer is then cut to
  // what was read.
  std::string bytes(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

std::vector<std::wstring> Listing(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  // The "\*" mask lists every entry; the dot entries are dropped below.
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Sorted, as WideFileNames is, so the comparison ignores the order the system lists in.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> WideFileNames() {
  std::vector<std::wstring> names;
  for (const auto& file : kFiles) names.push_back(file.wide);
  std::sort(names.begin(), names.end());
  return names;
}

// Each file's bytes hold its own name, so a mixed-up file shows; the NUL and CR LF fail any
// text-mode read or any cut at a zero byte.
std::string BytesOf(const TName& file) { return std::string("bytes of ") + file.utf8 + std::string(1, '\0') + "\r\n"; }

TEST(FileNames, WhatTheSystemNamedIsFoundListedAndReadByItsUtf8Name) {
  TScratchFolder scratch;
  const std::wstring wideFolder = Wide(scratch.Path()) + L"\\" + kFolder.wide;
  ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
  for (const auto& file : kFiles) MakeFile(wideFolder + L"\\" + file.wide, BytesOf(file));
  // Same bytes as the second file under an ASCII name, so equal digests show the digest opened the
  // CJK-named file.
  MakeFile(Wide(scratch.Path()) + L"\\plain.bin", BytesOf(kFiles[1]));

  const std::string folder = scratch.Path() + "\\" + kFolder.utf8;
  EXPECT_TRUE(FolderExists(folder));
  std::vector<std::string> names;
  // plain.bin lies in the parent folder, so only the three files are expected.
  ListMatchingFiles(folder + "\\*.*", names);
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  for (const auto& file : kFiles) expected.push_back(file.utf8);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const auto& file : kFiles) {
    const std::string path = folder + "\\" + file.utf8;
    EXPECT_TRUE(PathExists(path)) << path;
    EXPECT_EQ(FileSizeOf(path), static_cast<std::int64_t>(BytesOf(file).size())) << path;
    TFileHandle in = OpenFile(path, "rb");
    ASSERT_TRUE(in) << path;
    // 100 bytes exceed the longest content, 32 bytes for the third file, so one fread reads all.
    std::string bytes(100, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in.get()));
    EXPECT_EQ(bytes, BytesOf(file)) << path;
  }
  EXPECT_EQ(Sha256OfFile(folder + "\\" + kFiles[1].utf8), Sha256OfFile(scratch.Path() + "\\plain.bin"));
  // A mask whose fixed part is CJK must still match 表格.MYD.
  EXPECT_TRUE(PathExists(folder + "\\表*"));
}

TEST(FileNames, WhatTheProgramMakesPacksUnpacksAndRemovesCarriesTheNameTheSystemShows) {
  TScratchFolder scratch;
  const std::string folder = scratch.Path() + "\\" + kFolder.utf8 + "\\子";
  const std::wstring wideFolder = Wide(scratch.Path()) + L"\\" + kFolder.wide + L"\\子";
  ASSERT_TRUE(CreateFolderPath(folder));
  // CreateFolderPath has made two new levels at once; each file is then written under its UTF-8
  // name.
  for (const auto& file : kFiles) ASSERT_TRUE(WriteNewFile(folder + "\\" + file.utf8, BytesOf(file))) << file.utf8;
  EXPECT_EQ(Listing(wideFolder), WideFileNames());
  for (const auto& file : kFiles) EXPECT_EQ(ReadFileBytes(wideFolder + L"\\" + file.wide), BytesOf(file));

  // Packing writes under a name of its own and renames it over the archive; unpacking renames
  // each part file to the entry's name.
  const std::string archive = scratch.Path() + "\\備份 ü.zip";
  PackBackupFolder(archive, folder);
  // Only the folder and the archive remain, so no working name is left behind; Ü (U+00DC) sorts
  // before 備 (U+5099).
  EXPECT_EQ(Listing(Wide(scratch.Path())), (std::vector<std::wstring>{L"Ünïcode 表", L"備份 ü.zip"}));
  const std::string out = scratch.Path() + "\\出力";
  ASSERT_TRUE(CreateFolderPath(out));
  // Unpacking into the new empty folder is expected to return an empty list.
  EXPECT_EQ(UnpackBackupArchive(archive, out), std::vector<std::string>{});
  EXPECT_EQ(Listing(Wide(scratch.Path()) + L"\\出力"), WideFileNames());
  for (const auto& file : kFiles) EXPECT_EQ(ReadFileBytes(Wide(scratch.Path()) + L"\\出力\\" + file.wide), BytesOf(file));

  const std::string privateFolder = CreatePrivateFolder(scratch.Path() + "\\私的-");
  EXPECT_EQ(privateFolder.rfind(scratch.Path() + "\\私的-", 0), 0u) << privateFolder;
  // 私 (U+79C1) sorts after 備 (U+5099), 出 (U+51FA) and Ü, so the new private folder is the last
  // entry and its name must start with the prefix.
  EXPECT_EQ(Listing(Wide(scratch.Path())).back().rfind(L"私的-", 0), 0u);

  EXPECT_TRUE(DeleteFolder(scratch.Path() + "\\" + kFolder.utf8));
  // INVALID_FILE_ATTRIBUTES shows the folder, with its subfolder and files, is gone under its wide
  // name.
  EXPECT_EQ(GetFileAttributesW((Wide(scratch.Path()) + L"\\" + kFolder.wide).c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace sorvane
