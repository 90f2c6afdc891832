SET NAMES utf8mb4;
CREATE SEQUENCE `t` start with 1 minvalue 1 maxvalue 99 increment by 1 nocache;
DO SETVAL(`t`, 12, 0, 0);
