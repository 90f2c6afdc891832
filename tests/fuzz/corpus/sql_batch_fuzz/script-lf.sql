-- shop schema; made by hand
CREATE TABLE t (id INT, name VARCHAR(20));
# a hash comment; too
INSERT INTO t VALUES (1, 'it\'s; fine'), (2, "a;b");
SELECT a,
  b
FROM t WHERE a>=1 AND b<>2;
