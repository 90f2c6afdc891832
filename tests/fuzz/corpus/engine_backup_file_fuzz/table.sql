SET NAMES utf8mb4;
SET FOREIGN_KEY_CHECKS = 0;
CREATE TABLE `t` (
  `id` int(11) NOT NULL,
  `note` text DEFAULT 'a;b'
) ENGINE=InnoDB;
-- Columns of the data file: `id`,`note`
DELIMITER ;;
SET sql_mode = 'STRICT_TRANS_TABLES', character_set_client = utf8mb4, character_set_results = utf8mb4, collation_connection = utf8mb4_general_ci;;
CREATE DEFINER=`root`@`localhost` TRIGGER tr BEFORE INSERT ON `t` FOR EACH ROW BEGIN
  SET NEW.note = 'x;;y'; -- c;;
END;;
DELIMITER ;
