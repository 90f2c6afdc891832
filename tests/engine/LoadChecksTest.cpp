// Which key checks a restore turns off while it loads, by the server it talks to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ExportLayout.h"
#include "engine/TableRows.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;

TEST(LoadChecks, UniqueChecksGoOffOnlyWhereTheServerStillRefusesDuplicates) {
  for (unsigned long version : {50500ul, 80036ul, 90100ul, 100611ul, 101099ul})
    EXPECT_THAT(ChecksOffDuringLoad(version), ElementsAre("FOREIGN_KEY_CHECKS")) << version;
  for (unsigned long version : {101100ul, 101119ul, 110402ul})
    EXPECT_THAT(ChecksOffDuringLoad(version), ElementsAre("FOREIGN_KEY_CHECKS", "UNIQUE_CHECKS")) << version;
}

// Sequences come before the tables that take defaults from them; rows load into tables without triggers and with the checks off; routines come before the views
// that may call them, a view after the view it reads, triggers after every row, and the checks
// are on again before the commit.
TEST(LoadChecks, RestoreMakesEachObjectAfterWhatItNeeds) {
  TDatabaseContents contents;
  contents.characterSet = "latin1";
  contents.collation = "latin1_bin";
  auto table = [](std::string name, TTableKind kind, std::string create) {
    return TTableContents{name, name, kind, {{}, std::move(create)}, std::nullopt, {}, {}};
  };
  contents.tables = {table("v2", TTableKind::View, "CREATE VIEW `v2` AS select `x` from `v1`"),
                     table("items", TTableKind::Table, "CREATE TABLE `items` (x INT)"),
                     table("v1", TTableKind::View, "CREATE VIEW `v1` AS select `x` from `items`"),
                     table("seq", TTableKind::Sequence, "CREATE SEQUENCE `seq`")};
  contents.tables[1].dataColumns = std::vector<std::string>{"x"};
  contents.tables[1].triggers = {{{"SET character_set_client = utf8mb4"}, "CREATE TRIGGER tr AFTER INSERT ON `items`"}};
  contents.tables[3].sequenceState = "DO SETVAL(`seq`, 5, 0, 0)";
  contents.routines = {{{}, "CREATE FUNCTION `f`() RETURNS INT RETURN 1"}};
  contents.events = {{{}, "CREATE EVENT `e` ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"}};

  std::vector<std::string> sent;
  LoadDatabase([&sent](const std::string& statement) {
    sent.push_back(statement);
    return TDbResult();
  }, "my shop", contents, {"/b/", TDataFilesBy::Server}, {"FOREIGN_KEY_CHECKS", "UNIQUE_CHECKS"});
  EXPECT_THAT(sent, ElementsAre("BEGIN", "DROP DATABASE IF EXISTS `my shop`",
                                "CREATE DATABASE `my shop` CHARACTER SET latin1 COLLATE latin1_bin", "USE `my shop`",
                                "SET FOREIGN_KEY_CHECKS=0", "SET UNIQUE_CHECKS=0", "CREATE SEQUENCE `seq`",
                                "DO SETVAL(`seq`, 5, 0, 0)", "CREATE TABLE `items` (x INT)",
                                "LOAD DATA INFILE '/b/items.txt' INTO TABLE `items` CHARACTER SET binary (`x`)",
                                "CREATE FUNCTION `f`() RETURNS INT RETURN 1",
                                "CREATE VIEW `v1` AS select `x` from `items`", "CREATE VIEW `v2` AS select `x` from `v1`",
                                "SET character_set_client = utf8mb4", "CREATE TRIGGER tr AFTER INSERT ON `items`",
                                "CREATE EVENT `e` ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1", "SET FOREIGN_KEY_CHECKS=1",
                                "SET UNIQUE_CHECKS=1", "FLUSH TABLES", "UNLOCK TABLES", "COMMIT"));
}

// A restore asks which columns hold INET4, INET6 or UUID values (loaded as text) only of a table
// whose definition names one of those types; a name that merely contains one is asked about too.
TEST(LoadChecks, OnlyADefinitionNamingATextTypedTypeIsAskedAbout) {
  const struct {
    const char* create;
    bool asked;
  } cases[] = {
      {"CREATE TABLE `t` (\n  `id` int(11) NOT NULL,\n  `name` varchar(40) NOT NULL\n)", false},
      {"CREATE TABLE `t` (\n  `ip` inet6 DEFAULT NULL\n)", true},
      {"CREATE TABLE `t` (`a` INET4)", true},
      {"CREATE TABLE `t` (`u` Uuid NOT NULL)", true},
      {"CREATE TABLE `uuids` (`id` int)", true},
  };
  for (const auto& c : cases) {
    TTableContents table{"t", "t", TTableKind::Table, {{}, c.create}, std::vector<std::string>{"a"}, {}, {}};
    std::vector<std::string> sent;
    LoadTableRows([&sent](const std::string& statement) {
      sent.push_back(statement);
      return TDbResult();
    }, table, {"/b/", TDataFilesBy::Server}, nullptr);
    EXPECT_EQ(sent.size(), c.asked ? 2u : 1u) << c.create;
    EXPECT_THAT(sent.back(), ::testing::StartsWith("LOAD DATA INFILE")) << c.create;
  }
}

}  // namespace
}  // namespace sorvane
