// A definition file read back from a backup folder or an archive creates its own table and nothing else.
#include "engine/ExportLayout.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(DefinitionFile, CreatesOnlyTheTableOfItsName) {
  const struct {
    const char* definition;
    bool createsT;
  } cases[] = {
      {"CREATE TABLE `t` (\n  `x` int(11) DEFAULT NULL\n) ENGINE=InnoDB", true},
      {"create table `t`(x int)", true},
      {"CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`127.0.0.1` SQL SECURITY DEFINER VIEW `t` AS select 1 AS `1`", true},
      {"CREATE TABLE `u` (x int)", false},
      {"CREATE TABLE `tt` (x int)", false},
      {"CREATE DATABASE `t`", false},
      {"DROP DATABASE shop", false},
      {"GRANT ALL ON *.* TO `t`@`%`", false},
      {"CREATE TABLE t (x int)", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DefinitionCreates(c.definition, "t"), c.createsT) << c.definition;
}

}  // namespace
}  // namespace sorvane
