// Which key checks a restore turns off while it loads, by the server it talks to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ExportLayout.h"

namespace sorvane {
namespace {

using ::testing::ElementsAre;

TEST(LoadChecks, UniqueChecksGoOffOnlyWhereTheServerStillRefusesDuplicates) {
  for (unsigned long version : {50500ul, 80036ul, 90100ul, 100611ul, 101099ul})
    EXPECT_THAT(ChecksOffDuringLoad(version), ElementsAre("FOREIGN_KEY_CHECKS")) << version;
  for (unsigned long version : {101100ul, 101119ul, 110402ul})
    EXPECT_THAT(ChecksOffDuringLoad(version), ElementsAre("FOREIGN_KEY_CHECKS", "UNIQUE_CHECKS")) << version;
}

TEST(LoadChecks, RestoreTurnsTheChecksBackOnBeforeItEnds) {
  const auto lines = ExportRestoreLines("shop", {{"items", "CREATE TABLE `items` (x INT)", false}}, "/b/",
                                        {"FOREIGN_KEY_CHECKS", "UNIQUE_CHECKS"});
  EXPECT_THAT(lines, ElementsAre("BEGIN;", "DROP DATABASE IF EXISTS shop;", "CREATE DATABASE IF NOT EXISTS shop;",
                                 "USE shop;", "SET FOREIGN_KEY_CHECKS=0;", "SET UNIQUE_CHECKS=0;",
                                 "CREATE TABLE `items` (x INT);",
                                 "LOAD DATA INFILE '/b/items.txt' INTO TABLE items CHARACTER SET binary;",
                                 "SET FOREIGN_KEY_CHECKS=1;", "SET UNIQUE_CHECKS=1;", "FLUSH TABLES;",
                                 "UNLOCK TABLES;", "COMMIT;"));
}

}  // namespace
}  // namespace sorvane
