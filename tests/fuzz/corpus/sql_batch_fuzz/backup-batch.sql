BEGIN;
USE shop;
LOCK TABLES `orders` READ, `items` READ;
FLUSH TABLES;
BACKUP TABLE `orders`, `items` TO '/home/ann/MySqlBackup/shop251212';
UNLOCK TABLES;
COMMIT;
