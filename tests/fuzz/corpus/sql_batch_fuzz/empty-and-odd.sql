USE shop;;
SELECT 1 /* a; b */;
SELECT `a;b` FROM t;
SELECT 'unclosed;
