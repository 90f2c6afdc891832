SET NAMES utf8mb4;
CREATE DATABASE IF NOT EXISTS `shop` CHARACTER SET latin1 COLLATE latin1_swedish_ci;
ALTER DATABASE CHARACTER SET latin1 COLLATE latin1_swedish_ci;
DELIMITER ;;
SET sql_mode = '', character_set_client = utf8mb4, character_set_results = utf8mb4, collation_connection = utf8mb4_general_ci, time_zone = '+00:00';;
CREATE DEFINER=`root`@`localhost` EVENT `e` ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM t;;
DELIMITER ;
