-- Domains of the base schema. Text is UTF8 throughout; flags are the texts 'SIM' and 'NAO'.
-- No domain carries a CHECK: the rules a column must keep are written on the column.
SET TERM ^ ;

CREATE DOMAIN FINTEIRO AS INTEGER^
CREATE DOMAIN FVALOR AS NUMERIC(18,4)^
CREATE DOMAIN FCODIGO AS VARCHAR(60) CHARACTER SET UTF8^
-- Names sort the Brazilian way ("Ávila" beside "avila", before "Zeca") while "=" stays exact.
CREATE DOMAIN FNOME AS VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE^
-- Long texts (notes, law texts, logged values): a row holds at most 64 KB, so they live in blobs.
CREATE DOMAIN FTEXTO AS BLOB SUB_TYPE TEXT CHARACTER SET UTF8^
CREATE DOMAIN FDATA AS DATE^
CREATE DOMAIN FHORA AS TIME^
CREATE DOMAIN FBOOLEAN AS VARCHAR(3) CHARACTER SET UTF8^
CREATE DOMAIN DATAHORA AS TIMESTAMP^

-- Raised by the procedures with a Portuguese text the windows show as it is.
CREATE EXCEPTION ZAVO_ERRO 'Erro na operação'^
